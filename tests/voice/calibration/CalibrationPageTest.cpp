// The CAL tab inside a real voice panel: the first-run state, RECORD through the panel's tick
// hooks, the drawing at two UI scales, the profile box, body size, tips, SAVE AS and FIX.

#include "CalibrationPanelRig.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/calibration/CalibrationPage.h"
#include "voice/calibration/CalibrationTexts.h"
#include "voice/panel/VoicePanelRig.h"

#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using testcal::CalPanel;

// Compares the channels one by one and ignores alpha. The limits are inclusive: with the default
// 40, the green 0xff22c55e (34, 197, 94) accepts red up to 74, green 157 to 237 and blue 54 to
// 134. The uint8 channels widen to int before the subtraction, so a negative difference is not
// lost.
bool near (juce::Colour a, juce::Colour b, int tolerance = 40)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Red over black, also where a thin stroke is anti-aliased.
bool reddish (juce::Colour c) { return c.getRed() > 90 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue(); }

// Walks one take from start to end with the panel's own handlers: the first click starts
// recording, each tick adds one reading, and the second click on the same button ends the take and
// opens the next step.
TEST (CalibrationPage, FirstRunOpensGuidedOnVolumeAndRecordsThroughTheTick)
{
    // The rig starts with empty private folders, which is what makes this a first run. The panel
    // does not exist until open(), so page() and session() may only be used after it.
    CalPanel c;
    c.open();
    auto& s = c.session().state;
    EXPECT_TRUE (s.guided);
    EXPECT_EQ (c.p->cal.guidedSetupButton.getButtonText(), "EXIT");
    EXPECT_EQ (s.currentCard, 0);
    EXPECT_EQ (c.p->currentCalCard, 0);
    auto& rec = c.p->cal.calStepButtons[0];
    EXPECT_TRUE (rec.isVisible());
    EXPECT_FALSE (rec.getBounds().isEmpty());
    // fromUTF8 is needed because the label is not ASCII, which juce::String's plain const char*
    // constructor expects.
    EXPECT_EQ (rec.getButtonText(), juce::String::fromUTF8 ("\xe2\x97\x8f"));
    EXPECT_FALSE (c.p->cal.calStepButtons[1].isVisible());

    rec.onClick();
    EXPECT_EQ (s.recordingCard, 0);
    EXPECT_EQ (rec.getButtonText(), juce::String::fromUTF8 ("\xe2\x96\xa0"));
    EXPECT_TRUE (c.host.trackerOn);
    c.p->display.meterLevel = 0.002f;
    // Ticks are called by hand, so the count is exact: 12 calls give a count of 12, with no timer
    // involved.
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (c.p->tickHooks.calibrationCapture());
    EXPECT_EQ (s.takes[0][0].count, 12);
    // Stopping does four things checked below: it marks the take done, moves the card's active
    // step from 0 to 1, switches the tracker off and reveals the second step's button.
    rec.onClick();
    EXPECT_TRUE (s.takes[0][0].done);
    EXPECT_EQ (s.activeStep[0], 1);
    EXPECT_FALSE (c.host.trackerOn);
    EXPECT_TRUE (c.p->cal.calStepButtons[1].isVisible());
    EXPECT_TRUE (c.p->display.calStepRecorded[0]);
}

// Covers two ways out while a take is running: changing to another tab, and destroying the panel.
TEST (CalibrationPage, LeavingTheTabStopsWhatCalibrationStarted)
{
    CalPanel c;
    c.open();
    c.p->cal.calStepButtons[0].onClick();
    // Asserted first, because the later check for a stopped tracker would also pass if it had
    // never started.
    ASSERT_TRUE (c.host.trackerOn);
    c.p->setVoiceTab (VoiceSettingsComponent::tabInput);
    // The checks come after one tick on the new tab, so the stop has to be in effect by then, not
    // necessarily inside setVoiceTab.
    c.p->tickHooks.calibrationCapture();
    EXPECT_FALSE (c.host.trackerOn);
    EXPECT_EQ (c.session().state.recordingCard, -1);

    c.p->setVoiceTab (VoiceSettingsComponent::tabCal);
    c.p->cal.calStepButtons[0].onClick();
    ASSERT_TRUE (c.host.trackerOn);
    // Destroys the panel in mid-take. The host is a separate member of CalPanel and outlives the
    // panel, so its tracker flag can still be read afterwards.
    c.p.reset();
    EXPECT_FALSE (c.host.trackerOn);
}

