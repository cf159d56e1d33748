#!/bin/sh
# A fresh account: scripts/install --user (which registers), the files it
# puts in place, the installed program at work, the program that opens a
# picture unchanged, then scripts/uninstall and nothing left; and the same
# for an installation moved elsewhere before it is uninstalled.
# Usage: install_register_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
home=$(mktemp -d)
sys=$(mktemp -d)
trap 'rm -rf "$home" "$sys"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CONFIG_DIRS LUMETRA_PRO_CONFIG_DIR DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
export LUMETRA_SKIP_BUILD=1 BUILD_DIR="$build"

listing() { (cd "$home" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }

# The system has a picture viewer, and the desktop's database knows it.
mkdir -p "$sys/applications"
cat > "$sys/applications/viewer.desktop" <<'END'
[Desktop Entry]
Type=Application
Name=Viewer
Exec=true %U
MimeType=image/jpeg;image/png;
END
update-desktop-database -q "$sys/applications"
export XDG_DATA_DIRS="$sys"
openers() { for t in image/jpeg image/png; do xdg-mime query default "$t"; gio mime "$t"; done; }
openers > "$build/openers-before.txt"
grep -q viewer.desktop "$build/openers-before.txt"

"$src/scripts/install" --user >/dev/null

listing > "$build/install-listing.txt"
cat > "$build/install-expected.txt" <<'END'
.config/Thunar/uca.xml
.config/lumetra-pro/.registry.lock
.config/lumetra-pro/HKEY_CLASSES_ROOT.reg
.config/lumetra-pro/HKEY_CURRENT_USER.reg
.local/bin/quorvix
.local/bin/tessaport
.local/etc/lumetra-pro/tessaport.conf
.local/include/lumetra-pro/QuorvixAutomation.h
.local/lib/lumetra-pro/libquorvix.so.2
.local/lib/lumetra-pro/libquorvix.so.2.5
.local/lib/lumetra-pro/nautilus/liblumetra-pro-nautilus.so
.local/lib/lumetra-pro/tessaport
.local/lib/lumetra-pro/thunar/liblumetra-pro-thunar.so
.local/share/applications/lumetra-pro-tessaport.desktop
.local/share/applications/lumetra-pro.desktop
.local/share/bash-completion/completions/quorvix
.local/share/fish/vendor_completions.d/quorvix.fish
.local/share/icons/hicolor/128x128/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/128x128/apps/lumetra-pro.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-caption.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-convert.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-crop.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-effects.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-rename.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-resize.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-rotate.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-strip.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro-upload.png
.local/share/icons/hicolor/16x16/apps/lumetra-pro.png
.local/share/icons/hicolor/24x24/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/24x24/apps/lumetra-pro.png
.local/share/icons/hicolor/256x256/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/256x256/apps/lumetra-pro.png
.local/share/icons/hicolor/32x32/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/32x32/apps/lumetra-pro.png
.local/share/icons/hicolor/48x48/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/48x48/apps/lumetra-pro.png
.local/share/icons/hicolor/64x64/apps/lumetra-pro-tessaport.png
.local/share/icons/hicolor/64x64/apps/lumetra-pro.png
.local/share/icons/hicolor/scalable/apps/lumetra-pro-tessaport.svg
.local/share/icons/hicolor/scalable/apps/lumetra-pro.svg
.local/share/kio/servicemenus/lumetra-pro.desktop
.local/share/lumetra-pro/Help/help.css
.local/share/lumetra-pro/Help/index.html
.local/share/lumetra-pro/Help/menu/caption.png
.local/share/lumetra-pro/Help/menu/convert.png
.local/share/lumetra-pro/Help/menu/crop.png
.local/share/lumetra-pro/Help/menu/effects.png
.local/share/lumetra-pro/Help/menu/lumetra.png
.local/share/lumetra-pro/Help/menu/rename.png
.local/share/lumetra-pro/Help/menu/resize.png
.local/share/lumetra-pro/Help/menu/rotate.png
.local/share/lumetra-pro/Help/menu/strip.png
.local/share/lumetra-pro/Help/menu/upload.png
.local/share/lumetra-pro/installed-files
.local/share/man/man1/quorvix-batch.1
.local/share/man/man1/quorvix.1
.local/share/man/man1/tessaport.1
.local/share/nemo/actions/lumetra-pro-00-rotate.nemo_action
.local/share/nemo/actions/lumetra-pro-01-resize.nemo_action
.local/share/nemo/actions/lumetra-pro-02-caption.nemo_action
.local/share/nemo/actions/lumetra-pro-03-effects.nemo_action
.local/share/nemo/actions/lumetra-pro-04-rename.nemo_action
.local/share/nemo/actions/lumetra-pro-05-convert.nemo_action
.local/share/nemo/actions/lumetra-pro-07-crop.nemo_action
.local/share/nemo/actions/lumetra-pro-08-strip.nemo_action
.local/share/nemo/actions/lumetra-pro-10-upload.nemo_action
.local/share/nemo/actions/lumetra-pro-12-about.nemo_action
.local/share/nemo/actions/lumetra-pro-13-help.nemo_action
.local/share/zsh/site-functions/_quorvix
END
# Without the GNOME Files development files no module is built.
[ -f "$build/bin/liblumetra-pro-nautilus.so" ] ||
  sed -i '/nautilus\/liblumetra-pro-nautilus.so/d' "$build/install-expected.txt"
[ -f "$build/bin/liblumetra-pro-thunar.so" ] ||
  sed -i '/thunar\/liblumetra-pro-thunar.so/d' "$build/install-expected.txt"
diff -u "$build/install-expected.txt" "$build/install-listing.txt"

# The installed program runs from its own folder, not from the build tree.
if ldd "$home/.local/bin/quorvix" | grep -q "$build"; then
  echo "the installed program loads something from the build tree" >&2; exit 1
fi
printf '\377\330\377\340\000\020JFIF\000' > "$home/a.jpg"
"$home/.local/bin/quorvix" menu "$home/a.jpg" | head -2 | grep -qx '0	Rotate'
rm "$home/a.jpg"
grep -qx "\"AppPath\"=\"$home/.local/share/lumetra-pro\"" "$home/.config/lumetra-pro/HKEY_CURRENT_USER.reg"
grep -qx "@=\"$home/.local/lib/lumetra-pro/libquorvix.so.2.5\"" "$home/.config/lumetra-pro/HKEY_CLASSES_ROOT.reg"
grep -q "^Exec=$home/.local/bin/quorvix invoke 1 %F\$" "$home/.local/share/kio/servicemenus/lumetra-pro.desktop"
grep -q "<command>'$home/.local/bin/quorvix' invoke 1 %F</command>" "$home/.config/Thunar/uca.xml"

# Installing changes no program that opens a picture, also once the
# desktop's database is rebuilt (the next package installation does it).
update-desktop-database -q "$home/.local/share/applications"
openers > "$build/openers-after.txt"
diff -u "$build/openers-before.txt" "$build/openers-after.txt"

nothing_left() {
  left=$(listing)
  if [ -n "$left" ]; then
    echo "left behind after unregister and uninstall $1:" >&2
    echo "$left" >&2
    exit 1
  fi
}
"$src/scripts/uninstall" --user >/dev/null
nothing_left ""

# Moved as a whole, an installation is still uninstalled completely,
# the menus it registered at its first place included.
"$src/scripts/install" --user --prefix "$home/first" >/dev/null
grep -q "^Exec=$home/first/bin/quorvix invoke 1 %F\$" "$home/.local/share/kio/servicemenus/lumetra-pro.desktop"
mv "$home/first" "$home/second"
"$src/scripts/uninstall" --user --prefix "$home/second" >/dev/null
nothing_left "of a moved installation"
