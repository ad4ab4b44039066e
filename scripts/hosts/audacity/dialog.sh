#!/usr/bin/env bash
# Drives one of the plug-ins in Audacity as a user would, in its own editor:
# every band gets settings of its own (a type from its menu, wheel turns of
# different lengths on each dial, bands 2 and 4 switched off), Input and
# Output are turned too. The same gestures give the same values each time.
#   dialog.sh apply EFFECT INDEX     on the selected audio: Effect menu > Kiv
#                                    Project > EFFECT..., the settings, Apply
#   dialog.sh realtime EFFECT INDEX  the first track's realtime effects: its
#                                    Effects button, Add effect > Kiv Project >
#                                    EFFECT, its editor, the settings
# INDEX: the effect's place in the Kiv Project menu.
# No window manager runs: windows sit where Audacity puts them, and positions
# are taken from their geometry.
set -uo pipefail
mode=$1 effect=$2 index=$3

geometry() {  # window id -> "X Y W H"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# Audacity's menus are override-redirect windows named "audacity".
popups() { xdotool search --onlyvisible --name '^audacity$' 2>/dev/null | sort; }
# new_popup BEFORE: the popup that was not in BEFORE (waits up to 5 s).
new_popup() {
  local i w
  for i in $(seq 25); do
    w=$(comm -13 <(echo "$1") <(popups) | tail -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}

main=$(xdotool search --onlyvisible --name '^Audacity$' | head -n 1)
[ -n "$main" ] || { echo "no Audacity window"; exit 1; }
read -r mx my _ _ <<<"$(geometry "$main")"

# open_menu X Y: clicks there; the menu that opens in $menu, its geometry in
# ex ey ew eh. Kiv Project is its last entry but one (realtime) or last.
open_menu() {
  local before
  before=$(popups)
  xdotool mousemove "$1" "$2" click 1
  menu=$(new_popup "$before") || return 1
  read -r ex ey ew eh <<<"$(geometry "$menu")"
}
# choose_effect ENTRY_Y: hovers Kiv Project at ENTRY_Y, clicks INDEX in its
# submenu (along the entry first, so that the pointer crosses no other one).
choose_effect() {
  local before sub sx sy
  before=$(popups)
  xdotool mousemove $((ex + 60)) "$1"
  sub=$(new_popup "$before") || { echo "the Kiv Project menu did not open"; return 1; }
  read -r sx sy _ _ <<<"$(geometry "$sub")"
  xdotool mousemove $((sx + 20)) "$1" sleep 0.2 mousemove $((sx + 60)) $((sy + 12 + 25 * index)) click 1
}
# find_window PATTERN: the visible window whose name matches, waited for.
find_window() {
  local i w
  for i in $(seq 50); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}

# Offsets from the main window's corner (its layout is the same each start).
if [ "$mode" = apply ]; then
  open_menu $((mx + 418)) $((my + 12)) || { echo "the Effect menu did not open"; exit 1; }
  choose_effect $((ey + eh - 13)) || exit 1
  dialog=$(find_window "^$effect\$") || { echo "the $effect dialog did not open"; exit 1; }
else
  xdotool mousemove $((mx + 46)) $((my + 170)) click 1   # the track's Effects button
  sleep 1.5
  open_menu $((mx + 127)) $((my + 145)) || { echo "the Add effect menu did not open"; exit 1; }
  choose_effect $((ey + eh - 43)) || exit 1
  sleep 2
  xdotool mousemove $((mx + 132)) $((my + 156)) click 1  # the effect's button opens its editor
  dialog=$(find_window "^$effect - ") || { echo "the $effect editor did not open"; exit 1; }
fi
sleep 1.5
read -r x y _ _ <<<"$(geometry "$dialog")"
echo "$effect window at $x,$y"

# wheel X Y N: N steps up (N > 0) or down at X,Y of the dialog, then a pause
# that ends the gesture.
wheel() {
  local button=4 n=$3
  [ "$n" -lt 0 ] && { button=5; n=$((-n)); }
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.1 click --repeat "$n" --delay 5 $button
  sleep 0.4
}

# Menu order of the types 1..13 (Bypass, 0, sits apart at the bottom).
types=(5 1 12 9 13)
for band in 0 1 2 3 4; do
  column=$((118 + 80 * band))
  type=${types[$band]}
  # The editor's type menu opens at the pointer; one entry is 20 px high.
  xdotool mousemove $((x + column)) $((y + 370)) click 1 sleep 0.6 \
    mousemove $((x + column + 30)) $((y + 370 + 12 + 20 * (type - 1))) sleep 0.2 click 1
  sleep 0.4
  wheel "$column" 124 $((20 + 5 * band))    # frequency (bands 4 and 5 near the top)
  wheel "$column" 209 $((12 + 10 * band))   # bandwidth
  if [ $((band % 2)) = 0 ]; then wheel "$column" 298 $((10 + 12 * band)); else wheel "$column" 298 $((-10 - 12 * band)); fi
  case $band in 1|3) xdotool mousemove $((x + column)) $((y + 73)) click 1; sleep 0.3 ;; esac
done
wheel 598 335 -20   # Input
wheel 710 335 24    # Output

if [ "$mode" = realtime ]; then
  sleep 0.5
  echo "set"
  exit 0
fi
xdotool mousemove $((x + 806)) $((y + 21)) click 1
for i in $(seq 50); do
  xdotool search --onlyvisible --name "^$effect\$" >/dev/null 2>&1 || { echo "applied"; exit 0; }
  sleep 0.2
done
echo "the $effect dialog stayed open after Apply"
exit 1
