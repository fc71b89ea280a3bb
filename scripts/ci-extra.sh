#!/usr/bin/env bash
# What CI runs after ./test.sh: the tree built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, the preset "asan") and its tests, then each libFuzzer target for a short time.
#   scripts/ci-extra.sh [asan|shuffled|fuzz]     all three when nothing is named
# QVR_FUZZ_SECONDS sets the time of each fuzzer (default 30).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
qvr_install_packages
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(asan shuffled fuzz)

# Tests that start LibreOffice are left out: the label "office" (office_tests, bench_printing_runs),
# the suites of printing_tests (one LibreOffice for the whole program; a label given to its
# discovered tests is lost to the list in their ENVIRONMENT) and the two page tests that write a
# workbook through it. UBSan's vptr
# check refuses the proxies of LibreOffice's C++ bridge, whose vtables are made at run time; the
# normal build runs these tests. The fault-injection sweeps (FaultInjection) run thousands of
# actions each and take minutes in the normal build, which runs them; here they would take
# several times as long.
without_office='^((AchievementsChild|AchievementsHeading|AchievementsTabTest|BatchPrint|CandidateList|DocumentFileName|ExcelReportCells|FlatTextFill|NominationDocuments|OfficeLifetime|OfficeLifetimeBatch|OfficeTemporarySpace|PrintPages|PrintTemplates|FaultInjection)\..*|ExchangePagesTest\.AfterAnImportTheFindingsAreToldAndSavedAsAWorkbook|StatisticsPageTest\.ExportWritesAPdfOfThePageAndAWorkbookOfItsTables)$'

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

# The test programs without LibreOffice, each run whole in a shuffled order and twice over: a
# test that leans on what an earlier one left, or that cannot run twice in one process, fails.
run_shuffled() {
  # The longest first, so that the others run beside it.
  local programs=(exchange_tests candidate_page_tests core_tests engine_tests data_module_tests candidate_tests
    selection_tests statistics_tests checks_tests widget_tests shell_tests selection_page_tests
    exchange_page_tests statistics_page_tests)
  local skip="-ExchangePagesTest.AfterAnImportTheFindingsAreToldAndSavedAsAWorkbook:StatisticsPageTest.ExportWritesAPdfOfThePageAndAWorkbookOfItsTables"
  export ASAN_OPTIONS="detect_leaks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export QT_QPA_PLATFORM=offscreen
  mkdir -p build-asan/shuffled
  printf '%s\n' "${programs[@]}" | xargs -P 3 -I{} sh -c \
    "build-asan/bin/{} --gtest_shuffle --gtest_repeat=2 --gtest_brief=1 --gtest_filter='$skip' > build-asan/shuffled/{}.log 2>&1 || { tail -n 60 build-asan/shuffled/{}.log >&2; echo 'FAIL: {} shuffled' >&2; exit 255; }"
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
    shuffled) run_shuffled ;;
    fuzz) run_fuzz ;;
    *) echo "usage: scripts/ci-extra.sh [asan|shuffled|fuzz]" >&2; exit 2 ;;
  esac
done
