#!/usr/bin/env bash
# Runs a command on a desktop-like X display, as the editor and integration tests need one.
#
# With DISPLAY set, the command runs there as it is. Without it, a virtual X server (xvfb-run,
# 1280x1024, 24 bits) is started with the openbox window manager on it: a bare X server lacks the
# window manager's atoms and answers that JUCE's windows expect, and the tests count every X protocol
# error as a failure. The command starts once openbox manages the screen; openbox and the server stop
# after it, and the command's exit status is returned.
set -euo pipefail
self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

if [[ ${1:-} != --inside-virtual-display ]]; then
  if [[ -n ${DISPLAY:-} ]]; then
    exec "$@"
  fi
  for tool in xvfb-run openbox xprop; do
    command -v "$tool" >/dev/null || { echo "desktop-display: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$self" --inside-virtual-display "$@"
fi
shift

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
stop_wm() {
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
}
trap stop_wm EXIT

# A managing window manager names its check window on the root window.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "desktop-display: openbox did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "desktop-display: openbox did not take over the screen within 10 s" >&2
  exit 1
fi

status=0
"$@" || status=$?
exit "$status"
