/*
 * Frames three panels as tabs in a movable, resizable card with a title strip, float and close
 * buttons and a corner grip. getContentBounds turns the stored size and offsets into the card
 * rectangle that layout, painting and hit tests share. paint also stores the button rectangles
 * that the mouse methods test, so a button can be hit only once it has been painted. Dragging
 * changes the stored size or offsets and then calls resized to place the panels. The buttons
 * merely call the owner's callbacks; the switch between docked and floating happens in
 * setDetached, and while detached the layout leaves the panels alone.
 */
#include "instruments/panels/BuiltInSynthShell.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "hosting/FloatWindows.h"

namespace tq
{

// Any panel may be null, so each loop over them tests for it. They are added hidden until a tab is
// shown, and adding a child component does not take ownership.
BuiltInSynthShell::BuiltInSynthShell(juce::Component* synthPanel, juce::Component* samplerPanel,
                                     juce::Component* soundFontPanel)
    : panels { synthPanel, samplerPanel, soundFontPanel }
{
    for (auto* p : panels)
        if (p != nullptr)
            addChildComponent(p);
}

juce::String BuiltInSynthShell::tabName(int tab)
{
    switch (tab)
    {
        case 1: return "Tonquill Sampler";
        case 2: return "Tonquill SF Loader";
        default: return "Tonquill Synth";
    }
}

float BuiltInSynthShell::scale() const { return AppSettings::getInstance().getUiScale(); }
float BuiltInSynthShell::titleHeight() const { return float(scaledFloatTitleHeight()); }

// While detached only the selected number changes, and with it the name in the floating notice;
// the panels' visibility is left as it is.
void BuiltInSynthShell::showTab(int tab)
{
    selectedTab = tab;
    shown = true;
    if (! detached)
        updatePanelVisibility();
    setVisible(true);
    resized();
    repaint();
}

void BuiltInSynthShell::setDetached(bool shouldBeDetached)
{
    detached = shouldBeDetached;
    if (detached)
    {
        // Only panels that are still children of the shell are hidden. One that already has
        // another parent must stay visible there.
        for (auto* p : panels)
            if (p != nullptr && p->getParentComponent() == this)
                p->setVisible(false);
    }
    else
    {
        // addChildComponent takes a panel away from its former parent and leaves its visible flag
        // alone, so the visibility has to be set again afterwards.
        for (auto* p : panels)
            if (p != nullptr && p->getParentComponent() != this)
                addChildComponent(p);
        updatePanelVisibility();
    }
    resized();
    repaint();
}

// At most one panel is visible. A selected tab outside 0 to 2 hides them all.
void BuiltInSynthShell::updatePanelVisibility()
{
    if (detached)
        return;
    for (int i = 0; i < 3; ++i)
        if (panels[i] != nullptr)
            panels[i]->setVisible(i == selectedTab);
}

juce::Rectangle<float> BuiltInSynthShell::getContentBounds() const
{
    const float s = scale();
    const float W = float(getWidth()), H = float(getHeight());
    // A size of zero means that none has been set by dragging; the default is then used, shrunk to
    // leave 24 scaled pixels in total.
    float w = cardWidth > 0 ? cardWidth : std::min(1004.0f * s, W - 24.0f * s);
    float h = cardHeight > 0 ? cardHeight : std::min(816.0f * s, H - 24.0f * s);
    // The minimum yields to a small window too. At scale 1 and a width of 500 the default gives
    // 476 and the minimum min(640, 492) = 492, so the card is 492 wide with 4 left on each side.
    const float minW = std::min(640.0f * s, W - 8.0f * s), minH = std::min(420.0f * s, H - 8.0f * s);
    w = w < minW ? minW : std::min(w, W - 8.0f * s);
    h = h < minH ? minH : std::min(h, H - 8.0f * s);
    auto clampLowWins = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
    // Offsets are measured from the centred position and limited only here, not in the stored
    // value. With W = 1200, w = 1000 and an offset of 150, 100 + 150 = 250 is cut to 196.
    const float x = clampLowWins((W - w) / 2 + cardOffsetX, 4.0f * s, std::max(W - w - 4.0f * s, 4.0f * s));
    const float y = clampLowWins((H - h) / 2 + cardOffsetY, 4.0f * s, std::max(H - h - 4.0f * s, 4.0f * s));
    return { x, y, w, h };
}

juce::Rectangle<float> BuiltInSynthShell::getGripBounds() const
{
    const float s = scale();
    const auto r = getContentBounds();
    return { r.getRight() - 22.0f * s, r.getBottom() - 22.0f * s, 22.0f * s, 22.0f * s };
}

void BuiltInSynthShell::resized()
{
    // Detached panels may sit in another parent, where these bounds would be wrong.
    if (detached)
        return;
    updatePanelVisibility();
    const float s = scale();
    const int inset = juce::roundToInt(5.0f * s), title = juce::roundToInt(32.0f * s);
    const auto c = getContentBounds();
    const juce::Rectangle<int> r(int(c.getX()), int(c.getY()), int(c.getWidth()), int(c.getHeight()));
    // The panel lies below the title strip, inset on the other three sides. At scale 1 a 1004 x
    // 816 card leaves 994 x 779.
    for (auto* p : panels)
        if (p != nullptr && p->getParentComponent() == this)
            p->setBounds(r.getX() + inset, r.getY() + title, r.getWidth() - 2 * inset, r.getHeight() - title - inset);
}

void BuiltInSynthShell::paint(juce::Graphics& g)
{
    const float s = scale();
    g.fillAll(juce::Colour(0xff080b14));
    const auto accent = getTheme().getAccentColour();

    if (detached)
    {
        const juce::Rectangle<float> box((getWidth() - 320.0f * s) / 2, (getHeight() - 110.0f * s) / 2, 320.0f * s,
                                         110.0f * s);
        g.setColour(juce::Colour(0xf20d1322));
        g.fillRoundedRectangle(box, 8.0f * s);
        g.setColour(juce::Colour(0xff334155));
        g.drawRoundedRectangle(box.reduced(0.5f), 8.0f * s, 1.0f);
        g.setColour(juce::Colour(0xffc4d0e2));
        g.setFont(makeJuraSemiBoldFont(13.0f));
        auto top = box.toNearestInt();
        // The text area gives up its lowest 38 scaled pixels to make room for the button.
        top.setHeight(std::max(0, top.getHeight() - juce::roundToInt(38.0f * s)));
        g.drawText(tabName(selectedTab) + " is floating", top, juce::Justification::centred, true);
        const auto font = makeJuraSemiBoldFont(11.5f);
        const float bw = std::max(font.getStringWidthFloat("Re-dock") + 24.0f * s, 88.0f * s);
        // The width depends on the measured text, so the rectangle is worked out here and kept for
        // mouseMove and mouseDown.
        redockButtonBounds = { box.getCentreX() - bw / 2, box.getBottom() - (26.0f * s + 14.0f * s), bw, 26.0f * s };
        // This button has no hover flag of its own; the last mouse position decides, which is why
        // mouseMove has to repaint.
        const bool hot = redockButtonBounds.contains(lastMouse);
        g.setColour(hot ? accent.withAlpha(juce::uint8(0x40)) : juce::Colour(0x14ffffff));
        g.fillRoundedRectangle(redockButtonBounds, 6.0f * s);
        g.setColour(hot ? accent : juce::Colour(0x2effffff));
        g.drawRoundedRectangle(redockButtonBounds.reduced(0.5f), 6.0f * s, 1.0f);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawText("Re-dock", redockButtonBounds, juce::Justification::centred, false);
        return;
    }

    const auto r = getContentBounds();
    const int title = juce::roundToInt(32.0f * s);
    juce::DropShadow(juce::Colour(0x90000000), juce::roundToInt(20.0f * s), { 0, juce::roundToInt(7.0f * s) })
        .drawForRectangle(g, r.toNearestInt());
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff161d2b), 0, r.getY(), juce::Colour(0xff0a0e18), 0,
                                           r.getBottom(), false));
    g.fillRoundedRectangle(r, 8.0f * s);
    g.setColour(juce::Colour(0xff334155));
    g.drawRoundedRectangle(r.reduced(0.5f), 8.0f * s, 1.0f);
    g.setColour(juce::Colour(0x14ffffff));
    g.fillRect(r.getX() + 8.0f * s, r.getY(), r.getWidth() - 16.0f * s, 1.0f);
    g.setColour(juce::Colour(0x50000000));
    g.fillRect(r.getX() + 1.0f, r.getY() + float(title) - 1.0f, r.getWidth() - 2.0f, 1.0f);

    // Centred in the title strip: at scale 1 the 20-high button starts 6 below the card's top. The
    // float button is the same rectangle moved left by its width plus a gap of 4.
    closeButtonBounds = { r.getRight() - 30.0f * s - 8.0f * s, r.getY() + (float(title) - 20.0f * s) / 2, 30.0f * s,
                          20.0f * s };
    floatButtonBounds = closeButtonBounds.translated(-(4.0f * s + 30.0f * s), 0);

    g.setColour(juce::Colour(0xffe2e8f0));
    g.setFont(makeJuraSemiBoldFont(13.0f));
    // The text ends before the float button, but keeps a width of at least 40 on a narrow card.
    g.drawText(tabName(selectedTab),
               juce::Rectangle<int>(int(r.getX() + 14.0f * s), int(r.getY()) + 1,
                                    int(std::max(floatButtonBounds.getX() - r.getX() - 24.0f * s, 40.0f)), title - 2),
               juce::Justification::centredLeft, true);

    const auto iconColour = [](bool hot) { return hot ? juce::Colours::white : juce::Colour(0xff94a3b8); };
    if (floatHover)
    {
        g.setColour(juce::Colour(0xff1d2838));
        g.fillRoundedRectangle(floatButtonBounds, 4.0f * s);
    }
    {
        const auto c = floatButtonBounds.getCentre();
        g.setColour(iconColour(floatHover));
        g.drawRect(juce::Rectangle<float>(c.x - 5.0f * s, c.y - 2.0f * s, 7.0f * s, 7.0f * s), 1.2f * s);
        const float t = 1.3f * s;
        g.drawLine(c.x + 0.5f * s, c.y - 1.0f * s, c.x + 5.0f * s, c.y - 5.5f * s, t);
        g.drawLine(c.x + 1.5f * s, c.y - 5.5f * s, c.x + 5.0f * s, c.y - 5.5f * s, t);
        g.drawLine(c.x + 5.0f * s, c.y - 5.5f * s, c.x + 5.0f * s, c.y - 2.0f * s, t);
    }
    if (closeHover)
    {
        g.setColour(juce::Colour(0xd9d92626));
        g.fillRoundedRectangle(closeButtonBounds, 4.0f * s);
    }
    {
        const auto c = closeButtonBounds.getCentre();
        g.setColour(iconColour(closeHover));
        g.drawLine(c.x - 4.0f * s, c.y - 4.0f * s, c.x + 4.0f * s, c.y + 4.0f * s, 1.4f * s);
        g.drawLine(c.x - 4.0f * s, c.y + 4.0f * s, c.x + 4.0f * s, c.y - 4.0f * s, 1.4f * s);
    }

    const float R = r.getRight(), B = r.getBottom();
    juce::Path tri;
    tri.addTriangle(R - 2.0f * s, B - 20.0f * s, R - 2.0f * s, B - 2.0f * s, R - 20.0f * s, B - 2.0f * s);
    g.setColour(juce::Colours::white.withAlpha(juce::uint8(gripHover ? 0x2e : 0x14)));
    g.fillPath(tri);
    g.setColour(juce::Colours::white.withAlpha(juce::uint8(gripHover ? 0xc0 : 0x60)));
    for (int i = 0; i < 3; ++i)
    {
        // At scale 1 the distances are 5, 9.5 and 14, giving three parallel diagonals that get
        // longer away from the corner.
        const float m = (5.0f + 4.5f * float(i)) * s;
        g.drawLine(R - m, B - 4.0f * s, R - 4.0f * s, B - m, 1.2f * s);
    }
}

