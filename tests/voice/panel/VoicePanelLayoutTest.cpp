// The panel's frame and pages laid out at UI scales 0.75, 1 and 2.5 over several sizes: card
// split, tab widths, what each tab places, and the window height fit after the loop turns.

#include "VoicePanelRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using testpanel::RigHost;

class VoicePanelLayout : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    RigHost host;

    std::unique_ptr<VoiceSettingsComponent> makePanel (float scale, int w, int h)
    {
        host.scale = scale;
        auto p = std::make_unique<VoiceSettingsComponent> (host);
        p->setSize (w, h);
        return p;
    }
    static int u (float n, float scale) { return static_cast<int> (std::round (n * scale)); }
};

TEST_F (VoicePanelLayout, CardsSplitByWeightsAndTheTabRowSharesItsWidth)
{
    struct Case { float scale; int w, h; };
    for (const auto c : { Case { 0.75f, 400, 700 }, Case { 1.0f, 480, 850 }, Case { 1.0f, 824, 900 }, Case { 2.5f, 1200, 2000 } })
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + juce::String (c.w));
        auto p = makePanel (c.scale, c.w, c.h);
        const auto& L = p->layoutState;
        const int row = c.w - 2 * u (12.0f, c.scale);
        const int gap = u (8.0f, c.scale);
        const int W = row - 2 * gap;
        EXPECT_EQ (L.cardRowWidth, W);
        EXPECT_EQ (L.audioCardArea.getWidth(), static_cast<int> (W * 1.75f / 3.5f));
        EXPECT_EQ (L.vowelCardArea.getWidth(), static_cast<int> (W * 0.7f / 3.5f));
        EXPECT_EQ (L.audioCardArea.getWidth() + L.vowelCardArea.getWidth() + L.pitchCardArea.getWidth() + 2 * gap, row);
        EXPECT_EQ (L.cardSplitterAreas[0].getX(), L.audioCardArea.getRight());
        EXPECT_EQ (L.cardSplitterAreas[1].getRight(), L.pitchCardArea.getX());
        EXPECT_EQ (L.audioCardArea.getHeight(), u (110.0f, c.scale));

        // Tabs: equal shares of the row, the shown one taller by 4 u + 3 so it joins the page.
        int cells = 0;
        for (int i = 0; i < numVoiceTabs; ++i)
        {
            const auto b = p->tabButtons[static_cast<size_t> (i)].getBounds();
            cells += b.getWidth() + 2 * u (2.0f, c.scale);
            EXPECT_EQ (b.getHeight(), u (26.0f, c.scale) + (i == 0 ? u (4.0f, c.scale) + 3 : 0));
            EXPECT_LT (b.getY(), L.tabPageArea.getY());
        }
        EXPECT_EQ (cells, row);
        EXPECT_EQ (L.tabPageArea.getBottom(), c.h - u (12.0f, c.scale));
    }
}

TEST_F (VoicePanelLayout, FixedExampleWidths)
{
    // A card row 800 wide at scale 1: 392, 156 and 236 with two 8-pixel splitters.
    auto p = makePanel (1.0f, 824, 900);
    EXPECT_EQ (p->layoutState.audioCardArea.getWidth(), 392);
    EXPECT_EQ (p->layoutState.vowelCardArea.getWidth(), 156);
    EXPECT_EQ (p->layoutState.pitchCardArea.getWidth(), 236);

    // A tab row 703 wide: 100, 100, 100, 100, 101, 101, 101 less 2 per side.
    p->setSize (727, 900);
    const int expected[] = { 96, 96, 96, 96, 97, 97, 97 };
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (p->tabButtons[i].getWidth(), expected[i]) << i;
}

