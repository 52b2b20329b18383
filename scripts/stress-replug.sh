#!/usr/bin/env bash
# Re-plug stress: runs the real panel under Xvfb against the simulated unit,
# drags a fader with xdotool all the while, and pulls and re-plugs the unit
# through unitsim-run's control pipe, now and then with a fault injected.
# Checks that the panel neither crashes nor hangs, that it sends its state
# again after every plug (read from the unitsim log), that the last fader
# position reaches the unit, and that the panel's own threads and open
# descriptors stay flat (the emulation's sockets to earlier device nodes,
# which umockdev's preload keeps in the panel process, are not counted).
#
# usage: scripts/stress-replug.sh [--cycles N] [--build DIR] [--keep]
# Needs a build (scripts/build.sh) first; Xvfb and xdotool come with
# scripts/install-deps.sh. Its waits follow the build's time factor
# (tests/testtiming.h), or MOX_TEST_TIME_FACTOR where that is set.
set -euo pipefail
cd "$(dirname "$0")/.."

cycles=50
build=build
keep=0
while [ $# -gt 0 ]; do
    case $1 in
    --cycles) cycles=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cycles N] [--build DIR] [--keep]" >&2; exit 2 ;;
    esac
done
run=$build/tests/unitsim/unitsim-run
panel=$build/app/mox-tessor-panel
for f in "$run" "$panel"; do
    [ -x "$f" ] || { echo "stress: $f missing; build first" >&2; exit 2; }
done
for t in Xvfb xdotool ss; do
    command -v "$t" >/dev/null || { echo "stress: $t missing; run scripts/install-deps.sh" >&2; exit 2; }
done
testtime_build=$build
. tests/testtime.sh

work=$(mktemp -d /tmp/mox-stress.XXXXXX)
log=$work/unitsim.log
ctl=$work/control
xvfb_pid= runner= dragger=
cleanup() {
    [ -n "$dragger" ] && kill "$dragger" 2>/dev/null || true
    [ -n "$runner" ] && kill -TERM "$runner" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ "$keep" = 1 ]; then echo "stress: files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

failures=0
fail() { echo "stress: FAIL: $*"; failures=$((failures + 1)); }
die() { echo "stress: FAIL: $*"; tail -n 20 "$work/panel.out" 2>/dev/null; exit 1; }

# Waits up to $1 tenths of a second, times the time factor, for the command
# in the other arguments.
wait_for() {
    local tenths=$(($1 * factor)); shift
    local n=0
    until "$@"; do
        n=$((n + 1))
        [ $n -lt "$tenths" ] || return 1
        sleep 0.1
    done
}

# A display of our own.
display=
for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
[ -n "$display" ] || die "no free X display"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 100 test -e "/tmp/.X11-unix/X${display#:}" || die "Xvfb did not start"

# A settings folder of our own; the update checker is pointed at a closed
# local port, so the run never reaches out to the maker's server.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/ORVANE"
printf '[Update]\nHost=127.0.0.1:1\n' >"$XDG_CONFIG_HOME/ORVANE/Mox-Tessor.conf"
settings=$XDG_CONFIG_HOME/ORVANE/Mox-Tessor_Setting.ini

QT_QPA_PLATFORM=xcb "$run" --control "$ctl" --log "$log" -- "$panel" \
    >"$work/panel.out" 2>"$work/panel.err" &
runner=$!
wait_for 100 test -p "$ctl" || die "no control pipe"
pid=
find_panel() { pid=$(pgrep -P "$runner" | head -n1); [ -n "$pid" ]; }
wait_for 100 find_panel || die "panel did not start"
win=$(xdotool search --sync --onlyvisible --name '^ORVANE Mox-Tessor Settings Panel$' | head -n1)
[ -n "$win" ] || die "no panel window"
root=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^UMOCKDEV_DIR=//p')
[ -n "$root" ] || die "panel runs without the emulation"

alive() { kill -0 "$pid" 2>/dev/null; }

