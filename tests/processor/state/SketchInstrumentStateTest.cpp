/*
 * Checks that an instrument section survives the trip between XML attributes and a live
 * TonquillAudioProcessor, through readInstrumentState and writeInstrumentState. Tests build small
 * fonts and WAV files in a scratch folder, load a document that names them, then look at the
 * processor's player and sampler or at the attributes it writes back. Loads made on the test's own
 * thread are checked straight afterwards, with no message pumping. Loads made from a second thread
 * install no files until the message loop runs, so those tests must pump it before they look for a
 * result. Many cases share one processor on purpose, so that a value left over from the previous
 * load would show up.
 */
#include "processor/state/SketchInstrumentState.h"

#include "instruments/Sf2Builder.h"
#include "processor/core/ProcessorTestSupport.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace tq
{
namespace
{

using B = test::Sf2Builder;

// Length of the sample that wav() writes, a tenth of a second at 44100 Hz. The range tests expect
// it back as the default end, and the loop and play ranges they want applied must fit below it.
constexpr int kSampleFrames = 4410;

// Gives one line without the XML header, so two sections can be compared as plain strings,
// attribute order included, and a failing case can be traced on one line.
juce::String text(const juce::XmlElement& e)
{
    return e.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Keeps the order in which the attributes were added, which is what the order test compares.
juce::StringArray attributeNames(const juce::XmlElement& e)
{
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add(e.getAttributeName(i));
    return names;
}

// Fixture that owns one processor and a scratch folder. Members are destroyed in reverse order, so
// the processor goes first, then the folder, and JUCE is shut down last. Moving juceInit below the
// others would build or destroy the processor without the message manager in place.
class SketchInstrumentState : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
    test::ScratchFolder temp;
    std::unique_ptr<TonquillAudioProcessor> owner = std::make_unique<TonquillAudioProcessor>();
    // Refers to the object held by owner, so it dangles once owner is reset. A test that resets
    // owner must not use p, load(xml) or write() afterwards.
    TonquillAudioProcessor& p = *owner;

    // A font of sine presets, "presets" of them.
    juce::File font(const juce::String& name, int presets = 1) const
    {
        B b;
        b.samples.push_back(B::sine("s", 441, 4000, 69));
        b.instruments.push_back({ "i", { B::Zone{ { B::gen(54, 1), B::gen(53, 0) } } } });
        // Names and numbers both follow the index: font(name, 3) holds p0, p1 and p2, so 2 is its
        // highest preset index.
        for (int i = 0; i < presets; ++i)
            b.presets.push_back({ "p" + std::to_string(i), static_cast<std::uint16_t>(i), 0, { B::Zone{ { B::gen(41, 0) } } } });
        const auto bytes = b.build();
        auto f = temp.child(name);
        f.replaceWithData(bytes.data(), bytes.size());
        return f;
    }

    // A mono sine WAV of kSampleFrames frames.
    juce::File wav(const juce::String& name) const
    {
        auto f = temp.child(name);
        juce::AudioBuffer<float> buffer(1, kSampleFrames);
        for (int i = 0; i < kSampleFrames; ++i)
            buffer.setSample(0, i, static_cast<float>(0.5 * std::sin(2 * M_PI * 440.0 * i / 44100.0)));
        juce::WavAudioFormat format;
        // The writer takes over the stream and completes the file when it is destroyed, which
        // happens as wav() returns. FileOutputStream appends to an existing file, so a name should
        // be written only once in a folder.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(f), 44100.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer(buffer, 0, kSampleFrames);
        return f;
    }

    // Takes the processor as a parameter so that the overload below can default to p. It must
    // return void because ASSERT_NE needs that.
    static void load(TonquillAudioProcessor& target, const juce::String& xml)
    {
        const auto doc = juce::parseXML(xml);
        // A failed assertion leaves only this helper, which protects the dereference below. The
        // calling test carries on with the processor unchanged.
        ASSERT_NE(doc, nullptr) << xml;
        readInstrumentState(target, *doc);
    }
    void load(const juce::String& xml) { load(p, xml); }

    // Starts from a fresh root, so what is found in the result was written by this save and
    // nothing else. That is what makes hasAttribute and the attribute order meaningful.
    static std::unique_ptr<juce::XmlElement> write(TonquillAudioProcessor& source)
    {
        auto root = std::make_unique<juce::XmlElement>("Tonquill");
        writeInstrumentState(source, *root);
        return root;
    }
    std::unique_ptr<juce::XmlElement> write() { return write(p); }

    // Runs the message loop in 5 ms slices until the condition holds, or gives up after about five
    // seconds and returns false. The condition is tested before the clock, so a result that
    // arrives in the last slice still counts, and one that already holds returns without
    // dispatching anything. Call it on the message thread.
    static bool pumpUntil(const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }
    // Used where the expected outcome is that nothing more happens, so there is no condition to
    // wait for. It gives wrongly posted work 50 ms to show itself.
    static void pumpBriefly() { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); }
};

// Supplies the quotes of the attribute value as well. The path is not escaped, so file names in
// these tests must stay free of quotes, ampersands and angle brackets.
juce::String quoted(const juce::File& f) { return "\"" + f.getFullPathName() + "\""; }

// ---------------------------------------------------------------------------------------------
// Switches

TEST_F(SketchInstrumentState, KindFromTheThreeSwitches)
{
    struct Case
    {
        const char* switches;
        BuiltInInstrumentType kind;
    };
    // A missing useBuiltInSynth counts as on, while 0 or false gives none even with both other
    // switches set. When the sampler and SoundFont switches are both on, the sampler wins. The
    // words "false" and "yes" are there because documents may hold text instead of 0 and 1.
    const Case cases[] = {
        { "", BuiltInInstrumentType::synth },
        { "useBuiltInSynth=\"1\"", BuiltInInstrumentType::synth },
        { "useBuiltInSynth=\"0\" useSamplerMode=\"1\" useSoundFontMode=\"1\"", BuiltInInstrumentType::none },
        { "useBuiltInSynth=\"false\"", BuiltInInstrumentType::none },
        { "useBuiltInSynth=\"1\" useSamplerMode=\"1\" useSoundFontMode=\"1\"", BuiltInInstrumentType::sampler },
        { "useSamplerMode=\"1\"", BuiltInInstrumentType::sampler },
        { "useSoundFontMode=\"1\"", BuiltInInstrumentType::soundFont },
        { "useSamplerMode=\"0\" useSoundFontMode=\"yes\"", BuiltInInstrumentType::soundFont },
    };
    for (const auto& c : cases)
    {
        // Read anew before each load, so the check is for a step of exactly one. These documents
        // name no font or sample, yet both counters must still move.
        const auto sfBefore = p.soundFontLoadGeneration.load();
        const auto smpBefore = p.sampleLoadGeneration.load();
        load(juce::String("<Tonquill ") + c.switches + "/>");
        EXPECT_EQ(p.getBuiltInKind(), c.kind) << c.switches;
        EXPECT_EQ(p.soundFontLoadGeneration.load(), sfBefore + 1) << "every load raises both generations";
        EXPECT_EQ(p.sampleLoadGeneration.load(), smpBefore + 1);
    }
}

TEST_F(SketchInstrumentState, SwitchesWrittenForEveryKind)
{
    struct Case
    {
        BuiltInInstrumentType kind;
        int synth, sampler, soundFont;
    };
    // The sampler and soundFont kinds keep useBuiltInSynth at 1, because a reader that finds 0
    // there settles on none and ignores the other two switches.
    const Case cases[] = {
        { BuiltInInstrumentType::none, 0, 0, 0 },
        { BuiltInInstrumentType::synth, 1, 0, 0 },
        { BuiltInInstrumentType::sampler, 1, 1, 0 },
        { BuiltInInstrumentType::soundFont, 1, 0, 1 },
    };
    for (const auto& c : cases)
    {
        p.setBuiltInKind(c.kind);
        const auto root = write();
        // The default of -1 differs from both valid values, so an attribute that was not written
        // fails instead of passing as 0.
        EXPECT_EQ(root->getIntAttribute("useBuiltInSynth", -1), c.synth);
        EXPECT_EQ(root->getIntAttribute("useSamplerMode", -1), c.sampler);
        EXPECT_EQ(root->getIntAttribute("useSoundFontMode", -1), c.soundFont);

        // Moves to a different kind before reading back. Otherwise a read that did nothing would
        // still leave the expected kind in place.
        p.setBuiltInKind(c.kind == BuiltInInstrumentType::synth ? BuiltInInstrumentType::none
                                                                 : BuiltInInstrumentType::synth);
        readInstrumentState(p, *root);
        EXPECT_EQ(p.getBuiltInKind(), c.kind);
    }
}

// ---------------------------------------------------------------------------------------------
// SoundFont player

TEST_F(SketchInstrumentState, SoundFontValuesAndClamps)
{
    struct Case
    {
        const char* attributes;
        int pitch, bends;
    };
    // Pitch is on for exactly 1: here 2, -1 and "true" all give 0, the last because the text is
    // read as a number. The bends mode is clamped to 0..2 instead, so 5 becomes 2 and -3 becomes
    // 0.
    const Case cases[] = {
        { "bisSfPitch=\"1\" bisSfBends=\"1\"", 1, 1 },
        { "bisSfPitch=\"2\" bisSfBends=\"5\"", 0, 2 },
        { "bisSfPitch=\"-1\" bisSfBends=\"-3\"", 0, 0 },
        { "bisSfPitch=\"true\" bisSfBends=\"2\"", 0, 2 },
    };
    for (const auto& c : cases)
    {
        // Each document carries bisSfPreset, because without it the player's values are not read
        // at all.
        load(juce::String("<Tonquill bisSfPreset=\"0\" ") + c.attributes + "/>");
        EXPECT_EQ(p.soundFontPlayer.getPitch(), c.pitch) << c.attributes;
        EXPECT_EQ(p.soundFontPlayer.getBendsMode(), c.bends) << c.attributes;
    }

    // These values differ from the defaults checked further down, and they are exact in binary
    // floating point, so EXPECT_EQ needs no tolerance.
    load("<Tonquill bisSfPreset=\"0\" bisSfLevel=\"-6.5\" bisSfPress=\"0.25\" bisSfBendAuto=\"0\" bisSfBend=\"24.0\""
         " bisSfXfadeMs=\"120.0\"/>");
    const auto& sf = p.soundFontPlayer;
    EXPECT_EQ(sf.getLevel(), -6.5f);
    EXPECT_EQ(sf.getPressureToVolume(), 0.25f);
    EXPECT_FALSE(sf.getBendAuto());
    EXPECT_EQ(sf.getBendRange(), 24.0);
    EXPECT_EQ(sf.getCrossfadeMs(), 120.0f);

    // Only the preset is given, so the values from the load above must fall back to their
    // defaults: the level goes from -6.5 to 0 and the crossfade from 120 to 50 ms.
    load("<Tonquill bisSfPreset=\"0\"/>");
    EXPECT_EQ(sf.getLevel(), 0.0f);
    EXPECT_EQ(sf.getPressureToVolume(), 0.0f);
    EXPECT_TRUE(sf.getBendAuto());
    EXPECT_EQ(sf.getBendRange(), 2.0);
    EXPECT_EQ(sf.getPitch(), 0);
    EXPECT_EQ(sf.getCrossfadeMs(), 50.0f);
    EXPECT_EQ(sf.getBendsMode(), 0);
}

// bisSfPreset decides whether the document says anything about the player. Without it, the level,
// path and bends mode in the document are ignored and the present ones stay, yet the load
// generation still rises.
TEST_F(SketchInstrumentState, WithoutPresetThePlayerIsLeftAlone)
{
    auto& sf = p.soundFontPlayer;
    sf.setLevel(-10.0f);
    sf.setFilePath("/fonts/kept.sf2");
    sf.setPresetIndex(4);
    const auto generation = p.soundFontLoadGeneration.load();
    load("<Tonquill bisSfLevel=\"3.0\" bisSfFile=\"/fonts/other.sf2\" bisSfBends=\"2\"/>");
    EXPECT_EQ(sf.getLevel(), -10.0f);
    EXPECT_EQ(sf.getFilePath(), "/fonts/kept.sf2");
    EXPECT_EQ(sf.getPresetIndex(), 4);
    EXPECT_EQ(sf.getBendsMode(), 0);
    EXPECT_EQ(p.soundFontLoadGeneration.load(), generation + 1);
}

TEST_F(SketchInstrumentState, FontJobOutcomes)
{
    const auto good = font("good.sf2", 3);
    const auto garbage = temp.child("garbage.sf2");
    garbage.replaceWithText("not a font at all");
    const auto missing = temp.child("missing.sf2");

    struct Case
    {
        juce::String path;
        int preset;
        bool loaded;
        int presetAfter;
    };
    // The preset is clamped only against a font that did load: 9 in a font of three presets
    // becomes 2, while 3 with a missing file stays 3. The garbage row follows a loaded font, so it
    // also shows that a failed load removes the previous one.
    const Case cases[] = {
        { good.getFullPathName(), 1, true, 1 },
        { good.getFullPathName(), 9, true, 2 },  // clamped to the font's presets
        { garbage.getFullPathName(), 1, false, 1 },
        { missing.getFullPathName(), 3, false, 3 },
        { temp.get().getFullPathName(), 0, false, 0 },  // a folder
    };
    // One processor for all: a loaded font is replaced by the next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        load("<Tonquill bisSfPreset=\"" + juce::String(c.preset) + "\" bisSfFile=\"" + c.path + "\"/>");
        EXPECT_EQ(p.soundFontPlayer.isFontLoaded(), c.loaded);
        EXPECT_EQ(p.soundFontPlayer.getPresetIndex(), c.presetAfter);
        // Loaded or not, the next save names the same file.
        const auto root = write();
        EXPECT_EQ(root->getStringAttribute("bisSfFile"), c.path);
        EXPECT_EQ(root->getIntAttribute("bisSfPreset", -1), c.presetAfter);
        // A loaded font is asked for the path it came from. After a failure there is no such font,
        // and the requested path is kept in getFilePath so that saving does not lose it.
        if (c.loaded)
        {
            EXPECT_EQ(p.soundFontPlayer.getLoadedFilePath(), c.path);
        }
        else
        {
            EXPECT_EQ(p.soundFontPlayer.getFilePath(), c.path);
        }
    }
}

