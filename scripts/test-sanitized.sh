#!/usr/bin/env bash
# Builds Dynast and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in ./build-asan and runs every test there on the
# offscreen platform through CTest. The first report of either sanitizer ends
# the test program with an error, so any report fails the run. Leaks that Qt
# and the system libraries keep on purpose are suppressed by
# scripts/lsan-suppressions.txt; leaks in Dynast's own code are never.
#
#   DYNAST_ASAN_BUILD  build folder (default: build-asan)
#   DYNAST_JOBS        parallel compile and test jobs (default: all cores)
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
dynast_install_missing

build="${DYNAST_ASAN_BUILD:-$DYNAST_ROOT/build-asan}"
jobs="${DYNAST_JOBS:-$(nproc)}"
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$DYNAST_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS="$sanitize" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
        -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
        -DDYNAST_BUILD_TOOLS=OFF
fi
cmake --build "$build" --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
# allocator_may_return_null: an allocation that cannot be met fails as it
# does without the sanitizer (std::bad_alloc), which the out-of-memory tests
# rely on, instead of ending the program.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$DYNAST_ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600
