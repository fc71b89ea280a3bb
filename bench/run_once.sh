#!/bin/bash
# Runs a benchmark once, small, for the tests: it fails unless the benchmark ends well and
# prints a numeric ratio, and one on a line for each phase named. Its figures mean nothing.
# Usage: run_once.sh BENCHMARK "ARGUMENTS" [PHASE...]
benchmark=$1
arguments=$2
shift 2
# shellcheck disable=SC2086 # the arguments are words
output=$("$benchmark" $arguments 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
    echo "the benchmark ended with status $status" >&2
    exit 1
fi
if ! grep -Eq 'ratio [0-9]+(\.[0-9]+)?' <<<"$output"; then
    echo "the benchmark printed no ratio" >&2
    exit 1
fi
for phase in "$@"; do
    if ! grep -F -- "$phase" <<<"$output" | grep -Eq 'ratio [0-9]+(\.[0-9]+)?'; then
        echo "the benchmark printed no ratio for: $phase" >&2
        exit 1
    fi
done