TEST_F(SketchInstrumentState, MissingFontReplacesALoadedOneAndSurvivesTheNextSave)
{
    const auto good = font("good.sf2");
    load("<Tonquill bisSfPreset=\"0\" bisSfFile=" + quoted(good) + "/>");
    ASSERT_TRUE(p.soundFontPlayer.isFontLoaded());

    const auto gone = temp.child("gone.sf2");
    // The font loaded before has a single preset, so index 2 would be out of range there. It must
    // come through unclamped, since no font is left to clamp it against.
    load("<Tonquill bisSfPreset=\"2\" bisSfFile=" + quoted(gone) + "/>");
    EXPECT_FALSE(p.soundFontPlayer.isFontLoaded());
    EXPECT_EQ(p.soundFontPlayer.getLoadedFilePath(), "");

    const auto root = write();
    EXPECT_EQ(root->getStringAttribute("bisSfFile"), gone.getFullPathName());
    EXPECT_EQ(root->getIntAttribute("bisSfPreset"), 2);

    // Reading that save again still keeps the path.
    TonquillAudioProcessor other;
    readInstrumentState(other, *root);
    EXPECT_EQ(write(other)->getStringAttribute("bisSfFile"), gone.getFullPathName());
}

TEST_F(SketchInstrumentState, SameFontStaysLoadedAndTakesThePreset)
{
    const auto good = font("good.sf2", 4);
    load("<Tonquill bisSfPreset=\"1\" bisSfFile=" + quoted(good) + "/>");
    // The address serves as the identity of the loaded font: a second load of the file would put
    // another object in its place.
    const auto* engine = p.soundFontPlayer.getFont();
    ASSERT_NE(engine, nullptr);

    load("<Tonquill bisSfPreset=\"3\" bisSfFile=" + quoted(good) + "/>");
    EXPECT_EQ(p.soundFontPlayer.getFont(), engine) << "the font is not loaded again";
    EXPECT_EQ(p.soundFontPlayer.getPresetIndex(), 3);
}

