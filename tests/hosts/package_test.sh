#!/bin/bash
# The Debian package as a Debian user meets it: scripts/package packs the
# build tree, lintian finds no error, and in a private copy-on-write view of
# this machine (nothing reaches the real system) `apt-get install` gives
# every user the file managers' menus without changing which program opens
# a picture, and `apt-get remove` leaves the system's files as they were.
# Needs root and overlay mounts; skipped (77) where they are not to be had.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
skip() { echo "skipped: $1"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-dev is not installed"

work=$(mktemp -d /tmp/lumetra-package-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
LUMETRA_SKIP_BUILD=1 BUILD_DIR=$build "$src/scripts/package" --output "$work" >/dev/null
deb=$(ls "$work"/lumetra-pro_*.deb)

if command -v lintian >/dev/null; then
  lintian "$deb" > "$work/lintian.txt" 2>&1 || true
  if grep '^E:' "$work/lintian.txt"; then
    echo "lintian reports errors" >&2
    exit 1
  fi
fi

mkdir -p "$work/upper" "$work/over" "$work/merged"
unshare -m true 2>/dev/null || skip "no private mount namespace here"

# The steps inside the copy: file lists before and after, compared.
cat > "$work/inside.sh" <<'INSIDE'
#!/bin/bash
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
# root's home as the package sees it: whatever it writes there shows.
export HOME=/srv/root-home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CONFIG_DIRS XDG_DATA_DIRS XDG_CURRENT_DESKTOP DISPLAY WAYLAND_DISPLAY
files() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/tmp \
    -o -path /work -o -path /root -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache \
    -o -path /var/log -o -path /var/lib/ucf -o -path /pkg \) -prune -o -print | LC_ALL=C sort
}
# A picture viewer the desktop's database knows, and a user.
cat > /usr/share/applications/test-viewer.desktop <<'END'
[Desktop Entry]
Type=Application
Name=Viewer
Exec=true %U
MimeType=image/jpeg;image/png;
END
update-desktop-database -q /usr/share/applications
if command -v update-mime >/dev/null; then update-mime; fi
id ann >/dev/null 2>&1 || useradd -m ann
openers() { for t in image/jpeg image/png; do xdg-mime query default "$t"; gio mime "$t"; done; }
# What the desktop's triggers rewrite from desktop entries (mailcap takes
# every entry's picture types) stays as it was, content and all.
derived() { md5sum /etc/mailcap /usr/share/applications/mimeinfo.cache 2>/dev/null || true; }
openers > /pkg/openers-before.txt
derived > /pkg/derived-before.txt
files > /pkg/files-before.txt

apt-get -o DPkg::Lock::Timeout=120 install -y -qq --no-install-recommends /pkg/lumetra-pro.deb > /pkg/apt.log 2>&1 ||
  { cat /pkg/apt.log; exit 1; }

# Every user gets the menus from the system's folders.
grep -qx 'Exec=/usr/bin/quorvix invoke 1 %F' /usr/share/kio/servicemenus/lumetra-pro.desktop
grep -qx "Exec='/usr/bin/quorvix' invoke 1 %F" /usr/share/nemo/actions/lumetra-pro-01-resize.nemo_action
for folder in $(cat /pkg/module-folders); do
  [ -d "$folder" ] || continue
  ls -l "$folder" | grep -q 'liblumetra-pro-.*\.so -> /usr/lib/lumetra-pro/' ||
    { echo "no module link in $folder" >&2; exit 1; }
done
printf '\377\330\377\340\000\020JFIF\000' > /tmp/a.jpg
chmod 644 /tmp/a.jpg
runuser -u ann -- quorvix menu /tmp/a.jpg | grep -qx '1	Resize'
[ -z "$(ls -A /home/ann/.config 2>/dev/null)" ] || { echo "the install wrote into a user's home" >&2; exit 1; }
update-desktop-database -q /usr/share/applications
openers > /pkg/openers-after.txt
diff -u /pkg/openers-before.txt /pkg/openers-after.txt
derived > /pkg/derived-after.txt
diff -u /pkg/derived-before.txt /pkg/derived-after.txt

apt-get -o DPkg::Lock::Timeout=120 remove -y -qq lumetra-pro >> /pkg/apt.log 2>&1 || { cat /pkg/apt.log; exit 1; }
files > /pkg/files-after.txt
diff -u /pkg/files-before.txt /pkg/files-after.txt
INSIDE
chmod +x "$work/inside.sh"
cp "$deb" "$work/lumetra-pro.deb"
: > "$work/module-folders"
for module in "libnautilus-extension-4 extensiondir" "thunarx-3 extensionsdir"; do
  # shellcheck disable=SC2086
  pkg-config --variable=${module#* } ${module%% *} 2>/dev/null >> "$work/module-folders" || true
done

unshare -m --propagation private bash -c '
  set -e
  work=$1
  mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/over" "$work/merged" ||
    exit 77
  for d in proc sys dev dev/pts; do mount --rbind "/$d" "$work/merged/$d"; done
  mkdir -p "$work/merged/pkg"
  mount --bind "$work" "$work/merged/pkg"
  exec chroot "$work/merged" /pkg/inside.sh
' bash "$work" || { status=$?; [ $status -eq 77 ] && skip "no overlay mounts here"; exit $status; }
