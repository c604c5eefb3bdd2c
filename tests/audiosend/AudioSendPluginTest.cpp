// The built "Tonquill Audio Send.vst3" bundle, loaded through the framework's VST3 hosting,
// feeding the voice bus that a reader in another process reads back.

#include "AudioSendTestSupport.h"
#include "support/Vst3RawHost.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

using namespace tq;

// One call of play sends 8 blocks of 256 samples, 2048 in all at 48 kHz. The expected counts,
// heartbeats and positions below are worked out from these three constants, so a change here
// carries through to them.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 8;

// What a reader in another process saw on one bus.
struct ReaderReport
{
    // The zeros here are also what the child sends when the bus does not open, because its header
    // starts zeroed.
    double senderSampleRate = 0.0;
    std::uint64_t writerCounter = 0;
    std::uint32_t writePosition = 0;
    // Stays -1 when the pipe, the fork or the read of the header failed, which sets that apart
    // from 0: a child that reported, but opened no bus or found nothing waiting.
    int count = -1;
    std::vector<float> samples;
};

// Forks a process that opens the bus, reads everything waiting and reports it through a
// pipe. The child uses nothing but the bus code and leaves with _exit.
ReaderReport readInAnotherProcess (int busIndex, std::uint64_t readerId)
{
    // fds[0] is the end to read, fds[1] the end to write. Each process closes the end it does not
    // use; were the parent to keep its writing end open, its read would wait for ever after a
    // child that died early, instead of seeing the end of the data.
    int fds[2];
    if (::pipe (fds) != 0)
        return {};

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (fds[0]);
        VoiceBusReader reader (readerId);
        // Sent through the pipe as raw bytes, so this struct and the parent's Head further down
        // must keep the same fields in the same order. Both sides are the same program, so sizes
        // and padding agree.
        struct Head { double rate; std::uint64_t counter; std::uint32_t position; int count; } head {};
        // Static, to keep a whole ring of samples off the stack.
        static float samples[voicebus::ringSamples];
        if (reader.open (busIndex))
        {
            // The header values are taken before read is called, so they show the bus as the
            // sender left it.
            head.rate = reader.getBus().getSenderSampleRate();
            head.counter = reader.writerHeartbeat();
            head.position = reader.getBus().getWritePosition();
            head.count = reader.read (samples, static_cast<int> (voicebus::ringSamples));
        }
        bool ok = ::write (fds[1], &head, sizeof head) == static_cast<ssize_t> (sizeof head);
        // A negative count would turn into a huge size once cast, so it counts as no samples; the
        // parent clamps the same way.
        const auto bytes = static_cast<size_t> (juce::jmax (0, head.count)) * sizeof (float);
        const auto* p = reinterpret_cast<const char*> (samples);
        // A pipe may take only part of a large write, and it blocks while full, so the samples go
        // out piece by piece as the parent reads them.
        for (size_t done = 0; ok && done < bytes;)
        {
            const auto n = ::write (fds[1], p + done, bytes - done);
            ok = n > 0;
            // A failed write returns -1; the clamp keeps that from being added to done as a huge
            // unsigned number, and ok ends the loop.
            done += static_cast<size_t> (juce::jmax<ssize_t> (0, n));
        }
        ::close (fds[1]);
        ::_exit (ok ? 0 : 1);
    }

    ::close (fds[1]);
    ReaderReport report;
    struct Head { double rate; std::uint64_t counter; std::uint32_t position; int count; } head {};
    if (child > 0 && ::read (fds[0], &head, sizeof head) == static_cast<ssize_t> (sizeof head))
    {
        report.senderSampleRate = head.rate;
        report.writerCounter = head.counter;
        report.writePosition = head.position;
        report.count = head.count;
        // Sized from the count before the samples arrive. If the child stops half way, the missing
        // tail stays zero and the vector keeps its full length, so indexing up to count still
        // holds.
        report.samples.resize (static_cast<size_t> (juce::jmax (0, head.count)));
        auto* p = reinterpret_cast<char*> (report.samples.data());
        const auto bytes = report.samples.size() * sizeof (float);
        for (size_t done = 0; done < bytes;)
        {
            const auto n = ::read (fds[0], p + done, bytes - done);
            if (n <= 0)
                break;
            done += static_cast<size_t> (n);
        }
    }
    ::close (fds[0]);

    // The child is waited for only after its samples have been read. The other way round, a child
    // with more to write than the pipe holds would block on the write while this process blocked
    // here. The wait also clears the ended child away.
    int status = 0;
    if (child > 0)
        ::waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    return report;
}

