#!/usr/bin/env bash
# Builds one libFuzzer target of fuzz/ in build-fuzz/ (clang-14, ASan, UBSan) and runs it:
#   scripts/fuzz.sh TARGET SECONDS      e.g. scripts/fuzz.sh fuzz_exchange_import 60
#   scripts/fuzz.sh list                the targets
# New inputs go to build-fuzz/corpus/TARGET (fuzz/corpus/TARGET, the committed seeds, is only
# read); a crashing input is kept as build-fuzz/findings/TARGET-crash-…, and the exit status
# is then not 0. Replaying one: build-fuzz/bin/TARGET FILE.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=(fuzz_value_checks fuzz_filter_expression fuzz_flat_text_fill fuzz_exchange_import)

if [ "${1:-}" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ $# -ne 2 ] || ! [[ " ${targets[*]} " == *" $1 "* ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (TARGET: ${targets[*]})" >&2
  exit 2
fi
target="$1"
seconds="$2"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cd "$root"
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake --preset fuzz > /dev/null
fi
cmake --build build-fuzz -j "${QVR_JOBS:-4}" --target "$target" > build-fuzz/build-"$target".log 2>&1 || {
  cat build-fuzz/build-"$target".log >&2
  exit 1
}
rm -f build-fuzz/build-"$target".log

corpus="build-fuzz/corpus/$target"
findings="build-fuzz/findings"
mkdir -p "$corpus" "$findings"
options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
         -artifact_prefix="$findings/$target-")
if [ -f "fuzz/dict/$target.dict" ]; then
  options+=(-dict="fuzz/dict/$target.dict")
fi
# Files of the runs (the exchange target's databases) stay in a folder of their own.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
TMPDIR="$work" "build-fuzz/bin/$target" "${options[@]}" "$corpus" "fuzz/corpus/$target"
