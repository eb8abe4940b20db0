#!/usr/bin/env bash
# Figures of the real window under Xvfb, per window size: start-up to the first
# presented frame (the game's own log line), peak memory (VmHWM), CPU of one core
# while the splash fades and while the menu animates, frames presented per second,
# and whether a GL driver got mapped into the process.
#
#   bench/window_figures.sh [--binary build/perf/mindquarry] [--runs 3] [--renderer auto]
#                           [--size default] [--size 720x1280] ...
#
# CPU windows are seconds after spawn: splash 0.3..2.0, menu 6.5..11.5 (the menu
# loads at about 5 s of game time). Needs Xvfb; sound goes to SDL's dummy driver.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$root/build/perf/mindquarry"
runs=3
renderer=""
sizes=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --renderer) renderer="$2"; shift 2 ;;
    --size) sizes+=("$2"); shift 2 ;;
    *) echo "window_figures: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ ${#sizes[@]} -eq 0 ]] && sizes=(default 720x1280)
command -v Xvfb >/dev/null || { echo "window_figures: no Xvfb" >&2; exit 77; }
[[ -x "$binary" ]] || { echo "window_figures: no program $binary" >&2; exit 2; }

display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "window_figures: no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
work="$(mktemp -d /tmp/mq-window-figures.XXXXXX)"
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

tck=$(getconf CLK_TCK)
ticks() { local s; s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1; s=${s##*) }; set -- $s; echo $((${12} + ${13})); }
now() { local t=$EPOCHREALTIME; echo "${t/./}"; }  # microseconds

# One run: prints "first_ms hwm_kib splash_pct menu_pct fps_menu gl_mapped"
one_run() {
  local size="$1" quit="$2"
  local args=(--trace --offline --quit-after "$quit" --data-dir "$work/data-$RANDOM")
  [[ "$size" != default ]] && args+=(--window "$size")
  [[ -n "$renderer" ]] && args+=(--renderer "$renderer")
  local log="$work/log-$RANDOM"
  DISPLAY="$display" SDL_AUDIODRIVER=dummy "$binary" "${args[@]}" >"$log" 2>&1 &
  local pid=$! t0; t0=$(now)
  local s_a="" s_b="" m_a="" m_b="" hwm=0 gl=no
  while kill -0 "$pid" 2>/dev/null; do
    local t=$(( ($(now) - t0) / 1000 )) c
    c=$(ticks "$pid") || break
    if [[ -z "$s_a" && $t -ge 300 ]]; then s_a="$t $c"; fi
    if [[ -z "$s_b" && $t -ge 2000 ]]; then s_b="$t $c"; fi
    if [[ -z "$m_a" && $t -ge 6500 ]]; then m_a="$t $c"; fi
    if [[ -z "$m_b" && $t -ge 11500 ]]; then m_b="$t $c"; fi
    local h; h=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [[ -n "$h" && "$h" -gt "$hwm" ]] && hwm=$h
    if [[ $gl == no ]] && grep -qE 'libLLVM|libGLX|libGL\.so|dri' "/proc/$pid/maps" 2>/dev/null; then gl=yes; fi
    sleep 0.05
  done
  wait "$pid" || true
  pct() { [[ -n "$1" && -n "$2" ]] || { echo n/a; return; }; set -- $1 $2
          awk -v a="$1" -v ca="$2" -v b="$3" -v cb="$4" -v k="$tck" 'BEGIN{printf "%.1f", 100*(cb-ca)/k/((b-a)/1000)}'; }
  local first; first=$(sed -n 's/.*first frame presented after \([0-9]*\) ms.*/\1/p' "$log" | head -1)
  local fps; fps=$(sed -n 's/.*frames presented per second: \([0-9.]*\).*/\1/p' "$log" | tail -1)
  echo "${first:-n/a} $hwm $(pct "$s_a" "$s_b") $(pct "$m_a" "$m_b") ${fps:-n/a} $gl"
  head -1 "$log" >"$work/first-line"
}

printf '%-9s %-4s %9s %9s %10s %9s %s\n' size run first_ms VmHWM_MiB splash_cpu menu_cpu "GL mapped"
for size in "${sizes[@]}"; do
  for r in $(seq "$runs"); do
    read -r first hwm sp mp _fps gl < <(one_run "$size" 12)
    printf '%-9s %-4s %9s %9.1f %9s%% %8s%% %s\n' "$size" "$r" "$first" "$(awk -v h="$hwm" 'BEGIN{print h/1024}')" \
      "$sp" "$mp" "$gl"
  done
done
echo "($(cat "$work/first-line" 2>/dev/null); goals: first frame < 60 ms, VmHWM < 40 MiB, CPU < 5 %)"
