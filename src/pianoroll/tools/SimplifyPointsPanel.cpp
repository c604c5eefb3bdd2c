/*
 * Lets the user choose how many points to keep, from 2 up to maxCount, and tells the owner through
 * callbacks. The slider maps x to a count in setCountFromX, and paint applies the inverse to place
 * the thumb, so both must use the same 20 unit margins. Paint also stores the hit rectangles that
 * the mouse handlers read. A press starts either a slider drag or a header drag, and the release
 * ends both.
 */
#include "pianoroll/tools/SimplifyPointsPanel.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/tools/ToolPanelArt.h"

#include <cmath>

namespace tq
{
namespace
{

float uiScale() { return AppSettings::getInstance().getUiScale(); }

} // namespace

SimplifyPointsPanel::SimplifyPointsPanel()
{
    setWantsKeyboardFocus (true);
    const float s = uiScale();
    setSize (static_cast<int> (340.0f * s), static_cast<int> (196.0f * s));
}

SimplifyPointsPanel::~SimplifyPointsPanel()
{
    // Dropped before the rest of the panel is torn down, so that no late event can reach the owner
    // through them.
    onCountChange = nullptr;
    onApply = nullptr;
    onCancel = nullptr;
}

// With a width of 340 at scale 1 and maxCount 12, x = 170 lies halfway along the 300 pixel track,
// so the count is round (10 * 0.5) + 2 = 7. Positions beyond the ends clamp to 2 and maxCount.
void SimplifyPointsPanel::setCountFromX (float x)
{
    const float s = uiScale();
    const float a = (x - 20.0f * s) / std::max (static_cast<float> (getWidth()) - 40.0f * s, 1.0f);
    // The outer min matters when maxCount is below 2: with 1, the left end would otherwise give 2.
    const int n = std::min (maxCount, static_cast<int> (std::round ((maxCount - 2) * juce::jlimit (0.0f, 1.0f, a))) + 2);
    // Several neighbouring pixels share one count, so a drag calls the owner only when the count
    // really changes.
    if (n == targetCount)
        return;
    // Stored before the callback, so an owner that reads the panel sees the same count it is
    // handed.
    targetCount = n;
    if (onCountChange)
        onCountChange (n);
    repaint();
}

void SimplifyPointsPanel::mouseMove (const juce::MouseEvent& e)
{
    mouse = e.position;
    const auto p = e.position;
    bool pointing = false;
    for (const auto* r : { &hits.close, &hits.slider, &hits.removeBeziers, &hits.apply, &hits.cancel })
        pointing = pointing || r->contains (p);
    // The controls are tested before the header strip, so the close button inside that strip shows
    // the pointing hand rather than the dragging hand.
    if (pointing)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (p.y < 42.0f * uiScale())
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void SimplifyPointsPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Comes before the header test because the button lies at 14 to 38, inside the 42 unit strip
    // that starts a drag.
    if (hits.close.contains (p))
    {
        if (onCancel)
            onCancel();
        return;
    }
    if (p.y < 42.0f * uiScale())
    {
        headerDrag = true;
        // Taken in the parent's coordinates, which stay still while the panel itself moves under
        // the pointer.
        dragMouseStart = e.getEventRelativeTo (getParentComponent() != nullptr ? getParentComponent() : this).getPosition();
        dragTopLeftStart = getPosition();
        return;
    }
    if (hits.slider.contains (p))
    {
        sliderDrag = true;
        setCountFromX (p.x);
        return;
    }
    if (hits.removeBeziers.contains (p))
    {
        // The count stays the same here, so the callback is called directly; setCountFromX would
        // return early and the owner would not hear of the switch.
        removeBeziers = ! removeBeziers;
        if (onCountChange)
            onCountChange (targetCount);
        repaint();
        return;
    }
    if (hits.apply.contains (p))
    {
        if (onApply)
            onApply();
        return;
    }
    if (hits.cancel.contains (p) && onCancel)
        onCancel();
}

void SimplifyPointsPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (sliderDrag)
    {
        setCountFromX (e.position.x);
        return;
    }
    if (! headerDrag)
        return;
    auto* parent = getParentComponent();
    const auto now = e.getEventRelativeTo (parent != nullptr ? parent : this).getPosition();
    auto at = dragTopLeftStart + (now - dragMouseStart);
    if (parent != nullptr)
    {
        const int roomX = parent->getWidth() - getWidth(), roomY = parent->getHeight() - getHeight();
        // Keeps the whole panel inside its parent: with a parent 800 wide and a panel 340 wide, x
        // runs from 0 to 460. The inner max keeps the range valid when the parent is smaller than
        // the panel, which is then held at 0.
        at.x = juce::jlimit (0, std::max (roomX, 0), at.x);
        at.y = juce::jlimit (0, std::max (roomY, 0), at.y);
    }
    setTopLeftPosition (at);
}

