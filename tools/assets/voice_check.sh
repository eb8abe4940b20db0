#!/usr/bin/env bash
# Has a speech recogniser listen to the spoken clips; fails when it gets more
# than 30 % of the words wrong. Usage: voice_check.sh SOUNDS_DIR
# Installs sox and pocketsphinx with its en-us model when missing; only this
# check needs them, never the build.
set -euo pipefail

sounds=${1:?usage: voice_check.sh SOUNDS_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PY=/usr/bin/python3

need=()
command -v sox >/dev/null 2>&1 || need+=(sox)
command -v pocketsphinx_continuous >/dev/null 2>&1 || need+=(pocketsphinx)
[ -d /usr/share/pocketsphinx/model/en-us ] || need+=(pocketsphinx-en-us)
[ -x "$PY" ] || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
    echo "voice check: installing ${need[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi

PYTHONDONTWRITEBYTECODE=1 exec "$PY" "$here/voice_check.py" "$sounds"
