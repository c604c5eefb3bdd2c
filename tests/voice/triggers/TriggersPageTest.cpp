// The TRIG page through a real panel: its drawing at two UI scales, the editor's controls, kits,
// samples into the processor's pad slots, the GUARD measurement and the hit readouts.

#include "voice/panel/VoicePanelRig.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "platform/AppFolders.h"
#include "processor/block/ProcessorBlockState.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "voice/triggers/TriggerKit.h"
#include "voice/triggers/TriggerModel.h"
#include "voice/triggers/TriggersPage.h"
#include "voice/triggers/TriggerTestWav.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// Takes the place of the panel's host: it keeps each header tip as a title and text pair and hands
// out its own pad slots, so a test can read back what the user was told and which samples arrived.
struct TipHost : testpanel::RigHost
{
    std::vector<std::pair<juce::String, juce::String>> tips;
    TriggerPads pads;
    void showHeaderTip (const juce::String& t, const juce::String& x) override { tips.emplace_back (t, x); }
    TriggerPads* getTriggerPads() override { return &pads; }
    // Gives an empty string while no tip has been shown, so a missing tip fails a comparison
    // instead of reading the back of an empty vector.
    juce::String lastTitle() const { return tips.empty() ? juce::String() : tips.back().first; }
};

// Compares channel by channel and ignores alpha. With a tolerance of 3, a red of 0x10 matches 0x0d
// to 0x13.
bool near (juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Counts the pixels brighter than a quarter of full scale. Dark tile fills stay out of the count:
// 0xff10141b peaks at 0x1b, about 0.11, so what is counted is text and bright lines.
int inkIn (const juce::Image& im, juce::Rectangle<int> r)
{
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += im.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
    return n;
}

// Writes a mono 48 kHz file that holds one constant level, so 4800 samples last a tenth of a
// second and the peak is the same wherever it is measured.
juce::File writeWav (const juce::File& f, int samples, float level)
{
    return testtrig::writeTestWav (f, 48000.0, 1, samples, [=] (int, int) { return level; });
}

// The float parameter is the UI scale. The members' order matters, because they are destroyed in
// reverse: the panel goes before the host it was built over, the folder overrides before the
// temporary folder they point into, and JUCE itself last.
class TriggersPageTest : public ::testing::TestWithParam<float>
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder dir;
    // Both user folders are redirected before the panel exists, so the logs and kits these tests
    // write land in the temporary folder and not in the user's own.
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, dir.child ("appdata") };
    platform::ScopedFolderOverride documents { platform::UserFolder::documents, dir.child ("docs") };
    TipHost host;
    std::unique_ptr<VoiceSettingsComponent> p;

    void SetUp() override
    {
        // The scale must be in the host before the panel is built over it and asked for its size.
        host.scale = GetParam();
        p = std::make_unique<VoiceSettingsComponent> (host);
        p->setSize (p->sc (480.0f), p->sc (850.0f));
        p->setVoiceTab (VoiceSettingsComponent::tabTrig);
    }

    TriggersPage& page() { return *p->triggersPage; }

    void activate()
    {
        // The synchronous notification runs the toggle's handler before this returns, so callers
        // can look at the layout and the bank straight away.
        p->trig.triggersActiveToggle.setToggleState (true, juce::sendNotificationSync);
    }

    juce::Image shot()
    {
        // The image has the panel's own size, so rectangles from layoutState index its pixels
        // directly. It is painted offscreen and needs no window.
        juce::Image image (juce::Image::ARGB, p->getWidth(), p->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        p->paintEntireComponent (g, false);
        return image;
    }

    void waitForSamples()
    {
        // Samples arrive while the message loop turns, so the loop is run in short steps until
        // none is pending. The limit of 400 turns makes a load that never ends a failure instead
        // of a hang.
        for (int i = 0; i < 400 && page().hasPendingSamples(); ++i)
            testpanel::turnMessageLoop (10);
        ASSERT_FALSE (page().hasPendingSamples());
    }

    TriggerBank::Pads bank()
    {
        // Reads a copy of the pads as published to the tracker, which shows whether an edit got
        // past the panel's own list. A read that fails is reported, and the result is then a
        // default one.
        TriggerBank::Pads out;
        EXPECT_TRUE (host.tracker.bank.pads.tryRead (out));
        return out;
    }

    // Takes whose rows are unit vectors along one axis block, so similarities are 0 or 1.
    static void teachRows (PercussiveTrigger& t, int count, int axis)
    {
        // Writes straight into the pad and publishes nothing, so a test that looks at the bank
        // afterwards has to call rebuildTriggerBank first.
        t.takeCount = count;
        t.tmplN = count;
        for (int i = 0; i < count; ++i)
        {
            auto& row = t.bank[static_cast<size_t> (i)];
            row.fill (0.0f);
            row[static_cast<size_t> (axis)] = 1.0f;
            t.takeBr[static_cast<size_t> (i)] = 0.5f;
        }
    }
};

