#!/bin/sh
# The documents say what the programs say: every option a program's --help
# names is described in its manual page (which reads without a warning from
# groff), README names every option of quorvix batch, and the help pages
# name its operations and point to its help and manual page.
#   docs_test.sh SOURCE-DIR QUORVIX TESSAPORT
set -eu
source_dir=$1
quorvix=$2
tessaport=$3
man=$source_dir/hosts/desktop/man
help=$source_dir/help/index.html
fail() { echo "FAIL: $*" >&2; exit 1; }

options_of() { "$@" --help | grep -o -- '--[a-z][a-z-]*' | sort -u; }

check_page() {
  page=$1
  shift
  for option in $(options_of "$@"); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\-/g')
    grep -qF -- "$escaped" "$page" || fail "$page does not describe $option"
  done
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff on $page: $warnings"
}
check_page "$man/quorvix.1" "$quorvix"
check_page "$man/tessaport.1" "$tessaport"

operations=$("$quorvix" batch --help | sed -n '/^Operations:/,/^$/p' | awk 'NF > 1 {print $1}')
[ -n "$operations" ] || fail "quorvix batch --help lists no operation"
for operation in $operations; do
  for option in $(options_of "$quorvix" batch "$operation"); do
    grep -qF -- "\`$option" "$source_dir/README.md" || fail "README.md does not name $option (of $operation)"
  done
  grep -qF -- "<b>$operation</b>" "$help" || fail "the help pages do not name the operation $operation"
done
for pointer in "quorvix batch --help" "man quorvix-batch"; do
  grep -qF -- "<code>$pointer</code>" "$help" || fail "the help pages do not point to $pointer"
done
echo "documents: all checks passed"
