/*
 * Drives the roll's visualizer windows through opening, placing, hiding, retargeting and closing,
 * and checks the note data the roll supplies to them. The windows sit in roll->scopeWindows, and
 * the processor's captureEnabled flag is tied to that list: it is on while a window is open and
 * goes off with the last one. A window's own onClose takes effect on a later message, so those
 * tests run the message loop before looking, while the roll's direct close calls act at once.
 * Nearly all of it needs bind() first, since without a processor no window opens.
 */
#include "pianoroll/core/RollProcessorFixture.h"

#include "model/NoteSequence.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::RollProcessorTest;

TEST_F (RollProcessorTest, VisualizersCascadeUpToSixAndCloseTogether)
{
    bind();
    AppSettings::getInstance().uiScale = 100;
    const auto area = roll->getRollContentArea();
    std::vector<juce::Rectangle<int>> bounds;
    for (int i = 0; i < 6; ++i)
    {
        auto* v = roll->openVisualizer();
        ASSERT_NE (v, nullptr) << i;
        bounds.push_back (v->getBounds());
        EXPECT_TRUE (v->isScopeRunning());
        EXPECT_EQ (v->getParentComponent(), roll.get());
    }
    EXPECT_EQ (roll->openVisualizer(), nullptr) << "a seventh opens nothing";
    // The width is 420 unless the content area is too narrow; then 20 px stay free on either side.
    const int w = std::min (static_cast<int> (area.getWidth()) - 40, 420);
    // The first window is centred across the area, 30 px below its top. Later ones step 26 px
    // right and down from there, so the third is 52 px away.
    EXPECT_EQ (bounds[0], juce::Rectangle<int> (static_cast<int> (area.getX() + area.getWidth() * 0.5f) - w / 2,
                                                static_cast<int> (area.getY()) + 30, w, 220));
    EXPECT_EQ (bounds[1].getPosition() - bounds[0].getPosition(), juce::Point<int> (26, 26));
    EXPECT_EQ (bounds[2].getPosition() - bounds[0].getPosition(), juce::Point<int> (52, 52));
    EXPECT_TRUE (processor->block.meters.captureEnabled.load());

    // Takes effect at once, so the list can be checked without running the message loop.
    roll->closeAllVisualizers();
    EXPECT_TRUE (roll->scopeWindows.empty());
    EXPECT_FALSE (processor->block.meters.captureEnabled.load());
}

TEST_F (RollProcessorTest, ClosingOneOfTwoVisualizersKeepsTheCapture)
{
    bind();
    auto* a = roll->openVisualizer();
    roll->openVisualizer();
    ASSERT_NE (a, nullptr);
    // The window asks for its own closing, so it cannot be deleted inside this call. Once the loop
    // below has run, a no longer points to a window.
    a->onClose();
    EXPECT_EQ (roll->scopeWindows.size(), 2u) << "closed on a later message";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (roll->scopeWindows.size(), 1u);
    EXPECT_TRUE (processor->block.meters.captureEnabled.load());
    // The direct way to close: the scope is switched off, then removed in the same turn. It was
    // the last one, so capture ends.
    roll->scopeWindows.front()->setScopeActive (false);
    roll->closeScopeWindow (roll->scopeWindows.front().get());
    EXPECT_FALSE (processor->block.meters.captureEnabled.load());
}

