#!/usr/bin/env bash
# Configures and builds one flavour: scripts/build.sh release|sanitize|tsan|clang
# (tsan: the plug-ins (the CLAP library too) and the host tool under ThreadSanitizer, for validate;
# clang: the release flavour built with Clang)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
targets=()
case "$flavour" in
  release)  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF) ;;
  tsan)     args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_TSAN=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF)
            targets=(--target kiv-host sorvel_lite sorvel_lite_stereo sorvel_lite_clap) ;;
  clang)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: $0 release|sanitize|tsan|clang" >&2; exit 2 ;;
esac

# A folder configured by hand with another generator is configured afresh.
fresh=()
if [ -f "build/$flavour/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "build/$flavour/CMakeCache.txt"; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "build/$flavour" -G Ninja "${args[@]}" >/dev/null
cmake --build "build/$flavour" -j "$(nproc)" "${targets[@]}"
