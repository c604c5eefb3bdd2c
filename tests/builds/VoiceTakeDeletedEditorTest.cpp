// The built instrument and Audio Send bundles in one bare VST3 host that deletes a plug-in's
// view when its window closes and makes a new one when it opens again, as many Linux hosts do.
// The send carries a track of four tones over a voice bus in shared memory; the instrument's
// voice input and REC are switched on in its window with the pointer (at the window's first
// size and scale, as a fresh home gives them), and the host records while the windows close and
// open: the notes of the take are all in the instrument's state.

#include "ScratchHome.h"
#include "audiosend/AudioSendTestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/PrivateDisplayChild.h"
#include "support/Vst3RawEditor.h"

#include <juce_core/juce_core.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <cmath>
#include <thread>
#include <vector>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestWindow.h"
#include "support/XTestInput.h"

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif
#ifndef TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBus = 5;
constexpr int kKeys[] = { 57, 60, 64, 57 };

// Four tones of 0.9 s with 0.5 s between them, after 0.3 s of silence.
std::vector<float> tones()
{
    std::vector<float> out (static_cast<size_t> (0.3 * kRate), 0.0f);
    for (const int key : kKeys)
    {
        const double hz = 440.0 * std::pow (2.0, (key - 69) / 12.0);
        const int n = static_cast<int> (0.9 * kRate), fade = static_cast<int> (0.02 * kRate);
        for (int i = 0; i < n; ++i)
        {
            const double edge = std::min ({ 1.0, i / static_cast<double> (fade), (n - i) / static_cast<double> (fade) });
            out.push_back (static_cast<float> (0.4 * edge * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / kRate)));
        }
        out.insert (out.end(), static_cast<size_t> (0.5 * kRate), 0.0f);
    }
    return out;
}

std::vector<char> stateBytes (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    const auto* p = static_cast<const char*> (block.getData());
    return { p, p + block.getSize() };
}

