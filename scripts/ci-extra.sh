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
# lines. What a fuzzer finds (a crash, a leak, a hang) fails the run: it leaves the input as a
# crash-, leak- or timeout- file in the build folder. Fuzz targets that do not build fail it too, and
# so does a machine without clang: scripts/setup.sh installs clang, so its absence means the set-up
# is not the one CI checks, and fuzzing that did not run is not a pass.
fuzz_cxx=$(command -v clang++-14 || command -v clang++ || true)
fuzz_cc=$(command -v clang-14 || command -v clang || true)
if [[ -z "$fuzz_cxx" || -z "$fuzz_cc" ]]; then
    echo "ci-extra: clang not found (bash scripts/setup.sh packages installs it): the fuzz targets cannot be built" >&2
    exit 1
fi
fuzz_build=$top/build-fuzz
fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if ! { cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
             -DCMAKE_C_COMPILER="$fuzz_cc" -DCMAKE_CXX_COMPILER="$fuzz_cxx" \
             -DCMAKE_C_FLAGS="$fuzz_flags" -DCMAKE_CXX_FLAGS="$fuzz_flags" \
             -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
             -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
             -DYARVEN_BENCH=OFF -DYARVEN_EXPRESSIONS_FUZZ=ON -DYARVEN_REPORTS_FUZZ=ON -DYARVEN_JOBS_FUZZ=ON \
             -DYARVEN_XML_FUZZ=ON -DYARVEN_EXCHANGE_FUZZ=ON >/dev/null &&
         cmake --build "$fuzz_build" -j "$(nproc)" --target yarven_expressions_fuzz yarven_reports_fuzz \
             yarven_jobs_fuzz yarven_xml_fuzz yarven_exchange_fuzz; }; then
    echo "ci-extra: the fuzz targets did not build" >&2
    exit 1
fi

# fuzz SECONDS NAME SEEDS [OPTION...]: random inputs for one fuzz target for that long. The five
# targets share the minute the two of them had. A small allocator quarantine keeps the freed memory
# in use: with the default quarantine every input's strings land on fresh pages, which costs the
# allocation-heavy targets half their speed, and use after free is still caught within 16 MiB.
fuzz() {
    local seconds=$1 target=$2 seeds=$3 corpus
    shift 3
    corpus=$(mktemp -d)
    ASAN_OPTIONS=quarantine_size_mb=16 QT_QPA_PLATFORM=offscreen "$fuzz_build/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$fuzz_build/" "$@" \
        "$corpus" "$seeds"
    rm -rf "$corpus"
}

# The expression evaluator: random texts for the parser and the evaluator.
fuzz 10 runtime/expressions/yarven_expressions_fuzz "$top/runtime/expressions/tests/fuzz_seeds" \
    -dict="$top/runtime/expressions/tests/expression_fuzz.dict"

# The formula functions: random programs for PRG and search texts for CompileFind (and the evaluator
# under them). Besides crashes, leaks and hangs, a compiled search that calls any function other
# than Find1 is a finding.
fuzz 15 reports/yarven_reports_fuzz "$top/reports/tests/formula_fuzz_seeds" \
    -dict="$top/reports/tests/formula_fuzz.dict"

# A job's stored record (settings, headers, footers, lines) and a job batch: what decodes must
# encode back to the same record (reports/jobs/tests/job_file_fuzz.cpp).
fuzz 10 reports/jobs/yarven_jobs_fuzz "$top/reports/jobs/tests/job_file_fuzz_seeds" -max_len=8192 \
    -dict="$top/reports/jobs/tests/job_file_fuzz.dict"

# A name map and an XML transport file: read, written and read again to the same map and records
# (reports/tests/xml_transport_fuzz.cpp).
fuzz 10 reports/yarven_xml_fuzz "$top/reports/tests/xml_transport_fuzz_seeds" \
    -dict="$top/reports/tests/xml_transport_fuzz.dict"

# A hospital exchange file's bytes through the layout check and both ways of loading: the working
# base stays sound, and unchanged where the load was refused (shell/exchange/tests/exchange_load_fuzz.cpp).
# Its seeds are written by the target itself.
exchange_seeds=$(mktemp -d)
QT_QPA_PLATFORM=offscreen "$fuzz_build/shell/exchange/yarven_exchange_fuzz" --write-seeds="$exchange_seeds"
fuzz 15 shell/exchange/yarven_exchange_fuzz "$exchange_seeds" -max_len=131072 -timeout=60
rm -rf "$exchange_seeds"
