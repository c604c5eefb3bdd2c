// The keyboard column of a sketch that uses Tuning Snap: as wide, with its labels as whole, as
// in the session where the snap was switched on, however the state came back.

#include "SketchFileFixture.h"

#include "app/UiStyle.h"
#include "editor/core/TextCutRecorder.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "tuning/TuningLibrary.h"

namespace tq::test
{
namespace
{

// note names in tuning texts put note 60 at C5
constexpr int kGSharp6 = 80, kASharp6 = 82;

class SketchTuningKeys : public SketchFileTest
{
protected:
    PianoRollEditor& roll() { return editor->roll; }

    static int fiveLimitMajor()
    {
        const auto list = TuningLibrary::buildCombinedList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == "5-Limit Major")
                return static_cast<int> (i);
        return -1;
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            editor->runTick();
        roll().scrollRows = 127.0f - 90.0f;  // A#6 and F#6 in view
    }

    // The snap switched on (or off) with a click on the Tuning Snap modal's switch row.
    void clickSnapSwitch()
    {
        auto& r = roll();
        r.tuningSnapOpen = true;
        r.oldTuningNoteCount = r.countNotesOnOldTuning();
        juce::Image image (juce::Image::ARGB, r.getWidth(), r.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            r.paintSlots[PaintSlot::tuningSnapModal](g);
        }
        click (r, r.tuningSnapUi.layout.snapRow.getCentre());
        r.tuningSnapOpen = false;
    }

    // The column painted; the labels it drew short are kept in `cutLabels`.
    juce::Image keysColumn()
    {
        auto& r = roll();
        juce::Image image (juce::Image::ARGB, r.getWidth(), r.getHeight(), true, juce::SoftwareImageType());
        {
            TextCutRecorder recorder;
            juce::Graphics g (image);
            r.drawPianoKeys (g);
            cutLabels = recorder.cuts;
            labelsSeen = recorder.textsSeen;
        }
        return image.getClippedImage ({ 0, 0, r.keyboardWidth + 1, r.getHeight() });
    }

    // No label of the column is drawn squeezed, cut or clipped.
    void expectLabelsWhole()
    {
        keysColumn();
        EXPECT_GT (labelsSeen, 12) << "a labelled octave or more in view";
        for (const auto& cut : cutLabels)
            ADD_FAILURE() << "\"" << cut.text << "\" drawn " << cut.how << ": " << cut.needed << " px in a "
                          << cut.box.getWidth() << " px box";
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // The A#6 and G#6 rows' labels keep their octave and ratio and their font: not shortened,
    // and fitted without shrinking the type; and no label of the column is drawn short.
    void expectASharp6Whole()
    {
        auto& r = roll();
        ASSERT_TRUE (r.isTuningLabelMode());
        const auto& settings = AppSettings::getInstance();
        const auto font = makeSairaSemiBoldFont (std::min ((r.getRowHeight() - 1.0f) / settings.getUiScale(), 12.0f));
        const float kw = static_cast<float> (r.keyboardWidth);
        const float box = std::max (12.0f, settings.realisticPianoKeys ? std::floor (kw * 0.74f) - 4.0f : kw - 4.0f);
        for (const auto& [note, name] : { std::pair { kASharp6, "A#6  " }, std::pair { kGSharp6, "G#6  " } })
        {
            const auto label = r.getPianoKeyLabel (note, r.getTuningLabelRoot());
            EXPECT_TRUE (label.startsWith (name)) << label;
            const float width = font.getStringWidthFloat (label);
            EXPECT_LE (width, 1.1f * box) << label << " would lose its octave";
            EXPECT_LE (width * 0.55f, box) << label << " would be drawn in a smaller font";
        }
        expectLabelsWhole();
    }

    // The session where the snap is switched on: its column, and the sketch saved.
    void liveSession()
    {
        roll().tuneSnapIdx = fiveLimitMajor();
        ASSERT_GE (roll().tuneSnapIdx, 0);
        roll().tuneRootSrc = 1;  // the scale key's root
        settle();
        narrowWidth = roll().keyboardWidth;
        clickSnapSwitch();
        ASSERT_TRUE (roll().tuneSnapOn);
        settle();
        liveWidth = roll().keyboardWidth;
        liveKeys = keysColumn();
        expectASharp6Whole();
        saved = folder.getChildFile ("Tuned.tq");
        editor->onSaveSketchAsChosen (saved);
        processor->getStateInformation (state);
    }

    juce::File saved;
    juce::MemoryBlock state;
    int narrowWidth = 0, liveWidth = 0;
    juce::Image liveKeys;
    std::vector<TextCut> cutLabels;
    int labelsSeen = 0;
};

TEST_F (SketchTuningKeys, TheColumnFollowsTheSnapHoweverItCameBack)
{
    liveSession();
    ASSERT_GT (liveWidth, narrowWidth) << "the switch widens the column for the ratios";

    struct Case
    {
        const char* how;
        std::function<void()> bringBack;
    };
    const std::vector<Case> cases {
        { "FILE > Open Sketch > Everything after a restart",
          [this]
          {
              freshEditor (juce::AudioProcessor::wrapperType_Standalone);
              editor->openSketchFile (saved);
              auto* d = dynamic_cast<SketchOpenDialog*> (editor->sketchOpenDialog.get());
              ASSERT_NE (d, nullptr);
              click (*d, d->getChoiceBounds (0).getCentre());
          } },
        { "Undo of an edit after the reopen (the snap is no part of the undo step)",
          [this]
          {
              freshEditor (juce::AudioProcessor::wrapperType_Standalone);
              editor->openSketchFile (saved);
              auto* d = dynamic_cast<SketchOpenDialog*> (editor->sketchOpenDialog.get());
              ASSERT_NE (d, nullptr);
              click (*d, d->getChoiceBounds (0).getCentre());
              settle();
              processor->mainSequence.pushUndo();
              processor->mainSequence.addNote (50, 6.0, 1.0);
              auto& undo = editor->undoButton;
              ASSERT_FALSE (undo.getLocalBounds().isEmpty());
              ASSERT_TRUE (processor->mainSequence.canUndo());
              undo.mouseUp (mouseAt (undo, undo.getLocalBounds().toFloat().getCentre()));
              ASSERT_TRUE (processor->mainSequence.canRedo()) << "the edit was undone";
          } },
        { "the host's state recall",
          [this]
          {
              freshEditor (juce::AudioProcessor::wrapperType_Standalone);
              settle();
              processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        c.bringBack();
        settle();
        ASSERT_TRUE (roll().tuneSnapOn);
        EXPECT_EQ (roll().keyboardWidth, liveWidth);
        expectASharp6Whole();
        EXPECT_TRUE (samePixels (keysColumn(), liveKeys)) << "the column reads as in the live session";

        clickSnapSwitch();
        ASSERT_FALSE (roll().tuneSnapOn);
        EXPECT_EQ (roll().keyboardWidth, narrowWidth) << "switched off, the column narrows again";
    }
}

} // namespace
} // namespace tq::test
