#!/usr/bin/env bash
# Builds the sanitizer test build and runs every test, end-to-end ones included.
# Extra arguments go to ctest, e.g. tools/test.sh -R e2e_ --verbose
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/setup.sh --test
cmake --preset test --log-level=WARNING
cmake --build --preset test
# An empty test list is an error, not a silent pass.
status=0
ctest --preset test --no-tests=error "$@" || status=$?
exit "$status"