void BuiltInSynthShell::mouseMove(const juce::MouseEvent& e)
{
    lastMouse = e.position;
    const auto r = getContentBounds();
    if (! detached)
    {
        gripHover = getGripBounds().contains(e.position);
        floatHover = floatButtonBounds.contains(e.position);
        closeHover = closeButtonBounds.contains(e.position);
    }
    else
        gripHover = floatHover = closeHover = false;

    if (gripHover)
        setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    else if (floatHover || closeHover || (detached && redockButtonBounds.contains(e.position)))
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    else if (! detached && r.contains(e.position) && e.position.y < r.getY() + titleHeight())
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void BuiltInSynthShell::mouseDown(const juce::MouseEvent& e)
{
    lastMouse = e.position;
    // While detached the re-dock button is the one thing that reacts; the stale rectangles of the
    // docked view are not reached.
    if (detached)
    {
        if (redockButtonBounds.contains(e.position) && onRedock)
            onRedock();
        return;
    }
    // Both buttons lie inside the title strip, so they are tested first; otherwise a press on them
    // would start moving the card.
    if (floatButtonBounds.contains(e.position))
    {
        if (onFloat)
            onFloat();
        return;
    }
    if (closeButtonBounds.contains(e.position))
    {
        if (onClose)
            onClose();
        return;
    }
    const auto r = getContentBounds();
    if (getGripBounds().contains(e.position))
    {
        dragMode = 2;
        pressPosition = e.position;
        // Resizing starts from the rectangle as shown, already limited, so it also works while the
        // stored size is still zero.
        cardAtPress = r;
    }
    else if (r.contains(e.position) && e.position.y < r.getY() + titleHeight())
    {
        dragMode = 1;
        pressPosition = e.position;
        // Mode 1 moves the card and needs the stored offsets at the press, to which mouseDrag adds
        // the whole distance moved.
        offsetAtPress = { cardOffsetX, cardOffsetY };
    }
}

void BuiltInSynthShell::mouseDrag(const juce::MouseEvent& e)
{
    if (dragMode == 0)
        return;
    const float s = scale();
    const float W = float(getWidth()), H = float(getHeight());
    const auto d = e.position - pressPosition;
    if (dragMode == 2)
    {
        // The same limits as in getContentBounds, so the stored size does not run beyond what can
        // be shown.
        cardWidth = juce::jlimit(std::min(W - 8.0f * s, 640.0f * s), W - 8.0f * s, cardAtPress.getWidth() + d.x);
        cardHeight = juce::jlimit(std::min(H - 8.0f * s, 420.0f * s), H - 8.0f * s, cardAtPress.getHeight() + d.y);
        // The card is centred before the offset is added, so a change of width alone would move
        // its left edge. With W = 1200 and the card at x = 100, growing from 1000 to 1050 moves
        // the centred position to 75; the offset becomes 25 and the edge stays at 100.
        cardOffsetX = cardAtPress.getX() - (W - cardWidth) / 2;
        cardOffsetY = cardAtPress.getY() - (H - cardHeight) / 2;
        setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    }
    else
    {
        cardOffsetX = juce::jlimit(-4000.0f, 4000.0f, offsetAtPress.x + d.x);
        cardOffsetY = juce::jlimit(-4000.0f, 4000.0f, offsetAtPress.y + d.y);
    }
    // The component's own size has not changed, so JUCE does not call this by itself.
    resized();
    repaint();
}

void BuiltInSynthShell::mouseUp(const juce::MouseEvent&) { dragMode = 0; }

}  // namespace tq
