// The input watch: feedback check on the probe rings, first-run MIDI inputs, the trace's port
// lines and the voice bus sender's liveness.

#include "editor/timer/VoiceInputWatch.h"

#include "editor/midi/MidiTestSupport.h"
#include "platform/SharedMemory.h"
#include "platform/VoiceBus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <unistd.h>

namespace tq
{
namespace
{

// Probe rings written so that entry i back from the newest is back[i].
struct Probe
{
    std::unique_ptr<MeterFeeds> meters = std::make_unique<MeterFeeds>();

    // The counter is the number of entries ever written, so the newest sits at counter - 1, modulo
    // the ring size. A counter smaller than the ring makes the unsigned subtraction wrap, which
    // still lands on the right slot when the size is a power of two. Entries past the end of a
    // vector become silence.
    void fill (std::uint32_t counter, const std::vector<float>& inBack, const std::vector<float>& outBack)
    {
        for (std::uint32_t i = 0; i < MeterFeeds::kScopePoints; ++i)
        {
            const auto slot = (counter - i - 1u) % MeterFeeds::kScopePoints;
            meters->scopeVoice[slot] = i < inBack.size() ? inBack[i] : 0.0f;
            meters->scopeOutput[slot] = i < outBack.size() ? outBack[i] : 0.0f;
        }
        meters->scopeCounter.store (counter);
    }
    std::optional<float> peak() const
    {
        return feedbackCorrelationPeak (meters->scopeVoice.data(), meters->scopeOutput.data(), meters->scopeCounter.load());
    }
};

// A fixed seed repeats the same signal on every run; different seeds give signals that are
// unrelated to each other.
std::vector<float> noise (unsigned seed, size_t n, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = u (rng);
    return v;
}

// The input hears the output 30 entries (480 samples) later.
std::vector<float> delayed (const std::vector<float>& out, size_t by)
{
    // Index 0 is the newest entry, so a later arrival means reading further back: with a delay of
    // 30, in[0] is out[30]. The oldest 30 entries have no source and stay 0.
    std::vector<float> in (out.size(), 0.0f);
    for (size_t i = 0; i + by < out.size(); ++i)
        in[i] = out[i + by];
    return in;
}

TEST (FeedbackCheck, DelayedOwnOutputCorrelatesAndNoiseDoesNot)
{
    Probe probe;
    const auto out = noise (1, 4096, 0.1f);
    probe.fill (50000u, delayed (out, 30), out);
    // The peak is empty when the check declines to judge, so it has to be tested before it is
    // dereferenced.
    ASSERT_TRUE (probe.peak());
    EXPECT_GT (*probe.peak(), 0.9f);

    // A delay between the lag steps still correlates through the neighbouring samples only
    // weakly; independent noise never crosses the threshold.
    probe.fill (50000u, noise (2, 4096, 0.1f), out);
    ASSERT_TRUE (probe.peak());
    EXPECT_LT (*probe.peak(), 0.72f);

    // A delay beyond the lags searched is not found.
    probe.fill (50000u, delayed (out, 1200), out);
    // At 16 samples an entry, 1200 entries are 19200 samples. The input is still a copy of the
    // output, so only the limited lag range keeps the peak low.
    EXPECT_LT (*probe.peak(), 0.72f);
}

TEST (FeedbackCheck, SkipsShortHistoryAndSilence)
{
    Probe probe;
    const auto out = noise (3, 4096, 0.1f);
    const auto in = delayed (out, 0);
    // The rings hold the same strongly correlated signals in both calls; only the counter differs,
    // and 1933 is the first that gives enough history.
    probe.fill (1932u, in, out);
    EXPECT_FALSE (probe.peak());
    probe.fill (1933u, in, out);
    EXPECT_TRUE (probe.peak());

    // Energy of at most 1e-4 over 1024 entries on either side.
    probe.fill (50000u, noise (4, 4096, 0.0004f), out);
    // Uniform noise of amplitude a has a mean square of a * a / 3: 0.0004 gives about 5.5e-5 over
    // 1024 entries, under the limit, while 0.1 gives about 3.4.
    EXPECT_FALSE (probe.peak());
    probe.fill (50000u, in, noise (5, 4096, 0.0004f));
    EXPECT_FALSE (probe.peak());
    // The counter wraps around the ring cleanly.
    probe.fill (7u + 4096u * 3u, in, out);
    // The counter is 12295, so in a ring of 4096 the newest entry is in slot 6 and the entries
    // before it continue from the ring's end.
    ASSERT_TRUE (probe.peak());
    EXPECT_GT (*probe.peak(), 0.9f);
}

TEST (FeedbackCheck, WarnsOncePerCooldownOnEveryThirtiethTick)
{
    Probe probe;
    const auto out = noise (6, 4096, 0.1f);
    probe.fill (50000u, delayed (out, 9), out);
    FeedbackWatch watch;
    // The rings are correlated from the first tick, so the 29 quiet ticks show that the check
    // itself runs only on the thirtieth.
    for (int t = 1; t < 30; ++t)
        ASSERT_FALSE (stepFeedbackWatch (watch, *probe.meters)) << t;
    EXPECT_TRUE (stepFeedbackWatch (watch, *probe.meters));
    EXPECT_EQ (watch.cooldown, 20);
    // The cooldown counts checks, not ticks: 20 checks of 30 ticks are 600, so 599 ticks stay
    // quiet and the 600th warns again.
    for (int t = 1; t < 600; ++t)
        ASSERT_FALSE (stepFeedbackWatch (watch, *probe.meters)) << t;
    EXPECT_TRUE (stepFeedbackWatch (watch, *probe.meters));

    // Noise: the cooldown still runs down, no warning.
    probe.fill (50000u, noise (7, 4096, 0.1f), out);
    // A fresh watch has no cooldown left from the warnings above that could hide a false one. 900
    // ticks make 30 checks.
    FeedbackWatch quiet;
    for (int t = 0; t < 900; ++t)
        ASSERT_FALSE (stepFeedbackWatch (quiet, *probe.meters));
}

// ---- MIDI inputs ----------------------------------------------------------------------------------

struct DummyCallback : juce::MidiInputCallback
{
    // The tests only need an object to register; no message is delivered through it.
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};

TEST (FirstRunMidi, EnablesEveryFreeInputAndNamesThem)
{
    struct Case
    {
        juce::StringArray inputs;
        std::set<juce::String> failing;
        const char* title;
        const char* textStart;
    };
    // The title follows the ports that opened, not those found: with Pads failing, two inputs give
    // the same title as one. When inputs exist but none opens, the tip explains why, and with no
    // inputs there is no title.
    const Case cases[] = {
        { { "Keys", "Pads" }, {}, "2 MIDI inputs enabled", "First run - your controllers are switched on." },
        { { "Keys" }, {}, "MIDI input enabled: Keys", "First run" },
        { { "Keys", "Pads" }, { "Pads" }, "MIDI input enabled: Keys", "First run" },
        { { "Held" }, { "Held" }, "MIDI ports are in use by another program",
          "1 port(s) found but none could be opened - close the DAW or standalone holding them, then enable them in MIDI Settings." },
        { {}, {}, "", "" },
    };
    for (const auto& c : cases)
    {
        test::FakeMidiPorts ports;
        ports.managed = true;
        ports.inputs = c.inputs;
        ports.failingInputs = c.failing;
        DummyCallback cb;
        const auto out = settleFirstRunMidiInputs (ports, {}, false, &cb);
        EXPECT_EQ (out.tipTitle, c.title) << c.inputs.joinIntoString (",");
        EXPECT_TRUE (out.tipText.startsWith (c.textStart)) << out.tipText;
        // The choice is marked as made in every case, even when no port was found or opened.
        EXPECT_TRUE (out.markChosen);
        // One list holds names and the other identifiers, so only their sizes are compared. Each
        // enabled input must also have got its callback.
        EXPECT_EQ (out.enabled.size(), static_cast<int> (ports.managerEnabled.size()));
        EXPECT_EQ (ports.callbacksAdded.size(), ports.managerEnabled.size());
    }
}

TEST (FirstRunMidi, SavedNamesAreRestoredQuietlyAndAChoiceIsRespected)
{
    test::FakeMidiPorts ports;
    ports.managed = true;
    ports.inputs = { "Keys", "Pads", "Keys 2" };
    // Names match as a whole: the saved "Keys 2" must not switch on "Keys". The restored port is
    // missing from the result's enabled list, which here reports only what a first run switched
    // on.
    const auto restored = settleFirstRunMidiInputs (ports, { "Keys 2" }, false, nullptr);
    EXPECT_TRUE (restored.tipTitle.isEmpty());
    EXPECT_FALSE (restored.markChosen);
    EXPECT_TRUE (restored.enabled.isEmpty());
    EXPECT_EQ (ports.managerEnabled, (std::set<juce::String> { test::FakeMidiPorts::idOf ("Keys 2") }));

    test::FakeMidiPorts later;
    later.managed = true;
    later.inputs = { "Keys" };
    // With a choice already made and no names saved, having no inputs is taken as the user's wish,
    // so the free port stays off.
    const auto none = settleFirstRunMidiInputs (later, {}, true, nullptr);
    EXPECT_TRUE (none.tipTitle.isEmpty());
    EXPECT_TRUE (later.managerEnabled.empty());
}

TEST (MidiPortTrace, ListsInputsAndTheOpenOutput)
{
    test::FakeMidiPorts ports;
    ports.inputs = { "Keys", "Pads" };
    ports.managerEnabled = { test::FakeMidiPorts::idOf ("Pads") };
    EXPECT_EQ (midiPortTraceLines (ports, "Synth Out"),
               (juce::StringArray { "MIDI-IN [off] Keys", "MIDI-IN [ON ] Pads", "MIDI-OUT Synth Out" }));
    EXPECT_EQ (midiPortTraceLines (ports, {}).strings.getLast(), "MIDI-OUT (none)");
    // The manager's set holds identifiers, which are turned back into port names here.
    EXPECT_EQ (enabledManagerInputs (ports), juce::StringArray { "Pads" });
}

// ---- voice bus sender -----------------------------------------------------------------------------

struct BusRig
{
    // The process id and a random number keep test runs in parallel from meeting in one shared
    // block.
    juce::String name = "tqtest_watch_" + juce::String (::getpid()) + "_" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    VoiceBusReader reader { 0x10 };
    VoiceBus writer { 0x20 };
    // The destructor's body runs before the members are destroyed, so the name is removed while
    // the reader and the writer still exist.
    ~BusRig() { platform::SharedMemory::remove (name); }
};

TEST (VoiceBusSender, MovingCountersLiveStillOnesDieOnceWithoutTouchingTheBlock)
{
    BusRig rig;
    ASSERT_TRUE (rig.reader.openNamed (rig.name, 0));
    ASSERT_TRUE (rig.writer.openNamed (rig.name, 0));
    const float samples[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    rig.writer.writeBlock (samples, 4, 48000.0);

    // The limit is 2000 ms without movement. The first call at 1000 starts the wait, and 2999 is 1
    // ms short of it. The block written next restarts the wait when it is noticed at 4000, so 6000
    // is exactly the limit.
    VoiceBusLiveness state;
    const VoiceBus* bus = &rig.reader.getBus();
    EXPECT_TRUE (isVoiceBusSenderAlive (state, bus, 1000.0));
    EXPECT_TRUE (isVoiceBusSenderAlive (state, bus, 2999.0));
    rig.writer.writeBlock (samples, 4, 48000.0);
    EXPECT_TRUE (isVoiceBusSenderAlive (state, bus, 4000.0));
    EXPECT_FALSE (isVoiceBusSenderAlive (state, bus, 6000.0));
    EXPECT_FALSE (state.watching);

    // Reported dead once; the block keeps its header and samples.
    EXPECT_EQ (rig.reader.getBus().getMagic(), voicebus::magic);
    // Two blocks of four samples were written, and all eight are still there to be read after the
    // sender was reported dead.
    EXPECT_EQ (rig.reader.getBus().getWriterCounter(), 2u);
    EXPECT_EQ (rig.reader.available(), 8);
    rig.writer.writeBlock (samples, 4, 48000.0);
    // The counters have just moved again, but a state that has stopped watching does not look at
    // them.
    EXPECT_FALSE (isVoiceBusSenderAlive (state, bus, 6100.0));

    // Watching again: alive once the counters move.
    state.watching = true;
    EXPECT_TRUE (isVoiceBusSenderAlive (state, bus, 6200.0));

    // Without a mapped bus there is nothing to wait for.
    VoiceBusLiveness none;
    EXPECT_TRUE (isVoiceBusSenderAlive (none, nullptr, 0.0));
}

TEST (VoiceBusSender, GarbageAndForeignHeadersReadSafely)
{
    BusRig rig;
    {
        platform::SharedMemory raw;
        ASSERT_TRUE (rig.reader.openNamed (rig.name, 0));
        ASSERT_TRUE (raw.open (rig.name, voicebus::blockBytes));
        auto* bytes = static_cast<unsigned char*> (raw.getData());
        // A foreign magic, a non-finite rate and wild positions.
        const std::uint32_t magic = 0x12345678u, write = 0xfffffff0u;
        const double rate = std::numeric_limits<double>::quiet_NaN();
        std::memcpy (bytes + voicebus::magicOffset, &magic, sizeof magic);
        std::memcpy (bytes + voicebus::writePositionOffset, &write, sizeof write);
        std::memcpy (bytes + voicebus::sampleRateOffset, &rate, sizeof rate);
    }
    // This reader opens the block after its header was overwritten, so it meets the wild values
    // from its first access.
    VoiceBusReader second { 0x30 };
    ASSERT_TRUE (second.openNamed (rig.name, 0));
    EXPECT_TRUE (second.getBus().isForeign());
    // NaN compares unequal to everything, so this passes only if the stored rate is replaced by 0.
    EXPECT_EQ (second.getBus().getSenderSampleRate(), 0.0);
    EXPECT_EQ (second.available(), 0);
    float into[16] {};
    EXPECT_EQ (second.read (into, 16), 0);

    VoiceBusLiveness state;
    // The wait starts at 0 and 2500 is past the 2000 ms limit, so a foreign block whose counters
    // stand still is reported dead like any other.
    EXPECT_TRUE (isVoiceBusSenderAlive (state, &second.getBus(), 0.0));
    EXPECT_FALSE (isVoiceBusSenderAlive (state, &second.getBus(), 2500.0));
    // Only the foreign check takes the block over, after its counters stood still.
    EXPECT_TRUE (second.getBus().checkForeign (0.0));
    EXPECT_FALSE (second.getBus().checkForeign (2500.0));
    EXPECT_EQ (second.getBus().getMagic(), voicebus::magic);
}

} // namespace
} // namespace tq
