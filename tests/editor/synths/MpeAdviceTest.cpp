// The MPE advice a loaded synth gets: where its text comes from, how it is rated, what the
// editor hands the mapping strip, and the overlay that hands the mouse to the quick-start notice.

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/EditorFixture.h"
#include "editor/core/ModalOverlay.h"
#include "editor/synths/SynthAdvice.h"
#include "instruments/InstrumentPanels.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::EditorTest;

// Builds a catalogue entry from the two fields the lookup reads in these cases; the other fields
// keep their defaults.
PluginScanner::PluginEntry entry (const juce::String& name, const juce::String& note)
{
    PluginScanner::PluginEntry e;
    e.name = name;
    e.note = note;
    return e;
}

// Each row pins one step of the search. A catalogue note is taken first, then the remote guide,
// then the built-in guide, then the default sentence, and an empty or blank text at one step
// passes the name on to the next.
TEST (MpeAdvice, LookupOrderCatalogueThenGuidesThenDefault)
{
    // Catalogue order matters here. "Twin" and "TWIN" match the same name when case is ignored,
    // and "Ab" and "Cd" are equally long inside "AbCd", so in both pairs only the position
    // decides.
    const PluginScanner::EntryList catalogue = {
        entry ("Serum 2", ""),             // exact match with an empty note: go on searching
        entry ("Pigments", "Pigments text"),
        entry ("Pig", "shorter"),
        entry ("Pigments 5 Pro", "longer but not inside"),
        entry ("Moved Synth", "Column set by you (right-click to change)"),
        entry ("Twin", "first twin"),
        entry ("TWIN", "second twin"),
        entry ("Ab", "ab"),
        entry ("Cd", "cd"),
    };
    // Guide keys are lower case while the names looked up are not: "Surge XT" has to find "surge
    // xt".
    SynthGuideMap remote;
    remote["vital"] = SynthGuide { 0, "   ", {} };          // blank: the built-in record wins
    remote["surge xt"] = SynthGuide { 0, "remote surge", {} };
    SynthGuideMap builtIn;
    builtIn["vital"] = SynthGuide { 0, "built-in vital", {} };
    builtIn["surge xt"] = SynthGuide { 0, "built-in surge", {} };
    builtIn["serum 2"] = SynthGuide { 1, "serum 2", {} };
    builtIn["empty one"] = SynthGuide { 3, "", {} };

    // "Arturia Pigments 5" contains both "Pig" (3 letters) and "Pigments" (8), so the longer one
    // gives the text. "Pigments 5 Pro" is longer still but is not contained in the name, so it
    // doesn't count. The empty name falls through to the default text.
    const std::pair<const char*, juce::String> cases[] = {
        { "Arturia Pigments 5", "Pigments text" },  // longest catalogue name inside the plug-in's name
        { "pigments", "Pigments text" },
        { "Moved Synth", "Column set by you (right-click to change)" },
        { "twin", "first twin" },
        { "AbCd", "ab" },                           // equally long: the first in catalogue order
        { "Surge XT", "remote surge" },
        { "Vital", "built-in vital" },
        { "Serum 2", "serum 2" },
        { "Empty One", defaultMpeAdvice ("Empty One") },
        { "Nobody", "Nobody may or may not be MPE compatible.\nPlease refer to Nobody's documentation for MPE setup instructions." },
        { "", defaultMpeAdvice ("") },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (findMpeAdvice (name, catalogue, remote, builtIn), expected) << name;
}

// The rating is read from the wording alone: 0 for ready, 1 when no telling words are found, 2 for
// no MPE, 3 for the default "may or may not" sentence. "No native MPE" with a routing hint stays
// at 1, so the word "No" in front is not enough for a 2.
TEST (MpeAdvice, RatingComesFromTheTextsWords)
{
    const std::pair<const char*, int> cases[] = {
        { "MPE ready out of the box", 0 },
        { "Load the MPE presets", 0 },
        { "No MPE -- Poly Aftertouch only. Disable DAW MPE mode, send on Ch 1", 2 },
        { "Not supported", 2 },
        { "No MPE support -- basic MIDI only", 2 },
        { "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend", 1 },
        { "Effect plugin", 1 },
        { "serum 2", 1 },
        { "Column set by you (right-click to change)", 1 },
        { "X may or may not be MPE compatible.\nPlease refer to X's documentation for MPE setup instructions.", 3 },
        { "ready, but not supported in old versions", 2 },  // no-MPE words are tested first
    };
    for (const auto& [text, rating] : cases)
        EXPECT_EQ (rateMpeAdvice (text), rating) << text;
}

// Stands in for the mapping strip and records the last call. The rating starts at -1, which is
// none of the ratings 0 to 3, so a strip that was never called can't pass for a rated one.
class FakeStrip : public ParamMappingStripView
{
public:
    juce::Component& getComponent() override { return component; }
    void refreshParamNames() override {}
    void setSynthInfo (const juce::String& n, const juce::String& t, int r) override
    {
        name = n;
        text = t;
        rating = r;
        ++calls;
    }
    juce::Component component;
    juce::String name, text;
    int rating = -1, calls = 0;
};

TEST_F (EditorTest, AdviceWithoutAPluginIsHandedToTheStrip)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    FakeStrip strip;
    // The editor gets a plain pointer to a local object, and the fixture's editor outlives it. The
    // pointer therefore has to be set back to null before the test ends, as happens below.
    e.mappingStrip = &strip;
    e.updateMpeCompatibilityAdvice();
    EXPECT_EQ (strip.calls, 1);
    EXPECT_EQ (strip.name, "");
    EXPECT_EQ (strip.text, defaultMpeAdvice (""));
    // With no plug-in the name is empty and the text is the default sentence, which rates as 3.
    EXPECT_EQ (strip.rating, 3);
    EXPECT_EQ (e.hostedSynthGuideText, strip.text);

    e.mappingStrip = nullptr;  // no strip: the text is still kept
    // Cleared first, so that the check below can only pass if the second call writes the text
    // again.
    e.hostedSynthGuideText.clear();
    e.updateMpeCompatibilityAdvice();
    EXPECT_EQ (e.hostedSynthGuideText, defaultMpeAdvice (""));
}

