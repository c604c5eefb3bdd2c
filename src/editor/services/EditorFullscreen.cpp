// The standalone program's borderless fullscreen and the display limits of the editor.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/core/EditorSizing.h"
#include "editor/services/DisplayLimits.h"

#include <algorithm>

namespace tq
{
namespace
{

// Reads the displays afresh on each call, so a monitor plugged in or removed meanwhile is taken
// into account. Gives nullopt when the window lies outside all of them.
std::optional<DisplayAreas> displayOf (juce::Component& window)
{
    return displayOverlappingMost (currentDisplays(), window.getScreenBounds());
}

// Raises the maximums of a constrainer so that the area (plus 64) fits; minimums stay, at one
// pixel at least (a window's constrainer may have none, and the limits want one).
void growLimitsFor (juce::ComponentBoundsConstrainer& c, juce::Rectangle<int> area)
{
    const int minW = std::max (1, c.getMinimumWidth()), minH = std::max (1, c.getMinimumHeight());
    // For a 1920 wide area and an old maximum of 1600 this gives 1984. The minW term keeps the
    // maximum from falling below the minimum.
    const int maxW = std::max ({ c.getMaximumWidth(), area.getWidth() + 64, minW });
    const int maxH = std::max ({ c.getMaximumHeight(), area.getHeight() + 64, minH });
    c.setSizeLimits (minW, minH, maxW, maxH);
}

} // namespace

juce::Rectangle<int> TonquillAudioProcessorEditor::getAllDisplaysArea()
{
    return getDisplayUnion();
}

int TonquillAudioProcessorEditor::getMaxEditorWidth()
{
    return maxEditorWidthFor (getAllDisplaysArea());
}

int TonquillAudioProcessorEditor::getMaxEditorHeight()
{
    return maxEditorHeightFor (getAllDisplaysArea());
}

// Takes one of three paths. Out of fullscreen it enters; in fullscreen with a window that no
// longer covers its display it enters again; otherwise it leaves and restores the window.
void TonquillAudioProcessorEditor::toggleFullscreen()
{
    if (! isStandalone())
        return;
    auto* window = getTopLevelComponent();
    if (window == nullptr)
        return;
    auto& fs = services.fullscreen;
    auto* resizable = dynamic_cast<juce::ResizableWindow*> (window);
    auto* document = dynamic_cast<juce::DocumentWindow*> (window);
    auto* topLevel = dynamic_cast<juce::TopLevelWindow*> (window);
    const auto display = displayOf (*window);

    if (! fullscreen)
    {
        // On re-entry the window still has its shrunken fullscreen bounds, which must not replace
        // the ones saved from the normal window.
        if (! fs.reentry)
            fs.savedWindowBounds = window->getBounds();
        const auto area = display.has_value() ? display->total : getAllDisplaysArea();
        if (auto* c = getConstrainer())
        {
            // The limits have to grow before setBounds(): a 1920 wide display asks for 1922
            // pixels, which an older, smaller maximum would cut.
            growLimitsFor (*c, area);
            setResizeLimits (c->getMinimumWidth(), c->getMinimumHeight(), c->getMaximumWidth(), c->getMaximumHeight());
        }
        if (resizable != nullptr)
            if (auto* c = resizable->getConstrainer())
                growLimitsFor (*c, area);
        if (topLevel != nullptr)
            topLevel->setUsingNativeTitleBar (false);
        if (resizable != nullptr)
        {
            fs.savedResizable = resizable->isResizable();
            resizable->setResizable (false, false);
        }
        setResizable (true, false);
        if (document != nullptr)
        {
            fs.savedTitleBarHeight = document->getTitleBarHeight();
            document->setTitleBarHeight (0);
        }
        const auto target = fullscreenBoundsFor (area);
        window->setBounds (target);
        // Set before resized(), so that a layout asking for the state gets the new one.
        fullscreen = true;
        resized();
        fullscreenButton.repaint();

        // Some window managers keep such bounds inside the work area: then the window takes the
        // window manager's own fullscreen state.
        oneShots.after (250, [e = this]
        {
            // The user may have left fullscreen during the 250 ms.
            if (! e->fullscreen)
                return;
            auto* w = dynamic_cast<juce::ResizableWindow*> (e->getTopLevelComponent());
            const auto d = w != nullptr ? displayOf (*w) : std::nullopt;
            // On a 1920 x 1080 display a window narrower than 1880 or lower than 1040 counts as
            // held back.
            if (w != nullptr && d.has_value() && fullscreenNoLongerCovers (w->getBounds(), d->total))
            {
                // Remembered for two reasons: leaving must undo setFullScreen(), and the re-entry
                // test below is skipped while the window manager holds the state.
                e->services.fullscreen.usedWindowManagerState = true;
                w->setFullScreen (true);
            }
        });
        return;
    }

    if (display.has_value() && ! fs.usedWindowManagerState && fullscreenNoLongerCovers (window->getBounds(), display->total))
    {
        // Clearing the flag sends the nested call down the entering path, so it recurses only
        // once.
        fullscreen = false;
        fs.reentry = true;
        toggleFullscreen();
        fs.reentry = false;
        return;
    }

    fullscreen = false;
    // The window manager's state is dropped before the frame and bounds are restored.
    if (fs.usedWindowManagerState && resizable != nullptr)
        resizable->setFullScreen (false);
    fs.usedWindowManagerState = false;
    if (document != nullptr)
        document->setTitleBarHeight (fs.savedTitleBarHeight);
    if (resizable != nullptr)
        resizable->setResizable (fs.savedResizable, false);
    setResizable (true, true);
    if (topLevel != nullptr)
        topLevel->setUsingNativeTitleBar (true);

    // Leaving uses the user area, which excludes taskbars and docks, where entering used the total
    // area.
    const auto area = display.has_value() ? display->user : getAllDisplaysArea();
    // If the saved bounds do not fit a 1366 x 728 area, the window becomes 1246 x 608, centred.
    const auto bounds = windowBoundsAfterFullscreen (fs.savedWindowBounds, area);
    window->setBounds (bounds);
    // Checks the bounds again one message later, since they may have changed after the switch of
    // title bar. The SafePointer covers a window deleted in the meantime.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (window), bounds]
    {
        if (auto* w = safe.getComponent(); w != nullptr && w->getBounds() != bounds)
            w->setBounds (bounds);
    });
    fullscreenButton.repaint();
}

} // namespace tq