void SimplifyPointsPanel::mouseUp (const juce::MouseEvent&)
{
    sliderDrag = headerDrag = false;
}

bool SimplifyPointsPanel::keyPressed (const juce::KeyPress& key)
{
    // Returns whether the key was used, so that other keys can go on to the parent.
    return toolart::applyOrCancelKey (key, onApply, onCancel);
}

void SimplifyPointsPanel::paint (juce::Graphics& g)
{
    const float s = uiScale();
    const float W = static_cast<float> (getWidth());
    const auto accent = getTheme().getAccentColour();
    toolart::Painter art { g, accent };

    art.body (getLocalBounds().toFloat(), juce::Colour (0xf20e1220), juce::Colour (0xf2060a12), juce::Colour (0xff334155), 5.0f);

    art.text ("Simplify Pitch Points", makeJuraSemiBoldFont (15.0f), juce::Colours::white, { 20 * s, 14 * s, W - 68 * s, 22 * s });
    hits.close = { W - 38 * s, 14 * s, 24 * s, 24 * s };
    art.text (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x95")), makeJuraSemiBoldFont (15.0f),
              hits.close.contains (mouse) ? juce::Colours::white : juce::Colour (0xff64748b), hits.close, juce::Justification::centred);
    const juce::String subtitle = noteCount == 1 ? juce::String (pointCount) + " points on 1 note"
                                                 : juce::String (pointCount) + " points across " + juce::String (noteCount) + " notes";
    art.text (subtitle, makeJuraMediumFont (10.5f), juce::Colour (0xff94a3b8), { 20 * s, 40 * s, W - 40 * s, 14 * s });

    art.text ("Points", makeJuraSemiBoldFont (11.0f), juce::Colour (0xffb0bec5), { 20 * s, 58 * s, 50 * s, 18 * s });
    art.text (juce::String (targetCount), makeJuraSemiBoldFont (11.0f), juce::Colours::white, { W - 50 * s, 58 * s, 30 * s, 18 * s },
              juce::Justification::centredRight);

    // The inverse of setCountFromX: 7 of 12 gives 5 / 10 = 0.5. With maxCount at 2 or less there
    // is no range to divide by, and the thumb rests at the left end.
    const float p = maxCount > 2 ? static_cast<float> (targetCount - 2) / static_cast<float> (maxCount - 2) : 0.0f;
    const float tw = W - 40 * s;
    g.setColour (juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (20 * s, 82.5f * s, tw, 5 * s, 2.5f);
    // withAlpha takes a uint8 from 0 to 255 or a float from 0 to 1; the cast selects the first, so
    // 140 is about 55 percent.
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (140)));
    g.fillRoundedRectangle (20 * s, 82.5f * s, p * tw, 5 * s, 2.5f);
    const float tx = 20 * s + p * tw, ty = 85 * s;
    g.setColour (accent);
    g.fillEllipse (tx - 7 * s, ty - 7 * s, 14 * s, 14 * s);
    g.setColour (juce::Colours::white);
    g.fillEllipse (tx - 2.5f * s, ty - 2.5f * s, 5 * s, 5 * s);
    // Reaches 7 units past each end of the track, the thumb's radius, so the whole thumb can be
    // grabbed at 2 and at maxCount. Presses out there clamp to the end value.
    hits.slider = { 13 * s, 76 * s, W - 26 * s, 18 * s };
    art.text ("2", makeJuraMediumFont (8.5f), juce::Colour (0xff64748b), { 20 * s, 93 * s, 20 * s, 10 * s });
    art.text (juce::String (maxCount), makeJuraMediumFont (8.5f), juce::Colour (0xff64748b), { W - 40 * s, 93 * s, 20 * s, 10 * s },
              juce::Justification::centredRight);

    const float half = (W - 40 * s) / 2.0f;
    // Draws one box with its label and returns the area of both, so a press on the label works as
    // well as one on the box.
    const auto checkBox = [&] (float x, bool on, bool muted, const juce::String& label)
    {
        const juce::Rectangle<float> box { x, 108 * s, 13 * s, 13 * s };
        // Puts the graphics state back when the lambda returns, so an opacity set for one box does
        // not carry over to what is drawn next.
        juce::Graphics::ScopedSaveState dim (g);
        if (muted)
            g.setOpacity (0.4f);
        if (on && ! muted)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.fillRoundedRectangle (box, 2.5f);
            g.setColour (accent);
            g.drawRoundedRectangle (box, 2.5f, 0.7f);
            art.text (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")), makeJuraSemiBoldFont (9.0f), juce::Colours::white, box,
                      juce::Justification::centred);
        }
        else
        {
            g.setColour (juce::Colour (0xff1e293b));
            g.fillRoundedRectangle (box, 2.5f);
            g.setColour (juce::Colour (0xff334155));
            g.drawRoundedRectangle (box, 2.5f, 0.7f);
        }
        art.text (label, makeJuraMediumFont (10.5f), juce::Colour (0xffb0bec5), { x + 19 * s, 107 * s, half - 19 * s, 16 * s });
        return juce::Rectangle<float> { x, 108 * s, half, 17 * s };
    };
    hits.removeBeziers = checkBox (20 * s, removeBeziers, false, "Remove Beziers");
    checkBox (20 * s + half, roundToSemitone, true, "Round to Semitone");
    hits.roundToSemitone = {};

    const float bw = 90 * s, gap = 8 * s;
    // Centres the pair of buttons: at width 340 and scale 1 they take 90 + 8 + 90 = 188 of the 300
    // available, so Cancel starts at 76 and Apply at 174.
    const float bx = 20 * s + (W - 40 * s - (2 * bw + gap)) / 2.0f;
    hits.cancel = { bx, 132 * s, bw, 28 * s };
    hits.apply = { bx + bw + gap, 132 * s, bw, 28 * s };
    // The colour c serves both the label and the fill, which fades from the top alpha to the
    // bottom one; for Cancel that is 0x1a to 0x0d, about 10 to 5 percent.
    const auto button = [&] (juce::Rectangle<float> r, juce::Colour c, juce::uint8 top, juce::uint8 bottom, juce::Colour outline,
                             const juce::String& label)
    {
        g.setGradientFill (juce::ColourGradient (c.withAlpha (top), 0.0f, r.getY(), c.withAlpha (bottom), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (r, 4.0f, 0.8f);
        art.text (label, makeJuraSemiBoldFont (11.0f), c, r, juce::Justification::centred);
    };
    const juce::Colour red (0xffef4444), green (0xff22c55e);
    button (hits.cancel, red, 0x1a, 0x0d, red.withAlpha (static_cast<juce::uint8> (0x73)), "Cancel");
    button (hits.apply, green, 0x26, 0x14, juce::Colour (0x8022c55e), "Apply");
}

} // namespace tq
