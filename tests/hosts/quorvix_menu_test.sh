#!/bin/sh
# Runs `quorvix menu` on pictures and a text file made here, and compares
# what it prints; also checks the exit codes of the other outcomes.
set -eu
quorvix=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" LUMETRA_PRO_CONFIG_DIR="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM BROWSER

cd "$work"
printf '\377\330\377\340\000\020JFIF\000' > a.jpg
printf '\211PNG\r\n\032\n\000\000\000\015IHDR' > b.png
printf 'shopping list\n' > notes.txt
mkdir folder.jpg

"$quorvix" menu a.jpg b.png notes.txt folder.jpg > out.txt
cat > expected.txt <<'END'
Lumetra Pro
0	Rotate
1	Resize
2	Caption & Frame
3	Effects/Filters
4	Rename
5	Format conversion
6	-
7	Crop
13	Remove personal data...
8	-
9	Upload to Flickr
10	-
11	About
12	Help
END
diff -u expected.txt out.txt

expect_status() {
  want=$1; shift
  set +e
  "$quorvix" "$@" > /dev/null 2>&1
  got=$?
  set -e
  if [ "$got" -ne "$want" ]; then
    echo "quorvix $*: exit status $got, expected $want" >&2
    exit 1
  fi
}
expect_status 1 menu notes.txt folder.jpg
expect_status 2 menu
expect_status 2
expect_status 2 --no-such-option
expect_status 2 invoke 8 a.jpg
expect_status 2 invoke 14 a.jpg
expect_status 2 invoke x a.jpg
expect_status 0 --version

# Help needs no display: the host records where its pages are installed and
# the page goes to the desktop's opener (a stand-in here).
mkdir bin
cat > bin/xdg-open <<END
#!/bin/sh
printf '%s\n' "\$@" > "$work/opened"
END
chmod +x bin/xdg-open
PATH="$work/bin:$PATH" "$quorvix" invoke 12
i=0
while [ ! -s opened ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
case $(cat opened) in
  /*/share/lumetra-pro/Help/index.html) ;;
  *) echo "help opened '$(cat opened 2>/dev/null)'" >&2; exit 1 ;;
esac
grep -q '"AppPath"=' "$work/config/HKEY_CURRENT_USER.reg"
echo ok
