#!/usr/bin/env bash
# Starts the panel against the simulated unit, for trying it without the
# hardware. Needs a build (scripts/run.sh or scripts/build.sh) first. Extra
# arguments go to unitsim-run, e.g. --log /tmp/usb.log or --unplug-at 5000.
set -euo pipefail
cd "$(dirname "$0")/.."
exec ./build/tests/unitsim/unitsim-run "$@" -- ./build/app/mox-tessor-panel
