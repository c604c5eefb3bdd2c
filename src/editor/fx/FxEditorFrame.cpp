/*
 * Draws a title strip and border around a hosted effect editor and lets the user drag, float or
 * close it. The frame owns the editor until takeEditor hands it over or the destructor retires it.
 * The editor's size drives the frame's, through the component listener and fitToEditor. Painting
 * and mouse handling share the button rectangles, which layoutButtons recomputes before each use,
 * and one hover code: 0 none, 1 float, 2 close, 3 MIDI.
 */
#include "editor/fx/FxEditorFrame.h"

#include "app/AppSettings.h"
#include "app/NativeWindowStacking.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "editor/fx/FxHoverCode.h"
#include "hosting/HostedTeardown.h"
#include "platform/NativeWindows.h"

namespace tq
{

namespace
{

float uiScale() { return AppSettings::getInstance().getUiScale(); }

void repaintParentAround (juce::Component& c, juce::Rectangle<int> area)
{
    if (auto* parent = c.getParentComponent())
        parent->repaint (area.expanded (24));
}

} // namespace

FxEditorFrame::FxEditorFrame (const juce::String& t, std::unique_ptr<juce::Component> e, std::function<void()> close,
                              std::function<void()> toFloat)
    : title (t), onClose (std::move (close)), onFloat (std::move (toFloat)), editor (std::move (e))
{
    // A null editor is allowed; fitToEditor then gives the frame a default size.
    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
    }
    fitToEditor();
    startTimer (100);
}

FxEditorFrame::~FxEditorFrame()
{
    stopTimer();
    // Must come before the editor is passed on: an editor outliving the frame would otherwise call
    // a destroyed listener.
    if (editor != nullptr)
        editor->removeComponentListener (this);
    repaintParentAround (*this, getBounds());
    retireHostedEditor (std::move (editor));
}

// Leaves the frame with a null editor, which the other methods check for. The listener goes first,
// so resizes under the new owner no longer reach this frame.
std::unique_ptr<juce::Component> FxEditorFrame::takeEditor()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        removeChildComponent (editor.get());
    }
    return std::move (editor);
}

// At scale 1.5 a 400 x 300 editor gets side 7 (7.5 truncated) and top 45, so the frame is 414 x
// 352. The minimum of 80 x 60 covers an editor that has no useful size yet.
void FxEditorFrame::fitToEditor()
{
    const float s = uiScale();
    const int side = static_cast<int> (5.0f * s), top = static_cast<int> (30.0f * s);
    const int innerW = editor != nullptr ? std::max (80, editor->getWidth()) : 200;
    const int innerH = editor != nullptr ? std::max (60, editor->getHeight()) : 120;
    if (editor != nullptr)
        editor->setTopLeftPosition (side, top);
    setSize (innerW + 2 * side, innerH + top + side);
}

void FxEditorFrame::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Moves are ignored because fitToEditor itself moves the editor and would be called again from
    // here.
    if (&c == editor.get() && wasResized)
        fitToEditor();
}

// Both the old and the new area are repainted, so nothing of the frame stays behind in the parent;
// lastBounds is updated only afterwards.
void FxEditorFrame::boundsChanged()
{
    if (auto* parent = getParentComponent())
        parent->repaint (lastBounds.getUnion (getBounds()).expanded (24));
    lastBounds = getBounds();
}

void FxEditorFrame::tick()
{
    const bool showing = editor != nullptr && editor->isShowing();
    // Acts only on the change from hidden to showing. Raising the frame on every tick would keep
    // putting it above whatever the user had brought forward. The false leaves keyboard focus
    // where it is.
    if (showing && ! editorWasShowing)
    {
        toFront (false);
        bringNativeWindowToTop (*editor);
    }
    editorWasShowing = showing;
}

// Placed from the right edge: in a frame 410 wide, close starts at 375, float at 344 and MIDI at
// 307, each 5.5 px from the top.
void FxEditorFrame::layoutButtons()
{
    const float w = static_cast<float> (getWidth());
    const float y = (30.0f - 19.0f) / 2.0f;
    closeButton = { w - 35.0f, y, 28.0f, 19.0f };
    floatButton = { w - 66.0f, y, 28.0f, 19.0f };
    midiButton = { w - 103.0f, y, 34.0f, 19.0f };
}

// The order of this list sets the codes 1, 2 and 3 that paint and mouseDown test for.
int FxEditorFrame::hoverCodeAt (juce::Point<float> p) const { return fxButtonAt (p, { floatButton, closeButton, midiButton }); }

