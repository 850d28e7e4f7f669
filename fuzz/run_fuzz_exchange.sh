#!/bin/sh
# Runs one exchange-file fuzzer for a bounded time from real files: the
# base-map samples, and DXF and CSV files the runner exports from its test
# network. Usage: run_fuzz_exchange.sh FUZZER SIM KIND SAMPLES WORKDIR SECONDS
set -e
fuzzer=$1 sim=$2 kind=$3 samples=$4 work=$5 secs=$6
rm -rf "$work" && mkdir -p "$work/corpus"
case $kind in
gml) [ -d "$samples" ] && cp "$samples"/*.xml "$work/corpus/" ;;
dxf) "$sim" --new empty --hours 0 --report none --network small --export-rail "$work/corpus/net.dxf" >/dev/null ;;
csv) "$sim" --new empty --hours 0 --report none --network small --export-stations "$work/corpus/net.csv" >/dev/null ;;
plugin)
    printf '[file]\npolygon=pol.txt\ncoordinate=co.txt\nlight=li.txt\n[status]\nhouse_lv=2\n' >"$work/corpus/def.ini"
    printf '4,0,1,2,3\n3,0,1,2\n0,0,0\n10,0,0\n10,10,0\n0,10,0\n-1\n0\n' >"$work/corpus/lists.txt"
    printf 'a.ini\r\n\r\nb.ini\r\n' >"$work/corpus/list.txt" ;;
esac
exec "$fuzzer" -max_total_time="$secs" -rss_limit_mb=2048 -max_len=2000000 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus"
