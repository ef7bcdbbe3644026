// The help document's reader over double-byte text, at growing sizes: its time must grow in proportion to
// the input, whatever mix of characters, cut-short characters and control words the input holds.

#include "platform/CodePageConverter.h"
#include "rtf/RtfReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// One stretch of a Japanese document: characters as \'hh pairs and raw bytes, a \u with its two-byte
// fallback, a lead byte cut short by a control word, a brace and a line end.
constexpr std::string_view kPiece = "\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'83w\\'83\\'8b\\'83v "
                                    "\x93\xfa\x8c\xea \\uc2\\u26085\\'93\\'fa \\'93\\b x\\b0 {\\'81}\\'b1\\par\r\n";

std::string Document(std::size_t size) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 \\'96\\'be\\'92\\'a9;}}\\f0 ";
    while (rtf.size() < size)
        rtf += kPiece;
    rtf += "}";
    return rtf;
}

void ReadDoubleByteDocument(benchmark::State& state) {
    const std::string rtf = Document(static_cast<std::size_t>(state.range(0)));
    platform::CodePageConverter converter;
    const auto decode = [&converter](int codePage, std::string_view character) {
        return converter.Decode(codePage, character);
    };
    for (auto _ : state) {
        const rtf::Document doc = rtf::ReadDocument(rtf, decode);
        benchmark::DoNotOptimize(doc.m_aParagraphs.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rtf.size()));
    state.SetComplexityN(static_cast<std::int64_t>(rtf.size()));
}

} // namespace

BENCHMARK(ReadDoubleByteDocument)
    ->ArgName("bytes")
    ->RangeMultiplier(8)
    ->Range(16 << 10, 1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
