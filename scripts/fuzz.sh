#!/usr/bin/env bash
# Builds the SoundFont parser's libFuzzer target with clang (ASan + UBSan) and runs it for a
# bounded time. Usage: fuzz.sh [seconds]   (default 45)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
out="build/fuzz"
mkdir -p "$out/corpus"
CXX="${FUZZ_CXX:-clang++}"
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc)
srcs=(src/instruments/soundfont/SoundFontParser.cpp src/instruments/soundfont/SoundFontEngine.cpp
      src/instruments/soundfont/SoundFontCrossfade.cpp)
"$CXX" "${flags[@]}" tests/fuzz/SoundFontParserFuzz.cpp "${srcs[@]}" -o "$out/sf2_parser_fuzz"
"$CXX" -std=c++17 -O1 tests/fuzz/MakeSeed.cpp -o "$out/make_seed"
"$out/make_seed" "$out/corpus/seed.sf2"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$out/sf2_parser_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 "$out/corpus" 2>"$out/fuzz.log" || { tail -60 "$out/fuzz.log"; echo "fuzz: FAILED"; exit 1; }
grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$out/fuzz.log" | tail -2 || true
echo "fuzz: sf2 parser ran ${seconds}s without a finding"
