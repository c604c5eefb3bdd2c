// What the MIDI tab says of "Multi-channel" against what the export writes: imported notes keep
// no channel of their own, so the notes of a file on channels 3 and 12 and of a 16-channel file
// come out rotated over the Multi-channel range 1-8, a channel per sounding note, as the tab
// says (read back by mido).

#include "editor/files/SketchFileFixture.h"
#include "pianoroll/core/RollMouseEvents.h"

#include "pianoroll/modals/RollExportModal.h"
#include "pianoroll/modals/RollExportTexts.h"
#include "support/PythonWith.h"
#include "support/TestSupport.h"
#include "support/ToolRun.h"

#include <set>

namespace tq::test
{
namespace
{

class MultiChannelExportText : public SketchFileTest
{
protected:
    void SetUp() override
    {
        SketchFileTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedFormat = s.exportMidiFormat;
        savedRange = s.exportMidiRange;
        s.exportMidiRange = kExportAll;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.exportMidiFormat = savedFormat;
        s.exportMidiRange = savedRange;
        SketchFileTest::TearDown();
    }

    // Export > MIDI with the "Multi-channel" row pressed, then the file chosen.
    juce::File exportMultiChannel (const juce::String& name)
    {
        auto& roll = editor->roll;
        roll.exportModalOpen = true;
        roll.exportModalTab = kExportTabMidi;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll.paintSlots[PaintSlot::exportModal](g);
        }
        const auto row = roll.exportModal.controls[static_cast<size_t> (kExportFormatRow0 + 4)].getCentre();
        roll.mouseDown (rollMouseEvent (roll, row.x, row.y));
        roll.mouseUp (rollMouseEvent (roll, row.x, row.y));
        EXPECT_EQ (roll.resolveExportMidiFormat(), 4);
        roll.exportModalOpen = false;
        const auto target = folder.getChildFile (name);
        editor->onExportMidiChosen (target);
        return target;
    }

    int savedFormat = -1, savedRange = 0;
};

// The channels of the note-ons of a MIDI file as mido reads them.
std::set<int> noteChannels (const juce::String& python, const juce::File& midi)
{
    bool ok = false;
    const auto out = runTool ({ python, testDataFile ("processor/read_midi.py").getFullPathName(), midi.getFullPathName() }, &ok);
    EXPECT_TRUE (ok) << "mido could not read " << midi.getFullPathName();
    std::set<int> channels;
    for (const auto& line : juce::StringArray::fromLines (out))
    {
        const auto parts = juce::StringArray::fromTokens (line, " ", "");
        if (parts.size() == 5 && parts[1] == "note_on" && parts[4].getIntValue() > 0)
            channels.insert (parts[2].getIntValue());
    }
    return channels;
}

TEST_F (MultiChannelExportText, TheTabSaysWhichChannelsTheNotesComeOutOn)
{
    const auto python = findPythonWith ("mido");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";
    const int low = processor->multiChLo.load(), high = processor->multiChHi.load();
    ASSERT_EQ (low, 1);
    ASSERT_EQ (high, 8);

    // Nothing promises a channel kept; the note under the formats names the range.
    EXPECT_FALSE (exportFormatDescription (4).containsIgnoreCase ("keeps its channel"));
    EXPECT_TRUE (exportFormatDescription (4).containsIgnoreCase ("range"));
    const auto note = exportMultiChannelNote (low, high);
    EXPECT_TRUE (note.contains ("over channels 1-8")) << note;

    struct Case
    {
        const char* name;
        std::set<int> source, written;
    };
    // (two_parts sounds four notes at once at most: its chord of two and a line of two)
    for (const auto& c : { Case { "two_parts", { 3, 12 }, { 1, 2, 3, 4 } },
                           Case { "sixteen_channels", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 },
                                  { 1, 2, 3, 4, 5, 6, 7, 8 } } })
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (juce::String (c.name) + ".mid");
        bool ok = false;
        runTool ({ python, testDataFile ("files/make_midi.py").getFullPathName(), c.name, file.getFullPathName() }, &ok);
        ASSERT_TRUE (ok);
        ASSERT_EQ (noteChannels (python, file), c.source);

        editor->onImportSketchChosen (file);
        const auto written = noteChannels (python, exportMultiChannel (juce::String (c.name) + "-out.mid"));
        EXPECT_EQ (written, c.written);
        for (const int ch : written)
        {
            EXPECT_GE (ch, low);
            EXPECT_LE (ch, high);
        }
    }
    EXPECT_TRUE (warnings.empty());
}

} // namespace
} // namespace tq::test