TEST (CalibrationPage, TheRoundTripTestHasItsButtonUnderTheLatencyAdviceAndStartsFromIt)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        CalPanel c;
        c.open (scale);
        // A tick runs before the layout is redone, so the positions below are those of a panel
        // that has already ticked once.
        c.p->tickHooks.calibrationCapture();
        c.p->resized();
        auto& button = c.p->frame.latencyTestButton;
        ASSERT_TRUE (button.isVisible());
        EXPECT_TRUE (button.isEnabled());
        const auto b = button.getBounds();
        const auto& L = c.p->layoutState;
        EXPECT_TRUE (L.tabPageArea.contains (b)) << "on the CAL page";
        // The advice can be absent, and then its rectangle is empty and says nothing about order,
        // so the check is made only when it has an area.
        if (! L.latencyAdviceArea.isEmpty())
        {
            EXPECT_GE (b.getY(), L.latencyAdviceArea.getBottom()) << "under the advice";
        }
        EXPECT_LE (b.getBottom(), L.calCardAreas[0].getY()) << "above the calibration cards";
        // The width must hold the whole caption, measured in the 11-point semi-bold font. A
        // narrower button would cut the text.
        EXPECT_GE (b.getWidth(), juce::roundToInt (makeSairaSemiBoldFont (11.0f).getStringWidthFloat (button.getButtonText())));
        const auto label = c.p->latencyTestLabel.getBounds();
        EXPECT_EQ (label.getY(), b.getY()) << "its status line beside it";
        EXPECT_GT (label.getX(), b.getRight());

        // triggerClick() only posts a message, so the message loop has to run for a moment before
        // the click handler is called. Without the next line the label would be read too early.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_NE (c.p->latencyTestLabel.getText(), "") << "the test started and reports";

        c.p->setVoiceTab (VoiceSettingsComponent::tabInput);
        EXPECT_FALSE (button.isVisible()) << "only on CAL";
    }
}

TEST (CalibrationPage, TheBodySizeFieldSitsUnderTheProfileRowAndTakesATypedSize)
{
    CalPanel c;
    c.open();
    // Tick, layout, tick: the field is checked against the layout areas only after both have run,
    // so its bounds and layoutState describe the same pass.
    c.p->tickHooks.calibrationCapture();
    c.p->resized();
    c.p->tickHooks.calibrationCapture();
    auto& field = c.page().bodySizeEditor;
    const auto& L = c.p->layoutState;
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (field.getBounds(), L.bodySizeFieldArea);
    EXPECT_GE (field.getY(), c.p->cal.calProfileBox.getBottom()) << "under the profile row";
    EXPECT_EQ (L.bodySizeLabelArea.getCentreY(), field.getBounds().getCentreY()) << "\"SIZE x\" on its line";
    EXPECT_LT (L.bodySizeLabelArea.getRight(), field.getX());
    EXPECT_TRUE (L.tabPageArea.contains (field.getBounds()));

    // The text is set without a notification, so the new size can only come from the return key
    // handler called next.
    field.setText ("1.30", juce::dontSendNotification);
    field.onReturnKey();
    EXPECT_FLOAT_EQ (c.host.tracker.formantScale.load(), 1.3f);

    c.p->setVoiceTab (VoiceSettingsComponent::tabOut);
    c.p->tickHooks.calibrationCapture();
    EXPECT_FALSE (field.isVisible()) << "only on CAL";
}

