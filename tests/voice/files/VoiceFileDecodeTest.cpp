// Decoding audio files made by sox into the player's buffers: formats, channels and rates, the
// messages of files that give nothing, the one-job worker and the double buffer.

#include "voice/files/VoiceFilePlayer.h"

#include "support/HostileAudio.h"
#include "voice/files/VoiceFileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace tq
{
namespace
{

using namespace testvoice;

// The file as sox decodes it: interleaved floats at the file's own rate.
std::vector<float> soxSamples(const test::TempFolder& dir, const juce::File& f)
{
    const juce::File raw = dir.child(f.getFileName() + ".raw");
    runTool({ "sox", "-V1", f.getFullPathName(), "-b", "32", "-e", "floating-point", "-t", "raw", raw.getFullPathName() });
    return readRawFloats(raw);
}

// The decode's rule: channel averages at the file's rate, read at i x fileRate / outRate between
// neighbours, the last sample held.
std::vector<float> expectedDecode(const std::vector<float>& interleaved, int channels, double fileRate, double outRate)
{
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<double> mono(frames, 0.0);
    for (size_t i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
            mono[i] += interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        mono[i] /= channels;
    }
    const auto n = static_cast<size_t>(static_cast<double>(frames) * outRate / fileRate);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double p = static_cast<double>(i) * fileRate / outRate;
        const auto c = static_cast<size_t>(p);
        const double b = c + 1 < frames ? mono[c + 1] : mono[c];
        out[i] = static_cast<float>(mono[c] + (b - mono[c]) * (p - static_cast<double>(c)));
    }
    return out;
}

std::vector<float> playedSamples(VoiceFilePlayer& p)
{
    std::vector<float> out(static_cast<size_t>(p.getFileLength()));
    p.seekFileSample(0);
    p.setFilePlaying(true);
    size_t at = 0;
    while (at < out.size())
    {
        const int k = p.readFileBlock(out.data() + at, 4096);
        if (k == 0)
            break;
        at += static_cast<size_t>(k);
    }
    EXPECT_EQ(at, out.size());
    return out;
}

struct DecodeCase
{
    const char* name;
    const char* file;
    double fileRate;
    int channels;
    const char* extra;  // sox format options
    double outRate;
    float tolerance;  // against the rule on sox's decode of the same file
};

class VoiceFileDecode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(VoiceFileDecode, BecomesMonoAtTheCaptureRate)
{
    const auto c = GetParam();
    test::TempFolder dir("tq-voicefile-");
    juce::StringArray format { "-r", juce::String(c.fileRate, 0), "-c", juce::String(c.channels) };
    format.addTokens(c.extra, " ", "");
    format.removeEmptyStrings();
    // Different tones on the channels, so the mix-down shows.
    juce::StringArray effect { "synth", "0.75", "sine", "440", "sine", "1250", "vol", "0.5" };
    const juce::File f = soxFile(dir, c.file, format, effect);

    VoiceFilePlayer p;
    juce::String message;
    ASSERT_TRUE(decodeVoiceAudioFile(p, f, c.outRate, message)) << message;
    const double rate = c.outRate > 0.0 ? c.outRate : 44100.0;
    EXPECT_EQ(p.getFileRate(), rate);
    EXPECT_FALSE(p.isFilePlaying());
    EXPECT_EQ(p.getFilePlayPos(), 0);
    EXPECT_EQ(p.getFileName(), f.getFullPathName());

    const auto expected = expectedDecode(soxSamples(dir, f), c.channels, c.fileRate, rate);
    ASSERT_FALSE(expected.empty());
    // A lossy file's length is its decoder's to say, within a block of it.
    if (std::string(c.file).find(".ogg") == std::string::npos)
        EXPECT_EQ(p.getFileLength(), static_cast<std::int64_t>(expected.size()));
    else
        EXPECT_NEAR(static_cast<double>(p.getFileLength()), static_cast<double>(expected.size()), 2048.0);
    EXPECT_NEAR(p.getFileSeconds(), 0.75, 0.05);

    const auto played = playedSamples(p);
    float worst = 0.0f;
    const size_t n = std::min(played.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(played[i] - expected[i]));
    EXPECT_LT(worst, c.tolerance);
}

const DecodeCase kDecodeCases[] = {
    { "wav48kStereoTo44k", "s.wav", 48000.0, 2, "-b 16", 44100.0, 1e-4f },
    { "wav44kMonoSameRate", "m.wav", 44100.0, 1, "-b 24", 44100.0, 1e-5f },
    { "wavFloat22kTo48k", "f.wav", 22050.0, 1, "-b 32 -e floating-point", 48000.0, 1e-5f },
    { "aiff44kStereoTo48k", "s.aiff", 44100.0, 2, "-b 24", 48000.0, 1e-5f },
    { "aiff48kMonoTo44k", "m.aif", 48000.0, 1, "-b 16", 44100.0, 1e-4f },
    { "oggStereo48kTo44k", "s.ogg", 48000.0, 2, "", 44100.0, 0.02f },
    { "oggMono44kSameRate", "m.ogg", 44100.0, 1, "", 44100.0, 0.02f },
    { "noTargetRateMeans44k", "t.wav", 48000.0, 1, "-b 16", 0.0, 1e-4f },
};

INSTANTIATE_TEST_SUITE_P(Formats, VoiceFileDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceFileDecodeFailures, FilesThatGiveNothingSaySo)
{
    test::TempFolder dir("tq-voicefile-");
    const juce::File garbage = dir.child("noise.wav");
    juce::MemoryBlock bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(&i, 1);
    garbage.replaceWithData(bytes.getData(), bytes.getSize());
    const juce::File text = dir.child("notes.ogg");
    text.replaceWithText("not audio at all\n");
    const juce::File empty = soxFile(dir, "empty.wav", { "-r", "44100", "-c", "1", "-b", "16" }, { "trim", "0", "0" });
    const juce::File headerOnly = dir.child("cut.aiff");
    {
        const juce::File whole = soxFile(dir, "whole.aiff", { "-r", "44100", "-c", "1" }, { "synth", "0.1", "sine", "300" });
        juce::MemoryBlock data;
        whole.loadFileAsData(data);
        headerOnly.replaceWithData(data.getData(), 12);  // the container's first chunk header only
    }
    struct Case
    {
        juce::File file;
        const char* message;
    };
    const Case cases[] = {
        { garbage, "Unreadable audio file" },
        { text, "Unreadable audio file" },
        { empty, "Unreadable audio file" },
        { headerOnly, "Unreadable audio file" },
        { dir.child("missing.wav"), "Unreadable audio file" },
    };
    for (const auto& c : cases)
    {
        VoiceFilePlayer p;
        juce::String message;
        EXPECT_FALSE(decodeVoiceAudioFile(p, c.file, 44100.0, message)) << c.file.getFileName();
        EXPECT_EQ(message, c.message) << c.file.getFileName();
        EXPECT_EQ(p.getFileLength(), 0);
    }

    // Rates in a header are outside input: none, an absurd one and one that is no number are
    // refused with the message, never divided by.
    const auto patched = [&dir](const juce::String& name, const juce::String& chunk, int offset, std::vector<unsigned char> bytes) {
        const juce::File source = soxFile(dir, "src-" + name, { "-r", "44100", "-c", "1", "-b", "16" }, { "synth", "0.1", "sine", "300" });
        juce::MemoryBlock data;
        source.loadFileAsData(data);
        auto* begin = static_cast<char*>(data.getData());
        const auto at = std::search(begin, begin + data.getSize(), chunk.toRawUTF8(), chunk.toRawUTF8() + 4) - begin + offset;
        EXPECT_LT(at + static_cast<std::ptrdiff_t>(bytes.size()), static_cast<std::ptrdiff_t>(data.getSize())) << name;
        std::copy(bytes.begin(), bytes.end(), begin + at);
        const juce::File f = dir.child(name);
        f.replaceWithData(data.getData(), data.getSize());
        return f;
    };
    struct RateCase
    {
        juce::File file;
        bool ok;
        const char* message;
        std::int64_t length;
    };
    const RateCase rates[] = {
        { patched("rate0.wav", "fmt ", 12, { 0, 0, 0, 0 }), false, "Unreadable audio file", 0 },
        { patched("rateMax.wav", "fmt ", 12, { 0xff, 0xff, 0xff, 0xff }), false, "Unreadable audio file", 0 },
        { patched("rateInf.aiff", "COMM", 16, { 0x7f, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 0 }), false, "Unreadable audio file", 0 },
    };
    for (const auto& r : rates)
    {
        VoiceFilePlayer p;
        juce::String message;
        EXPECT_EQ(decodeVoiceAudioFile(p, r.file, 44100.0, message), r.ok) << r.file.getFileName() << ": " << message;
        EXPECT_EQ(message, r.message) << r.file.getFileName();
        EXPECT_EQ(p.getFileLength(), r.length) << r.file.getFileName();
    }

    // A file shorter than one output sample decodes to nothing.
    VoiceFilePlayer p;
    juce::String message;
    const juce::File one = soxFile(dir, "one.wav", { "-r", "48000", "-c", "1", "-b", "16" }, { "synth", "1s", "sine", "300" });
    EXPECT_FALSE(decodeVoiceAudioFile(p, one, 44100.0, message));
    EXPECT_EQ(message, "Could not decode any audio");
}

// Frames too wide for the readers are refused (they used to hang the decode, or cost a quarter
// of a gigabyte for a 1,000-channel header); a 108-byte file claiming 4 GB gives what it holds,
// not 45 minutes of silence.
TEST(VoiceFileDecodeFailures, HostileHeadersAreRefusedOrCutToTheFile)
{
    test::TempFolder dir("tq-voicefile-");
    for (const auto& w : test::hostileWavs())
    {
        SCOPED_TRACE(w.name);
        const auto file = test::writeHostileWav(dir.get(), w);
        struct Outcome
        {
            VoiceFilePlayer player;
            juce::String message;
            bool ok = false;
        };
        auto outcome = std::make_shared<Outcome>();
        if (!test::returnsWithin(120.0, [file, outcome] { outcome->ok = decodeVoiceAudioFile(outcome->player, file, 44100.0, outcome->message); }))
            continue;
        if (w.refused)
        {
            EXPECT_FALSE(outcome->ok);
            EXPECT_EQ(outcome->message, "Unreadable audio file");
            EXPECT_EQ(outcome->player.getFileLength(), 0);
            continue;
        }
        EXPECT_TRUE(outcome->ok) << outcome->message;
        EXPECT_LE(outcome->player.getFileLength(), file.getSize() / (w.channels * w.bits / 8));
        EXPECT_GE(outcome->player.getFileLength(), static_cast<std::int64_t>(w.actual / 2u) - 1);
    }
}

TEST(VoiceFileWorker, ASecondLoadWhileBusyIsRefusedAndTheFirstFinishes)
{
    MessageLoop loop;
    test::TempFolder dir("tq-voicefile-");
    const juce::File first = soxFile(dir, "first.wav", { "-r", "44100", "-c", "1" }, { "synth", "2", "sine", "300" });
    const juce::File second = soxFile(dir, "second.wav", { "-r", "44100", "-c", "1" }, { "synth", "1", "sine", "500" });

    VoiceFilePlayer p;
    // The worker held by a job that waits, so the refusal does not depend on timing.
    std::atomic<bool> release { false };
    ASSERT_TRUE(p.startDecodeThread([&release] {
        while (! release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    EXPECT_TRUE(p.isDecodeBusy());
    EXPECT_FALSE(p.startDecodeThread([] { FAIL() << "a refused job runs"; }));
    int refusals = 0;
    juce::String refusal;
    p.loadAudioFile(first, 44100.0, [&](bool ok, const juce::String& m) {
        ++refusals;
        EXPECT_FALSE(ok);
        refusal = m;
    });
    EXPECT_EQ(refusals, 1);  // at once, not posted
    EXPECT_EQ(refusal, "Still busy with the previous file - try again in a moment");
    bool analysisRefused = false;
    p.decodeFileAsync(256, {}, [&](std::shared_ptr<std::vector<PitchTracker::Frame>> frames) { analysisRefused = frames == nullptr; });
    EXPECT_TRUE(analysisRefused);
    release = true;
    ASSERT_TRUE(loop.runUntil([&] { return ! p.isDecodeBusy(); }));

    // A real load, and a second one while it decodes: the first completes.
    std::vector<juce::String> results;
    p.loadAudioFile(first, 44100.0, [&](bool ok, const juce::String& m) { results.push_back(ok ? "ok" : m); });
    p.loadAudioFile(second, 44100.0, [&](bool ok, const juce::String& m) { results.push_back(ok ? "ok" : m); });
    ASSERT_TRUE(loop.runUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[0], "Still busy with the previous file - try again in a moment");
    EXPECT_EQ(results[1], "ok");
    EXPECT_EQ(p.getFileLength(), 88200);
    EXPECT_EQ(p.getFileName(), first.getFullPathName());

    // The worker is free again: the second file now loads into the other buffer.
    results.clear();
    p.loadAudioFile(second, 44100.0, [&](bool ok, const juce::String& m) { results.push_back(ok ? "ok" : m); });
    ASSERT_TRUE(loop.runUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], "ok");
    EXPECT_EQ(p.getFileLength(), 44100);
}

// A completion that starts the next job at once (a file loaded, its range analysed, then
// PRINT): the worker takes it, even when the finished job is slow to let go of what it held.
TEST(VoiceFileWorker, ACompletionCanStartTheNextJob)
{
    MessageLoop loop;
    test::TempFolder dir("tq-voicefile-");
    const juce::File tone = soxFile(dir, "tone.wav", { "-r", "44100", "-c", "1" }, { "synth", "0.5", "sine", "440" });
    struct SlowToLetGo  // the worker's copy of the completion goes slowly
    {
        ~SlowToLetGo()
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    };
    VoiceFilePlayer p;
    int loads = 0, analyses = 0;
    bool busyAfterLoad = true, busyAfterAnalysis = true;
    std::shared_ptr<std::vector<PitchTracker::Frame>> printed;
    bool printAnswered = false;
    p.loadAudioFile(tone, 44100.0, [&, slow = SlowToLetGo {}](bool ok, const juce::String&) {
        ++loads;
        ASSERT_TRUE(ok);
        busyAfterLoad = p.isDecodeBusy();
        p.decodeFileAsync(256, {}, [&, slow2 = SlowToLetGo {}](std::shared_ptr<std::vector<PitchTracker::Frame>> frames) {
            ++analyses;
            printAnswered = frames == nullptr;  // nothing more comes
            ASSERT_NE(frames, nullptr) << "the range analysis was refused";
            busyAfterAnalysis = p.isDecodeBusy();
            p.decodeFileAsync(128, {}, [&](std::shared_ptr<std::vector<PitchTracker::Frame>> f) {
                printed = std::move(f);
                printAnswered = true;
            });
        });
    });
    ASSERT_TRUE(loop.runUntil([&] { return printAnswered; }, 20000))
        << "loads " << loads << ", analyses " << analyses;
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(analyses, 1);
    EXPECT_FALSE(busyAfterLoad);
    EXPECT_FALSE(busyAfterAnalysis);
    ASSERT_NE(printed, nullptr) << "the print after the analysis was refused";
    EXPECT_FALSE(printed->empty());
}

TEST(VoiceFileBuffers, PlaybackNeverSeesAHalfDecodedFile)
{
    // One thread plays while files of two constant levels load one after the other: every
    // sample read is one file's level, and each load lands paused at 0.
    test::TempFolder dir("tq-voicefile-");
    const juce::File a = writtenWav(dir, "a.wav", 44100, [](int) { return 0.25f; });
    const juce::File b = writtenWav(dir, "b.wav", 22050, [](int) { return -0.5f; });
    VoiceFilePlayer p;
    juce::String message;
    ASSERT_TRUE(decodeVoiceAudioFile(p, a, 44100.0, message));
    std::atomic<bool> done { false };
    std::atomic<long> bad { 0 }, read { 0 };
    std::thread audio([&] {
        std::vector<float> block(512);
        while (! done.load())
        {
            p.setFileLoop(true, 0, 1 << 30);
            p.setFilePlaying(true);
            std::fill(block.begin(), block.end(), 0.0f);
            const int k = p.readFileBlock(block.data(), 512);
            for (int i = 0; i < k; ++i)
                if (std::abs(block[static_cast<size_t>(i)] - 0.25f) > 1e-6f && std::abs(block[static_cast<size_t>(i)] + 0.5f) > 1e-6f)
                    ++bad;
            read += k;
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        // (the player thread is joined whatever a load gives)
        const bool loaded = decodeVoiceAudioFile(p, i % 2 ? a : b, 44100.0, message);
        EXPECT_TRUE(loaded) << "load " << i << ": " << message;
        if (! loaded)
            break;
        EXPECT_EQ(p.getFileLength(), i % 2 ? 44100 : 22050);
    }
    done = true;
    audio.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(read.load(), 0);
}

}  // namespace
}  // namespace tq
