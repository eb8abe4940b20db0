#!/usr/bin/env bash
# Soaks every scene under random play (--monkey) for a simulated hour and prints, per scene:
# crashes, sanitizer reports, peak memory at one minute and at the end, and what is still alive
# at the end (objects, components, routines).
#
#   bash bench/soak.sh [--seconds N] [--seed N] [--window SECONDS | --no-window] [--window-only]
#
# --window-only plays the window row alone (the optimised build only), for its memory.
# Each scene runs twice, side by side with the others: in the sanitizer build (crashes, reports,
# live counts) and in the optimised build (memory; the sanitizers' own bookkeeping would swamp it).
# The window row plays in a real window under Xvfb, paced like a player's (so its hour takes an
# hour); it wanders from the menu through the wheel.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds=3600
seed=1
window_seconds=3600
window_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --window) window_seconds="$2"; shift 2 ;;
    --no-window) window_seconds=0; shift ;;
    --window-only) window_only=1; shift ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh --test
mkdir -p build
log=build/soak-build.log
if [ "$window_only" = 1 ] && [ "$window_seconds" = 0 ]; then
  echo "soak: --window-only with --no-window leaves nothing to play" >&2
  exit 2
fi
build_checked() { [ "$window_only" = 1 ] || { cmake --preset test && cmake --build --preset test --target mindquarry; }; }
if ! { build_checked && cmake --preset release && cmake --build --preset release --target mindquarry mindquarry_launcher; } >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "soak: build failed, whole log in $log" >&2
  exit 1
fi
checked=build/test/mindquarry
fast=build/release/mindquarry
launcher=build/release/bin/mindquarry

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Never reach beyond this machine.
extra=()
if "$fast" --help | grep -q -- '--offline'; then extra+=(--offline); fi

run() {  # run NAME COMMAND...: the soak flags follow COMMAND; stderr to NAME.log, status to NAME.status
  local name="$1"
  shift
  local status=0
  "$@" "${extra[@]}" --fixed-step --monkey --seed "$seed" --data-dir "$work/$name.data" \
    >/dev/null 2>"$work/$name.log" || status=$?
  echo "$status" >"$work/$name.status"
}

scenes=(Splash Main 15 memories Para circle Number Picture)
[ "$window_only" = 1 ] && scenes=()
pids=()
for s in ${scenes[@]+"${scenes[@]}"}; do
  run "checked-$s" "$checked" --headless --quit-after "$seconds" --scene "$s" &
  pids+=($!)
  run "fast-$s" "$fast" --headless --quit-after "$seconds" --scene "$s" &
  pids+=($!)
done
if [ "$window_seconds" != 0 ]; then
  if command -v xvfb-run >/dev/null; then
    # Through the launcher, as a player starts the game.
    run "fast-window" xvfb-run -a -s "-screen 0 1280x1024x24" "$launcher" --quit-after "$window_seconds" &
    pids+=($!)
  else
    echo "soak: no xvfb-run, the window row is skipped" >&2
    window_seconds=0
  fi
fi
for p in "${pids[@]}"; do wait "$p" || true; done

python3 - "$work" "$seconds" "$window_seconds" ${scenes[@]+"${scenes[@]}"} <<'EOF'
import re, sys
work, seconds, window_seconds, scenes = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]
line_re = re.compile(r"monkey: (\d+) s in scene (\S+): objects (\d+), components (\d+), routines (\d+), peak memory (\d+) KiB")
report_re = re.compile(r"ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:")

def read(name):
    try:
        text = open(f"{work}/{name}.log", errors="replace").read()
        status = int(open(f"{work}/{name}.status").read())
    except OSError:
        return None
    samples = [m.groups() for m in line_re.finditer(text)]
    return {"status": status, "reports": len(report_re.findall(text)), "samples": samples}

def mib(kib):
    return f"{int(kib) / 1024:.1f}"

def peak_at(samples, t):
    for s in samples:
        if int(s[0]) >= t:
            return s[5]
    return None

print(f"soak: {seconds / 3600:g} simulated hour(s) per scene, seed from --seed" if scenes else
      f"soak: the window row alone, {window_seconds:g} s, seed from --seed")
head = ("scene", "crashes", "reports", "peak 1 min MiB", "peak end MiB", "growth MiB", "objects", "components", "routines")
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
rows = [(s, s) for s in scenes]
if window_seconds:
    rows.append(("window (roaming)", None))
worst = 0.0
for label, scene in rows:
    checked = read(f"checked-{scene}") if scene else None
    fast = read(f"fast-{scene}" if scene else "fast-window")
    crashes = sum(1 for r in (checked, fast) if r and r["status"] != 0)
    reports = sum(r["reports"] for r in (checked, fast) if r)
    one = peak_at(fast["samples"], 60) if fast else None
    end = fast["samples"][-1][5] if fast and fast["samples"] else None
    growth = (int(end) - int(one)) / 1024 if one and end else None
    if growth is not None:
        worst = max(worst, growth)
    last = (checked or fast or {"samples": []})["samples"]
    alive = last[-1][2:5] if last else ("?", "?", "?")
    cells = [label, str(crashes), str(reports), mib(one) if one else "?", mib(end) if end else "?",
             f"{growth:.1f}" if growth is not None else "?", *alive]
    print("| " + " | ".join(cells) + " |")
print(f"largest growth of peak memory after the first minute: {worst:.1f} MiB (goal: within 2 MiB)")
EOF