// Runs without activate(), since the triggers start switched off. The pad areas must be empty as
// well as undrawn, because the layout is what the page's tiles are placed by.
TEST_P (TriggersPageTest, OffShowsOnlyTheMessage)
{
    const auto im = shot();
    const auto& L = p->layoutState;
    ASSERT_FALSE (L.triggersOffNoteArea.isEmpty());
    EXPECT_GT (inkIn (im, L.triggersOffNoteArea), 30);
    EXPECT_FALSE (p->trig.captureButton.isVisible());
    for (const auto& r : L.trigPadAreas)
        EXPECT_TRUE (r.isEmpty());
}

TEST_P (TriggersPageTest, TheOffHeadingIsDrawnAsItsFontDrawsItAfterTheOtherPagesAndARebuild)
{
    // The heading as its own font draws it, alone on black.
    const auto heading = [this]
    {
        // Worked out afresh on each call from the current panel, because the panel is replaced
        // between rounds and a stored rectangle would belong to the old one.
        auto area = p->layoutState.triggersOffNoteArea.reduced (p->sc (18.0f), p->sc (10.0f));
        return area.removeFromTop (std::min (area.getHeight(), p->sc (18.0f)));
    };
    const auto reference = [&]
    {
        // Drawn on a full-size canvas and clipped afterwards, so the text sits at the same pixel
        // position as in the panel and its edges are smoothed alike.
        juce::Image im (juce::Image::ARGB, p->getWidth(), p->getHeight(), true);
        juce::Graphics g (im);
        g.fillAll (juce::Colours::black);
        g.setFont (makeSairaBoldFont (12.0f));
        g.setColour (juce::Colour (0xffcbd5e1));
        g.drawText ("Triggers are off.", heading(), juce::Justification::centred, true);
        return im.getClippedImage (heading());
    };
    const auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        // Counts pixels whose brightness differs by more than 0.2, which lets faint differences in
        // edge smoothing pass. Both images must be clipped to the same rectangle, as only the
        // first one's size is used.
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.2f ? 1 : 0;
        return n;
    };
    // Round one checks the panel from SetUp, round two the one built at the end of round one.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first panel" : "rebuilt panel");
        // The user has looked at every page before TRIG.
        for (int tab = 0; tab < numVoiceTabs; ++tab)
        {
            // Each page is painted as well as selected, so that anything its drawing leaves behind
            // is in place before the heading is drawn.
            p->setVoiceTab (tab);
            shot();
        }
        p->setVoiceTab (VoiceSettingsComponent::tabTrig);
        // An empty rectangle would give two empty images with no differing pixels, and the
        // comparison below would pass without testing anything.
        ASSERT_FALSE (heading().isEmpty());
        const auto drawn = shot().getClippedImage (heading());
        EXPECT_LE (differing (drawn, reference()), 4);
        // A preset save rebuilds the panel over the same host.
        p = std::make_unique<VoiceSettingsComponent> (host);
        // A new component has no size, so without this the next round would have no layout to
        // measure.
        p->setSize (p->sc (480.0f), p->sc (850.0f));
    }
}

