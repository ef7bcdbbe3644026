#!/usr/bin/env bash
# Builds the benchmarks in build-bench and prints one table: each figure, its yardstick measured in the
# same run, the ratio, the target and whether it is met. Never run by ./test.sh.
#
#   bench/run.sh                  everything (five to ten minutes, one of them the idle measurement)
#   ROUNDS=31 bench/run.sh        more rounds of the whole-program runs (default 21, at least 15)
#   REPETITIONS=15 bench/run.sh   more repetitions of the in-process figures (default 9)
#   IDLE_SECONDS=20 bench/run.sh  a shorter idle measurement (default 60 one-second ticks)
#   CALLGRIND=1 bench/run.sh      also count the instructions of each start-up (valgrind; slow but steady)
#
# Needs what building and running Tarnwick need, Google Benchmark and pgrep; as root it installs what is
# missing (not the test set: no MinGW, Wine or sanitizer runtimes). Whole programs are run in turn, round after round (bench_alternate), and the in-process figures
# with their repetitions interleaved at random, so other load on the machine falls on yardstick and
# figure alike. It still shows in the absolute times, the disk-bound ones most.
set -euo pipefail
cd "$(dirname "$0")/.."

extra="libbenchmark-dev procps"
[ "${CALLGRIND:-0}" = 1 ] && extra="$extra valgrind"
TARNWICK_EXTRA_PACKAGES="$extra" bash scripts/deps.sh run

rounds=${ROUNDS:-21}
repetitions=${REPETITIONS:-9}
jobs=${BENCH_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build-bench
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BENCH=ON -DTARNWICK_TESTS=OFF "${launcher[@]}" >/dev/null
targets=(bench_core bench_rtf bench_gui_start bench_discovery_once bench_alternate bench_tick_floor bench_layout_dump
         minimal_tabs_dialog same_controls_dialog tarnwick skirmora-server)
# The supervisor without a display, where this tree has it.
daemon=
if cmake --build "$build" --target help 2>/dev/null | grep -qw tarnwickd; then
    targets+=(tarnwickd)
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null
[[ " ${targets[*]} " == *" tarnwickd "* ]] && daemon=$(find "$PWD/$build" -name tarnwickd -type f -perm -u+x | head -n 1)

case "$PWD" in *' '*)
    echo "bench/run.sh: the checkout's path must not hold blanks (commands are split at blanks)" >&2
    exit 1
    ;;
esac
bin=$PWD/$build/bench
tarnwick=$PWD/$build/src/tarnwick
server=$PWD/$build/tools/skirmora-server
help_file=$PWD/src/res/PC\ RivOdoz\ Help.rtf

