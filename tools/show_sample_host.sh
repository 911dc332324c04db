#!/usr/bin/env bash
# Builds the programs, lays out the sample host in build/sample-host, runs quorveln there as
# node 2 would after a call, and shows both display files as a caller would see them.
#
#     bash tools/show_sample_host.sh [--plain|--html]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

build="$top/build/sample"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVELN_TESTS=OFF >/dev/null
cmake --build "$build" --target quorveln quorveln-view >/dev/null

host="$top/build/sample-host"
rm -rf "$host"
python3 tools/make_sample_host.py "$host"

# One run, as the host starts it after a call on node 2. Standard output is not the console
# here, so the banner and the summary are not drawn; the display files are the product.
status=0
(cd "$host" && WCNODEID=2 "$build/quorveln" </dev/null >/dev/null) || status=$?
echo "quorveln ran in $host and exited with $status"
if [ -f "$host/QUORVELN.ERR" ]; then cat "$host/QUORVELN.ERR"; fi

"$build/quorveln-view" "$@" "$host/DISP/TOTALS.BBS" "$host/DISP/PERIOD.BBS"
