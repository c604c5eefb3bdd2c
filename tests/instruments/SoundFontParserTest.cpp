/*
 * Checks how SoundFont bytes become presets and regions, using installed fonts, damaged copies of
 * one of them and fonts built in memory. Each test parses a byte array and reads the resulting
 * engine's public data, or expects a null result, in several cases with a reason. Damage to the
 * structure must lead to refusal, while sample positions that point outside the data are clamped.
 * The built fonts put generators at instrument and preset level, so that conversion, merging,
 * limits and zone inheritance can be followed number by number.
 */
#include "instruments/soundfont/SoundFontEngine.h"
#include "Sf2Builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tq
{
namespace
{

using B = test::Sf2Builder;

const char* const timPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const fluidPath = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Returns an empty vector when the file cannot be opened; callers assert on that before parsing.
std::vector<std::uint8_t> readFile(const char* path)
{
    // Opening at the end makes tellg() give the file size; the seek back to 0 is needed before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::unique_ptr<SoundFontEngine> parse(const std::vector<std::uint8_t>& bytes, std::string* reason = nullptr)
{
    return SoundFontEngine::loadSoundFont(bytes.data(), bytes.size(), reason);
}

// Returns the first match or null. The pointer refers into the engine and is valid only as long as
// that lives.
const SoundFontPreset* findPreset(const SoundFontEngine& e, int bank, int number)
{
    for (const auto& p : e.presets)
        if (p.bank == bank && p.preset == number)
            return &p;
    return nullptr;
}

// One instrument over one sample, reached by one preset; generators per level.
B simpleFont(std::vector<B::Gen> instGens, std::vector<B::Gen> presetGens = {})
{
    B b;
    b.samples.push_back(B::sine("s", 441, 4000, 69));
    // Added after the caller's generators because the sample index closes an instrument zone, as
    // the instrument index closes a preset zone.
    instGens.push_back(B::gen(53, 0));
    b.instruments.push_back({"i", {B::Zone{instGens}}});
    presetGens.push_back(B::gen(41, 0));
    b.presets.push_back({"p", 0, 0, {B::Zone{presetGens}}});
    return b;
}

// The reference points into the engine, which the caller must keep alive.
const SoundFontRegion& onlyRegion(const SoundFontEngine& e)
{
    EXPECT_EQ(e.presetCount, 1);
    EXPECT_EQ(e.presets[0].regionCount, 1);
    return e.presets[0].regions[0];
}

// ---------------------------------------------------------------------------------------------
// Real fonts

struct RealFont
{
    const char* path;
    int presetCount;
    int bank, number;
    const char* name;
};

class RealSoundFonts : public ::testing::TestWithParam<RealFont>
{
};

TEST_P(RealSoundFonts, ParsesPresetsAndRegionsStayInsideTheSamples)
{
    const auto& f = GetParam();
    const auto bytes = readFile(f.path);
    ASSERT_FALSE(bytes.empty()) << f.path << " missing: run scripts/setup.sh";
    std::string reason;
    auto e = parse(bytes, &reason);
    ASSERT_NE(e, nullptr) << reason;
    EXPECT_EQ(e->presetCount, f.presetCount);
    const SoundFontPreset* p = findPreset(*e, f.bank, f.number);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, f.name);
    // Neighbours must be in order of bank, then number; equal pairs are allowed, as a font may
    // hold duplicates.
    for (std::size_t i = 1; i < e->presets.size(); ++i)
    {
        const auto& a = e->presets[i - 1];
        const auto& b = e->presets[i];
        EXPECT_TRUE(a.bank < b.bank || (a.bank == b.bank && a.preset <= b.preset));
    }
    int regions = 0;
    for (const auto& preset : e->presets)
        for (const auto& r : preset.regions)
        {
            ++regions;
            // Together these checks keep playback inside the sample array: a region is never
            // empty, ends within the data, and its loop lies inside it. The loop end is inclusive,
            // hence strictly below the end.
            ASSERT_LT(r.offset, r.end);
            ASSERT_LE(r.end, static_cast<std::uint32_t>(e->sampleCount));
            ASSERT_GE(r.loopStart, r.offset);
            ASSERT_LT(r.loopEnd, r.end);
            ASSERT_GT(r.sampleRate, 0u);
        }
    EXPECT_GT(regions, f.presetCount);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealSoundFonts,
                         ::testing::Values(RealFont{timPath, 136, 0, 0, "Piano 1"},
                                           RealFont{timPath, 136, 128, 0, "Standard"},
                                           RealFont{fluidPath, 189, 0, 40, "Violin"},
                                           RealFont{fluidPath, 189, 0, 0, "Yamaha Grand Piano"}));

// ---------------------------------------------------------------------------------------------
// Damaged copies of a real font: each must be refused without reading out of bounds.

struct Damage
{
    const char* name;
    // Changes the bytes in place. Being a plain function pointer, it accepts only lambdas without
    // captures.
    void (*apply)(std::vector<std::uint8_t>&);
};

// Writes little-endian, as RIFF files store numbers: 0x7FFF becomes FF 7F.
void writeU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void writeU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    writeU16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    writeU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// Takes the offset of a chunk's body, as findChunk returns it. The size field is the 4 bytes just
// before it, after the 4-byte id. The cast keeps a top byte of 0x80 or more from being shifted
// into the sign bit.
std::uint32_t chunkSize(const std::vector<std::uint8_t>& b, std::size_t body)
{
    return b[body - 4] | (b[body - 3] << 8) | (b[body - 2] << 16) | (static_cast<std::uint32_t>(b[body - 1]) << 24);
}

// Each entry breaks one thing in an otherwise whole font. In riffSizeTooLarge the field should
// leave out the 8 bytes of the RIFF header, so writing the full file size claims 8 bytes too many.
const Damage damages[] = {
    {"truncatedHalf", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }},
    {"truncatedLastByte", [](std::vector<std::uint8_t>& b) { b.pop_back(); }},
    {"truncatedHeader", [](std::vector<std::uint8_t>& b) { b.resize(10); }},
    {"wrongFormType", [](std::vector<std::uint8_t>& b) { std::memcpy(b.data() + 8, "sfbx", 4); }},
    {"riffSizeTooLarge", [](std::vector<std::uint8_t>& b) { writeU32(b, 4, static_cast<std::uint32_t>(b.size())); }},
    {"pgenSizeNotWhole", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "pgen");
         // Generator records are 4 bytes, so a size 2 smaller cuts the last one in half.
         writeU32(b, at - 4, chunkSize(b, at) - 2);
     }},
    {"shdrSizeHuge", [](std::vector<std::uint8_t>& b) { writeU32(b, B::findChunk(b, "shdr") - 4, 0x7FFFFFF0u); }},
    {"presetBagOutOfRange", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "phdr");
         // Preset headers are 38 bytes and the last is the closing record. Its bag index at byte
         // 24 marks where the bags of the last real preset end.
         const auto last = at + chunkSize(b, at) - 38;
         writeU16(b, last + 24, 0xFFFF);
     }},
    {"instrumentIndexOutOfRange", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "pgen");
         // Steps through 4-byte records, a 2-byte operator and a 2-byte amount, to the first one
         // naming an instrument. One bad index is enough, so it stops there.
         for (std::size_t i = at; i + 4 <= at + chunkSize(b, at); i += 4)
             if (b[i] == 41 && b[i + 1] == 0)
             {
                 writeU16(b, i + 2, 0x7FFF);
                 return;
             }
     }},
    {"sampleIndexOutOfRange", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "igen");
         // The same walk through the instrument generators, looking for the first sample index.
         for (std::size_t i = at; i + 4 <= at + chunkSize(b, at); i += 4)
             if (b[i] == 53 && b[i + 1] == 0)
             {
                 writeU16(b, i + 2, 0xFFFF);
                 return;
             }
     }},
    {"generatorIndexOutOfRange", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "ibag");
         // A bag record holds a generator index and a modulator index, 2 bytes each. Size minus 4
         // is the generator index of the closing record.
         writeU16(b, at + chunkSize(b, at) - 4, 0xFFFF);
     }},
    {"bagsOutOfOrder", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "pbag");
         // Raises the second bag's generator index above that of the third, so the second bag
         // would end before it starts.
         writeU16(b, at + 4, 0xFFF0);
     }},
    {"modulatorIndexOutOfRange", [](std::vector<std::uint8_t>& b) {
         const auto at = B::findChunk(b, "pbag");
         // The last 2 bytes are the closing record's modulator index.
         writeU16(b, at + chunkSize(b, at) - 2, 0xFFFF);
     }},
    {"missingSampleChunk", [](std::vector<std::uint8_t>& b) { std::memcpy(b.data() + B::findChunk(b, "smpl") - 8, "smpX", 4); }},
    {"badIdByte", [](std::vector<std::uint8_t>& b) { b[0] = 0x10; }},
};

