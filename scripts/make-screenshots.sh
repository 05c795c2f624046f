#!/usr/bin/env bash
# Makes the README's screenshots with the program itself: a fresh demo
# device, the headless screen at 480x800@192, and the frame the program
# writes when it is stopped (PARLEX_FRAME_PNG). Generated, never edited by
# hand: run `make screenshots` again after a change to what is drawn.
#
#   scripts/make-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
set -euo pipefail

build=${1:-build}
out=${2:-docs}
screen=480x800@192
parlex="$build/parlex"
device_tool="$build/parlex-device"
for program in "$parlex" "$device_tool"; do
  [ -x "$program" ] || { echo "make-screenshots: $program is missing; build first" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d /tmp/parlex-screenshots-XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Waits, for at most a minute, until the program has loaded the chats: it
# writes its chat cache when the first load ends, just before the screen
# shows. (The log would tell more, but with it on the frame time is drawn
# over the screen.)
wait_for_start() {
  local cache="$1/Program Files/Parlex/cache"
  for _ in $(seq 1 600); do
    [ -s "$cache" ] && return 0
    sleep 0.1
  done
  echo "make-screenshots: the program never wrote $cache" >&2
  return 1
}

# shot NAME [COMMAND_LINE]: the screen the program shows once started,
# with the command line, on a device of its own; in the dark look when
# LOOK=dark.
shot() {
  local name="$1" device="$work/$1"
  shift
  PARLEX_DEVICE="$device" "$device_tool" init --demo >/dev/null
  if [ "${LOOK:-}" = dark ]; then
    PARLEX_DEVICE="$device" "$device_tool" reg set 'HKEY_CURRENT_USER\Software\Korva\Parlex' Skin --string dark
  fi
  PARLEX_DEVICE="$device" PARLEX_BACKEND=headless PARLEX_SCREEN="$screen" \
    PARLEX_FRAME_PNG="$out/$name.png" "$parlex" "$@" &
  pid=$!
  wait_for_start "$device"
  # The screen is shown and slides in after the load; two seconds more let
  # it settle.
  sleep 2
  kill "$pid"
  wait "$pid"
  pid=""
  echo "wrote $out/$name.png"
}

shot screen-chat-list
shot screen-conversation "open:+14155550177"
LOOK=dark shot screen-chat-list-dark
LOOK=dark shot screen-conversation-dark "open:+14155550177"
