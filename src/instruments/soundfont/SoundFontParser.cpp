// RIFF "sfbk" reader: chunk walk, the nine hydra tables, sample data to float, and the
// flattening of preset and instrument zones into ready-to-play regions. Nothing in the file is
// trusted: every table index is checked before use and every region is clamped into the
// sample data.

#include "instruments/soundfont/SoundFontEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <stdexcept>

namespace tq
{

// Position stays at or below size, so the subtraction cannot wrap. A read past the end returns
// fewer bytes, down to 0, and callers compare that count with what they asked for.
std::size_t SoundFontMemoryStream::read(void* dest, std::size_t n)
{
    const std::size_t count = std::min(n, size - position);
    // An empty read may come with null pointers, which memcpy does not allow even for zero bytes.
    if (count > 0)
        std::memcpy(dest, bytes + position, count);
    position += count;
    return count;
}

bool SoundFontMemoryStream::skip(std::size_t n)
{
    // Comparing with the bytes left, instead of adding n to position, keeps a huge n from
    // wrapping. On failure the position stays where it was.
    if (n > size - position)
        return false;
    position += n;
    return true;
}

namespace
{

// Little-endian readers that build the value byte by byte, so p needs no alignment and the host
// byte order plays no part. The caller must have checked that the bytes exist.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, because as an int a top byte of 0x80 or more would
    // run into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A header's zones are the bags from its bagIndex up to, but not including, the bagIndex of the
// next header. The last header therefore only closes the one before it.
struct PresetHeader
{
    char name[20];
    std::uint16_t preset, bank, bagIndex;
};
// One zone. Its generators run from genIndex up to the genIndex of the next bag, so the last bag
// of a table is only an end mark.
struct Bag
{
    std::uint16_t genIndex, modIndex;
};
struct Generator
{
    std::uint16_t oper;
    // The two bytes are either a low and a high bound, for key and velocity ranges, or one
    // little-endian number. Bytes 0x9C 0xFF read as -100 through amount() and as 65436 through
    // uamount().
    std::uint8_t lo, hi;
    std::int16_t amount() const { return static_cast<std::int16_t>(lo | (hi << 8)); }
    std::uint16_t uamount() const { return static_cast<std::uint16_t>(lo | (hi << 8)); }
};
struct Instrument
{
    char name[20];
    std::uint16_t bagIndex;
};
struct SampleHeader
{
    // Positions are indices into the sample data, not byte offsets. emit() adds the generator
    // offsets to them.
    std::uint32_t start, end, loopStart, loopEnd, sampleRate;
    std::uint8_t originalPitch;
    std::int8_t pitchCorrection;
};

// size + header is the whole length of the chunk in both forms, which is what the callers subtract
// from their remaining bytes. A LIST with a stored size of 100 gives 96 + 12, the same 108 bytes
// as 100 + 8.
struct ChunkHeader
{
    char id[4] = {};
    std::uint64_t size = 0;   // body size (list type excluded)
    std::uint64_t header = 0; // bytes consumed by the header (8, or 12 with a list type)
    bool wasRiff = false;

