// The file dialog that Open Sketch shows (the framework's own, where the platform has none) at
// UI scales of 175 % and 200 % on screens of 1920 x 1080 and 2560 x 1440: on the screen it is
// drawn at the scale (its title's letters, the list's rows), it lies inside the screen, and its
// buttons inside it.

#include "editor/core/EditorFixture.h"

#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/GlyphInk.h"
#include "support/SettleUntil.h"

#include <optional>
#include <string>
#include <vector>

namespace tq::test
{
namespace
{

// One run of the test: a screen size in pixels and the UI scale in percent, which the body divides
// by 100, so 175 becomes a factor of 1.75.
struct ChooserCase
{
    int width, height, scalePercent;
};

// Depth first in child order: a child is tested before its own children, and the first match ends
// the search. The component passed in is not tested itself, and nullptr means nothing below it has
// the type.
template <typename T>
T* findDescendant (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* deeper = findDescendant<T> (*child))
            return deeper;
    }
    return nullptr;
}

// Appends to the caller's list without clearing it. Only a text button's own visible flag counts,
// and the walk goes on below hidden components too.
void collectButtons (juce::Component& c, std::vector<juce::Button*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->isVisible())
            out.push_back (b);
        collectButtons (*child, out);
    }
}

class FileChooserScale : public EditorTest, public ::testing::WithParamInterface<ChooserCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        // The skip returns from here before the base set-up, but GoogleTest still calls TearDown,
        // where resetting an empty pin does nothing.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the platform's own file dialog is shown";
        EditorTest::SetUp();
        const auto c = GetParam();
        // The screen is pinned before the processor and the editor exist, so the windows opened
        // later meet the case's size.
        pin.emplace (platform::PinnedScreen { c.width, c.height, 0.0, 0.0 });
        auto& s = AppSettings::getInstance();
        s.pluginContext = false;
        s.uiScale = c.scalePercent;
        s.uiScaleChosen = true;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    }
    void TearDown() override
    {
        // The base tears down first, while the pinned screen is still in force.
        EditorTest::TearDown();
        pin.reset();
    }
    std::optional<platform::ScopedPinnedScreen> pin;
};

TEST_P (FileChooserScale, OpenSketchDialogIsDrawnAtTheUiScaleInsideTheScreen)
{
    ForgivingXErrors forgiving;
    const auto c = GetParam();
    const float s = static_cast<float> (c.scalePercent) / 100.0f;
    auto& e = openEditor();
    e.openSketch();

    // Index 0 is the frontmost modal component. The cast gives nullptr both for no modal component
    // and for one of another type.
    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr) << "no file dialog shown";
    auto* window = box->getTopLevelComponent();
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto onScreen = peer->getBounds();
    const juce::Rectangle<int> screen (0, 0, c.width, c.height);
    EXPECT_TRUE (screen.contains (onScreen)) << onScreen.toString().toStdString();
    // The peer's height is in screen units and the window's is unscaled, so their ratio is the
    // scale in effect: 400 units shown 700 high give 1.75.
    const float k = static_cast<float> (onScreen.getHeight()) / static_cast<float> (window->getHeight());
    EXPECT_NEAR (k, s, 0.02f) << "the dialog is drawn at " << k;

    // Every button whole inside the window.
    std::vector<juce::Button*> buttons;
    collectButtons (*box, buttons);
    // Without this, the loop below would pass with no button found.
    ASSERT_GE (buttons.size(), 2u);
    for (auto* b : buttons)
        EXPECT_TRUE (window->getLocalBounds().contains (window->getLocalArea (b, b->getLocalBounds())))
            << b->getButtonText().toStdString();
    auto* list = findDescendant<juce::ListBox> (*box);
    ASSERT_NE (list, nullptr);
    // The least row height grows with the scale: 35 pixels at 175 %, 40 at 200 %.
    EXPECT_GE (static_cast<float> (list->getRowHeight()) * k, 20.0f * s) << "rows on the screen";

    // The title as the screen shows it: its letters' ink as tall as the scale makes them.
    auto* browser = findDescendant<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, k);
    // The snapshot is taken at scale k, so the browser's top edge is multiplied by k to mark the
    // title's strip in image pixels.
    const int headerBottom = juce::roundToInt (static_cast<float> (window->getLocalArea (browser, browser->getLocalBounds()).getY()) * k);
    const auto background = image.getPixelAt (2, 2);
    const auto ink = inkBounds (image, { 0, 0, image.getWidth(), headerBottom }, background, 60);
    ASSERT_FALSE (ink.isEmpty()) << "no title drawn";
    // Ink is counted in whole pixels, so 175 % needs at least 18 (above 17.5) and 200 % needs 20.
    EXPECT_GE (static_cast<float> (ink.getHeight()), 10.0f * s) << "the title is drawn at " << ink.getHeight() << " pixels";

    box->exitModalState (0);
    // The pointer turns null if the dialog is deleted, so the wait ends on deletion or on hiding,
    // whichever comes first.
    settleUntil ([box = juce::Component::SafePointer<juce::Component> (box)] { return box == nullptr || ! box->isShowing(); }, 2000);
}

INSTANTIATE_TEST_SUITE_P (Screens, FileChooserScale,
                          ::testing::Values (ChooserCase { 1920, 1080, 175 }, ChooserCase { 1920, 1080, 200 },
                                             ChooserCase { 2560, 1440, 175 }, ChooserCase { 2560, 1440, 200 }),
                          [] (const auto& info) {
                              // Gives names such as 1920x1080at175, because GoogleTest accepts
                              // only letters, digits and underscores here.
                              return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "at"
                                     + std::to_string (info.param.scalePercent);
                          });

} // namespace
} // namespace tq::test
