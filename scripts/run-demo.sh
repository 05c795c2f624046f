#!/usr/bin/env bash
# Starts Parlex on a device with the demo correspondent beside it: the
# device tool's simulate verb runs the phone network's transport and answers
# every sent message a few seconds later, so the list moves and alerts come
# in. The correspondent ends with the program. It runs only beside a device
# that `parlex-device init --demo` made (the "demo-device" file in its
# folder): on any other device it would answer real people's conversations.
#
#   scripts/run-demo.sh BUILD_DIR DEVICE_DIR SCREEN ZOOM
set -euo pipefail

build=$1 device=$2 screen=$3 zoom=$4
export PARLEX_DEVICE=$device
correspondent=""
if [ -f "$device/demo-device" ]; then
  mkdir -p "$device/Temp"
  "$build/parlex-device" simulate >"$device/Temp/simulate.txt" 2>&1 &
  correspondent=$!
  echo "The demo correspondent answers sent messages (its log: $device/Temp/simulate.txt)."
else
  echo "$device is not a demo device (made by parlex-device init --demo): no demo correspondent runs beside it."
fi
stop_correspondent() {
  [ -n "$correspondent" ] || return 0
  kill "$correspondent" 2>/dev/null || true
  wait "$correspondent" 2>/dev/null || true
}
trap stop_correspondent EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
status=0
PARLEX_SCREEN=$screen PARLEX_ZOOM=$zoom "$build/parlex" || status=$?
exit "$status"
