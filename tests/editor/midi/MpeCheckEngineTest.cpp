// The MPE check's engine against the test MPE synth (bend ranges, MPE off, pressure and slide
// reacting or not, a silent and a pitchless patch) and against recording stand-ins: the bytes
// and blocks of each step, and a fresh block for a plug-in that hears its input.

#include "editor/midi/MpeCheckEngine.h"
#include "support/StandInEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#ifndef TQ_VST3_TQ_TEST_MPE_SYNTH_VST3_BUNDLE
#error "the test MPE synth bundle path is missing"
#endif

namespace tq
{
namespace
{

const juce::String mpeSynthBundle = TQ_VST3_TQ_TEST_MPE_SYNTH_VST3_BUNDLE;
constexpr double kRate = 48000.0;

// Owns one prepared instance of the test synth. The instance stays null when the bundle has no
// type or cannot be created, so each test asserts it before calling set, which dereferences it.
struct MpeSynth
{
    MpeSynth()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat format;
        format.findAllTypesForFile (types, mpeSynthBundle);
        if (! types.isEmpty())
        {
            juce::String error;
            instance = format.createInstanceFromDescription (*types[0], kRate, MpeCheck::kBlockSize, error);
        }
        if (instance != nullptr)
            instance->prepareToPlay (kRate, MpeCheck::kBlockSize);
    }
    ~MpeSynth()
    {
        // Runs before the unique_ptr member deletes the instance, pairing the prepareToPlay of the
        // constructor.
        if (instance != nullptr)
            instance->releaseResources();
    }

