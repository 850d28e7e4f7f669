#!/usr/bin/env bash
# Installs the build into a staging folder and checks the tree: the files a
# desktop needs to list, show and run the game, and that the installed runner
# plays from there.
# usage: install_tree.sh BUILD_DIR WITH_GAME(0|1)
set -euo pipefail
build=$1
with_game=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"
id=org.zelvor.Zelvor

fail=0
expect() {
  if [ ! -e "$root/$1" ]; then
    echo "missing from the install tree: $1"
    fail=1
  fi
}
expect bin/zelvor-sim
[ "$with_game" = 1 ] && expect bin/zelvor
[ -x "$root/bin/zelvor-server" ] && expect share/doc/zelvor/examples/zelvor-server.service
expect share/zelvor/resource
expect share/applications/$id.desktop
expect share/metainfo/$id.metainfo.xml
expect share/man/man6/zelvor.6
expect share/man/man6/zelvor-sim.6
for s in 16 22 24 32 48 64 128 256; do
  icon=share/icons/hicolor/${s}x${s}/apps/$id.png
  expect "$icon"
  if [ -e "$root/$icon" ]; then
    # PNG signature, then the IHDR's width and height.
    header=$(od -An -tx1 -N24 "$root/$icon" | tr -d ' \n')
    want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$s" "$s")
    if [ "$header" != "$want" ]; then
      echo "not a ${s}x${s} PNG: $icon"
      fail=1
    fi
  fi
done
[ "$fail" = 0 ] || exit 1

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/$id.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null
fi
grep -q '^Categories=Game;Simulation;$' "$root/share/applications/$id.desktop"

# The installed runner, from the staging folder, with no build tree around.
cd "$stage"
"$root/bin/zelvor-sim" --version | grep -q '^zelvor-sim [0-9]'
"$root/bin/zelvor-sim" --help | grep -q 'exit status'
if [ "$with_game" = 1 ]; then
  "$root/bin/zelvor" --version | grep -q '^zelvor [0-9]'
  "$root/bin/zelvor" --help | grep -q 'exit status'
fi
export XDG_DATA_HOME="$stage/data" XDG_CONFIG_HOME="$stage/config"
unset ZELVOR_DATA_DIR ZELVOR_RESOURCE_DIR
out=$("$root/bin/zelvor-sim" --new scenario --stage 1 --hours 2 --report none --save "$stage/saves")
echo "$out" | grep -q '^done .*reason=time-up'
ls "$stage/saves" | grep -q .
echo "install tree ok"
