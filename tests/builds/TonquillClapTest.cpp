// The instrument's CLAP build in our CLAP test host: ports, the 131 parameters, blocks with
// notes and transport, and the state.

#include "ClapTestHost.h"
#include "MpeTakeChecks.h"
#include "ScratchHome.h"

#include "app/VersionText.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

using tq::test::ClapEventCopy;
using tq::test::ClapModule;
using tq::test::ClapTestHost;

// Loads the CLAP library once for the suite, while each test makes its own plug-in instances from
// it. An instance runs code of that library, so each ClapTestHost has to be gone before
// TearDownTestSuite deletes the module; as locals of the test bodies they are.
class TonquillClapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = new ClapModule (TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }
    // Checked per test, so a library that fails to load fails each test with the loader's message
    // before its body uses the factory.
    void SetUp() override { ASSERT_TRUE (module->isLoaded()) << module->error; }

    // Reads the parameter list in the host's index order, which the tests rely on when they pick
    // list[0] or list[130]. A plug-in without the parameter extension gives an empty list, so
    // callers check the size before they index.
    static std::vector<clap_param_info_t> params (const ClapTestHost& host)
    {
        std::vector<clap_param_info_t> out;
        const auto* ext = host.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        for (uint32_t i = 0; ext != nullptr && i < ext->count (host.plugin()); ++i)
        {
            clap_param_info_t info {};
            ext->get_info (host.plugin(), i, &info);
            out.push_back (info);
        }
        return out;
    }

    static inline ClapModule* module = nullptr;
};

TEST_F (TonquillClapTest, DescriptorAndPorts)
{
    // The descriptor comes from the factory alone, before an instance exists, as a host reads it
    // during a scan.
    const auto* d = module->getFactory()->get_plugin_descriptor (module->getFactory(), 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->name, "Tonquill");
    EXPECT_STREQ (d->version, tq::kVersionText) << "the host sees the version the editor shows";
    EXPECT_STREQ (d->features[0], "instrument");

    ClapTestHost host (*module, "Tonquill Test Host");
    ASSERT_NE (host.plugin(), nullptr);
    const auto* audio = host.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    // The last argument of count tells the direction: false asks for outputs, true for inputs. The
    // index passed to get below is valid only because each count is asserted to be 1 first.
    ASSERT_EQ (audio->count (host.plugin(), false), 1u);
    ASSERT_EQ (audio->count (host.plugin(), true), 1u);
    clap_audio_port_info_t out {}, in {};
    audio->get (host.plugin(), 0, false, &out);
    audio->get (host.plugin(), 0, true, &in);
    EXPECT_STREQ (out.name, "Output");
    EXPECT_EQ (out.channel_count, 2u);
    EXPECT_STREQ (in.name, "Voice Sidechain");
    EXPECT_EQ (in.channel_count, 2u);
    EXPECT_NE (in.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);

    const auto* notes = host.extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    ASSERT_EQ (notes->count (host.plugin(), true), 1u);
    ASSERT_EQ (notes->count (host.plugin(), false), 1u);
    clap_note_port_info_t noteOut {};
    notes->get (host.plugin(), 0, false, &noteOut);
    // Compared for equality, not by bit: one more dialect offered fails the test as well as one
    // missing. MPE is supported, but plain MIDI has to remain the preferred one.
    EXPECT_EQ (noteOut.supported_dialects, uint32_t (CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE));
    EXPECT_EQ (noteOut.preferred_dialect, uint32_t (CLAP_NOTE_DIALECT_MIDI));
}

// The plug-in writes its settings in the user's application folder: in these tests a private
// one, so a test run never changes the real user's settings.
TEST_F (TonquillClapTest, SettingsGoToThePrivateHome)
{
    // Both folders are checked with fatal assertions before an instance is made, so a run whose
    // environment is not redirected stops here and writes nothing to the real settings.
    const juce::File configHome (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    ASSERT_TRUE (configHome.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))) << configHome.getFullPathName();
    ASSERT_TRUE (juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    {
        // The inner scope ends the instance before the file is looked for, so settings written as
        // late as its destruction count too.
        ClapTestHost host (*module, "Tonquill Test Host");
        ASSERT_NE (host.plugin(), nullptr);
    }
    EXPECT_TRUE (configHome.getChildFile ("Tonquill").getChildFile ("settings.json").existsAsFile());
}