// The (key, start) of the notes in a state the instrument gave.
std::vector<std::pair<int, double>> notesOf (const std::vector<char>& state)
{
    std::vector<std::pair<int, double>> out;
    if (const auto root = juce::AudioProcessor::getXmlFromBinary (state.data(), static_cast<int> (state.size())))
        if (const auto* notes = root->getChildByName ("Notes"))
            for (const auto* n : notes->getChildWithTagNameIterator ("Note"))
                out.emplace_back (n->getIntAttribute ("nn"), n->getDoubleAttribute ("start"));
    std::sort (out.begin(), out.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// When the host deletes each plug-in's view and makes a new one: fractions of the tones, past 1
// after the host's stop, negative never.
struct WindowCase
{
    const char* name;
    double closeAt, reopenAt;          // the instrument's
    double sendCloseAt, sendReopenAt;  // the Audio Send's
};

class VoiceTakeDeletedEditor : public ::testing::TestWithParam<WindowCase>
{
};

void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.name; }

TEST_P (VoiceTakeDeletedEditor, TheTakesNotesAreAllInTheState)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    TQ_RUN_ON_A_PRIVATE_DISPLAY();  // the pointer's clicks go to the window under it
    tq::test::ScratchHome home ("tq-voice-take-home");
    ASSERT_TRUE (home.ok());
    tq::test::RealBusesLock buses;
    juce::ScopedJuceInitialiser_GUI juce;

    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    tq::test::XTestInput input (x);
    ASSERT_TRUE (input.ok());

    tq::test::Vst3RawHost instrument (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE), send (TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE);
    ASSERT_TRUE (instrument.ok()) << instrument.error;
    ASSERT_TRUE (send.ok()) << send.error;
    juce::XmlElement sketch ("Tonquill"), fx ("TonquillFX");
    sketch.setAttribute ("voiceBus", kBus);
    fx.setAttribute ("bus", kBus);
    ASSERT_TRUE (instrument.setState (stateBytes (sketch)));
    ASSERT_TRUE (send.setState (stateBytes (fx)));
    ASSERT_TRUE (instrument.start (kRate, kBlock, false));
    ASSERT_TRUE (send.start (kRate, kBlock));

    const auto window = x.create (0, 0, 0, 1200, 800);
    tq::test::Vst3RawEditor instrumentView (instrument), sendView (send);
    ASSERT_TRUE (instrumentView.ok());
    const auto sendWindow = x.create (0, 0, 820, 320, 200);
    ASSERT_TRUE (sendView.open (sendWindow));
    ASSERT_TRUE (instrumentView.open (window));
    bool open = true, sendOpen = true;

    const auto track = tones();
    std::vector<std::vector<float>> in (2, std::vector<float> (kBlock)), out (2, std::vector<float> (kBlock)), none;
    std::vector<std::vector<float>> sendOut (2, std::vector<float> (kBlock));
    Steinberg::Vst::ProcessContext context {};
    context.sampleRate = kRate;
    context.tempo = 120.0;
    context.timeSigNumerator = context.timeSigDenominator = 4;
    std::int64_t played = 0;
    // One block of both plug-ins, the send's track first, then the host's GUI thread for the
    // block's length: the instrument's run loop while its view is attached, else the send's,
    // else the plug-ins' own threads.
    const auto block = [&] (bool rolling, bool recording, size_t from)
    {
        for (size_t s = 0; s < static_cast<size_t> (kBlock); ++s)
            in[0][s] = in[1][s] = from + s < track.size() ? track[from + s] : 0.0f;
        send.process (in, sendOut);
        context.state = Steinberg::Vst::ProcessContext::kTempoValid | Steinberg::Vst::ProcessContext::kTimeSigValid
                        | Steinberg::Vst::ProcessContext::kProjectTimeMusicValid
                        | (rolling ? static_cast<Steinberg::uint32> (Steinberg::Vst::ProcessContext::kPlaying) : 0u)
                        | (recording ? static_cast<Steinberg::uint32> (Steinberg::Vst::ProcessContext::kRecording) : 0u);
        context.projectTimeSamples = played;
        context.projectTimeMusic = static_cast<double> (played) / kRate * 2.0;
        instrument.process (none, out, nullptr, 1, nullptr, nullptr, &context);
        if (rolling)
            played += kBlock;
        if (open)
            instrumentView.loop.pump (10);
        else if (sendOpen)
            sendView.loop.pump (10);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    };
    for (int b = 0; b < 150; ++b)
        block (false, false, 0);

    // The header's REC and microphone (which opens the voice window over the header), pressed
    // with the pointer: each lights where it was pressed.
    const auto area = input.screenBoundsOf (window);
    for (const auto& at : { juce::Point<int> (484, 17), juce::Point<int> (463, 17) })
    {
        const auto before = x.grab (window);
        ASSERT_TRUE (before.has_value());
        input.click (area.getPosition() + at);
        int changed = 0;
        for (int b = 0; b < 100 && changed == 0; ++b)
        {
            block (false, false, 0);
            if (const auto after = x.grab (window))
                changed = tq::test::XTestDisplay::pixelsChanged (*before, *after, at.x - 8, at.y - 8, at.x + 8, at.y + 8);
        }
        ASSERT_GT (changed, 0) << "the header's button at " << at.toString() << " did not light";
    }
    for (int b = 0; b < 50; ++b)
        block (false, false, 0);

    // The host records the track while the windows close and open.
    const int melodyBlocks = static_cast<int> (track.size()) / kBlock, tail = 20;
    const auto blockAt = [&] (double fraction)
    {
        return fraction < 0.0 ? -1 : fraction <= 1.0 ? juce::roundToInt (fraction * melodyBlocks) : melodyBlocks + tail + tail / 2;
    };
    const auto& c = GetParam();
    for (int b = 0; b < melodyBlocks + 2 * tail; ++b)
    {
        // A view let go of: the plug-in deletes its editor.
        if (b == blockAt (c.closeAt))
        {
            instrumentView.close();
            open = false;
        }
        if (b == blockAt (c.sendCloseAt))
        {
            sendView.close();
            sendOpen = false;
        }
        if (b == blockAt (c.reopenAt))
        {
            ASSERT_TRUE (instrumentView.open (window));
            open = true;
        }
        if (b == blockAt (c.sendReopenAt))
        {
            ASSERT_TRUE (sendView.open (sendWindow));
            sendOpen = true;
        }
        const bool recording = b < melodyBlocks + tail;
        block (recording, recording, static_cast<size_t> (b) * kBlock);
    }
    for (int b = 0; b < 100; ++b)
        block (false, false, 0);

    const auto notes = notesOf (instrument.getState());
    juce::String text;
    for (const auto& [key, start] : notes)
        text << " (" << key << ", " << juce::String (start, 2) << ")";
    std::cout << GetParam().name << ": notes (key, beat)" << text << std::endl;
    // Every tone is one note, on its key, where it began (also with every core of the machine
    // busy, where the host's thread can stay in the plug-in's message loop for seconds).
    EXPECT_EQ (notes.size(), std::size (kKeys)) << text;
    for (size_t i = 0; i < std::size (kKeys); ++i)
    {
        const double start = (0.3 + 1.4 * static_cast<double> (i)) * 2.0;  // 120 BPM
        EXPECT_TRUE (std::any_of (notes.begin(), notes.end(), [&] (const auto& n) { return n.first == kKeys[i] && std::abs (n.second - start) < 0.3; }))
            << "tone " << i << " (" << kKeys[i] << " at beat " << start << "):" << text;
    }
    for (const auto& [key, start] : notes)
        EXPECT_TRUE (std::find (std::begin (kKeys), std::end (kKeys), key) != std::end (kKeys)) << text;
    for (size_t i = 1; i < notes.size(); ++i)
        EXPECT_FALSE (notes[i].first == notes[i - 1].first && notes[i].second - notes[i - 1].second < 0.05) << text;
    instrumentView.close();
}

INSTANTIATE_TEST_SUITE_P (Windows, VoiceTakeDeletedEditor,
                          ::testing::Values (WindowCase { "ClosedDuringTheTakeOpenedAfterTheStop", 0.4, 1.5, 0.4, -1.0 },
                                             WindowCase { "ClosedBeforeTheTakeOpenedDuringIt", 0.0, 0.5, 0.0, -1.0 },
                                             WindowCase { "TheSendsWindowClosedAndOpenedDuringTheTake", -1.0, -1.0, 0.3, 0.6 }),
                          [] (const ::testing::TestParamInfo<WindowCase>& info) { return std::string (info.param.name); });

} // namespace
