#!/usr/bin/env bash
# Opens each track's CLAP editor (a double-click on the plug-in in the track
# list) and drags its band 2 gain dial up through XTest (xdotool); the
# editors stay open while Qtractor saves. Exit 1 when an editor did not show.
#   clap-editor.sh [ROW TITLE]   only the track whose plug-in list is ROW
#                                pixels down the main window, its editor TITLE
. "$(dirname "$0")/main-window.sh"
status=0
# The plug-in lists of the first and second track, and the titles of their editors.
items=("178 Sorvel Lite - mono" "${QTRACTOR_SECOND_ROW:-274} Sorvel Lite Stereo - stereo")
[ $# = 2 ] && items=("$1 $2")
for item in "${items[@]}"; do
  read -r dy title <<<"$item"
  dx=178
  xdotool mousemove $((X + dx)) $((Y + dy)) click --repeat 2 --delay 80 1
  # Our window inside the editor Qtractor made: its absolute place.
  place=""
  for _ in $(seq 20); do
    sleep 0.5
    frame=$(xwininfo -root -tree | grep -F "\"$title" | awk '{print $1}' | head -n 1)
    [ -n "$frame" ] || continue
    # Out of the track list's way, so that the next plug-in and the mute button stay reachable.
    xdotool windowmove "$frame" 400 620 sleep 0.5
    place=$(xwininfo -root -tree | grep -F -A1 "\"$title" |
      sed -n 's/.*854x357+[-0-9]*+[-0-9]*  +\([0-9]*\)+\([0-9]*\).*/\1 \2/p' | head -n 1)
    [ -n "$place" ] && break
  done
  if [ -z "$place" ]; then
    echo "the editor '$title' did not show"
    status=1
    continue
  fi
  read -r ex ey <<<"$place"
  echo "editor '$title' at $ex,$ey"
  # Band 2's gain dial, dragged 40 pixels up.
  xdotool mousemove $((ex + 198)) $((ey + 255)) sleep 0.3 mousedown 1
  for y in 250 245 240 235 230 225 220 215; do xdotool mousemove $((ex + 198)) $((ey + y)) sleep 0.05; done
  xdotool mouseup 1 sleep 0.5
done
exit $status
