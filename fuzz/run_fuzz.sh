#!/bin/sh
# Runs a save fuzzer for a bounded time, starting from real saves made by the
# headless runner. Usage: run_fuzz.sh FUZZER SIM WORKDIR SECONDS [JOBS]
set -e
fuzzer=$1 sim=$2 work=$3 secs=$4 jobs=${5:-1}
rm -rf "$work" && mkdir -p "$work/corpus" "$work/save"
seed() {
    name=$1
    shift
    "$sim" "$@" --report none --save "$work/save" >/dev/null
    cp "$work/save/savedata_256.bin" "$work/corpus/$name.bin"
}
seed scenario --new scenario --days 1 --seed 11
seed stage1 --new scenario --stage 1 --days 3 --seed 13
seed empty --new empty --hours 1 --seed 12
seed free --new free --map 256 --network small --days 2 --seed 14
exec "$fuzzer" -max_total_time="$secs" -rss_limit_mb=4096 -malloc_limit_mb=2048 -timeout=20 -max_len=400000 \
    -print_final_stats=1 -jobs="$jobs" -workers="$jobs" -artifact_prefix="$work/" "$work/corpus"