TEST_F(SketchInstrumentState, EmptyFontPathClearsThePlayer)
{
    const auto good = font("good.sf2", 4);
    load("<Tonquill bisSfPreset=\"1\" bisSfFile=" + quoted(good) + "/>");
    ASSERT_TRUE(p.soundFontPlayer.isFontLoaded());

    // A document with a preset but no path means "no font". The old font goes, the new preset
    // index is still taken, and the save leaves bisSfFile out instead of writing it empty.
    load("<Tonquill bisSfPreset=\"2\"/>");
    EXPECT_FALSE(p.soundFontPlayer.isFontLoaded());
    EXPECT_EQ(p.soundFontPlayer.getPresetIndex(), 2);
    EXPECT_FALSE(write()->hasAttribute("bisSfFile"));

    // A recorded missing path is forgotten too.
    load("<Tonquill bisSfPreset=\"0\" bisSfFile=\"/no/such/font.sf2\"/>");
    ASSERT_EQ(p.soundFontPlayer.getFilePath(), "/no/such/font.sf2");
    // An empty path behaves like an absent one, so the recorded path is dropped too. Otherwise the
    // next save would bring the old path back.
    load("<Tonquill bisSfPreset=\"0\" bisSfFile=\"\"/>");
    EXPECT_EQ(p.soundFontPlayer.getFilePath(), "");
    EXPECT_FALSE(write()->hasAttribute("bisSfFile"));
}

