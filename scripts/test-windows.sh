#!/usr/bin/env bash
# The Windows stage: cross-builds both architectures (scripts/build-windows.sh),
# installs Wine and runs the Windows kiv-host under it, on a virtual display:
# info, validate and process on each DLL of the host's own architecture,
# the LV2 bundle's plug-in and UI DLLs loaded as a host does,
# the processed output compared with the Linux build's (within -120 dB: the
# plug-in's clock-seeded noise floor keeps any two runs from agreeing to the
# last bit), and a 32-bit DLL refused by the 64-bit host. Installs what it needs; uses build/release for the
# Linux side (building it when missing).
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
fail() {
  echo "== FAILED: $* =="
  status=1
}

scripts/build-windows.sh || { echo "== Windows build FAILED =="; exit 1; }

# Wine's 32-bit half needs the i386 architecture first.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo dpkg --add-architecture i386
fi
scripts/lib/install-packages.sh wine wine32 wine64 || { echo "== Wine install FAILED =="; exit 1; }

linux=build/release
if [ ! -x "$linux/tools/kiv-host/kiv-host" ] || [ ! -e "$linux/src/equalizer/sorvel_lite.so" ]; then
  scripts/build.sh release || { echo "== Linux build FAILED =="; exit 1; }
fi
host="$linux/tools/kiv-host/kiv-host"

# A prefix of our own, no Wine chatter, no Mono/Gecko prompts, and a display
# of our own (Xvfb): Wine makes no windows without one, and the editor needs
# them.
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)  # the editor at 2x fits
xvfb=$!
read -r -t 30 display <&3 || { echo "== Xvfb did not start =="; exit 1; }
export DISPLAY=":$display"
cleanup() {
  wineserver -k 2>/dev/null
  kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT
# One wineserver for the whole stage: a program started while the previous
# one's server is shutting down can fail to start ("ShellExecuteEx failed").
wineserver -p
wineboot -i >/dev/null 2>&1 || { echo "== wineboot FAILED =="; exit 1; }
# The system's DPI (Wine's LogPixels), 96 unless a step sets another: a
# stage that stopped half-way may have left 192.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "setting Wine's DPI to $1"
}
set_dpi 96

work=build/wine-stage
rm -rf "$work"
mkdir -p "$work"

# same_info ARCH NAME WINDOWS-PLUGIN LINUX-PLUGIN: the Windows host's listing
# of the plug-in equals the Linux build's, but for the first line (the path).
same_info() {
  local out="$work/info-$1-$2"
  echo "== Windows $1: info $2 =="
  if wine "build/windows-$1/tools/kiv-host/kiv-host.exe" info "$3" > "$out.txt" 2>&1; then
    tr -d '\r' < "$out.txt" | sed 1d > "$out.cmp"
    "$host" info "$4" | sed 1d > "$out-linux.cmp"
    diff -q "$out-linux.cmp" "$out.cmp" >/dev/null || fail "info of $1 $2 differs from the Linux build's"
  else
    cat "$out.txt"
    fail "info $1 $2"
  fi
}

# Test signals: noise through the Linux plug-ins' default program, float WAV.
"$host" run "$linux/src/equalizer/sorvel_lite.so" --signal noise --seconds 2 --out "$work/in-mono.wav" >/dev/null
"$host" run "$linux/src/equalizer/sorvel_lite_stereo.so" --signal noise --seconds 2 --out "$work/in-stereo.wav" >/dev/null

# A few settings: the default program, a factory program, and bands moved.
settings=(
  ""
  "--program 2"
  "--set 0=0.7 --set 4=0.8 --set 5=0.5 --set 9=0.2 --set 14=0.9 --set 15=0.4 --set 26=0.35"
)