    bool is(const char* s) const { return std::memcmp(id, s, 4) == 0; }
};

// Bytes with the top bit set are refused whether char is signed or not, since they come out either
// negative or above 121. Zero and space are refused too.
bool idByteOk(char c) { return c >= 33 && c <= 121; }

bool readChunkHeader(SoundFontStream& in, ChunkHeader& h)
{
    std::uint8_t raw[8];
    if (in.read(raw, 8) != 8 || !idByteOk(static_cast<char>(raw[0])))
        return false;
    std::memcpy(h.id, raw, 4);
    h.size = u32(raw + 4);
    h.header = 8;
    // Has to be taken before the list type overwrites id below.
    h.wasRiff = h.is("RIFF");
    if (h.wasRiff || h.is("LIST"))
    {
        // The stored size includes the list type, so a size below 4 would wrap in the subtraction
        // that follows.
        if (h.size < 4 || in.read(h.id, 4) != 4 || !idByteOk(h.id[0]))
            return false;
        h.size -= 4;
        h.header = 12;
    }
    return true;
}

// Limit over all presets of one font together, checked after each counting pass and before memory
// for that preset's regions is reserved.
constexpr std::size_t maxRegions = std::size_t{1} << 20;

// Minimal record sizes of the tables.
constexpr std::size_t phdrSize = 38, bagSize = 4, modSize = 10, genSize = 4, instSize = 22,
                      shdrSize = 46;

// Holds the raw tables until the regions are built. The chunks may come in any order, so links
// between tables can only be checked once all of them are read.
struct Tables
{
    std::vector<PresetHeader> phdr;
    std::vector<Bag> pbag, ibag;
    std::vector<Generator> pgen, igen;
    std::size_t pmodCount = 0, imodCount = 0;
    std::vector<Instrument> inst;
    std::vector<SampleHeader> shdr;
    // Indexed like known[] in readPdta(). A table with zero records also counts as found.
    bool found[9] = {};
    std::vector<float> samples;
    bool haveSamples = false;
};

// Thrown by the readers and caught in loadSoundFont(). The reason is a string literal, so the
// pointer stays valid after the stack is unwound.
struct Failure
{
    const char* reason;
};

// The size must already be limited by the enclosing chunk, since the buffer is allocated before
// the read shows whether the bytes are there.
bool readTable(SoundFontStream& in, std::uint64_t size, std::size_t recordSize,
               std::vector<std::uint8_t>& raw)
{
    raw.resize(static_cast<std::size_t>(size));
    return in.read(raw.data(), raw.size()) == raw.size();
}

// Reads the tables from a pdta body of the given length. Each sub-chunk is charged against
// remaining with its header before the body is read, so a nested size cannot reach past its
// parent.
void readPdta(SoundFontStream& in, std::uint64_t remaining, Tables& t)
{
    std::vector<std::uint8_t> raw;
    while (remaining >= 8)
    {
        ChunkHeader h;
        if (!readChunkHeader(in, h))
            throw Failure{"bad chunk header in pdta"};
        // Stored sizes have 32 bits and the sum is made in 64, so it cannot wrap.
        if (h.wasRiff || h.size + h.header > remaining)
            throw Failure{"pdta sub-chunk does not fit"};
        remaining -= h.size + h.header;

        struct Known
        {
            const char* id;
            std::size_t rec;
        };
        static const Known known[9] = {{"phdr", phdrSize}, {"pbag", bagSize}, {"pmod", modSize},
                                       {"pgen", genSize},  {"inst", instSize}, {"ibag", bagSize},
                                       {"imod", modSize},  {"igen", genSize},  {"shdr", shdrSize}};
        int which = -1;
        // A known id whose size is not a whole number of records is skipped like an unknown chunk.
        // Unless a well-formed copy exists too, loadSoundFont() then reports the table as missing.
        // A repeated well-formed table replaces the earlier one.
        for (int k = 0; k < 9; ++k)
            if (h.is(known[k].id) && h.size % known[k].rec == 0)
                which = k;
        if (which < 0)
        {
            if (!in.skip(static_cast<std::size_t>(h.size)))
                throw Failure{"truncated chunk"};
            continue;
        }
        if (!readTable(in, h.size, known[which].rec, raw))
            throw Failure{"truncated table"};
        const std::size_t count = static_cast<std::size_t>(h.size) / known[which].rec;
        const std::uint8_t* p = raw.data();
        t.found[which] = true;
        switch (which)
        {
        case 0:
            t.phdr.resize(count);
            for (std::size_t i = 0; i < count; ++i, p += phdrSize)
            {
                std::memcpy(t.phdr[i].name, p, 20);
                // The name field may fill all 20 bytes without a terminator.
                t.phdr[i].name[19] = 0;
                t.phdr[i].preset = u16(p + 20);
                t.phdr[i].bank = u16(p + 22);
                t.phdr[i].bagIndex = u16(p + 24);
            }
            break;
        case 1:
        case 5:
        {
            auto& bags = which == 1 ? t.pbag : t.ibag;
            bags.resize(count);
            for (std::size_t i = 0; i < count; ++i, p += bagSize)
                bags[i] = {u16(p), u16(p + 2)};
            break;
        }
        // Modulators have no effect on the regions. Their number is kept only to check the
        // modIndex of the bags.
        case 2: t.pmodCount = count; break;
        case 6: t.imodCount = count; break;
        case 3:
        case 7:
        {
            auto& gens = which == 3 ? t.pgen : t.igen;
            gens.resize(count);
            for (std::size_t i = 0; i < count; ++i, p += genSize)
                gens[i] = {u16(p), p[2], p[3]};
            break;
        }
        case 4:
            t.inst.resize(count);
            for (std::size_t i = 0; i < count; ++i, p += instSize)
            {
                std::memcpy(t.inst[i].name, p, 20);
                t.inst[i].bagIndex = u16(p + 20);
            }
            break;
        case 8:
            t.shdr.resize(count);
            for (std::size_t i = 0; i < count; ++i, p += shdrSize)
            {
                auto& s = t.shdr[i];
                // The name in the first 20 bytes and the last 4 bytes of the record are not read.
                s.start = u32(p + 20);
                s.end = u32(p + 24);
                s.loopStart = u32(p + 28);
                s.loopEnd = u32(p + 32);
                s.sampleRate = u32(p + 36);
                s.originalPitch = p[40];
                s.pitchCorrection = static_cast<std::int8_t>(p[41]);
            }
            break;
        default: break;
        }
    }
    // Fewer than 8 bytes cannot hold a header. They are passed over so that the stream stands
    // exactly at the end of the list.
    if (remaining > 0 && !in.skip(static_cast<std::size_t>(remaining)))
        throw Failure{"truncated pdta"};
}

// Takes the first smpl chunk that holds at least one whole sample and skips everything else.
// haveSamples therefore means a sample count of 1 or more, which the clamps in emit() rely on.
void readSdta(SoundFontStream& in, std::uint64_t remaining, Tables& t)
{
    while (remaining >= 8)
    {
        ChunkHeader h;
        if (!readChunkHeader(in, h))
            throw Failure{"bad chunk header in sdta"};
        if (h.wasRiff || h.size + h.header > remaining)
            throw Failure{"sdta sub-chunk does not fit"};
        remaining -= h.size + h.header;
        if (h.is("smpl") && !t.haveSamples && h.size >= 2)
        {
            const std::size_t count = static_cast<std::size_t>(h.size / 2);
            // The engine keeps the count in a signed 32-bit integer.
            if (count > 0x7FFFFFFF)
                throw Failure{"sample chunk too large"};
            // Sized for floats, which is twice the length of the chunk. The 16-bit data goes into
            // the lower half, so no second buffer is needed.
            t.samples.resize(count);
            auto* bytes = reinterpret_cast<std::uint8_t*>(t.samples.data());
            if (in.read(bytes, count * 2) != count * 2)
                throw Failure{"truncated sample data"};
            // Convert in place from the last sample to the first: float i lies in bytes
            // 4i..4i+3, which only hold 16-bit samples at indices >= i.
            for (std::size_t i = count; i-- > 0;)
            {
                // The value is taken out before the store because source and destination overlap
                // at index 0. Sample 1 is read from bytes 2..3 and written to bytes 4..7, where
                // samples 2 and 3 have already been converted. 32767 becomes 1.0, and -32768 ends
                // slightly below -1.0.
                const float v = static_cast<float>(s16(bytes + 2 * i)) / 32767.0f;
                std::memcpy(bytes + 4 * i, &v, sizeof(float));
            }
            t.haveSamples = true;
            // With an odd size one byte of the body is still unread. It is already subtracted from
            // remaining, so it must be consumed or the next header would be read one byte early.
            if ((h.size & 1) != 0 && !in.skip(1))
                throw Failure{"truncated sample data"};
        }
        else if (!in.skip(static_cast<std::size_t>(h.size)))
            throw Failure{"truncated chunk"};
    }
    if (remaining > 0 && !in.skip(static_cast<std::size_t>(remaining)))
        throw Failure{"truncated sdta"};
}

// A region while it is being built: address offsets stay signed and wide until they are
// clamped into the sample data.
struct BuildRegion
{
    SoundFontRegion r;
    std::int64_t offset = 0, end = 0, loopStart = 0, loopEnd = 0;
};

// Start values of an instrument zone, which are absolute. A time of -12000 timecents becomes 0
// seconds in timecentsToSeconds(), and a key centre of -1 tells emit() to use the pitch from the
// sample header.
BuildRegion instrumentDefault()
{
    BuildRegion b;
    auto& r = b.r;
    r.keyTrack = 100;
    r.keyCenter = -1;
    for (auto* e : {&r.ampEnv, &r.modEnv})
        e->delay = e->attack = e->hold = e->decay = e->release = -12000.0f;
    r.filterFc = 13500;
    r.modLfoDelay = r.vibLfoDelay = -12000.0f;
    return b;
}

// Start values of a preset zone, whose amounts are added to those of the instrument, so key
// tracking and filter cutoff must start at 0 to change nothing. The key centre takes no part in
// the merge, so the 60 does not reach a region.
BuildRegion presetDefault()
{
    BuildRegion b;
    auto& r = b.r;
    r.keyTrack = 0;
    r.keyCenter = 60;
    r.filterFc = 0;
    return b;
}

// Maps a generator number to its float field, or null if it has none. setGenerator() and
// mergePreset() share this lookup, so a generator added here is both set and summed; a limit for
// the sum goes into mergeClamp().
float* floatField(SoundFontRegion& r, int g)
{
    switch (g)
    {
    case 17: return &r.pan;
    case 21: return &r.modLfoDelay;
    case 23: return &r.vibLfoDelay;
    case 25: return &r.modEnv.delay;
    case 26: return &r.modEnv.attack;
    case 27: return &r.modEnv.hold;
    case 28: return &r.modEnv.decay;
    case 29: return &r.modEnv.sustain;
    case 30: return &r.modEnv.release;
    case 31: return &r.modEnv.keyToHold;
    case 32: return &r.modEnv.keyToDecay;
    case 33: return &r.ampEnv.delay;
    case 34: return &r.ampEnv.attack;
    case 35: return &r.ampEnv.hold;
    case 36: return &r.ampEnv.decay;
    case 37: return &r.ampEnv.sustain;
    case 38: return &r.ampEnv.release;
    case 39: return &r.ampEnv.keyToHold;
    case 40: return &r.ampEnv.keyToDecay;
    case 48: return &r.attenuation;
    default: return nullptr;
    }
}

// The integer counterpart of floatField(). No generator number may appear in both, as the callers
// try the float lookup first.
std::int32_t* intField(SoundFontRegion& r, int g)
{
    switch (g)
    {
    case 5: return &r.modLfoToPitch;
    case 6: return &r.vibLfoToPitch;
    case 7: return &r.modEnvToPitch;
    case 8: return &r.filterFc;
    case 9: return &r.filterQ;
    case 10: return &r.modLfoToFilterFc;
    case 11: return &r.modEnvToFilterFc;
    case 13: return &r.modLfoToVolume;
    case 22: return &r.modLfoFreq;
    case 24: return &r.vibLfoFreq;
    case 51: return &r.transpose;
    case 52: return &r.tune;
    case 56: return &r.keyTrack;
    default: return nullptr;
    }
}

// The fine and the coarse generator of an address share one accumulator. Generator 0 with 100 and
// generator 4 with 2 give an offset of 100 + 2 * 32768 = 65636.
std::int64_t* addField(BuildRegion& b, int g)
{
    switch (g)
    {
    case 0:
    case 4: return &b.offset;
    case 1:
    case 12: return &b.end;
    case 2:
    case 45: return &b.loopStart;
    case 3:
    case 50: return &b.loopEnd;
    default: return nullptr;
    }
}

// Coarse amounts count in steps of 32768 samples.
bool isCoarse(int g) { return g == 4 || g == 12 || g == 45 || g == 50; }

// Applies one generator to a zone. For float and integer fields a later value replaces an earlier
// one, while address offsets add up. Instrument and sample links, 41 and 53, are handled by the
// walk functions and have no effect here.
void setGenerator(BuildRegion& b, const Generator& gen)
{
    const int g = gen.oper;
    if (g > 58)
        return;
    auto& r = b.r;
    if (auto* f = floatField(r, g))
        *f = static_cast<float>(gen.amount());
    else if (auto* i = intField(r, g))
        *i = gen.amount();
    else if (auto* a = addField(b, g))
        *a += static_cast<std::int64_t>(gen.amount()) * (isCoarse(g) ? 32768 : 1);
    else if (g == 43)
        r.loKey = gen.lo, r.hiKey = gen.hi;
    else if (g == 44)
        r.loVel = gen.lo, r.hiVel = gen.hi;
    else if (g == 54)
    {
        // Only the two low bits count: 1 gives mode 1, 3 gives mode 2, and both 0 and 2 give mode
        // 0.
        const int m = gen.uamount() & 3;
        r.loopMode = m == 3 ? 2 : (m == 1 ? 1 : 0);
    }
    else if (g == 57)
        r.group = gen.uamount();
    else if (g == 58)
        r.keyCenter = gen.amount();
}

// The factor is applied before the limits, so lo and hi are in the scaled unit. A pan of 300 in
// the instrument and 400 in the preset sums to 700, scales to 0.7 and is limited to 0.5.
struct MergeClamp
{
    int g;
    float factor;
    float lo, hi;
};

// Merge clamps of the float and int fields; fields not listed are summed without a clamp.
const MergeClamp* mergeClamp(int g)
{
    static const MergeClamp table[] = {
        {5, 1, -12000, 12000},  {6, 1, -12000, 12000},  {7, 1, -12000, 12000},
        {8, 1, 1500, 13500},    {9, 1, 0, 960},         {10, 1, -12000, 12000},
        {11, 1, -12000, 12000}, {13, 1, -960, 960},     {17, 0.001f, -0.5f, 0.5f},
        {21, 1, -12000, 5000},  {22, 1, -16000, 4500},  {23, 1, -12000, 5000},
        {24, 1, -16000, 4500},  {25, 1, -12000, 5000},  {26, 1, -12000, 8000},
        {27, 1, -12000, 5000},  {28, 1, -12000, 8000},  {29, 1, 0, 1000},
        {30, 1, -12000, 8000},  {31, 1, -1200, 1200},   {32, 1, -1200, 1200},
        {33, 1, -12000, 5000},  {34, 1, -12000, 8000},  {35, 1, -12000, 5000},
        {36, 1, -12000, 8000},  {37, 1, 0, 1440},       {38, 1, -12000, 8000},
        {39, 1, -1200, 1200},   {40, 1, -1200, 1200},   {48, 0.01f, 0, 14.4f},
    };
    for (const auto& m : table)
        if (m.g == g)
            return &m;
    return nullptr;
}

// Adds the preset amounts to the instrument zone in place. This must happen before the envelopes
// are converted, because the sums are meant in file units: adding 1200 timecents doubles a time.
// Ranges, loop mode, group and key centre are left alone.
void mergePreset(BuildRegion& inst, const BuildRegion& pre)
{
    auto& r = inst.r;
    // A copy, because the field lookups take a non-const region. Both lookups use the same number,
    // so the second one cannot be null when the first is not.
    SoundFontRegion p = pre.r;
    for (int g = 0; g <= 58; ++g)
    {
        const MergeClamp* c = mergeClamp(g);
        if (float* f = floatField(r, g))
        {
            *f += *floatField(p, g);
            if (c != nullptr)
                *f = std::clamp(*f * c->factor, c->lo, c->hi);
        }
        else if (std::int32_t* i = intField(r, g))
        {
            // Generators 51, 52 and 56 have no entry in the clamp table and get the wide limit of
            // a million, far beyond what two 16-bit amounts can add up to.
            const std::int64_t sum = static_cast<std::int64_t>(*i) + *intField(p, g);
            *i = c != nullptr ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                    sum, static_cast<std::int64_t>(c->lo),
                                    static_cast<std::int64_t>(c->hi)))
                              : static_cast<std::int32_t>(
                                    std::clamp<std::int64_t>(sum, -1000000, 1000000));
        }
    }
    inst.offset += pre.offset;
    inst.end += pre.end;
    inst.loopStart += pre.loopStart;
    inst.loopEnd += pre.loopEnd;
}

