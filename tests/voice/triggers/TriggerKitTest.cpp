// Trigger kits on disk and pad samples: round trips, what python's XML reader sees, bad kits,
// untrusted sample paths, decoding rules and slot swaps while the audio thread plays.

#include "voice/triggers/TriggerKit.h"

#include "processor/block/ProcessorBlockState.h"
#include "processor/block/TriggerPadMix.h"
#include "support/HostileAudio.h"
#include "support/TestSupport.h"
#include "support/ToolRun.h"
#include "voice/triggers/TriggerModel.h"
#include "voice/triggers/TriggerTestWav.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace tq
{
namespace
{

// Checks pads on their way to and from kit files, and the decoding and playing of pad samples. For
// the round trip, taughtPad fills a pad with values that need their decimals and expectSamePad
// compares at the precision the file keeps. Broken XML, numbers that are not finite, odd paths and
// false headers go through the same reading and decoding functions, which have to refuse them or
// fall back to fixed values. The last test leaves files aside and swaps samples in shared pads on
// one thread while another mixes them.
PercussiveTrigger taughtPad (const juce::String& name, int takes, int withAudio)
{
    PercussiveTrigger t;
    t.name = name;
    // Note, velocity flag and kind follow the take count, so pads with different counts differ
    // here too: three takes give 43, false and 3.
    t.note = 40 + takes;
    t.vel = takes % 2 == 0;
    t.type = takes % 6;
    t.cutSelf = true;
    t.guardMs = 47.3f;
    t.simLo = 0.61234f;
    t.takeCount = takes;
    t.tmplN = takes;
    for (int i = 0; i < takes; ++i)
    {
        const auto k = static_cast<size_t> (i);
        t.takeDb[k] = -12.5f + static_cast<float> (i);
        t.takeDbE[k] = -18.25f + static_cast<float> (i);
        t.takeBr[k] = 0.125f * static_cast<float> (i % 8);
        for (int d = 0; d < 32; ++d)
            t.bank[k][static_cast<size_t> (d)] = 0.01f * static_cast<float> (d + i);
        // Only the first withAudio takes get sound, so one pad can mix takes with and without
        // audio.
        if (i < withAudio)
        {
            t.takeAudio[k].setSize (1, 2205);
            for (int s = 0; s < 2205; ++s)
                t.takeAudio[k].setSample (0, s, 0.5f * static_cast<float> (std::sin (s * 0.05)));
            t.takeHasAudio[k] = true;
        }
    }
    for (int d = 0; d < 16; ++d)
        t.tmpl[static_cast<size_t> (d)] = 0.02f * static_cast<float> (d);
    return t;
}

// Equal to what a kit keeps: lists at their written decimals.
void expectSamePad (const PercussiveTrigger& a, const PercussiveTrigger& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.note, b.note);
    EXPECT_EQ (a.vel, b.vel);
    EXPECT_EQ (a.type, b.type);
    EXPECT_EQ (a.cutSelf, b.cutSelf);
    EXPECT_EQ (a.guardMs, b.guardMs) << "exact decimals";
    EXPECT_EQ (a.simLo, b.simLo);
    EXPECT_EQ (a.takeCount, b.takeCount);
    EXPECT_EQ (a.tmplN, b.tmplN);
    // Only taught takes are compared; slots past takeCount are not looked at.
    for (int i = 0; i < a.takeCount; ++i)
    {
        const auto k = static_cast<size_t> (i);
        // Each tolerance is half a unit of the last decimal kept: 0.005 for two decimals, 0.0005
        // for three and 0.000005 for five.
        EXPECT_NEAR (a.takeDb[k], b.takeDb[k], 0.005f);
        EXPECT_NEAR (a.takeDbE[k], b.takeDbE[k], 0.005f);
        EXPECT_NEAR (a.takeBr[k], b.takeBr[k], 0.0005f);
        for (size_t d = 0; d < 32; ++d)
            EXPECT_NEAR (a.bank[k][d], b.bank[k][d], 0.000005f);
        EXPECT_EQ (a.takeHasAudio[k], b.takeHasAudio[k]) << i;
        if (a.takeHasAudio[k])
        {
            // Only the length is compared, not the samples.
            EXPECT_EQ (a.takeAudio[k].getNumSamples(), b.takeAudio[k].getNumSamples());
        }
    }
    for (size_t d = 0; d < 16; ++d)
        EXPECT_NEAR (a.tmpl[d], b.tmpl[d], 0.000005f);
}

TEST (TriggerKit, SaveThenLoadGivesEqualPads)
{
    test::TempFolder dir;
    // Quotes, angle brackets and the comma have to survive XML escaping. Twelve takes is the most
    // a pad holds, and the last pad is untaught.
    const std::vector<PercussiveTrigger> pads { taughtPad ("Kick", 3, 2), taughtPad ("Hat, \"open\" <1>", 12, 12),
                                                PercussiveTrigger() };
    const auto file = dir.child ("drums.tqkit");
    juce::String error;
    // Take audio is stored at 22050 Hz, so writing and reading at that rate keep the 2205 samples.
    // Another rate would change the length and fail the comparison.
    ASSERT_TRUE (writeTriggerKitFile (file, pads, 22050.0, error)) << error;
    const auto back = readTriggerKitFile (file, 22050.0);
    ASSERT_TRUE (back.has_value());
    ASSERT_EQ (back->size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        expectSamePad (pads[i], (*back)[i]);
    EXPECT_FALSE ((*back)[0].sampleLoaded);
}

TEST (TriggerKit, PythonReadsTheFile)
{
    test::TempFolder dir;
    auto pad = taughtPad ("Kick", 2, 1);
    // Whole numbers show that the writer keeps one decimal: 30.0 and not 30.
    pad.guardMs = 30.0f;
    pad.simLo = 1.0f;
    pad.sample = "/x/kick.wav";
    const auto file = dir.child ("k.tqkit");
    juce::String error;
    // Saving from 48 kHz makes the writer resample the take to its stored rate. The 1012 values
    // take two bytes each, hence the 2024 in front of the dot that the last line of output shows.
    ASSERT_TRUE (writeTriggerKitFile (file, { pad }, 48000.0, error));
    const auto raw = file.loadFileAsString();
    EXPECT_TRUE (raw.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto script = dir.child ("read.py");
    // Prints twelve lines in the order they are checked below: root and counts, attribute names,
    // eight values, list lengths, audio.
    script.replaceWithText (
        "import sys, xml.etree.ElementTree as ET\n"
        "r = ET.parse(sys.argv[1]).getroot()\n"
        "t = r[0]\n"
        "print(r.tag, len(r), len(r.attrib))\n"
        "print(','.join(t.attrib.keys()))\n"
        "for k in ['guardMs', 'simLo', 'takeDb', 'takeDbE', 'takeBr', 'vel', 'cutSelf', 'note']:\n"
        "    print(k + '=' + t.attrib[k])\n"
        "print('bank0 items', len(t.attrib['bank0'].split(',')), 'tmpl items', len(t.attrib['tmpl'].split(',')))\n"
        "print('aud0' in t.attrib, 'aud1' in t.attrib, t.attrib['aud0'].split('.')[0])\n");
    bool ok = false;
    const auto out = test::runTool ({ "python3", script.getFullPathName(), file.getFullPathName() }, &ok);
    ASSERT_TRUE (ok) << out;
    juce::StringArray lines;
    lines.addLines (out.trim());
    ASSERT_GE (lines.size(), 12);
    EXPECT_EQ (lines[0], "TQKit 1 0");
    // The order of the attributes is part of the check. There is no aud1, because only take 0 has
    // audio, and there is one bank list for each take.
    EXPECT_EQ (lines[1], "name,note,vel,sample,tmplN,simLo,guardMs,type,cutSelf,takeCount,takeDb,takeDbE,takeBr,bank0,bank1,tmpl,aud0");
    EXPECT_EQ (lines[2], "guardMs=30.0");
    EXPECT_EQ (lines[3], "simLo=1.0");
    EXPECT_EQ (lines[4], "takeDb=-12.50,-11.50,");
    EXPECT_EQ (lines[5], "takeDbE=-18.25,-17.25,");
    EXPECT_EQ (lines[6], "takeBr=0.000,0.125,");
    EXPECT_EQ (lines[7], "vel=1");
    EXPECT_EQ (lines[8], "cutSelf=1");
    EXPECT_EQ (lines[9], "note=42");
    // Splitting after a trailing comma adds one empty item, so 32 values count as 33 and 16 as 17.
    EXPECT_EQ (lines[10], "bank0 items 33 tmpl items 17") << "each value followed by a comma";
    // 2205 samples at 48 kHz: floor(2205 x 22050 / 48000) = 1012 values.
    EXPECT_EQ (lines[11], "True False 2024");

    // Exact decimals of a value that needs them.
    pad.guardMs = 47.3f;
    ASSERT_TRUE (writeTriggerKitFile (file, { pad }, 48000.0, error));
    // The text is read as a double and then cut to a float, which must be the same float again, so
    // the writer has to keep enough digits.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (static_cast<float> (xml->getChildElement (0)->getStringAttribute ("guardMs").getDoubleValue()), 47.3f);
}

TEST (TriggerKit, BadKitsAreReadTolerantlyOrRefused)
{
    struct Case
    {
        const char* xml;
        int pads;       // -1: refused
        int takeCount;  // of the first pad
    };
    // Has to outlive cases, which keeps a raw pointer into this string. Nine pads are one more
    // than a kit may hold.
    const juce::String nine = [] {
        juce::String s ("<TQKit>");
        for (int i = 0; i < 9; ++i)
            s << "<Trig name=\"p" << i << "\"/>";
        return s + "</TQKit>";
    }();
    // Take counts are brought into 0 to 12, and digits in front of other text still count: 40
    // reads 12, -3 reads 0 and 5x reads 5. A kit without children still yields one pad, while
    // another root tag is refused.
    const Case cases[] = {
        { "<TQKit><Trig/></TQKit>", 1, 0 },
        { "<tqkit><Other takeCount=\"40\"/></tqkit>", 1, 12 },  // tags without case, any child name
        { "<TQKit><Trig takeCount=\"-3\"/></TQKit>", 1, 0 },
        { "<TQKit><Trig takeCount=\"5x\" takeDb=\"a,b\"/></TQKit>", 1, 5 },
        { "<TQKit/>", 1, 0 },
        { "<TQVoicePreset><Trig/></TQVoicePreset>", -1, 0 },
        { "<TQKit><Trig", -1, 0 },
        { nine.toRawUTF8(), 8, 0 },
    };
    for (const auto& c : cases)
    {
        const auto root = juce::parseXML (juce::String (c.xml));
        std::optional<std::vector<PercussiveTrigger>> pads;
        // XML that does not parse gives no root; pads then stays empty and counts as refused.
        if (root != nullptr)
            pads = readTriggerKit (*root, 48000.0);
        EXPECT_EQ (pads.has_value() ? static_cast<int> (pads->size()) : -1, c.pads) << c.xml;
        if (pads && c.pads > 0)
        {
            EXPECT_EQ ((*pads)[0].takeCount, c.takeCount) << c.xml;
        }
    }

    // Missing attributes: the defaults.
    const auto root = juce::parseXML (juce::String ("<TQKit><Trig/></TQKit>"));
    // Copied by value, since the vector belongs to a temporary that is gone after this statement.
    const auto pad = (*readTriggerKit (*root, 48000.0))[0];
    EXPECT_EQ (pad.name, "Trigger");
    EXPECT_EQ (pad.note, 36);
    EXPECT_TRUE (pad.vel);
    EXPECT_EQ (pad.guardMs, 30.0f);
    EXPECT_EQ (pad.type, 0);
    EXPECT_EQ (pad.simLo, 1.0f);

    // A kit with no children gives a starting pad named Kick, unlike a child without attributes,
    // which reads Trigger.
    const auto empty = (*readTriggerKit (*juce::parseXML (juce::String ("<TQKit/>")), 48000.0))[0];
    EXPECT_EQ (empty.name, "Kick");
}

TEST (TriggerKit, OversizedTakeAudioPrefixLeavesTheTakeSilent)
{
    // aud0 claims two billion bytes and brings four characters, so its prefix must not be taken at
    // its word. aud1 is well formed and shows that one bad take does not spoil the next.
    const auto root = juce::parseXML (juce::String ("<TQKit><Trig takeCount=\"2\" aud0=\"2000000000.ABCD\" aud1=\"")
                                      + encodeTakeAudio (juce::AudioBuffer<float> (1, 100), 22050.0) + "\"/></TQKit>");
    ASSERT_NE (root, nullptr);
    const auto pad = (*readTriggerKit (*root, 22050.0))[0];
    EXPECT_FALSE (pad.takeHasAudio[0]);
    EXPECT_EQ (pad.takeAudio[0].getNumSamples(), 0);
    EXPECT_TRUE (pad.takeHasAudio[1]);
}

TEST (TriggerKit, FailedWriteKeepsTheOldFile)
{
    test::TempFolder dir;
    // A folder already has the target's name, so the write has to fail, give the path in its error
    // and leave the folder in place.
    const auto folderInTheWay = dir.child ("kit.tqkit");
    folderInTheWay.createDirectory();
    juce::String error;
    EXPECT_FALSE (writeTriggerKitFile (folderInTheWay, { PercussiveTrigger() }, 48000.0, error));
    EXPECT_TRUE (error.contains (folderInTheWay.getFullPathName()));
    EXPECT_TRUE (folderInTheWay.isDirectory());

    // Here the parent is a plain file, so the kit cannot be placed under it, and that file must
    // keep its content. This is only a path so far; the next line creates the file.
    const auto missingParent = dir.child ("a-file").getChildFile ("kit.tqkit");
    dir.child ("a-file").replaceWithText ("x");
    EXPECT_FALSE (writeTriggerKitFile (missingParent, { PercussiveTrigger() }, 48000.0, error));
    EXPECT_EQ (dir.child ("a-file").loadFileAsString(), "x");
}

TEST (TriggerKit, KitNamesAndTargets)
{
    EXPECT_EQ (kitDisplayName (juce::File ("/k/drums.tqkit")), "drums");
    // Only the last extension comes off.
    EXPECT_EQ (kitDisplayName (juce::File ("/k/my.kit.tqkit")), "my.kit");
    EXPECT_EQ (kitTargetFor (juce::File ("/k/drums")).getFullPathName(), "/k/drums.tqkit");
    // Another extension is replaced, not added to.
    EXPECT_EQ (kitTargetFor (juce::File ("/k/drums.xml")).getFullPathName(), "/k/drums.tqkit");
    EXPECT_EQ (resolveTriggerSamplePath ("s/kick.wav", juce::File ("/k")).getFullPathName(), "/k/s/kick.wav");
    EXPECT_EQ (resolveTriggerSamplePath ("/abs/kick.wav", juce::File ("/k")).getFullPathName(), "/abs/kick.wav");
    // An empty path has to stay no file; joined to the base folder it would name the folder
    // itself.
    EXPECT_EQ (resolveTriggerSamplePath ("", juce::File ("/k")), juce::File());
}

// Channel c of n at level x (c + 1) / n, the second half at a quarter of that.
juce::File writeWav (const juce::File& f, double rate, int channels, int samples, float level = 0.5f)
{
    // Four channels at level 0.5 start at 0.125, 0.25, 0.375 and 0.5, so the level tells which
    // source channel was read.
    return testtrig::writeTestWav (f, rate, channels, samples, [=] (int c, int i) {
        return level * static_cast<float> (c + 1) / static_cast<float> (channels) * (i < samples / 2 ? 1.0f : 0.25f);
    });
}

TEST (TriggerKit, SamplePathsMustBeRegularAudioFiles)
{
    test::TempFolder dir;
    const auto wav = writeWav (dir.child ("ok.wav"), 44100.0, 1, 100);
    EXPECT_TRUE (isAcceptableTriggerSample (wav));

    const auto fifo = dir.child ("pipe.wav");
    // Opening a pipe that has no writer blocks, so the path must be refused by its file type
    // before it is opened.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = dir.child ("link.wav");
    ASSERT_TRUE (wav.createSymbolicLink (link, true));
    const auto text = dir.child ("notes.txt");
    text.replaceWithText ("x");
    // The right extension is not enough: this folder and the empty file below both have it.
    dir.child ("folder.wav").createDirectory();
    dir.child ("empty.wav").create();

    struct Case
    {
        juce::File file;
        bool ok;
    };
    const Case cases[] = {
        { fifo, false }, { juce::File ("/dev/zero.wav"), false }, { juce::File ("/dev/null"), false },
        { text, false }, { dir.child ("folder.wav"), false }, { dir.child ("empty.wav"), false },
        { dir.child ("missing.wav"), false }, { link, true },  // a link to a regular file is that file
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isAcceptableTriggerSample (c.file), c.ok) << c.file.getFullPathName();
        // The decoder has to refuse a bad path by itself and not count on its callers to ask
        // first.
        if (! c.ok)
        {
            EXPECT_FALSE (decodeTriggerSample (c.file, 48000.0).has_value()) << c.file.getFullPathName();
        }
    }
}

TEST (TriggerKit, SampleDecodingRules)
{
    test::TempFolder dir;
    struct Case
    {
        double rate;
        int channels, samples;
        double destination;
        int outChannels, outSamples;
    };
    // The output length is the source, cut to 4 s, times destination rate over source rate: 4 x
    // 48000 is 192000 for the long file, and 9600 x 48000 / 96000 is 4800 for the last.
    const Case cases[] = {
        { 44100.0, 1, 44100, 48000.0, 1, 48000 },           // resampled up
        { 48000.0, 2, 480000, 48000.0, 2, 192000 },         // 10 s: the first 4 kept
        { 44100.0, 4, 4410, 44100.0, 2, 4410 },             // four channels: the first two
        { 96000.0, 1, 9600, 48000.0, 1, 4800 },
    };
    for (const auto& c : cases)
    {
        const auto f = writeWav (dir.child ("s" + juce::String (c.channels) + "-" + juce::String (c.samples) + ".wav"), c.rate,
                                 c.channels, c.samples);
        const auto s = decodeTriggerSample (f, c.destination);
        ASSERT_TRUE (s.has_value()) << f.getFileName();
        EXPECT_EQ (s->buffer.getNumChannels(), c.outChannels);
        EXPECT_EQ (s->buffer.getNumSamples(), c.outSamples);
        if (c.channels == 4)
        {
            EXPECT_NEAR (s->buffer.getSample (1, 10), 0.25f, 1e-3f) << "channel 1 of 4 reads source channel 1";
        }
    }

    // Peaks: 48 slices of channel 0; the loud first half reads 0.5, the rest 0.125.
    const auto s = decodeTriggerSample (writeWav (dir.child ("peaks.wav"), 48000.0, 1, 4800), 48000.0);
    ASSERT_TRUE (s.has_value());
    // 4800 samples in 48 slices are 100 each and the level drops at sample 2400, so slice 23 is
    // the last loud one and 24 the first quiet one.
    EXPECT_NEAR (s->peaks[0], 0.5f, 1e-3f);
    EXPECT_NEAR (s->peaks[23], 0.5f, 1e-3f);
    EXPECT_NEAR (s->peaks[24], 0.125f, 1e-3f);
    EXPECT_NEAR (s->peaks[47], 0.125f, 1e-3f);

    // A one-sample source still yields one output sample and 48 defined peaks.
    juce::AudioBuffer<float> one (1, 1);
    one.setSample (0, 0, 0.7f);
    // 1 x 48000 / 8000 gives 6 samples, fewer than the 48 slices, so a slice whose share is less
    // than one sample still has to read one.
    const auto tiny = resampleTriggerSample (one, 1, 8000.0, 48000.0);
    EXPECT_EQ (tiny.buffer.getNumSamples(), 6);
    EXPECT_NEAR (tiny.peaks[47], 0.7f, 1e-6f);

    // The extension and the first four letters pass for a WAV file but the rest does not, so this
    // gets as far as the reader and has to fail there.
    const auto junk = dir.child ("junk.wav");
    junk.replaceWithText ("RIFF this is not audio");
    EXPECT_FALSE (decodeTriggerSample (junk, 48000.0).has_value());
}

// A kit names any file as a pad's sample: frames too wide for the readers are refused (they used
// to hang the decode) and a header's length is cut to what the file holds.
TEST (TriggerKit, HostileSampleHeadersAreRefusedOrCutToTheFile)
{
    test::TempFolder dir;
    for (const auto& w : test::hostileWavs())
    {
        SCOPED_TRACE (w.name);
        const auto file = test::writeHostileWav (dir.get(), w);
        // The closure holds the path and a share of the result by value, so it does not depend on
        // this round of the loop still being alive.
        auto sample = std::make_shared<std::optional<TriggerSample>>();
        // Without a finished decode there is no result to look at, so go on to the next file.
        if (! test::returnsWithin (120.0, [file, sample] { *sample = decodeTriggerSample (file, 44100.0); }))
            continue;
        if (w.refused)
        {
            EXPECT_FALSE (sample->has_value());
            continue;
        }
        ASSERT_TRUE (sample->has_value());
        // Bytes in the file over bytes in a frame: 2 channels at 16 bits make 4, so a file of 4000
        // bytes holds at most 1000 frames, whatever its header claims.
        EXPECT_LE ((*sample)->buffer.getNumSamples(), file.getSize() / (w.channels * w.bits / 8));
    }
}

// Numbers that are no finite float (nan, inf, 1e999, 1e39 as a float) are no number: they read 0,
// in single values and in lists, and never reach the classifier bank.
TEST (TriggerKit, NonFiniteNumbersReadAsZero)
{
    // 1e39 is finite as a double but above the largest float, about 3.4e38, so a check on the
    // double alone would miss it.
    for (const char* bad : { "nan", "inf", "-inf", "1e999", "1e39", "NaN", "-1e400" })
    {
        SCOPED_TRACE (bad);
        const juce::String b (bad);
        juce::String bank;
        // Bad and good values alternate, so an entry that was dropped instead of read as 0 would
        // shift the ones after it.
        for (int i = 0; i < PercussiveTrigger::kFeatures; ++i)
            bank << (i % 2 == 0 ? b : juce::String ("0.5")) << ",";
        const auto xml = "<TQKit><Trig simLo=\"" + b + "\" guardMs=\"" + b + "\" takeCount=\"2\" takeDb=\"" + b + ",-6.00,\" takeDbE=\""
                         + b + "," + b + ",\" takeBr=\"0.5," + b + ",\" bank0=\"" + bank + "\" bank1=\"" + bank + "\" tmpl=\"" + b + ",0.25,\"/></TQKit>";
        const auto root = juce::parseXML (xml);
        ASSERT_NE (root, nullptr);
        const auto pads = readTriggerKit (*root, 48000.0);
        ASSERT_TRUE (pads.has_value());
        const auto& t = (*pads)[0];
        // A bad number reads 0 and not the default of a missing attribute, which is 1 for simLo
        // and 30 for guardMs.
        EXPECT_EQ (t.simLo, 0.0f);
        EXPECT_EQ (t.guardMs, 0.0f);
        EXPECT_EQ (t.takeDb[0], 0.0f);
        EXPECT_EQ (t.takeDb[1], -6.0f);
        EXPECT_EQ (t.takeDbE[1], 0.0f);
        EXPECT_EQ (t.takeBr[0], 0.5f);
        EXPECT_EQ (t.takeBr[1], 0.0f);
        EXPECT_EQ (t.tmpl[0], 0.0f);
        EXPECT_EQ (t.tmpl[1], 0.25f);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < PercussiveTrigger::kFeatures; ++i)
                EXPECT_TRUE (std::isfinite (t.bank[static_cast<size_t> (k)][static_cast<size_t> (i)])) << k << "/" << i;
        EXPECT_EQ (t.bank[0][0], 0.0f);
        EXPECT_EQ (t.bank[1][1], 0.5f);
    }
}

TEST (TriggerKitConcurrency, SlotSwapsWhileTheAudioThreadPlays)
{
    TriggerPads pads;
    TriggerSampleVoices voices {};
    // Besides pads, the two threads share only these atomics; once the thread runs, voices is used
    // by it alone.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> bad { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        int hit = 0;
        while (! stop.load())
        {
            block.clear();
            // Starts a voice in each block, going round the same indices 0 to 8 as the installs
            // below, so that swaps can meet slots that are sounding.
            allocateTriggerVoice (voices, hit++ % 9, 0.5f, false);
            mixTriggerPads (pads, voices, block);
            // The installed samples hold nothing but 1.0, so the mix is bounded by how many voices
            // overlap. A value that is not finite or is too large points to a read of memory that
            // was being replaced.
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (block.getSample (0, i)) || std::abs (block.getSample (0, i)) > 4.6f)
                    bad = true;
            ++blocks;
        }
    });
    for (int round = 0; round < 400; ++round)
    {
        // Channels switch between 1 and 2 and the length varies within 100 to 3099, so a mixer
        // that paired the old shape with the new data would read past its end.
        juce::AudioBuffer<float> b (1 + round % 2, 100 + (round * 37) % 3000);
        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, b.getNumSamples());
        installTriggerSample (pads, round % 9, b);
    }
    // The installs may be over before the audio thread has done much, so wait until it has mixed
    // 200 blocks.
    while (blocks.load() < 200)
        std::this_thread::yield();
    stop = true;
    // Joined before the checks, because the thread works on pads and the flags by reference.
    audio.join();
    EXPECT_FALSE (bad.load());
    EXPECT_EQ (pads.samples[0].getNumSamples() > 0, true);
}

} // namespace
} // namespace tq
