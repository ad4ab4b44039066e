#!/usr/bin/env bash
# editor.sh LOG: in a running MusE (its default song), the stereo build goes
# into the first effect slot of the output track as a user puts it there
# (double-click the slot, filter the chooser on "Kiv", OK), then the slot's
# menu shows its native GUI. Exit 0 when the editor's window is up and MusE
# still runs, 3 when MusE crashed in the plug-in's calls, 1 when the GUI did
# not go as planned; LOG is MusE's output (under gdb).
log=$1
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
await() { # await NAME: the visible window whose name matches, within 20 s
  local i id
  for i in $(seq 40); do
    id=$(window "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
crashed() { grep -q 'received signal SIG' "$log"; }
# 3 when the plug-in's code is on a stack at the crash, else 1.
blame() { if grep -q ' in kiv::' "$log"; then exit 3; fi; exit 1; }

main=$(await '^MusE$') || { echo "no MusE window"; exit 1; }
sleep 2
tip=$(window 'Did you know')
[ -n "$tip" ] && xdotool key --window "$tip" Escape && sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
slot_x=$((X + 32)) slot_y=$((Y + 198))

# The first double-click on the strip may only wake it: tried a few times.
chooser=""
for _ in 1 2 3 4; do
  xdotool mousemove "$slot_x" "$slot_y" click --repeat 2 --delay 100 1
  sleep 1.5
  chooser=$(window 'Select Plugin') && [ -n "$chooser" ] && break
done
[ -n "$chooser" ] || { echo "MusE's plug-in chooser did not open"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool type --delay 50 Kiv
sleep 0.5
# The filtered list: the mono build, then the stereo build.
xdotool mousemove $((X + 49)) $((Y + 79)) click 1 sleep 0.3 mousemove $((X + 665)) $((Y + 416)) click 1
sleep 3
crashed && { echo "MusE crashed while the plug-in was inserted"; blame; }

xdotool mousemove "$slot_x" "$slot_y" click 3
sleep 1
xdotool mousemove $((slot_x + 75)) $((slot_y + 151)) click 1 # "Show Native GUI"
editor=$(await 'Sorvel Lite Stereo') || { echo "no editor window appeared"; exit 1; }
sleep 2
crashed && { echo "MusE crashed while the editor opened"; blame; }
size=$(xwininfo -id "$editor" | sed -n 's/.*-geometry \([0-9]*x[0-9]*\).*/\1/p')
echo "MusE shows the editor in '$(xdotool getwindowname "$editor")' ($size)"
[ "$size" = 854x357 ]
