#!/usr/bin/env bash
# The Windows suite, RUNS times in a row without a retry (default 20), each run on a fresh wine
# prefix: a measure of how often a program under wine fails to start, which CI's single run
# cannot give. Stops at the first failing run and keeps its log.
#
#     bash bench/windows_suite_repeat.sh [RUNS]        (after `bash .ci/windows` built the tree)
#
# WINDOWS_JOBS (default 4) is ctest's parallelism. Each run kills the prefix's wine server and
# removes the prefix first, so every run meets the start of a session and the making of a
# prefix, as CI does; the logs go to build/windows/repeat/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=build/windows
[ -x "$build/wine-run" ] || { echo "no $build/wine-run: run bash .ci/windows first" >&2; exit 2; }

export WINEPREFIX="$PWD/$build/wine"
wineserver=/usr/lib/wine/wineserver64
logs="$build/repeat"
mkdir -p "$logs"
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

passed=0
for run in $(seq "$runs"); do
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
  start=$(date +%s)
  if ctest --test-dir "$build" -j "${WINDOWS_JOBS:-4}" >"$logs/run$run.log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed ($(($(date +%s) - start)) s)"
    rm -f "$logs/run$run.log"
  else
    echo "run $run: FAILED ($(($(date +%s) - start)) s); see $logs/run$run.log"
    grep -E "\*\*\*(Failed|Exception|Timeout)|Not Run" "$logs/run$run.log" || true
    break
  fi
done
echo "$passed of $runs runs passed in a row, without a retry"
[ "$passed" -eq "$runs" ]
