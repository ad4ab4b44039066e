#!/usr/bin/env bash
# Drives Audacity's effect dialog for one of the plug-ins as a user would, on
# the selected audio: Effect menu > Kiv Project > EFFECT..., then in the
# plug-in's own editor every band gets settings of its own (a type from its
# menu, wheel turns of different lengths on each dial, bands 2 and 4 switched
# off), Input and Output are turned too, and Apply is pressed.
#   dialog.sh EFFECT INDEX   INDEX: the effect's place in the Kiv Project menu
# No window manager runs: windows sit where Audacity puts them, and positions
# are taken from their geometry.
set -uo pipefail
effect=$1 index=$2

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

# The Effect menu: its title sits 418 px right of the window's edge (the menu
# bar is the same on every start); Kiv Project is the menu's last entry.
before=$(popups)
xdotool mousemove $((mx + 418)) $((my + 12)) click 1
menu=$(new_popup "$before") || { echo "the Effect menu did not open"; exit 1; }
read -r ex ey ew eh <<<"$(geometry "$menu")"
before=$(popups)
xdotool mousemove $((ex + 60)) $((ey + eh - 13))
sub=$(new_popup "$before") || { echo "the Kiv Project menu did not open"; exit 1; }
read -r sx sy _ _ <<<"$(geometry "$sub")"
# Along the entry first, so that the pointer does not cross another one.
xdotool mousemove $((sx + 20)) $((ey + eh - 13)) sleep 0.2 mousemove $((sx + 60)) $((sy + 12 + 25 * index)) click 1

dialog=""
for i in $(seq 50); do
  dialog=$(xdotool search --onlyvisible --name "^$effect\$" 2>/dev/null | head -n 1)
  [ -n "$dialog" ] && break
  sleep 0.2
done
[ -n "$dialog" ] || { echo "the $effect dialog did not open"; exit 1; }
sleep 1.5
read -r x y _ _ <<<"$(geometry "$dialog")"
echo "$effect dialog at $x,$y"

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

xdotool mousemove $((x + 806)) $((y + 21)) click 1
for i in $(seq 50); do
  xdotool search --onlyvisible --name "^$effect\$" >/dev/null 2>&1 || { echo "applied"; exit 0; }
  sleep 0.2
done
echo "the $effect dialog stayed open after Apply"
exit 1