# Scratch files stay on the build's disk, not on a RAM disk: saving settings costs what it costs a user.
work=$(mktemp -d "$PWD/$build/run-XXXXXX")
idle_pid=
daemon_pid=
floor_pid=
cleanup() {
    local pid
    for pid in $idle_pid $daemon_pid $floor_pid; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The table: one row per figure, printed at the end.
table=()
# Numbers with three significant digits, without exponents.
awk_num='function num(v) { return v >= 100 ? sprintf("%.0f", v) : sprintf("%.3g", v) }'
# row FIGURE VALUE UNIT YARDSTICK RATIO LIMIT: a figure set against its yardstick, met when RATIO <= LIMIT.
row() {
    table+=("$(awk -v f="$1" -v v="$2" -v u="$3" -v y="$4" -v r="$5" -v l="$6" "$awk_num"'
    BEGIN { printf "| %s | %s %s | %s | %.2f × | ≤ %s × | %s |", f, num(v), u, y, r, l, (r <= l + 0 ? "met" : "**not met**") }')")
}
# absolute FIGURE VALUE UNIT LIMIT [YARDSTICK RATIO [CMP]]: a figure whose target is a bound of its own,
# VALUE < LIMIT (or <= with CMP "<="); a yardstick, when given, is shown for comparison.
absolute() {
    table+=("$(awk -v f="$1" -v v="$2" -v u="$3" -v l="$4" -v y="${5:-—}" -v r="${6:-}" -v c="${7:-<}" "$awk_num"'
    BEGIN {
        ok = c == "<" ? v < l + 0 : v <= l + 0
        printf "| %s | %s %s | %s | %s | %s %s %s | %s |", f, num(v), u, y, (r == "" ? "—" : sprintf("%.2f ×", r)),
            (c == "<" ? "<" : "≤"), l, u, (ok ? "met" : "**not met**")
    }')")
}
unmeasured() { table+=("| $1 | not measured: $2 | — | — | $3 | — |"); }
fmt() { awk -v v="$1" -v u="$2" "$awk_num"' BEGIN { printf "%s %s", num(v), u }'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

echo "== Machine: $(nproc) cores, $(uname -sr), $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"

# --- Start: in process, repetitions interleaved at random, medians --------------------------------------
echo
echo "== Start, in process, each run paired with its floor (Google Benchmark, $repetitions repetitions interleaved at random)"
filter_notice() { grep -v 'built as DEBUG' >&2; }
# Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,...
# with the name and the label quoted; one row per repetition, then the aggregates.
median() { awk -F, -v name="$2" 'index($1, "\"" name) == 1 && $1 ~ /_median"$/ { print $3; exit }' "$1"; }
middle() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# paired CSV NAME: a Start paired with its floor in each iteration (PairedRun.h); prints the medians over the
# repetitions of the Start's time, the floor's time and their ratio.
paired() {
    local rows
    rows=$(awk -F, -v name="$2" 'index($1, "\"" name) == 1 && $1 !~ /_(mean|median|stddev|cv)"$/ {
        y = $8; gsub(/"|yardstick_us=/, "", y); print $3, y, $3 / y }' "$1")
    echo "$(cut -d' ' -f1 <<<"$rows" | middle) $(cut -d' ' -f2 <<<"$rows" | middle) $(cut -d' ' -f3 <<<"$rows" | middle)"
}
gbench() {
    local program=$1 csv=$2
    shift 2
    BENCH_TMPDIR=$work "$program" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_display_aggregates_only=true --benchmark_out="$csv" --benchmark_out_format=csv "$@" \
        2> >(filter_notice)
}
gbench "$bin/bench_core" "$work/core.csv"
echo
QT_QPA_PLATFORM=offscreen gbench "$bin/bench_gui_start" "$work/gui.csv"

for csv in gui core; do
    if [ "$csv" = gui ]; then what="Start (OnStart to server running)" name=OnStart; else what="Record save + StartApp" name=StartWithSave; fi
    read -r changed_us floor_us changed_ratio <<<"$(paired "$work/$csv.csv" "$name/changed:1/")"
    read -r same_us spawn_us same_ratio <<<"$(paired "$work/$csv.csv" "$name/changed:0/")"
    row "$what, a setting changed" "$changed_us" µs "durable save + launch, $(fmt "$floor_us" µs)" "$changed_ratio" 1.2
    row "$what, same settings" "$same_us" µs "bare launch, $(fmt "$spawn_us" µs)" "$same_ratio" 2
done

# --- The help document's reader: time in proportion to the input ---------------------------------------
echo
echo "== RTF reader over a double-byte document, 16 KiB to 1 MiB (Google Benchmark, $repetitions repetitions)"
gbench "$bin/bench_rtf" "$work/rtf.csv"
rtf_small_us=$(median "$work/rtf.csv" "ReadDoubleByteDocument/bytes:16384")
rtf_large_us=$(median "$work/rtf.csv" "ReadDoubleByteDocument/bytes:1048576")
# Linear time: 64 times the input takes at most 1.5 times 64 times as long.
rtf_linear_us=$(awk -v t="$rtf_small_us" 'BEGIN { print 64 * t }')
row "RTF reader, 1 MiB double-byte document" "$rtf_large_us" µs "64 × its time for 16 KiB, $(fmt "$rtf_linear_us" µs)" \
    "$(ratio_of "$rtf_large_us" "$rtf_linear_us")" 1.5

# --- Add-on discovery against cat of the same files, whole processes in turn ----------------------------
echo
echo "== Add-on discovery over 1000 directories x 10 records, against cat of the same files ($rounds rounds in turn)"
"$bin/bench_discovery_once" make "$work/addons" 1000 10
files=$(printf '%s ' "$work"/addons/AddOn/*/mapinfo.txt)
"$bin/bench_alternate" "$rounds" "cat=/bin/cat $files" "discovery=$bin/bench_discovery_once $work/addons" \
    | tee "$work/discovery.txt"
# bench_alternate: NAME wall_ms cpu_ms peak_kib wall_ratio cpu_ratio peak_ratio runs (ratios to the first)
field() { awk -v name="$2" -v col="$3" '$1 == name { print $col }' "$1"; }
row "Add-on discovery (whole process)" "$(field "$work/discovery.txt" discovery 2)" ms \
    "cat of the same files, $(fmt "$(field "$work/discovery.txt" cat 2)" ms)" "$(field "$work/discovery.txt" discovery 5)" 1.0
in_process_ms=$(median "$work/core.csv" "AddOnDiscovery/")

# --- Start-up to the first painted window, against two yardsticks, whole processes in turn --------------
echo
echo "== Start-up to the first painted window, offscreen, against the yardsticks ($rounds rounds in turn)"
mkdir -p "$work/startup" "$work/layout"
cp "$help_file" "$work/startup/"
cp "$help_file" "$work/layout/"
# The same-controls yardstick must show what Tarnwick shows, control for control.
layout_note="same controls, places and texts as Tarnwick's first window"
(cd "$work/layout" && QT_QPA_PLATFORM=offscreen "$bin/bench_layout_dump" 2>/dev/null | sort >"$work/layout-tarnwick.txt")
(cd "$work/layout" && QT_QPA_PLATFORM=offscreen "$bin/same_controls_dialog" --dump 2>/dev/null | sort >"$work/layout-yardstick.txt")
if ! diff "$work/layout-tarnwick.txt" "$work/layout-yardstick.txt" >"$work/layout.diff"; then
    layout_note="WARNING: the yardstick no longer matches Tarnwick's window (< Tarnwick, > yardstick):"
    echo "$layout_note" >&2
    cat "$work/layout.diff" >&2
fi
echo "Yardstick: $layout_note"
(
    cd "$work/startup"
    export QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1
    "$bin/bench_alternate" "$rounds" "tarnwick=$tarnwick" "same-controls=$bin/same_controls_dialog" \
        "three-tab=$bin/minimal_tabs_dialog"
) | tee "$work/startup.txt"
s=$work/startup.txt
# Ratios are the medians of each round's ratio, so the compared runs are seconds apart.
inverse() { awk -v r="$1" 'BEGIN { print 1 / r }'; }
for yardstick in same-controls three-tab; do
    if [ "$yardstick" = same-controls ]; then name="same-controls dialog" limit=1.0; else name="three-tab dialog" limit=1.3; fi
    row "Start-up to first paint, wall time" "$(field "$s" tarnwick 2)" ms "$name, $(fmt "$(field "$s" $yardstick 2)" ms)" \
        "$(inverse "$(field "$s" $yardstick 5)")" $limit
    row "Start-up to first paint, processor time" "$(field "$s" tarnwick 3)" ms \
        "$name, $(fmt "$(field "$s" $yardstick 3)" ms)" "$(inverse "$(field "$s" $yardstick 6)")" $limit
done
row "Peak resident memory at start-up" "$(field "$s" tarnwick 4)" KiB \
    "same-controls dialog, $(fmt "$(field "$s" same-controls 4)" KiB)" "$(inverse "$(field "$s" same-controls 7)")" 1.05
peak_three_tab=$(inverse "$(field "$s" three-tab 7)")

instructions=
if [ "${CALLGRIND:-0}" = 1 ]; then
    echo
    echo "== Instructions from exec to exit (callgrind; the same on a busy machine)"
    count() {
        (cd "$work/startup" && QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1 \
            valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null) |
            awk '/Collected/ { print $NF }'
    }
    i_tarnwick=$(count "$tarnwick")
    i_same=$(count "$bin/same_controls_dialog")
    i_tabs=$(count "$bin/minimal_tabs_dialog")
    instructions=$(awk -v t="$i_tarnwick" -v s="$i_same" -v d="$i_tabs" 'BEGIN {
        printf "instructions: Tarnwick %.1f M, same-controls %.1f M (%.2f ×), three-tab %.1f M (%.2f ×)",
            t / 1e6, s / 1e6, t / s, d / 1e6, t / d }')
    echo "$instructions"
fi

# --- Start-up with hostile files: bounded in time and memory --------------------------------------------
echo
echo "== Start-up with hostile files: sparse 20 GB mapinfo.txt, 4 GB help document, 200 MB INI file ($rounds runs)"
# Sparse files cost no disk. The INI file is too large to read, so the window also posts its error box.
mkdir -p "$work/hostile/AddOn/big"
(
    cd "$work/hostile"
    printf 'ODW,Big,big,a,b,1,2\r\n' >AddOn/big/mapinfo.txt && truncate -s 20G AddOn/big/mapinfo.txt
    printf '{\\rtf1 Help\\par ' >"PC RivOdoz Help.rtf" && truncate -s 4G "PC RivOdoz Help.rtf"
    printf '[SESSION1]\r\nSESSION_NAME=Kept\r\n' >tarnwick.ini && truncate -s 200M tarnwick.ini
    export QT_QPA_PLATFORM=offscreen TARNWICK_EXIT_AFTER_PAINT=1
    "$bin/bench_alternate" "$rounds" "hostile=$tarnwick"
) | tee "$work/hostile.txt"
absolute "Start-up to first paint with hostile files, wall time" "$(field "$work/hostile.txt" hostile 2)" ms 1000
absolute "Peak resident memory at start-up with hostile files" "$(field "$work/hostile.txt" hostile 4)" KiB 102400

# --- Idle: the window and tarnwickd supervising two running servers each ----------------------------------
echo
seconds=${IDLE_SECONDS:-60}
supervisors=(tarnwick)
[ -n "$daemon" ] && supervisors+=(tarnwickd)
echo "== Idle cost: ${supervisors[*]} supervising two running servers each for ${seconds}s with APP_CHECK_TIME=1"
# A directory of its own for each supervisor: each takes the directory's lock.
for who in "${supervisors[@]}"; do
    dir=$work/idle-$who
    mkdir -p "$dir"
    cp "$help_file" "$dir/"
    cat >"$dir/tarnwick.ini" <<EOF
[SYSTEM]
APP_CHECK_TIME=1
[SESSION1]
APP_FILENAME=$server
APP_WORKING_DIR=$dir
SESSION_NAME=Idle1
AUTO_RESTART=1
[SESSION2]
APP_FILENAME=$server
APP_WORKING_DIR=$dir
SESSION_NAME=Idle2
AUTO_RESTART=1
EOF
done
(cd "$work/idle-tarnwick" && QT_QPA_PLATFORM=offscreen exec "$tarnwick" >/dev/null 2>&1) &
idle_pid=$!
if [ -n "$daemon" ]; then
    "$daemon" -C "$work/idle-tarnwickd" 2>"$work/tarnwickd.log" &
    daemon_pid=$!
fi
# Processor time of every thread of the process, in nanoseconds.
cpu_ns() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        total=$((total + $(cut -d' ' -f1 "$t")))
    done
    echo "$total"
}
children() { pgrep -P "$1" | sort | tr '\n' ' '; }
# Waits up to 15 s for two servers under PID.
two_servers() {
    local n=0
    for _ in $(seq 150); do
        n=$(pgrep -P "$1" | wc -l || true)
        [ "$n" -ge 2 ] && return 0
        sleep 0.1
    done
    return 1
}
measure=()
if two_servers "$idle_pid"; then
    measure+=(tarnwick)
else
    unmeasured "Idle processor time per tick, window, two servers" "both servers did not start within 15 s" "< 0.1 ms"
fi
if [ -n "$daemon" ]; then
    if two_servers "$daemon_pid"; then
        measure+=(tarnwickd)
    else
        unmeasured "tarnwickd processor time per tick, two servers" "both servers did not start within 15 s" "< 0.05 ms"
    fi
fi
daemon_peak=
if [ ${#measure[@]} -gt 0 ]; then
    # The floor runs over the same seconds, so the machine's load falls on all alike.
    "$bin/bench_tick_floor" &
    floor_pid=$!
    sleep 2 # the start-up and the first launches are not idle time
    declare -A pid_of=([tarnwick]=$idle_pid [tarnwickd]=$daemon_pid [floor]=$floor_pid)
    declare -A before after servers_before
    for who in "${measure[@]}" floor; do
        before[$who]=$(cpu_ns "${pid_of[$who]}")
        servers_before[$who]=$(children "${pid_of[$who]}")
    done
    sleep "$seconds"
    for who in "${measure[@]}" floor; do
        after[$who]=$(cpu_ns "${pid_of[$who]}")
        [ "$who" = floor ] || [ "${servers_before[$who]}" = "$(children "${pid_of[$who]}")" ] ||
            echo "warning: the servers of $who changed during the measurement" >&2
    done
    # Peak resident memory over the daemon's whole life so far: start-up, launches and ticks.
    if [[ " ${measure[*]} " == *" tarnwickd "* ]]; then
        daemon_peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$daemon_pid/status")
    fi
    kill -TERM "$floor_pid"
    wait "$floor_pid" || true
    floor_pid=
    per_tick() { awk -v ns=$((after[$1] - before[$1])) -v n="$seconds" 'BEGIN { print ns / 1e6 / n }'; }
    floor_tick=$(per_tick floor)
    for who in "${measure[@]}"; do
        tick=$(per_tick "$who")
        echo "processor time per tick: $who $(fmt "$tick" ms), a bare poll loop $(fmt "$floor_tick" ms)"
        if [ "$who" = tarnwick ]; then
            absolute "Idle processor time per tick, window, two servers" "$tick" ms 0.1 \
                "bare poll loop, $(fmt "$floor_tick" ms)" "$(ratio_of "$tick" "$floor_tick")"
        else
            absolute "tarnwickd processor time per tick, two servers" "$tick" ms 0.05 \
                "bare poll loop, $(fmt "$floor_tick" ms)" "$(ratio_of "$tick" "$floor_tick")"
        fi
    done
    if [ -n "$daemon_peak" ]; then
        echo "tarnwickd peak resident memory: $daemon_peak KiB"
        absolute "tarnwickd peak resident memory" "$daemon_peak" KiB 3072 — "" "<="
    fi
fi
for pid in $idle_pid $daemon_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
idle_pid=
daemon_pid=
[ -n "$daemon" ] || table+=("| tarnwickd | not built in this tree | — | — | ≤ 3 MiB peak, < 0.05 ms per tick | — |")

# --- The table ------------------------------------------------------------------------------------------
echo
echo "== Summary: $(nproc) cores, $(date -u '+%Y-%m-%d'), load $(cut -d' ' -f1-3 /proc/loadavg); medians"
echo "| Figure | Value | Yardstick (same run) | Ratio | Target | Met |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
echo
echo "Peak memory at start-up against the three-tab dialog: $(fmt "$peak_three_tab" ×)."
[ -n "$instructions" ] && echo "Start-up $instructions."
echo "Add-on discovery in process: $(fmt "$in_process_ms" ms)."
echo "Same-controls yardstick: $layout_note."
