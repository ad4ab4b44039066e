#!/usr/bin/env bash
# Cross-compiles Sorvel Lite (SorvelLite.dll, SorvelLiteStereo.dll, the CLAP
# library sorvel-lite.clap, the LV2 bundle lv2/sorvel-lite.lv2 with its
# ui:WindowsUI) and the
# kiv-host console tool for 32- and 64-bit Windows with Debian's mingw-w64,
# into build/windows-i686 and build/windows-x86_64. Installs what it needs.
# The build-time artwork and LV2 Turtle tools run natively, from build/windows-tools.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/lib/install-packages.sh g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 libz-mingw-w64-dev

jobs=${KIV_JOBS:-$(nproc)}
cmake -S . -B build/windows-tools -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF >/dev/null
cmake --build build/windows-tools -j "$jobs" --target kiv-artwork kiv-lv2-turtle

# Only these may be imported: Windows' own DLLs.
system_dlls='^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|comdlg32|api-ms-win-.*)\.dll$'
for arch in i686 x86_64; do
  dir=build/windows-$arch
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-$arch.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF \
    -DCMAKE_MODULE_LINKER_FLAGS=-s -DCMAKE_EXE_LINKER_FLAGS=-s \
    -DCMAKE_MODULE_LINKER_FLAGS=-s -DCMAKE_EXE_LINKER_FLAGS=-s \
    -DKIV_NATIVE_ARTWORK_TOOL="$PWD/build/windows-tools/tools/kiv-artwork/kiv-artwork" \
    -DKIV_NATIVE_LV2_TURTLE_TOOL="$PWD/build/windows-tools/src/lv2/kiv-lv2-turtle" >/dev/null
  cmake --build "$dir" -j "$jobs" --target sorvel_lite sorvel_lite_stereo sorvel_lite_clap sorvel_lite_lv2 \
    sorvel_lite_lv2_ui kiv-host kiv_windows_editor_test kiv_windows_lv2_test
  lv2=$dir/lv2/sorvel-lite.lv2
  for binary in "$dir"/src/equalizer/SorvelLite.dll "$dir"/src/equalizer/SorvelLiteStereo.dll "$dir"/src/clap/sorvel-lite.clap "$dir"/tools/kiv-host/kiv-host.exe \
      "$lv2/sorvel-lite.dll" "$lv2/sorvel-lite-ui.dll"; do
    imports=$($arch-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
    foreign=$(echo "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)
    if [ -n "$foreign" ]; then
      echo "$binary imports DLLs that are not Windows' own: $foreign" >&2
      exit 1
    fi
  done
  for dll in "$dir"/src/equalizer/SorvelLite.dll "$dir"/src/equalizer/SorvelLiteStereo.dll; do
    exports=$($arch-w64-mingw32-objdump -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^\s*\[\s*[0-9]*\] //p' | sort | tr '\n' ' ')
    if [ "$exports" != "VSTPluginMain main " ]; then
      echo "$dll exports '$exports', not VSTPluginMain and main only" >&2
      exit 1
    fi
  done
  exports=$($arch-w64-mingw32-objdump -p "$dir/src/clap/sorvel-lite.clap" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^\s*\[\s*[0-9]*\] //p' | tr '\n' ' ')
  if [ "$exports" != "clap_entry " ]; then
    echo "$dir/src/clap/sorvel-lite.clap exports '$exports', not clap_entry only" >&2
    exit 1
  fi
  for pair in sorvel-lite.dll:lv2_descriptor sorvel-lite-ui.dll:lv2ui_descriptor; do
    exports=$($arch-w64-mingw32-objdump -p "$lv2/${pair%%:*}" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^\s*\[\s*[0-9]*\] //p' | tr '\n' ' ')
    if [ "$exports" != "${pair#*:} " ]; then
      echo "$lv2/${pair%%:*} exports '$exports', not ${pair#*:} only" >&2
      exit 1
    fi
  done
  grep -q "a ui:WindowsUI" "$lv2/manifest.ttl" || { echo "$lv2/manifest.ttl names no ui:WindowsUI" >&2; exit 1; }
  echo "== Windows $arch: $lv2 =="
  echo "== Windows $arch: $dir/src/equalizer/SorvelLite.dll, SorvelLiteStereo.dll, $dir/src/clap/sorvel-lite.clap, $dir/tools/kiv-host/kiv-host.exe =="
done
