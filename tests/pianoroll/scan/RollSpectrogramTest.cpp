// The scan layers painted into an image: list order, solo, hidden layers, opacity, the display
// range clip, fine renders and their budget, the grab tab and moving a layer with it; the
// display range dialog's results and its real window.

#include "pianoroll/input/drag/RollReleaseFixture.h"
#include "pianoroll/scan/RollSpectrogram.h"

#include "app/Theme.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "processor/scan/ScanTestFiles.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/ImageBytes.h"
#include "support/SpectralFixtures.h"

#include <cmath>
#include <cstring>

namespace tq::test
{
namespace
{

// Paints scan layers into images and compares pixels, the tab's rectangle and the caches' counters
// with what the settings call for. The tests run at UI scales 100 and 200 on a layer list owned by
// the fixture. addLayer() has the worker finish a synthetic layer's picture before it returns, so
// the next paint() finds it ready. The cache tests change one input at a time, compare how much
// was redrawn, then compare the bytes with an uncached paint. Their cases build on the state the
// previous ones left, so their order matters.
class RollSpectrogramTest : public RollReleaseTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        auto& settings = AppSettings::getInstance();
        // The settings are one object for the whole process, so the scale is kept here and put
        // back in TearDown. The new value is set before the base class sets up, so that the roll
        // starts with it.
        savedScale = settings.uiScale;
        settings.uiScale = GetParam();
        RollReleaseTest::SetUp();
        roll->updateHeaderLayout();
        roll->zoomX = 2.0f;
        // Without snapping, a dragged layer lands where the mouse leaves it and offsets can be
        // compared exactly.
        roll->scanAnchorSnap = false;
        roll->scanLayers = &layers;
    }

    void TearDown() override
    {
        // The roll points at this list; its layers go before the base class tears down.
        layers.clear();
        RollReleaseTest::TearDown();
        AppSettings::getInstance().uiScale = savedScale;
    }

    // A layer of beats start .. start + 8 whose rows 0..topRow are at `level`, in one palette.
    SpectralAnalyzer& addLayer (int palette, double start, int topRow = kSpectralRows - 1, float level = 1.0f)
    {
        auto analyzer = std::make_shared<SpectralAnalyzer>();
        // No suppression, so that the levels set below are what the picture shows.
        analyzer->noiseSuppression = 0.0f;
        analyzer->setPalette (palette);
        SyntheticAnalysis a (32);
        a.startBeat = start;
        for (int f = 0; f < a.frames; ++f)
            for (int r = 0; r <= topRow; ++r)
                a.level (f, r) = level;
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value. The wait after it matters: a paint before the job ends would find no picture.
        EXPECT_TRUE (analyzer->getRenderWorker().submitColourJob (a.build(), analyzer->takeColourRequest()));
        EXPECT_TRUE (analyzer->getRenderWorker().waitIdle (60000));
        return add (analyzer);
    }

    SpectralAnalyzer& add (std::shared_ptr<SpectralAnalyzer> analyzer)
    {
        const int id = layers.nextId++;
        layers.layers.emplace_back (id, analyzer, "", false);
        // The first layer added becomes active and later ones leave it so. This also holds after
        // the list was cleared: if the old id finds no layer, the next one added takes over.
        if (layers.findLayer (layers.activeLayerId) == nullptr)
            layers.activeLayerId = id;
        return *analyzer;
    }

    ScanLayerList::Layer& layer (size_t i) { return layers.layers[i]; }

    // On the default transparent background an alpha of 0 means that nothing was drawn at that
    // point.
    juce::Image paint (float pixelScale = 1.0f, juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, static_cast<int> (std::lround (roll->getWidth() * pixelScale)),
                           static_cast<int> (std::lround (roll->getHeight() * pixelScale)), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        // Calls the slot of the layers alone, so that grid, keys and notes cannot colour the
        // pixels under test.
        roll->paintSlots[PaintSlot::spectrogramLayer](g);
        return image;
    }

    // The middle of a pitch's row, also for fractions of a semitone. Rows are counted down from
    // note 108: pitch 60 lies 48 rows and a half below that row's top.
    float yOf (double pitch) const
    {
        const float rh = roll->getRowHeight();
        return roll->noteNumberToY (108) + static_cast<float> (108.0 - pitch) * rh + rh / 2.0f;
    }
    // Meant for images painted at scale 1; for other scales the tests multiply both coordinates
    // themselves.
    juce::Colour at (const juce::Image& image, double beat, double pitch) const
    {
        return image.getPixelAt (static_cast<int> (roll->beatToX (beat)), static_cast<int> (yOf (pitch)));
    }
    RollSpectrogram& spectro() { return *roll->spectrogram; }

