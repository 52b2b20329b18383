#!/bin/sh
# unitsim-run runs a libusb program against the simulated unit and logs its
# control messages: present at start, plugged in late, and pulled while used.
# usage: unitsim_run_test.sh UNITSIM_RUN USBPROBE WORKDIR
set -eu
run=$1 probe=$2 dir=$3
mkdir -p "$dir"

# Every wait below is a margin, stretched by the build's time factor.
. "$(dirname "$0")/../testtime.sh"
wait_ms=$((5000 * factor))
polls=$((200 * factor)) # of 50 ms
log=$dir/unitsim-run.log
fader='OUT 61 02 04 62 02 01 81 02 fa 00 00'

fail() { echo "FAIL: $*"; cat "$log" 2>/dev/null; exit 1; }

rm -f "$log"
"$run" --log "$log" -- "$probe" || fail "present unit"
grep -q "^[0-9]* $fader\$" "$log" || fail "fader message not logged"
grep -q '^[0-9]* IN a1 02 01 00 00$' "$log" || fail "ready reply not logged"

rm -f "$log"
"$run" --absent --plug-at 300 --log "$log" -- "$probe" --wait "$wait_ms" || fail "late plug-in"
grep -q "$fader" "$log" || fail "fader message after late plug-in not logged"

rm -f "$log"
# The probe must be done with the unit before it is pulled.
"$run" --unplug-at $((500 * factor)) --log "$log" -- "$probe" --until-removed "$wait_ms" || fail "unplug"

# Commands on the control pipe plug the unit in and pull it during the run;
# a command not understood is reported and changes nothing.
ctl=$dir/control
rm -f "$log" "$ctl"
"$run" --absent --control "$ctl" --log "$log" -- "$probe" --wait "$wait_ms" --until-removed "$wait_ms" \
    2> "$dir/control.err" &
runner=$!
n=0
while [ ! -p "$ctl" ]; do
    n=$((n + 1)); [ $n -lt $polls ] || fail "control pipe not made"; sleep 0.05
done
echo "jump 3" > "$ctl"
echo "plug now" > "$ctl"
echo plug > "$ctl"
n=0
while ! grep -q "$fader" "$log" 2>/dev/null; do
    n=$((n + 1)); [ $n -lt $polls ] || fail "no fader message after plug command"; sleep 0.05
done
echo unplug > "$ctl"
status=0
wait "$runner" || status=$?
[ "$status" -eq 0 ] || fail "probe did not see the unplug command (status $status)"
grep -q 'control command not understood: jump 3' "$dir/control.err" || fail "bad command not reported"
grep -q 'control command not understood: plug now' "$dir/control.err" || fail "bad argument not reported"
[ ! -e "$ctl" ] || fail "control pipe left behind"

# The child's exit status comes back.
if "$run" -- sh -c 'exit 7'; then fail "exit status lost"; else [ $? -eq 7 ] || fail "wrong exit status"; fi
# SIGTERM reaches the child, and the runner ends with it.
ready=$dir/child-ready
rm -f "$ready"
"$run" -- sh -c 'trap "exit 9" TERM; : > "$1"; while :; do sleep 0.05; done' sh "$ready" &
runner=$!
n=0
while [ ! -e "$ready" ]; do
    n=$((n + 1)); [ $n -lt $polls ] || fail "child did not start"; sleep 0.05
done
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
[ "$status" -eq 9 ] || fail "SIGTERM not forwarded (status $status)"
echo OK