# The panel's threads, and its open descriptors less the sockets whose
# other end is one of the emulation's device sockets under $root/ioctl.
threads() { ls "/proc/$pid/task" | wc -l; }
descriptors() {
    local emu
    emu=$(ss -xap 2>/dev/null | awk -v r="$root/ioctl/" 'index($5, r) == 1 { print $8 }' | sort -u)
    local n=0 target inode
    for fd in /proc/"$pid"/fd/*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        if [[ $target == socket:\[*\] ]]; then
            inode=${target#socket:[}; inode=${inode%]}
            grep -qx "$inode" <<<"$emu" && continue
        fi
        n=$((n + 1))
    done
    echo "$n"
}

lines() { wc -l <"$log"; }
# Distinct fader targets (group, channel) sent after line $1 of the log.
faders_since() {
    tail -n +"$(($1 + 1))" "$log" | awk '$2 == "OUT" && $3 == "61" && $9 == "81" { print $5 "-" $8 }' |
        sort -u | wc -l
}
# 16 inputs and both sides of the stereo bus.
state_sent() { [ "$(faders_since "$1")" -ge 18 ]; }

box_id() { xdotool search --onlyvisible --name '^USB Disconnected$' 2>/dev/null | head -n1; }
box_shown() { [ -n "$(box_id)" ]; }
# Answers every open disconnect warning with its Ok button (Return).
dismiss_boxes() {
    local b n=0
    while b=$(box_id) && [ -n "$b" ]; do
        xdotool windowactivate --sync "$b" 2>/dev/null || xdotool windowfocus --sync "$b" 2>/dev/null || true
        xdotool key --clearmodifiers Return
        sleep 0.2
        n=$((n + 1))
        [ $n -lt $((20 * factor)) ] || return 1
    done
}

answered_and_sent() {
    box_shown && dismiss_boxes
    state_sent "$1"
}

# The start-up reload.
wait_for 150 state_sent 0 || die "state not sent at start-up"

# The fader of input 1: its cap is 20 x 30 px at (22, 317) below the menu bar.
drag() {
    while :; do
        xdotool mousemove --window "$win" 32 356 mousedown 1
        for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 0 -4; sleep 0.03; done
        for _ in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- 0 3; sleep 0.03; done
        xdotool mouseup 1
        sleep 0.05
    done
}
drag >/dev/null 2>&1 &
dragger=$!

threads_start=$(threads) descriptors_start=$(descriptors)
faults=("" "dead-opens 1" "ioerror 8" "stall 2 700" "busy 30" "short 3 4")
resent=0
threads0= descriptors0=
start=$(date +%s)
for cycle in $(seq 1 "$cycles"); do
    echo unplug >"$ctl"
    wait_for 50 box_shown || fail "cycle $cycle: no disconnect warning"
    dismiss_boxes || fail "cycle $cycle: warning would not close"
    alive || die "cycle $cycle: panel gone after unplug"
    fault=${faults[$((cycle % ${#faults[@]}))]}
    [ -n "$fault" ] && [[ $fault == dead-opens* ]] && echo "$fault" >"$ctl"
    from=$(lines)
    echo plug >"$ctl"
    [ -n "$fault" ] && [[ $fault != dead-opens* ]] && echo "$fault" >"$ctl"
    # A re-opened unit reads as re-plugged: its warning comes, and the
    # window reloads it while the warning is still open; the warning is
    # answered as it comes.
    if wait_for 150 answered_and_sent "$from"; then
        resent=$((resent + 1))
    else
        fail "cycle $cycle (${fault:-no fault}): state not sent again ($(faders_since "$from") of 18 faders)"
    fi
    dismiss_boxes || true
    alive || die "cycle $cycle: panel gone after plug"
    if [ "$cycle" = 1 ]; then
        # Counted after the first cycle, when everything the panel opens
        # on first use is open.
        threads0=$(threads) descriptors0=$(descriptors) all0=$(ls "/proc/$pid/fd" | wc -l)
    fi
done
elapsed=$(($(date +%s) - start))

kill "$dragger" 2>/dev/null || true
wait "$dragger" 2>/dev/null || true
dragger=
xdotool mouseup 1 2>/dev/null || true
dismiss_boxes || true
# What the last cycle opened may take a moment to be closed again.
settled() { [ "$(threads)" -le "$threads0" ] && [ "$(descriptors)" -le "$descriptors0" ]; }
wait_for 50 settled || true
threads1=$(threads) descriptors1=$(descriptors) all1=$(ls "/proc/$pid/fd" | wc -l)

# The last fader position the panel stored reached the unit: the store sends
# the fader text's decibels as a signed byte, -127 for minus infinity.
stored=$(sed -n '/^\[Track1\]/,/^\[/s/^Fader_value=//p' "$settings" | head -n1)
case $stored in
"") want= ;;
infinity*) want=129 ;;
*) want=$(((stored + 256) % 256)) ;;
esac
last=$(awk '$2 == "OUT" && $3 == "61" && $5 == "04" && $8 == "01" && $9 == "81" { v = $11 } END { print v }' "$log")
if [ -z "$want" ]; then
    fail "no fader position stored for input 1 (was the fader dragged?)"
elif [ "$((16#${last:-ff}))" != "$want" ]; then
    fail "input 1 fader: stored $stored dB, last sent 0x${last:-none}"
fi

# Closing through the menu (View > Close, its last entry): the panel ends
# promptly and prints no failed request on the way out.
out_before=$(wc -l <"$work/panel.out")
alive || die "panel gone before the end"
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
shown=$(windows)
menu_open() { [ "$(windows)" -gt "$shown" ]; }
xdotool mousemove --window "$win" 20 10 click 1
wait_for 50 menu_open || fail "the View menu did not open"
xdotool key Up Return
status=0
if wait_for 100 bash -c "! kill -0 $pid 2>/dev/null"; then
    wait "$runner" || status=$?
    runner=
else
    fail "panel did not end within 10 s of View > Close"
fi
[ "$status" -eq 0 ] || fail "panel ended with status $status"
if tail -n +"$((out_before + 1))" "$work/panel.out" | grep -q ERROR; then
    fail "errors printed at shutdown: $(tail -n +"$((out_before + 1))" "$work/panel.out" | grep ERROR | head -n3 | tr '\n' ' ')"
fi

[ "$threads1" -le "$threads0" ] || fail "threads grew from $threads0 to $threads1"
[ "$descriptors1" -le "$descriptors0" ] || fail "descriptors grew from $descriptors0 to $descriptors1"

echo "stress: $cycles cycles in ${elapsed}s, state sent again after $resent of $cycles plugs"
echo "stress: panel threads at start $threads_start, after the first cycle $threads0, at the end $threads1"
echo "stress: panel descriptors at start $descriptors_start, after the first cycle $descriptors0," \
    "at the end $descriptors1 (emulation sockets not counted; with them $all0 -> $all1)"
echo "stress: handles opened again after a dead open: $(grep -c 'opened again' "$work/panel.err" || true)"
echo "stress: crashes 0, failures $failures"
[ "$failures" -eq 0 ]