TEST_F(SketchInstrumentState, RelativeFontPathIsNotOpened)
{
    font("here.sf2");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // With the scratch folder as working directory, "here.sf2" does exist as a relative path. A
    // font that stays unloaded therefore shows that the path was refused, not that the file was
    // missing.
    ASSERT_TRUE(temp.get().setAsCurrentWorkingDirectory());
    load("<Tonquill bisSfPreset=\"0\" bisSfFile=\"here.sf2\"/>");
    // The working directory belongs to the whole process, so it is put back before the checks. A
    // failed assertion inside load() returns only from load(), so this line is still reached.
    previous.setAsCurrentWorkingDirectory();
    EXPECT_FALSE(p.soundFontPlayer.isFontLoaded());
    // The path is written back exactly as it was read, not turned into an absolute one.
    EXPECT_EQ(write()->getStringAttribute("bisSfFile"), "here.sf2");
}

// ---------------------------------------------------------------------------------------------
// Sampler

TEST_F(SketchInstrumentState, SampleRangesApplyOnlyWhenStartIsBelowEnd)
{
    const auto sample = wav("a.wav");
    struct Case
    {
        int loopStart, loopEnd, start, end;
        int wantLoopStart, wantLoopEnd, wantStart, wantEnd;
    };
    // Equal or reversed ends are ignored and the whole sample applies, 0 to 4410. The third row
    // follows a valid one with the same file, so 100..2000 must not linger. The last row has the
    // shortest range that is accepted, 10 to 11, a single frame.
    const Case cases[] = {
        { 100, 100, 0, 0, 0, kSampleFrames, 0, kSampleFrames },
        { 100, 2000, 50, 3000, 100, 2000, 50, 3000 },
        { 2000, 100, 3000, 50, 0, kSampleFrames, 0, kSampleFrames },
        { 0, 1000, 10, 11, 0, 1000, 10, 11 },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement doc("Tonquill");
        doc.setAttribute("bisSmpFile", sample.getFullPathName());
        doc.setAttribute("bisSmpRoot", 72);
        doc.setAttribute("bisSmpLoopMode", 1);
        doc.setAttribute("bisSmpLoopStart", c.loopStart);
        doc.setAttribute("bisSmpLoopEnd", c.loopEnd);
        doc.setAttribute("bisSmpStart", c.start);
        doc.setAttribute("bisSmpEnd", c.end);
        readInstrumentState(p, doc);
        const auto& s = p.builtInSampler;
        SCOPED_TRACE(text(doc));
        ASSERT_TRUE(s.isSampleLoaded());
        EXPECT_EQ(s.getRootNote(), 72);
        EXPECT_EQ(s.getLoopMode(), 1);
        EXPECT_EQ(s.getLoopStart(), c.wantLoopStart);
        EXPECT_EQ(s.getLoopEnd(), c.wantLoopEnd);
        EXPECT_EQ(s.getStart(), c.wantStart);
        EXPECT_EQ(s.getEnd(), c.wantEnd);
    }
}

