/*
 * Builds the floating windows, draws a title strip above the component they carry, and keeps the
 * window size in step with the UI scale and a plug-in's own size rule. One layout routine computes
 * the strip's button rectangles, and both painting and mouse hit tests read them. A press is noted
 * on mouse down and acted on at release, mostly through callbacks the owner sets. The pin and
 * space states live in AppSettings and are read again at each layout and paint. A timer polls the
 * scale, while the constrainer separately corrects proposed outer bounds by taking the strip off,
 * asking the inner rule and adding the strip back.
 */
#include "hosting/FloatWindows.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "hosting/HostedEditorLayout.h"
#include "hosting/PluginBreadcrumbs.h"
#include "platform/NativeWindowOps.h"

namespace tq
{

int scaledFloatTitleHeight() { return floatTitleHeightFor (AppSettings::getInstance().getUiScale()); }

// ---- windows ---------------------------------------------------------------------------------

FloatingPanelWindow::FloatingPanelWindow (const juce::String& title, int buttons, bool keepAbove, std::function<void()> close)
    : juce::DocumentWindow (title, juce::Colour (0xff0a0e1au), buttons, false), onClose (std::move (close))
{
    setUsingNativeTitleBar (true);
    // Set before the window is on the desktop: the framework then asks for the keep-above state.
    setAlwaysOnTop (keepAbove);
    // The base constructor was told not to go on the desktop, so the window gets there only here,
    // once the title bar and keep-above choices can shape the native window.
    addToDesktop (getDesktopWindowStyleFlags());
    setWantsKeyboardFocus (false);
}

FloatingPanelWindow::~FloatingPanelWindow()
{
    // Dropped before the base classes tear the window down, so nothing during that teardown can
    // call back into the owner.
    onClose = nullptr;
}

// The window neither hides nor deletes itself; whatever closing means is up to the callback, and
// without one the button does nothing.
void FloatingPanelWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

DetachedSynthWindow::DetachedSynthWindow (const juce::String& name, std::function<void()> close)
    : FloatingPanelWindow (name + " - Tonquill", juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                           AppSettings::getInstance().detachedSynthOnTop, std::move (close))
{
    setResizable (true, false);
}

GenFloatWindow::GenFloatWindow (const juce::String& name, std::function<void()> close)
    : FloatingPanelWindow (name + juce::String::fromUTF8 (" \xe2\x80\x94 MIDI GEN"),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true, std::move (close))
{
}

// Acts on the native window directly, so it needs a peer. A window not yet on the desktop is left
// as it is and the request is not remembered.
void setFloatWindowKeepAbove (juce::Component& window, bool above)
{
    if (auto* peer = window.getPeer())
        platform::setKeepAbove (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()), above);
}

// ---- content host ------------------------------------------------------------------------------

FloatContentHost::FloatContentHost() = default;

FloatContentHost::~FloatContentHost() { stopTimer(); }

std::unique_ptr<FloatContentHost> makeFloatContentHost()
{
    auto host = std::make_unique<FloatContentHost>();
    // Seeded with the same 75..200 clamp checkScaleChange uses, and before the timer starts. With
    // the default of 100 left in place, a start at 150 percent would look like a change on the
    // first tick and make the window 16 pixels taller.
    host->lastScalePercent = juce::jlimit (75, 200, AppSettings::getInstance().getUiScalePercent());
    host->startTimer (250);
    return host;
}

// The host does not own the component: it keeps a SafePointer, which turns null if the component
// is deleted elsewhere. Passing null just forgets the current content.
void FloatContentHost::setContent (juce::Component* component, bool fill)
{
    content = component;
    fillContent = fill;
    if (component != nullptr)
    {
        // addChildComponent leaves the visible flag alone, so it has to be set separately.
        component->setVisible (true);
        addChildComponent (component);
        resized();
    }
}

void FloatContentHost::resized()
{
    layoutStrip();
    auto* c = content.getComponent();
    if (c == nullptr)
        return;
    const int t = scaledFloatTitleHeight();
    // Height left under the strip, 0 when the window is shorter than the strip.
    const int a = std::max (0, getHeight() - t);
    if (fillContent)
        c->setBounds (0, t, getWidth(), a);
    else
        c->setTopLeftPosition (std::max (0, (getWidth() - c->getWidth()) / 2), t + std::max (0, (a - c->getHeight()) / 2));
}

// The pin button is narrower when unpinned, and the space button follows its right edge. At scale
// 1 the pin spans 68 to 126 and space starts at 130 when pinned; unpinned, they are 68 to 118 and
// 122.
void FloatContentHost::layoutStrip()
{
    const float s = AppSettings::getInstance().getUiScale();
    const auto& settings = AppSettings::getInstance();
    redockRect = { 6.0f * s, 6.0f * s, 58.0f * s, 20.0f * s };
    pinRect = { 68.0f * s, 6.0f * s, (settings.detachedSynthOnTop ? 58.0f : 50.0f) * s, 20.0f * s };
    spaceRect = { pinRect.getRight() + 4.0f * s, 6.0f * s, 92.0f * s, 20.0f * s };
}

void paintFloatStripPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool active, bool hovered,
                          float cornerAndFontScale)
{
    const float s = cornerAndFontScale;
    const auto accent = getTheme().getAccentColour();
    // Darkens the accent but keeps its alpha. Factors must stay within 0..1, or a channel could
    // exceed what the 8-bit cast can hold.
    const auto scaled = [&accent] (float f)
    {
        return juce::Colour::fromRGBA (static_cast<juce::uint8> (accent.getRed() * f), static_cast<juce::uint8> (accent.getGreen() * f),
                                       static_cast<juce::uint8> (accent.getBlue() * f), accent.getAlpha());
    };
    const auto top = active ? scaled (0.86956525f) : juce::Colour (hovered ? 0xe8101820u : 0xe0080c14u);
    const auto bottom = active ? scaled (0.6666667f) : juce::Colour (0xf0040810u);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 3.0f * s);
    // The cast selects the 0..255 overload of withAlpha instead of the 0..1 float one.
    g.setColour (active ? scaled (0.6666667f) : hovered ? accent.withAlpha (static_cast<juce::uint8> (0xe6)) : juce::Colour (0xff475569u));
    // The border stops thinning at 0.8: a scale of 0.75 would otherwise give 0.6.
    g.drawRoundedRectangle (r, 3.0f * s, std::max (0.8f, 0.8f * s));
    g.setColour (active    ? readableOn (top, bottom, juce::Colours::white)
                 : hovered ? juce::Colours::white
                           : juce::Colour (0xff94a3b8u));
    g.setFont (makeSairaSemiBoldFont (10.0f * s));
    g.drawFittedText (text, r.toNearestInt(), juce::Justification::centred, 1, 1.0f);
}

void FloatContentHost::drawStripButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool active,
                                        bool hovered, bool pressed) const
{
    const float s = AppSettings::getInstance().getUiScale();
    // Moves only this by-value copy, so a pressed button is drawn one scaled pixel lower while its
    // hit area stays put.
    if (pressed)
        r = r.translated (0.0f, s);
    paintFloatStripPill (g, r, text, active, hovered, s);
}

void FloatContentHost::paint (juce::Graphics& g)
{
    // A settings change can alter the button widths without any resize, so the rectangles are
    // refreshed here to keep the hit areas equal to what is drawn.
    layoutStrip();
    const auto& settings = AppSettings::getInstance();
    const float s = settings.getUiScale();
    const int t = scaledFloatTitleHeight();
    g.fillAll (juce::Colour (0xff0a0e18u));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161d2bu), 0.0f, 0.0f, juce::Colour (0xff0a0e18u), 0.0f,
                                             static_cast<float> (t), false));
    g.fillRect (0, 0, getWidth(), std::min (getHeight(), t));
    g.setColour (juce::Colour (0x14ffffffu));
    g.fillRect (4, 0, getWidth() - 8, 1);
    g.setColour (juce::Colour (0x50000000u));
    g.fillRect (0, t - 1, getWidth(), 1);

    const bool pinned = settings.detachedSynthOnTop;
    drawStripButton (g, redockRect, "RE-DOCK", false, hoverRedock, pressRedock);
    drawStripButton (g, pinRect, pinned ? "PINNED" : "AUTO", pinned, hoverPin, pressPin);
    drawStripButton (g, spaceRect, settings.synthSpaceLock ? "SPACE: ROLL" : "SPACE: SYNTH", settings.synthSpaceLock, hoverSpace,
                     pressSpace);
    // The hint takes what is left up to a 6-unit right margin, and no width at all in a narrow
    // window. At scale 1, unpinned and 400 wide, it starts at 222 and gets 172.
    const float hintX = spaceRect.getRight() + 8.0f * s;
    g.setColour (juce::Colour (0xff64748bu));
    g.setFont (makeSairaRegularFont (10.0f * s));
    g.drawText (pinned ? "Stays above all windows" : "Hover piano roll to hide, hover away to show",
                juce::Rectangle<float> (hintX, 6.0f * s, std::max (0.0f, getWidth() - static_cast<float> (juce::roundToInt (6.0f * s)) - hintX),
                                        20.0f * s),
                juce::Justification::centredLeft, true);
}