    // A new picture of the first layer (another palette), rendered.
    void repaintFirstLayerPicture()
    {
        // The same analysis in other colours: the picture is new while the analysis is not, so a
        // cache that looked just at the analysis would miss it.
        auto& a = *std::dynamic_pointer_cast<SpectralAnalyzer> (layer (0).analyzer);
        a.setPalette (3);
        ASSERT_TRUE (a.getRenderWorker().submitColourJob (a.getDisplaySnapshot()->analysis, a.takeColourRequest()));
        ASSERT_TRUE (a.getRenderWorker().waitIdle (60000));
    }
    float s() const { return roll->uiScale(); }

    TempFolder dir { "tq-rollspectro-" };
    // Declared after dir, since members are built in order and this one takes the folder.
    ScanLayerList layers { dir.get() };
    int savedScale = 100;
};

const juce::uint32 kHeat = 0xfff7fa66, kWhite = 0xffffffff, kViridis = 0xfffde725;  // palettes 0, 1, 2 at level 1

TEST_P (RollSpectrogramTest, LayersInListOrderWithSoloHiddenAndOpacity)
{
    // The layers cover beats 0 to 8 and 4 to 12: beat 2 shows the first alone, 6 the overlap and
    // 10 the second alone.
    addLayer (0, 0.0);
    addLayer (2, 4.0);
    struct Case { const char* what; std::function<void()> setUp; juce::uint32 at2, at6, at10; };
    const Case cases[] = {
        { "the later layer covers the earlier", [] {}, kHeat, kViridis, kViridis },
        { "hidden", [this] { layer (1).visible = false; }, kHeat, kHeat, 0 },
        { "solo wins over visible", [this] { layer (0).solo = true; }, kHeat, kHeat, 0 },
        { "solo of the second", [this] { layer (1).solo = true; }, 0, kViridis, kViridis },
    };
    for (const auto& c : cases)
    {
        // Each case starts from two visible layers without solo, so the order of these cases does
        // not matter.
        for (auto& l : layers.layers)
            l.visible = true, l.solo = false;
        c.setUp();
        const auto image = paint();
        EXPECT_EQ (at (image, 2.0, 60.0).getARGB(), c.at2) << c.what;
        EXPECT_EQ (at (image, 6.0, 60.0).getARGB(), c.at6) << c.what;
        EXPECT_EQ (at (image, 10.0, 60.0).getARGB(), c.at10) << c.what;
    }
    for (auto& l : layers.layers)
        l.visible = true, l.solo = false;
    layer (1).opacity = 0.5f;
    // Half of 255 is 127.5; the tolerance takes up the rounding.
    EXPECT_NEAR (at (paint(), 10.0, 60.0).getAlpha(), 128, 2);
    layer (1).opacity = 7.0f;
    EXPECT_EQ (at (paint(), 10.0, 60.0).getAlpha(), 255) << "clamped to 1";
    EXPECT_EQ (at (paint(), 20.0, 60.0).getAlpha(), 0) << "nothing after the layers";
}

TEST_P (RollSpectrogramTest, TheDisplayRangeClipsWhereEachLayersFrequenciesLand)
{
    auto& a = addLayer (1, 0.0);
    struct Case { double minHz, maxHz; int octaveShift; float a4; double drawn, blankAbove, blankBelow; };
    // The probes lie inside the range, above it and below it. In the last row they are close to
    // the edges: with A4 at 466.16 Hz, 220 to 440 Hz land on 56 to 68, so 56.4 is drawn and 68.6
    // is blank. Clipped at the usual 57 to 69, both would be the other way round.
    const Case cases[] = {
        { 220.0, 440.0, 0, 440.0f, 63.0, 72.0, 54.0 },       // pitches 57 .. 69
        { 110.0, 220.0, 1, 440.0f, 63.0, 72.0, 54.0 },       // 45 .. 57, drawn an octave up
        { 220.0, 440.0, 0, 466.1638f, 56.4, 68.6, 54.0 },    // an A4 a semitone up: 56 .. 68
    };
    for (const auto& c : cases)
    {
        spectro().scanRangeMinHz = c.minHz;
        spectro().scanRangeMaxHz = c.maxHz;
        a.octaveShift = c.octaveShift;
        a.tuningA4 = c.a4;
        const auto image = paint();
        EXPECT_EQ (at (image, 4.0, c.drawn).getARGB(), kWhite) << c.minHz << " " << c.octaveShift << " " << c.a4;
        EXPECT_EQ (at (image, 4.0, c.blankAbove).getAlpha(), 0) << c.minHz << " " << c.octaveShift << " " << c.a4;
        EXPECT_EQ (at (image, 4.0, c.blankBelow).getAlpha(), 0) << c.minHz << " " << c.octaveShift << " " << c.a4;
    }
    spectro().scanRangeMinHz = spectro().scanRangeMaxHz = 0.0;
    const auto full = paint();
    for (double pitch : { 54.0, 63.0, 72.0 })
        EXPECT_EQ (at (full, 4.0, pitch).getARGB(), kWhite) << "0 and 0: the whole band, " << pitch;
}