TEST_F (TonquillClapTest, HostSeesTheParameters)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    const auto list = params (host);
    // 128 numbered parameters at indexes 0 to 127, then three named ones at 128 to 130. The fatal
    // check protects the fixed indexes below.
    ASSERT_EQ (list.size(), 131u);
    EXPECT_STREQ (list[0].name, "Param 1");
    EXPECT_STREQ (list[127].name, "Param 128");
    EXPECT_STREQ (list[128].name, "_internal");
    EXPECT_STREQ (list[129].name, "Play Trigger");
    EXPECT_STREQ (list[130].name, "State");
    EXPECT_DOUBLE_EQ (list[128].default_value, 0.5);

    // A set keeps one of each id, so a duplicate makes it smaller than the list.
    std::set<clap_id> ids;
    for (const auto& p : list)
        ids.insert (p.id);
    EXPECT_EQ (ids.size(), list.size());

    const auto* ext = host.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    char text[32] {};
    // The State parameter maps its 0 to 1 range to Off and the numbers up to 8. A number n sits at
    // n / 8, so "3" reads back as 3 / 8 = 0.375, and 1.0 shows as 8.
    ASSERT_TRUE (ext->value_to_text (host.plugin(), list[130].id, 0.0, text, sizeof (text)));
    EXPECT_STREQ (text, "Off");
    ASSERT_TRUE (ext->value_to_text (host.plugin(), list[130].id, 1.0, text, sizeof (text)));
    EXPECT_STREQ (text, "8");
    double v = -1.0;
    ASSERT_TRUE (ext->text_to_value (host.plugin(), list[130].id, "3", &v));
    EXPECT_DOUBLE_EQ (v, 0.375);
}

