#!/usr/bin/env bash
# jalv 1.6 (jalv.gtk3, which embeds X11 UIs through suil) as a test host for
# the LV2 build's editor: scripts/hosts/jalv.sh BUILD. Under Xvfb, JACK's
# dummy driver and gdb, jalv opens the stereo plug-in with its UI; the UI
# must sit inside jalv's window at the editor's size; a drag on band 2's gain
# dial (XTest) must move the plug-in's port, as the state jalv saves shows;
# the size menu's 150% makes jalv's window follow the editor's new size;
# quitting jalv closes the UI, and nothing crashes on the way.
# Exit 0 passed, 77 skipped (jalv cannot be installed or started here), else failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common/desktop.sh"

stage_begin jalv "${1:-build/release}"
stage_install jalv jackd2 xvfb xauth xdotool x11-utils gdb
for tool in jalv.gtk3 xdotool xwininfo gdb; do
  command -v "$tool" >/dev/null || stage_skip "$tool is missing after the install"
done
[ -e /usr/lib/x86_64-linux-gnu/suil-0/libsuil_x11_in_gtk3.so ] || stage_skip "suil's X11-in-GTK3 module is missing"
bundle="$STAGE_BUILD/lv2/sorvel-lite.lv2"
[ -f "$bundle/sorvel-lite-ui.so" ] || stage_fail "$bundle/sorvel-lite-ui.so is not built"
mkdir -p "$STAGE_DIR/lv2"
cp -r "$bundle" "$STAGE_DIR/lv2/"
export LV2_PATH="$STAGE_DIR/lv2:/usr/lib/lv2"
stage_xvfb
stage_jack

uri=https://kiv-project.example/plugins/sorvel-lite/stereo
log="$STAGE_DIR/jalv.log"
"${STAGE_GDB[@]}" jalv.gtk3 "$uri" >"$log" 2>&1 &
jalv_pid=$!
STAGE_PIDS+=($jalv_pid)

# The deepest window of WINDOW's tree at the editor's size: the UI's.
editor_window() {
  xwininfo -id "$1" -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) (has no name): ()  854x357+0+0 .*/\1/p' | tail -n 1
}
# The window's top-left corner on the screen.
corner() {
  xwininfo -id "$1" | sed -n 's/.*Absolute upper-left [XY]: *\([-0-9]*\)/\1/p' | tr '\n' ' '
}

top="" editor=""
for _ in $(seq 100); do
  top=$(xdotool search --name "^Sorvel Lite Stereo$" 2>/dev/null | head -n 1)
  [ -n "$top" ] && editor=$(editor_window "$top")
  [ -n "$editor" ] && break
  kill -0 $jalv_pid 2>/dev/null || break
  sleep 0.2
done
if [ -z "$editor" ]; then
  cat "$log"
  stage_crashed "$log" && stage_fail "jalv crashed opening the UI"
  stage_fail "jalv shows no editor of 854 x 357 in its window"
fi
echo "jalv's window $top holds the editor $editor"
sleep 1

# drag_gain: band 2's gain dial dragged up, as a user would.
drag_gain() {
  local x y
  read -r x y <<<"$(corner "$editor")"
  xdotool mousemove $((x + 198)) $((y + 255))
  sleep 0.3
  xdotool mousedown 1
  for dy in 5 10 15 20 25 30 35 40; do
    xdotool mousemove $((x + 198)) $((y + 255 - dy))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 1
}

# save FOLDER: jalv's File > Save, the folder typed into its dialog. The
# menu's places are those of Debian 12's GTK theme under Xvfb.
save() {
  local folder=$1 x y dialog width height
  read -r x y <<<"$(corner "$top")"
  xdotool mousemove $((x + 18)) $((y + 11)) click 1
  sleep 0.7
  xdotool mousemove $((x + 47)) $((y + 37)) click 1
  for _ in $(seq 50); do
    dialog=$(xdotool search --name "^Save State$" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.2
  done
  [ -n "$dialog" ] || { echo "jalv's save dialog did not open"; return 1; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/dialog_/')"
  xdotool windowfocus "$dialog"
  xdotool mousemove $((dialog_X + 300)) $((dialog_Y + 26)) click 1
  xdotool type --delay 20 "$folder"
  sleep 0.3
  # The Save button, at the dialog's lower right corner.
  xdotool mousemove $((dialog_X + dialog_WIDTH - 45)) $((dialog_Y + dialog_HEIGHT - 23)) click 1
  for _ in $(seq 50); do
    [ -f "$folder/state.ttl" ] && return 0
    sleep 0.2
  done
  echo "jalv saved no state in $folder"
  return 1
}

# band2_gain FOLDER: the value jalv saved for the port.
band2_gain() {
  awk '/lv2:symbol "band2_gain"/ { getline; print $2; exit }' "$1/state.ttl"
}

drag_moves_the_port() {
  drag_gain
  save "$STAGE_DIR/saved" || return 1
  local gain
  gain=$(band2_gain "$STAGE_DIR/saved")
  echo "band2_gain after the drag: ${gain:-none}"
  awk -v g="${gain:-0}" 'BEGIN { exit !(g > 0.5) }' || return 3
}

# The mapped override-redirect window on the root: an open menu.
open_menu() {
  local w
  for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    xwininfo -id "$w" | grep -q "Override Redirect State: yes" || continue
    xwininfo -id "$w" | grep -q "Map State: IsViewable" && { echo "$w"; return; }
  done
}

# The size menu's 150%: the editor anew at 1281 x 536 in the widget jalv
# keeps, and jalv's window at least that large.
size_menu_resizes() {
  local x y menu height
  read -r x y <<<"$(corner "$editor")"
  xdotool mousemove $((x + 700)) $((y + 20)) click 3
  for _ in $(seq 25); do
    menu=$(open_menu)
    [ -n "$menu" ] && break
    sleep 0.2
  done
  [ -n "$menu" ] || { echo "no size menu"; return 3; }
  read -r x y <<<"$(corner "$menu")"
  height=$(xwininfo -id "$menu" | sed -n 's/.*Height: *//p')
  xdotool mousemove $((x + 20)) $((y + height * 5 / 14)) click 1
  local big="" width tall
  for _ in $(seq 50); do
    big=$(xwininfo -id "$top" -tree | grep -c "1281x536+0+0")
    [ "$big" -ge 2 ] && break
    sleep 0.2
  done
  read -r width tall <<<"$(xwininfo -id "$top" | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' ' ')"
  echo "jalv's window after 150%: $width x $tall; windows of 1281 x 536: $big"
  [ "$big" -ge 2 ] || return 3
  [ "$width" -ge 1281 ] && [ "$tall" -ge 536 ] || return 3
}

quit_closes_the_ui() {
  local x y
  read -r x y <<<"$(corner "$top")"
  xdotool mousemove $((x + 18)) $((y + 11)) click 1
  sleep 0.7
  xdotool mousemove $((x + 42)) $((y + 59)) click 1
  for _ in $(seq 100); do
    kill -0 $jalv_pid 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 $jalv_pid 2>/dev/null; then
    echo "jalv did not quit from its menu"
    return 1
  fi
  ! stage_crashed "$log" || return 3
  grep -q "exited normally\|exited with code" "$log" || { tail -n 20 "$log"; return 1; }
}

status=0
stage_check jalv-ui-drag drag_moves_the_port || status=1
stage_check jalv-ui-size size_menu_resizes || status=1
stage_check jalv-ui-quit quit_closes_the_ui || status=1
if stage_crashed "$log"; then status=1; fi
exit $status