// Sets up a mixed state, takes one picture of the panel and checks single pixels in it: a full
// dot, a partly filled one, and vowel circles that are done, armed and idle. Sample points are
// scaled like the drawing, so both scales test the same spots.
TEST (CalibrationPage, PainterDrawsPieDotRingAndVowelCirclesAtTwoScales)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        CalPanel c;
        c.open (scale);
        auto& session = c.session();
        auto& s = session.state;
        // VOLUME at 2 of 3 would be 0.67; PITCH at 0.4 (one picked note); VOWELS open, the pass on hold 3.
        s.pickedNote[0] = 45;
        c.host.state.voiceProfile.haveLevels = true;  // VOLUME complete
        s.currentCard = 2;
        s.holds[0].done = true;
        s.vowelPass = true;
        s.armedHold = 3;
        // The state above was written directly, without the session's own methods, so the page has
        // to be told before the picture is taken.
        c.page().calibrationChanged();
        const auto image = c.shot();
        const auto& L = c.p->layoutState;
        const auto sc = [scale] (float u) { return juce::roundToInt (u * scale); };

        // Dot centres.
        const auto dotCentre = [&] (int card) {
            // Offsets are rounded one by one, not as a sum. At scale 1 the centre is 15 right and
            // 18 down from the header's corner; at 1.5 it is 15 + 8 = 23 right and 12 + 15 = 27
            // down.
            const auto a = L.calCardHeaderAreas[static_cast<size_t> (card)];
            return juce::Point<int> (a.getX() + sc (10.0f) + sc (5.0f), a.getY() + sc (8.0f) + sc (20.0f) / 2);
        };
        const int r = sc (10.0f) / 2;
        // VOLUME complete: green dot.
        EXPECT_TRUE (near (image.getPixelAt (dotCentre (0).x, dotCentre (0).y), juce::Colour (0xff22c55e)));
        // PITCH at 0.4: amber right of the centre (0..144 degrees), dark left of it.
        const auto pc = dotCentre (1);
        // The pie runs clockwise from the top, so 0.4 of 360 degrees ends at 144: the right side,
        // at 90, is filled and the left, at 270, is not. The sample lies 3 pixels from the centre
        // at scale 1 and 4 at scale 1.5, inside the radius of 5 and 7.
        EXPECT_TRUE (near (image.getPixelAt (pc.x + r / 2 + 1, pc.y), juce::Colour (0xffeab308)));
        EXPECT_TRUE (near (image.getPixelAt (pc.x - r / 2 - 1, pc.y), juce::Colour (0xff14141c), 12));

        // Vowel circles: the hit rectangles are where the circles are drawn.
        const auto& hits = c.page().vowelHitRects;
        for (const auto& h : hits)
            EXPECT_FALSE (h.isEmpty());
        const auto accent = getTheme().getAccentColour();
        const auto done = hits[0].getCentre();
        const auto doneColour = image.getPixelAt (done.x + sc (4.0f), done.y);
        EXPECT_TRUE (near (doneColour, accent)) << doneColour.toDisplayString (true);
        // The armed hold while the pass listens: red outline and ring outside the circle.
        const auto armed = hits[3];
        bool redRing = false;
        // getRight() is the first column outside the rectangle, so this loop reads four columns
        // beyond the circle, and the one after it reads the last three inside. One reddish pixel
        // is enough, since the stroke's exact column may shift with the scale.
        for (int x = armed.getRight(); x <= armed.getRight() + 3; ++x)
            redRing = redRing || reddish (image.getPixelAt (x, armed.getCentreY()));
        EXPECT_TRUE (redRing);
        bool redOutline = false;
        for (int x = armed.getRight() - 3; x < armed.getRight(); ++x)
            redOutline = redOutline || reddish (image.getPixelAt (x, armed.getCentreY()));
        EXPECT_TRUE (redOutline);
        // A hold not done and not armed has a dark inside.
        const auto idle = hits[6].getCentre();
        EXPECT_TRUE (near (image.getPixelAt (idle.x + sc (4.0f), idle.y), juce::Colours::black, 30));

        // The panel's click on a circle arms that hold.
        EXPECT_EQ (c.p->vowelHoldAreas[7], hits[7]);
        const auto target = hits[7].getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // The event is built by hand and passed straight to the panel. Panel and position belong
        // together: the target is in the panel's coordinates, so the panel is given as both event
        // component and originator.
        c.p->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), target,
                                          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                          0.0f, c.p.get(), c.p.get(), now, target, now, 1, false));
        c.p->tickHooks.calibrationCapture();
        EXPECT_EQ (s.armedHold, 7);
        // The click moves the armed hold from 3 to 7 and leaves the pass running.
        EXPECT_TRUE (s.vowelPass);
    }
}