// With a single pad the tiles run: 0 the pad, 1 the plus tile, 2 the reject tile, and 3 empty.
TEST_P (TriggersPageTest, OnePadShowsItsTileThePlusTileAndTheRejectTile)
{
    activate();
    const auto im = shot();
    const auto& L = p->layoutState;
    ASSERT_FALSE (L.trigPadAreas[2].isEmpty());
    EXPECT_TRUE (L.trigPadAreas[3].isEmpty());
    EXPECT_GT (inkIn (im, L.trigPadAreas[0]), 20) << "Kick and C3";

    // Samples the fill near the lower left corner, just inside the outline and away from the text
    // or sign in the middle.
    auto interior = [&] (int tile) { return im.getPixelAt (L.trigPadAreas[static_cast<size_t> (tile)].getX() + 3,
                                                           L.trigPadAreas[static_cast<size_t> (tile)].getBottom() - 4); };
    EXPECT_TRUE (near (interior (1), juce::Colour (0xff10141b), 3)) << interior (1).toDisplayString (true);
    EXPECT_TRUE (near (interior (2), juce::Colour (0xff1a0e10), 3)) << interior (2).toDisplayString (true);

    // The reject tile's dashed outline is red; the plus tile's grey.
    const auto t2 = L.trigPadAreas[2];
    // Walks the top edge without the 6 pixels at either end, which is width - 12 pixels. More than
    // 5 red ones prove there is an outline, and fewer than all of them prove it has gaps.
    int red = 0;
    for (int x = t2.getX() + 6; x < t2.getRight() - 6; ++x)
        red += im.getPixelAt (x, t2.getY()).getRed() > 70 ? 1 : 0;
    EXPECT_GT (red, 5);
    EXPECT_LT (red, t2.getWidth() - 12) << "dashed, not solid";
}

TEST_P (TriggersPageTest, RejectTileIsTintedAndEightPadsLeaveNoAddTiles)
{
    activate();
    PercussiveTrigger reject;
    reject.name = "Reject";
    reject.type = PercussiveTrigger::reject;
    p->triggers.push_back (reject);
    // The pad was pushed straight into the list, behind the page's back, so the tiles have to be
    // laid out again by hand.
    p->resized();
    auto im = shot();
    const auto& L = p->layoutState;
    // Tile 1 is now the reject pad and tile 2 the plus tile, which leaves tile 3 empty where a
    // reject tile would otherwise have followed.
    const auto px = im.getPixelAt (L.trigPadAreas[1].getX() + 4, L.trigPadAreas[1].getBottom() - 5);
    EXPECT_GT (px.getRed(), px.getGreen() + 8) << px.toDisplayString (true);
    EXPECT_TRUE (L.trigPadAreas[3].isEmpty()) << "no + REJECT with a reject pad";

    // Starts from two pads, so six calls fill the list to eight.
    while (p->triggers.size() < 8)
        page().addTrigger();
    p->resized();
    im = shot();
    EXPECT_FALSE (L.trigPadAreas[7].isEmpty());
    // The plus tile has a known plain fill, so a different colour here shows that the eighth place
    // went to a pad.
    const auto last = im.getPixelAt (L.trigPadAreas[7].getX() + 4, L.trigPadAreas[7].getBottom() - 4);
    EXPECT_FALSE (near (last, juce::Colour (0xff10141b), 2)) << "tile 7 is a pad, not the + tile";
}

TEST_P (TriggersPageTest, FireFlashLightsTheFiredPad)
{
    activate();
    const auto& L = p->layoutState;
    const auto at = L.trigPadAreas[0].getCentre().translated (0, 0);
    // Taken near the tile's right edge, clear of its text, and before the hit, so the two readings
    // differ only by the flash.
    const auto before = shot().getPixelAt (L.trigPadAreas[0].getRight() - 4, at.getY());
    host.tracker.kitLastFiredPad.store (0);
    // The page learns of a hit from the tracker's fire count, with the pad's index beside it. The
    // index is stored first so that it is already right when the count moves.
    host.tracker.kitFireCount.store (1);
    page().flashTick();
    EXPECT_EQ (page().firedPad, 0);
    EXPECT_EQ (page().fireFlash, 5);
    const auto lit = shot().getPixelAt (L.trigPadAreas[0].getRight() - 4, at.getY());
    EXPECT_GT (lit.getBrightness(), before.getBrightness() + 0.05f);
    // The tick that saw the hit set the flash to 5, and the count has not moved since, so five
    // more ticks take it down to 0 without lighting it again.
    for (int i = 0; i < 5; ++i)
        page().flashTick();
    EXPECT_EQ (page().fireFlash, 0);
}

