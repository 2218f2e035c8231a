#!/usr/bin/env bash
# What the whole headless game costs while the player walks: instructions per game second and per physics step
# (callgrind, the marginal cost between a 60 s and a 180 s run, so that start-up cancels out), and the speed of a
# 600 s run against real time (wall time pinned to one CPU with taskset, the median of several runs).
#
#   bench/game_cost.sh [BUILD_DIR]          (default: build; `make bench` runs it)
#   RUNS=9 CPU=2 bench/game_cost.sh build   (default: 9 runs, each on the CPU found idlest just before it)
#
# The walk: the settings window's complete button at 0.2 s, then the stick held right and left in turn (4 s, then
# every 8 s), so the player paces the room's floor from wall to wall and back; the synthetic microphone sends a
# steady 0.3 (a meter reading of 3, under the limit) all the while. Bounds: at most 1.25 M instructions per game
# second (25k per 0.02 s step) and at least 5,000 times real time. Exits 1 when the instruction count, which
# repeats to a few hundredths of a percent, is over its bound; wall times depend on the machine's load and are
# only reported.
set -euo pipefail

build=${1:-build}
runs=${RUNS:-9}
hush="$build/hush"
[[ -x "$hush" ]] || { echo "game_cost: no $hush; build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pacing script of each length (game seconds), written once: $work/walkSECONDS.json.
for seconds in 60 180 600; do
  awk -v end="$seconds" 'BEGIN {
    printf "[{\"at\": 0.2, \"click\": \"CompleteButton\"}"
    side = 1
    for (at = 0.5; at < end; at = (at == 0.5) ? 4.5 : at + 8) { printf ", {\"at\": %g, \"stick\": [%d, 0]}", at, side; side = -side }
    print "]"
  }' >"$work/walk$seconds.json"
done

# The game for the given seconds, with a fresh data folder (a saved preference would skip the settings window);
# anything after the seconds runs the game (valgrind, taskset).
run_game() {
  local seconds=$1
  shift
  local data="$work/data-$seconds"
  rm -rf "$data"
  "$@" "$hush" --headless --seconds "$seconds" --mic synth:0.3@0 --script "$work/walk$seconds.json" \
    --data-dir "$data" >/dev/null 2>&1
}

status=0
if command -v valgrind >/dev/null 2>&1; then
  count() {
    local out="$work/callgrind-$1.out"
    run_game "$1" valgrind --tool=callgrind --callgrind-out-file="$out"
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
  }
  short=$(count 60)
  long=$(count 180)
  per_second=$(( (long - short) / 120 ))
  per_step=$(( per_second / 50 ))
  echo "game_cost: $per_second instructions per game second, $per_step per physics step" \
       "(callgrind: 180 s run $long, 60 s run $short)"
  if (( per_second > 1250000 )); then
    echo "game_cost: OVER the bound of 1,250,000 instructions per game second" >&2
    status=1
  fi
else
  echo "game_cost: valgrind is not installed (scripts/install-deps brings it): no instruction counts"
fi

# The CPU with the most idle time over a quarter of a second, so that the wall times see as little of the
# machine's other work as can be had.
idlest_cpu() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.25
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$before") <(echo "$after") |
    awk '{ n = (NF / 2); idle = $(n + 5) + $(n + 6) - $5 - $6; if (idle > best) { best = idle; cpu = substr($1, 4) } }
         END { print cpu + 0 }'
}
times=()
cpus=()
for _ in $(seq "$runs"); do
  cpu=${CPU:-$(idlest_cpu)}
  start=$EPOCHREALTIME
  run_game 600 taskset -c "$cpu"
  end=$EPOCHREALTIME
  times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')")
  cpus+=("$cpu")
done
median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
speed=$(awk -v m="$median" 'BEGIN { printf "%.0f", 600 / m }')
echo "game_cost: 600 s of walking in a median of ${median} s over $runs runs: ${speed}x real time" \
     "(runs: ${times[*]}; on CPUs ${cpus[*]})"
(( speed >= 5000 )) || echo "game_cost: under 5,000x real time on this machine now (its load shows in wall times)"
exit "$status"
