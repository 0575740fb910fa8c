#!/usr/bin/env bash
# Scans typed with xdotool at a scanner's pace into the real counter window on an X server
# (Xvfb) with a window manager (openbox) running, under the Arabic, French, German and US
# keyboard layouts in turn (setxkbmap): every scan adds its product.
set -euo pipefail
tests="$1"
for tool in Xvfb openbox xprop setxkbmap xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
work="$(mktemp -d)"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wm=""
trap 'if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
      kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
# Xvfb writes its display's number once it takes clients.
if ! read -r -t 60 number <"$work/display"; then
  echo "FAIL: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$number"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager announces itself on the root window once it manages windows.
for _ in $(seq 600); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  if ! kill -0 "$wm" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "FAIL: openbox did not start"
  cat "$work/openbox.log"
  exit 1
fi
failures=0
for layout in ara fr de us; do
  setxkbmap "$layout"
  if ! AMBREL_SCAN_LAYOUT="$layout" QT_QPA_PLATFORM=xcb "$tests/features/pos/pos_tests" \
    --gtest_filter='PosScreenTest.XdotoolScansUnderTheActiveLayout' >"$work/$layout.log" 2>&1; then
    echo "FAIL: $layout"
    cat "$work/$layout.log"
    failures=$((failures + 1))
  elif ! grep -q '^\[  PASSED  \] 1 test' "$work/$layout.log" || grep -q 'SKIPPED' "$work/$layout.log"; then
    echo "FAIL: $layout did not run"
    cat "$work/$layout.log"
    failures=$((failures + 1))
  else
    echo "ok: $layout"
  fi
done
exit "$failures"
