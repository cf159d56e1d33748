#!/bin/sh
# Runs a test program inside a private D-Bus session with an unlocked keyring
# daemon, with a throwaway home, so the user's own keyring is never touched.
set -eu
scratch=$(mktemp -d)
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT INT TERM
mkdir -p "$scratch/home/.config" "$scratch/home/.local/share"
mkdir -m 700 "$scratch/run"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$scratch/run"
export TESSAPORT_KEYRING_TEST=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
status=0
dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "$@"' \
  sh "$@" || status=$?
exit "$status"
