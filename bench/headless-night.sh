#!/usr/bin/env bash
# Times a headless ten-minute game with walking and the night's scares, five runs, and prints the median wall
# time and how many times faster than real time it ran. Usage: bench/headless-night.sh [build-dir]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
times=()
for run in 1 2 3 4 5; do
  # A fresh data folder: every run starts as a first one, behind the settings window the script closes.
  rm -rf "$data"/*
  start=$(date +%s.%N)
  "$build/hush" --headless --seconds 601 --data-dir "$data" --script "$here/night-walk.json" 2>/dev/null
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc -l)")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
printf 'headless 599 s game: median %.3f s wall over 5 runs (%s), %.0fx real time\n' "$median" "${times[*]}" \
  "$(echo "599 / $median" | bc -l)"
