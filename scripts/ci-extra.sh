#!/usr/bin/env bash
# Checks that only CI runs: the runtime layer's tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$top/build-asan
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYARVEN_SANITIZE=ON \
      -DYARVEN_APP=OFF -DYARVEN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"

# The expression evaluator's fuzz target: 60 seconds of random texts for the parser and the
# evaluator under AddressSanitizer and UndefinedBehaviorSanitizer, in a clang build of its own.
# Only what the fuzzer finds (a crash, a leak, a hang) fails the run; without clang it is skipped.
fuzz_cxx=$(command -v clang++-14 || command -v clang++ || true)
fuzz_cc=$(command -v clang-14 || command -v clang || true)
if [[ -z "$fuzz_cxx" || -z "$fuzz_cc" ]]; then
    echo "ci-extra: clang not found, expression fuzzing skipped" >&2
else
    fuzz_build=$top/build-fuzz-expressions
    fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    if cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
             -DCMAKE_C_COMPILER="$fuzz_cc" -DCMAKE_CXX_COMPILER="$fuzz_cxx" \
             -DCMAKE_C_FLAGS="$fuzz_flags" -DCMAKE_CXX_FLAGS="$fuzz_flags" \
             -DYARVEN_APP=OFF -DYARVEN_BENCH=OFF -DYARVEN_EXPRESSIONS_FUZZ=ON >/dev/null &&
       cmake --build "$fuzz_build" -j "$(nproc)" --target yarven_expressions_fuzz; then
        fuzz_corpus=$(mktemp -d)
        fuzz_tests=$top/runtime/expressions/tests
        # A non-zero exit is a finding: the fuzzer leaves the input as a crash-, leak- or
        # timeout- file in the build folder.
        "$fuzz_build/runtime/expressions/yarven_expressions_fuzz" -max_total_time=60 -timeout=10 \
            -rss_limit_mb=2048 -dict="$fuzz_tests/expression_fuzz.dict" \
            -artifact_prefix="$fuzz_build/" "$fuzz_corpus" "$fuzz_tests/fuzz_seeds"
        rm -rf "$fuzz_corpus"
    else
        echo "ci-extra: the expression fuzz target did not build, fuzzing skipped" >&2
    fi
fi

# The formula functions' fuzz target: 60 seconds of random programs for PRG and search texts for
# CompileFind (and the evaluator under them), under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a clang build of its own. Besides crashes, leaks and hangs, a compiled search that calls any
# function other than Find1 is a finding. Without clang it is skipped.
if [[ -z "$fuzz_cxx" || -z "$fuzz_cc" ]]; then
    echo "ci-extra: clang not found, formula fuzzing skipped" >&2
else
    fuzz_build=$top/build-fuzz-reports
    fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    if cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
             -DCMAKE_C_COMPILER="$fuzz_cc" -DCMAKE_CXX_COMPILER="$fuzz_cxx" \
             -DCMAKE_C_FLAGS="$fuzz_flags" -DCMAKE_CXX_FLAGS="$fuzz_flags" \
             -DYARVEN_BENCH=OFF -DYARVEN_REPORTS_FUZZ=ON >/dev/null &&
       cmake --build "$fuzz_build" -j "$(nproc)" --target yarven_reports_fuzz; then
        fuzz_corpus=$(mktemp -d)
        fuzz_tests=$top/reports/tests
        QT_QPA_PLATFORM=offscreen "$fuzz_build/reports/yarven_reports_fuzz" -max_total_time=60 -timeout=10 \
            -rss_limit_mb=2048 -dict="$fuzz_tests/formula_fuzz.dict" \
            -artifact_prefix="$fuzz_build/" "$fuzz_corpus" "$fuzz_tests/formula_fuzz_seeds"
        rm -rf "$fuzz_corpus"
    else
        echo "ci-extra: the formula fuzz target did not build, fuzzing skipped" >&2
    fi
fi