TEST_P (RollSpectrogramTest, TheTabSitsAboveTheActiveLayersContentAndIsEmptyWhenNotDrawn)
{
    // There are four rows per semitone, counted from pitch 21, so (69 - 21) * 4 = row 192 is A4.
    addLayer (0, 1.0, (69 - 21) * 4);  // content up to A4
    const auto image = paint();
    const float w = 14.0f * s(), h = 18.0f * s();
    // The tab's lower edge is 2 scaled pixels above the middle of the top sounding row. The whole
    // tab is kept between the header and the bottom of the roll.
    const float top = std::max (static_cast<float> (roll->headerHeight), std::min (yOf (69.0) - h - 2.0f * s(), roll->getHeightF() - h));
    const juce::Rectangle<float> expected (roll->beatToX (1.0) - w / 2.0f, top, w, h);
    const auto tab = spectro().tabRect;
    EXPECT_FLOAT_EQ (tab.getX(), expected.getX());
    EXPECT_NEAR (tab.getY(), expected.getY(), 1.0e-3);
    EXPECT_FLOAT_EQ (tab.getWidth(), w);
    EXPECT_FLOAT_EQ (tab.getHeight(), h);
    const auto fill = image.getPixelAt (static_cast<int> (expected.getX() + 3.0f * s()), static_cast<int> (expected.getY() + 11.0f * s()));
    const auto accent = getTheme().getAccentColour();
    // 217 of 255 is an opacity of about 85 %.
    EXPECT_NEAR (fill.getAlpha(), 217, 3);
    EXPECT_NEAR (fill.getRed(), accent.getRed(), 3);
    EXPECT_NEAR (fill.getGreen(), accent.getGreen(), 3);

    layer (0).visible = false;
    // tabRect is set by painting, so the change shows there after another paint, and the press
    // below then finds an empty tab.
    paint();
    EXPECT_TRUE (spectro().tabRect.isEmpty()) << "a hidden active layer has no tab";
    pressAt (expected.getCentre());
    EXPECT_FALSE (roll->press.scanMove.active) << "so it cannot be grabbed";

    layers.clear();
    addLayer (0, 1.0, kSpectralRows - 1, 0.5f);  // no bin reaches 0.6
    paint();
    // With nothing loud enough to sit above, the tab goes right below the header.
    EXPECT_FLOAT_EQ (spectro().tabRect.getY(), static_cast<float> (roll->headerHeight));
}

TEST_P (RollSpectrogramTest, PressDragAndReleaseOnTheTabMoveTheLayer)
{
    auto& a = addLayer (1, 2.0, (69 - 21) * 4);
    paint();
    const auto tab = spectro().tabRect;
    ASSERT_FALSE (tab.isEmpty());

    pressAt ({ roll->beatToX (6.0), yOf (60.0) });
    EXPECT_FALSE (roll->press.scanMove.active) << "a press on the picture goes on to the notes";
    roll->releaseAt (releasePointer ({ roll->beatToX (6.0), yOf (60.0) }, { roll->beatToX (6.0), yOf (60.0) }));

    const auto from = tab.getCentre();
    pressAt (from);
    ASSERT_TRUE (roll->press.scanMove.active);
    // The start of the layer as drawn, beat 2, which the drag is measured from.
    EXPECT_DOUBLE_EQ (roll->press.scanMove.originOffset, 2.0);
    // Three beats to the right at the same height, so the layer of beats 2 to 10 has to appear at
    // 5 to 13.
    const juce::Point<float> to (from.x + 3.0f * roll->getPixelsPerBeat(), from.y);
    roll->dragAt (releasePointer (from, to, kLeft));  // a drag record: the same fields

    // Painted before the release: the shift comes from press.scanMove, and beat 2.5 must already
    // be empty.
    const auto during = paint();
    EXPECT_EQ (at (during, 2.5, 60.0).getAlpha(), 0) << "the picture follows the mouse";
    EXPECT_EQ (at (during, 5.5, 60.0).getARGB(), kWhite);
    EXPECT_NEAR (spectro().tabRect.getCentreX(), roll->beatToX (5.0), 0.01);
    roll->releaseAt (releasePointer (from, to));
    EXPECT_FALSE (roll->press.scanMove.active);
    // The offset holds the 3 beats of the drag and not the new start at beat 5; the hint names the
    // same number.
    EXPECT_NEAR (a.audioOffsetBeats.load(), 3.0, 1.0e-3);
    EXPECT_EQ (roll->hintText, "Scan offset 3.00 b");
}

