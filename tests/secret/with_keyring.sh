#!/bin/sh
# Runs a command beside a fresh, unlocked gnome-keyring on the current
# (private) session bus, with a throw-away home so no real keyring is seen.
home=$(mktemp -d) || exit 1
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets)" || exit 1
export GNOME_KEYRING_CONTROL
"$@"
rc=$?
[ -n "$GNOME_KEYRING_PID" ] && kill "$GNOME_KEYRING_PID" 2>/dev/null
rm -rf "$home"
exit $rc
