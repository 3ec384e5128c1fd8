#!/usr/bin/env bash
# Start-up time: from starting the app to its main window shown, on a private X display (with a
# window manager when openbox is installed), five runs each with a fresh home and with the state
# the first run left, printing the median beside `xmessage` (the time any X client needs to show
# a window there). Each run quits the app with SIGTERM and waits for it.
#
# The app prints its start-up phases (see AppStartup::tracePhase), whose medians follow each
# series: main (the dynamic loader is done), application (QApplication made), services, store,
# window (main window constructed), shown, first-paint.
# Like a desktop session, the runs have a session bus (dbus-run-session, when installed) and a
# runtime folder in memory (/dev/shm); without a bus Qt would start one on the first call.
#
# Beside it run a minimal Qt main window (bench/reference/MinimalQtWindow.cpp): the part of the
# time that Qt and the desktop take before the app's own work.
#
# Usage: startup-benchmark.sh [app (build/bin/tessaplume)] [runs (5)]
# Needs: xvfb xdotool x11-utils (openbox and dbus optional).
set -u
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
    exec dbus-run-session -- bash "$0" "$@"
fi
cd "$(dirname "$0")/.."
app=$(readlink -f "${1:-${TESSAPLUME_BUILD_DIR:-build}/bin/tessaplume}")
runs=${2:-5}
for tool in Xvfb xdotool xdpyinfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "startup: $tool not installed, skipped"; exit 0; }
done
work=$(mktemp -d)
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
fi

# Milliseconds from the start of COMMAND... to a visible window of its process (found by its
# process id, or by CLASS for a client that does not tell its id); the process is then ended.
# Polls every few milliseconds (xdotool's own --sync waits half a second a turn).
time_to_window() {
    local class=$1 start pid now search cpu
    shift
    start=$(date +%s%N)
    TESSAPLUME_STARTUP_TRACE=$start "$@" >"$work/run.log" 2>&1 &
    pid=$!
    if [ "$class" = pid ]; then search=(--pid "$pid"); else search=(--class "$class"); fi
    while ! xdotool search --onlyvisible "${search[@]}" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "startup: $1 ended without a window (see its output below)" >&2
            tail -20 "$work/run.log" >&2
            return 1
        fi
        if (( ($(date +%s%N) - start) > 30000000000 )); then
            echo "startup: no window of $1 after 30 s" >&2
            kill "$pid"; wait "$pid" 2>/dev/null
            return 1
        fi
        sleep 0.005
    done
    now=$(date +%s%N)
    # The main thread's time on a CPU so far: unlike the wall time, barely moved by other load.
    cpu=$(cut -d' ' -f1 "/proc/$pid/schedstat" 2>/dev/null || echo 0)
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    grep '^startup ' "$work/run.log" >>"$work/phases.log"
    echo $(( (now - start) / 1000000 )) $(( cpu / 1000000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The median of each phase the runs of a series printed, in the order of the first run, and the
# median of the main thread's CPU time by then.
phases() {
    local phase line= cpu=
    for phase in $(awk '!seen[$2]++ { print $2 }' "$work/phases.log"); do
        line+=" $phase $(awk -v p="$phase" '$2 == p { print $3 }' "$work/phases.log" | median)"
        cpu+=" $phase $(awk -v p="$phase" '$2 == p { print $4 }' "$work/phases.log" | median)"
    done
    [ -n "$line" ] && printf '%38s phases (median ms):%s\n%38s main thread on CPU (ms):%s\n' \
        "" "$line" "" "$cpu"
}

# One series of runs; FRESH empties the home before each run.
series() {
    local fresh=$1 figures=() cpus=() i figure
    shift
    : >"$work/phases.log"
    for i in $(seq "$runs"); do
        [ "$fresh" = fresh ] && { rm -rf "$work/home"; mkdir -p "$work/home"; }
        figure=$(HOME=$work/home XDG_RUNTIME_DIR=$runtime time_to_window "$@") || return 1
        figures+=("${figure% *}")
        cpus+=("${figure#* }")
    done
    printf '%s ms (median of %s; runs %s), main thread on CPU %s ms\n' \
        "$(printf '%s\n' "${figures[@]}" | median)" "$runs" "${figures[*]}" \
        "$(printf '%s\n' "${cpus[@]}" | median)"
    phases
}

runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'cleanup; rm -rf "$runtime"' EXIT
chmod 0700 "$runtime"
echo "start-up to a visible main window, load $(cut -d' ' -f1-3 /proc/loadavg):"
printf '  %-34s %s\n' "tessaplume, fresh home" "$(series fresh pid "$app")"
printf '  %-34s %s\n' "tessaplume, state of earlier runs" "$(series kept pid "$app")"
# The floor Qt itself sets: a minimal Qt main window, compiled here when Qt's development files are.
reference=$work/minimal-qt-window
if command -v c++ >/dev/null 2>&1 && pkg-config --exists Qt6Widgets 2>/dev/null \
    && c++ -std=c++17 -O2 -fPIC bench/reference/MinimalQtWindow.cpp -o "$reference" \
        $(pkg-config --cflags --libs Qt6Widgets) 2>/dev/null; then
    printf '  %-34s %s\n' "reference: minimal Qt window" "$(series kept pid "$reference")"
else
    echo "  reference: minimal Qt window not built (needs c++ and Qt6Widgets' development files)"
fi
if command -v xmessage >/dev/null 2>&1; then
    printf '  %-34s %s\n' "reference: xmessage" "$(series kept Xmessage xmessage -timeout 30 start)"
else
    echo "  reference: xmessage not installed (x11-utils)"
fi
