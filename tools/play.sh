#!/usr/bin/env bash
# Builds the optimised game and starts it; arguments go to the game, e.g.
#   tools/play.sh --lang de --window 450x720
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/setup.sh"
(
  cd "$root"
  # Configure output only matters when it fails.
  if ! log=$(cmake --preset release 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
  fi
  cmake --build --preset release
)
# A developer's run stays on this machine (--offline) unless asked with --online; a player's
# build goes online by default.
net=(--offline)
args=()
for a in "$@"; do
  if [[ "$a" == --online ]]; then net=(); else args+=("$a"); fi
done
# Through the launcher, as the installed `mindquarry` starts the game. Not cd'ed into the repo:
# relative paths in the arguments stay the caller's.
exec "$root/build/release/bin/mindquarry" "${net[@]}" "${args[@]}"
