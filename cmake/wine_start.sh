#!/bin/sh
# How the build and CTest run a Windows program: under wine's 64-bit loader. Now and then wine
# fails to start a process at all, before the program's first line: it ends at once with
# "failed to map the shared user data" (exit code 1), or with a failing status and not a byte
# written. Such a start is made again, up to three times; a program that ran, whatever it
# wrote or how it ended, is never run twice. Its output is passed on when it has ended.
wine=/usr/lib/wine/wine64
out=$(mktemp) || exit 125
err=$(mktemp) || exit 125
tries=0
while :; do
  tries=$((tries + 1))
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  not_started=false
  if [ "$status" -ne 0 ]; then
    if grep -q "failed to map the shared user data" "$err" ||
      { [ ! -s "$out" ] && [ ! -s "$err" ]; }; then
      not_started=true
    fi
  fi
  if $not_started && [ "$tries" -lt 3 ]; then
    echo "wine_start.sh: wine did not start $1 (status $status); starting it again" >&2
    continue
  fi
  break
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