// 0 timecents is 1 second, 1200 is 2 seconds and -1200 is half a second. The cutoff turns the
// default of -12000 into exactly 0 instead of about 1 ms.
float timecentsToSeconds(float tc) { return tc < -11950.0f ? 0.0f : std::exp2(tc / 1200.0f); }

// Changes units in place, so it must run exactly once for each envelope, after the merge.
void convertEnvelope(SoundFontEnvelopeParams& e, bool amplitude)
{
    e.delay = timecentsToSeconds(e.delay);
    e.attack = timecentsToSeconds(e.attack);
    e.release = timecentsToSeconds(e.release);
    // With key scaling the time depends on the key played, which is not known yet, so hold stays
    // in timecents. The same goes for decay below. Code that reads either field has to look at its
    // key scaling first.
    if (e.keyToHold == 0)
        e.hold = timecentsToSeconds(e.hold);
    if (e.keyToDecay == 0)
        e.decay = timecentsToSeconds(e.decay);
    if (e.sustain < 0)
        e.sustain = 0;
    // Amplitude sustain is an attenuation in centibels: 200 is 20 dB and becomes a gain of 0.1,
    // and 100 dB or more becomes 0. Modulation sustain is a drop in thousandths: 250 becomes 0.75.
    if (amplitude)
        e.sustain = e.sustain / 10.0f >= 100.0f ? 0.0f
                                                : std::pow(10.0f, -(e.sustain / 10.0f) / 20.0f);
    else
        e.sustain = 1.0f - e.sustain / 1000.0f;
}

