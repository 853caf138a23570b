#!/usr/bin/env bash
# Builds the app, its tools and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-asan/, kept apart from build/) and runs the unit and integration tests under them
# with leak checks on. Any report fails the run. Not part of scripts/test.sh: it takes about
# three times as long.
#   scripts/sanitize.sh [ctest arguments, e.g. -R Preferences]
# Leaks of the libraries beneath the app that are no fault of ours are listed, each with its
# reason, in scripts/sanitize.supp (leaks) and scripts/sanitize-asan.supp (other reports).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${RAVO_ASAN_BUILD_DIR:-$top/build-asan}
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0:suppressions=$top/scripts/sanitize-asan.supp"
export LSAN_OPTIONS="suppressions=$top/scripts/sanitize.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The options hold for the build too: it lists each test program's cases by running it.
RAVO_BUILD_DIR=$build RAVO_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  "$top/scripts/build.sh"
# The fuzz entry builds its own sanitized targets with clang: fuzz/run.sh runs them.
# Detached tasks still running when a test program ends are let run out first (see
# settleDetachedTasks in src/util/spawn.h), so that a leak report means a wait nobody ends.
net="$top/scripts/in_private_network.sh"
status=0
"$net" ctest --test-dir "$build" --output-on-failure -j4 -L 'unit|integration' -LE qml \
  -E '^proxy_fuzz_quick$' "$@" || status=$?
# The Qt Quick programs with full allocation stacks: their suppressions name Qt Quick's frames,
# which the fast unwinder does not reach through Qt's libraries (built without frame pointers).
# 16 frames reach them in every report seen; a deeper one is reported, never hidden. It makes
# these programs about twice as slow.
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0:malloc_context_size=16" \
  "$net" ctest --test-dir "$build" --output-on-failure -j4 -L qml "$@" || status=$?
exit $status