TEST (CalibrationPage, GuidedLineCountsCompleteCardsOnlyWhileGuided)
{
    CalPanel c;
    c.open();
    auto& s = c.session().state;
    // Completes two cards by different routes: VOLUME through the levels in the profile, PITCH
    // through a low and a high note picked in the session. The final count of 2 rests on these.
    c.host.state.voiceProfile.haveLevels = true;
    s.pickedLow = 45;
    s.pickedHigh = 69;
    c.page().calibrationChanged();
    // With an empty area the pixel loops would not run and the check for no lit pixels would pass
    // without testing anything.
    ASSERT_FALSE (c.p->layoutState.guidedStatusArea.isEmpty());
    const auto with = c.shot();
    s.guided = false;
    c.p->display.guidedSetupRunning = true;  // the line's room stays; the text goes
    c.p->setVoiceTab (VoiceSettingsComponent::tabCal);
    const auto without = c.shot();
    // Taken after the second layout but used for both pictures, so it relies on the line keeping
    // its place when guided mode ends.
    const auto area = c.p->layoutState.guidedStatusArea;
    int lit = 0, litAfter = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            lit += with.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
            litAfter += without.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        }
    EXPECT_GT (lit, 20);
    EXPECT_EQ (litAfter, 0);
    EXPECT_EQ (c.session().countCompleteCards(), 2);
}

TEST (CalibrationPage, ProfileListSelectsTheProfileInUse)
{
    CalPanel c;
    // The files are written before open(), so the first list the page builds already has them.
    // Take.xml must be left out, as only .tvc files count.
    c.library().createDirectory();
    for (const char* name : { "Voice 2.tvc", "Voice 10.tvc", "Child.tvc", "Take.tvc", "Take.xml" })
        c.library().getChildFile (name).replaceWithText ("<VoiceProfile/>");
    c.open();
    auto& box = c.p->cal.calProfileBox;
    auto& page = c.page();
    EXPECT_EQ (page.calProfileNames, juce::StringArray ({ "Child", "Take", "Voice 2", "Voice 10" }));
    struct Case
    {
        const char* name;
        int id;
    };
    // Library entries are numbered from 100 in natural order, so Voice 2 is 102 and Voice 10 is
    // 103; typical voices have low ids such as 2. Child exists in both groups, and the library
    // entry wins with 100 over the typical 5. A name found in neither selects 0.
    for (const auto& k : { Case { "Child", 100 }, Case { "Voice 10", 103 }, Case { "Adult female", 2 }, Case { "Nobody", 0 } })
    {
        c.host.state.voiceProfile.name = k.name;
        page.rebuildCalibrationList();
        EXPECT_EQ (box.getSelectedId(), k.id) << k.name;
        EXPECT_EQ (c.p->cal.calProfileNameEditor.getText(), k.name);
    }
    // Four library files and five typical voices make nine items.
    EXPECT_EQ (box.getNumItems(), 9);

    // Choosing a library entry loads it.
    box.setSelectedId (102, juce::sendNotificationSync);
    EXPECT_EQ (c.host.state.voiceProfile.name, "Voice 2");
    box.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (c.host.state.voiceProfile.name, "Child");
    // The name alone cannot tell the typical Child from the library's one, so the pitch range is
    // checked as well.
    EXPECT_FLOAT_EQ (c.host.tracker.pitchRangeLow.load(), 55.0f);
}