TEST_P (RollSpectrogramTest, ARealLayerUsesFineRendersWithinTheBudgetAndOnlyOfItsOwnAnalysis)
{
    auto real = std::make_shared<SpectralAnalyzer>();
    real->fftDetail = 1;
    const auto wav = sineWav (dir, "a440.wav", 440.0, 3.0);
    real->loadSource (wav.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (waitIdle (*real));
    auto& worker = real->getRenderWorker();
    ASSERT_TRUE (worker.waitIdle (60000));
    // Added before the real layer, so it becomes the active one and the real layer has to do with
    // what the active one leaves of the budget.
    addLayer (0, 8.0);  // active, synthetic
    add (real);
    addLayer (2, 16.0);
    // Analyzer and worker are waited for in turn and more than once, as either may be given new
    // work after its own wait has passed.
    const auto settle = [&]
    {
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE (waitIdle (*real, true));
            ASSERT_TRUE (worker.waitIdle (60000));
        }
    };

    // A viewport image of another analysis is ignored: the full-layer image is drawn.
    SyntheticAnalysis other (64);
    // Not the generation of the analysis on show. The ridge at 57 and the sine at 69 are an octave
    // apart, so the lit pixel tells which of the images was drawn.
    other.generation = 0;
    other.track ([] (int) { return 57.0f; });
    const ViewportRequest view { 0.0, 4.0, 75.0, 55.0, 400, 200, 1.0f };
    ASSERT_TRUE (worker.submitViewportJob (other.build(), real->takeColourRequest(), view, 1, nullptr));
    ASSERT_TRUE (worker.waitIdle (60000));
    const auto first = paint();
    EXPECT_EQ (at (first, 2.0, 57.0).getAlpha(), 0) << "the sine is at 69, the ridge of the other analysis is not drawn";
    EXPECT_GT (at (first, 2.0, 69.0).getAlpha(), 0);
    settle();

    auto same = other;
    // The ridge is still the made-up one, but with the generation of the displayed analysis its
    // image is accepted and pitch 57 lights up.
    same.generation = real->getAnalysisGeneration();
    ASSERT_TRUE (worker.submitViewportJob (same.build(), real->takeColourRequest(), view, 2, nullptr));
    ASSERT_TRUE (worker.waitIdle (60000));
    EXPECT_GT (at (paint(), 2.0, 57.0).getAlpha(), 0) << "one of the displayed analysis is";

    // The roll's own request: the view in physical pixels.
    real->clearFineDetail();
    // A paint asks for the fine render and settle() lets it finish, so the snapshot can be read
    // after that.
    paint (2.0f);
    settle();
    paint (2.0f);
    settle();
    const auto detail = real->getViewportSnapshot();
    ASSERT_NE (detail, nullptr);
    const auto area = roll->getRollContentArea();
    EXPECT_EQ (detail->view.width, static_cast<int> (std::lround (area.getWidth() * 2.0f)));
    EXPECT_EQ (detail->view.height, static_cast<int> (std::lround (area.getHeight() * 2.0f)));
    EXPECT_GT (paint (2.0f).getPixelAt (static_cast<int> (roll->beatToX (2.0) * 2.0f), static_cast<int> (yOf (69.0) * 2.0f)).getAlpha(), 0);

    // At a pixel scale where the active layer's reservation leaves less than one more view,
    // this layer falls back to its full-layer image.
    const double areaPixels = static_cast<double> (area.getWidth()) * area.getHeight();
    // At this scale one view takes more than half the budget, so two do not fit. Were the budget 8
    // unscaled views, the root would be 2 and the scale 2.5: one view takes 6.25, two take 12.5.
    // The added 0.5 keeps the scale clear of the limit when the root is a whole number.
    const auto big = static_cast<float> (std::ceil (std::sqrt (RollSpectrogram::kFinePixelBudget / 2.0 / areaPixels)) + 0.5);
    const auto fallback = paint (big);
    EXPECT_EQ (real->getViewportSnapshot(), nullptr) << "beyond the budget";
    EXPECT_GT (fallback.getPixelAt (static_cast<int> (roll->beatToX (2.0) * big), static_cast<int> (yOf (69.0) * big)).getAlpha(), 0);
}

// ---- view images ------------------------------------------------------------------------------

