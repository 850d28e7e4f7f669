#!/bin/sh
# Runs the save-image fuzzer for a bounded time, starting from real saves
# made by the headless runner. Usage: run_fuzz.sh FUZZER SIM WORKDIR SECONDS
set -e
fuzzer=$1 sim=$2 work=$3 secs=$4
rm -rf "$work" && mkdir -p "$work/corpus" "$work/save"
"$sim" --new scenario --days 1 --seed 11 --report none --save "$work/save" >/dev/null
cp "$work/save/savedata_256.bin" "$work/corpus/scenario.bin"
"$sim" --new empty --hours 1 --seed 12 --report none --save "$work/save" >/dev/null
cp "$work/save/savedata_256.bin" "$work/corpus/empty.bin"
exec "$fuzzer" -max_total_time="$secs" -rss_limit_mb=4096 -max_len=200000 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus"
