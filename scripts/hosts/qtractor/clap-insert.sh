#!/usr/bin/env bash
# Inserts the CLAP plug-ins as a user does: on each track's plug-in list the
# context menu's "Add Plugin...", then in Qtractor's plug-ins dialog the type
# CLAP, the filter "Sorvel", the track's plug-in and OK. With "Open plug-in's
# editor" on, Qtractor shows the editor at once; clap-editor.sh then opens it
# from the track list and drags its dial before the next track's plug-in goes
# in, so that the editor on top is the one dragged. Exit 1 when a step's
# window did not show.
. "$(dirname "$0")/main-window.sh"
qx=$X qy=$Y
# The track's plug-in list, the dialog's row of its plug-in (under the filter, one
# row 14 pixels high each) and the editor's title.
for item in "178 1 Sorvel Lite - mono" "${QTRACTOR_SECOND_ROW:-274} 2 Sorvel Lite Stereo - stereo"; do
  read -r dy row title <<<"$item"
  xdotool mousemove $((qx + 178)) $((qy + dy)) click 3 sleep 0.5 key a
  dialog=""
  for _ in $(seq 20); do
    sleep 0.5
    dialog=$(xdotool search --onlyvisible --name '^Plugins' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
  done
  [ -n "$dialog" ] || { echo "the plug-ins dialog did not show for '$title'"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  # The type box: (Any), LADSPA, DSSI, VST2, CLAP, LV2.
  xdotool mousemove $((X + 456)) $((Y + 15)) click 1 sleep 0.5 key Home Down Down Down Down Return sleep 1
  xdotool mousemove $((X + 180)) $((Y + 15)) click 1 sleep 0.3 key ctrl+a type Sorvel
  xdotool sleep 1 mousemove $((X + 40)) $((Y + 41 + 14 * row)) click 1 sleep 0.5
  xdotool mousemove $((X + 371)) $((Y + 237)) click 1
  frame=""
  for _ in $(seq 20); do
    sleep 0.5
    frame=$(xwininfo -root -tree | grep -F "\"$title" | awk '{print $1}' | head -n 1)
    [ -n "$frame" ] && break
  done
  [ -n "$frame" ] || { echo "no editor '$title' after the plug-ins dialog"; exit 1; }
  echo "inserted '$title' through the plug-ins dialog"
  # Out of the track list's way before the double-click.
  xdotool windowmove "$frame" 400 620 sleep 0.5
  "$(dirname "$0")/clap-editor.sh" "$dy" "$title" || exit 1
done