// A crossfade of zero or more is applied. A negative or absent one must give what a new sample
// has, even though the same file was loaded with 64 just before.
TEST_F(SketchInstrumentState, SampleCrossfadeAppliesOnlyWhenNotNegative)
{
    const auto sample = wav("a.wav");
    const auto base = "<Tonquill bisSmpFile=" + quoted(sample) + " bisSmpLoopMode=\"1\" bisSmpLoopStart=\"0\" bisSmpLoopEnd=\"4000\"";
    load(base + " bisSmpXfade=\"64\"/>");
    EXPECT_EQ(p.builtInSampler.getLoopCrossfade(), 64);

    // A negative value leaves the crossfade a freshly loaded sample has.
    BuiltInSampler reference;
    // The default is taken from a second sampler put through the same file, loop mode and loop
    // range, so no number has to be fixed here.
    ASSERT_TRUE(reference.loadSample(sample.getFullPathName()));
    reference.setLoopMode(1);
    reference.setLoopRange(0, 4000);
    // If the default were 64 as well, a leftover from the first load could not be told from a
    // proper reset.
    ASSERT_NE(reference.getLoopCrossfade(), 64);
    for (const char* xfade : { " bisSmpXfade=\"-5\"/>", "/>" })
    {
        load(base + xfade);
        EXPECT_EQ(p.builtInSampler.getLoopCrossfade(), reference.getLoopCrossfade()) << xfade;
    }
}

