#!/usr/bin/env bash
# Configures and builds one flavour: scripts/build.sh release|sanitize|tsan
# (tsan: the plug-ins and the host tool under ThreadSanitizer, for validate)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
targets=()
case "$flavour" in
  release)  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=ON) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF) ;;
  tsan)     args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_TSAN=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF)
            targets=(--target kiv-host sorvel_lite sorvel_lite_stereo) ;;
  *) echo "usage: $0 release|sanitize|tsan" >&2; exit 2 ;;
esac

# A folder configured by hand with another generator is configured afresh.
fresh=()
if [ -f "build/$flavour/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "build/$flavour/CMakeCache.txt"; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "build/$flavour" -G Ninja "${args[@]}" >/dev/null
cmake --build "build/$flavour" -j "$(nproc)" "${targets[@]}"