TEST (CalibrationPage, EmptyLibraryOffersTheTypicalVoicesOnly)
{
    // The library folder is not even created here, so a missing folder must give the same list as
    // an empty one.
    CalPanel c;
    c.open();
    EXPECT_EQ (c.p->cal.calProfileBox.getNumItems(), 5);
}

TEST (CalibrationPage, BodySizeIsParsedAndClamped)
{
    struct Case
    {
        const char* text;
        float value;
        const char* shown;
    };
    CalPanel c;
    c.open();
    // The leading number is used, spaces before it are skipped and text after it is dropped. The
    // result is held to 0.25 to 4: "8" becomes 4 and "-3" becomes 0.25, as does text with no
    // number. The field is then rewritten with two decimals.
    for (const auto& k : { Case { "8", 4.0f, "4.00" }, Case { "0.3abc", 0.3f, "0.30" }, Case { "", 0.25f, "0.25" },
                           Case { "abc", 0.25f, "0.25" }, Case { " 1.5", 1.5f, "1.50" }, Case { "-3", 0.25f, "0.25" } })
    {
        c.page().bodySizeEditor.setText (k.text, juce::dontSendNotification);
        c.page().applyFormantScaleText();
        EXPECT_FLOAT_EQ (c.host.tracker.formantScale.load(), k.value) << k.text;
        EXPECT_EQ (c.page().bodySizeEditor.getText(), k.shown);
    }
}

TEST (CalibrationPage, ControlTipsAreInstalledAndStable)
{
    CalPanel c;
    c.open();
    EXPECT_EQ (c.p->input.gainKnob.getTooltip(),
               "Boosts the incoming mic signal before anything else sees it.\nLowest: no boost, the raw input\nHighest: very "
               "loud, easy to clip\nTIP: Aim for the green band on the meter while singing your loudest.");
    EXPECT_EQ (c.p->input.highCutKnob.getTooltip(),
               "Removes everything above this frequency.\nLowest: cuts into the voice itself\nHighest: off, nothing cut");
    EXPECT_EQ (c.p->input.autoGainToggle.getButtonText(), "Auto-Gain");
    EXPECT_EQ (c.p->tune.tuneBindLabel.getText(), "Bind");
    const auto before = c.p->tune.retuneKnob.getTooltip();
    // Installing a second time must leave the text as it was, so the tips have to be set afresh
    // and not appended to what is already there.
    c.page().installControlTips();
    EXPECT_EQ (c.p->tune.retuneKnob.getTooltip(), before);
    EXPECT_TRUE (c.p->out.octaveSlider.getTooltip().startsWith ("Shifts every note by whole octaves.\n"));
}

TEST (CalibrationPage, SaveAsResults)
{
    CalPanel c;
    c.open();
    auto& page = c.page();
    auto& profile = c.host.state.voiceProfile;
    profile.name = "Old";
    // Only the file's name is taken from the choice. The profile goes to the library as New
    // One.tvc and the chosen folder is not created.
    page.onProfileSaveChosen (c.root.child ("elsewhere/New One.tvc"));
    EXPECT_EQ (c.host.title, "Profile saved");
    EXPECT_EQ (c.host.text, "New One");
    EXPECT_TRUE (c.library().getChildFile ("New One.tvc").existsAsFile());
    EXPECT_FALSE (c.root.child ("elsewhere").exists());
    EXPECT_EQ (page.calProfileNames, juce::StringArray ({ "New One" }));

    // An empty File stands for no choice made: a tip says so, and the profile keeps the name from
    // the save before.
    page.onProfileSaveChosen ({});
    EXPECT_EQ (c.host.title, "Not saved");
    EXPECT_EQ (profile.name, "New One");

    // An unwritable library: the name stays and the tip names the path.
    c.library().deleteRecursively();
    ASSERT_TRUE (c.library().replaceWithText ("not a folder"));
    page.onProfileSaveChosen (c.root.child ("Third.tvc"));
    EXPECT_EQ (c.host.title, "Could not save profile");
    EXPECT_TRUE (c.host.text.endsWith ("Voice Profiles/Third.tvc"));
    EXPECT_EQ (profile.name, "New One");
}

