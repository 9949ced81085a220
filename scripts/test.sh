#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kestrel and runs all tests twice:
# in the normal build and in a build with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

# The options are given in full: demo.sh configures the same folder without tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKESTREL_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON -DBUILD_TESTING=ON -DKESTREL_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The ID3v2 loading fuzzer (libFuzzer, clang) for a bounded time, seeded with
# the tag fixtures that the tests build.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_FUZZ=ON \
  -DBUILD_TESTING=OFF -DKESTREL_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target load_frames_fuzz
rm -rf build-fuzz/seeds && mkdir -p build-fuzz/corpus
KESTREL_FUZZ_SEED_DIR=build-fuzz/seeds build/tests/kestrel_tests --gtest_filter=FramesTest.FuzzSeedsLoad
build-fuzz/fuzz/load_frames_fuzz -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/ build-fuzz/corpus build-fuzz/seeds

# The update-path fuzzer (read, set the title, update, read again) for a
# bounded time, seeded with the tag fixtures of the tests and, where the
# folder is there, the test files of other tag libraries (libFuzzer reads
# seed folders recursively; they are read where they lie).
cmake --build build-fuzz -j"$jobs" --target update_path_fuzz
rm -rf build-fuzz/update-seeds && mkdir -p build-fuzz/update-seeds build-fuzz/update-corpus
KESTREL_FUZZ_SEED_DIR=build-fuzz/update-seeds build/tests/kestrel_tests \
  --gtest_filter='FramesTest.FuzzSeedsLoad:ByteBuiltTagSeeds.*'
peers=()
if [ -d ../shared/peer-files ]; then peers=(../shared/peer-files); fi
build-fuzz/fuzz/update_path_fuzz -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/update- build-fuzz/update-corpus build-fuzz/update-seeds "${peers[@]}"