TEST_F (EditorTest, NoticeOverlayHandsTheMouseToTheNotice)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    std::vector<juce::Point<int>> clicks;
    e.hitTestMpeNoticeControls = [] (int x, int y) { return juce::Rectangle<int> (100, 100, 50, 20).contains (x, y); };
    e.handleMpeNoticeClick = [&] (int x, int y) { clicks.emplace_back (x, y); };
    auto overlay = e.makeModalOverlay();
    e.addAndMakeVisible (*overlay);
    // The overlay fills the editor from its origin, so a point on the overlay has the same
    // coordinates in the editor, and the click at 120, 110 arrives unchanged.
    overlay->setBounds (e.getLocalBounds());
    EXPECT_TRUE (overlay->isAlwaysOnTop());

    test::hover (*overlay, { 110.0f, 105.0f });
    EXPECT_TRUE (dynamic_cast<ModalOverlay&> (*overlay).hovered);
    EXPECT_EQ (overlay->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    overlay->mouseDown (test::mouseAt (*overlay, { 120.0f, 110.0f }, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0], juce::Point<int> (120, 110));
    e.removeChildComponent (overlay.get());
}

TEST (NoticeOverlay, RepaintsOnlyWhenTheHoverChanges)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    juce::Component window;
    window.setBounds (0, 0, 400, 300);
    int repaints = 0;
    std::vector<juce::Point<int>> clicks;
    ModalOverlay::Target target;
    target.window = &window;
    target.hitTest = [] (int x, int y) { return juce::Rectangle<int> (100, 100, 50, 20).contains (x, y); };
    target.click = [&] (int x, int y) { clicks.emplace_back (x, y); };
    target.repaintWindow = [&] { ++repaints; };
    ModalOverlay overlay (target);
    window.addAndMakeVisible (overlay);
    overlay.setBounds (window.getLocalBounds());

    // The rows run in order on one overlay and the repaint count adds up, so each row depends on
    // the one before it. The button spans x 100 to 149, which puts 140 inside and 160 outside.
    const std::tuple<juce::Point<float>, bool, int> moves[] = {
        { { 10.0f, 10.0f }, false, 0 },
        { { 101.0f, 101.0f }, true, 1 },   // onto the button: one repaint
        { { 140.0f, 110.0f }, true, 1 },   // within it: none
        { { 160.0f, 110.0f }, false, 2 },
    };
    for (const auto& [at, hovered, count] : moves)
    {
        test::hover (overlay, at);
        EXPECT_EQ (overlay.hovered, hovered) << at.toString();
        EXPECT_EQ (repaints, count) << at.toString();
        EXPECT_EQ (overlay.getMouseCursor(), juce::MouseCursor (hovered ? juce::MouseCursor::PointingHandCursor
                                                                         : juce::MouseCursor::NormalCursor));
    }
    // Coming back onto the button is the third repaint and leaving it through mouseExit the
    // fourth. A second exit finds the hover already off and adds none.
    test::hover (overlay, { 110.0f, 110.0f });
    overlay.mouseExit (test::mouseAt (overlay, { 500.0f, 500.0f }));
    EXPECT_FALSE (overlay.hovered);
    EXPECT_EQ (repaints, 4);
    overlay.mouseExit (test::mouseAt (overlay, { 500.0f, 500.0f }));
    EXPECT_EQ (repaints, 4);

    // A click anywhere goes to the notice in the window's coordinates.
    overlay.setBounds (0, 0, 400, 300);
    // The point 5, 6 lies outside the hit rectangle and is still passed on: the hit test steers
    // the hover and the cursor, not which clicks are forwarded.
    overlay.mouseDown (test::mouseAt (overlay, { 5.0f, 6.0f }, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0], juce::Point<int> (5, 6));
    EXPECT_TRUE (overlay.isAlwaysOnTop());
}

} // namespace
} // namespace tq