// Bounds are inclusive, so ranges that share a single key and a single velocity overlap.
bool rangesOverlap(const SoundFontRegion& a, const SoundFontRegion& b)
{
    return a.loKey <= b.hiKey && b.loKey <= a.hiKey && a.loVel <= b.hiVel && b.loVel <= a.hiVel;
}

}  // namespace

// Flattens the tables into regions. It refers to the tables without owning them, and its walks
// index without checks, so loadSoundFont() has to finish validation first. sampleCount must be at
// least 1.
struct SoundFontParser
{
    const Tables& t;
    std::int64_t sampleCount;

    // Bags of header i run up to header i + 1; both tables were validated.
    template <typename Header>
    static bool validateHeaders(const std::vector<Header>& headers, std::size_t bagCount)
    {
        // Once the indices are known not to decrease, checking the last one covers them all.
        // Writing i + 1 < size() avoids a wrap on an empty table.
        for (std::size_t i = 0; i + 1 < headers.size(); ++i)
            if (headers[i].bagIndex > headers[i + 1].bagIndex)
                return false;
        // Strictly below the count, because the walks also read the bag at the closing index to
        // find where the last zone ends.
        return headers.empty() || headers.back().bagIndex < bagCount;
    }

    static bool validateBags(const std::vector<Bag>& bags, std::size_t genCount,
                             std::size_t modCount)
    {
        for (std::size_t i = 0; i + 1 < bags.size(); ++i)
            if (bags[i].genIndex > bags[i + 1].genIndex || bags[i].modIndex > bags[i + 1].modIndex)
                return false;
        // Equality is allowed here: the closing index is only an end bound, and no record is read
        // at it.
        return bags.empty() || (bags.back().genIndex <= genCount && bags.back().modIndex <= modCount);
    }

