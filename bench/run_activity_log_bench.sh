#!/usr/bin/env bash
# Whole quorveln runs on activity logs of 1 KiB, 1 MiB and 1 GiB, on six host layouts, timed in
# turns with cat reading the same log from the page cache: the medians, their ratio, the worst
# layout of each size and each run's peak memory.
#
#   bench/run_activity_log_bench.sh [--rounds N]
#
# Builds the release program first (cmake --preset release, in build/release). Needs python3 and
# a little over 1 GiB free in $TMPDIR (default /tmp), where the host directory and the logs are
# made; they are deleted at the end. A run writes its tally out to the disk, so with $TMPDIR on a
# tmpfs (TMPDIR=/dev/shm) the small logs' figures leave that wait out.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target quorveln >/dev/null
exec python3 "$root/bench/activity_log_bench.py" "$root/build/release/quorveln" "$@"
