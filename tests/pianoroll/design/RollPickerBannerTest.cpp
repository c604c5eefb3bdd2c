// Note Design opened on notes with the default design ("Change Design..."): the banner saying so
// is shown in a place of its own, and every preset's name is drawn whole beside it.

#include "pianoroll/modals/settings/SettingsModalFixture.h"

#include "pianoroll/design/RollColourPicker.h"

namespace tq::test
{
namespace
{

constexpr juce::uint32 kBannerPlate = 0xFF0E1220;  // the banner's opaque plate
constexpr juce::uint32 kBannerTitle = 0xFFCBD5E1;

class RollPickerBannerTest : public SettingsModalTest
{
protected:
    RollColourPicker& picker() { return *roll->colourPickerFeature; }
};

TEST_F (RollPickerBannerTest, PresetNamesAreWholeWithTheBannerShown)
{
    const int note = addNote (60, 1.0, 1.0);
    roll->selectedNoteIds = { note };
    for (const int scale : { 100, 125, 200 })
    {
        SCOPED_TRACE (scale);
        setScale (scale);
        roll->setSize (1400, 900);
        roll->commandHooks.openNoteColourPicker (roll->getNoteColourPickerStart (note));
        picker().tab = kPickerTabColour;
        roll->autoColor = true;
        paintSlot (PaintSlot::colorPicker);
        const auto image = paintSlot (PaintSlot::colorPicker);
        const auto& h = picker().hits;
        const float s = static_cast<float> (scale) / 100.0f;

        // Each preset's name box is in view and carries none of the banner's plate.
        juce::RectangleList<int> cells;
        for (size_t i = 0; i < h.quickCells.size(); ++i)
        {
            const auto cell = h.quickCells[i];
            SCOPED_TRACE (pickerQuickPairs()[i].name);
            ASSERT_FALSE (cell.isEmpty());
            EXPECT_TRUE (h.content.contains (cell)) << "the preset row is in view";
            // inside the rounded corners, where the veiled panel shows
            const auto box = cell.withTrimmedBottom (8.0f * s).reduced (5.0f * s).toNearestInt();
            cells.add (cell.toNearestInt());
            int plate = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    plate += image.getPixelAt (x, y).getARGB() == kBannerPlate ? 1 : 0;
            EXPECT_EQ (plate, 0) << "the banner lies over the name";
        }

        // The banner's title is drawn below the colour area (beside it is the hex text, in the
        // same colour), outside every preset.
        int title = 0, titleInCells = 0;
        const auto panel = h.panel.toNearestInt();
        for (int y = juce::roundToInt (h.square.getBottom()) + 1; y < panel.getBottom(); ++y)
            for (int x = panel.getX(); x < panel.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() == kBannerTitle)
                {
                    ++title;
                    titleInCells += cells.containsPoint ({ x, y }) ? 1 : 0;
                }
        EXPECT_GT (title, 20) << "the banner is shown";
        EXPECT_EQ (titleInCells, 0);
        picker().closeColourPicker();
    }
}

} // namespace
} // namespace tq::test