    // Builds one finished region from a pair of zones. The caller has already checked that their
    // ranges overlap. Merging comes first, then unit conversion, then the placement in the sample
    // data.
    void emit(std::vector<SoundFontRegion>& out, const BuildRegion& instZone,
              const BuildRegion& presetZone, std::uint16_t sampleIndex) const
    {
        BuildRegion b = instZone;
        auto& r = b.r;
        const auto& pr = presetZone.r;
        // The region covers the intersection: instrument keys 40..80 with preset keys 60..127 give
        // 60..80.
        r.loKey = std::max(r.loKey, pr.loKey);
        r.hiKey = std::min(r.hiKey, pr.hiKey);
        r.loVel = std::max(r.loVel, pr.loVel);
        r.hiVel = std::min(r.hiVel, pr.hiVel);
        mergePreset(b, presetZone);
        convertEnvelope(r.ampEnv, true);
        convertEnvelope(r.modEnv, false);
        r.modLfoDelay = timecentsToSeconds(r.modLfoDelay);
        r.vibLfoDelay = timecentsToSeconds(r.vibLfoDelay);

        const SampleHeader& s = t.shdr[sampleIndex];
        b.offset += s.start;
        b.loopStart += s.loopStart;
        b.loopEnd += s.loopEnd;
        // The header gives the position after the last looped sample, while the region keeps the
        // last looped sample itself. A loop end of 0 is not moved.
        if (s.loopEnd != 0)
            b.loopEnd -= 1;
        b.loopEnd = std::min(b.loopEnd, sampleCount);
        if (r.keyCenter == -1)
            r.keyCenter = s.originalPitch;
        r.tune += s.pitchCorrection;
        r.sampleRate = s.sampleRate != 0 ? s.sampleRate : 44100;
        const std::int64_t e = b.end + s.end;
        // The region's end is exclusive. With 1000 samples, a sum of 500 gives 501, while 0 or
        // anything from 1000 up means the end of the data.
        b.end = (e != 0 && e < sampleCount) ? e + 1 : sampleCount;

        // Keep every read inside the sample data, with the start before the end.
        b.offset = std::clamp<std::int64_t>(b.offset, 0, sampleCount - 1);
        // The order matters, since each clamp uses the results before it as bounds. With the
        // offset at most sampleCount - 1, offset + 1 is a valid lower bound here; std::clamp is
        // undefined when the bounds cross. The results also fit the unsigned 32-bit fields.
        b.end = std::clamp<std::int64_t>(b.end, b.offset + 1, sampleCount);
        b.loopStart = std::clamp<std::int64_t>(b.loopStart, b.offset, b.end - 1);
        b.loopEnd = std::clamp<std::int64_t>(b.loopEnd, b.offset, b.end - 1);
        r.offset = static_cast<std::uint32_t>(b.offset);
        r.end = static_cast<std::uint32_t>(b.end);
        r.loopStart = static_cast<std::uint32_t>(b.loopStart);
        r.loopEnd = static_cast<std::uint32_t>(b.loopEnd);
        out.push_back(r);
    }