TEST_F (TonquillClapTest, RunsBlocksWithNotesAndTransport)
{
    ClapTestHost host (*module, "Tonquill Test Host");
    ASSERT_TRUE (host.activate (48000.0, 512));

    // The header is the event's size, its time in the block, the event space, the type and the
    // flags. The tempo and beat fields count only because their flags are set on the next line.
    clap_event_transport_t t {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
    t.tempo = 120.0;
    for (int i = 0; i < 8; ++i)
    {
        std::vector<ClapEventCopy> in;
        // The note starts in block 1 and ends in block 5, so the loop covers silence before it,
        // four blocks that begin or hold it, and the blocks from its release on.
        if (i == 1)
            in.push_back (tq::test::noteEvent (CLAP_EVENT_NOTE_ON, 0, 0, 60, 0.8));
        if (i == 5)
            in.push_back (tq::test::noteEvent (CLAP_EVENT_NOTE_OFF, 0, 0, 60, 0.0));
        // CLAP beat times are fixed-point integers, hence the factor. Each block moves the
        // position on by half a beat, block 3 being at beat 1.5, while 512 samples at 120 BPM and
        // 48 kHz last only about 0.02 beat: the plug-in meets a new, non-adjacent position at each
        // block.
        t.song_pos_beats = static_cast<clap_beattime> (i * 0.5 * CLAP_BEATTIME_FACTOR);
        const auto block = host.process (512, in, &t);
        ASSERT_EQ (block.status, CLAP_PROCESS_CONTINUE);
        ASSERT_EQ (block.outputs.size(), 1u);
        for (const auto& ch : block.outputs[0])
            for (const float s : ch)
                ASSERT_TRUE (std::isfinite (s) && s != -99.0f) << "block " << i;
    }
}

TEST_F (TonquillClapTest, StateRoundTrips)
{
    std::vector<uint8_t> saved;
    {
        // The first instance is destroyed before its state is used, so the second one can get
        // nothing but the saved bytes.
        ClapTestHost host (*module, "Tonquill Test Host");
        ASSERT_TRUE (host.activate (44100.0, 256));
        host.process (64);
        saved = host.saveState();
    }
    ASSERT_FALSE (saved.empty());
    // The state is in JUCE's binary XML form; getXmlFromBinary gives null for bytes that are not,
    // which is why the pointer is asserted before it is read.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.data(), int (saved.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Tonquill"));

    ClapTestHost other (*module, "Tonquill Test Host");
    EXPECT_TRUE (other.loadState (saved));
    const auto again = other.saveState();
    const auto xml2 = juce::AudioProcessor::getXmlFromBinary (again.data(), int (again.size()));
    ASSERT_NE (xml2, nullptr);
    // Compares the number of attributes on the root element only, not their values.
    EXPECT_EQ (xml2->getNumAttributes(), xml->getNumAttributes());

    // Bytes that are no state: whether the load reports success is left open, and the test only
    // asks that the instance can still save a state afterwards.
    std::vector<uint8_t> junk (300, 0x5a);
    other.loadState (junk);
    EXPECT_FALSE (other.saveState().empty());
}

// A host that opens a saved session loads the state and then reads the parameters: the load is
// no change of the user's, so no parameter change goes to the host, neither asked for with a
// flush nor in the blocks that follow.
TEST_F (TonquillClapTest, LoadingASavedStateReportsNoChange)
{
    std::vector<uint8_t> saved;
    std::vector<clap_param_info_t> list;
    {
        ClapTestHost host (*module, "Tonquill Test Host");
        ASSERT_TRUE (host.activate (48000.0, 512));
        list = params (host);
        ASSERT_EQ (list.size(), 131u);
        // Moves two parameters away from the values a new instance has, so that the state loaded
        // below has something to change. The further block runs before the save.
        host.process (512, { tq::test::paramEvent (0, list[0].id, 0.7), tq::test::paramEvent (0, list[5].id, 0.25) });
        host.process (512);
        saved = host.saveState();
    }
    ASSERT_FALSE (saved.empty());

    ClapTestHost other (*module, "Tonquill Test Host");
    ASSERT_TRUE (other.activate (48000.0, 512));
    ASSERT_TRUE (other.loadState (saved));
    // The host's main-thread callbacks run what the load posted.
    for (int i = 0; i < 30; ++i)
    {
        // Thirty rounds of 10 ms give about 0.3 s for work the load left to the main thread.
        // Without them a late notification could come after the checks and go unseen.
        other.plugin()->on_main_thread (other.plugin());
        juce::Thread::sleep (10);
    }
    std::vector<clap_id> changed;
    // Gathers the ids of both value changes and gesture starts, since either would tell a host
    // that the user touched a parameter. The event space is checked first because type numbers
    // have a meaning only within their space.
    const auto collect = [&changed] (const std::vector<ClapEventCopy>& events)
    {
        for (const auto& e : events)
            if (e.header().space_id == CLAP_CORE_EVENT_SPACE_ID
                && (e.header().type == CLAP_EVENT_PARAM_VALUE || e.header().type == CLAP_EVENT_PARAM_GESTURE_BEGIN))
                changed.push_back (e.header().type == CLAP_EVENT_PARAM_VALUE ? e.as<clap_event_param_value_t>().param_id
                                                                            : e.as<clap_event_param_gesture_t>().param_id);
    };
    // A change may wait for the next block to reach the host, so the output events of four blocks
    // are gathered before the verdict.
    for (int i = 0; i < 4; ++i)
        collect (other.process (512).events);
    EXPECT_EQ (other.flushRequests, 0) << "the load asked the host to flush parameter changes";
    EXPECT_TRUE (changed.empty()) << changed.size() << " parameter changes sent to the host after the load, the first of id "
                                  << (changed.empty() ? 0u : changed.front());
}

} // namespace

