// The "Scan Audio" modal: its size and controls at UI scales 1 and 2 in the standalone
// application and in a plug-in, the overview of a sox file (a late result dropped, an
// unreadable file's hint), section presses, drags and the double-click through the roll's
// handlers, what Scan, Cancel and a press outside add, and the modal opened over the settings
// modals it is drawn above.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/paint/RollScanBoxes.h"
#include "processor/scan/ScanTestFiles.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class RollScanModalTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        savedPluginScale = AppSettings::getInstance().uiScalePlugin;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->scanLayers.clear();
        RollProcessorTest::TearDown();
        AppSettings::getInstance().uiScalePlugin = savedPluginScale;
    }

    void make (juce::AudioProcessor::WrapperType type, int scale)
    {
        makeProcessor (type);
        bind();
        roll->setSize (1600, 1200);
        auto& s = AppSettings::getInstance();
        s.uiScale = scale;
        s.uiScalePlugin = scale;
    }

    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    }

    // Opens the modal on the file and waits for its overview.
    void openAndRead (const juce::File& f)
    {
        roll->openInlineNumberEditor (f.getFullPathName());
        ASSERT_TRUE (pumpUntil ([&] { return roll->scanWaveform.durationSeconds > 0.0 || roll->scanWaveform.readFailed; }));
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->drawScanConfirmModal (g);
        return image;
    }

    void press (juce::Point<float> at)
    {
        roll->mouseDown (rollMouseEvent (*roll, at.x, at.y));
    }
    void drag (juce::Point<float> at) { roll->mouseDrag (rollMouseEvent (*roll, at.x, at.y)); }
    void release (juce::Point<float> at) { roll->mouseUp (rollMouseEvent (*roll, at.x, at.y)); }

    juce::Point<float> atTime (double t) const
    {
        const auto& box = roll->scanModalHits.waveform;
        return { box.getX() + static_cast<float> (t / roll->scanWaveform.durationSeconds) * box.getWidth(), box.getCentreY() };
    }

    TempFolder dir { "tq-scanmodal-" };
    int savedPluginScale = -1;
};

TEST_F (RollScanModalTest, SizeAndControlsFollowScaleAndBuild)
{
    const auto wav = sineWav (dir, "groove_96bpm.wav", 220.0, 1.0, 8000.0);
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        int scale;
        float height;
        bool tempoSwitch;
    };
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_Standalone, 100, 338.0f + 44.0f * 5, true },
                           Case { juce::AudioProcessor::wrapperType_Standalone, 200, (338.0f + 44.0f * 5) * 2, true },
                           Case { juce::AudioProcessor::wrapperType_VST3, 100, 338.0f + 44.0f * 4, false },
                           Case { juce::AudioProcessor::wrapperType_VST3, 200, (338.0f + 44.0f * 4) * 2, false } })
    {
        make (c.type, c.scale);
        const float s = c.scale / 100.0f;
        roll->openInlineNumberEditor (wav.getFullPathName());
        const auto image = paint();
        const auto& h = roll->scanModalHits;
        EXPECT_EQ (h.modal.getWidth(), 720.0f * s);
        EXPECT_EQ (h.modal.getHeight(), c.height);
        EXPECT_EQ (h.modal.getCentre().roundToInt(), roll->getLocalBounds().getCentre());
        EXPECT_EQ (h.tempoSwitch.isEmpty(), ! c.tempoSwitch);
        EXPECT_EQ (h.scan.getWidth(), 110.0f * s);
        EXPECT_EQ (h.channels[0].getWidth(), 76.0f * s);
        EXPECT_EQ (h.details[5].getRight(), h.modal.getRight() - 46.0f * s);
        EXPECT_EQ (h.scan.getBottom(), h.modal.getBottom() - 22.0f * s);
        // the dim over the roll, the Scan button in the accent
        EXPECT_GT (image.getPixelAt (2, 2).getAlpha(), 0xa0);
        const auto scanPixel = image.getPixelAt (static_cast<int> (h.scan.getX() + 6.0f * s), static_cast<int> (h.scan.getCentreY()));
        EXPECT_GT (scanPixel.getAlpha(), 0xf0);
        EXPECT_EQ (roll->scanTempoEditor->getText(), "96");
        EXPECT_TRUE (roll->inlineEntry.scanMatchProjectTempo);
        roll->addSectionAsScanLayer (false);
    }
}

