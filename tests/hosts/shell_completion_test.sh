#!/usr/bin/env bash
# The shell completions the build wrote, run as each shell runs them: bash
# through Debian's bash-completion, and zsh (on a pseudo-terminal) and fish
# where they are installed, on the same prefixes in a folder made here.
#   shell_completion_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
bash_file=$build/share/bash-completion/completions/quorvix
zsh_dir=$build/share/zsh/site-functions
fish_file=$build/share/fish/vendor_completions.d/quorvix.fish
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work"
mkdir album
touch photo.jpg pic.png

# Each case: the command line up to the cursor | words offered | words not offered.
cases=(
  'quorvix ba|batch|'
  'quorvix batch re|rename resize|rotate'
  'quorvix batch resize --ke|--keep-aspect|--lossless'
  'quorvix batch resize --keep-aspect=|on off|photo.jpg'
  'quorvix batch convert --format |jpg tiff webp avif|photo.jpg'
  'quorvix batch rotate --an|--angle|'
  'quorvix batch resize --an||--angle'
  'quorvix batch resize --dest |same album|photo.jpg'
  'quorvix batch resize --dest out p|photo.jpg pic.png|same'
  'quorvix batch --width 300 resize --no-c|--no-clobber|'
  'quorvix batch caption --position bottom-r|bottom-right|bottom-left'
  'quorvix batch -j 4 rotate --angle |90 270 exif|photo.jpg'
  'quorvix register --|--user --system|'
)

# check SHELL LINE EXPECTED ABSENT WORDS...: the words a shell offered.
check() {
  local shell=$1 line=$2 expected=$3 absent=$4
  shift 4
  local offered=" $* " w
  for w in $expected; do
    [[ $offered == *" $w "* ]] || fail "$shell, '$line': '$w' not offered (offered:$offered)"
  done
  for w in $absent; do
    [[ $offered != *" $w "* ]] || fail "$shell, '$line': '$w' offered (offered:$offered)"
  done
}

# ---- bash: the words of the line as bash splits them ('=' is a word of its own)
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed"
bash_offers() {
  bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    compopt() { :; }  # only a completion bash itself runs may set its options
    COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
    [[ $COMP_LINE == *" " || $COMP_LINE == *"=" ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _quorvix quorvix "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    for w in "${COMPREPLY[@]}"; do w=${w%=}; echo "${w%/}"; done
  ' _ "$bash_file" "$1"
}
for c in "${cases[@]}"; do
  IFS='|' read -r line expected absent <<<"$c"
  # shellcheck disable=SC2046
  check bash "$line" "$expected" "$absent" $(bash_offers "$line")
done
bash -n "$bash_file" || fail "bash: syntax"

# ---- fish: its own completion query
if command -v fish >/dev/null; then
  for c in "${cases[@]}"; do
    IFS='|' read -r line expected absent <<<"$c"
    offered=$(fish --no-config -c "source '$fish_file'; complete -C '$line'" | cut -f1 | sed -e 's/^--[a-z-]*=//' -e 's|/$||')
    # shellcheck disable=SC2086
    check fish "$line" "$expected" "$absent" $offered
  done
else
  echo "fish is not installed: its completion is not tried"
fi

# ---- zsh: an interactive shell on a pseudo-terminal lists the choices (^T)
if command -v zsh >/dev/null; then
  zsh -n "$zsh_dir/_quorvix" || fail "zsh: syntax"
  cat >"$work/listing.zsh" <<'END'
zmodload zsh/zpty
zpty -b z 'zsh -f -i'
zpty -w z "PS1='> '; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D; bindkey '^T' list-choices; cd $2"
# Nothing is typed before the shell is ready for it.
zpty -w z "print READY-FOR-LINES"
zpty -r z out "*READY-FOR-LINES*READY-FOR-LINES*"
shift 2
integer n=0
for line in "$@"; do
  (( n++ ))
  zpty -w -n z "$line"$'\x14'
  zpty -w z $'\x15'"print END-OF-LIST-$n"
  zpty -r z out "*END-OF-LIST-$n*END-OF-LIST-$n*"
  print -r -- "=== $line"
  print -r -- "$out"
done
zpty -d z
END
  listing=$(timeout 60 zsh -f "$work/listing.zsh" "$zsh_dir" "$work" "${cases[@]%%|*}" | tr -d '\r' |
    sed -E $'s/\x1b\\[[0-9;?]*[A-Za-z]//g')
  for c in "${cases[@]}"; do
    IFS='|' read -r line expected absent <<<"$c"
    # The choices listed up to the end marker, without the line itself
    # (echoed as typed and drawn again after the list).
    block=$(awk -v l="=== $line" '$0 == l {on = 1; next} /^=== / {on = 0} on' <<<"$listing" | sed -e '/END-OF-LIST/,$d')
    block=${block//"$line"/ }
    block=${block//"${line% }"/ }
    offered=$(tr -s ' \t' '\n' <<<"$block" | sed -e 's|/$||' -e 's/^--[a-z-]*=//')
    # shellcheck disable=SC2086
    check zsh "$line" "$expected" "$absent" $offered
  done
else
  echo "zsh is not installed: its completion is not tried"
fi
echo "shell completion: all checks passed"
