#!/usr/bin/env bash
# Runs every fuzz target of build directory $1 for $2 seconds each, $3 at a
# time, on a copy of its seed corpus in a scratch directory; prints each
# target's executions and coverage and fails when any target found a fault.
set -uo pipefail
build=$1 seconds=$2 parallel=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/corvane-fuzz-run-XXXXXX)
export build seconds root work

one() {
  local fuzzer=$1 name
  name=$(basename "$fuzzer")
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp -R "$root/tests/fuzz/corpus/${name#fuzz_}/." "$dir/corpus/" 2>/dev/null
  # Inputs up to well past the largest file any reader takes (the load
  # buffer holds 6,180 bytes).
  (cd "$dir" && "$root/$build/$name" -max_total_time="$seconds" -max_len=16384 \
     -print_final_stats=1 -artifact_prefix="$dir/artifacts/" corpus >log 2>&1)
  local rc=$?
  local last execs
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  printf '%-22s execs %-10s %s %s\n' "$name" "${execs:-?}" \
    "$(grep -oE 'cov: [0-9]+' <<<"$last")" "$(grep -oE 'ft: [0-9]+' <<<"$last")"
  if ((rc != 0)); then
    echo "$name: FAULT (exit $rc), input kept in $dir/artifacts:"
    grep -E 'check failed|ERROR|SUMMARY' "$dir/log" | head -n 5
    return 1
  fi
}
export -f one

ls "$root/$build"/fuzz_* | xargs -P "$parallel" -I{} bash -c 'one "$@"' _ {}
status=$?
if ((status == 0)); then
  rm -rf "$work"
  echo "fuzz: all targets ran clean"
else
  echo "fuzz: a target found a fault (see $work)"
fi
exit $((status != 0))
