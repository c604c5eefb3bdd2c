// The MPE check in a real editor window on the display: with the test MPE synth hosted, the
// mapping strip's "Check MPE" measures a hidden copy on its worker and the report card on the
// window reaches its verdicts, while the synth that plays keeps its instance.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include "editor/dialogs/MpeCheckOverlay.h"
#include "editor/mapping/ParamMappingStrip.h"
#include "editor/midi/MpeCheckState.h"

#include <gtest/gtest.h>

#ifndef TQ_VST3_TQ_TEST_MPE_SYNTH_VST3_BUNDLE
#error "the test MPE synth bundle path is missing"
#endif

namespace tq
{
namespace
{

// Hosts the test synth in a processor, opens the editor as a desktop window and starts the check
// through the strip's own button. The click sets mpeCheckRunning and puts up an overlay in its
// animated state; the test then pumps messages until the flag falls and reads the finished report
// from the overlay. The load generation, taken before the editor opens and compared at the end,
// shows whether the playing synth was loaded again meanwhile.
struct MpeCheckWindow : test::EditorTest
{
};

TEST_F (MpeCheckWindow, CheckMpeReachesItsReport)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    juce::OwnedArray<juce::PluginDescription> types;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (types, TQ_VST3_TQ_TEST_MPE_SYNTH_VST3_BUNDLE);
    ASSERT_FALSE (types.isEmpty());
    juce::String error;
    auto instance = processor->synthHost.getFormatManager().createPluginInstance (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (processor->synthHost.adoptPluginInstance (std::move (instance), *types[0]));
    // The second report row quotes this range, so another value here needs another expected text
    // below.
    processor->mpePitchBendRange = 48;
    processor->midiOutputMode = 0;

    // Read after the adoption, so that the load just made does not count as a change during the
    // check.
    const auto generation = processor->synthHost.loadGeneration.load();
    auto& e = openEditor();
    // A component counts as showing just when it and its parents are visible on a desktop window,
    // so the overlay's isShowing() below needs both calls.
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_NE (e.mappingStrip, nullptr);
    e.updateMpeCompatibilityAdvice();
    const auto name = e.mappingStrip->getSynthName();
    ASSERT_EQ (name, types[0]->name);

    auto* strip = dynamic_cast<ParamMappingStrip*> (e.mappingStrip);
    ASSERT_NE (strip, nullptr);
    strip->checkMpeButton.onClick();  // "Check MPE"
    ASSERT_TRUE (e.mpeCheckRunning);
    auto* overlay = dynamic_cast<MpeCheckOverlay*> (e.mpeCheck->dialog.get());
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isShowing());
    EXPECT_TRUE (overlay->isAnimating());
    EXPECT_EQ (overlay->getReport().title, "Checking " + name + "...");

    ASSERT_TRUE (test::pumpUntil ([&] { return ! e.mpeCheckRunning; }, 60000));
    // Fetched again, since the finished check may have put another component in the dialog's
    // place.
    overlay = dynamic_cast<MpeCheckOverlay*> (e.mpeCheck->dialog.get());
    ASSERT_NE (overlay, nullptr);
    const auto& report = overlay->getReport();
    EXPECT_EQ (report.title, "MPE check: " + name);
    EXPECT_FALSE (overlay->isAnimating());
    const std::vector<MpeReportRow> rows = {
        { MpeReportRow::good, "MPE is on: each note bends on its own." },
        { MpeReportRow::good, "Bend range matches: Tonquill's 48 semitones land exactly." },
        { MpeReportRow::good, "Pressure changes the sound." },
        { MpeReportRow::good, "Slide (CC74) changes the sound." },
    };
    EXPECT_EQ (report.rows, rows);
    EXPECT_EQ (report.buttons, juce::StringArray ({ "Check again" }));
    EXPECT_EQ (processor->synthHost.loadGeneration.load(), generation) << "the playing instance stays";
    EXPECT_TRUE (processor->synthHost.isPluginLoaded());

    // Escape on the window closes the card.
    overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The dialog is released here, so overlay and report must not be read after this point.
    EXPECT_EQ (e.mpeCheck->dialog, nullptr);
    e.removeFromDesktop();
}

} // namespace
} // namespace tq