TEST_P (RollSpectrogramTest, ViewImagesRedrawOnEachInputTheirPixelsDependOnAndOnNothingElse)
{
    // The layers overlap from beat 4 to 8, and neither is opaque once the opacities are set, so a
    // wrong order or a blend done twice changes the bytes.
    addLayer (0, 0.0, 200, 0.7f);
    auto& second = addLayer (2, 4.0, 300, 0.9f);
    layer (0).opacity = 0.8f;
    layer (1).opacity = 0.55f;
    auto& images = spectro().viewImages;
    // A painted frame over an opaque background, the way the roll lays the layers on its grid.
    const auto frame = [this] (bool cached, float scale)
    {
        spectro().viewImages.enabled = cached;
        auto image = paint (scale, juce::Colour (0xff203040));
        spectro().viewImages.enabled = true;
        return image;
    };

    // redrawn is the number of layer images rendered by the first paint after the change; the
    // changes add up from row to row.
    struct Case { const char* what; std::function<void()> change; int redrawn; float scale = 1.0f; };
    // What moves the view or the common range redraws both images, what belongs to one layer
    // redraws one. Hiding a layer redraws nothing, but its image is gone by the time it is shown
    // again, hence the 1 there.
    const Case cases[] = {
        { "first paint", [] {}, 2 },
        { "nothing changed", [] {}, 0 },
        { "a hint and a selection change nothing drawn here", [this] { roll->hintText = "x"; roll->selectedNoteIds.insert (5); }, 0 },
        { "the second layer's opacity", [this] { layer (1).opacity = 0.3f; }, 1 },
        { "a scroll in time", [this] { roll->viewStartBeat += 1.25f; }, 2 },
        { "a horizontal zoom", [this] { roll->zoomX *= 1.5f; }, 2 },
        { "a vertical scroll", [this] { roll->scrollRows -= 3.5f; }, 2 },
        { "a vertical zoom", [this] { roll->zoomY *= 1.25f; }, 2 },
        { "the display range", [this] { spectro().scanRangeMinHz = 200.0; spectro().scanRangeMaxHz = 900.0; }, 2 },
        { "one layer's octave moves its range clip", [&second] { second.octaveShift = 1; }, 1 },
        { "the range off again", [this] { spectro().scanRangeMinHz = spectro().scanRangeMaxHz = 0.0; }, 2 },
        { "a new picture of the first layer",
          [this] { repaintFirstLayerPicture(); },
          1 },
        { "the active layer moved by its tab", [this] { roll->press.scanMove.active = true; roll->press.scanMove.moved = 1.5; }, 1 },
        { "the move ends", [this] { roll->press.scanMove = {}; }, 1 },
        { "a hidden layer", [this] { layer (1).visible = false; }, 0 },
        { "shown again", [this] { layer (1).visible = true; }, 1 },
        { "a pixel scale of 2", [] {}, 2, 2.0f },
        { "the same at 2", [] {}, 0, 2.0f },
        { "a resize", [this] { roll->setSize (roll->getWidth() - 37, roll->getHeight() - 21); }, 2 },
    };
    for (const auto& c : cases)
    {
        c.change();
        const int before = images.rendered;
        const auto cached = frame (true, c.scale);
        EXPECT_EQ (images.rendered - before, c.redrawn) << c.what;
        const int blitted = images.blitted;
        const auto again = frame (true, c.scale);
        // The second paint copies one image per visible layer to the screen, whether the change
        // had redrawn it or not.
        EXPECT_EQ (images.blitted - blitted, layer (1).visible ? 2 : 1) << c.what;
        EXPECT_TRUE (sameBytes (cached, again)) << c.what;
        EXPECT_TRUE (sameBytes (cached, frame (false, c.scale))) << c.what << ": the same pixels as a direct draw";
        // With the images rebuilt, the next case's count holds the effect of its own change alone.
        frame (true, c.scale);  // the direct draw dropped the images
    }
    EXPECT_EQ (images.layers.size(), 2u);
    layers.clear();
    frame (true, 1.0f);
    EXPECT_TRUE (images.layers.empty()) << "removed layers free their images";
}

TEST_P (RollSpectrogramTest, ViewImagesPastTheirPixelBudgetAndAtOddScalesDrawDirectly)
{
    for (int i = 0; i < 3; ++i)
        addLayer (i, 2.0 * i);
    auto& images = spectro().viewImages;
    // Scale 4 gives 4 x 4 = 16 physical pixels for each of the roll's own.
    const double perLayer = static_cast<double> (roll->getWidth()) * roll->getHeight() * 16.0;
    // Whole images that fit, at most one for each of the three layers. If one took 0.4 of the
    // budget, 1 / 0.4 = 2.5 would give 2 and the third layer would be drawn directly.
    const auto fits = static_cast<size_t> (std::min (3.0, std::floor (ScanViewImages::maxPixels / perLayer)));
    const auto at4 = paint (4.0f);
    EXPECT_EQ (images.layers.size(), fits) << "within the budget at scale 4";
    spectro().viewImages.enabled = false;
    // Layers left without an image must look the same as those with one.
    EXPECT_TRUE (sameBytes (at4, paint (4.0f)));
    spectro().viewImages.enabled = true;
    // At 1.5 a coordinate such as 3 falls on 4.5, between two pixels, so a copied image could not
    // match a direct draw. The images held so far are dropped.
    paint (1.5f);
    EXPECT_TRUE (images.layers.empty()) << "a scale that does not land on whole pixels";
}

