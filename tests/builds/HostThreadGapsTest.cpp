// A measurement, run by hand (it is disabled): the instrument's bundles, each in the bare VST3
// host that runs its blocks and its windows on one thread (a block, then the plug-in's run loop
// for 10 ms), with the window open and closed in turn; prints the longest wait between two
// blocks. TQ_GAP_BUNDLES lists the bundles to compare (':' between them, the built one by
// default), TQ_GAP_SECONDS the length of each run; the figures also go to the file TQ_GAP_OUT
// names (the test runs in a child on a display of its own). Run it beside busy loops on every core to see
// the host's thread held in the plug-in's message loop.

#include "support/DisplayRequirement.h"
#include "support/PrivateDisplayChild.h"
#include "support/Vst3RawEditor.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestWindow.h"

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Gaps
{
    double longestMs = 0.0, meanMs = 0.0;
    int blocks = 0;
};

// Plays for `seconds`, the transport rolling, with the view open or not.
Gaps play (tq::test::Vst3RawHost& host, tq::test::Vst3RawEditor* view, double seconds, std::int64_t& played)
{
    std::vector<std::vector<float>> out (2, std::vector<float> (kBlock)), none;
    Steinberg::Vst::ProcessContext context {};
    context.sampleRate = kRate;
    context.tempo = 120.0;
    context.timeSigNumerator = context.timeSigDenominator = 4;
    const auto now = [] { return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count(); };
    const double end = now() + seconds * 1000.0;
    double last = now(), sum = 0.0;
    Gaps g;
    while (now() < end)
    {
        context.state = Steinberg::Vst::ProcessContext::kTempoValid | Steinberg::Vst::ProcessContext::kTimeSigValid
                        | Steinberg::Vst::ProcessContext::kProjectTimeMusicValid | Steinberg::Vst::ProcessContext::kPlaying;
        context.projectTimeSamples = played;
        context.projectTimeMusic = static_cast<double> (played) / kRate * 2.0;
        host.process (none, out, nullptr, 1, nullptr, nullptr, &context);
        const double t = now();
        g.longestMs = std::max (g.longestMs, t - last);
        sum += t - last;
        ++g.blocks;
        last = t;
        played += kBlock;
        if (view != nullptr)
            view->loop.pump (10);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    // the wait after the last block too (a run held to its end has one block)
    g.longestMs = std::max (g.longestMs, now() - last);
    g.meanMs = g.blocks > 0 ? sum / g.blocks : 0.0;
    return g;
}

TEST (HostThreadGaps, DISABLED_LongestWaitBetweenBlocksWithTheWindowOpenAndClosed)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    TQ_RUN_ON_A_PRIVATE_DISPLAY();
    juce::ScopedJuceInitialiser_GUI juce;
    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());

    juce::StringArray bundles;
    if (const char* listed = std::getenv ("TQ_GAP_BUNDLES"))
        bundles.addTokens (listed, ":", "");
    if (bundles.isEmpty())
        bundles.add (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
    const char* secondsText = std::getenv ("TQ_GAP_SECONDS");
    const double seconds = secondsText != nullptr ? std::atof (secondsText) : 20.0;

    for (int round = 0; round < 2; ++round)
        for (const auto& bundle : bundles)
        {
            tq::test::Vst3RawHost host (bundle.toStdString());
            ASSERT_TRUE (host.ok()) << host.error;
            ASSERT_TRUE (host.start (kRate, kBlock, false));
            std::int64_t played = 0;
            const auto closed = play (host, nullptr, seconds / 4.0, played);
            const auto window = x.create (0, 0, 0, 1200, 800);
            tq::test::Vst3RawEditor view (host);
            ASSERT_TRUE (view.ok());
            ASSERT_TRUE (view.open (window));
            const auto open = play (host, &view, seconds, played);
            view.close();
            juce::String line;
            line << "round " << round + 1 << ", " << bundle << ": window closed: longest " << juce::String (closed.longestMs, 1)
                 << " ms, mean " << juce::String (closed.meanMs, 1) << " ms; open: longest " << juce::String (open.longestMs, 1)
                 << " ms, mean " << juce::String (open.meanMs, 1) << " ms over " << open.blocks << " blocks";
            std::cout << line << std::endl;
            if (const char* to = std::getenv ("TQ_GAP_OUT"))
                juce::File (to).appendText (line + "\n");
        }
}

} // namespace