    // Walks one instrument's zones for a preset zone; counts or emits the regions.
    void walkInstrument(std::size_t instIndex, const BuildRegion& presetZone,
                        std::vector<SoundFontRegion>* out, std::size_t& count) const
    {
        BuildRegion global = instrumentDefault();
        const std::size_t firstBag = t.inst[instIndex].bagIndex;
        // Reading the next record is valid because an index to the last one is rejected at load.
        const std::size_t lastBag = t.inst[instIndex + 1].bagIndex;
        for (std::size_t bag = firstBag; bag < lastBag; ++bag)
        {
            // Every zone starts as a copy of the global zone, so its own generators override the
            // shared ones.
            BuildRegion zone = global;
            bool hadSample = false;
            for (std::size_t gi = t.ibag[bag].genIndex; gi < t.ibag[bag + 1].genIndex; ++gi)
            {
                const Generator& g = t.igen[gi];
                // The region gets the generators read so far; those after the sample link in the
                // same bag do not reach it.
                if (g.oper == 53)
                {
                    hadSample = true;
                    if (!rangesOverlap(zone.r, presetZone.r))
                        continue;
                    if (out != nullptr)
                        emit(*out, zone, presetZone, g.uamount());
                    else
                        ++count;
                }
                else
                    setGenerator(zone, g);
            }
            // Only the first bag can be the global zone, and only if it names no sample. A later
            // bag without a sample yields no region.
            if (bag == firstBag && !hadSample)
                global = zone;
        }
    }

