#!/usr/bin/env bash
# What CI runs after ./test.sh: the tree built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, the preset "asan") and its tests, then each libFuzzer target for a short time.
#   scripts/ci-extra.sh [asan|fuzz]     both when nothing is named
# QVR_FUZZ_SECONDS sets the time of each fuzzer (default 30).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
qvr_install_packages
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(asan fuzz)

# Tests that start LibreOffice are left out: the label "office" (office_tests, bench_printing_runs),
# the suites of printing_tests (one LibreOffice for the whole program; a label given to its
# discovered tests is lost to the list in their ENVIRONMENT) and the two page tests that write a
# workbook through it. UBSan's vptr
# check refuses the proxies of LibreOffice's C++ bridge, whose vtables are made at run time; the
# normal build runs these tests.
without_office='^((AchievementsChild|AchievementsHeading|AchievementsTabTest|BatchPrint|CandidateList|DocumentFileName|FlatTextFill|NominationDocuments|OfficeLifetime|OfficeLifetimeBatch|PrintPages|PrintTemplates)\..*|ExchangePagesTest\.AfterAnImportTheFindingsAreToldAndSavedAsAWorkbook|StatisticsPageTest\.ExportWritesAPdfOfThePageAndAWorkbookOfItsTables)$'

run_asan() {
  cmake --preset asan > /dev/null
  cmake --build build-asan -j "${QVR_JOBS:-$(nproc)}"
  # Every report fails its test. Debian's Qt and SQLCipher are not instrumented, and LeakSanitizer
  # finds nothing of theirs to suppress.
  export ASAN_OPTIONS="detect_leaks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export QT_QPA_PLATFORM=offscreen
  (cd build-asan && ctest --output-on-failure -j 2 -LE office -E "$without_office")
}

run_fuzz() {
  local target status log
  mkdir -p build-fuzz
  for target in $(scripts/fuzz.sh list); do
    log="build-fuzz/$target.log"
    status=0
    scripts/fuzz.sh "$target" "${QVR_FUZZ_SECONDS:-30}" > "$log" 2>&1 || status=$?
    echo "$target: $(grep -Eo '^Done [0-9]+ runs in [0-9]+ second\(s\)' "$log" || echo 'did not finish')"
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$log" >&2
      echo "FAIL: $target (status $status; the input is in build-fuzz/findings/)" >&2
      exit 1
    fi
  done
}

for part in "${parts[@]}"; do
  case "$part" in
    asan) run_asan ;;
    fuzz) run_fuzz ;;
    *) echo "usage: scripts/ci-extra.sh [asan|fuzz]" >&2; exit 2 ;;
  esac
done