namespace
{

// The MIDI out of one block of `frames` that the transport plays from `position`, each message
// at its sample in the timeline.
std::vector<tq::test::takes::Received> clapBlock (ClapTestHost& host, std::int64_t position, uint32_t frames, bool recording = false,
                                                  const std::vector<ClapEventCopy>& in = {})
{
    using namespace tq::test::takes;
    // The position may be negative: a take from the start with a pre-roll begins before sample 0,
    // and the beats and seconds then come out negative as well.
    const double beats = static_cast<double> (position) / samplesPerBeat;
    clap_event_transport_t t {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
              | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING | (recording ? static_cast<std::uint32_t> (CLAP_TRANSPORT_IS_RECORDING) : 0u);
    t.tempo = tempo;
    t.song_pos_beats = static_cast<clap_beattime> (std::llround (beats * CLAP_BEATTIME_FACTOR));
    t.song_pos_seconds = static_cast<clap_sectime> (std::llround (position / sampleRate * CLAP_SECTIME_FACTOR));
    // The bar start is the beat rounded down to a multiple of four: beat 9.5 gives floor (2.375) *
    // 4 = 8. floor also rounds down below zero, where a cast would not: beat -0.1 belongs to the
    // bar that starts at -4.
    t.bar_start = static_cast<clap_beattime> (std::llround (std::floor (beats / 4.0) * 4.0 * CLAP_BEATTIME_FACTOR));
    t.tsig_num = 4;
    t.tsig_denom = 4;
    const auto block = host.process (frames, in, &t);
    // Not an ASSERT, which gtest allows only in functions that return void; a failure is recorded
    // and the events are still gathered.
    EXPECT_EQ (block.status, CLAP_PROCESS_CONTINUE);
    std::vector<Received> got;
    for (const auto& e : block.events)
    {
        if (e.header().type != CLAP_EVENT_MIDI || e.header().space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        EXPECT_LT (e.header().time, frames) << "an event outside its block";
        const auto& m = e.as<clap_event_midi_t>();
        // The event's time counts from the start of its block, so the block's position is added:
        // time 10 in a block at 512 becomes 522. Messages of different blocks can then be compared
        // directly.
        got.push_back ({ position + static_cast<std::int64_t> (e.header().time), juce::MidiMessage (m.data[0], m.data[1], m.data[2]) });
    }
    return got;
}

// The MIDI of the blocks from `fromSample` on while the transport records for `seconds`, a
// `preroll` ahead of it; what comes before `fromSample` is not kept.
std::vector<tq::test::takes::Received> clapTake (ClapTestHost& host, std::int64_t fromSample, double seconds, int preroll,
                                                 int frames = tq::test::takes::blockSize)
{
    using namespace tq::test::takes;
    std::vector<Received> got;
    // The cast drops a part block, and the added one makes up for it, so the blocks reach at least
    // to the end of the take. At 48 kHz, 5.5 s without pre-roll in blocks of 64 gives 4125 + 1.
    const auto blocks = static_cast<int> ((seconds * sampleRate + preroll) / frames) + 1;
    // Block b starts at fromSample - preroll + b * frames, with the recording flag set from the
    // pre-roll on. Times are kept relative to fromSample, so a take from beat 9.5 is checked on
    // the same scale as one from the start.
    for (int b = 0; b < blocks; ++b)
        for (auto& r : clapBlock (host, fromSample - preroll + static_cast<std::int64_t> (b) * frames, static_cast<uint32_t> (frames), true))
            if (r.at >= fromSample)
                got.push_back ({ r.at - fromSample, r.message });
    return got;
}

// The CLAP build records as the VST3 one: every take from the start (or from a later
// position) holds the set-up and every note with its bends, after a stop, with the host's
// pre-roll, in short blocks, and after the state is restored in a new instance, in MPE and in
// the pitch wheel mode.
TEST_F (TonquillClapTest, EveryTakeFromTheStartHoldsTheSetUpAndEveryNoteWithItsBends)
{
    using namespace tq::test::takes;
    // Declared before the hosts below, so it is destroyed after them and an instance never
    // outlives its folder.
    tq::test::ScratchHome home ("tq-clap-mpe-home");
    ASSERT_TRUE (home.ok());
    struct Takes
    {
        int preroll, frames;
        double fromBeat;
    };
    // Each row holds the pre-roll in samples, the block size and the starting beat. Together they
    // cover no pre-roll, a pre-roll from the start and from a later beat, and short blocks from
    // both.
    const Takes takes[] = { { 0, blockSize, 0.0 }, { 1324, blockSize, 0.0 }, { 1008, blockSize, 9.5 }, { 0, 64, 0.0 }, { 0, 32, 9.5 } };
    for (const int mode : { mpeMode, wheelMode })
        for (const auto [preroll, frames, fromBeat] : takes)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", pre-roll " + std::to_string (preroll) + ", blocks of "
                          + std::to_string (frames) + ", from beat " + std::to_string (fromBeat));
            const auto from = static_cast<std::int64_t> (fromBeat * samplesPerBeat);
            const auto state = sketchState (mode, fromBeat);
            std::vector<uint8_t> saved;
            {
                ClapTestHost host (*module, "Tonquill Test Host");
                // blockSize is the largest block announced; the rows with 64 or 32 frames process
                // less than that, as a host may.
                ASSERT_TRUE (host.activate (sampleRate, blockSize));
                ASSERT_TRUE (host.loadState ({ state.begin(), state.end() }));
                for (int take = 1; take <= 3; ++take)
                {
                    expectTake (clapTake (host, from, 5.5, preroll, frames), mode, "take " + std::to_string (take));
                    // A block without the playing transport comes between the takes, so the next
                    // one is a new start in the same instance and shows anything left over from
                    // the one before.
                    host.process (static_cast<uint32_t> (frames));
                }
                // Saved after three takes, so the reopened instance also shows whether recording
                // has altered the state.
                saved = host.saveState();
            }
            ClapTestHost reopened (*module, "Tonquill Test Host");
            ASSERT_TRUE (reopened.activate (sampleRate, blockSize));
            ASSERT_TRUE (reopened.loadState (saved));
            expectTake (clapTake (reopened, from, 5.5, preroll, frames), mode, "after reopening");
        }
}

} // namespace