// ---- the stack beneath the notes --------------------------------------------------------------

TEST_P (RollSpectrogramTest, StackRedrawsOnEachInputBeneathAndOfEachLayerWithTheDirectPixels)
{
    addLayer (0, 0.0, 200, 0.7f);
    auto& second = addLayer (2, 4.0, 300, 0.9f);
    addLayer (1, 9.0, 250, 0.8f);
    layer (0).opacity = 0.8f;
    layer (1).opacity = 0.55f;
    // The stack is one composed image of the background, the grid and the layers. A full paint at
    // a whole scale either redraws it, counted in drawn, or copies it, counted in reused.
    auto& stack = spectro().viewImages.stack;
    auto& images = spectro().viewImages;
    // The whole roll painted; uncached: no stack and no layer images.
    const auto frame = [this] (bool cached, float scale, juce::Image::PixelFormat format)
    {
        // The direct paint needs both caches off, or it would be compared with layer images that
        // may be wrong in the same way.
        spectro().viewImages.stack.enabled = spectro().viewImages.enabled = cached;
        juce::Image image (format, static_cast<int> (std::lround (roll->getWidth() * scale)),
                           static_cast<int> (std::lround (roll->getHeight() * scale)), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // The whole roll and not just the layers' slot, because the stack also takes in what
            // lies beneath them.
            roll->paint (g);
        }
        spectro().viewImages.stack.enabled = spectro().viewImages.enabled = true;
        return image;
    };

    struct Case
    {
        const char* what;
        std::function<void()> change;
        // True: the first paint after the change adds to drawn. False: it adds to reused.
        bool redrawn;
        float scale = 1.0f;
        juce::Image::PixelFormat format = juce::Image::ARGB;
    };
    // The rows work on one another's state. The tab is not part of the stack, so another active
    // layer redraws nothing, and an RGB target can take the same stack as an ARGB one. One
    // composed image is held at a time: going back to scale 1 redraws it, though it had been drawn
    // at 1 before.
    const Case cases[] = {
        { "first paint", [] {}, true },
        { "nothing changed", [] {}, false },
        { "a hint and a selection change nothing beneath", [this] { roll->hintText = "x"; roll->selectedNoteIds.insert (5); }, false },
        { "another active layer moves only the tab", [this] { layers.activeLayerId = layer (1).id; }, false },
        { "the time signature changes the grid beneath", [this] { roll->timeSigNumerator = 3; }, true },
        { "a flat background", [this] { roll->flatBackground = ! roll->flatBackground; }, true },
        { "the first layer's opacity", [this] { layer (0).opacity = 0.3f; }, true },
        { "the second layer's opacity", [this] { layer (1).opacity = 0.4f; }, true },
        { "the last layer's opacity", [this] { layer (2).opacity = 0.9f; }, true },
        { "a scroll in time", [this] { roll->viewStartBeat += 1.25f; }, true },
        { "a horizontal zoom", [this] { roll->zoomX *= 1.5f; }, true },
        { "a vertical scroll", [this] { roll->scrollRows -= 3.5f; }, true },
        { "a vertical zoom", [this] { roll->zoomY *= 1.25f; }, true },
        { "the display range", [this] { spectro().scanRangeMinHz = 200.0; spectro().scanRangeMaxHz = 900.0; }, true },
        { "one layer's octave moves its range clip", [&second] { second.octaveShift = 1; }, true },
        { "the range off again", [this] { spectro().scanRangeMinHz = spectro().scanRangeMaxHz = 0.0; }, true },
        { "a new picture of the first layer",
          [this] { repaintFirstLayerPicture(); },
          true },
        { "a hidden layer", [this] { layer (1).visible = false; }, true },
        { "shown again", [this] { layer (1).visible = true; }, true },
        { "a solo layer", [this] { layer (2).solo = true; }, true },
        { "no solo", [this] { layer (2).solo = false; }, true },
        { "the layers' order", [this] { std::swap (layers.layers[0], layers.layers[2]); }, true },
        { "onto an opaque window's image", [] {}, false, 1.0f, juce::Image::RGB },
        { "a pixel scale of 2", [] {}, true, 2.0f },
        { "the same at 2", [] {}, false, 2.0f },
        { "back at 1", [] {}, true },
        { "a resize", [this] { roll->setSize (roll->getWidth() - 37, roll->getHeight() - 21); }, true },
    };
    for (const auto& c : cases)
    {
        c.change();
        const int drawn = stack.drawn, reused = stack.reused;
        const auto cached = frame (true, c.scale, c.format);
        EXPECT_EQ (stack.drawn - drawn, c.redrawn ? 1 : 0) << c.what;
        EXPECT_EQ (stack.reused - reused, c.redrawn ? 0 : 1) << c.what;
        const int rendered = images.rendered;
        const auto again = frame (true, c.scale, c.format);
        // Counted from before the first paint: a redrawn stack is reused once, by the second
        // paint, and an unchanged one by both.
        EXPECT_EQ (stack.reused - reused, c.redrawn ? 1 : 2) << c.what << ": a repaint redraws nothing";
        // While the stack is reused, the layer images beneath it are not rendered either.
        EXPECT_EQ (images.rendered, rendered) << c.what;
        EXPECT_TRUE (sameBytes (cached, again)) << c.what;
        EXPECT_TRUE (sameBytes (cached, frame (false, c.scale, c.format))) << c.what << ": the same pixels as a direct paint";
        // Rebuilds the stack, so that the next case finds a valid one and its counters show just
        // its own change.
        frame (true, c.scale, c.format);  // the direct paint dropped the images
    }
    roll->clearScanLayers();
    frame (true, 1.0f, juce::Image::ARGB);
    EXPECT_FALSE (stack.composed.isValid()) << "no layer: no stack";
}

