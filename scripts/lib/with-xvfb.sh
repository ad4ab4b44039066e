#!/bin/bash
# with-xvfb.sh COMMAND [ARGS...]: runs the command on an X server of its own
# and returns its status. Xvfb picks a free display itself (-displayfd), so
# two runs starting at once never share one, as `xvfb-run -a` can.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 2600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
number=
read -r -t 20 number <"$fifo"
rm -f "$fifo"
if [ -z "$number" ]; then
  kill "$server" 2>/dev/null
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
