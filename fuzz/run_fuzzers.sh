#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and undefined-behaviour
# sanitizers in build/fuzz, then runs each one for SECONDS seconds (default 20) from its seed
# corpus in fuzz/corpus/<target>. New inputs go to build/fuzz/corpus/<target>, never into the
# source tree; a finding is kept as build/fuzz/findings/<target>-crash-... and fails the script
# once every target has had its turn.
#
#   fuzz/run_fuzzers.sh [SECONDS]
#
# Replay a finding, or a whole corpus, with the target itself:
#   build/fuzz/<target> build/fuzz/findings/<file>
set -euo pipefail

seconds=${1:-20}
cd "$(dirname "$0")/.."
root=$(pwd)

cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  cxx=$(command -v clang++-14 || command -v clang++ || true)
fi
if [ -z "$cxx" ]; then
  echo "run_fuzzers.sh: clang++ is needed for libFuzzer" >&2
  exit 2
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVELN_SANITIZE=ON -DQUORVELN_FUZZ=ON -DQUORVELN_TESTS=OFF -DQUORVELN_WERROR=ON \
  >/dev/null
cmake --build build/fuzz

mkdir -p build/fuzz/findings
failed=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  program="build/fuzz/$target"
  if [ ! -x "$program" ]; then
    echo "run_fuzzers.sh: no program for the corpus $target" >&2
    failed+=("$target")
    continue
  fi
  work="build/fuzz/corpus/$target"
  mkdir -p "$work"
  echo "== $target, ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$root/build/fuzz/findings/$target-" \
      "$work" "$seeds" 2>"build/fuzz/$target.log"; then
    failed+=("$target")
    tail -n 40 "build/fuzz/$target.log"
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run_fuzzers.sh: findings in: ${failed[*]} (see build/fuzz/findings/)" >&2
  exit 1
fi
echo "run_fuzzers.sh: no findings"