TEST_F (RollProcessorTest, AVisualizerTakesTheProcessorsSampleRateAndTempo)
{
    bind();
    // Set before the window opens, because the test expects it to have the values as soon as
    // openVisualizer returns.
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->tempoBpm.store (97.0);
    auto* v = roll->openVisualizer();
    ASSERT_NE (v, nullptr);
    EXPECT_DOUBLE_EQ (v->sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ (v->bpm, 97.0);
}

// The windows are the roll's children, drawn over all the roll paints: under an in-canvas modal
// (opened from the settings menu, or File > Scan Audio's set-up) they stand aside, so the modal
// shows whole, and they come back when it closes.
TEST_F (RollProcessorTest, AVisualizerStandsAsideWhileARollModalIsOpen)
{
    bind();
    AppSettings::getInstance().uiScale = 100;
    roll->setSize (1400, 850);
    test::TempFolder dir ("tq-visualizer-modal-");
    const auto wav = test::sineWav (dir, "chord.wav", 220.0, 6.0, 8000.0);
    const auto paint = [this]
    {
        // A software image lets the pixels be read back, and painting the entire component draws
        // the child windows as well as the roll.
        juce::Image image (juce::Image::RGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintEntireComponent (g, false);
        return image;
    };
    // Pixels inside the box that differ between two pictures.
    const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> box)
    {
        int n = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                // The sum over the three colours is compared with 24 before anything is added to
                // n, so a pixel counts as 1 or 0. A difference of 8 in each colour makes 24 and is
                // ignored; 25 counts.
                n += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                             + std::abs (p.getBlue() - q.getBlue()) > 24 ? 1 : 0;
            }
        return n;
    };

    struct Case
    {
        const char* name;
        std::function<void()> open, close;
    };
    const Case cases[] = {
        { "User Preferences", [this] { roll->preferencesOpen = true; }, [this] { roll->closePreferences(); } },
        { "Scan Audio set-up", [this, &wav] { roll->openInlineNumberEditor (wav.getFullPathName()); },
          [this] { roll->addSectionAsScanLayer (false); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        // The reference picture, taken before there is a window that could cover the modal.
        const auto modalAlone = paint();
        auto* v = roll->openVisualizer();
        ASSERT_NE (v, nullptr);
        const auto box = v->getBounds();
        // The paint that finds the modal open hides the window, which asks for its place again.
        paint();
        // A second paint is needed, because the one before may still show the window it is about
        // to hide.
        const auto modalAndVisualizer = paint();
        // Fewer than one pixel in a hundred may differ: for a box of 420 by 220 that is less than
        // 924.
        EXPECT_LT (differing (modalAlone, modalAndVisualizer, box), box.getWidth() * box.getHeight() / 100)
            << "the visualizer covers the modal";
        EXPECT_FALSE (v->isVisible());

        c.close();
        // With the list empty, the next window opens at the first place of the cascade again, so
        // box still fits it.
        roll->closeAllVisualizers();
        // The second reference shows the roll with neither modal nor window.
        const auto plain = paint();
        v = roll->openVisualizer();
        ASSERT_NE (v, nullptr);
        // The other order: now the window is there before the modal. The paint between open and
        // close gives the roll the chance to hide it.
        c.open();
        paint();
        c.close();
        const auto shownAgain = paint();
        EXPECT_TRUE (v->isVisible());
        // Being visible is not enough, the window must also be drawn: more than a quarter of the
        // box has to differ from the plain roll.
        EXPECT_GT (differing (plain, shownAgain, box), box.getWidth() * box.getHeight() / 4) << "it shows again";
        roll->closeAllVisualizers();
    }
}

TEST_F (RollProcessorTest, NoVisualizerWithoutAProcessor)
{
    // bind() is left out on purpose here, so the roll has no processor.
    EXPECT_EQ (roll->openVisualizer(), nullptr);
}

TEST_F (RollProcessorTest, VisualizerFeeds)
{
    bind();
    auto& seq = processor->mainSequence;
    const int a = seq.addNote (57, 1.0, 1.0);
    const int b = seq.addNote (60, 2.0, 1.0);
    const int ghost = seq.addNote (64, 1.5, 1.0);
    seq.setNoteGhostById (ghost, true);
    // The notes went straight into the sequence, so the roll's cache has to be brought up to date
    // before the lookups.
    roll->refreshNoteCache();

    // The pair is the note's id and its pitch, both -1 when there is no note.
    EXPECT_EQ (roll->visualizerSelectedNote(), std::make_pair (-1, -1));
    roll->selectedNoteIds = { b };
    EXPECT_EQ (roll->visualizerSelectedNote(), std::make_pair (b, 60));
    // The focused note wins over the selected one.
    roll->focusedNoteId = a;
    EXPECT_EQ (roll->visualizerSelectedNote(), std::make_pair (a, 57));

    // onsets of (a, b]: a note starting exactly at b counts, one at a does not; ghosts never
    const auto hits = roll->visualizerOnsets (1.0, 2.0);
    // Of the three notes, a starts at 1.0 and falls outside, and the ghost at 1.5 is left out,
    // which leaves b. With the start excluded and the end included, adjoining ranges count an
    // onset once.
    ASSERT_EQ (hits.size(), 1u);
    EXPECT_DOUBLE_EQ (hits[0].startBeat, 2.0);
    EXPECT_FLOAT_EQ (hits[0].velocity, 100.0f / 127.0f);

    // Pitch 57 is an octave below 69, which is 440 Hz, hence 220. An unknown id gives 0.
    EXPECT_NEAR (roll->visualizerNoteFrequency (a), 220.0f, 0.01f);
    EXPECT_EQ (roll->visualizerNoteFrequency (12345), 0.0f);

    // a focused note is tracked by a new window
    auto* v = roll->openVisualizer();
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->trackedNoteId, a);
    EXPECT_NEAR (v->trackedFrequency, 220.0f, 0.01f);
}

// The scope key: six open at most, the seventh press points the newest at the selection;
// Shift with it closes them all.
TEST_F (RollProcessorTest, TheScopeKeyOpensRetargetsAndClosesVisualizers)
{
    bind();
    const int id = processor->mainSequence.addNote (69, 0.0, 1.0);
    roll->refreshNoteCache();
    const juce::KeyPress o ('O', juce::ModifierKeys(), 'o');
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (roll->keyPressed (o));
    // All six opened with nothing selected, so none of them had a note to follow yet.
    ASSERT_EQ (roll->scopeWindows.size(), 6u);
    roll->selectedNoteIds = { id };
    // The key still counts as handled, although it opens no window this time.
    EXPECT_TRUE (roll->keyPressed (o));
    EXPECT_EQ (roll->scopeWindows.size(), 6u);
    // The newest window is at the back of the list. The list holds the base type, so a cast is
    // needed to reach the tracked note.
    auto* newest = dynamic_cast<Oscilloscope*> (roll->scopeWindows.back().get());
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (newest->trackedNoteId, id);
    EXPECT_NEAR (newest->trackedFrequency, 440.0f, 0.01f);

    // Closes them at once, without the message loop, and ends the capture.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('O', juce::ModifierKeys::shiftModifier, 'O')));
    EXPECT_TRUE (roll->scopeWindows.empty());
    EXPECT_FALSE (processor->block.meters.captureEnabled.load());
}

} // namespace
} // namespace tq