TEST_F (RollScanModalTest, TheOverviewOfASoxFileAndALateResultDropped)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto first = dir.child ("first.wav");
    const auto second = dir.child ("voice take.wav");
    ASSERT_TRUE (soxSynth (first, 8000.0, 1, {}, { "synth", "30", "sine", "300" }));
    ASSERT_TRUE (soxSynth (second, 8000.0, 2, {}, { "synth", "2", "sine", "440", "vol", "0.5" }));
    roll->openInlineNumberEditor (first.getFullPathName());
    openAndRead (second);  // the first file's read is still running or its result is late
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    const auto& w = roll->scanWaveform;
    EXPECT_NEAR (w.durationSeconds, 2.0, 0.01);
    ASSERT_EQ (w.peaks.size(), 600u);
    const float loudest = *std::max_element (w.peaks.begin(), w.peaks.end());
    EXPECT_GT (loudest, 0.4f);
    EXPECT_LT (loudest, 0.6f);
    EXPECT_EQ (w.sectionStart, 0.0);
    EXPECT_EQ (w.sectionEnd, w.durationSeconds);
    EXPECT_TRUE (roll->scanTempoEditor->getText().isEmpty());
    EXPECT_FALSE (roll->inlineEntry.scanMatchProjectTempo);
}

TEST_F (RollScanModalTest, AnUnreadableFileGetsTheHintAndScanStillAddsIt)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto junk = dir.child ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("not audio at all"));
    openAndRead (junk);
    EXPECT_TRUE (roll->scanWaveform.readFailed);
    paint();
    EXPECT_TRUE (roll->scanModalHits.waveform.contains (roll->scanModalHits.waveform.getCentre()));
    press (roll->scanModalHits.waveform.getCentre());  // nothing to drag
    EXPECT_EQ (roll->scanWaveform.sectionDrag, 0);
    press (roll->scanModalHits.scan.getCentre());
    EXPECT_FALSE (roll->scanConfirmOpen);
    ASSERT_EQ (processor->scanLayers.layers.size(), 1u);
    EXPECT_EQ (processor->scanLayers.layers[0].name, "junk.wav");
    auto* a = roll->getActiveSpectralAnalyzer();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->sectionStart, -1.0);
    ASSERT_TRUE (waitIdle (*a));
    EXPECT_TRUE (a->hasFailed());
}

// What is no sound file (a pipe, a link to an endless device, a folder, an empty file) is
// refused with its reason before anything reads it: no set-up, no layer, no failure box.
TEST_F (RollScanModalTest, SpecialFilesAreRefusedWithTheirReason)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto folder = dir.child ("folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const std::pair<juce::File, juce::String> cases[] = {
        { makeNamedPipe (dir.get(), "pipe.wav"), "not a regular file" },
        { makeLinkToZeroDevice (dir.get(), "zero.wav"), "not a regular file" },
        { makeLinkTo (dir.get(), "random.wav", "/dev/urandom"), "not a regular file" },
        { folder, "not a regular file" },
        { makeSparseFile (dir.get(), "empty.wav", 0), "empty file" },
    };
    for (const auto& [file, reason] : cases)
    {
        ASSERT_NE (file, juce::File()) << reason;
        SCOPED_TRACE (file.getFileName());
        roll->openInlineNumberEditor (file.getFullPathName());
        EXPECT_FALSE (roll->scanConfirmOpen);
        EXPECT_EQ (roll->hintText, "Could not read " + file.getFileName() + ": " + reason);
        EXPECT_EQ (roll->inlineEntry.pendingScanFile, juce::String());
    }
    EXPECT_TRUE (processor->scanLayers.layers.empty());
    EXPECT_EQ (roll->activeAnalyzer, nullptr);
}