    // Walks a preset's zones; with out null it only counts the regions.
    void walkPreset(std::size_t p, std::vector<SoundFontRegion>* out, std::size_t& count) const
    {
        BuildRegion global = presetDefault();
        const std::size_t firstBag = t.phdr[p].bagIndex;
        const std::size_t lastBag = t.phdr[p + 1].bagIndex;
        for (std::size_t bag = firstBag; bag < lastBag; ++bag)
        {
            BuildRegion zone = global;
            bool hadInstrument = false;
            for (std::size_t gi = t.pbag[bag].genIndex; gi < t.pbag[bag + 1].genIndex; ++gi)
            {
                const Generator& g = t.pgen[gi];
                if (g.oper == 41)
                {
                    hadInstrument = true;
                    if (out == nullptr)
                    {
                        // Counting uses the zone's own ranges with defaults of 0..127.
                        BuildRegion own = presetDefault();
                        // Only ranges that stand before the instrument link count, as in the
                        // emitting pass.
                        for (std::size_t k = t.pbag[bag].genIndex; k < gi; ++k)
                            if (t.pgen[k].oper == 43 || t.pgen[k].oper == 44)
                                setGenerator(own, t.pgen[k]);
                        walkInstrument(g.uamount(), own, nullptr, count);
                    }
                    else
                        walkInstrument(g.uamount(), zone, out, count);
                }
                else
                    setGenerator(zone, g);
            }
            // The same rule as for instruments: a first bag without an instrument link supplies
            // defaults for the bags after it.
            if (bag == firstBag && !hadInstrument)
                global = zone;
        }
    }
};

std::unique_ptr<SoundFontEngine> SoundFontEngine::loadSoundFont(const void* data, std::size_t size,
                                                                std::string* reason)
{
    SoundFontMemoryStream stream(data, size);
    return loadSoundFont(stream, reason);
}