for arch in x86_64 i686; do
  win="build/windows-$arch"
  whost="$win/tools/kiv-host/kiv-host.exe"
  for plugin in SorvelLite SorvelLiteStereo; do
    dll="$win/src/equalizer/$plugin.dll"
    case $plugin in
      SorvelLite) so=sorvel_lite; input="$work/in-mono.wav" ;;
      *) so=sorvel_lite_stereo; input="$work/in-stereo.wav" ;;
    esac
    same_info "$arch" "$plugin.dll" "$dll" "$linux/src/equalizer/$so.so"
    echo "== Windows $arch: validate $plugin.dll =="
    if wine "$whost" validate "$dll" --strictness 5 > "$work/validate-$arch-$plugin.txt" 2>&1; then
      tr -d '\r' < "$work/validate-$arch-$plugin.txt" | grep -E "^validate:"
    else
      tr -d '\r' < "$work/validate-$arch-$plugin.txt"
      fail "validate $arch $plugin.dll"
    fi
    n=0
    for setting in "${settings[@]}"; do
      for entry in 32 64; do
        n=$((n + 1))
        out="$work/out-$plugin-$n"
        # The plug-in's noise floor (-160 dB) is seeded from the clock at
        # load, so no two runs agree to the last bit, not even two on Linux
        # (they differ by a few float steps, below -125 dB): the Windows
        # output has to be as close to the Linux one as that, -120 dB, in
        # both builds. Two Linux runs show the spread.
        if [ ! -e "$out-linux-b.wav" ]; then
          for run in a b; do
            # shellcheck disable=SC2086
            "$host" process "$linux/src/equalizer/$so.so" "$input" "$out-linux-$run.wav" --format float \
              --entry $entry $setting --quiet || fail "process (Linux) $so $setting"
          done
        fi
        # shellcheck disable=SC2086
        wine "$whost" process "$dll" "$input" "$out-$arch.wav" --format float --entry $entry $setting --quiet ||
          fail "process $arch $plugin.dll $setting"
        floor=$("$host" compare "$out-linux-a.wav" "$out-linux-b.wav" | sed -n 's/.*by at most \([^ ]*\).*/\1/p')
        label="$arch $plugin --entry $entry ${setting:-(default program)}"
        if result=$("$host" compare "$out-linux-a.wav" "$out-$arch.wav" --tolerance 1e-6); then
          echo "$label: $result; two Linux runs differ by at most ${floor:-0}"
        else
          fail "$label: $result, beyond 1e-6 (two Linux runs differ by at most ${floor:-0})"
        fi
      done
    done
  done
done

# The CLAP library: the same listing as the Linux build's, and the same
# output for both plug-ins, to the noise floor (-120 dB).
for arch in x86_64 i686; do
  win="build/windows-$arch"
  whost="$win/tools/kiv-host/kiv-host.exe"
  clap="$win/src/clap/sorvel-lite.clap"
  same_info "$arch" sorvel-lite.clap "$clap" "$linux/src/clap/sorvel-lite.clap"
  for input in "$work/in-mono.wav" "$work/in-stereo.wav"; do
    for entry in 32 64; do
      setting=(--set "Band 2/Gain=6" --set "Band 3/Type=Notch" --set 26=0.35)
      out="$work/out-clap-$(basename "$input" .wav)-$entry"
      "$host" process "$linux/src/clap/sorvel-lite.clap" "$input" "$out-linux.wav" --format float --entry $entry \
        "${setting[@]}" --quiet || fail "process (Linux) sorvel-lite.clap $input"
      wine "$whost" process "$clap" "$input" "$out-$arch.wav" --format float --entry $entry "${setting[@]}" --quiet ||
        fail "process $arch sorvel-lite.clap $input"
      label="$arch sorvel-lite.clap $(basename "$input") --entry $entry"
      if result=$("$host" compare "$out-linux.wav" "$out-$arch.wav" --tolerance 1e-6); then
        echo "$label: $result"
      else
        fail "$label: $result, beyond 1e-6"
      fi
    done
  done
done

