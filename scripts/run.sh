#!/usr/bin/env bash
# Installs what is needed, builds in Release and starts the game.
# With no arguments: the game window when a display is there ($DISPLAY or
# $WAYLAND_DISPLAY), else one game week of the first scenario stage in the
# headless runner. --window opens the window and passes the other arguments
# to it; any other arguments go to the headless runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$jobs"
if [ "${1:-}" = "--window" ]; then
  shift
  exec ./build-release/zelvor "$@"
fi
if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./build-release/zelvor
  fi
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing one game week in the headless runner instead" >&2
  set -- --new scenario --stage 1 --days 7 --speed 16 --report daily
fi
exec ./build-release/zelvor-sim "$@"
