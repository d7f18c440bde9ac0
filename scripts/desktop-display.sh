#!/usr/bin/env bash
# Runs a command on a desktop-like X display, as the window, editor and integration tests need one.
#
#   desktop-display.sh [--own-display] COMMAND...
#
# With DISPLAY set (and no --own-display), the command runs there as it is. Otherwise it gets a virtual X server
# of its own (Xvfb, 1280x1024, 24 bits, on a free display number) with the openbox window manager: a
# bare X server lacks the window manager's atoms and answers that JUCE's windows expect, and the
# tests count every X protocol error as a failure. The command starts once openbox manages the
# screen; openbox and the server stop after it, and the command's exit status is returned.
set -euo pipefail

own=0
if [[ ${1:-} == --own-display ]]; then
  own=1
  shift
fi
if [[ -n ${DISPLAY:-} ]] && ((own == 0)); then
  exec "$@"
fi
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "desktop-display: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
wm=""
stop() {
  [[ -n $wm ]] && { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
  [[ -n $server ]] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/server.log" &
server=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  kill -0 "$server" 2>/dev/null || { echo "desktop-display: Xvfb did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
  sleep 0.05
done
[[ -s $work/display ]] || { echo "desktop-display: Xvfb did not start within 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# Focus stays where the programs put it, as on a desktop where one program is used at a time.
cat >"$work/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>no</focusNew>
    <followMouse>no</followMouse>
  </focus>
  <desktops><number>1</number></desktops>
</openbox_config>
XML
openbox --sm-disable --config-file "$work/openbox.xml" >"$work/openbox.log" 2>&1 &
wm=$!

# A managing window manager names its check window on the root window.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 200); do
  managing && break
  kill -0 "$wm" 2>/dev/null || { echo "desktop-display: openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
  sleep 0.05
done
managing || { echo "desktop-display: openbox did not take over the screen within 10 s" >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