// Unlike the SoundFont player, the sampler does not remember a path it could not load: after a
// missing file, an unreadable one or none at all, its path is empty and the save has no
// bisSmpFile.
TEST_F(SketchInstrumentState, MissingOrAbsentSampleEmptiesTheSampler)
{
    const auto sample = wav("a.wav");
    for (const juce::String& second :
         { "<Tonquill bisSmpFile=" + quoted(temp.child("gone.wav")) + "/>", juce::String("<Tonquill/>"),
           "<Tonquill bisSmpFile=" + quoted(temp.child("noise.wav")) + "/>" })
    {
        // The file starts like a WAV but has no valid content, so it exists and still fails to
        // load. It is written before either load of the pass.
        temp.child("noise.wav").replaceWithText("RIFF but not really");
        // Loads a good sample in each pass, so that an empty sampler afterwards is the work of the
        // second document.
        load("<Tonquill bisSmpFile=" + quoted(sample) + "/>");
        ASSERT_TRUE(p.builtInSampler.isSampleLoaded());
        load(second);
        EXPECT_FALSE(p.builtInSampler.isSampleLoaded()) << second;
        EXPECT_EQ(p.builtInSampler.getFilePath(), "") << second;
        EXPECT_FALSE(write()->hasAttribute("bisSmpFile")) << second;
    }
}

// bisSmpLevel plays the part for the sampler that bisSfPreset plays for the player: it decides
// whether the values are read. The file is handled apart from it, so a document without a level
// still replaces or clears the sample.
TEST_F(SketchInstrumentState, WithoutLevelTheSamplerValuesStay)
{
    auto& s = p.builtInSampler;
    s.setAttack(0.3);
    s.setFilterCutoff(800.0);
    s.setOctave(2);
    s.setLevel(-4.0f);
    const auto a = wav("a.wav");
    const auto b = wav("b.wav");
    load("<Tonquill bisSmpFile=" + quoted(a) + "/>");

    // No "bisSmpLevel": the values stay, but the file is still replaced...
    load("<Tonquill bisSmpAtk=\"0.9\" bisSmpOct=\"-1\" bisSmpFile=" + quoted(b) + "/>");
    EXPECT_EQ(s.getFilePath(), b.getFullPathName());
    EXPECT_EQ(s.getAttack(), 0.3);
    EXPECT_EQ(s.getFilterCutoff(), 800.0);
    EXPECT_EQ(s.getOctave(), 2);
    EXPECT_EQ(s.getLevel(), -4.0f);
    // ...or cleared.
    load("<Tonquill bisSmpAtk=\"0.9\"/>");
    EXPECT_FALSE(s.isSampleLoaded());
    EXPECT_EQ(s.getAttack(), 0.3);

    // With "bisSmpLevel" every value missing from the document takes its default.
    load("<Tonquill bisSmpLevel=\"-3.0\" bisSmpDec=\"0.4\"/>");
    EXPECT_EQ(s.getLevel(), -3.0f);
    EXPECT_EQ(s.getDecay(), 0.4);
    // Attack, cutoff and octave were set by hand at the start and survived the loads without a
    // level. Here they must give way to the defaults: 0.3 to 0.005, 800 to 20000 and 2 to 0.
    EXPECT_EQ(s.getAttack(), 0.005);
    EXPECT_EQ(s.getFilterCutoff(), 20000.0);
    EXPECT_EQ(s.getOctave(), 0);
    EXPECT_EQ(s.getInterpolation(), 1);
    EXPECT_TRUE(s.getFilterOn());
    EXPECT_EQ(s.getFilterType(), 1);
    EXPECT_EQ(s.getFilterMix(), 1.0);
    EXPECT_EQ(s.getSustain(), 1.0);
    EXPECT_EQ(s.getRelease(), 0.05);
}

