#!/usr/bin/env bash
# Fuzzes the PNG decoder: builds the libFuzzer target with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz, seeds it with
# the PNG suite and every crasher kept so far, and runs it for FUZZ_SECONDS
# (default 60). A crash fails the run and is saved to tests/png/crashers/,
# where the unit tests replay it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
crashers=tests/png/crashers

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF \
  -DKIV_PNG_FUZZER=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target kiv_png_fuzzer -j "$(nproc)"

corpus="$build/png-corpus"
mkdir -p "$corpus" "$crashers"
UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
  "$build/tests/png/kiv_png_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$crashers/" -print_final_stats=1 \
  "$corpus" tests/data/pngsuite "$crashers"