# The editor on the Win32 backend, opened, idled and captured by each host,
# against the Linux build's on X11: the same picture but for the text, which
# GDI rasterizes a little differently from FreeType (0.1 % of the pixels).
# windows_editor ARCH PLUGIN LINUX-PICTURE NAME [OPTION...]: the Windows
# kiv-host's picture of build/windows-ARCH/PLUGIN's editor against Linux's.
windows_editor() {
  local arch=$1 plugin=$2 linux_shot=$3 name=$4
  shift 4
  local shot="$work/editor-$arch-$name.png" log="$work/edit-$arch-$name.txt"
  echo "== Windows $arch: edit $(basename "$plugin") $* --screenshot ($name) =="
  if wine "build/windows-$arch/tools/kiv-host/kiv-host.exe" edit "build/windows-$arch/$plugin" --signal silence "$@" \
      --screenshot "$shot" > "$log" 2>&1; then
    "$host" compare "$linux_shot" "$shot" --tolerance 0.01 ||
      fail "the $arch editor's picture ($name) differs from the Linux one's"
  else
    tr -d '\r' < "$log"
    fail "the $arch editor ($name) did not open and show under Wine"
  fi
}
# linux_editor PLUGIN NAME [OPTION...]: the Linux kiv-host's picture, $work/editor-linux-NAME.png.
linux_editor() {
  local plugin=$1 name=$2
  shift 2
  "$host" edit "$linux/$plugin" --signal silence "$@" --screenshot "$work/editor-linux-$name.png" \
    > "$work/edit-linux-$name.txt" 2>&1 || { cat "$work/edit-linux-$name.txt"; fail "the Linux editor screenshot ($name)"; }
}
linux_editor src/equalizer/sorvel_lite.so vst
linux_editor src/equalizer/sorvel_lite.so vst-2x --scale 2
# The CLAP editor (the mono plug-in, for the mono input), the same on both systems.
linux_editor src/clap/sorvel-lite.clap clap
for arch in x86_64 i686; do
  windows_editor "$arch" src/equalizer/SorvelLite.dll "$work/editor-linux-vst.png" vst --scale 1
  windows_editor "$arch" src/equalizer/SorvelLite.dll "$work/editor-linux-vst-2x.png" vst-2x --scale 2
  windows_editor "$arch" src/clap/sorvel-lite.clap "$work/editor-linux-clap.png" clap
done

# Careless hosts: null and destroyed parents, closing from a timer, unloading
# with the editor open; and the editor's size from the system's DPI, which
# Wine takes from LogPixels (192: twice 96), at opening and on a DPI change.
# kiv-host opens it at 2x there without --scale.
for dpi in 96 192; do
  set_dpi $dpi
  scale=$((dpi / 96))
  for arch in x86_64 i686; do
    echo "== Windows $arch at $dpi dpi: the editor against careless hosts, at ${scale}x =="
    wine "build/windows-$arch/tests/windows/kiv_windows_editor_test.exe" "build/windows-$arch/src/equalizer/SorvelLite.dll" \
      "$scale" > "$work/editor-test-$arch-$dpi.txt" 2>&1 || fail "the $arch editor test at $dpi dpi"
    tr -d '\r' < "$work/editor-test-$arch-$dpi.txt" | grep -E "FAILED|passed"
  done
done
# The VST and CLAP editors at 192 dpi without --scale: the 2x picture (the
# CLAP editor draws the VST build's); the LV2 UI at 2x.
for arch in x86_64 i686; do
  windows_editor "$arch" src/equalizer/SorvelLite.dll "$work/editor-linux-vst-2x.png" vst-192dpi
  windows_editor "$arch" src/clap/sorvel-lite.clap "$work/editor-linux-vst-2x.png" clap-192dpi
  echo "== Windows $arch at 192 dpi: the LV2 UI at 2x, and at 1x on a DPI change =="
  wine "build/windows-$arch/tests/windows/kiv_windows_lv2_test.exe" "build/windows-$arch/lv2/sorvel-lite.lv2" 2 \
    > "$work/lv2-test-$arch-192dpi.txt" 2>&1 || fail "the $arch LV2 UI at 192 dpi"
  tr -d '\r' < "$work/lv2-test-$arch-192dpi.txt" | grep -E "FAILED|passed"
done
set_dpi 96

# The LV2 bundle: the plug-in's DLL runs a block, the UI's DLL opens in a
# host window, follows a port event and writes a drag bracketed by touch.
for arch in x86_64 i686; do
  echo "== Windows $arch: the LV2 bundle =="
  wine "build/windows-$arch/tests/windows/kiv_windows_lv2_test.exe" "build/windows-$arch/lv2/sorvel-lite.lv2" \
    > "$work/lv2-test-$arch.txt" 2>&1 || fail "the $arch LV2 bundle test"
  tr -d '\r' < "$work/lv2-test-$arch.txt" | grep -E "FAILED|passed"
done

echo "== Windows: the 64-bit host refuses the 32-bit DLL =="
refusal=$(wine build/windows-x86_64/tools/kiv-host/kiv-host.exe info build/windows-i686/src/equalizer/SorvelLite.dll 2>&1 | tr -d '\r')
if echo "$refusal" | grep -q "it is a 32-bit DLL, and this is a 64-bit host"; then
  echo "$refusal"
else
  fail "the 64-bit host did not refuse the 32-bit DLL clearly: $refusal"
fi

if [ $status -ne 0 ]; then
  echo "== WINDOWS STAGE FAILED =="
else
  echo "== WINDOWS STAGE PASSED =="
fi
exit $status
