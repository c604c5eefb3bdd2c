// The layers the roll's paint draws itself: corner buttons, banners, the hold ring, notices,
// the drop overlay, the picture under the notes, scan boxes and the help strip's fade.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/paint/RollScanBoxes.h"

#include "app/Theme.h"
#include "processor/recording/ScanLayers.h"

namespace tq::test
{
namespace
{

juce::Image paintInto (PianoRollEditor& roll)
{
    juce::Image image (juce::Image::ARGB, std::max (1, roll.getWidth()), std::max (1, roll.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    roll.paint (g);
    return image;
}

// Colours within a small distance per channel (antialiasing and rounding).
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto d = [] (juce::uint8 a, juce::uint8 b) { return std::abs (static_cast<int> (a) - static_cast<int> (b)); };
    if (d (actual.getRed(), expected.getRed()) <= tolerance && d (actual.getGreen(), expected.getGreen()) <= tolerance
        && d (actual.getBlue(), expected.getBlue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

juce::Colour background() { return getTheme().getBackgroundColour(); }

class RollOverlayTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->clock = &clock;
        roll->paintSlots.fill (PaintSlot::grid, nullptr);  // a plain canvas under the layer
    }
    SteppedRollClock clock;
};

TEST_F (RollOverlayTest, DisabledBannerCoversTheNotesWithACard)
{
    bool disabled = true;
    roll->hostDisabledFlag = &disabled;
    const auto area = roll->getRollContentArea();
    const auto image = paintInto (*roll);
    EXPECT_TRUE (near (image.getPixelAt (static_cast<int> (area.getX()) + 3, static_cast<int> (area.getY()) + 3),
                       background().overlaidWith (juce::Colour (0xCC0A0A14))));
    const auto c = area.getCentre().toInt();
    const auto card = background().overlaidWith (juce::Colour (0xCC0A0A14)).overlaidWith (juce::Colour (0xEE1A1A2E));
    EXPECT_TRUE (near (image.getPixelAt (c.x - 130, c.y + 30), card));

    disabled = false;
    EXPECT_TRUE (near (paintInto (*roll).getPixelAt (c.x - 130, c.y + 30), background()));
}

TEST_F (RollOverlayTest, CentreBannerCardFollowsItsAlpha)
{
    roll->canvas.bannerVisible = true;
    roll->canvas.bannerTitle = "Title";
    roll->canvas.bannerText = "Text";
    const juce::Point<int> inCard (523 - 270, 300 - 27 - 12 + 40);
    for (const float alpha : { 1.0f, 0.5f, 0.0f })
    {
        roll->canvas.bannerAlpha = alpha;
        EXPECT_TRUE (near (paintInto (*roll).getPixelAt (inCard.x, inCard.y),
                           background().overlaidWith (juce::Colours::black.withAlpha (alpha * 0.65f))))
            << alpha;
    }
}

TEST_F (RollOverlayTest, HoldRingAppearsAfterTheThresholdAndCompletesAtTheEnd)
{
    roll->canvas.holdActive = true;
    roll->canvas.holdNoteId = 1;
    roll->canvas.holdX = 400.0f;
    roll->canvas.holdY = 300.0f;
    const juce::Point<int> centre (416, 284), arcTop (416, 273), arcLeft (405, 284);
    const struct
    {
        int elapsed;
        bool disc, arcTopLit, arcLeftLit;
    } cases[] = { { 150, false, false, false }, { 400, true, true, false }, { 1300, true, true, true } };
    const auto accent = getTheme().getAccentColour();
    for (const auto& c : cases)
    {
        roll->canvas.holdStartMs = static_cast<juce::uint32> (clock.nowMs) - static_cast<juce::uint32> (c.elapsed);
        const auto image = paintInto (*roll);
        EXPECT_EQ (! near (image.getPixelAt (centre.x, centre.y), background(), 1), c.disc) << c.elapsed;
        EXPECT_EQ (near (image.getPixelAt (arcLeft.x, arcLeft.y), accent, 40), c.arcLeftLit) << c.elapsed;
        if (c.elapsed == 1300)
        {
            EXPECT_TRUE (near (image.getPixelAt (arcTop.x, arcTop.y), accent, 40));
        }
    }
}

TEST_F (RollOverlayTest, KeyboardMidiNoticeHidesUnderOverlays)
{
    roll->canvas.keyboardMidiActive = true;
    paintInto (*roll);
    const auto r = roll->canvas.keyboardMidiNoticeRect;
    ASSERT_FALSE (r.isEmpty());
    const auto area = roll->getRollContentArea();
    EXPECT_FLOAT_EQ (r.getBottom(), area.getBottom() - 32.0f * roll->uiScale());
    EXPECT_NEAR (r.getCentreX(), area.getCentreX(), 0.01);

    for (bool PianoRollEditor::*flag : { &PianoRollEditor::helpStripOpen, &PianoRollEditor::shortcutOverlayOpen,
                                         &PianoRollEditor::designModalOpen, &PianoRollEditor::preferencesOpen })
    {
        (*roll).*flag = true;
        paintInto (*roll);
        EXPECT_TRUE (roll->canvas.keyboardMidiNoticeRect.isEmpty());
        (*roll).*flag = false;
    }
}

TEST_F (RollOverlayTest, DropOverlayShowsThePillOrTheCarriedNotes)
{
    roll->canvas.fileDragHover = true;
    const auto area = roll->getRollContentArea();
    const auto c = area.getCentre().toInt();
    auto image = paintInto (*roll);
    const auto tinted = background().overlaidWith (getTheme().getAccentColour().withAlpha (0.05f));
    EXPECT_TRUE (near (image.getPixelAt (static_cast<int> (area.getX()) + 40, static_cast<int> (area.getY()) + 40), tinted));
    EXPECT_FALSE (near (image.getPixelAt (c.x, c.y), tinted, 10));  // the pill

    NoteData n;
    n.nn = 0;
    n.start = 0.0;
    n.len = 2.0;
    roll->canvas.fileDragIsNotes = true;
    roll->canvas.fileDragNotes = { n };
    roll->canvas.fileDragPitch = 72;
    roll->canvas.fileDragBeat = 4.0;
    roll->canvas.fileDragMouseX = 600;
    roll->canvas.fileDragMouseY = 400;
    image = paintInto (*roll);
    const auto wash = background().overlaidWith (juce::Colour (0xFF00E5FF).withAlpha (0.06f));
    EXPECT_TRUE (near (image.getPixelAt (static_cast<int> (area.getX()) + 40, static_cast<int> (area.getY()) + 40), wash));
    const int noteX = static_cast<int> (roll->beatToX (4.0 + 1.0));
    const int noteY = static_cast<int> (roll->noteNumberToY (72) + roll->getRowHeight() / 2.0f);
    EXPECT_TRUE (near (image.getPixelAt (noteX, noteY), wash.overlaidWith (juce::Colour (0xFF00E5FF).withAlpha (0.2f))));
    EXPECT_TRUE (near (image.getPixelAt (620, 384), wash.overlaidWith (juce::Colour (0xDD0F172A))));
}

TEST_F (RollOverlayTest, PictureScalesWithTheZoom)
{
    juce::Image red (juce::Image::ARGB, 20, 20, true);
    red.clear (red.getBounds(), juce::Colours::red);
    roll->overlayVisible = true;
    roll->overlayPicture.image = red;
    roll->overlayPicture.beat = 2.0;
    roll->overlayPicture.note = 80;
    roll->overlayPicture.opacity = 1.0f;
    roll->overlayPicture.refZoomX = roll->zoomX;
    roll->overlayPicture.refZoomY = roll->zoomY;

    const auto redRun = [this]
    {
        const auto image = paintInto (*roll);
        const int y = static_cast<int> (roll->noteNumberToY (80)) + 2;
        int run = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            run += image.getPixelAt (x, y) == juce::Colours::red ? 1 : 0;
        return run;
    };
    const int base = redRun();
    EXPECT_NEAR (base, 20, 1);
    roll->zoomX *= 2.0f;
    EXPECT_NEAR (redRun(), 2 * base, 2);
    roll->overlayPicture.opacity = 0.0f;
    EXPECT_EQ (redRun(), 0);
}

struct FakeScan : ScanLayerAnalyzer
{
    void stop() override {}
    void pruneRetiredResults() override {}
    bool isLoading() const override { return loading; }
    float getLoadProgress() const override { return progress; }
    bool hasFailed() const override { return failed; }
    bool loading = false, failed = false;
    float progress = 0.0f;
};

TEST_F (RollOverlayTest, ScanBoxesShowProgressOrTheFailure)
{
    FakeScan scan;
    roll->activeAnalyzer = &scan;
    const auto c = roll->getRollContentArea().getCentre().toInt();

    scan.failed = true;
    auto image = paintInto (*roll);
    EXPECT_TRUE (near (image.getPixelAt (c.x - 146, c.y + 17), background().overlaidWith (juce::Colour (0xEE1A0A0A))));

    scan.loading = true;
    scan.progress = 0.5f;
    image = paintInto (*roll);
    const auto box = background().overlaidWith (juce::Colour (0xEE0A1520));
    const auto track = box.overlaidWith (juce::Colour (0x33FFFFFF));
    EXPECT_TRUE (near (image.getPixelAt (c.x + 100, c.y + 8), track));   // beyond the filled half
    EXPECT_FALSE (near (image.getPixelAt (c.x - 100, c.y + 8), track));  // the filled half
    EXPECT_EQ (roll->canvas.scanCancelRect, juce::Rectangle<float> (c.x + 124.0f, c.y - 8.0f, 16.0f, 16.0f));

    scan.progress = 0.005f;  // too little to show a bar
    image = paintInto (*roll);
    EXPECT_TRUE (near (image.getPixelAt (c.x - 108, c.y + 8), track));
    roll->activeAnalyzer = nullptr;
}

// A failed scan's box is a notice: it shows from its first paint for its time, then leaves
// the roll; a new failure (after another load) shows again.
TEST_F (RollOverlayTest, TheScanFailureBoxLeavesAfterItsTime)
{
    FakeScan scan;
    roll->activeAnalyzer = &scan;
    const auto c = roll->getRollContentArea().getCentre().toInt();
    const auto boxShown = [&] {
        return near (paintInto (*roll).getPixelAt (c.x - 146, c.y + 17), background().overlaidWith (juce::Colour (0xEE1A0A0A)));
    };
    scan.failed = true;
    EXPECT_TRUE (boxShown());
    clock.advance (kScanFailureNoticeMs - 10.0);
    roll->timerCallback();
    EXPECT_TRUE (boxShown());
    EXPECT_TRUE (roll->isTimerRunning()) << "nothing would take the box away";
    clock.advance (20.0);
    roll->timerCallback();
    EXPECT_FALSE (boxShown());
    clock.advance (14.0 * 60.0 * 1000.0);
    EXPECT_FALSE (boxShown());

    scan.loading = true;  // scanned again
    paintInto (*roll);
    scan.loading = false;
    EXPECT_TRUE (boxShown());
    roll->activeAnalyzer = nullptr;
}

TEST_F (RollOverlayTest, HelpStripFadesInOnEveryOpening)
{
    roll->paintSlots.fill (PaintSlot::helpStrip, [] (juce::Graphics& g) { g.setColour (juce::Colours::red); g.fillRect (500, 300, 10, 10); });
    roll->helpStripOpen = true;
    const auto redAt = [this] { return paintInto (*roll).getPixelAt (505, 305).getRed(); };
    const auto base = background().getRed();
    EXPECT_EQ (redAt(), base);
    clock.advance (75.0);
    const auto mid = redAt();
    EXPECT_GT (mid, base);
    EXPECT_LT (mid, 255);
    clock.advance (75.0);
    EXPECT_EQ (redAt(), 255);

    roll->helpStripOpen = false;
    paintInto (*roll);
    roll->helpStripOpen = true;
    EXPECT_EQ (redAt(), base);
}

// ---- with a processor ------------------------------------------------------------------------

class RollCornerTest : public RollProcessorTest
{
};

TEST_F (RollCornerTest, CornerStackPerBuildAndUnderTheHelpStrip)
{
    for (const auto& [type, plugin] : { std::pair { juce::AudioProcessor::wrapperType_Standalone, false },
                                       std::pair { juce::AudioProcessor::wrapperType_VST3, true } })
    {
        makeProcessor (type);
        bind();
        roll->helpStripOpen = true;  // not drawn, still laid out
        paintInto (*roll);
        const float s = roll->uiScale();
        const auto states = roll->canvas.statesButtonRect;
        EXPECT_FLOAT_EQ (states.getRight(), roll->getRollContentArea().getRight() - 8.0f * s);
        EXPECT_FLOAT_EQ (states.getY(), roll->getBottomBarsTop());
        EXPECT_EQ (roll->canvas.linkButtonRect.isEmpty(), ! plugin);
        EXPECT_FLOAT_EQ (roll->canvas.helpButtonRect.getY(), states.getY() + (plugin ? 56.0f : 28.0f) * s);
    }
}

TEST_F (RollCornerTest, RecArmedPillOnlyWhileArmed)
{
    bind();
    roll->canvas.recArmPillRect = { 1, 1, 5, 5 };
    paintInto (*roll);
    EXPECT_TRUE (roll->canvas.recArmPillRect.isEmpty());

    processor->recordingArmed = true;
    const auto image = paintInto (*roll);
    const auto pill = roll->canvas.recArmPillRect;
    ASSERT_FALSE (pill.isEmpty());
    const float s = roll->uiScale();
    EXPECT_FLOAT_EQ (pill.getRight(), roll->getWidth() - 52.0f * s);
    EXPECT_FLOAT_EQ (pill.getY(), roll->headerHeight + 10.0f * s);
    EXPECT_TRUE (near (image.getPixelAt (static_cast<int> (pill.getRight()) - 4, static_cast<int> (pill.getCentreY())),
                       background().overlaidWith (juce::Colour (0xE8140A0C)), 12));
    processor->recordingArmed = false;
}

} // namespace
} // namespace tq::test

namespace tq::test
{
namespace
{

TEST_F (RollOverlayTest, LinkSwapCardCoversTheRollAndStoresItsButtons)
{
    roll->linkSwap.open = true;
    roll->linkSwap.peerName = "Other";
    const auto image = paintInto (*roll);
    EXPECT_TRUE (near (image.getPixelAt (5, 5), background().overlaidWith (juce::Colour (0xCC000000))));
    const auto card = roll->linkSwap.cardRect;
    EXPECT_EQ (card, juce::Rectangle<float> ((1046 - 420) / 2.0f, (600 - 240) / 2.0f, 420.0f, 240.0f));
    EXPECT_EQ (roll->linkSwap.confirmRect, juce::Rectangle<float> (card.getRight() - 142.0f, card.getBottom() - 54.0f, 120.0f, 36.0f));
    EXPECT_EQ (roll->linkSwap.cancelRect.getX(), card.getRight() - 274.0f);

    roll->linkSwap.restore = true;
    roll->setSize (300, 100);  // smaller than the card: nothing is clamped
    paintInto (*roll);
    EXPECT_EQ (roll->linkSwap.cardRect, juce::Rectangle<float> (-60.0f, -45.0f, 420.0f, 190.0f));
}

} // namespace
} // namespace tq::test

namespace tq::test
{
namespace
{

TEST_F (RollOverlayTest, ImageOverlayPanelPlacementAndBars)
{
    juce::Image red (juce::Image::ARGB, 10, 10, true);
    roll->overlayPicture.image = red;
    paintInto (*roll);
    EXPECT_TRUE (roll->overlayPicture.panelRect.isEmpty());  // hidden

    roll->overlayVisible = true;
    const auto area = roll->getRollContentArea();
    const float s = roll->uiScale();
    paintInto (*roll);
    auto panel = roll->overlayPicture.panelRect;
    EXPECT_FLOAT_EQ (panel.getRight(), area.getRight() - 8.0f * s);
    EXPECT_NEAR (panel.getCentreY(), area.getCentreY(), 1e-3);
    roll->scanPanelRect = { 600, 100, 200, 80 };
    paintInto (*roll);
    EXPECT_FLOAT_EQ (roll->overlayPicture.panelRect.getY(), 180.0f + 8.0f * s);

    // Position Y: full from note 147, empty at -20 or below.
    for (const auto& [note, full] : { std::pair { 147.0, true }, std::pair { -20.0, false } })
    {
        roll->overlayPicture.note = note;
        const auto image = paintInto (*roll);
        const auto r = roll->overlayPicture.posYRect;
        const int yb = static_cast<int> (r.getY() + 4.0f * s + 3.0f * s);
        const auto right = image.getPixelAt (static_cast<int> (r.getRight()) - 6, yb);
        EXPECT_EQ (right.getBlue() > 200, full) << note;
    }
}

TEST_F (RollOverlayTest, ColourPickerBoundsStayInside)
{
    const float s = roll->uiScale();
    const int w = static_cast<int> (420 * s), h = std::min (580, static_cast<int> (500 * s));
    EXPECT_EQ (roll->getColorPickerBounds(), juce::Rectangle<int> ((1046 - w) / 2, (600 - h) / 2, w, h));
    roll->colourPickerOffset = { -5000, 5000 };
    EXPECT_EQ (roll->getColorPickerBounds().getPosition(), juce::Point<int> (4, std::max (600 - h - 4, 4)));
}

} // namespace
} // namespace tq::test
