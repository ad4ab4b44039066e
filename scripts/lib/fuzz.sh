# Shared by the scripts/fuzz-*.sh runners (sourced, not run: test.sh runs
# only scripts/fuzz-*.sh).
#
# fuzz_run OPTION TARGET BINARY CRASHERS SECONDS [ARGS...]: builds TARGET with
# clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer in
# build/fuzz (with the CMake option OPTION on), then runs BINARY for SECONDS
# over its own corpus (first, so new inputs go there), ARGS (more seed folders
# or libFuzzer flags) and the kept crashers. A crash fails the run and is
# saved to CRASHERS.
fuzz_run() {
  local option=$1 target=$2 binary=$3 crashers=$4 seconds=$5
  shift 5
  local build=build/fuzz
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF \
    -D"$option"=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$build" --target "$target" -j "$(nproc)"

  local corpus="$build/$target-corpus"
  mkdir -p "$corpus" "$crashers"
  UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "$build/$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashers/" -print_final_stats=1 "$corpus" "$@" "$crashers"
}