// Builds one pad with a stray take and a second pad which that take matches better, then checks
// the cells' places, their fill from amber to accent, and the red outline.
TEST_P (TriggersPageTest, TakeStripCellsColoursAndCrossSimilarity)
{
    activate();
    auto& kick = p->triggers[0];
    teachRows (kick, 6, 0);
    kick.bank[5].fill (0.0f);
    kick.bank[5][20] = 1.0f;  // take 6 sounds like nothing of its own pad ...
    PercussiveTrigger other;
    teachRows (other, 2, 20);  // ... but exactly like the other pad
    // The push may move the vector's elements, so the kick reference taken above must not be used
    // after this line.
    p->triggers.push_back (other);
    p->selectedTrigger = 0;
    p->resized();
    const auto im = shot();

    const auto strip = p->layoutState.trigTakeStripArea;
    const int labelW = std::min (strip.getWidth(), p->sc (52.0f));
    // The 12 cells share what the label leaves. With a strip 412 wide and a label of 52, the pitch
    // is 30, so cell 0 starts 54 pixels into the strip and cell 1 at 84.
    const float P = static_cast<float> (strip.getWidth() - labelW) / 12.0f;
    for (int i = 0; i < 12; ++i)
    {
        const auto cell = page().takeSlotBounds[static_cast<size_t> (i)];
        EXPECT_EQ (cell.getX(), static_cast<int> (std::floor (strip.getX() + labelW + i * P + 2.0f))) << i;
        EXPECT_GE (cell.getHeight(), 8);
        EXPECT_LE (cell.getHeight(), 9);
        // One pixel of slack covers the rounding when the strip's height and the cell's are not
        // both even or both odd.
        EXPECT_LE (std::abs (cell.getCentreY() - strip.getCentreY()), 1);
    }

    const auto accent = getTheme().getAccentColour();
    auto centre = [&] (int i) { return im.getPixelAt (page().takeSlotBounds[static_cast<size_t> (i)].getCentreX(),
                                                      page().takeSlotBounds[static_cast<size_t> (i)].getCentreY()); };
    // Takes 1..5 agree (self 1); take 6 is the least consistent (self 0): the amber end.
    EXPECT_TRUE (near (centre (0), accent, 40)) << centre (0).toDisplayString (true);
    EXPECT_GT (centre (5).getRed(), centre (5).getBlue() + 25) << "amber: " << centre (5).toDisplayString (true);
    EXPECT_LT (centre (8).getBrightness(), 0.2f) << "an empty cell is not filled";

    // The red outline on take 6: its top edge.
    auto redness = [&] (int i) {
        const auto c = page().takeSlotBounds[static_cast<size_t> (i)];
        // Starts at the lowest difference two channels can have, so the first row read always
        // replaces it.
        int best = -255;
        // Three rows are searched and the reddest kept, so the check does not depend on which of
        // them carries the outline at a given scale.
        for (int y = c.getY(); y <= c.getY() + 2; ++y)
        {
            const auto px = im.getPixelAt (c.getCentreX(), y);
            // Red minus green is 0 for any grey or white, so brightness alone cannot pass for a
            // red outline.
            best = std::max (best, px.getRed() - px.getGreen());
        }
        return best;
    };
    EXPECT_GT (redness (5), 100);
    EXPECT_LT (redness (1), 60) << "take 2 has no red outline";
}

TEST_P (TriggersPageTest, TeachingLineWhileArmed)
{
    activate();
    // Arming reaches beyond the page: the host is asked to run the tracker, and the button changes
    // its sign and its tooltip. Disarming has to undo all of it.
    page().setCaptureArmed (true);
    EXPECT_TRUE (host.trackerOn) << "capture switches the tracker on";
    // U+25A0 is a solid square, the usual sign for stop.
    EXPECT_EQ (p->trig.captureButton.getButtonText(), juce::String::charToString (0x25a0));
    EXPECT_EQ (p->trig.captureButton.getTooltip(), "Stop capturing");
    const auto im = shot();
    EXPECT_GT (inkIn (im, p->layoutState.trigTeachRowArea), 30);
    page().setCaptureArmed (false);
    EXPECT_FALSE (host.trackerOn) << "and off again";
    EXPECT_EQ (p->trig.captureButton.getTooltip(),
               "Arm, then play the selected trigger's sound - every hit lands as its own take");
}