// A failed scan's box stays clear of the scan panel that is drawn over the roll, at a roll
// wide enough for both side by side and at narrower ones where the centre lies under the panel.
TEST_F (RollScanModalTest, TheFailureBoxIsNotHiddenByTheScanPanel)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto junk = dir.child ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("not audio at all"));
    openAndRead (junk);
    paint();  // places the modal's buttons
    press (roll->scanModalHits.scan.getCentre());
    auto* a = roll->getActiveSpectralAnalyzer();
    ASSERT_NE (a, nullptr);
    ASSERT_TRUE (waitIdle (*a));
    ASSERT_TRUE (a->hasFailed());

    bool coveredAtTheCentre = false;
    for (const auto size : { juce::Point<int> (1600, 1200), juce::Point<int> (1100, 760), juce::Point<int> (900, 640) })
    {
        SCOPED_TRACE (size.toString());
        roll->setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
        for (int pass = 0; pass < 2; ++pass)  // the second paint knows where the panel went
        {
            juce::Graphics g (image);
            roll->paint (g);
        }
        const auto panel = roll->scanPanelRect;
        ASSERT_FALSE (panel.isEmpty());
        const auto box = juce::Rectangle<float> (kScanFailureBoxWidth, kScanFailureBoxHeight)
                             .withCentre (scanBoxCentre (roll->getRollContentArea(), panel, kScanFailureBoxWidth, kScanFailureBoxHeight));
        EXPECT_FALSE (box.intersects (panel)) << box.toString() << " under " << panel.toString();
        EXPECT_TRUE (roll->getRollContentArea().contains (box)) << box.toString();
        coveredAtTheCentre = coveredAtTheCentre
                             || juce::Rectangle<float> (kScanFailureBoxWidth, kScanFailureBoxHeight)
                                    .withCentre (roll->getRollContentArea().getCentre())
                                    .intersects (panel);
        // The message's light red is drawn there, not covered.
        int red = 0;
        for (int y = static_cast<int> (box.getY()); y < static_cast<int> (box.getBottom()); ++y)
            for (int x = static_cast<int> (box.getX()); x < static_cast<int> (box.getRight()); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                red += p.getRed() > 200 && p.getGreen() < 190 && p.getBlue() < 190 ? 1 : 0;
            }
        EXPECT_GT (red, 20);
    }
    EXPECT_TRUE (coveredAtTheCentre) << "no size put the box's old place under the panel";
}

TEST_F (RollScanModalTest, SectionPressesDragsAndDoubleClick)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto wav = sineWav (dir, "long.wav", 220.0, 30.0, 4000.0);
    openAndRead (wav);
    paint();
    auto& w = roll->scanWaveform;
    const auto& box = roll->scanModalHits.waveform;

    // a press right of the section's middle moves the end there, dragging goes on with it
    w.sectionStart = 5.0;
    w.sectionEnd = 6.0;
    press (atTime (20.0));
    EXPECT_EQ (w.sectionDrag, 2);
    EXPECT_NEAR (w.sectionEnd, 20.0, 0.1);
    drag ({ box.getX() - 50.0f, box.getCentreY() });
    EXPECT_NEAR (w.sectionEnd, 5.1, 1.0e-9) << "never closer than 0.1 s to the start";
    release ({ 0.0f, 0.0f });
    EXPECT_EQ (w.sectionDrag, 0);

    // a press at the far left moves the start to 0
    w.sectionStart = 10.0;
    w.sectionEnd = 20.0;
    press ({ box.getX() + 0.5f, box.getCentreY() });
    EXPECT_EQ (w.sectionDrag, 1);
    EXPECT_NEAR (w.sectionStart, 0.0, 0.06);
    release ({ 0.0f, 0.0f });

    // the middle of a 10 s section dragged far right stops at 20..30
    w.sectionStart = 10.0;
    w.sectionEnd = 20.0;
    press (atTime (15.0));
    EXPECT_EQ (w.sectionDrag, 3);
    drag ({ box.getRight() + 300.0f, box.getCentreY() });
    EXPECT_DOUBLE_EQ (w.sectionStart, 20.0);
    EXPECT_DOUBLE_EQ (w.sectionEnd, 30.0);
    release ({ 0.0f, 0.0f });

    // the handles: within 9 px
    press ({ atTime (20.0).x + 8.0f, box.getCentreY() });
    EXPECT_EQ (w.sectionDrag, 1);
    release ({ 0.0f, 0.0f });

    roll->mouseDoubleClick (rollMouseEvent (*roll, box.getCentreX(), box.getCentreY()));
    EXPECT_EQ (w.sectionStart, 0.0);
    EXPECT_EQ (w.sectionEnd, w.durationSeconds);
}

