#!/usr/bin/env bash
# Two clicks on the stereo track's mute button: Qtractor saves only a session
# it holds as changed, and this changes nothing else. (The mono track's button
# is left alone: muting it crashed Qtractor 0.9.31 in its JACK thread.)
for _ in $(seq 40); do
  window=$(xdotool search --onlyvisible --classname '^qtractor$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "no Qtractor window"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 78)) $((Y + 309)) click 1 sleep 0.5 click 1 sleep 0.5