TEST_P (RollSpectrogramTest, StackStaysOutOfPartialRepaintsMovesOddScalesAndTheProbe)
{
    addLayer (0, 0.0, 200, 0.7f);
    addLayer (2, 4.0, 300, 0.9f);
    layer (1).opacity = 0.6f;
    auto& stack = spectro().viewImages.stack;
    const auto frame = [this] (bool cached, float scale, juce::Rectangle<int> clip)
    {
        // Here the stack alone is switched off; the layer images stay on in both paints.
        spectro().viewImages.stack.enabled = cached;
        juce::Image image (juce::Image::ARGB, static_cast<int> (std::lround (roll->getWidth() * scale)),
                           static_cast<int> (std::lround (roll->getHeight() * scale)), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // An empty rectangle stands for a paint without a clip.
            if (! clip.isEmpty())
                g.reduceClipRegion (clip);
            roll->paint (g);
        }
        spectro().viewImages.stack.enabled = true;
        return image;
    };
    const auto whole = juce::Rectangle<int>();
    frame (true, 1.0f, whole);
    ASSERT_EQ (stack.drawn, 1);

    // kept tells whether the composed image outlives the paint that passes it by; undo puts the
    // state back for the next case.
    struct Case { const char* what; std::function<void()> change, undo; float scale; juce::Rectangle<int> clip; bool kept; };
    // A clip or a moving layer is short-lived, so the stack is left as it is for the next full
    // paint. At scale 1.5 it is of no use and is dropped.
    const Case cases[] = {
        { "a partial repaint", [] {}, [] {}, 1.0f, { 100, 60, 150, 90 }, true },
        { "the active layer moved by its tab", [this] { roll->press.scanMove.active = true; roll->press.scanMove.moved = 1.5; },
          [this] { roll->press.scanMove = {}; }, 1.0f, whole, true },
        { "a scale off whole pixels", [] {}, [] {}, 1.5f, whole, false },
    };
    for (const auto& c : cases)
    {
        c.change();
        const int drawn = stack.drawn, reused = stack.reused;
        const auto cached = frame (true, c.scale, c.clip);
        // Neither counter may move: the paint went past the stack and drew directly.
        EXPECT_EQ (stack.drawn, drawn) << c.what;
        EXPECT_EQ (stack.reused, reused) << c.what;
        EXPECT_EQ (stack.composed.isValid(), c.kept) << c.what;
        EXPECT_TRUE (sameBytes (cached, frame (false, c.scale, c.clip))) << c.what;
        c.undo();
        // A full paint at scale 1 after each case leaves a valid stack behind, also after the one
        // that dropped it.
        frame (true, 1.0f, whole);
    }

    // The probe reads the pixel after each row.
    const int drawn = stack.drawn, reused = stack.reused;
    juce::Image probed (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    // The probe must read the image that is being painted. It needs the rows drawn there one after
    // another, which a copy of the finished stack would replace by a single step.
    roll->probe.image = &probed;
    roll->probe.point = { 200, 200 };
    roll->probe.armed = true;
    {
        juce::Graphics g (probed);
        roll->paint (g);
    }
    // Ends the probe's hold on the local image before the comparison paints into another one.
    roll->probe = {};
    EXPECT_EQ (stack.drawn, drawn);
    EXPECT_EQ (stack.reused, reused);
    EXPECT_TRUE (sameBytes (probed, frame (false, 1.0f, whole)));
}

// ---- display range ----------------------------------------------------------------------------

TEST_P (RollSpectrogramTest, DisplayRangeResultsTable)
{
    const auto key = roll->syncScaleSnapToProcessor();
    // The names come from the roll's current key, so the table does not depend on how it spells a
    // note. The numbers are the nearest pitches: 80 Hz is 39.49 and gives 39, 22050 Hz is 136.76
    // and gives 137, above the highest MIDI note.
    const auto name = [&key] (int note) { return noteNameInKey (key, note, 0); };
    const juce::String rejected = "Range not applied";
    const juce::String needs = "Needs 1 Hz <= min < max <= 22050 Hz (the source's Nyquist)";
    struct Case { const char* min; const char* max; juce::String title, text, panel; };
    // The rows share one range: a refused entry leaves the one set before, so the panel goes on
    // showing 80 to 1200 Hz until a valid row replaces it. Blanks around a number are ignored, and
    // a field of blanks counts as empty.
    const Case cases[] = {
        { " 80 ", "1200", "Scan range 80.0 Hz (" + name (39) + ") to 1200.0 Hz (" + name (86) + ")",
          "Display only - clipped on the keyboard's own pitch mapping", "80-1.20k Hz" },
        { "80", "", rejected, needs, "80-1.20k Hz" },       // one empty: unchanged
        { "", "500", rejected, needs, "80-1.20k Hz" },
        { "300", "300", rejected, needs, "80-1.20k Hz" },   // min = max
        { "100", "22051", rejected, needs, "80-1.20k Hz" }, // above the Nyquist
        { "abc", "500", rejected, needs, "80-1.20k Hz" },   // text reads as 0
        { "0.5", "500", rejected, needs, "80-1.20k Hz" },
        { "100", "22050", "Scan range 100.0 Hz (" + name (43) + ") to 22050.0 Hz (" + name (137) + ")",
          "Display only - clipped on the keyboard's own pitch mapping", "100-22.05k Hz" },  // at the Nyquist
        { "", "  ", "", "", "Full" },                       // both empty: full, no message
    };
    for (const auto& c : cases)
    {
        // Emptied for each row, or the last one, which expects no message, would see the banner of
        // the row before.
        roll->canvas.bannerTitle = roll->canvas.bannerText = {};
        spectro().applyScanDisplayRange (c.min, c.max, 22050.0);
        EXPECT_EQ (roll->canvas.bannerTitle, c.title) << c.min << " / " << c.max;
        EXPECT_EQ (roll->canvas.bannerText, c.text) << c.min << " / " << c.max;
        EXPECT_EQ (spectro().getScanDisplayRangeText(), c.panel) << c.min << " / " << c.max;
    }
    // The change to k comes at exactly 1000 Hz.
    EXPECT_EQ (formatScanHz (999.5), "999.5");
    EXPECT_EQ (formatScanHz (1000.0), "1.00k");
}

TEST_P (RollSpectrogramTest, TheRealDialogOpensWithBothFieldsFilled)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    ForgivingXErrors forgiving;
    // Asked for while the list is still empty; no window may open.
    spectro().showScanDisplayRangeDialog();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no active layer: nothing";

    addLayer (0, 0.0);
    spectro().scanRangeMinHz = 80.0;
    spectro().scanRangeMaxHz = 1200.0;
    spectro().showScanDisplayRangeDialog();
    auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Scan display range");
    EXPECT_TRUE (window->isShowing());
    EXPECT_EQ (window->getTextEditorContents ("min"), "80.0");
    EXPECT_EQ (window->getTextEditorContents ("max"), "1200.0");
    EXPECT_EQ (window->getNumButtons(), 2);
    window->getTextEditor ("max")->setText ("2000");
    // Closes the window with the result 1, as its confirming button would. The callback that
    // applies the range runs from the message loop, so it needs the pumping below. The window is
    // deleted along with it, so the pointer must not be used after that.
    window->exitModalState (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_DOUBLE_EQ (spectro().scanRangeMaxHz, 2000.0);
    EXPECT_EQ (spectro().getScanDisplayRangeText(), "80-2.00k Hz");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0) << "the window went with its callback";
}

// The values are the UI scale in percent; each test above runs once with either.
INSTANTIATE_TEST_SUITE_P (UiScales, RollSpectrogramTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq::test
