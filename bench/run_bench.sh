#!/usr/bin/env bash
# Builds the optimised benchmark build and prints one table: start-up (the game's
# own figure and the first picture seen on the screen from outside), peak memory,
# CPU while the splash fades, while the menu opens and once it is settled, the
# longest frame with each renderer (real window under Xvfb) and the frame
# benchmark, each beside its goal.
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
# The measuring script needs Pillow: a Python found first on PATH may lack what python3-pil gave the system's.
py=python3
"$py" -c 'import PIL.Image' 2>/dev/null || py=/usr/bin/python3
exec "$py" bench/measure.py --binary build/bench/mindquarry \
  --bench build/bench/bench/mindquarry_bench "$@"