// Every shown child with bounds lies inside the panel; the children of the other tabs are hidden.
TEST_F (VoicePanelLayout, EachTabPlacesItsOwnChildrenInsideThePage)
{
    for (const float scale : { 0.75f, 1.0f, 2.5f })
    {
        auto p = makePanel (scale, u (480.0f, scale), u (900.0f, scale));
        struct Own { int tab; juce::Component* c; };
        const Own owned[] = { { 0, &p->cal.calProfileBox }, { 0, &p->cal.guidedSetupButton }, { 1, &p->input.gainKnob },
                              { 1, &p->input.inputCurvePad }, { 2, &p->track.noteEntryBox }, { 2, &p->track.releaseKnob },
                              { 3, &p->tune.keyScaleBox }, { 3, &p->tune.rangeHighKnob }, { 5, &p->trig.triggersActiveToggle },
                              { 6, &p->out.printDetailBox }, { 6, &p->out.fourteenBitCcToggle } };
        for (int tab = 0; tab < numVoiceTabs; ++tab)
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + " tab " + juce::String (tab));
            p->setVoiceTab (tab);
            const auto page = p->layoutState.tabPageArea;
            for (const auto& o : owned)
            {
                EXPECT_EQ (o.c->isVisible(), o.tab == tab) << o.c->getName();
                if (o.tab == tab)
                {
                    EXPECT_FALSE (o.c->getBounds().isEmpty());
                    EXPECT_TRUE (page.contains (o.c->getBounds())) << o.c->getBounds().toString() << " in " << page.toString();
                }
            }
            for (auto* child : p->getChildren())
                if (child->isVisible() && ! child->getBounds().isEmpty())
                {
                    EXPECT_TRUE (p->getLocalBounds().contains (child->getBounds()));
                }
        }
    }
}

TEST_F (VoicePanelLayout, TheBusRowFollowsTheBuildAndTheSource)
{
    struct Case { bool standalone; bool busShown, deviceShown; };
    for (const auto c : { Case { true, false, true }, Case { false, true, false } })
    {
        host.standalone = c.standalone;
        auto p = makePanel (1.0f, 480, 850);
        p->setVoiceTab (1);
        EXPECT_EQ (p->frame.voiceBusBox.isVisible(), c.busShown);
        EXPECT_EQ (p->frame.inputDeviceButton.isVisible(), c.deviceShown);
        EXPECT_EQ (p->layoutState.busRowRest.isEmpty(), c.standalone);
    }
}

TEST_F (VoicePanelLayout, RoutesListShowsSixRowsAndScrollsTheRest)
{
    host.state.routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7 };
    auto p = makePanel (1.0f, 480, 900);
    p->setVoiceTab (4);
    const auto& L = p->layoutState;
    EXPECT_EQ (L.routesListArea.getHeight(), 156);
    EXPECT_EQ (L.routesMaxScroll, 2 * 26);
    EXPECT_TRUE (p->routes.addRouteButton.isVisible());
    EXPECT_TRUE (p->routes.routeToggles[0].isVisible());
    EXPECT_FALSE (p->routes.routeToggles[7].isVisible());  // row 8 lies below the list

    p->layoutState.routesScroll = 39;  // a row and a half
    p->resized();
    EXPECT_EQ (p->layoutState.routesScroll, 26);

    host.state.routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    p->setVoiceTab (4);
    EXPECT_FALSE (p->routes.addRouteButton.isVisible());
}