// A VST3 host's state that carries the plug-in's own state blob.
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& pluginState)
{
    // The inner text must come from MemoryBlock's own base64 form, which puts the size in front of
    // the data; pluginStateOf undoes it with the matching fromBase64Encoding.
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (head, block);
    return block;
}

// The plug-in's own state out of a VST3 host's state.
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& instance)
{
    // Unwraps in the reverse order of hostStateFor: the host's binary to XML, the IComponent text
    // to bytes, those bytes to the plug-in's XML. Returns null if a layer is absent or does not
    // decode, so callers check the pointer before reading attributes.
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock own;
    if (! own.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (own.getData(), static_cast<int> (own.getSize()));
}

// Loads the plug-in as a JUCE host would. The order of the members matters: they are destroyed in
// reverse, so the descriptions and the format go before the JUCE initialiser, and the lock on the
// buses goes last. Instances and editors are locals of the test bodies and so are gone before any
// of these.
class AudioSendPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const juce::File bundle (TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE);
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
        format.findAllTypesForFile (types, bundle.getFullPathName());
        // A fatal failure in SetUp keeps the test body from running, so types[0] can be used below
        // without another check.
        ASSERT_EQ (types.size(), 1);
    }

    // Returns null after a non-fatal failure, because ASSERT_ macros cannot be used in a function
    // that returns a value; each caller asserts on the result. The state goes in before
    // prepareToPlay, so the instance already has its bus number when it is prepared to play.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& stateAttributes)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance == nullptr)
            return {};

        const auto state = hostStateFor (test::makeSendState (stateAttributes));
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        instance->enableAllBuses();
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    // Plays `blocks` blocks of a known stereo signal; returns the mono copy it should send.
    static std::vector<float> play (juce::AudioPluginInstance& instance, float frequency, float balance)
    {
        // The time t starts at 0 in each call, so a second call with the same arguments plays the
        // same signal again rather than continuing it. The mono copy is the mean of both sides:
        // with balance 0.25 the first sample is left 0, right 0.25, expected 0.125.
        std::vector<float> expected;
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = static_cast<float> (b * blockSize + i);
                const float left = 0.5f * std::sin (t * frequency);
                const float right = balance * std::cos (t * frequency * 0.5f);
                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
                expected.push_back ((left + right) * 0.5f);
            }
            // processBlock works in place, so the input has to be copied beforehand to have
            // something to compare with.
            const juce::AudioBuffer<float> original (buffer);
            instance.processBlock (buffer, midi);
            // Spot checks on the left channel: 0, 37, 74 and so on up to 222, seven samples a
            // block.
            for (int i = 0; i < blockSize; i += 37)  // the track itself passes untouched
                EXPECT_EQ (buffer.getSample (0, i), original.getSample (0, i));
        }
        return expected;
    }

    // The count is asserted first because the loop indexes report.samples by the expected length.
    // A failed assertion leaves only this helper, not the test that called it. The small tolerance
    // allows for float rounding in the mix and the gain.
    static void expectSamples (const ReaderReport& report, const std::vector<float>& expected)
    {
        ASSERT_EQ (report.count, static_cast<int> (expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (report.samples[i], expected[i], 1.0e-6f) << i;
    }

    test::RealBusesLock lock;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

TEST_F (AudioSendPluginTest, DescribesItselfAsAnEffectWithoutMidi)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Tonquill Audio Send");
    EXPECT_EQ (d.manufacturerName, "Tonquill");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;

    auto instance = load (R"(bus="0")");
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (AudioSendPluginTest, ReaderInAnotherProcessGetsTheSignal)
{
    auto instance = load (R"(bus="5" enabled="1" gainDb="0")");
    ASSERT_NE (instance, nullptr);
    const auto expected = play (*instance, 0.01f, 0.25f);

    const auto report = readInAnotherProcess (5, 0x77);
    EXPECT_EQ (report.senderSampleRate, sampleRate);
    // The heartbeat goes up once per processed block, here to 8, while the write position counts
    // samples, here 2048.
    EXPECT_EQ (report.writerCounter, static_cast<std::uint64_t> (blocks));
    EXPECT_EQ (report.writePosition, static_cast<std::uint32_t> (blocks * blockSize));
    expectSamples (report, expected);

    // The reader's side of the header came back to this process.
    VoiceBus view;
    // The child has exited by now, so what this view finds was left in the shared header: one read
    // counted, the id the child was given, and a read position that has caught up with the write
    // position at 2048.
    ASSERT_TRUE (view.open (5));
    EXPECT_EQ (view.getReaderCounter(), 1u);
    EXPECT_EQ (view.getReaderId(), 0x77u);
    EXPECT_EQ (view.getReadPosition(), static_cast<std::uint32_t> (blocks * blockSize));
}

TEST_F (AudioSendPluginTest, TwoSendersOnDifferentBusesDoNotInterfere)
{
    // No gain or enabled attribute is given, yet the signal is expected unchanged on the bus: the
    // defaults are enabled and 0 dB.
    auto first = load (R"(bus="1")");
    auto second = load (R"(bus="2" gainDb="6")");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Interleaved, as a host plays two tracks.
    std::vector<float> expectedFirst, expectedSecond;
    for (int round = 0; round < 2; ++round)
    {
        auto a = play (*first, 0.02f, 0.1f);
        auto b = play (*second, 0.005f, -0.3f);
        expectedFirst.insert (expectedFirst.end(), a.begin(), a.end());
        expectedSecond.insert (expectedSecond.end(), b.begin(), b.end());
    }
    // Decibels to a factor, with 0.05 standing for a division by 20: 6 dB gives 10 to the power
    // 0.3, about 1.995. Only the second sender's expected samples are scaled.
    const float trim = std::pow (10.0f, 6.0f * 0.05f);
    for (auto& s : expectedSecond)
        s *= trim;

    const auto onB = readInAnotherProcess (1, 0x11);
    const auto onC = readInAnotherProcess (2, 0x13);
    expectSamples (onB, expectedFirst);
    expectSamples (onC, expectedSecond);
    EXPECT_EQ (onB.writerCounter, static_cast<std::uint64_t> (2 * blocks));
    EXPECT_EQ (onC.writerCounter, static_cast<std::uint64_t> (2 * blocks));

    // Had either instance written to bus 0 before taking its number from the state, the heartbeat
    // or the count would no longer be 0.
    const auto onA = readInAnotherProcess (0, 0x15);  // both started on A and left it alone
    EXPECT_EQ (onA.count, 0);
    EXPECT_EQ (onA.writerCounter, 0u);
}

// A host application keeps an X error handler installed (a JUCE application does so at
// start-up); this test process is no such application, so it installs one that, like the
// framework's, ignores errors instead of letting Xlib's default end the process.
void installHostXErrorHandler()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    // RTLD_NOLOAD gives a handle only if Xlib is already in the process, so without it nothing is
    // installed. Looking the function up by name, with plain pointers for its arguments, needs
    // neither the X headers nor a link to the library. The handler replaces the one for the whole
    // process.
    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

TEST_F (AudioSendPluginTest, EditorOpensInAHostWindowWhileAudioRuns)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto instance = load (R"(bus="3")");
    ASSERT_NE (instance, nullptr);
    // The caller owns the editor and must delete it before the instance; being declared after it,
    // the editor also goes first if an assertion ends the test early.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    installHostXErrorHandler();
    juce::DocumentWindow window ("host", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    // Audio and messages take turns on this one thread: 8 blocks, then 50 ms of the message loop
    // for the editor to paint and run its timers, six times over.
    for (int i = 0; i < 6; ++i)
    {
        play (*instance, 0.01f, 0.2f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    EXPECT_EQ (editor->getWidth(), 320);
    EXPECT_EQ (editor->getHeight(), 200);

    // The window does not own its content, so it has to let go of the editor before the editor is
    // deleted.
    window.clearContentComponent();
    editor.reset();
    // Nothing read the bus meanwhile, so everything played is still waiting: 6 x 8 x 256 = 12288
    // samples. That is below the cap of 32768, which would come into play only with larger
    // constants.
    EXPECT_EQ (readInAnotherProcess (3, 0x21).count, 6 * blocks * blockSize > 32768 ? 32768 : 6 * blocks * blockSize);
}

TEST_F (AudioSendPluginTest, HostStateIsReadWithinTheKnobRange)
{
    struct Case { const char* attributes; const char* bus; const char* enabled; double gainDb; };
    // Values outside the range come back at its ends: 1000 dB as 24, -1e30 as -12, bus 12 as 7.
    // The second and third cases leave out enabled and expect it written back as 1. The gain is
    // compared exactly, which works because -3.5 and the limits have exact binary values.
    for (auto c : { Case { R"(bus="3" enabled="0" gainDb="1000")", "3", "0", 24.0 },
                    Case { R"(bus="12" gainDb="-1e30")", "7", "1", -12.0 },
                    Case { R"(bus="4" gainDb="-3.5")", "4", "1", -3.5 } })
    {
        auto instance = load (c.attributes);
        ASSERT_NE (instance, nullptr);
        const auto state = pluginStateOf (*instance);
        ASSERT_NE (state, nullptr) << c.attributes;
        EXPECT_TRUE (state->hasTagName ("TonquillFX"));
        EXPECT_EQ (state->getStringAttribute ("bus"), c.bus) << c.attributes;
        EXPECT_EQ (state->getStringAttribute ("enabled"), c.enabled) << c.attributes;
        EXPECT_EQ (state->getDoubleAttribute ("gainDb"), c.gainDb) << c.attributes;
    }
}

// A DAW's own VST3 calls, for the layouts a track asks for: a mono track, a stereo track, and
// the one used channel of a stereo pair that a host asks for when only one is connected. The
// track comes out as it went in, and the instrument's reader gets its mono mix.
struct LayoutCase
{
    const char* name;
    Steinberg::Vst::SpeakerArrangement in, out;
    // Must equal the number of speakers in the arrangements, since the test sizes its buffers and
    // divides its mix by it.
    int channels;
};

// No state is set in these tests, so the sender runs on its defaults and the mix is looked for on
// bus 0.
class AudioSendLayouts : public ::testing::TestWithParam<LayoutCase>
{
protected:
    test::RealBusesLock lock;
};

TEST_P (AudioSendLayouts, TheTrackPassesAndTheBusGetsItsMix)
{
    const auto& c = GetParam();
    test::Vst3RawHost host (TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error;

    EXPECT_TRUE (host.arrange (c.in, c.out)) << "the layout is taken as asked";
    EXPECT_EQ (host.arrangement (Steinberg::Vst::kInput), c.in);
    EXPECT_EQ (host.arrangement (Steinberg::Vst::kOutput), c.out);
    ASSERT_TRUE (host.start (sampleRate, blockSize));

    std::vector<float> expected;
    bool passed = true;
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<std::vector<float>> in (static_cast<size_t> (c.channels), std::vector<float> (blockSize));
        // The output starts at 9, far outside a signal that stays within 0.5, so a sample the
        // plug-in never wrote cannot pass for a copied one.
        std::vector<std::vector<float>> out (static_cast<size_t> (c.channels), std::vector<float> (blockSize, 9.0f));
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = static_cast<float> (b * blockSize + i);
            float sum = 0.0f;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // Each channel has its own level, sign and frequency, so swapped or doubled
                // channels show up both in the output and in the mix.
                const float v = (ch == 0 ? 0.5f : -0.25f) * std::sin (t * (0.01f + 0.003f * static_cast<float> (ch)));
                in[static_cast<size_t> (ch)][static_cast<size_t> (i)] = v;
                sum += v;
            }
            expected.push_back (sum / static_cast<float> (c.channels));
        }
        ASSERT_TRUE (host.process (in, out));
        // Once a sample differs the comparing stops, to report one failure and not hundreds, but
        // the blocks go on being processed so that the count on the bus can still be checked.
        for (int ch = 0; ch < c.channels && passed; ++ch)
            for (int i = 0; i < blockSize && passed; ++i)
                if (out[static_cast<size_t> (ch)][static_cast<size_t> (i)] != in[static_cast<size_t> (ch)][static_cast<size_t> (i)])
                {
                    ADD_FAILURE() << "block " << b << " channel " << ch << " sample " << i << ": "
                                  << out[static_cast<size_t> (ch)][static_cast<size_t> (i)] << " out of "
                                  << in[static_cast<size_t> (ch)][static_cast<size_t> (i)] << " in";
                    passed = false;
                }
    }
    host.stop();

    const auto report = readInAnotherProcess (0, 0x31);
    ASSERT_EQ (report.count, static_cast<int> (expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (report.samples[i], expected[i], 1.0e-6f) << i;
}

// kSpeakerL is a single speaker's bit used as a whole arrangement: one channel like kMono, but a
// different value, so a plug-in that compares only with kMono and kStereo would turn it down.
INSTANTIATE_TEST_SUITE_P (
    Tracks, AudioSendLayouts,
    ::testing::Values (LayoutCase { "Mono", Steinberg::Vst::SpeakerArr::kMono, Steinberg::Vst::SpeakerArr::kMono, 1 },
                       LayoutCase { "Stereo", Steinberg::Vst::SpeakerArr::kStereo, Steinberg::Vst::SpeakerArr::kStereo, 2 },
                       LayoutCase { "OneChannelOfAPair", Steinberg::Vst::kSpeakerL, Steinberg::Vst::kSpeakerL, 1 }),
    [] (const ::testing::TestParamInfo<LayoutCase>& info) { return std::string (info.param.name); });


// A mono track in a host with strict I/O, as Ardour 7 sets it up: the default two in, two out
// first, then two in and one out (only the track's one channel goes on), and then blocks of two
// channels in and two out all the same, the second input silent. The request is not taken, the
// layout stays two and two, the track passes as it came in and the bus gets the block's mix.
TEST_F (AudioSendPluginTest, MonoTrackArrangedTwoInOneOutAfterTheDefaultPasses)
{
    namespace Arr = Steinberg::Vst::SpeakerArr;
    test::Vst3RawHost host (TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error;

    EXPECT_TRUE (host.arrange (Arr::kStereo, Arr::kStereo));
    // The refusal must leave the earlier layout in force, which the next two checks confirm; the
    // blocks below rely on it by passing two channels each way.
    EXPECT_FALSE (host.arrange (Arr::kStereo, Arr::kMono));
    EXPECT_EQ (host.arrangement (Steinberg::Vst::kInput), Arr::kStereo);
    EXPECT_EQ (host.arrangement (Steinberg::Vst::kOutput), Arr::kStereo);
    ASSERT_TRUE (host.start (sampleRate, blockSize));

    std::vector<float> expected;
    bool passed = true;
    for (int b = 0; b < blocks && passed; ++b)
    {
        std::vector<std::vector<float>> in (2, std::vector<float> (blockSize, 0.0f));
        std::vector<std::vector<float>> out (2, std::vector<float> (blockSize, 9.0f));
        for (int i = 0; i < blockSize; ++i)
        {
            const float v = 0.5f * std::sin (static_cast<float> (b * blockSize + i) * 0.02f);
            in[0][static_cast<size_t> (i)] = v;
            // The mix still divides by two although the second input is silent: a sample of 0.4
            // reaches the bus as 0.2.
            expected.push_back (v * 0.5f);
        }
        ASSERT_TRUE (host.process (in, out));
        for (int i = 0; i < blockSize && passed; ++i)
            if (out[0][static_cast<size_t> (i)] != in[0][static_cast<size_t> (i)])
            {
                ADD_FAILURE() << "block " << b << " sample " << i << ": " << out[0][static_cast<size_t> (i)]
                              << " out of " << in[0][static_cast<size_t> (i)] << " in";
                passed = false;
            }
    }
    host.stop();

    const auto report = readInAnotherProcess (0, 0x33);
    ASSERT_EQ (report.count, static_cast<int> (expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (report.samples[i], expected[i], 1.0e-6f) << i;
}


// Blocks longer than the host announced (an export's, or a host's that never set up processing
// before starting and so left the framework's 1024 samples): the track passes every sample,
// the bus gets every sample's mix, and nothing is written past a buffer (the sanitizer build
// ends the run with a report).
struct LongBlocksCase
{
    const char* name;
    int channels;
    int announced; // 0: no set-up before starting
    // Lengths of the blocks in the order they are played; they may exceed the announced size.
    std::vector<int> blocks;
};

class AudioSendLongBlocks : public ::testing::TestWithParam<LongBlocksCase>
{
protected:
    test::RealBusesLock lock;
};

TEST_P (AudioSendLongBlocks, TheTrackPassesAndTheBusGetsEverySample)
{
    namespace Arr = Steinberg::Vst::SpeakerArr;
    const auto& c = GetParam();
    test::Vst3RawHost host (TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error;
    const auto arrangement = c.channels == 1 ? Arr::kMono : Arr::kStereo;
    EXPECT_TRUE (host.arrange (arrangement, arrangement));
    // With 0 announced, the host goes straight to activate, and the plug-in has to cope with
    // whatever size it assumed by itself.
    if (c.announced > 0)
    {
        ASSERT_TRUE (host.setUp (sampleRate, c.announced));
    }
    ASSERT_TRUE (host.activate());

    std::vector<float> expected;
    // Runs on across blocks, as their lengths differ and a block's start cannot be worked out from
    // its index. The signal has no jump at a block's edge, so a sample lost or repeated there
    // shifts what the reader gets.
    int t = 0;
    for (size_t b = 0; b < c.blocks.size(); ++b)
    {
        const auto size = static_cast<size_t> (c.blocks[b]);
        std::vector<std::vector<float>> in (static_cast<size_t> (c.channels), std::vector<float> (size));
        std::vector<std::vector<float>> out (static_cast<size_t> (c.channels), std::vector<float> (size, 9.0f));
        for (size_t i = 0; i < size; ++i, ++t)
        {
            float sum = 0.0f;
            for (size_t ch = 0; ch < in.size(); ++ch)
            {
                in[ch][i] = (ch == 0 ? 0.5f : -0.25f) * std::sin (static_cast<float> (t) * (0.01f + 0.003f * static_cast<float> (ch)));
                sum += in[ch][i];
            }
            expected.push_back (sum / static_cast<float> (c.channels));
        }
        ASSERT_TRUE (host.process (in, out));
        for (size_t ch = 0; ch < in.size(); ++ch)
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ (out[ch][i], in[ch][i]) << "block " << b << " of " << size << ", channel " << ch << ", sample " << i;
    }
    host.stop();

    const auto report = readInAnotherProcess (0, 0x35);
    // The count is the sum of the block lengths, 256 + 2048 + 257 + 1000 = 3561 in the mono case,
    // so a block cut to the announced size shows here before any sample is compared.
    ASSERT_EQ (report.count, static_cast<int> (expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (report.samples[i], expected[i], 1.0e-6f) << i;
}

// The lengths cover one sample over the announced size (257), a whole multiple (2048) and ones
// that leave a remainder (1000, 1031). The last case begins with exactly 1024 and then goes beyond
// it.
INSTANTIATE_TEST_SUITE_P (
    Hosts, AudioSendLongBlocks,
    ::testing::Values (LongBlocksCase { "MonoLongerThanAnnounced", 1, 256, { 256, 2048, 257, 1000 } },
                       LongBlocksCase { "StereoLongerThanAnnounced", 2, 256, { 2048, 256, 1031 } },
                       LongBlocksCase { "StereoWithoutSetUp", 2, 0, { 1024, 2048, 1500 } }),
    [] (const ::testing::TestParamInfo<LongBlocksCase>& info) { return std::string (info.param.name); });

} // namespace
