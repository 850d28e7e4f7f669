#!/usr/bin/env bash
# Installs what is needed, builds in Release and runs the program's main job.
# Arguments are passed to the headless runner (default: one game week of the
# first scenario stage at the top speed); with --window first, the desktop game
# opens instead and the other arguments are its own options.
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
if [ $# -eq 0 ]; then set -- --new scenario --stage 1 --days 7 --speed 16 --report daily; fi
exec ./build-release/zelvor-sim "$@"
