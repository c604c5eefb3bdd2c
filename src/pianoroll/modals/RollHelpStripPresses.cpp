// Presses inside the open help strip: documentation, the shortcut sheet, close, tabs, the
// startup switch, the light/dark theme, trackpad tips, the compatibility renderer and UI scale.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ProductWebAddress.h"
#include "app/Theme.h"
#include "app/UiScaleScreenLimit.h"
#include "app/WindowDisplays.h"
#include "pianoroll/modals/settings/RollWindowScale.h"
#include "ui/RollColours.h"

namespace tq
{

bool PianoRollEditor::pressHelpStrip (const RollPointer& p)
{
    if (! helpStripOpen || ! pressIn (helpStripRect, p))
        return false;
    auto& h = bandPress.helpStrip;
    auto& settings = AppSettings::getInstance();

    if (pressIn (h.docsRect, p))
    {
        if (const auto page = productWebPage ("/docs"); page.isEmpty())
            showHint (kNoProductWebAddressHint, kNoProductWebAddressHintMs);
        else if (h.openPage)
            h.openPage (juce::URL (page));
        return true;
    }
    if (pressIn (h.shortcutsRect, p))
    {
        helpStripOpen = false;
        shortcutOverlayOpen = true;
        shortcutSheet.keyEditorOpen = false;
        shortcutSheet.statusText = {};
        shortcutScrollbar.offset = 0.0f;
        repaint();
        return true;
    }
    if (pressIn (h.closeRect, p))
    {
        helpStripOpen = false;
        repaint();
        return true;
    }
    for (size_t i = 0; i < h.tabRects.size(); ++i)
        if (pressIn (h.tabRects[i], p))
        {
            RollHelpStripState::currentTab() = static_cast<int> (i);
            repaint();
            return true;
        }
    if (pressIn (h.showOnStartupRect, p))
    {
        settings.set (&AppSettings::showQuickStartOnOpen, ! settings.showQuickStartOnOpen);
        quickStartOnOpen = settings.showQuickStartOnOpen;
        repaint();
        return true;
    }
    if (pressIn (h.themeRect, p))
    {
        auto& theme = getTheme();
        const int skin = perceivedBrightness (theme.getBackgroundColour()) < 0.5f ? 1 : 0;
        copySkinToCustom (theme, skin);
        theme.setSkinIndex (skin);
        repaint();
        if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
            top->repaint();
        return true;
    }
    if (pressIn (h.trackpadRect, p))
    {
        h.trackpad = ! h.trackpad;
        repaint();
        return true;
    }
    if (pressIn (h.laggyRect, p))
    {
        h.rendererOptionsOpen = ! h.rendererOptionsOpen;
        repaint();
        return true;
    }
    if (pressIn (h.rendererRect, p))
    {
        // One rendering engine exists here: only the setting (and the grid cache it feeds) changes.
        settings.set (&AppSettings::useSoftwareRenderer, ! settings.useSoftwareRenderer);
        repaint();
        return true;
    }
    for (size_t i = 0; i < h.scaleRects.size(); ++i)
        if (pressIn (h.scaleRects[i], p))
        {
            setUiScaleFromHelpStrip (kHelpStripScales[i]);
            return true;
        }
    return true;
}

void PianoRollEditor::setUiScaleFromHelpStrip (int percent)
{
    auto& settings = AppSettings::getInstance();
    auto* top = getTopLevelComponent();
    const bool onScreen = top != nullptr && top->isOnDesktop();
    const auto display = onScreen ? windowDisplayForRect (top->getScreenBounds()) : std::nullopt;
    // The standalone's screen may hold less than the scale asked for: it acts as the largest it holds.
    if (display.has_value() && ! isPluginBuild())
        uiScaleScreenLimit() = largestUiScaleFor (display->userArea);

    const int old = settings.getUiScalePercent();
    if (juce::jlimit (75, 200, percent) != old)
        settings.setUiScalePercent (percent);
    const int now = settings.getUiScalePercent();
    if (now < juce::jlimit (75, 200, percent))
    {
        // The status line hides under the panels that hold the scale buttons: the banner shows.
        const juce::String holder = isPluginBuild() ? "window" : "screen";
        const juce::String why = juce::String (percent) + "% needs a larger " + holder;
        showHint (why, 2500);
        showBanner (why, "Shown at " + juce::String (now) + "%, the largest this " + holder + " holds");
    }
    if (now == old)
    {
        repaint();
        return;
    }
    ++uiScaleChoices();
    updateHeaderLayout();
    {
        const float n = static_cast<float> (now) / 100.0f;
        const int minW = juce::roundToInt (600.0f * n), minH = juce::roundToInt (400.0f * n);
        auto* window = dynamic_cast<juce::ResizableWindow*> (this);
        if (window == nullptr)
            window = findParentComponentOfClass<juce::ResizableWindow>();
        if (window != nullptr)
            window->setResizeLimits (minW, minH, std::max (2000, 2 * minW), std::max (1200, 2 * minH));
    }
    sizeWindowForUiScale (*this);
    repaint();
}

namespace
{
// Sizes the roll's owner to w x h within the scale's limits (the smallest size only, for a size
// the user gave) and, frame included, the usable area of the window's display: centred on it,
// or kept where the window lies.
void fitWindow (PianoRollEditor& roll, int w, int hgt, bool centred)
{
    auto* top = roll.getTopLevelComponent();
    const bool onScreen = top != nullptr && top->isOnDesktop();
    const auto display = onScreen ? windowDisplayForRect (top->getScreenBounds()) : std::nullopt;
    const int now = AppSettings::getInstance().getUiScalePercent();
    const float n = static_cast<float> (now) / 100.0f;
    const int minW = juce::roundToInt (600.0f * n), minH = juce::roundToInt (400.0f * n);

    // A plug-in window belongs to its host; the standalone window follows the scale.
    const bool managed = roll.isPluginBuild() || (roll.commandHooks.isWindowManaged && roll.commandHooks.isWindowManaged())
                         || (roll.isFullscreen && roll.isFullscreen());
    if (auto* parent = roll.getParentComponent(); parent != nullptr && ! managed)
    {
        const int maxW = centred ? std::max (2000, 2 * minW) : w, maxH = centred ? std::max (1200, 2 * minH) : hgt;
        w = std::max (minW, std::min (w, maxW));
        hgt = std::max (minH, std::min (hgt, maxH));
        juce::Rectangle<int> kept;
        if (display.has_value())
        {
            juce::BorderSize<int> frame;
            if (auto* peer = top->getPeer())
                if (const auto known = peer->getFrameSizeIfPresent())
                    frame = *known;
            const int extraW = top->getWidth() - parent->getWidth(), extraH = top->getHeight() - parent->getHeight();
            const auto area = display->userArea;
            const auto room = frame.subtractedFrom (area);
            auto wanted = juce::Rectangle<int> (std::min (w + extraW, room.getWidth()), std::min (hgt + extraH, room.getHeight()));
            wanted = centred ? wanted.withCentre (room.getCentre()) : wanted.withPosition (top->getScreenPosition());
            kept = boundsKeptInside (wanted, frame, area, minW + extraW, minH + extraH);
            w = kept.getWidth() - extraW;
            hgt = kept.getHeight() - extraH;
        }
        parent->setSize (w, hgt);
        parent->resized();
        parent->repaint();
        if (display.has_value() && top != parent && top->getScreenPosition() != kept.getPosition())
            top->setTopLeftPosition (kept.getPosition());
    }
    else if (parent != nullptr)
    {
        // A window of the host's (or full screen) keeps its size; its header and panels take the
        // scale now, not at the next resize.
        parent->resized();
        parent->repaint();
    }
}
} // namespace

void sizeWindowForUiScale (PianoRollEditor& roll)
{
    // One size for a scale on a screen, whatever the scale before: the first editor's size at
    // the scale, centred on the display.
    const float n = static_cast<float> (AppSettings::getInstance().getUiScalePercent()) / 100.0f;
    fitWindow (roll, juce::roundToInt (static_cast<float> (kFirstEditorWidth) * n),
               juce::roundToInt (static_cast<float> (kFirstEditorHeight) * n), true);
}

void fitSavedWindowSize (PianoRollEditor& roll, int width, int height)
{
    fitWindow (roll, width, height, false);
}

} // namespace tq