void FloatContentHost::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool r = redockRect.contains (p), pin = pinRect.contains (p), sp = spaceRect.contains (p);
    // Mouse moves arrive constantly, so cursor and repaint are touched only when a hover state
    // flips.
    if (r != hoverRedock || pin != hoverPin || sp != hoverSpace)
    {
        hoverRedock = r;
        hoverPin = pin;
        hoverSpace = sp;
        setMouseCursor (r || pin || sp ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void FloatContentHost::mouseExit (const juce::MouseEvent&)
{
    if (hoverRedock || hoverPin || hoverSpace)
    {
        hoverRedock = hoverPin = hoverSpace = false;
        repaint();
    }
}

// Only marks the pressed button; mouseUp decides whether it counts. A press outside the buttons
// changes nothing and skips the repaint.
void FloatContentHost::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (redockRect.contains (p))
        pressRedock = true;
    else if (pinRect.contains (p))
        pressPin = true;
    else if (spaceRect.contains (p))
        pressSpace = true;
    else
        return;
    repaint();
}

// A button fires only when the release lands on the one that was pressed, so dragging off it
// cancels.
void FloatContentHost::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (pressSpace && spaceRect.contains (p))
    {
        pressSpace = false;
        auto& settings = AppSettings::getInstance();
        // The space lock is flipped and saved here, before the callback, so the callback sees the
        // new value. The host is still used afterwards, so this callback must not delete it.
        settings.synthSpaceLock = ! settings.synthSpaceLock;
        settings.saveSettings();
        if (onSpaceToggled)
            onSpaceToggled();
        repaint();
        return;
    }
    if (pressRedock && redockRect.contains (p) && onRedock)
    {
        // Cleared first, because the members may no longer exist once the callback returns.
        pressRedock = false;
        onRedock();  // may delete this host: nothing after it
        return;
    }
    // Unlike the space lock, the pin setting is not changed here; that is left to the callback.
    if (pressPin && pinRect.contains (p) && onPinToggled)
    {
        pressPin = false;
        onPinToggled();
        return;
    }
    // Reached when the release missed the pressed button or its callback is unset: the press is
    // forgotten.
    pressRedock = pressPin = pressSpace = false;
    repaint();
}

// Changes the window height by the difference in strip height, so the content area keeps its
// height. Going from 100 to 150 percent turns the strip from 32 into 48, adding 16 pixels, and
// raises the width to at least 330. A wider window keeps its width, also when the scale drops.
void FloatContentHost::checkScaleChange (int scalePercent)
{
    const int p = juce::jlimit (75, 200, scalePercent);
    if (p == lastScalePercent)
        return;
    const int oldT = juce::roundToInt (lastScalePercent * 32 / 100.0);
    lastScalePercent = p;
    const int newT = floatTitleHeightFor (static_cast<float> (p) / 100.0f);
    auto* top = getTopLevelComponent();
    // A host without a parent is its own top-level component, and then there is no window to
    // resize.
    if (top != nullptr && top != this)
    {
        // A full-screen window keeps its bounds; only the strip and content are laid out again.
        auto* peer = top->getPeer();
        if (peer == nullptr || ! peer->isFullScreen())
            top->setBounds (top->getX(), top->getY(), std::max (top->getWidth(), floatMinWidthFor (static_cast<float> (p) / 100.0f)),
                            std::max (1, top->getHeight() + newT - oldT));
    }
    // Needed even after setBounds, since a window whose size did not change sends no resize.
    resized();
    repaint();
}

void FloatContentHost::timerCallback() { checkScaleChange (AppSettings::getInstance().getUiScalePercent()); }

// ---- size rule -----------------------------------------------------------------------------------

void FloatEditorConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                          const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                                          bool stretchingBottom, bool stretchingRight)
{
    // The framework's limits go first and the plug-in's rule last, so where the two disagree on
    // size the plug-in's answer stands.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom,
                                                   stretchingRight);
    if (inner == nullptr)
        return;
    // Has to equal the strip height in use, or the inner rule judges a content height the editor
    // does not have.
    const int t = titleHeight;
    juce::Rectangle<int> contentArea (0, 0, bounds.getWidth(), std::max (1, bounds.getHeight() - t));
    const juce::Rectangle<int> previousContent (0, 0, previous.getWidth(), std::max (1, previous.getHeight() - t));
    inner->checkBounds (contentArea, previousContent, limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
    // Only the size is taken from the inner rule; any position it sets is ignored.
    const int newW = std::max (1, contentArea.getWidth());
    const int newH = std::max (1, contentArea.getHeight()) + t;
    if (newW == bounds.getWidth() && newH == bounds.getHeight())
        return;
    int x = bounds.getX(), y = bounds.getY();
    // The edge opposite the dragged one must stay still. With a window from x 100 to 900 cut to
    // 750 wide by a left-edge drag, x becomes 150 and the right edge remains at 900.
    if (stretchingTop)
        y = bounds.getBottom() - newH;
    if (stretchingLeft)
        x = bounds.getRight() - newW;
    // Bounds are checked over and over during a drag, so only the first three corrections of each
    // constrainer are logged.
    if (logCount < 3)
    {
        ++logCount;
        logHostBreadcrumb ("float constrainer: window " + juce::String (bounds.getWidth()) + "x" + juce::String (bounds.getHeight())
                           + " -> " + juce::String (newW) + "x" + juce::String (newH) + " (plugin size rule, toolbar "
                           + juce::String (t) + ")");
    }
    bounds = { x, y, newW, newH };
}

} // namespace tq