void FxEditorFrame::paint (juce::Graphics& g)
{
    layoutButtons();
    const float s = uiScale();
    const auto b = getLocalBounds().toFloat();
    const float w = b.getWidth(), h = b.getHeight();
    const auto accent = getTheme().getAccentColour();

    // The software renderer gets one flat translucent shape, 4 px lower, in place of the blurred
    // shadow.
    if (AppSettings::getInstance().useSoftwareRenderer)
    {
        g.setColour (juce::Colour (0x60000000u));
        g.fillRoundedRectangle (0.0f, 4.0f, w, h, 6.0f);
    }
    else
    {
        juce::DropShadow (juce::Colour (0x90000000u), static_cast<int> (16.0f * s), { 0, static_cast<int> (6.0f * s) })
            .drawForRectangle (g, getLocalBounds().reduced (1));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161d2bu), 0.0f, 0.0f, juce::Colour (0xff0a0e18u), 0.0f, h, false));
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (juce::Colour (0xff334155u));
    g.drawRoundedRectangle (b.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (juce::Colour (0x14ffffffu));
    g.fillRect (juce::Rectangle<float> (8.0f, 0.0f, w - 16.0f, 1.0f));
    g.setColour (juce::Colour (0x50000000u));
    g.fillRect (juce::Rectangle<float> (1.0f, 29.0f, w - 2.0f, 1.0f));

    g.setColour (juce::Colour (0xffe2e8f0u));
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText (title, juce::Rectangle<float> (12.0f, 1.0f, w - 90.0f, 28.0f), juce::Justification::centredLeft, true);

    // "MIDI"
    const bool midiOn = isMidiOn != nullptr && isMidiOn();
    // The on state takes precedence over hovering for both fill and text colour. Without an
    // isMidiOn callback the button shows as off.
    if (midiOn || hoverCode == 3)
    {
        g.setColour (midiOn ? accent.withAlpha (static_cast<juce::uint8> (0x38)) : juce::Colour (0xff1d2838u));
        g.fillRoundedRectangle (midiButton, 4.0f);
    }
    g.setColour (midiOn ? accent : hoverCode == 3 ? juce::Colours::white : juce::Colour (0xff64748bu));
    g.setFont (makeSairaSemiBoldFont (8.5f));
    g.drawText ("MIDI", midiButton, juce::Justification::centred, false);

    // Float: a square with an arrow leaving it.
    if (hoverCode == 1)
    {
        g.setColour (juce::Colour (0xff1d2838u));
        g.fillRoundedRectangle (floatButton, 4.0f);
    }
    const auto iconColour = [] (bool hovered) { return hovered ? juce::Colours::white : juce::Colour (0xff94a3b8u); };
    g.setColour (iconColour (hoverCode == 1));
    const float fx = floatButton.getCentreX(), fy = floatButton.getCentreY();
    g.drawRect (juce::Rectangle<float> (fx - 5.0f, fy - 2.0f, 7.0f, 7.0f), 1.2f);
    g.drawLine (fx + 0.5f, fy - 1.0f, fx + 5.0f, fy - 5.5f, 1.3f);
    g.drawLine (fx + 1.5f, fy - 5.5f, fx + 5.0f, fy - 5.5f, 1.3f);
    g.drawLine (fx + 5.0f, fy - 5.5f, fx + 5.0f, fy - 2.0f, 1.3f);

    // Close: a cross.
    if (hoverCode == 2)
    {
        g.setColour (juce::Colour (0xd9d92626u));
        g.fillRoundedRectangle (closeButton, 4.0f);
    }
    g.setColour (iconColour (hoverCode == 2));
    const float cx = closeButton.getCentreX(), cy = closeButton.getCentreY(), k = 3.8f;
    g.drawLine (cx - k, cy - k, cx + k, cy + k, 1.4f);
    g.drawLine (cx - k, cy + k, cx + k, cy - k, 1.4f);
}

void FxEditorFrame::mouseMove (const juce::MouseEvent& e)
{
    layoutButtons();
    setFxHoverCode (*this, hoverCode, hoverCodeAt (e.position));
}

void FxEditorFrame::mouseExit (const juce::MouseEvent&) { setFxHoverCode (*this, hoverCode, 0); }

void FxEditorFrame::mouseDown (const juce::MouseEvent& e)
{
    // A press on any part of the frame raises it, buttons included. The editor's native window is
    // raised separately, as native windows do not follow JUCE's component order.
    toFront (true);
    if (editor != nullptr)
        bringNativeWindowToTop (*editor);

    layoutButtons();
    switch (hoverCodeAt (e.position))
    {
        case 3:
            // The state lives outside the frame, so it is asked for and its opposite sent; the
            // repaint then reads it again.
            if (setMidiOn != nullptr)
                setMidiOn (! (isMidiOn != nullptr && isMidiOn()));
            repaint();
            return;
        case 1:
            // Here and for close the method returns straight after the callback, so no member is
            // used if the callback removed the frame.
            if (onFloat != nullptr)
                onFloat();
            return;
        case 2:
            if (onClose != nullptr)
                onClose();
            return;
        default:
            break;
    }
    // Button presses have returned by now, so only the rest of the strip starts a drag.
    if (e.position.y < 30.0f)
    {
        dragging = true;
        pressPosition = e.getPosition();
    }
}

void FxEditorFrame::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (! dragging || parent == nullptr)
        return;
    const auto old = getBounds();
    // Positions are relative to the frame, which moves along, so this is the step since the last
    // move: pressed at x 50 and now at 60, the frame goes 10 px right.
    const auto offset = e.getPosition() - pressPosition;
    // Horizontally the whole frame stays inside the parent: 0 to 390 for a 410 px frame in 800 px.
    // Vertically the lower part may hang out, but 30 px times the scale remain visible to drag it
    // back. The inner maximum keeps the upper limit from falling below 0.
    const int x = juce::jlimit (0, std::max (0, parent->getWidth() - getWidth()), getX() + offset.x);
    const int y = juce::jlimit (0, std::max (0, parent->getHeight() - static_cast<int> (30.0f * uiScale())), getY() + offset.y);
    setTopLeftPosition (x, y);
    parent->repaint (old.getUnion (getBounds()).expanded (24));
}

void FxEditorFrame::mouseUp (const juce::MouseEvent&) { dragging = false; }

} // namespace tq
