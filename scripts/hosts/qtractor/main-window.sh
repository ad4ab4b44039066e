# Sourced by the GUI helpers: waits (20 s at most) for Qtractor's main window
# and sets window to it, X and Y to its place; exits 1 when none shows.
for _ in $(seq 40); do
  window=$(xdotool search --onlyvisible --classname '^qtractor$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "no Qtractor window"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
