// The Recording (MPE) modal in every window size the standalone allows, at UI scales 100 % and
// 125 %: its smallest window, the default 1400 x 850 and large ones. In the editor painted whole
// the card lies inside the roll with its lower border and the Done button on the picture,
// nothing of the editor drawn over them once the editor's tick has run (the mixer, open at a
// first start, covers a small window's card until the tick puts it under the modal), and Done
// closes it where it is drawn.

#include "EditorFixture.h"

#include "editor/header/HeaderTestSupport.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <optional>

namespace tq
{
namespace
{

struct WindowSize
{
    int width, height, scalePercent;
};

class RecordingModalWindows : public test::SteppedEditorTest, public ::testing::WithParamInterface<WindowSize>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SteppedEditorTest::SetUp();
        if (GetParam().width > 1600 || GetParam().height > 1000)
            pin.emplace (platform::PinnedScreen { GetParam().width, GetParam().height + 40 });
    }

    static int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    std::optional<platform::ScopedPinnedScreen> pin;
    test::ForgivingXErrors forgiving;

public:
    static std::string paramName (const ::testing::TestParamInfo<WindowSize>& info)
    {
        return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "At"
               + std::to_string (info.param.scalePercent);
    }
};

TEST_P (RecordingModalWindows, TheCardIsWholeAndDoneCloses)
{
    const auto size = GetParam();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->outputModeChosen.store (true);
    auto& settings = AppSettings::getInstance();
    settings.pluginContext = false;
    settings.uiScale = size.scalePercent;
    processor->editorW = size.width;
    processor->editorH = size.height;
    auto& e = openSteppedEditor();
    e.setSize (size.width, size.height);
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (size.width, size.height)) << "the standalone allows this window";
    auto& roll = e.roll;
    roll.showMpeRecordModal();
    e.runTick();  // the tick puts the floating panels under the modal

    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    for (int i = 0; i < 2; ++i)  // the first paint measures the card
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        e.paintEntireComponent (g, false);
    }
    juce::Image alone (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
    {
        juce::Graphics g (alone);
        roll.paintEntireComponent (g, false);
    }

    const auto* panels = RollRecordingPanels::of (roll);
    ASSERT_NE (panels, nullptr);
    const auto& L = panels->mpe;
    const auto inside = roll.getLocalBounds().toFloat().reduced (4.0f).expanded (0.01f);
    ASSERT_TRUE (inside.contains (L.card)) << L.card.toString() << " in a roll of " << roll.getLocalBounds().toString();
    ASSERT_TRUE (L.card.contains (L.doneRect)) << L.doneRect.toString();
    const auto origin = roll.getPosition();
    ASSERT_TRUE (e.getLocalBounds().contains (L.card.toNearestInt().translated (origin.x, origin.y)));

    // Along the card's lower edge and across Done, the editor painted whole shows what the roll
    // draws: nothing of the editor covers them.
    const auto covered = [&] (juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += distance (image.getPixelAt (x + origin.x, y + origin.y), alone.getPixelAt (x, y)) > 24 ? 1 : 0;
        return n;
    };
    const auto card = L.card.toNearestInt();
    EXPECT_EQ (covered ({ card.getX(), card.getBottom() - 6, card.getWidth(), 8 }), 0) << "the card's lower edge";
    EXPECT_EQ (covered (L.doneRect.toNearestInt()), 0) << "the Done button";

    // The lower border is drawn: across the card it stands out from the dimmed roll below it.
    const auto backdrop = alone.getPixelAt (2, roll.getHeight() - 2);
    int border = 0, columns = 0;
    for (int x = card.getX() + 12; x < card.getRight() - 12; x += 7, ++columns)
    {
        bool found = false;
        for (int y = card.getBottom() - 3; y <= card.getBottom() + 1; ++y)
            found = found || distance (alone.getPixelAt (x, y), backdrop) > 20;
        border += found ? 1 : 0;
    }
    EXPECT_EQ (border, columns) << "columns of the card with its lower border on the picture";
    const auto done = L.doneRect.toNearestInt();
    EXPECT_GT (distance (alone.getPixelAt (done.getCentreX(), done.getBottom() - 2), backdrop), 60) << "Done down to its lower edge";

    const auto at = L.doneRect.getCentre();
    roll.mouseDown (test::mouseAt (roll, at));
    roll.mouseUp (test::mouseAt (roll, at));
    EXPECT_FALSE (roll.mpeRecordOpen) << "Done closes the modal";
}

INSTANTIATE_TEST_SUITE_P (
    Windows, RecordingModalWindows,
    ::testing::Values (WindowSize { 600, 400, 100 }, WindowSize { 750, 500, 125 }, WindowSize { 1400, 850, 100 },
                       WindowSize { 1400, 850, 125 }, WindowSize { 1920, 1080, 100 }, WindowSize { 1920, 1080, 125 },
                       WindowSize { 2560, 1440, 100 }, WindowSize { 2560, 1440, 125 }),
    RecordingModalWindows::paramName);

} // namespace
} // namespace tq
