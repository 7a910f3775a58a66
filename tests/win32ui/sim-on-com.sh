#!/bin/sh
# Runs tirn-sim for a Windows test under Wine and makes its pseudo-terminal
# COM<n> of the Wine prefix. Started by the test through Wine, which runs
# Linux programs as well; a test cannot read a Linux pipe, so everything goes
# through files in FOLDER: tirn-sim's output in FOLDER/out, and, once the
# link is in place, "PID DEVICE" in FOLDER/ready.
# Usage: sim-on-com.sh TIRN_SIM N FOLDER [tirn-sim options...]
set -eu
sim=$1 com=$2 folder=$3
shift 3
# A test that dies leaves no simulator behind for long.
timeout 600 "$sim" "$@" >"$folder/out" 2>"$folder/err" &
pid=$!
while [ ! -s "$folder/out" ]; do
  kill -0 "$pid" 2>/dev/null || exit 1
  sleep 0.02
done
device=$(head -n 1 "$folder/out")
ln -sfn "$device" "${WINEPREFIX:-$HOME/.wine}/dosdevices/com$com"
echo "$pid $device" >"$folder/ready.tmp"
mv "$folder/ready.tmp" "$folder/ready"
