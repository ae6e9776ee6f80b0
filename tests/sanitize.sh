#!/bin/bash
# The unit and process tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the package tests run on the real build).
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTYPRA_STATIC=OFF -DTYPRA_DOS=OFF -DTYPRA_WINDOWS=OFF \
	-DTYPRA_REQUIRE_TESTS=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE package
