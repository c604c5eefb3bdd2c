#pragma once

// The layout table's fixture: a standalone editor as large as a pinned screen holds, at the
// case's UI scale, and the presses and text checks its tests share.

#include "editor/core/EditorFixture.h"
#include "editor/core/ScreenCases.h"
#include "editor/core/TextCutRecorder.h"

#include "app/AppSettings.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/PaintToImage.h"

#include <optional>
#include <tuple>

namespace tq::test
{

inline juce::MouseEvent pressOn (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             at, now, 1, false);
}

// The editor in a window of its own as the standalone shows it, its top left at `at`.
inline void showAsTheStandalone (juce::DocumentWindow& window, juce::Component& e, juce::Point<int> at)
{
    window.setUsingNativeTitleBar (true);
    window.setResizable (true, false);
    window.setContentNonOwned (&e, true);
    window.setTopLeftPosition (at.x, at.y);
    window.setVisible (true);
}

// A press and release where the user would click, in the editor's coordinates, given to the
// component found there.
inline juce::Component* clickOn (juce::Component& e, juce::Point<int> at)
{
    auto* hit = e.getComponentAt (at);
    if (hit == nullptr)
        return nullptr;
    const auto local = hit->getLocalPoint (&e, at.toFloat());
    hit->mouseDown (pressOn (*hit, local));
    hit->mouseUp (pressOn (*hit, local));
    return hit;
}

// Every text the recorder saw drawn at 11 px times the scale its surface is shown at or more:
// the smallest print the interface uses at 100 %, grown with the scale. `onPixels`: its font's
// height on the target's pixels, for a surface drawn at `scale`; else in the drawing's units,
// which hold the UI scale before the zoom of a panel shown smaller where the roll holds it only so.
inline void expectNoTextUnderTheFloor (const TextCutRecorder& recorder, const juce::String& where, bool onPixels = false, float scale = 0.0f)
{
    const float floor = 11.0f * (scale > 0.0f ? scale : AppSettings::getInstance().getUiScale()) - 0.05f;
    for (const auto& d : recorder.drawn)
    {
        const float height = onPixels ? d.pixelHeight : d.fontHeight;
        if (d.text.trim().isNotEmpty() && height < floor)
            ADD_FAILURE() << where << ": \"" << d.text << "\" " << height << " high, under " << floor;
    }
}

// No two texts the recorder saw drawn lie over each other (their lines' boxes, less `slack`
// around, meet nowhere). The boxes are in the drawing component's own coordinates: for a
// surface one component paints.
inline void expectNoTextOverText (const TextCutRecorder& recorder, const juce::String& where, float slack = 1.0f)
{
    for (size_t i = 0; i < recorder.drawn.size(); ++i)
        for (size_t j = i + 1; j < recorder.drawn.size(); ++j)
        {
            const auto& a = recorder.drawn[i];
            const auto& b = recorder.drawn[j];
            if (a.text.trim().isNotEmpty() && b.text.trim().isNotEmpty() && a.lines.reduced (slack).intersects (b.lines.reduced (slack)))
                ADD_FAILURE() << where << ": \"" << a.text << "\" " << a.lines.toString() << " over \"" << b.text << "\" "
                              << b.lines.toString();
        }
}

class LayoutAtEveryScale : public SteppedEditorTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SteppedEditorTest::SetUp();
        const auto c = GetParam();
        pin.emplace (platform::PinnedScreen { c.width, c.height, 0.0, 0.0 });
        auto& s = AppSettings::getInstance();
        s.pluginContext = false;
        s.uiScale = c.scalePercent;
        s.uiScaleChosen = true;
        s.showStatusHints = true;
        s.pillCalloutDismissed = true;
        s.showSynthQuickStart = false;
        savedPanels = { s.mixerPanelOpen, s.mixerPanelX, s.mixerPanelY, s.showQuickStartOnOpen };
        s.mixerPanelOpen = false;
        s.showQuickStartOnOpen = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->editorW = c.width - 2;
        processor->editorH = c.height - 25;
        processor->outputModeChosen.store (true);
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        std::tie (s.mixerPanelOpen, s.mixerPanelX, s.mixerPanelY, s.showQuickStartOnOpen) = savedPanels;
        SteppedEditorTest::TearDown();
    }

    TonquillAudioProcessorEditor& open()
    {
        auto& e = openEditor();
        e.stopTicking();
        e.setVisible (true);  // hit tests find visible components only
        settle (e);
        return e;
    }

    void settle (TonquillAudioProcessorEditor& e)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        paintToImage (e);
        e.updateStatusBar();
    }

    static juce::Component* clickAt (TonquillAudioProcessorEditor& e, juce::Point<int> at) { return clickOn (e, at); }

    // The point of a component's rectangle, in the editor's coordinates.
    static juce::Point<int> inEditor (TonquillAudioProcessorEditor& e, juce::Component& c, juce::Point<float> local)
    {
        return e.getLocalPoint (&c, local).roundToInt();
    }

    // The surface inside the roll and clear of the status line.
    void expectInsideTheRoll (TonquillAudioProcessorEditor& e, juce::Component& c, const juce::String& what)
    {
        auto& roll = e.roll;
        const auto shown = roll.getLocalArea (&c, c.getLocalBounds());
        EXPECT_TRUE (roll.getLocalBounds().contains (shown)) << what << " " << shown.toString() << " leaves the roll "
                                                             << roll.getLocalBounds().toString();
        EXPECT_GE (shown.getY(), roll.toolbarH) << what << " " << shown.toString() << " covers the tool row";
        if (e.statusBar.isVisible())
        {
            EXPECT_FALSE (e.statusBar.getBounds().intersects (shown + roll.getPosition()))
                << "the status line " << e.statusBar.getBounds().toString() << " over " << what << " " << shown.toString();
        }
    }

    void exportModalAtTheScale (bool low);

    std::optional<platform::ScopedPinnedScreen> pin;
    ForgivingXErrors forgiving;
    std::tuple<bool, int, int, bool> savedPanels;

public:
    static std::string paramName (const ::testing::TestParamInfo<ScreenCase>& info) { return screenCaseName (info); }
};

} // namespace tq::test
