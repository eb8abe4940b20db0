#!/usr/bin/env bash
# Builds the optimised game and kills it with SIGKILL 1000 times while it earns points,
# checking the stored score after every kill; prints "kills survived: N of 1000".
# Arguments go to tests/durability/kill_durability.py, e.g. --kills 200 --seed 3
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mkdir -p build
log=build/bench-build.log
if ! { cmake --preset bench && cmake --build --preset bench --target mindquarry; } >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "kill_durability: build failed, whole log in $log" >&2
  exit 1
fi
exec python3 tests/durability/kill_durability.py --binary build/bench/mindquarry --kills 1000 "$@"