    // Sets a parameter by its plain value (the ranges of the synth's parameters).
    void set (const juce::String& name, float plain)
    {
        // Bend Range spans 1 to 96 and Patch 0 to 2, so a range of 12 becomes 11 / 95, about
        // 0.116, and patch 2 becomes 1.0. Other parameters already run from 0 to 1 and pass
        // unchanged.
        const float normalised = name == "Bend Range" ? (plain - 1.0f) / 95.0f : name == "Patch" ? plain / 2.0f : plain;
        for (auto* p : instance->getParameters())
            if (p->getName (128) == name)
            {
                p->setValue (normalised);
                return;
            }
        ADD_FAILURE() << "no parameter " << name;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST (MpeCheckEngine, MeasuresTheSynthsBendRange)
{
    MpeSynth synth;
    ASSERT_NE (synth.instance, nullptr);
    // The expected bend is the share of the wheel that was sent, times the synth's own range. The
    // check aims at 12 semitones, or at the whole sent range when that is smaller. With 48 sent, a
    // quarter of the wheel moves a 24 semitone synth by 6; with 5 sent, the wheel goes all the way
    // and a 12 semitone synth moves by 12.
    struct Case
    {
        int synthRange, sent;
        bool matches;
        int detected;
        double bend;  // semitones
    };
    const std::vector<Case> cases = {
        { 48, 48, true, 48, 12.0 }, { 2, 48, false, 2, 0.5 }, { 12, 48, false, 12, 3.0 }, { 24, 48, false, 24, 6.0 },
        { 2, 5, false, 2, 2.0 },    { 5, 5, true, 5, 5.0 },   { 12, 5, false, 12, 12.0 }, { 12, 12, true, 12, 12.0 },
        { 2, 12, false, 2, 2.0 },   { 24, 96, false, 24, 3.0 },
    };
    for (const auto& c : cases)
    {
        synth.set ("Bend Range", static_cast<float> (c.synthRange));
        const auto r = runMpeCheck (*synth.instance, kRate, c.sent);
        const auto what = juce::String (c.synthRange) + " sent " + juce::String (c.sent);
        EXPECT_TRUE (r.madeSound) << what;
        EXPECT_TRUE (r.hasClearPitch) << what;
        EXPECT_TRUE (r.bendTested && r.mpeOn) << what;
        EXPECT_TRUE (r.bendRangeMeasured) << what;
        EXPECT_EQ (r.sentRange, c.sent) << what;
        // An error of 0.2 semitones grows fourfold when 48 is sent and 12 is the target, so the
        // detected range is compared exactly on its own below.
        EXPECT_NEAR (r.measuredPitchChange, c.bend, 0.2) << what;
        EXPECT_EQ (r.rangesMatch, c.matches) << what;
        EXPECT_EQ (r.synthRange, c.detected) << what;
        EXPECT_TRUE (r.error.isEmpty());
    }
}

TEST (MpeCheckEngine, ExpressionAndPatches)
{
    MpeSynth synth;
    ASSERT_NE (synth.instance, nullptr);
    struct Case
    {
        const char* what;
        // These four are plain parameter values; patch 1 is the silent one and patch 2 the noise.
        // In the flags, isolation means the bend test ran and isolated means it found MPE on, so
        // "MPE off" has the first true and the second false.
        float mpe, pressure, slide, patch;
        bool sound, pitch, isolation, isolated, pressureReacts, slideReacts;
    };
    const std::vector<Case> cases = {
        { "all on", 1, 1, 1, 0, true, true, true, true, true, true },
        { "MPE off", 0, 1, 1, 0, true, true, true, false, true, true },
        { "no pressure", 1, 0, 1, 0, true, true, true, true, false, true },
        { "no slide", 1, 1, 0, 0, true, true, true, true, true, false },
        { "noise without pitch", 1, 0, 0, 2, true, false, false, false, false, false },
        { "silent", 1, 1, 1, 1, false, false, false, false, false, false },
    };
    synth.set ("Bend Range", 12.0f);
    for (const auto& c : cases)
    {
        // One instance serves all the cases and keeps its parameters between them, so each case
        // sets all four again.
        synth.set ("MPE", c.mpe);
        synth.set ("Pressure", c.pressure);
        synth.set ("Slide", c.slide);
        synth.set ("Patch", c.patch);
        const auto r = runMpeCheck (*synth.instance, kRate, 48);
        EXPECT_EQ (r.madeSound, c.sound) << c.what;
        EXPECT_EQ (r.hasClearPitch, c.pitch) << c.what;
        EXPECT_EQ (r.bendTested, c.isolation) << c.what;
        EXPECT_EQ (r.mpeOn, c.isolated) << c.what;
        // Measuring the range needs a clear pitch but not MPE, so it is expected in the "MPE off"
        // case too. Pressure and slide need only sound, which is why the noise patch is still
        // tested for them.
        EXPECT_EQ (r.bendRangeMeasured, c.pitch) << c.what;
        EXPECT_EQ (r.pressureTested, c.sound) << c.what;
        EXPECT_EQ (r.slideTested, c.sound) << c.what;
        EXPECT_EQ (r.pressureChangesSound, c.pressureReacts) << c.what;
        EXPECT_EQ (r.slideChangesSound, c.slideReacts) << c.what;
    }
}

// Records what each block receives; a sine at A3 unless silent, optionally fed back from input.
class Recorder : public test::PluginDefaults<juce::AudioPluginInstance>
{
public:
    explicit Recorder (bool withInput, bool silent)
        : PluginDefaults (withInput ? BusesProperties().withInput ("In", juce::AudioChannelSet::stereo(), true)
                                                      .withOutput ("Out", juce::AudioChannelSet::stereo(), true)
                                    : BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          feedback (withInput), quiet (silent)
    {
    }
    const juce::String getName() const override { return "Recorder"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Recorder"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // One entry is stored per block, even an empty one, so an index into blocks is the block's
        // number since the start of the run.
        std::vector<juce::MidiMessage> got;
        for (const auto m : midi)
        {
            // Events are expected at the very start of a block, which lets the tests describe
            // timing by block number alone.
            EXPECT_EQ (m.samplePosition, 0);
            got.push_back (m.getMessage());
        }
        blocks.push_back (std::move (got));
        EXPECT_EQ (buffer.getNumSamples(), 512);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float s = quiet ? 0.0f : 0.3f * static_cast<float> (std::sin (phase));
            // The phase advances once per sample and carries over between blocks, so both channels
            // get the same unbroken 220 Hz tone, the pitch of note 57 that the check plays.
            phase += juce::MathConstants<double>::twoPi * 220.0 / kRate;
            // With an input bus the output is the input plus 0.01; without one it is the sine or
            // silence, and whatever the buffer held is overwritten. Incoming MIDI never changes
            // the sound.
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (feedback ? buffer.getSample (ch, i) : 0.0f) + (feedback ? 0.01f : s));
        }
    }
    std::vector<std::vector<juce::MidiMessage>> blocks;
    bool feedback, quiet;
    double phase = 0.0;
};

// Turns a message into short text so that a failed comparison is readable: "cc3:74=127" is
// controller 74 on channel 3 with value 127, and "on3:57/100" is note 57 at velocity 100.
juce::String describe (const juce::MidiMessage& m)
{
    if (m.isController())
        return "cc" + juce::String (m.getChannel()) + ":" + juce::String (m.getControllerNumber()) + "=" + juce::String (m.getControllerValue());
    if (m.isPitchWheel())
        return "bend" + juce::String (m.getChannel()) + "=" + juce::String (m.getPitchWheelValue());
    // JUCE does not count a note-on with velocity 0 as a note-on by default, so such a message is
    // described as "off" by the next test.
    if (m.isNoteOn())
        return "on" + juce::String (m.getChannel()) + ":" + juce::String (m.getNoteNumber()) + "/" + juce::String (m.getVelocity());
    if (m.isNoteOff())
        return "off" + juce::String (m.getChannel()) + ":" + juce::String (m.getNoteNumber());
    if (m.isChannelPressure())
        return "pressure" + juce::String (m.getChannel()) + "=" + juce::String (m.getChannelPressureValue());
    // An unexpected kind of message still leaves a text in the list, so it breaks the comparison
    // instead of going unnoticed.
    return "other";
}

TEST (MpeCheckEngine, TheStepsBytesAndBlocks)
{
    // Blocks of 512 at 48 kHz: 60 ms 6, 120 ms 12, 150 ms 15, 200 ms 19, 250 ms 24, 300 ms 29.
    struct Step
    {
        size_t block;
        juce::StringArray messages;
    };
    // The note sounds on channel 3. The full bend on channel 2 checks that a neighbour's bend
    // leaves it alone, and the later bend on channel 3 measures the range: 8192 + 8192 * 12 / 48 =
    // 10240. Each wheel returns to 8192 before the next step, so no bend leaks into a later
    // measurement.
    const std::vector<Step> steps = {
        { 6, { "on3:57/100" } },
        { 59, { "bend2=16383" } },
        { 95, { "bend2=8192" } },
        { 110, { "bend3=10240" } },  // 12 of 48 semitones
        { 149, { "bend3=8192" } },
        { 164, { "pressure3=0" } },
        { 195, { "pressure3=127" } },
        { 229, { "pressure3=0", "cc3:74=0" } },
        { 260, { "cc3:74=127" } },
        { 294, { "off3:57", "cc3:123=0" } },
    };
    Recorder recorder (false, false);
    const auto r = runMpeCheck (recorder, kRate, 48);
    // The recorder ignores MIDI, so its pitch stays put. That reads as MPE being on, since the
    // bend on channel 2 did not move the note, and as ranges that do not match, since the bend on
    // channel 3 did nothing either.
    EXPECT_TRUE (r.madeSound && r.hasClearPitch && r.mpeOn && r.rangesMatch == false);
    ASSERT_EQ (recorder.blocks.size(), 300u);
    std::map<size_t, juce::StringArray> seen;
    // Block 0 holds the long configuration and is compared separately below.
    for (size_t b = 1; b < recorder.blocks.size(); ++b)
        for (const auto& m : recorder.blocks[b])
            seen[b].add (describe (m));
    std::map<size_t, juce::StringArray> expected;
    for (const auto& s : steps)
        expected[s.block] = s.messages;
    // Blocks without messages get no key in seen, so equal maps also prove that nothing was sent
    // between the listed steps.
    EXPECT_EQ (seen, expected);

    // The configuration in the first block: the zone on channel 1, then each member channel's
    // bend range and a centred bend.
    juce::StringArray first;
    for (const auto& m : recorder.blocks[0])
        first.add (describe (m));
    // Parameter 6 on channel 1 declares the MPE zone, and its value 15 stands for the member
    // channels 2 to 16 that the loop below walks through. The closing pair of 127s deselects the
    // parameter, so a later data entry controller cannot change it by accident.
    juce::StringArray want { "cc1:101=0", "cc1:100=6", "cc1:6=15", "cc1:38=0", "cc1:101=127", "cc1:100=127" };
    for (int ch = 2; ch <= 16; ++ch)
    {
        const juce::String c (ch);
        want.addArray ({ "cc" + c + ":101=0", "cc" + c + ":100=0", "cc" + c + ":6=48", "cc" + c + ":38=0", "cc" + c + ":101=127",
                         "cc" + c + ":100=127", "bend" + c + "=8192" });
    }
    EXPECT_EQ (first, want);

    // A sent range below 12 bends fully; the range is clamped to 1..96.
    for (const auto& [sent, stored, value] : { std::tuple { 5, 5, 16383 }, std::tuple { 0, 1, 16383 }, std::tuple { 200, 96, 9216 } })
    {
        // Block 110 is where the channel 3 bend falls. Sent 5 and the clamped 1 lie below the 12
        // semitone target, so the wheel goes to its 14-bit maximum of 16383; 200 is clamped to 96
        // and gives 8192 + 8192 * 12 / 96 = 9216.
        Recorder again (false, false);
        EXPECT_EQ (runMpeCheck (again, kRate, sent).sentRange, stored);
        ASSERT_GT (again.blocks.size(), 110u);
        ASSERT_EQ (again.blocks[110].size(), 1u);
        EXPECT_EQ (describe (again.blocks[110][0]), "bend3=" + juce::String (value)) << sent;
    }
}

TEST (MpeCheckEngine, ASilentPatchOnlyCleansUp)
{
    Recorder recorder (false, true);
    const auto r = runMpeCheck (recorder, kRate, 48);
    EXPECT_FALSE (r.madeSound || r.hasClearPitch || r.bendTested || r.bendRangeMeasured || r.pressureTested || r.slideTested);
    // The first three terms are the 60, 250 and 300 ms waits in blocks, which put the clean-up at
    // block 59; five more blocks follow it. No bend, pressure or slide step is run, so the total
    // is 64 instead of 300.
    ASSERT_EQ (recorder.blocks.size(), 6u + 24u + 29u + 5u);
    ASSERT_EQ (recorder.blocks[59].size(), 1u);
    // The all-notes-off controller stands alone here, while a full run sends a note-off just
    // before it.
    EXPECT_EQ (describe (recorder.blocks[59][0]), "cc3:123=0");
}

TEST (MpeCheckEngine, RpnBytesAndChannelClamping)
{
    Recorder recorder (false, true);
    recorder.prepareToPlay (kRate, 512);
    MpeCheck check (recorder, kRate);
    // Channels are clamped to 1..16, so 0 becomes 1 and 17 becomes 16. The parameter is split into
    // two groups of seven bits: 0x0085 is 133, which gives 1 and 5. The value keeps its low seven
    // bits, so 200 is sent as 72.
    const std::vector<std::tuple<int, int, int, juce::StringArray>> cases = {
        { 0, 0, 48, { "cc1:101=0", "cc1:100=0", "cc1:6=48", "cc1:38=0", "cc1:101=127", "cc1:100=127" } },
        { 17, 0x3fff, 200, { "cc16:101=127", "cc16:100=127", "cc16:6=72", "cc16:38=0", "cc16:101=127", "cc16:100=127" } },
        { 9, 0x0085, 1, { "cc9:101=1", "cc9:100=5", "cc9:6=1", "cc9:38=0", "cc9:101=127", "cc9:100=127" } },
    };
    for (const auto& [channel, parameter, value, bytes] : cases)
    {
        // Drops what the previous case queued, so the comparison sees the bytes of one call.
        check.midi.clear();
        check.sendBendRangeRpn (channel, parameter, value);
        juce::StringArray got;
        for (const auto m : check.midi)
        {
            EXPECT_EQ (m.samplePosition, 0);
            got.add (describe (m.getMessage()));
        }
        EXPECT_EQ (got, bytes) << channel;
    }
    check.midi.clear();
    // Times are rounded up to whole blocks of about 10.67 ms, with at least one block: 10.0 ms
    // fits into one, 10.7 ms just needs a second, and 0 ms still renders one.
    for (const auto& [ms, blocks] : { std::pair { 0.0, 1 }, std::pair { 10.0, 1 }, std::pair { 10.7, 2 }, std::pair { 60.0, 6 } })
    {
        // The counter runs on across calls, so the difference is what one call rendered.
        const int before = check.blocksRendered;
        check.render (ms, false);
        EXPECT_EQ (check.blocksRendered - before, blocks) << ms;
    }
}

TEST (MpeCheckEngine, EveryBlockStartsFromSilence)
{
    // A plug-in with an input bus adds 0.01 to what it hears: fed its previous block it would grow.
    Recorder feedback (true, false);
    feedback.prepareToPlay (kRate, 512);
    MpeCheck check (feedback, kRate);
    const auto m = check.measureNote (200);
    // A steady 0.01 has an RMS of 0.01. If blocks were not cleared, the second would already hold
    // 0.02 and the third 0.03, far outside the tolerance.
    EXPECT_NEAR (m.rms, 0.01f, 1e-5f);
}

TEST (MpeCheckEngine, RangeEstimateAndReactionRules)
{
    // The estimate scales the measured bend by sent / target and ignores its sign: 0.5 * 48 / 12
    // gives 2, and -6.0 * 48 / 12 gives 24. It is not plain rounding, as 45.5 is reported as 48
    // while 40 stays 40. Results stop at 96, and a bend as small as 0.3 gives 0.
    const std::vector<std::tuple<double, int, double, int>> ranges = {
        { 0.5, 48, 12.0, 2 },  { 45.5, 12, 12.0, 48 }, { 40.0, 12, 12.0, 40 }, { 1.5, 12, 12.0, 1 },
        { 0.3, 12, 12.0, 0 },  { -6.0, 48, 12.0, 24 }, { 7.3, 12, 12.0, 7 },   { 100.0, 12, 12.0, 96 },
    };
    for (const auto& [measured, sent, t, expected] : ranges)
        EXPECT_EQ (estimateBendRange (measured, sent, t), expected) << measured;

    using M = MpeCheck::Measurement;
    const auto at = [] (float rms, float brightness) { M m; m.rms = rms; m.brightness = brightness; return m; };
    // A reaction may be a change in level, up or down, or in brightness. Against a reference of
    // 0.1, levels of 0.12 and 0.08 count and 0.11 does not; against a brightness of 0.2, 0.25
    // counts and 0.23 does not.
    const std::vector<std::tuple<M, M, bool>> reactions = {
        { at (0.0f, 0.0f), at (0.0f, 0.5f), false },  // both silent: no reaction, no division by zero
        { at (0.12f, 0.2f), at (0.1f, 0.2f), true },  { at (0.08f, 0.2f), at (0.1f, 0.2f), true },
        { at (0.11f, 0.2f), at (0.1f, 0.2f), false }, { at (0.1f, 0.25f), at (0.1f, 0.2f), true },
        { at (0.1f, 0.23f), at (0.1f, 0.2f), false },
    };
    for (const auto& [on, off, reacts] : reactions)
        EXPECT_EQ (soundReacts (on, off), reacts) << on.rms << " " << on.brightness;
}

} // namespace
} // namespace tq