// ---------------------------------------------------------------------------------------------
// The whole section

TEST_F(SketchInstrumentState, WritesInOrderAndRoundTrips)
{
    const auto f = font("round.sf2", 3);
    const auto sample = wav("round.wav");
    // The sampler is the chosen kind, yet the player's and the synth's attributes are expected in
    // the save as well. What is written does not depend on which instrument is active.
    p.setBuiltInKind(BuiltInInstrumentType::sampler);
    juce::String error;
    ASSERT_TRUE(p.soundFontPlayer.loadFile(f.getFullPathName(), error)) << error;
    auto& sf = p.soundFontPlayer;
    sf.setPresetIndex(2);
    sf.setLevel(-3.5f);
    sf.setPressureToVolume(0.3f);
    sf.setBendAuto(false);
    sf.setBendRange(12.0);
    sf.setPitch(1);
    sf.setCrossfadeMs(75.0f);
    sf.setBendsMode(1);
    auto& s = p.builtInSampler;
    ASSERT_TRUE(s.loadSample(sample.getFullPathName()));
    s.setRootNote(65);
    s.setLoopMode(2);
    s.setLoopRange(200, 3000);
    s.setPlayRange(10, 4000);
    s.setLoopCrossfade(100);
    s.setOctave(-1);
    s.setSemitone(5);
    s.setLevel(-2.0f);
    s.setInterpolation(0);
    s.setAttack(0.01);
    s.setHold(0.2);
    s.setDecay(0.3);
    s.setSustain(0.6);
    s.setRelease(0.7);
    s.setFilterOn(false);
    s.setFilterType(2);
    s.setFilterCutoff(1500.0);
    s.setFilterResonance(0.4);
    s.setFilterDrive(0.1);
    s.setFilterMix(0.9);

    const auto first = write();
    const auto names = attributeNames(*first);
    const juce::StringArray head{ "useBuiltInSynth", "useSamplerMode", "useSoundFontMode", "bisSfFile", "bisSfPreset",
                                  "bisSfLevel", "bisSfPress", "bisSfBendAuto", "bisSfBend", "bisSfPitch",
                                  "bisSfXfadeMs", "bisSfBends" };
    const juce::StringArray tail{ "bisSmpFile", "bisSmpRoot", "bisSmpLoopMode", "bisSmpLoopStart", "bisSmpLoopEnd",
                                  "bisSmpStart", "bisSmpEnd", "bisSmpOct", "bisSmpSemi", "bisSmpLevel",
                                  "bisSmpInterp", "bisSmpAtk", "bisSmpHold", "bisSmpDec", "bisSmpSus",
                                  "bisSmpRel", "bisSmpFiltOn", "bisSmpFiltType", "bisSmpFiltCut", "bisSmpFiltRes",
                                  "bisSmpFiltDrv", "bisSmpFiltMix", "bisSmpXfade" };
    // Must be an ASSERT, since the loops below index by these sizes. The head has 12 names and the
    // tail 23, so there must be more than 35 in all.
    ASSERT_GT(names.size(), head.size() + tail.size()) << "the synth's attributes sit between";
    for (int i = 0; i < head.size(); ++i)
        EXPECT_EQ(names[i], head[i]);
    // Counts back from the end, so the test does not depend on how many attributes the synth
    // writes. With 40 names, for example, the tail would start at index 17.
    for (int i = 0; i < tail.size(); ++i)
        EXPECT_EQ(names[names.size() - tail.size() + i], tail[i]);
    // Compared as text to pin down the stored form too: -3.5 without padding, and a switch as 0
    // instead of false.
    EXPECT_EQ(first->getStringAttribute("bisSfFile"), f.getFullPathName());
    EXPECT_EQ(first->getStringAttribute("bisSfLevel"), "-3.5");
    EXPECT_EQ(first->getStringAttribute("bisSfPitch"), "1");
    EXPECT_EQ(first->getStringAttribute("bisSmpFile"), sample.getFullPathName());
    EXPECT_EQ(first->getStringAttribute("bisSmpLoopStart"), "200");
    EXPECT_EQ(first->getStringAttribute("bisSmpFiltOn"), "0");

    // A new processor has none of the values set above, so equal text means that each one
    // travelled through the document. The comparison takes in the synth's attributes, which are
    // not named in this test.
    TonquillAudioProcessor other;
    readInstrumentState(other, *first);
    EXPECT_EQ(text(*write(other)), text(*first));
}