TEST (CalibrationPage, SaveAsRefusesWhatMayNotBeWrittenWithTheReason)
{
    CalPanel c;
    c.open();
    auto& profile = c.host.state.voiceProfile;
    profile.name = "Old";
    ASSERT_TRUE (c.library().createDirectory().wasOk());
    const auto cases = test::makeRefusedWrites (c.library(), "x.tvc", c.library());
    // An empty list would skip the loop and pass without checking a single refusal.
    ASSERT_GE (cases.size(), 2u);
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.file.getFileName());
        // The choice lies in another folder but has the refused entry's name, so the save is
        // directed at that entry in the library. The tip must give its full path and the reason on
        // a second line.
        c.page().onProfileSaveChosen (c.root.child (refused.file.getFileName()));
        EXPECT_EQ (c.host.title, "Could not save profile");
        EXPECT_EQ (c.host.text, refused.file.getFullPathName() + "\n" + refused.reason);
        EXPECT_EQ (profile.name, "Old");
        EXPECT_TRUE (test::leftAsItWas (refused));
    }
}

TEST (CalibrationPage, FailedCurrentProfileWriteShowsOneTip)
{
    CalPanel c;
    c.open();
    const auto presets = c.currentFile().getParentDirectory();
    // The folder of the current profile file becomes a plain file, so each later write of that
    // profile fails.
    presets.deleteRecursively();
    ASSERT_TRUE (presets.replaceWithText ("not a folder"));
    // Cleared after opening, so only the two choices below are counted. Both writes fail but just
    // the first one shows a tip, which keeps repeated choices from repeating it.
    c.host.tips = 0;
    c.session().chooseProfile (1, {});
    c.session().chooseProfile (2, {});
    EXPECT_EQ (c.host.tips, 1);
    EXPECT_EQ (c.host.title, "Profile not written");
    EXPECT_EQ (c.host.state.voiceProfile.name, "Adult female") << "the profile still changes";
}

TEST (CalibrationPage, FixLowersTheGainByThePendingReduction)
{
    CalPanel c;
    c.open();
    c.host.recorder.gainDb.store (2.0f);
    c.p->input.fixGainButton.onClick();
    EXPECT_FLOAT_EQ (c.host.recorder.gainDb.load(), 2.0f) << "nothing pending";
    // A pending reduction is a pair, an amount and a count. FIX subtracts the amount from the
    // recorder's gain, 2.0 - 4.5 = -2.5, and sets the count back to 0.
    c.p->display.gainAdviceDb = 4.5f;
    c.p->display.gainAdviceCount = 60;
    c.p->input.fixGainButton.onClick();
    EXPECT_FLOAT_EQ (c.host.recorder.gainDb.load(), -2.5f);
    EXPECT_EQ (c.p->display.gainAdviceCount, 0);
}

TEST (CalibrationPage, ViewSwitchesActAsRadioPairs)
{
    CalPanel c;
    c.open();
    auto& f = c.p->frame;
    EXPECT_TRUE (f.audioWaveButton.getToggleState());
    // onClick is called directly, which does not toggle the button by itself, so the toggle states
    // checked here are set by the handler.
    f.audioFreqButton.onClick();
    EXPECT_TRUE (c.p->display.showSpectrum);
    EXPECT_FALSE (f.audioWaveButton.getToggleState());
    // The dial is chosen first so that going back to the roll is a real change and not just the
    // starting state.
    f.pitchWheelButton.onClick();
    f.pitchRollButton.onClick();
    EXPECT_FALSE (c.p->display.showPitchDial);
    EXPECT_TRUE (f.pitchRollButton.getToggleState());
}

// ---- texts -------------------------------------------------------------------------------------

