/*
 * Turns lists of samples, instruments and presets into the bytes of a RIFF file that a SoundFont
 * reader can load. build() packs the samples first and notes where each begins, writes the
 * instrument and preset tables through one shared zone writer, then wraps everything in nested
 * chunks. Records refer to one another by position, so the order of the three vectors fixes the
 * numbers that generators must use. A record stores only where its range begins; the next record,
 * or the terminal one, tells where it ends.
 */
#pragma once

// Builds small SoundFont 2 files in memory for tests and the fuzz seed: samples, instruments
// and presets with explicit generator lists, plus the terminal records the format requires.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tq::test
{

// A plain value: fill the three vectors, then call build(). That is const, so a test can alter a
// field and build again.
struct Sf2Builder
{
    struct Gen
    {
        std::uint16_t oper;
        std::uint16_t amount;
    };
    // Going through int16 keeps negative amounts as two's complement: -100 is stored as 0xFF9C.
    static Gen gen(int oper, int amount) { return {static_cast<std::uint16_t>(oper), static_cast<std::uint16_t>(static_cast<std::int16_t>(amount))}; }
    // Low bound in the low byte, high bound in the high byte: 36 to 60 becomes 0x3C24. A lo above
    // 255 would spill into hi.
    static Gen range(int oper, int lo, int hi) { return {static_cast<std::uint16_t>(oper), static_cast<std::uint16_t>(lo | (hi << 8))}; }

    struct Sample
    {
        std::string name;
        std::vector<std::int16_t> data;
        std::uint32_t loopStart = 0, loopEnd = 0;  // relative to the sample start
        std::uint32_t rate = 44100;
        // MIDI key at which the sample sounds at its recorded pitch; correction is in cents.
        std::uint8_t key = 60;
        std::int8_t correction = 0;
    };
    struct Zone
    {
        std::vector<Gen> gens;
    };
    struct Instrument
    {
        std::string name;
        std::vector<Zone> zones;
    };
    struct Preset
    {
        std::string name;
        std::uint16_t preset = 0, bank = 0;
        std::vector<Zone> zones;
    };

    // A sampleID generator (53) holds an index into samples, an instrument generator (41) one into
    // instruments.
    std::vector<Sample> samples;
    std::vector<Instrument> instruments;
    std::vector<Preset> presets;

    // A sine of the given frequency, peak amplitude 0..1, that loops over whole periods.
    static Sample sine(const std::string& name, double hz, int frames, std::uint8_t key, double amplitude = 0.5,
                       std::uint32_t rate = 44100)
    {
        Sample s;
        s.name = name;
        s.rate = rate;
        s.key = key;
        const double period = rate / hz;
        // With 441 Hz and 4000 frames the period is 100 and periods is 38, so the loop runs from
        // 200 to 3800. Fewer frames than 200 plus three periods would leave no loop end beyond the
        // loop start.
        const int periods = static_cast<int>((frames - 200) / period);
        s.loopStart = static_cast<std::uint32_t>(std::lround(period * 2));
        s.loopEnd = static_cast<std::uint32_t>(std::lround(period * periods));
        // Exact period multiples keep the loop seamless only for integer periods; use them.
        s.data.resize(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            s.data[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate)));
        return s;
    }

    std::vector<std::uint8_t> build() const
    {
        std::vector<std::uint8_t> smpl, shdr, inst, ibag, igen, phdr, pbag, pgen;
        std::vector<std::uint32_t> starts;
        for (const auto& s : samples)
        {
            // Counted in frames, not bytes, as the sample headers expect.
            starts.push_back(static_cast<std::uint32_t>(smpl.size() / 2));
            for (auto v : s.data)
                put16(smpl, static_cast<std::uint16_t>(v));
            // The format asks for at least 46 zero frames after each sample, so interpolation past
            // the end reads silence. After a first sample of 4000 frames the second starts at
            // 4046.
            for (int i = 0; i < 46; ++i)
                put16(smpl, 0);
        }
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const auto& s = samples[i];
            putName(shdr, s.name);
            put32(shdr, starts[i]);
            put32(shdr, starts[i] + static_cast<std::uint32_t>(s.data.size()));
            // The file holds loop points relative to the whole smpl chunk, hence the added start.
            put32(shdr, starts[i] + s.loopStart);
            put32(shdr, starts[i] + s.loopEnd);
            put32(shdr, s.rate);
            shdr.push_back(s.key);
            shdr.push_back(static_cast<std::uint8_t>(s.correction));
            // No linked sample, and type 1 for mono.
            put16(shdr, 0);
            put16(shdr, 1);
        }
        putName(shdr, "EOS");
        // The terminal record has the full 46 bytes of a sample header: 20 for the name and 26
        // more.
        for (int i = 0; i < 26; ++i)
            shdr.push_back(0);

        // Writes the zones of one instrument or preset. The counts are references because they run
        // on across calls: zones with 2 and 1 generators start at 0 and 2, and the terminal bag
        // then holds 3.
        auto zones = [](const std::vector<Zone>& zs, std::vector<std::uint8_t>& bag, std::vector<std::uint8_t>& gens, std::size_t& bagCount,
                        std::size_t& genCount) {
            for (const auto& z : zs)
            {
                // Taken before the generators are added, since it has to point at the first of
                // them.
                put16(bag, static_cast<std::uint16_t>(genCount));
                put16(bag, 0);
                ++bagCount;
                for (const auto& g : z.gens)
                {
                    put16(gens, g.oper);
                    put16(gens, g.amount);
                    ++genCount;
                }
            }
        };
        std::size_t ibagCount = 0, igenCount = 0;
        for (const auto& in : instruments)
        {
            putName(inst, in.name);
            // Must be written before zones() raises the count, or the instrument would point past
            // its own zones.
            put16(inst, static_cast<std::uint16_t>(ibagCount));
            zones(in.zones, ibag, igen, ibagCount, igenCount);
        }
        putName(inst, "EOI");
        put16(inst, static_cast<std::uint16_t>(ibagCount));
        put16(ibag, static_cast<std::uint16_t>(igenCount));
        put16(ibag, 0);
        put32(igen, 0);

        std::size_t pbagCount = 0, pgenCount = 0;
        for (const auto& p : presets)
        {
            putName(phdr, p.name);
            put16(phdr, p.preset);
            put16(phdr, p.bank);
            put16(phdr, static_cast<std::uint16_t>(pbagCount));
            put32(phdr, 0);
            put32(phdr, 0);
            put32(phdr, 0);
            zones(p.zones, pbag, pgen, pbagCount, pgenCount);
        }
        putName(phdr, "EOP");
        put16(phdr, 0);
        put16(phdr, 0);
        put16(phdr, static_cast<std::uint16_t>(pbagCount));
        put32(phdr, 0);
        put32(phdr, 0);
        put32(phdr, 0);
        put16(pbag, static_cast<std::uint16_t>(pgenCount));
        put16(pbag, 0);
        put32(pgen, 0);
        // One empty modulator record of 10 bytes, the terminal one. It serves both pmod and imod
        // because zones here carry no modulators.
        const std::vector<std::uint8_t> mod(10, 0);

        std::vector<std::uint8_t> info;
        // Version 2.1 as two little-endian words, major first.
        appendChunk(info, "ifil", {2, 0, 1, 0});
        std::vector<std::uint8_t> sdta;
        appendChunk(sdta, "smpl", smpl);
        std::vector<std::uint8_t> pdta;
        // The format fixes the order of these nine chunks.
        appendChunk(pdta, "phdr", phdr);
        appendChunk(pdta, "pbag", pbag);
        appendChunk(pdta, "pmod", mod);
        appendChunk(pdta, "pgen", pgen);
        appendChunk(pdta, "inst", inst);
        appendChunk(pdta, "ibag", ibag);
        appendChunk(pdta, "imod", mod);
        appendChunk(pdta, "igen", igen);
        appendChunk(pdta, "shdr", shdr);

        std::vector<std::uint8_t> body;
        body.insert(body.end(), {'s', 'f', 'b', 'k'});
        appendList(body, "INFO", info);
        appendList(body, "sdta", sdta);
        appendList(body, "pdta", pdta);
        std::vector<std::uint8_t> out;
        out.insert(out.end(), {'R', 'I', 'F', 'F'});
        // The size covers everything after itself, beginning with sfbk.
        put32(out, static_cast<std::uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    static void put16(std::vector<std::uint8_t>& v, std::uint16_t x)
    {
        v.push_back(static_cast<std::uint8_t>(x & 0xFF));
        v.push_back(static_cast<std::uint8_t>(x >> 8));
    }
    static void put32(std::vector<std::uint8_t>& v, std::uint32_t x)
    {
        put16(v, static_cast<std::uint16_t>(x & 0xFFFF));
        put16(v, static_cast<std::uint16_t>(x >> 16));
    }
    static void putName(std::vector<std::uint8_t>& v, const std::string& name)
    {
        char buf[20] = {};
        // Longer names are cut to 20 bytes and then carry no terminating zero; shorter ones are
        // padded with zeros.
        std::memcpy(buf, name.data(), std::min<std::size_t>(name.size(), 20));
        v.insert(v.end(), buf, buf + 20);
    }
    // Adds no pad byte, which RIFF wants after an odd body. The bodies build() passes have even
    // sizes; other callers must see to that themselves.
    static void appendChunk(std::vector<std::uint8_t>& v, const char* id, const std::vector<std::uint8_t>& body)
    {
        v.insert(v.end(), id, id + 4);
        put32(v, static_cast<std::uint32_t>(body.size()));
        v.insert(v.end(), body.begin(), body.end());
    }
    static void appendList(std::vector<std::uint8_t>& v, const char* type, const std::vector<std::uint8_t>& body)
    {
        v.insert(v.end(), {'L', 'I', 'S', 'T'});
        // The four bytes of the list type count as part of the body.
        put32(v, static_cast<std::uint32_t>(body.size() + 4));
        v.insert(v.end(), type, type + 4);
        v.insert(v.end(), body.begin(), body.end());
    }

    // Offset of the body of the first chunk with this id, or 0 when there is none.
    static std::size_t findChunk(const std::vector<std::uint8_t>& bytes, const char* id)
    {
        // Starts behind RIFF, size and sfbk and moves byte by byte, so it also finds chunks nested
        // in lists. A hit returns at least 20, so 0 can't be mistaken for one.
        for (std::size_t i = 12; i + 8 <= bytes.size(); ++i)
            if (std::memcmp(bytes.data() + i, id, 4) == 0)
                return i + 8;
        return 0;
    }
};

}  // namespace tq::test
