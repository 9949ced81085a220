#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kestrel and runs all tests twice:
# in the normal build and in a build with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

# The options are given in full: demo.sh configures the same folder without tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKESTREL_BENCH=ON -DKESTREL_PYTHON=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON -DBUILD_TESTING=ON -DKESTREL_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The libFuzzer targets (clang) for a bounded time each, seeded with the tag
# fixtures that the tests build and the heads of the peer files (when the
# folder is there): the tag parser down to the fields, the round trip of
# unchanged frames, the loading and saving of frames through files, and a
# client's whole path (read, set the title, update, read again), the MPEG
# analysis alone and with the tags, the APEv2 and Lyrics3 readers with an
# APEv2 edit, the code page detector, and the chapters and synced lyrics of
# a tag in memory with an update rendered, beside the chapter list and LRC
# parsers.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_FUZZ=ON \
  -DBUILD_TESTING=OFF -DKESTREL_BENCH=OFF
fuzzers=(parse_tag_fuzz round_trip_fuzz load_frames_fuzz update_path_fuzz mpeg_info_fuzz trailing_tags_fuzz
  detect_code_page_fuzz chapters_lyrics_fuzz)
cmake --build build-fuzz -j"$jobs" --target "${fuzzers[@]}"
rm -rf build-fuzz/seeds && mkdir -p build-fuzz/seeds
KESTREL_FUZZ_SEED_DIR=build-fuzz/seeds build/tests/kestrel_tests --gtest_filter='FramesTest.FuzzSeedsLoad:ByteBuiltTagSeeds.*:MpegFuzzSeeds.*:ChaptersFuzzSeeds.*'
if [ -d ../shared/peer-files ]; then
  n=0
  find ../shared/peer-files -type f -size -4M | while read -r f; do
    n=$((n + 1)); head -c 65536 "$f" > "build-fuzz/seeds/peer-$n"
    # The blocks at the end of the file (APEv2, Lyrics3) for trailing_tags_fuzz.
    if grep -qa -e APETAGEX -e LYRICS "$f"; then tail -c 16384 "$f" > "build-fuzz/seeds/peer-tail-$n"; fi
  done
fi
for fuzzer in "${fuzzers[@]}"; do
  mkdir -p "build-fuzz/corpus-$fuzzer"
  build-fuzz/fuzz/"$fuzzer" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/"$fuzzer"- build-fuzz/corpus-"$fuzzer" build-fuzz/seeds
done