TEST (CalibrationTexts, CardSummaries)
{
    testcal::Rig rig;
    auto& s = rig.session;
    EXPECT_EQ (describeCalibrationCard (s, 0), "Not measured");
    EXPECT_EQ (describeCalibrationCard (s, 1), "Not measured");
    EXPECT_EQ (describeCalibrationCard (s, 2), "Not measured");
    EXPECT_EQ (describeCalibrationCard (s, 3), "");
    // Until all three takes are done the summary counts them; with the third it changes to the
    // measured levels.
    s.state.takes[0][0].done = s.state.takes[0][1].done = true;
    EXPECT_EQ (describeCalibrationCard (s, 0), "2 of 3 takes");
    s.state.takes[0][2].done = true;
    s.state.takes[0][0].levelDb = -61.2f;
    s.state.takes[0][1].levelDb = -34.0f;
    s.state.takes[0][2].levelDb = -12.5f;
    EXPECT_EQ (describeCalibrationCard (s, 0), "room -61.2   quiet -34.0   loud -12.5 dB");
    // The octave in the text is the note number divided by 12: 45 / 12 gives A3 and 69 / 12 gives
    // A5, at 110 and 440 Hz. The span is 69 - 45 = 24 semitones.
    s.state.pickedLow = 45;
    s.state.pickedHigh = 69;
    EXPECT_EQ (describeCalibrationCard (s, 1), "110-440 Hz   A3-A5   24 st");
    // Zero means no note picked, so the summary falls back to the range stored in the profile: 38
    // to 72 is 34 semitones.
    s.state.pickedLow = s.state.pickedHigh = 0;
    rig.profile.pitchLoNote = 38;
    rig.profile.pitchHiNote = 72;
    EXPECT_EQ (describeCalibrationCard (s, 1), "73-523 Hz   D3-C6   34 st");
    for (auto& slot : rig.profile.vowels)
        slot.registers[0] = slot.registers[1] = { {}, 200.0f, 1 };
    EXPECT_EQ (describeCalibrationCard (s, 2), "10 of 10 holds");
    // With no hold done in the session, the count came from the profile's registers, two for each
    // vowel. One finished hold switches it to the session, so it drops from 10 to 1.
    s.state.holds[0].done = true;
    EXPECT_EQ (describeCalibrationCard (s, 2), "1 of 10 holds");
}

TEST (CalibrationTexts, LatencyAdvice)
{
    struct Case
    {
        bool file, standalone;
        VoiceInputDeviceFacts device;
        bool busLive;
        int bus;
        const char* text;
        std::uint32_t argb;
    };
    // The rows also fix the order of the rules: a loaded file comes before the device's buffer
    // size. A 512 buffer brings advice and 256 none, and a device without a name is shown by its
    // id. Outside standalone only the bus matters: a live one needs no text, and the number is
    // held to A to H, so 9 gives H and -2 gives A.
    const Case cases[] = {
        { true, true, { true, "hw", "Mic", 512 }, false, 0,
          "Measuring the loaded FILE, not your mic - the room step needs your room. Switch to MIC above.", 0xffeab308 },
        { false, true, {}, false, 0, "No input device. Choose your mic with the button above before measuring.", 0xffef4444 },
        { false, true, { true, "hw:1", "USB Mic", 512 }, false, 0,
          "Measuring USB Mic. A buffer of 128-256 samples gives the lowest delay - change it above.", 0xffeab308 },
        { false, true, { true, "hw:1", "", 1024 }, false, 0,
          "Measuring hw:1. A buffer of 128-256 samples gives the lowest delay - change it above.", 0xffeab308 },
        { false, true, { true, "hw:1", "USB Mic", 256 }, false, 0, "", 0 },
        { false, false, {}, true, 3, "", 0 },
        { false, false, {}, false, 9,
          "No audio yet - put Tonquill Audio Send on your mic track and set it to bus H.", 0xffef4444 },
        { false, false, {}, false, -2,
          "No audio yet - put Tonquill Audio Send on your mic track and set it to bus A.", 0xffef4444 },
    };
    for (const auto& k : cases)
    {
        const auto a = describeLatencyAdvice (k.file, k.standalone, k.device, k.busLive, k.bus);
        EXPECT_EQ (a.text, k.text);
        EXPECT_EQ (a.argb, k.argb);
    }
}

} // namespace
} // namespace tq