class DamagedSoundFont : public ::testing::TestWithParam<Damage>
{
protected:
    static const std::vector<std::uint8_t>& original()
    {
        // Read once and shared by all cases; each test damages its own copy.
        static const auto bytes = readFile(timPath);
        return bytes;
    }
};

TEST_P(DamagedSoundFont, IsRefusedWithAReason)
{
    ASSERT_FALSE(original().empty());
    auto bytes = original();
    GetParam().apply(bytes);
    // Guards the test itself: a damage that found nothing to change would otherwise leave a good
    // font, and the failure below would mislead.
    ASSERT_NE(bytes, original());
    std::string reason;
    EXPECT_EQ(parse(bytes, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

INSTANTIATE_TEST_SUITE_P(TimGM6mb, DamagedSoundFont, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundFontParser, SampleHeaderPointsPastTheDataAreClampedIntoIt)
{
    B b = simpleFont({B::gen(54, 1)});
    auto bytes = b.build();
    // In a sample header the name takes bytes 0 to 19, followed by four 32-bit values: start, end,
    // loop start and loop end.
    const auto shdr = B::findChunk(bytes, "shdr");
    writeU32(bytes, shdr + 20, 0xFFFFFF00u);  // start
    writeU32(bytes, shdr + 24, 0xFFFFFFF0u);  // end
    writeU32(bytes, shdr + 28, 0xFFFFFFF8u);  // loop start
    writeU32(bytes, shdr + 32, 5);            // loop end before the start
    auto e = parse(bytes);
    ASSERT_NE(e, nullptr);
    const auto& r = onlyRegion(*e);
    // The exact clamped values are left open; what counts is that the region is not empty and that
    // the loop lies inside it.
    EXPECT_LT(r.offset, r.end);
    EXPECT_LE(r.end, static_cast<std::uint32_t>(e->sampleCount));
    EXPECT_GE(r.loopStart, r.offset);
    EXPECT_LT(r.loopEnd, r.end);
}

TEST(SoundFontParser, ZoneFanOutBeyondTheRegionLimitIsRefused)
{
    // 1100 preset zones over an instrument of 1000 zones: 1.1 million regions from a small file.
    B b;
    b.samples.push_back(B::sine("s", 441, 400, 69));
    B::Instrument inst{"i", {}};
    // The zones carry no key range, so every preset zone overlaps every instrument zone and the
    // counts multiply.
    for (int i = 0; i < 1000; ++i)
        inst.zones.push_back(B::Zone{{B::gen(53, 0)}});
    b.instruments.push_back(inst);
    B::Preset preset{"p", 0, 0, {}};
    for (int i = 0; i < 1100; ++i)
        preset.zones.push_back(B::Zone{{B::gen(41, 0)}});
    b.presets.push_back(preset);
    std::string reason;
    EXPECT_EQ(parse(b.build(), &reason), nullptr);
    // Matching the text shows that the region limit refused the font and not some other check.
    EXPECT_EQ(reason, "too many regions");
}

TEST(SoundFontParser, NegativeAddressOffsetsClampToTheSampleStart)
{
    // Generator 0 moves the start by single frames and generator 4 by steps of 32768: -30000 -
    // 163840 = -193840. The sum must stop at 0 and not wrap to a huge unsigned offset.
    auto e = parse(simpleFont({B::gen(0, -30000), B::gen(4, -5)}).build());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(onlyRegion(*e).offset, 0u);
}

// ---------------------------------------------------------------------------------------------
// Hand-made fonts: structure and generator arithmetic

TEST(SoundFontParser, FormTypeAndFirstByteDecide)
{
    auto bytes = simpleFont({}).build();
    EXPECT_NE(parse(bytes), nullptr);
    auto other = bytes;
    std::memcpy(other.data() + 8, "sfbq", 4);
    EXPECT_EQ(parse(other), nullptr);
    other = bytes;
    // Another first byte, with the rest of the file intact, is enough for refusal.
    other[0] = 32;
    EXPECT_EQ(parse(other), nullptr);
}

TEST(SoundFontParser, PresetsSortByBankThenNumberAndKeepFileOrderOnTies)
{
    B b = simpleFont({});
    // The fields are name, number, bank. As bank:number the list reads 128:0, 0:5, 0:0, 0:0, 0:1,
    // so sorting must bring the two ties to the front in their file order and the drums to the
    // end.
    b.presets = {{"drums", 0, 128, {B::Zone{{B::gen(41, 0)}}}},
                 {"second", 5, 0, {B::Zone{{B::gen(41, 0)}}}},
                 {"tieA", 0, 0, {B::Zone{{B::gen(41, 0)}}}},
                 {"tieB", 0, 0, {B::Zone{{B::gen(41, 0)}}}},
                 {"abcdefghijklmnopqrstuvwxyz", 1, 0, {B::Zone{{B::gen(41, 0)}}}}};
    auto e = parse(b.build());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->presetCount, 5);
    EXPECT_STREQ(e->presets[0].name, "tieA");
    EXPECT_STREQ(e->presets[1].name, "tieB");
    EXPECT_STREQ(e->presets[2].name, "abcdefghijklmnopqrs");  // 19 characters kept
    EXPECT_STREQ(e->presets[3].name, "second");
    EXPECT_STREQ(e->presets[4].name, "drums");
}

TEST(SoundFontParser, KeyRangesIntersectBetweenPresetAndInstrumentZones)
{
    auto e = parse(simpleFont({B::range(43, 48, 64)}, {B::range(43, 60, 72)}).build());
    ASSERT_NE(e, nullptr);
    const auto& r = onlyRegion(*e);
    // 48..64 and 60..72 share 60..64: the higher of the low keys and the lower of the high keys.
    EXPECT_EQ(r.loKey, 60);
    EXPECT_EQ(r.hiKey, 64);
}

TEST(SoundFontParser, ZonesWithoutOverlapMakeNoRegion)
{
    auto e = parse(simpleFont({B::range(43, 0, 40)}, {B::range(43, 60, 72)}).build());
    ASSERT_NE(e, nullptr);
    // 0..40 and 60..72 share no key. The font still loads, and the preset stays in the list with
    // no regions.
    EXPECT_EQ(e->presets[0].regionCount, 0);
}

struct GenCase
{
    const char* name;
    std::vector<B::Gen> inst, preset;
    // Picks the merged value to compare, converted to float so that integer fields fit the same
    // table.
    float (*field)(const SoundFontRegion&);
    float expected;
};

class GeneratorMerge : public ::testing::TestWithParam<GenCase>
{
};

TEST_P(GeneratorMerge, ConvertsAndClamps)
{
    const auto& c = GetParam();
    auto e = parse(simpleFont(c.inst, c.preset).build());
    ASSERT_NE(e, nullptr);
    // The tolerance is 0.0001 for small values and grows with larger ones: 1500 may be off by
    // 0.15.
    EXPECT_NEAR(c.field(onlyRegion(*e)), c.expected, 1e-4f * std::max(1.0f, std::abs(c.expected)));
}

// Instrument and preset amounts are added, converted, then limited: pan 500 + 500 gives 0.5, not
// 1. Attenuation is scaled by 0.01 and stops at 14.4. Volume sustain 60 is 6 dB down, 10^-0.3, and
// 1000 counts as silence. Times are 2^(timecents / 1200): 1200 gives 2 s, and a preset amount of
// -1200 halves 1 s to 0.5 s. A hold that depends on the key stays in timecents, as its length is
// not known until a note supplies the key. Loop mode 3 is stored as 2.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneratorMerge,
    ::testing::Values(
        GenCase{"attenuation960", {B::gen(48, 960)}, {}, [](const SoundFontRegion& r) { return r.attenuation; }, 9.6f},
        GenCase{"attenuation2000", {B::gen(48, 2000)}, {}, [](const SoundFontRegion& r) { return r.attenuation; }, 14.4f},
        GenCase{"panLeft", {B::gen(17, -500)}, {}, [](const SoundFontRegion& r) { return r.pan; }, -0.5f},
        GenCase{"panSumClamped", {B::gen(17, 500)}, {B::gen(17, 500)}, [](const SoundFontRegion& r) { return r.pan; }, 0.5f},
        GenCase{"sustainVol1000", {B::gen(37, 1000)}, {}, [](const SoundFontRegion& r) { return r.ampEnv.sustain; }, 0.0f},
        GenCase{"sustainVol60", {B::gen(37, 60)}, {}, [](const SoundFontRegion& r) { return r.ampEnv.sustain; },
                std::pow(10.0f, -0.3f)},
        GenCase{"sustainMod250", {B::gen(29, 250)}, {}, [](const SoundFontRegion& r) { return r.modEnv.sustain; }, 0.75f},
        GenCase{"attack1200", {B::gen(34, 1200)}, {}, [](const SoundFontRegion& r) { return r.ampEnv.attack; }, 2.0f},
        GenCase{"attackPresetRelative", {B::gen(34, 0)}, {B::gen(34, -1200)}, [](const SoundFontRegion& r) { return r.ampEnv.attack; },
                0.5f},
        GenCase{"attackDefaultZero", {}, {}, [](const SoundFontRegion& r) { return r.ampEnv.attack; }, 0.0f},
        GenCase{"holdKeyedStaysTimecents", {B::gen(35, -1200), B::gen(39, 100)}, {},
                [](const SoundFontRegion& r) { return r.ampEnv.hold; }, -1200.0f},
        GenCase{"filterFcClamp", {B::gen(8, 500)}, {}, [](const SoundFontRegion& r) { return float(r.filterFc); }, 1500.0f},
        GenCase{"coarseTuneSums", {B::gen(51, 3)}, {B::gen(51, 2)}, [](const SoundFontRegion& r) { return float(r.transpose); }, 5.0f},
        GenCase{"fineTunePlusCorrection", {B::gen(52, 10)}, {}, [](const SoundFontRegion& r) { return float(r.tune); }, 10.0f},
        GenCase{"rootKeyFromHeader", {}, {}, [](const SoundFontRegion& r) { return float(r.keyCenter); }, 69.0f},
        GenCase{"overridingRootKey", {B::gen(58, 40)}, {}, [](const SoundFontRegion& r) { return float(r.keyCenter); }, 40.0f},
        GenCase{"scaleTuning", {B::gen(56, 50)}, {}, [](const SoundFontRegion& r) { return float(r.keyTrack); }, 50.0f},
        GenCase{"loopMode3", {B::gen(54, 3)}, {}, [](const SoundFontRegion& r) { return float(r.loopMode); }, 2.0f},
        GenCase{"exclusiveClass", {B::gen(57, 7)}, {}, [](const SoundFontRegion& r) { return float(r.group); }, 7.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundFontParser, SampleHeaderSetsLoopEndInclusiveAndEndPastLastFrame)
{
    auto e = parse(simpleFont({B::gen(54, 1)}).build());
    ASSERT_NE(e, nullptr);
    const auto& r = onlyRegion(*e);
    // The sine sample: 4000 frames at 0, loop 200..(100 x 38) exclusive.
    EXPECT_EQ(r.offset, 0u);
    // One more than the 4000 frames of the sample.
    EXPECT_EQ(r.end, 4001u);
    EXPECT_EQ(r.loopStart, 200u);
    // The header's loop end of 3800 is exclusive and is stored as the last frame inside the loop.
    // 200..3799 holds 36 whole periods of 100 frames.
    EXPECT_EQ(r.loopEnd, 3799u);
    EXPECT_EQ(r.sampleRate, 44100u);
}

TEST(SoundFontParser, GlobalZonesApplyToTheFollowingZones)
{
    B b;
    b.samples.push_back(B::sine("s", 441, 4000, 69));
    // The first zone names no sample, which makes it global: its attenuation becomes the default
    // for the zones after it. The preset's first zone, without an instrument, works the same way.
    b.instruments.push_back({"i", {B::Zone{{B::gen(48, 100)}}, B::Zone{{B::range(43, 0, 59), B::gen(53, 0)}},
                                   B::Zone{{B::range(43, 60, 127), B::gen(48, 300), B::gen(53, 0)}}}});
    b.presets.push_back({"p", 0, 0, {B::Zone{{B::gen(51, 1)}}, B::Zone{{B::gen(41, 0)}}}});
    auto e = parse(b.build());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->presets[0].regionCount, 2);
    EXPECT_NEAR(e->presets[0].regions[0].attenuation, 1.0f, 1e-5f);
    // The zone's own 300 replaces the global 100. Adding them would give 4.0.
    EXPECT_NEAR(e->presets[0].regions[1].attenuation, 3.0f, 1e-5f);
    EXPECT_EQ(e->presets[0].regions[0].transpose, 1);
}

TEST(SoundFontParser, SamplesBecomeFloatsScaledBy32767)
{
    B b = simpleFont({});
    // The lowest 16-bit value lands slightly below -1, at about -1.00003, because the divisor is
    // 32767; the highest becomes exactly 1.
    b.samples[0].data[0] = -32768;
    b.samples[0].data[1] = 32767;
    b.samples[0].data[2] = -16384;
    auto e = parse(b.build());
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->samples[0], -32768.0f / 32767.0f);
    EXPECT_FLOAT_EQ(e->samples[1], 1.0f);
    EXPECT_FLOAT_EQ(e->samples[2], -16384.0f / 32767.0f);
}

}  // namespace
}  // namespace tq