TEST_F (VoicePanelLayout, CalCardsOpenToTheirSteps)
{
    auto p = makePanel (1.0f, 480, 900);
    auto& L = p->layoutState;
    // A first-run panel opens guided on VOLUME; this layout is driven from the panel's fields.
    p->currentCalCard = -1;
    p->display.guidedSetupRunning = false;
    p->display.latencyAdviceText.clear();
    p->setVoiceTab (0);
    // All closed: three 30-unit cards, the guided button centred above them; the round-trip
    // test's row (22 + 6) above the cards; under the profile row the profile name's row (4 + 22)
    // and the body size's row (4 + 22).
    const int latencyRow = 22 + 6, nameRow = 4 + 22, sizeRow = 4 + 22;
    for (const auto& card : L.calCardAreas)
        EXPECT_EQ (card.getHeight(), 30);
    EXPECT_EQ (p->cal.guidedSetupButton.getWidth(), 230);
    EXPECT_EQ (L.contentHeightNeeded, 36 + 2 + 18 + 8 + 24 + 90 + 12 + latencyRow + nameRow + sizeRow);
    for (const auto& r : L.calStepRowAreas)
        EXPECT_TRUE (r.isEmpty());

    // VOLUME open on its second step, which holds a recording: three step rows, the current one tall.
    p->currentCalCard = 0;
    p->display.calCardStep[0] = 1;
    p->display.calStepRecorded[1] = true;
    p->setVoiceTab (0);
    const int open = 18 + 6 + 26 + 4 + 100 + 4 + 26 + 14;
    EXPECT_EQ (L.calCardAreas[0].getHeight(), open);
    EXPECT_EQ (L.calStepRowAreas[1].getHeight(), 100);
    EXPECT_EQ (L.calStepRowAreas[2].getHeight(), 26);
    EXPECT_TRUE (L.calStepRowAreas[3].isEmpty());
    EXPECT_FALSE (p->cal.calStepButtons[1].getBounds().isEmpty());
    EXPECT_TRUE (p->cal.calStepButtons[0].getBounds().isEmpty());
    EXPECT_FALSE (p->cal.calRedoButtons[1].getBounds().isEmpty());
    EXPECT_TRUE (L.calStepRowAreas[1].contains (L.calStepValueAreas[1]));
    EXPECT_TRUE (p->cal.resetVowelsButton.getBounds().isEmpty());
    EXPECT_EQ (L.contentHeightNeeded, 36 + open + 2 + 18 + 8 + 24 + 60 + 12 + latencyRow + nameRow + sizeRow);

    // VOWELS open: its one step, the vowel names row and RESET ALL (shown on this card only).
    p->currentCalCard = 2;
    p->display.calStepRecorded = {};
    p->setVoiceTab (0);
    EXPECT_TRUE (p->cal.resetVowelsButton.isVisible());
    EXPECT_FALSE (p->cal.resetVowelsButton.getBounds().isEmpty());
    EXPECT_TRUE (p->cal.calRedoButtons[0].getBounds().isEmpty());
    EXPECT_GE (L.calVowelRowArea.getHeight(), 52);
    EXPECT_TRUE (L.calProfileRowArea.isEmpty());

    // Every card done: no guided row.
    p->currentCalCard = -1;
    p->display.calCardProgress = { 1.0f, 1.0f, 1.0f };
    p->setVoiceTab (0);
    EXPECT_TRUE (p->cal.guidedSetupButton.getBounds().isEmpty());
    EXPECT_EQ (L.contentHeightNeeded, 2 + 18 + 8 + 24 + 90 + 12 + latencyRow + nameRow + sizeRow);
}

TEST_F (VoicePanelLayout, TheLevelAdviceLineShowsFixOnlyWithAReduction)
{
    auto p = makePanel (1.0f, 480, 850);
    struct Case { int count; float db; bool line, fix; };
    for (const auto c : { Case { 0, 3.0f, false, false }, Case { 5, 0.0f, true, false }, Case { 5, 4.0f, true, true } })
    {
        p->display.gainAdviceCount = c.count;
        p->display.gainAdviceDb = c.db;
        p->setVoiceTab (1);
        EXPECT_EQ (p->input.inputStatusLabel.isVisible(), c.line);
        EXPECT_EQ (p->input.fixGainButton.isVisible(), c.fix);
        EXPECT_EQ (p->input.fixGainButton.getBounds().isEmpty(), ! c.fix);
        if (c.line)
        {
            EXPECT_LT (p->input.inputStatusLabel.getBottom(), p->input.gainKnob.getY());
        }
    }
    p->setVoiceTab (2);
    EXPECT_FALSE (p->input.inputStatusLabel.isVisible());
    EXPECT_TRUE (p->input.fixGainButton.getBounds().isEmpty());
}

TEST_F (VoicePanelLayout, PagesAskForTheirHeights)
{
    auto p = makePanel (1.0f, 480, 850);
    p->setVoiceTab (6);
    EXPECT_EQ (p->layoutState.contentHeightNeeded, 320);
    host.tracker.bendPolicy.store (1);
    p->resized();
    EXPECT_EQ (p->layoutState.contentHeightNeeded, 374);
    EXPECT_FALSE (p->out.switchAtSlider.getBounds().isEmpty());
}

