#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer in build-asan/ and runs every
# test with leak detection; extra arguments go to ctest (e.g. -R DBGridTest). Not run
# by CI: a whole run takes several minutes. A leak or a bad access fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh --tests
flags="-fsanitize=address -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address >/dev/null
cmake --build build-asan --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt is built without frame pointers; the slow unwinder still gives a leak's whole stack.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