// One walk through the editor, where each step builds on the last. Edits are checked both in the
// panel's list and in the published bank, since a change that reaches only the list would never be
// heard.
TEST_P (TriggersPageTest, ControlsEditTheSelectedPadAndRepublish)
{
    activate();
    EXPECT_EQ (p->trig.triggerNameEditor.getText(), "Kick");
    EXPECT_EQ (p->trig.triggerNoteBox.getSelectedId(), 36);
    // The last pad may not be deleted, so the button is disabled while there is only one.
    EXPECT_FALSE (p->trig.deleteTriggerButton.isEnabled());

    // Adding also selects the new pad, names it by its position and loads it into the controls, so
    // the edits below act on index 1.
    page().addTrigger();
    ASSERT_EQ (p->triggers.size(), 2u);
    EXPECT_EQ (p->triggers[1].name, "Trigger 2");
    EXPECT_EQ (p->triggers[1].note, 38);
    EXPECT_EQ (p->selectedTrigger, 1);
    EXPECT_EQ (p->trig.triggerNameEditor.getText(), "Trigger 2");
    EXPECT_TRUE (p->trig.deleteTriggerButton.isEnabled());
    EXPECT_EQ (bank().padCount, 2);

    p->trig.triggerNoteBox.setSelectedId (50, juce::sendNotificationSync);
    EXPECT_EQ (p->triggers[1].note, 50);
    EXPECT_EQ (bank().entries[1].note, 50) << "every pad change rebuilds the bank";

    // Choosing a kind writes its own settings into the pad: Kick brings a 45 ms guard and a voiced
    // veto of 0.9, and the knob has to follow.
    p->trig.triggerKindBox.setSelectedId (2, juce::sendNotificationSync);  // Kick
    EXPECT_EQ (p->triggers[1].type, PercussiveTrigger::kick);
    EXPECT_EQ (p->triggers[1].guardMs, 45.0f);
    EXPECT_EQ (p->trig.guardKnob.getValue(), 45.0);
    EXPECT_EQ (bank().entries[1].voicedVeto, 0.9f);
    p->trig.triggerKindBox.setSelectedId (1, juce::sendNotificationSync);  // Auto keeps the guard
    EXPECT_EQ (p->triggers[1].guardMs, 45.0f);

    p->trig.guardKnob.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (p->triggers[1].guardMs, 100.0f);
    p->trig.cutSelfToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (bank().entries[1].cutSelf);

    // Adding selects index 2, so the delete takes that pad and the selection falls back to index
    // 1, the new last one.
    page().addTrigger();
    page().deleteTrigger();  // the selected last of three
    EXPECT_EQ (p->triggers.size(), 2u);
    EXPECT_EQ (p->selectedTrigger, 1);
    page().deleteTrigger();
    page().deleteTrigger();  // the only one stays
    EXPECT_EQ (p->triggers.size(), 1u);
    EXPECT_EQ (p->selectedTrigger, 0);
    EXPECT_EQ (bank().padCount, 1);

    // Nine more on top of one would make ten, but the list stops at eight.
    for (int i = 0; i < 9; ++i)
        page().addTrigger();
    EXPECT_EQ (p->triggers.size(), 8u);
}

TEST_P (TriggersPageTest, ClearAndTheActiveSwitch)
{
    activate();
    auto& kick = p->triggers[0];
    teachRows (kick, 4, 0);
    // One take gets recorded audio, so CLEAR must free the buffer and the flag as well as reset
    // the counts.
    kick.takeAudio[1].setSize (1, 10);
    kick.takeHasAudio[1] = true;
    kick.sample = "/x.wav";
    // The rows were written directly into the pad, so the bank is published by hand. It goes live
    // because the switch is on and a pad has been taught.
    page().rebuildTriggerBank();
    EXPECT_TRUE (host.tracker.bank.triggersLive.load());

    // A redo that points at take 3 would be left aiming at a take that no longer exists, so CLEAR
    // must also drop it to -1.
    p->redoTakeIndex = 2;
    p->cal.triggerClearButton.onClick();
    EXPECT_EQ (kick.takeCount, 0);
    EXPECT_EQ (kick.tmplN, 0);
    EXPECT_FALSE (kick.takeHasAudio[1]);
    EXPECT_EQ (kick.takeAudio[1].getNumSamples(), 0);
    EXPECT_EQ (kick.sample, "/x.wav");
    EXPECT_EQ (p->redoTakeIndex, -1);
    EXPECT_FALSE (host.tracker.bank.triggersLive.load()) << "nothing taught any more";

    // Taught and armed again, so that what goes dark below is due to the switch and not to an
    // empty pad.
    teachRows (kick, 2, 0);
    page().rebuildTriggerBank();
    page().setCaptureArmed (true);
    p->trig.triggersActiveToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (p->captureArmed);
    EXPECT_FALSE (host.tracker.bank.triggersLive.load());
    EXPECT_FALSE (host.tracker.triggersActive.load());
    EXPECT_FALSE (p->trig.captureButton.isVisible());
}