TEST_F (VoicePanelLayout, HeightFitsThePageAfterTheLoopTurnsAndRespectsTheUser)
{
    auto p = makePanel (1.0f, 480, 850);
    p->setVoiceTab (6);
    const int needed = p->layoutState.fitHeight;
    ASSERT_GT (needed, 320);
    EXPECT_EQ (p->getHeight(), 850);  // nothing happens before the loop turns
    testpanel::turnMessageLoop();
    EXPECT_EQ (p->getHeight(), needed);

    // The user makes the window smaller on the same tab: the panel does not grow back.
    p->setSize (480, needed - 60);
    testpanel::turnMessageLoop();
    EXPECT_EQ (p->getHeight(), needed - 60);
    EXPECT_EQ (p->layoutState.fitUserLimit, needed);

    // A new tab asks again.
    p->setVoiceTab (2);
    testpanel::turnMessageLoop();
    EXPECT_EQ (p->getHeight(), p->layoutState.fitHeight);
}

TEST_F (VoicePanelLayout, APageThatNeedsMoreGrowsThePanel)
{
    host.state.routeSlots = {};
    auto p = makePanel (1.0f, 480, 850);
    p->setVoiceTab (4);
    testpanel::turnMessageLoop();
    const int fitted = p->getHeight();
    ASSERT_EQ (fitted, p->layoutState.fitHeight);

    host.state.routeSlots = { 0, 1, 2, 3, 4, 5 };
    p->setVoiceTab (4);  // same tab, more rows: a grow request
    EXPECT_EQ (p->getHeight(), fitted);
    testpanel::turnMessageLoop();
    EXPECT_GT (p->getHeight(), fitted);
    EXPECT_EQ (p->getHeight(), p->layoutState.fitHeight);

    // A grow never shrinks: fewer rows on the same tab keep the height.
    const int grown = p->getHeight();
    host.state.routeSlots = { 0 };
    p->setVoiceTab (4);
    testpanel::turnMessageLoop();
    EXPECT_EQ (p->getHeight(), grown);
}

TEST_F (VoicePanelLayout, NarrowPanelsNeverAskAndAGonePanelIgnoresItsRequest)
{
    auto p = makePanel (1.0f, 480, 850);
    testpanel::turnMessageLoop();  // the construction's own request
    p->setSize (200, 850);
    p->setVoiceTab (6);
    testpanel::turnMessageLoop();
    EXPECT_EQ (p->getHeight(), 850);

    p->setSize (480, 850);
    p->setVoiceTab (2);  // posts a fit request
    p.reset();
    testpanel::turnMessageLoop();  // delivered to nothing
    SUCCEED();
}

TEST_F (VoicePanelLayout, TheScaleIsClampedAndTinyChangesKeepTheFit)
{
    struct Case { float asked, used; };
    for (const auto c : { Case { 3.0f, 2.5f }, Case { 0.5f, 0.75f }, Case { 1.25f, 1.25f } })
    {
        auto p = makePanel (c.asked, 600, 900);
        EXPECT_FLOAT_EQ (p->getUiScale(), c.used);
        EXPECT_FLOAT_EQ (p->getVoiceLookAndFeel().tipScale, c.used);
    }
    EXPECT_EQ (u (22.0f, 1.25f), 28);

    auto p = makePanel (1.0f, 480, 850);
    p->setVoiceTab (6);
    ASSERT_EQ (p->layoutState.fitTab, 6);
    host.scale = 1.0005f;
    p->resized();
    EXPECT_EQ (p->layoutState.fitTab, 6);
    EXPECT_FLOAT_EQ (p->getUiScale(), 1.0f);
    host.scale = 1.5f;
    p->resized();
    EXPECT_FLOAT_EQ (p->getUiScale(), 1.5f);
    EXPECT_EQ (p->layoutState.fitTab, 6);  // a new request was made for the tab at the new scale
    EXPECT_EQ (p->tabButtons[0].getHeight(), u (26.0f, 1.5f));
}

TEST (VoicePanelSize, InitialSizeIsCappedByTheUserArea)
{
    struct Case { float scale; int dw, dh; int w, h; };
    for (const auto c : { Case { 1.0f, 1920, 1080, 480, 850 }, Case { 1.0f, 1366, 768, 480, 728 },
                          Case { 1.5f, 1920, 1040, 720, 980 } })
        EXPECT_EQ (initialVoicePanelSize (c.scale, juce::Rectangle<int> (c.dw, c.dh)), juce::Point<int> (c.w, c.h));
    EXPECT_EQ (initialVoicePanelSize (2.0f, std::nullopt), juce::Point<int> (960, 1700));
}

} // namespace
} // namespace tq
