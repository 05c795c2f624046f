#!/bin/bash
# Writes 200 random bytes at a random place of a seeded device.db, N times
# with different seeds, and runs a parlex-device verb on each copy. Every
# run must end with status 0 and the right output, or status 1 and a
# "device.db cannot be read" error: never a crash, a sanitizer report or a
# hang. Use it with the sanitizer build to check the store's read checks.
#
#   scripts/damaged-store-sweep.sh BUILD_DIR N VERB [ARGS...]
#   e.g. scripts/damaged-store-sweep.sh build-asan 40 chats
set -u
build=$(realpath "$1"); runs=$2; shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PARLEX_DEVICE=$work/base "$build/parlex-device" init > /dev/null &&
  PARLEX_DEVICE=$work/base "$build/parlex-device" seed --chats 1000 --messages 100000 > /dev/null || exit 1
size=$(stat -c %s "$work/base/device.db")
for seed in $(seq 1 "$runs"); do
  rm -rf "$work/copy" && cp -r "$work/base" "$work/copy"
  python3 - "$work/copy/device.db" "$seed" "$size" <<'PY'
import random, sys
path, seed, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
r = random.Random(seed)
with open(path, "r+b") as f:
    f.seek(r.randrange(4096, size - 200))
    f.write(bytes(r.randrange(256) for _ in range(200)))
PY
  start=$(date +%s)
  PARLEX_DEVICE=$work/copy timeout 120 "$build/parlex-device" "$@" > "$work/out" 2> "$work/err"
  status=$?
  verdict=ok
  if grep -q "Sanitizer\|runtime error" "$work/err" || [ $status -gt 1 ]; then verdict=FAULT; fi
  printf "seed %s: status %s, %s lines, %ss, %s %s\n" "$seed" "$status" "$(wc -l < "$work/out")" \
    "$(( $(date +%s) - start ))" "$verdict" "$(head -c 120 "$work/err" | tr '\n' ' ')"
done
