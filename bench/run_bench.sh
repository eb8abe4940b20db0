#!/usr/bin/env bash
# Builds the optimised benchmark build and prints one table: start-up to first
# frame, peak memory, CPU while the splash and menu animate (real window under
# Xvfb) and the frame benchmark, each beside its goal.
# Arguments go to bench/measure.py, e.g. --runs 10 --seconds 15 --strict
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/setup.sh --test
# Build output only matters when the build fails; the table is the output.
mkdir -p build
log=build/bench-build.log
if ! { cmake --preset bench && cmake --build --preset bench; } >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "run_bench: build failed, whole log in $log" >&2
  exit 1
fi
exec python3 bench/measure.py --binary build/bench/mindquarry \
  --bench build/bench/bench/mindquarry_bench "$@"