TEST_F (RollScanModalTest, ScanCancelAndOutside)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto wav = sineWav (dir, "take.wav", 220.0, 60.0, 4000.0);
    auto& list = processor->scanLayers;

    // without a layer "Replace active" is disabled; a press keeps "New layer"
    openAndRead (wav);
    paint();
    press (roll->scanModalHits.replaceActive.getCentre());
    EXPECT_TRUE (roll->inlineEntry.scanAddAsNewLayer);
    press (roll->scanModalHits.channels[2].getCentre());
    press (roll->scanModalHits.details[3].getCentre());
    EXPECT_EQ (roll->inlineEntry.scanChannel, 2);
    EXPECT_EQ (roll->inlineEntry.scanDetail, 2);
    press (roll->scanModalHits.cancel.getCentre());
    EXPECT_FALSE (roll->scanConfirmOpen);
    EXPECT_TRUE (list.layers.empty());

    openAndRead (wav);
    paint();
    press ({ 2.0f, 2.0f });
    EXPECT_FALSE (roll->scanConfirmOpen) << "a press outside closes";
    EXPECT_TRUE (list.layers.empty());

    // Scan with a trimmed section, a typed BPM matched to the standalone transport
    openAndRead (wav);
    paint();
    auto& w = roll->scanWaveform;
    w.sectionStart = 12.5;
    w.sectionEnd = 48.0;
    roll->scanTempoEditor->setText ("100", false);
    press (roll->scanModalHits.tempoSwitch.getCentre());
    EXPECT_TRUE (roll->inlineEntry.scanMatchProjectTempo);
    press (roll->scanModalHits.scan.getCentre());
    ASSERT_EQ (list.layers.size(), 1u);
    EXPECT_EQ (list.layers[0].name, "take.wav [0:12.5-0:48.0]");
    auto* a = roll->getActiveSpectralAnalyzer();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->sectionStart, 12.5);
    EXPECT_EQ (a->audioBpm, 100.0);
    EXPECT_EQ (processor->tempoBpm.load(), 100.0);
    EXPECT_EQ (roll->scanTempoEditor, nullptr);

    // a section within 0.01 s of the ends counts as the whole file; the detail starts at the layer's
    a->fftDetail = 1;
    openAndRead (wav);
    EXPECT_EQ (roll->inlineEntry.scanDetail, 1);
    w.sectionStart = 0.005;
    w.sectionEnd = w.durationSeconds - 0.005;
    roll->addSectionAsScanLayer (true);
    ASSERT_EQ (list.layers.size(), 2u);
    EXPECT_EQ (list.layers[1].name, "take.wav");
    EXPECT_EQ (roll->getActiveSpectralAnalyzer()->sectionStart, -1.0);
    for (auto& layer : list.layers)
        waitIdle (*dynamic_cast<SpectralAnalyzer*> (layer.analyzer.get()));
}

// File > Scan Audio while a modal opened from the settings menu is still open: the set-up is
// drawn over it, so its Scan button takes the press; the modal under it stays open.
TEST_F (RollScanModalTest, TheSetUpDrawnOverASettingsModalTakesItsPresses)
{
    make (juce::AudioProcessor::wrapperType_Standalone, 100);
    const auto wav = sineWav (dir, "chord.wav", 220.0, 6.0, 8000.0);
    auto& list = processor->scanLayers;
    const std::pair<const char*, bool PianoRollEditor::*> under[] = {
        { "User Preferences", &PianoRollEditor::preferencesOpen },
        { "Camera Settings", &PianoRollEditor::cameraModalOpen },
        { "AI connect", &PianoRollEditor::aiConnectOpen },
    };
    for (const auto& [name, flag] : under)
    {
        SCOPED_TRACE (name);
        roll.get()->*flag = true;
        openAndRead (wav);
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll->paintEntireComponent (g, false);
        }
        const auto scan = roll->scanModalHits.scan;
        ASSERT_FALSE (scan.isEmpty());
        // the Scan button is what shows there: the set-up is on top
        const auto shown = image.getPixelAt (static_cast<int> (scan.getX() + 6.0f), static_cast<int> (scan.getCentreY()));
        EXPECT_GT (shown.getGreen(), shown.getRed() + 60);

        const auto before = list.layers.size();
        press (scan.getCentre());
        EXPECT_FALSE (roll->scanConfirmOpen) << "the press went to the modal under the set-up";
        EXPECT_EQ (list.layers.size(), before + 1);
        EXPECT_TRUE (roll.get()->*flag) << "the modal under it stays";
        roll.get()->*flag = false;
    }
    for (auto& layer : list.layers)
        waitIdle (*dynamic_cast<SpectralAnalyzer*> (layer.analyzer.get()));
}

TEST_F (RollScanModalTest, APlugInNeverChangesTheTempo)
{
    make (juce::AudioProcessor::wrapperType_VST3, 100);
    const auto wav = sineWav (dir, "loop_140bpm.wav", 220.0, 1.0, 8000.0);
    processor->tempoBpm.store (90.0);
    openAndRead (wav);
    EXPECT_TRUE (roll->inlineEntry.scanMatchProjectTempo);
    roll->addSectionAsScanLayer (true);
    EXPECT_EQ (processor->tempoBpm.load(), 90.0);
    auto* a = roll->getActiveSpectralAnalyzer();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->audioBpm, 140.0);
    ASSERT_TRUE (waitIdle (*a));
    EXPECT_EQ (a->getProjectTempo(), 90.0);
}

} // namespace
} // namespace tq::test