namespace
{

// One jump: blocksBefore blocks of frames samples are played from 0, then play goes on from sample
// to. With 512, 2 and 256, samples 0 to 1023 are played and the next block starts at 256.
struct JumpBackCase
{
    const char* name;
    uint32_t frames;    // the host's block
    int blocksBefore;   // blocks played from the start before the jump
    std::int64_t to;    // the position it jumps back to, samples
};

// A host that jumps back just after a start (as one does after an xrun) relocates: what
// sounds ends, and the notes from the new position on play again, the one that starts at the
// start among them, in MPE and in the pitch wheel mode; the host's own note that it ends and
// plays again there sounds again through the built-in synth.
TEST_F (TonquillClapTest, AJumpBackJustAfterAStartPlaysTheFirstNoteAgain)
{
    using namespace tq::test::takes;
    tq::test::ScratchHome home ("tq-clap-jump-home");
    ASSERT_TRUE (home.ok());
    // the first note at the start, the next one 2,400 samples in
    const PlannedNote sketch[] = { { 60, 0.0, 2.0, 0.0 }, { 64, 0.1, 1.0, 0.0 } };
    // 0.1 beat is sample 2400. Four blocks of 512 end at 2048, before the second note, and eight
    // end at 4096, after it has started, so the cases jump from both sides of it.
    const auto second = static_cast<std::int64_t> (0.1 * samplesPerBeat);
    const JumpBackCase cases[] = {
        { "a block in, back to the start", 512, 1, 0 },
        { "two blocks in", 512, 2, 0 },
        { "three blocks in", 512, 3, 0 },
        { "four blocks in", 512, 4, 0 },
        { "past the second note", 512, 8, 0 },
        { "back into the first block", 512, 2, 256 },
        { "a block of 256 in", 256, 1, 0 },
        { "blocks of 128, three in", 128, 3, 0 },
        { "blocks of 1024, one in", 1024, 1, 0 },
    };
    for (const int mode : { mpeMode, wheelMode })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (mode == mpeMode ? ", MPE" : ", pitch wheel"));
            const auto state = sketchStateOf (mode, sketch, true);
            ClapTestHost host (*module, "Tonquill Test Host");
            // 1024 is the largest block in the cases; the smaller ones stay within what was
            // announced.
            ASSERT_TRUE (host.activate (sampleRate, 1024));
            ASSERT_TRUE (host.loadState ({ state.begin(), state.end() }));
            // One block without a playing transport first, so that the loop below is a start from
            // a stop.
            host.process (c.frames);
            // the host's own note at its start too, ended and played again at the jump as a host
            // that plays its clip again from there
            const auto hostOn = tq::test::noteEvent (CLAP_EVENT_NOTE_ON, 0, 0, 69, 0.8);
            const auto hostOff = tq::test::noteEvent (CLAP_EVENT_NOTE_OFF, 0, 0, 69, 0.0);
            // Kept apart because times repeat after a jump back: sample 0 can occur in both lists,
            // and only the list tells which pass it belongs to.
            std::vector<Received> before, after;
            for (int b = 0; b < c.blocksBefore; ++b)
                for (auto& r : clapBlock (host, static_cast<std::int64_t> (b) * c.frames, c.frames, false,
                                          b == 0 ? std::vector<ClapEventCopy> { hostOn } : std::vector<ClapEventCopy> {}))
                    before.push_back (r);
            // About 0.3 s after the jump, 28 blocks of 512 at 48 kHz, which takes in the second
            // note's start at 2400 in each case.
            const auto blocksAfter = static_cast<int> (sampleRate * 0.3) / static_cast<int> (c.frames);
            // The host's own note is sent again only for a jump to 0, where it started. Its end
            // goes before its start, both at the block's first sample, so the order in the list
            // decides: reversed, the note would be ended as soon as it starts.
            for (int b = 0; b < blocksAfter; ++b)
                for (auto& r : clapBlock (host, c.to + static_cast<std::int64_t> (b) * c.frames, c.frames, false,
                                          b == 0 && c.to == 0 ? std::vector<ClapEventCopy> { hostOff, hostOn } : std::vector<ClapEventCopy> {}))
                    after.push_back (r);