std::unique_ptr<SoundFontEngine> SoundFontEngine::loadSoundFont(SoundFontStream& in,
                                                                std::string* reason)
{
    try
    {
        ChunkHeader top;
        // The header reader has already replaced the id by the form type, so this compares the
        // type and not "RIFF".
        if (!readChunkHeader(in, top) || !top.is("sfbk"))
            throw Failure{"not a RIFF sfbk form"};
        // Every nested size is checked against its parent, so this one test ties all later
        // allocations to the real length of the stream.
        if (top.size > in.remaining())
            throw Failure{"file shorter than its RIFF size"};

        Tables t;
        std::uint64_t remaining = top.size;
        while (remaining > 7)
        {
            ChunkHeader h;
            // A bad header at this level ends the walk without an error, so stray data after the
            // lists does no harm. If something needed was not reached, the checks below report it.
            if (!readChunkHeader(in, h))
                break;
            if (h.wasRiff || h.size + h.header > remaining)
                break;
            remaining -= h.size + h.header;
            if (h.is("pdta"))
                readPdta(in, h.size, t);
            else if (h.is("sdta"))
                readSdta(in, h.size, t);
            else if (!in.skip(static_cast<std::size_t>(h.size)))
                throw Failure{"truncated chunk"};
        }

        for (bool f : t.found)
            if (!f)
                throw Failure{"a hydra table is missing"};
        if (!t.haveSamples)
            throw Failure{"no sample data"};

        // Validate every index against its table before any walk.
        if (t.phdr.empty() || t.inst.empty() || t.shdr.empty())
            throw Failure{"empty header table"};
        if (!SoundFontParser::validateHeaders(t.phdr, t.pbag.size()))
            throw Failure{"preset bag index out of range"};
        if (!SoundFontParser::validateHeaders(t.inst, t.ibag.size()))
            throw Failure{"instrument bag index out of range"};
        if (!SoundFontParser::validateBags(t.pbag, t.pgen.size(), t.pmodCount))
            throw Failure{"preset generator or modulator index out of range"};
        if (!SoundFontParser::validateBags(t.ibag, t.igen.size(), t.imodCount))
            throw Failure{"instrument generator or modulator index out of range"};
        // The record after the linked one must exist as well, because it closes the bag range. The
        // unsigned 1 lets index 65535 become 65536 without wrapping.
        for (const auto& g : t.pgen)
            if (g.oper == 41 && g.uamount() + 1u >= t.inst.size())
                throw Failure{"instrument index out of range"};
        for (const auto& g : t.igen)
            if (g.oper == 53 && g.uamount() + 1u >= t.shdr.size())
                throw Failure{"sample index out of range"};

        std::unique_ptr<SoundFontEngine> engine(new SoundFontEngine());
        engine->sampleCount = static_cast<std::int32_t>(t.samples.size());
        SoundFontParser parser{t, engine->sampleCount};

        // The last header is only the end mark. A font with nothing else loads with zero presets,
        // which the caller has to handle.
        const std::size_t n = t.phdr.size() - 1;
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Indices are sorted and not the headers, because header p finds the end of its zones in
        // header p + 1. The stable sort keeps presets with equal bank and number in file order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (t.phdr[a].bank != t.phdr[b].bank)
                return t.phdr[a].bank < t.phdr[b].bank;
            return t.phdr[a].preset < t.phdr[b].preset;
        });
        engine->presets.resize(n);
        std::size_t totalRegions = 0;
        for (std::size_t place = 0; place < n; ++place)
        {
            const std::size_t p = order[place];
            SoundFontPreset& out = engine->presets[place];
            std::memcpy(out.name, t.phdr[p].name, 20);
            out.name[19] = 0;
            out.preset = t.phdr[p].preset;
            out.bank = t.phdr[p].bank;
            std::size_t count = 0;
            // The first pass only counts, so the limit is enforced before any region of this
            // preset is stored.
            parser.walkPreset(p, nullptr, count);
            // A small file whose zones all point at one large instrument could otherwise ask
            // for gigabytes of regions; real fonts stay far below this.
            totalRegions += count;
            if (totalRegions > maxRegions)
                throw Failure{"too many regions"};
            out.regions.reserve(count);
            parser.walkPreset(p, &out.regions, count);
            // Taken from the vector, since the count can be higher: counting ignores ranges that
            // come from the preset's global zone.
            out.regionCount = static_cast<std::int32_t>(out.regions.size());
        }
        engine->presetCount = static_cast<std::int32_t>(n);
        engine->samples = std::move(t.samples);
        engine->outputRate = 44100.0f;
        return engine;
    }
    catch (const Failure& f)
    {
        if (reason != nullptr)
            *reason = f.reason;
    }
    catch (const std::bad_alloc&)
    {
        if (reason != nullptr)
            *reason = "out of memory";
    }
    catch (const std::length_error&)
    {
        // A vector asked for more than its maximum size throws this instead of bad_alloc.
        if (reason != nullptr)
            *reason = "out of memory";
    }
    return nullptr;
}

}  // namespace tq
