#!/usr/bin/env bash
# Two clicks on the stereo track's mute button: Qtractor saves only a session
# it holds as changed, and this changes nothing else. (The mono track's button
# is left alone: muting it crashed Qtractor 0.9.31 in its JACK thread.)
. "$(dirname "$0")/main-window.sh"
xdotool mousemove $((X + 78)) $((Y + 309)) click 1 sleep 0.5 click 1 sleep 0.5
