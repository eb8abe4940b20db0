#!/usr/bin/env bash
# Installs the Debian packages Mindquarry needs to build and play; with --test also
# those the end-to-end tests and benchmarks need (virtual X display, python3, and the
# desktop-entry and metainfo validators the package tests use).
# Quiet and quick when everything is already there.
set -euo pipefail

usage() { echo "usage: tools/setup.sh [--test]" >&2; }

build_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libfreetype-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libpixman-1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)
test_packages=(xvfb xauth x11-apps python3 python3-pil openssl desktop-file-utils appstream)

want=("${build_packages[@]}")
for arg in "$@"; do
  case "$arg" in
    --test) want+=("${test_packages[@]}") ;;
    -h|--help) usage; exit 0 ;;
    *) usage; exit 2 ;;
  esac
done

missing=()
for pkg in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
((${#missing[@]} == 0)) && exit 0

if ((EUID == 0)); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: not root and no sudo; install them by hand" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y
     -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0)
log=$(mktemp "${TMPDIR:-/tmp}/mindquarry-setup.XXXXXX")
trap 'rm -f "$log"' EXIT

echo "setup: installing ${missing[*]}" >&2
# The package lists may be absent or stale on a fresh machine: refresh them only
# when the first attempt fails, so a warm machine never waits for the network.
if ! "${apt[@]}" install --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  echo "setup: install failed, refreshing package lists and retrying" >&2
  if ! { "${apt[@]}" update && "${apt[@]}" install --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup: could not install: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "setup: done" >&2
