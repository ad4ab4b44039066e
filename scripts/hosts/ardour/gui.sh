# Drives Ardour's GUI on a private X server (sourced by scripts/hosts/ardour.sh).
# Ardour runs under gdb, so a crash leaves its stack in the log. Commands reach
# Ardour's GUI thread through its Lua window: a line there runs the file
# $work/cmd.lua, which the checks rewrite and start with the window's Run button;
# each command writes its answer to $work/result.
#
# Positions assume the 1600 x 1000 screen this starts, Ardour's main window
# maximised by Openbox, the Lua window moved to $lua_x,$lua_y and the editor's
# layout (dial centres at 38 + 80 * band, gain row at 255).

screen_size=1600x1000x24
lua_x=900
lua_y=480
ardour_pid=""

start_display() {
  local fifo=$work/displayfd
  Xvfb -displayfd 3 -screen 0 "$screen_size" -nolisten tcp 3>"$fifo" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 50); do
    [ -s "$fifo" ] && break
    sleep 0.1
  done
  [ -s "$fifo" ] || return 1
  export DISPLAY=":$(head -n 1 "$fifo")"
  openbox >"$work/openbox.log" 2>&1 &
  openbox_pid=$!
  sleep 1
}

stop_display() {
  [ -n "${openbox_pid:-}" ] && kill "$openbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

ardour_alive() { [ -n "$ardour_pid" ] && kill -0 "$ardour_pid" 2>/dev/null && ! crashed; }

# The gdb log shows a stop on a signal as "received signal SIGSEGV" and the like.
crashed() { grep -q "received signal SIG" "$gdb_log" 2>/dev/null; }

# start_ardour SESSION.ardour LOG: Ardour under gdb; waits for its main window,
# answering the start-up dialogs (the engine set-up, a changed device) with Return.
start_ardour() {
  local session=$1
  gdb_log=$2
  local name
  name=$(basename "$session" .ardour)
  gdb -batch -nx \
    -ex 'set pagination off' -ex 'set print thread-events off' -ex 'set print inferior-events off' \
    -ex 'handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 SIG34 nostop noprint pass' \
    -ex run -ex 'echo \n=== Ardour stopped: the crashing thread ===\n' -ex bt \
    -ex 'echo \n=== all threads ===\n' -ex 'thread apply all bt 30' \
    --args /bin/bash /usr/bin/ardour -n -a "$session" >"$gdb_log" 2>&1 </dev/null &
  ardour_pid=$!
  local i
  for i in $(seq 120); do
    ardour_alive || return 1
    if [ -n "$(visible "^$name - Ardour\$")" ]; then
      sleep 2
      [ -n "$(visible 'Missing Plugins')" ] && { echo "Ardour misses the plug-in"; return 1; }
      [ -z "$(visible 'Audio/MIDI Setup')" ] && return 0
    fi
    if [ -n "$(visible 'Audio/MIDI Setup')" ] || [ $((i % 4)) -eq 0 ]; then
      xdotool key Return 2>/dev/null
    fi
    sleep 1
  done
  echo "Ardour's main window did not show"
  return 1
}

# quit_ardour: saves and quits as a user would, by the key on the main window.
quit_ardour() {
  local main
  lua 'Session:save_state("", false, false, false, false, false)' >/dev/null || return 1
  main=$(visible ' - Ardour$' )
  [ -n "$main" ] || return 1
  xdotool windowactivate --sync "$main" key ctrl+q
}

# stop_ardour: ends gdb (and Ardour with it) when it is still there.
stop_ardour() {
  [ -n "$ardour_pid" ] || return 0
  local i
  for i in $(seq 20); do
    kill -0 "$ardour_pid" 2>/dev/null || break
    sleep 0.5
  done
  kill "$ardour_pid" 2>/dev/null
  wait "$ardour_pid" 2>/dev/null
  ardour_pid=""
}

# open_lua_window: Window > Scripting, moved aside, with the line that runs cmd.lua.
open_lua_window() {
  local i w
  # Ardour reopens the window by itself when it was open at the last quit.
  w=$(visible 'Lua - Ardour')
  if [ -z "$w" ]; then
    xdotool mousemove 300 31 click 1
    sleep 1
    xdotool mousemove 322 442 click 1
  fi
  for i in $(seq 20); do
    w=$(visible 'Lua - Ardour')
    [ -n "$w" ] && break
    sleep 0.5
  done
  [ -n "$w" ] || { echo "no Lua window"; return 1; }
  xdotool windowmove "$w" "$lua_x" "$lua_y"
  sleep 1
  # The window's content starts 2 and 40 pixels below the position Openbox is given.
  xdotool mousemove $((lua_x + 200)) $((lua_y + 160)) click 1 key ctrl+a
  xdotool type --delay 5 "assert(load(ARDOUR.LuaAPI.file_get_contents(\"$work/cmd.lua\")))()"
}

# lua BODY: runs BODY (Lua, with route, fx, control(i), value(i) and say(...)) on
# Ardour's GUI thread and prints what it said; fails when it raised an error or
# Ardour is gone. lua_send starts it, lua_wait waits for its answer.
lua() { lua_send "$1" && lua_wait; }

lua_send() {
  rm -f "$work/result"
  cat >"$work/cmd.lua" <<EOF
local lines = {}
local function say(...)
  local t = {}
  for _, v in ipairs({...}) do t[#t + 1] = tostring(v) end
  lines[#lines + 1] = table.concat(t, " ")
end
local ok, err = pcall(function()
  local route = Session:route_by_name("EQ")
  local fx = route:nth_plugin(0)
  local function control(i)
    return fx:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
  end
  local function value(i) return control(i):get_value() end
$1
end)
lines[#lines + 1] = ok and "ok" or ("error " .. tostring(err))
local f = io.open("$work/result.part", "w")
f:write(table.concat(lines, "\n"), "\n")
f:close()
os.rename("$work/result.part", "$work/result")
EOF
  xdotool mousemove $((lua_x + 19)) $((lua_y + 367)) click 1
}

lua_wait() {
  local i
  for i in $(seq 100); do
    [ -e "$work/result" ] && break
    ardour_alive || break
    sleep 0.1
  done
  [ -e "$work/result" ] || { echo "no answer from Ardour's Lua window"; return 1; }
  sed '$d' "$work/result"
  [ "$(tail -n 1 "$work/result")" = ok ] || { tail -n 1 "$work/result"; return 1; }
}

# open_editor: the mixer, then a double-click on the plug-in in the track's strip;
# sets editor_x/editor_y to the editor's top-left corner on the screen.
open_editor() {
  xdotool mousemove 1577 92 click 1
  sleep 1.5
  xdotool mousemove 380 235 click --repeat 2 --delay 80 1
  local i line=""
  for i in $(seq 30); do
    line=$(xwininfo -root -tree | grep -m 1 ' 854x357+')
    [ -n "$line" ] && [ -n "$(visible 'EQ: Sorvel')" ] && break
    line=""
    sleep 0.3
  done
  [ -n "$line" ] || { echo "the editor did not open"; return 1; }
  sleep 1
  read -r editor_x editor_y < <(echo "$line" | sed -E 's/.* \+(-?[0-9]+)\+(-?[0-9]+)$/\1 \2/')
  echo "editor at $editor_x,$editor_y"
}

# screenshot FILE: the plug-in's window as Ardour shows it.
screenshot() {
  local w
  w=$(visible 'EQ: Sorvel')
  [ -n "$w" ] && import -window "$w" "$1" 2>/dev/null
}

# drag BAND STEPS [PAUSE]: drags a band's gain dial up by STEPS * 6 pixels.
drag() {
  local x=$((editor_x + 38 + 80 * $1)) y=$((editor_y + 255)) i
  xdotool mousemove "$x" "$y" sleep 0.3 mousedown 1 sleep 0.1
  for i in $(seq "$2"); do
    xdotool mousemove_relative -- 0 -6 sleep "${3:-0.05}"
  done
  xdotool mouseup 1
  sleep 0.5
}