TEST_P (TriggersPageTest, TeachesFromTheEngineSnapshot)
{
    activate();
    page().setCaptureArmed (true);
    // This tick carries the armed state over to the tracker, which takes no part in teaching until
    // kitTeach is set.
    page().teachFlagsTick();
    EXPECT_TRUE (host.tracker.kitTeach.load());
    page().processTeachTake();
    EXPECT_EQ (p->triggers[0].takeCount, 0) << "no snapshot yet";

    VoiceTracker::TeachSample s;
    for (int i = 0; i < 16; ++i)
        s.means[i] = 0.2f;
    // The two peaks differ so that a mix-up would show: 0.5 is about -6 dB, as the log line
    // prints, and 0.3 is about -10.5 dB.
    s.peak = 0.5f;
    s.snapshotPeak = 0.3f;
    s.centroid = 0.4f;
    host.tracker.teachSample.publish (s);
    page().processTeachTake();
    page().processTeachTake();  // the same snapshot is consumed once
    EXPECT_EQ (p->triggers[0].takeCount, 1);
    EXPECT_NEAR (p->triggers[0].takeDb[0], triggerDb (0.5f), 1e-5f);
    EXPECT_NEAR (p->triggers[0].takeDbE[0], triggerDb (0.3f), 1e-5f);
    EXPECT_TRUE (p->triggers[0].takeHasAudio[0]);
    EXPECT_TRUE (host.tracker.bank.triggersLive.load());
    // The line is matched with its CRLF, so the log's line ending is part of what is checked.
    EXPECT_TRUE (dir.child ("appdata").getChildFile ("Tonquill").getChildFile ("trig_teach.log").loadFileAsString()
                     .contains ("Kick take 1  -6 dB  br 0.40  bal 0.00\r\n"));
}

TEST_P (TriggersPageTest, GuardFromTwoHits)
{
    activate();
    struct Case
    {
        float measured;
        float guard;
        const char* title;
        const char* text;
    };
    // The first three results fit four fifths of the gap, held between 30 and 250 ms: 100 gives
    // 80, 20 would give 16 and is raised, 400 would give 320 and is lowered. The order counts, as
    // the failed measurement must leave the 80 set by the case before it.
    const Case cases[] = {
        { 20.0f, 30.0f, "GUARD set from your hands", "20 ms between hits -> 30 ms guard." },
        { 400.0f, 250.0f, "GUARD set from your hands", "400 ms between hits -> 250 ms guard." },
        { 100.0f, 80.0f, "GUARD set from your hands", "100 ms between hits -> 80 ms guard." },
        { -2.0f, 80.0f, "GUARD unchanged", "Didn't hear two hits - right-click the knob to retry." },
    };
    for (const auto& c : cases)
    {
        host.tracker.guardMeasureMs.store (c.measured);
        page().diagnosisTick();
        // The tick puts -1 back, so one measurement is reported once.
        EXPECT_EQ (host.tracker.guardMeasureMs.load(), -1.0f);
        EXPECT_EQ (p->triggers[0].guardMs, c.guard);
        EXPECT_EQ (p->trig.guardKnob.getValue(), c.guard);
        ASSERT_FALSE (host.tips.empty());
        EXPECT_EQ (host.tips.back().first, c.title);
        EXPECT_EQ (host.tips.back().second, c.text);
    }
    const auto tips = host.tips.size();
    page().diagnosisTick();
    EXPECT_EQ (host.tips.size(), tips) << "-1: nothing pending";
}

TEST_P (TriggersPageTest, DiagnosisFillsTheStatusLinesAndTheLog)
{
    activate();
    VoiceTracker::KitDiagnosis d;
    // Reason 4 is the "too quiet" case, and pad 0 is why the advice names Kick.
    d.reason = 4.0f;
    d.pad = 0.0f;
    d.levelDb = -40.0f;
    host.tracker.kitDiagnosis.publish (d);
    page().diagnosisTick();
    EXPECT_TRUE (page().triggerStatusText.startsWith ("too quiet   score"));
    EXPECT_EQ (page().triggerStatusDetail, "Too quiet for Kick: hit harder, or CLEAR and teach softer takes.");
    const auto log = dir.child ("appdata").getChildFile ("Tonquill").getChildFile ("trig_diag.log").loadFileAsString();
    // Built from the two status strings, so the expected line holds whatever score was printed.
    EXPECT_TRUE (log.contains (page().triggerStatusText + "   | " + page().triggerStatusDetail + "\r\n"));
    EXPECT_GT (inkIn (shot(), p->layoutState.trigTeachRowArea), 20);
    page().diagnosisTick();
    EXPECT_EQ (log, dir.child ("appdata").getChildFile ("Tonquill").getChildFile ("trig_diag.log").loadFileAsString())
        << "one line per diagnosis";
}

