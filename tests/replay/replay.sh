#!/usr/bin/env bash
# Plays fixed games with the headless runner and compares them with the recorded
# ones: the report lines and the bytes of the game image must be exactly what they
# were when recorded. A change meant to leave the game's results alone (a
# restructuring, a speed-up) must pass this untouched; a change of the game's
# rules records the runs anew (see README in this folder).
set -euo pipefail
runner="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# name | expected image sha256 | runner arguments
while IFS='|' read -r name sha args; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  "$runner" $args --seed 1 --report daily --save "$work/$name" > "$work/$name.out"
  grep -E '^(start|day) ' "$work/$name.out" > "$work/$name.lines"
  if ! diff -u "$here/$name.txt" "$work/$name.lines"; then
    echo "replay $name: report lines differ from the recorded run" >&2
    status=1
  fi
  got="$(sha256sum "$work/$name/savedata_256.bin" | cut -d' ' -f1)"
  if [ "$got" != "$sha" ]; then
    echo "replay $name: game image $got, recorded $sha" >&2
    status=1
  fi
done <<'RUNS'
scenario_stage1_week|5c3e9aa236fa529c599bf2c2bf7e4c7e9a1e14933f9451c5b06c7f94d2be980f|--new scenario --stage 1 --days 7
free256_small_10days|db1ca6b2fcf7568a2d7bba518f005c06a5fcf4612e07931ea8eed49637260774|--new free --map 256 --network small --days 10
RUNS
exit $status
