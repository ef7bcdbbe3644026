#!/usr/bin/env bash
# Builds the benchmarks in build-bench and prints every figure, with the ratio measured in the same run
# where a figure is compared with something. Never run by ./test.sh.
#
#   bench/run.sh                 everything (about three minutes, one of them the idle measurement)
#   IDLE_SECONDS=20 bench/run.sh a shorter idle measurement
#
# Needs Google Benchmark, hyperfine and GNU time besides the build's own packages; as root it installs
# what is missing. Run it on a quiet machine: other load shows up in every figure.
set -euo pipefail
cd "$(dirname "$0")/.."

TARNWICK_EXTRA_PACKAGES="libbenchmark-dev hyperfine time" bash scripts/deps.sh

jobs=${BENCH_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BENCH=ON -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target bench_core bench_gui_start bench_discovery_once minimal_tabs_dialog tarnwick \
    skirmora-server >/dev/null

tarnwick=$PWD/$build/src/tarnwick
dialog=$PWD/$build/bench/minimal_tabs_dialog
server=$PWD/$build/tools/skirmora-server
help_file=$PWD/src/res/PC\ RivOdoz\ Help.rtf

# Scratch files stay on the build's disk, not on a RAM disk: saving settings costs what it costs a user.
work=$(mktemp -d "$PWD/$build/run-XXXXXX")
idle_pid=
cleanup() {
    if [ -n "$idle_pid" ]; then
        kill -TERM "$idle_pid" 2>/dev/null || true
        wait "$idle_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

summary=()
# ratio NAME VALUE BASE LIMIT: prints VALUE/BASE and whether it stays within LIMIT.
ratio() {
    awk -v name="$1" -v a="$2" -v b="$3" -v limit="$4" 'BEGIN {
        r = a / b
        printf "%-54s %10.2f    target <= %s: %s\n", name, r, limit, (r <= limit ? "met" : "NOT met")
    }'
}
# item NAME VALUE UNIT: one figure of the summary.
item() { summary+=("$(printf '%-54s %10.2f %s' "$1" "$2" "$3")"); }
in_ms() { awk -v s="$1" 'BEGIN { print s * 1000 }'; }
# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds)
mean_of() { awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"; }

echo "== Machine: $(nproc) cores, $(uname -sr), $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== In-process figures (Google Benchmark)"
# Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,... with the name quoted.
figure() { awk -F, -v name="$2" 'index($1, "\"" name) == 1 { print $3; exit }' "$1"; }
filter_notice() { grep -v 'built as DEBUG' >&2; }
BENCH_TMPDIR=$work "$build/bench/bench_core" --benchmark_out="$work/core.csv" --benchmark_out_format=csv \
    2> >(filter_notice)
echo
BENCH_TMPDIR=$work QT_QPA_PLATFORM=offscreen "$build/bench/bench_gui_start" --benchmark_out="$work/gui.csv" \
    --benchmark_out_format=csv 2> >(filter_notice)
discovery_ms=$(figure "$work/core.csv" "AddOnDiscovery/")
for csv in gui core; do
    spawn_us=$(figure "$work/$csv.csv" "BareSpawn/")
    if [ "$csv" = gui ]; then
        what="OnStart"
        changed_us=$(figure "$work/gui.csv" "OnStart/changed:1/")
        same_us=$(figure "$work/gui.csv" "OnStart/changed:0/")
    else
        what="Record save + StartApp"
        changed_us=$(figure "$work/core.csv" "StartWithSave/changed:1/")
        same_us=$(figure "$work/core.csv" "StartWithSave/changed:0/")
    fi
    item "$what, a setting changed" "$changed_us" us
    item "$what, same settings" "$same_us" us
    item "Bare spawn of the stand-in (same run)" "$spawn_us" us
    summary+=("$(ratio "$what (setting changed) / bare spawn" "$changed_us" "$spawn_us" 3)")
    summary+=("$(ratio "$what (same settings) / bare spawn" "$same_us" "$spawn_us" 3)")
done
item 'INI save alone, file rewritten' "$(figure "$work/core.csv" "SaveOnly/")" us

echo
echo "== Add-on discovery over 1000 directories x 10 records, against cat of the same files (hyperfine)"
"$build/bench/bench_discovery_once" make "$work/addons" 1000 10
files=$(printf '%s ' "$work"/addons/AddOn/*/mapinfo.txt)
hyperfine -N --warmup 3 --min-runs 30 --export-csv "$work/discovery.csv" \
    --command-name "discovery (process)" "$build/bench/bench_discovery_once $work/addons" \
    --command-name "cat (process)" "cat $files"
discovery_s=$(mean_of "$work/discovery.csv" 1)
cat_s=$(mean_of "$work/discovery.csv" 2)
item 'Add-on discovery, in process' "$discovery_ms" ms
item 'Add-on discovery, whole process' "$(in_ms "$discovery_s")" ms
item 'cat of the same files, whole process' "$(in_ms "$cat_s")" ms
summary+=("$(ratio 'Discovery / cat (whole processes)' "$discovery_s" "$cat_s" 2)")

echo
echo "== Start-up to the first painted window, offscreen (hyperfine, GNU time)"
mkdir -p "$work/startup"
cp "$help_file" "$work/startup/"
(
    cd "$work/startup"
    export QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1
    hyperfine -N --warmup 3 --min-runs 30 --export-csv "$work/startup.csv" \
        --command-name tarnwick "$tarnwick" --command-name "three-tab dialog" "$dialog" \
        2> >(grep -v 'XDG_RUNTIME_DIR\|does not support' >&2)
)
# Peak resident memory: the median of several runs, in KiB.
peak_rss() {
    local runs=()
    for _ in 1 2 3 4 5 6 7; do
        runs+=("$(cd "$work/startup" && QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1 \
            /usr/bin/time -f '%M' "$1" 2>&1 >/dev/null | tail -n 1)")
    done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 4p
}
rss_tarnwick=$(peak_rss "$tarnwick")
rss_dialog=$(peak_rss "$dialog")
startup_s=$(mean_of "$work/startup.csv" 1)
dialog_s=$(mean_of "$work/startup.csv" 2)
item 'Tarnwick start-up to painted' "$(in_ms "$startup_s")" ms
item 'Three-tab dialog start-up to painted' "$(in_ms "$dialog_s")" ms
summary+=("$(ratio 'Start-up time: Tarnwick / three-tab dialog' "$startup_s" "$dialog_s" 1.3)")
item 'Tarnwick peak resident memory' "$rss_tarnwick" KiB
item 'Three-tab dialog peak resident memory' "$rss_dialog" KiB
summary+=("$(ratio 'Peak memory: Tarnwick / three-tab dialog' "$rss_tarnwick" "$rss_dialog" 1.3)")

echo
echo "== Start-up with hostile files: sparse 20 GB mapinfo.txt, 4 GB help document, 200 MB INI file (hyperfine, GNU time)"
# Sparse files cost no disk. The INI file is too large to read, so the window also posts its error box.
mkdir -p "$work/hostile/AddOn/big"
(
    cd "$work/hostile"
    printf 'ODW,Big,big,a,b,1,2\r\n' >AddOn/big/mapinfo.txt && truncate -s 20G AddOn/big/mapinfo.txt
    printf '{\\rtf1 Help\\par ' >"PC RivOdoz Help.rtf" && truncate -s 4G "PC RivOdoz Help.rtf"
    printf '[SESSION1]\r\nSESSION_NAME=Kept\r\n' >tarnwick.ini && truncate -s 200M tarnwick.ini
    export QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1
    hyperfine -N --warmup 2 --min-runs 20 --export-csv "$work/hostile.csv" --command-name "tarnwick with hostile files" \
        "$tarnwick" 2> >(grep -v 'XDG_RUNTIME_DIR\|does not support' >&2)
)
hostile_s=$(mean_of "$work/hostile.csv" 1)
rss_hostile=$(
    for _ in 1 2 3 4 5 6 7; do
        (cd "$work/hostile" && QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1 \
            /usr/bin/time -f '%M' "$tarnwick" 2>&1 >/dev/null | tail -n 1)
    done | sort -n | sed -n 4p
)
item 'Start-up to painted, hostile files' "$(in_ms "$hostile_s")" ms
item 'Peak resident memory, hostile files' "$rss_hostile" KiB
summary+=("$(ratio 'Hostile-file start-up / 1 s' "$hostile_s" 1 1)")
summary+=("$(ratio 'Hostile-file peak memory / 100 MiB' "$rss_hostile" 102400 1)")

echo
seconds=${IDLE_SECONDS:-60}
echo "== Idle cost: Tarnwick supervising two running servers for ${seconds}s with APP_CHECK_TIME=1"
mkdir -p "$work/idle"
cp "$help_file" "$work/idle/"
cat >"$work/idle/tarnwick.ini" <<EOF
[SYSTEM]
APP_CHECK_TIME=1
[SESSION1]
APP_FILENAME=$server
APP_WORKING_DIR=$work/idle
SESSION_NAME=Idle1
AUTO_RESTART=1
[SESSION2]
APP_FILENAME=$server
APP_WORKING_DIR=$work/idle
SESSION_NAME=Idle2
AUTO_RESTART=1
EOF
(cd "$work/idle" && QT_QPA_PLATFORM=offscreen exec "$tarnwick" >/dev/null 2>&1) &
idle_pid=$!
# Processor time of every thread of the process, in nanoseconds.
cpu_ns() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        total=$((total + $(cut -d' ' -f1 "$t")))
    done
    echo "$total"
}
servers=0
for _ in $(seq 150); do
    servers=$(pgrep -P "$idle_pid" | wc -l || true)
    [ "$servers" -ge 2 ] && break
    sleep 0.1
done
if [ "$servers" -lt 2 ]; then
    summary+=("Idle cost: not measured, the automatic restart did not start both servers within 15 s")
else
    sleep 2 # the start-up and the first launches are not idle time
    before_servers=$(pgrep -P "$idle_pid" | sort | tr '\n' ' ')
    before=$(cpu_ns "$idle_pid")
    sleep "$seconds"
    after=$(cpu_ns "$idle_pid")
    after_servers=$(pgrep -P "$idle_pid" | sort | tr '\n' ' ')
    [ "$before_servers" = "$after_servers" ] || echo "warning: the servers changed during the measurement" >&2
    summary+=("$(awk -v ns=$((after - before)) -v n="$seconds" 'BEGIN {
        printf "%-54s %10.2f ms over %d ticks\n", "Tarnwick processor time, idle", ns / 1e6, n
        per = ns / 1e6 / n
        printf "%-54s %10.3f ms  target < 1 ms: %s", "Processor time per tick", per, (per < 1 ? "met" : "NOT met")
    }')")
fi
kill -TERM "$idle_pid" 2>/dev/null || true
wait "$idle_pid" 2>/dev/null || true
idle_pid=

echo
echo "== Summary ($(nproc) cores, $(date -u '+%Y-%m-%d'))"
printf '%s\n' "${summary[@]}"