            // JUCE counts a note-on of velocity 0 as a note-off, so both forms of an ending are
            // recognised and neither is taken for a start.
            const auto isOn = [] (const Received& r, int pitch) { return r.message.isNoteOn() && r.message.getNoteNumber() == pitch; };
            const auto isOff = [] (const Received& r, int pitch) { return r.message.isNoteOff() && r.message.getNoteNumber() == pitch; };
            const auto first = std::find_if (before.begin(), before.end(), [&] (const Received& r) { return isOn (r, 60); });
            // Fatal, since the channel of this message is read through the iterator further down.
            ASSERT_NE (first, before.end()) << "the first note before the jump";
            const auto again = std::find_if (after.begin(), after.end(), [&] (const Received& r) { return isOn (r, 60); });
            ASSERT_NE (again, after.end()) << "the first note plays again after the jump";
            // Two samples of tolerance. For the jump to 256 the limit is 258: the first note,
            // which starts at 0, has to sound again from the new position, not wait for its own
            // start.
            EXPECT_LE (again->at, c.to + 2) << "at the new position";
            // Searches only what came before the restart, and only the channel the note first
            // played on: in MPE notes have channels of their own, so an ending on another one
            // would leave the old note sounding.
            EXPECT_TRUE (std::any_of (after.begin(), again, [&] (const Received& r) {
                return isOff (r, 60) && r.message.getChannel() == first->message.getChannel();
            })) << "the first note ends before it starts again";
            // the next note: once from the new position, at its sample
            const auto ons64 = std::count_if (after.begin(), after.end(), [&] (const Received& r) { return isOn (r, 64); });
            // Exactly one start after the jump, also in the case that had already played this note
            // before it.
            EXPECT_EQ (ons64, 1) << "the second note";
            const auto on64 = std::find_if (after.begin(), after.end(), [&] (const Received& r) { return isOn (r, 64); });
            // The count above is not a fatal check, so the iterator may still be the end and must
            // not be read then.
            if (on64 != after.end())
            {
                // The time is compared with 2400 for either jump target, since a note ahead of the
                // new position keeps its place in the timeline.
                EXPECT_NEAR (static_cast<double> (on64->at), static_cast<double> (second), 2.0);
            }
            if (c.to == 0)
            {
                const auto hostAgain = std::find_if (after.begin(), after.end(), [&] (const Received& r) { return isOn (r, 69); });
                ASSERT_TRUE (std::any_of (before.begin(), before.end(), [&] (const Received& r) { return isOn (r, 69); }))
                    << "the host's note before the jump";
                ASSERT_NE (hostAgain, after.end()) << "the host's note plays again after the jump";
                EXPECT_LE (hostAgain->at, 2) << "the host's note at the new position";
                // The search begins at the restart, so the ending sent just before it is not
                // counted; one that arrives later would cut the new note short.
                EXPECT_FALSE (std::any_of (hostAgain, after.end(), [&] (const Received& r) { return isOff (r, 69); }))
                    << "the host's note ends after it starts again";
            }
            // nothing sounds twice
            int sounding60 = 0, most = 0;
            for (const auto& r : after)
            {
                sounding60 += isOn (r, 60) ? 1 : (isOff (r, 60) ? -1 : 0);
                most = std::max (most, sounding60);
            }
            EXPECT_LE (most, 1) << "the first note twice at once";
        }
}

} // namespace
