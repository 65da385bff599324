#!/usr/bin/env bash
# vartab test over many cases, one at a time (-j 1) against many at once (-j N): the wall times
# and their ratio. Each case runs the test suite's ENDWORK model (tests/tool/run/ends.c), which
# works about X million steps before it returns, so that a case costs what a small model costs.
#
#   bash bench/vartab_test_parallel.sh [BUILD] [CASES] [X] [JOBS]
#
# BUILD is a build tree of the default preset (default build/default), CASES the number of
# cases (200), X the work of each (20), JOBS the -j of the parallel runs (the processors). The
# two are run in turn, three times each, and the medians are compared.
set -euo pipefail
build=$(cd "${1:-build/default}" && pwd)
cases=${2:-200}
work=${3:-20}
jobs=${4:-$(nproc)}
tool=$build/tools/vartab
model=$build/tests/ends_model.so
[ -x "$tool" ] && [ -f "$model" ] || { echo "build $build first (vartab, ends_model)" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for k in $(seq 1 "$cases"); do
  printf '{"run": {"model": "%s", "config": "ENDCFG", "routine": "ENDWORK"}, "values": {"X": %s}}\n' \
    "$model" "$work" > "$dir/case$k.json"
done

seconds() { # the wall time of vartab test -j $1 over the cases
  local start end
  start=$(date +%s.%N)
  "$tool" test "$dir" -j "$1" > "$dir/out.txt" || { cat "$dir/out.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

serial=() parallel=()
for round in 1 2 3; do
  serial+=("$(seconds 1)")
  parallel+=("$(seconds "$jobs")")
done
s=$(median "${serial[@]}") p=$(median "${parallel[@]}")
printf 'cases %d, work %s, processors %d, load %s\n' "$cases" "$work" "$(nproc)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf -- '-j 1:  %.2f s (%s)\n' "$s" "${serial[*]}"
printf -- '-j %d: %.2f s (%s)\n' "$jobs" "$p" "${parallel[*]}"
printf 'ratio: %.3f (1/%d = %.3f)\n' "$(echo "$p / $s" | bc -l)" "$jobs" "$(echo "1 / $jobs" | bc -l)"