TEST_P (TriggersPageTest, KitSaveAsSaveAndLoad)
{
    activate();
    EXPECT_EQ (p->trig.kitNameLabel.getText(), "Unsaved kit");
    page().addTrigger();
    teachRows (p->triggers[1], 3, 4);

    const auto kits = getTriggerKitsFolder();
    // A folder that already has the kit's name makes the write fail on any platform, without
    // touching permissions.
    ASSERT_TRUE (kits.getChildFile ("bad.tqkit").createDirectory());
    page().finishSaveKitAs (kits.getChildFile ("bad.tqkit"));
    EXPECT_EQ (host.lastTitle(), "Could not save kit");
    EXPECT_EQ (host.tips.back().second, kits.getChildFile ("bad.tqkit").getFullPathName());
    EXPECT_EQ (page().kitFile, juce::File()) << "a failed save is not adopted";
    EXPECT_EQ (p->trig.kitNameLabel.getText(), "Unsaved kit");

    // Chosen without an extension, so the page has to add ".tqkit" itself.
    page().finishSaveKitAs (kits.getChildFile ("drums"));
    const auto file = kits.getChildFile ("drums.tqkit");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (page().kitFile, file);
    EXPECT_EQ (p->trig.kitNameLabel.getText(), "drums");
    EXPECT_EQ (host.tips.back(), std::make_pair (juce::String ("Kit saved"), juce::String ("drums.tqkit")));

    // Choosing "drums" again lands on the existing drums.tqkit: asked first.
    bool asked = false;
    // Replaces the dialog with an immediate "no", so the test never waits for a user. It holds a
    // reference to asked, which lives until the test ends.
    page().askYesNo = [&] (const juce::String&, const juce::String&, std::function<void (bool)> answer) {
        asked = true;
        answer (false);
    };
    // The new name marks the contents: finding it in the file tells whether a save went through.
    p->triggers[0].name = "Changed";
    page().finishSaveKitAs (kits.getChildFile ("drums"));
    EXPECT_TRUE (asked);
    EXPECT_FALSE (file.loadFileAsString().contains ("Changed"));

    page().saveKitToFile();  // overwrites without asking
    EXPECT_TRUE (file.loadFileAsString().contains ("Changed"));

    // Loading: a foreign root changes nothing; the kit restores the pads and selects the first.
    const auto preset = kits.getChildFile ("preset.tqkit");
    preset.replaceWithText ("<TQVoicePreset/>");
    page().loadKit (preset);
    EXPECT_EQ (page().kitFile, file);
    // The pads and the selection are spoiled on purpose, the index even out of range, so the load
    // has to restore both.
    p->triggers.clear();
    p->triggers.push_back ({});
    p->selectedTrigger = 5;
    page().loadKit (file);
    ASSERT_EQ (p->triggers.size(), 2u);
    EXPECT_EQ (p->triggers[0].name, "Changed");
    EXPECT_EQ (p->triggers[1].takeCount, 3);
    EXPECT_EQ (p->selectedTrigger, 0);
    EXPECT_EQ (p->trig.triggerNameEditor.getText(), "Changed");
    EXPECT_EQ (bank().padCount, 2);

    // The kit's file can vanish while it is open, and the label must then stop naming it.
    file.deleteFile();
    page().refreshKitLabel();
    EXPECT_EQ (p->trig.kitNameLabel.getText(), "Unsaved kit");
}

