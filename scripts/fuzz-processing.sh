#!/usr/bin/env bash
# Fuzzes the plug-in side of the host boundary: builds the processing
# libFuzzer target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz and runs it for FUZZ_SECONDS
# (default 30) against the processing test plug-in (modes, block buffers,
# event lists, processing calls of any shape, editor opcodes). A crash fails
# the run and is saved to tests/framework/dspplugin/crashers/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
crashers=tests/framework/dspplugin/crashers

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF \
  -DKIV_PROCESSING_FUZZER=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target kiv_processing_fuzzer -j "$(nproc)"

corpus="$build/processing-corpus"
mkdir -p "$corpus" "$crashers"
UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
  "$build/tests/framework/dspplugin/kiv_processing_fuzzer" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="$crashers/" -print_final_stats=1 \
  "$corpus" "$crashers"
