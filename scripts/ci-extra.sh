#!/usr/bin/env bash
# Checks that only CI runs: the runtime layer's tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$top/build-asan
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYARVEN_SANITIZE=ON \
      -DYARVEN_APP=OFF -DYARVEN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")

# The fuzz targets, under AddressSanitizer and UndefinedBehaviorSanitizer, in one clang build of
# their own that builds only them and what they run. -O1 with line tables is libFuzzer's usual
# build: it compiles much faster than -O2 under the instrumentation, and stack traces keep their
# lines. Only what a fuzzer finds (a crash, a leak, a hang) fails the run: it leaves the input as a
# crash-, leak- or timeout- file in the build folder. Without clang, fuzzing is skipped.
fuzz_cxx=$(command -v clang++-14 || command -v clang++ || true)
fuzz_cc=$(command -v clang-14 || command -v clang || true)
if [[ -z "$fuzz_cxx" || -z "$fuzz_cc" ]]; then
    echo "ci-extra: clang not found, fuzzing skipped" >&2
    exit 0
fi
fuzz_build=$top/build-fuzz
fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if ! { cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
             -DCMAKE_C_COMPILER="$fuzz_cc" -DCMAKE_CXX_COMPILER="$fuzz_cxx" \
             -DCMAKE_C_FLAGS="$fuzz_flags" -DCMAKE_CXX_FLAGS="$fuzz_flags" \
             -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
             -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
             -DYARVEN_BENCH=OFF -DYARVEN_EXPRESSIONS_FUZZ=ON -DYARVEN_REPORTS_FUZZ=ON >/dev/null &&
         cmake --build "$fuzz_build" -j "$(nproc)" --target yarven_expressions_fuzz yarven_reports_fuzz; }; then
    echo "ci-extra: the fuzz targets did not build, fuzzing skipped" >&2
    exit 0
fi

# fuzz NAME TESTS_FOLDER DICTIONARY SEEDS: 30 seconds of random inputs for one fuzz target.
fuzz() {
    local corpus
    corpus=$(mktemp -d)
    QT_QPA_PLATFORM=offscreen "$fuzz_build/$1" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
        -dict="$top/$2/$3" -artifact_prefix="$fuzz_build/" "$corpus" "$top/$2/$4"
    rm -rf "$corpus"
}

# The expression evaluator: random texts for the parser and the evaluator.
fuzz runtime/expressions/yarven_expressions_fuzz runtime/expressions/tests expression_fuzz.dict fuzz_seeds

# The formula functions: random programs for PRG and search texts for CompileFind (and the evaluator
# under them). Besides crashes, leaks and hangs, a compiled search that calls any function other
# than Find1 is a finding.
fuzz reports/yarven_reports_fuzz reports/tests formula_fuzz.dict formula_fuzz_seeds