TEST_P (TriggersPageTest, KitSaveAsRefusesWhatMayNotBeWrittenBeforeAsking)
{
    activate();
    const auto kits = getTriggerKitsFolder();
    ASSERT_TRUE (kits.createDirectory().wasOk());
    bool asked = false;
    // Answers "yes", so if the page did ask, the write would go ahead and the check on the file's
    // state would notice it.
    page().askYesNo = [&] (const juce::String&, const juce::String&, std::function<void (bool)> answer) {
        asked = true;
        answer (true);
    };
    const auto cases = test::makeRefusedWrites (kits, "drums.tqkit");
    // Guards against an empty list, with which the loop below would pass without checking
    // anything.
    ASSERT_GE (cases.size(), 2u);
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.file.getFileName());
        for (const auto& chosen : { refused.file, refused.file.withFileExtension ({}) })  // with and without ".tqkit"
        {
            // Reset for each spelling, so one that was asked about cannot colour the next.
            asked = false;
            page().finishSaveKitAs (chosen);
            EXPECT_FALSE (asked) << "asked whether to replace it";
            EXPECT_EQ (host.tips.back(), std::make_pair (juce::String ("Could not save kit"),
                                                         refused.file.getFullPathName() + "\n" + refused.reason));
            EXPECT_EQ (page().kitFile, juce::File());
            EXPECT_TRUE (test::leftAsItWas (refused));
        }
    }
}

TEST_P (TriggersPageTest, SamplesFollowPads)
{
    activate();
    page().addTrigger();
    page().addTrigger();
    // The lengths differ so that each works as a tag: the sample count in a slot tells which file
    // it holds.
    const int lengths[3] = { 4800, 2400, 1200 };
    for (int i = 0; i < 3; ++i)
        page().assignTriggerSample (i, writeWav (dir.child ("s" + juce::String (i) + ".wav"), lengths[i], 0.5f).getFullPathName());
    waitForSamples();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (p->triggers[static_cast<size_t> (i)].sampleLoaded);
        EXPECT_EQ (host.pads.samples[static_cast<size_t> (i)].getNumSamples(), lengths[i]);
    }
    // The file is a constant 0.5, so whichever peak is read must be 0.5.
    EXPECT_NEAR (p->triggers[0].samplePeaks[10], 0.5f, 1e-3f);
    p->selectedTrigger = 0;
    // The selection was set directly, so the controls still show the pad selected before until
    // they are refreshed.
    page().refreshTriggerControls();
    EXPECT_EQ (p->trig.triggerSampleButton.getButtonText(), "s0.wav");

    // A file that does not decode keeps the old sound and the old path.
    const auto junk = dir.child ("junk.wav");
    // Starts like a WAV file but has no valid contents, so the failure comes from decoding and not
    // from a missing file.
    junk.replaceWithText ("RIFF nothing");
    page().assignTriggerSample (0, junk.getFullPathName());
    waitForSamples();
    EXPECT_EQ (host.lastTitle(), "Could not load sample");
    EXPECT_EQ (p->triggers[0].sample, dir.child ("s0.wav").getFullPathName());
    EXPECT_EQ (host.pads.samples[0].getNumSamples(), 4800);

    // DELETE moves the later slots down and clears the last.
    p->selectedTrigger = 0;
    page().deleteTrigger();
    EXPECT_EQ (host.pads.samples[0].getNumSamples(), 2400);
    EXPECT_EQ (host.pads.samples[1].getNumSamples(), 1200);
    EXPECT_EQ (host.pads.samples[2].getNumSamples(), 0);
    EXPECT_NE (host.pads.clearedSlots.load() & 1u, 0u);

    // A kit load clears the slots of pads without a loadable sample.
    const auto kit = dir.child ("k.tqkit");
    // The first pad names its sample relative to the kit and the second names a file that does not
    // exist. Slot 1 still holds 1200 samples from the delete above, so finding 0 there proves it
    // was cleared.
    kit.replaceWithText ("<TQKit><Trig name=\"a\" sample=\"s2.wav\"/><Trig name=\"b\" sample=\"/nowhere/x.wav\"/></TQKit>");
    page().loadKit (kit);
    waitForSamples();
    EXPECT_EQ (host.pads.samples[0].getNumSamples(), 1200) << "relative to the kit's folder";
    EXPECT_EQ (p->triggers[0].sample, dir.child ("s2.wav").getFullPathName());
    EXPECT_EQ (host.pads.samples[1].getNumSamples(), 0);
    EXPECT_TRUE (p->triggers[1].sample.isEmpty()) << "a path is kept only once it loads";
    p->selectedTrigger = 1;
    page().refreshTriggerControls();
    EXPECT_EQ (p->trig.triggerSampleButton.getButtonText(), "SMP - drop or click to load");
}

// Runs each test twice. At 1.5 many sizes fall between whole pixels, which brings out rounding
// that 1.0 hides.
INSTANTIATE_TEST_SUITE_P (Scales, TriggersPageTest, ::testing::Values (1.0f, 1.5f));

} // namespace
} // namespace tq