// ---------------------------------------------------------------------------------------------
// Jobs posted from another thread

class SketchInstrumentStateConcurrency : public SketchInstrumentState
{
};

TEST_F(SketchInstrumentStateConcurrency, OnlyTheNewestLoadFromAHostThreadLoadsItsFiles)
{
    const auto fontA = font("a.sf2");
    const auto fontB = font("b.sf2");
    const auto sampleA = wav("a.wav");
    const auto docA = "<Tonquill bisSfPreset=\"0\" bisSfFile=" + quoted(fontA) + " bisSmpFile=" + quoted(sampleA) + "/>";
    // The second document names a sample that does not exist. If the first document's sample were
    // loaded by mistake, it would show up as loaded or as retired.
    const auto docB = "<Tonquill bisSfPreset=\"0\" bisSfFile=" + quoted(fontB) + " bisSmpFile="
                      + quoted(temp.child("missing.wav")) + "/>";

    // Both loads run in order on one thread that is joined before anything is pumped, so the work
    // of both is pending when the message loop first runs.
    std::thread host([&] {
        load(docA);
        load(docB);
    });
    host.join();
    EXPECT_FALSE(p.soundFontPlayer.isFontLoaded()) << "nothing is loaded on the host's thread";
    EXPECT_FALSE(p.builtInSampler.isSampleLoaded());

    // Waiting for the font proves that the newest load went through. The extra pump after it gives
    // any outdated job time to run before the checks for absence.
    ASSERT_TRUE(pumpUntil([&] { return p.soundFontPlayer.isFontLoaded(); }));
    pumpBriefly();
    EXPECT_EQ(p.soundFontPlayer.getLoadedFilePath(), fontB.getFullPathName());
    // A font or sample that had been installed and replaced would wait in the retired lists.
    EXPECT_EQ(p.soundFontPlayer.retiredCount(), 0u) << "the first document's font was never loaded";
    EXPECT_FALSE(p.builtInSampler.isSampleLoaded());
    EXPECT_EQ(p.builtInSampler.retiredCount(), 0u) << "the first document's sample was never loaded";
}

TEST_F(SketchInstrumentStateConcurrency, PostedJobOfAGoneProcessorDoesNothing)
{
    const auto f = font("a.sf2");
    const auto sample = wav("a.wav");
    std::thread host([&] { load("<Tonquill bisSfPreset=\"0\" bisSfFile=" + quoted(f) + " bisSmpFile=" + quoted(sample) + "/>"); });
    host.join();
    // The jobs are still pending, because nothing has been dispatched since the host thread ended.
    // From here on p is dangling and must not be used.
    owner.reset();
    pumpBriefly();  // would touch freed memory if the jobs ran
    // There is no state left to inspect, so getting here without a crash is the result.
    SUCCEED();
}

}  // namespace
}  // namespace tq
