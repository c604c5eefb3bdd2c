/*
 * Draws the voice panel's buttons, fields, sliders and tooltips in one dark style with the theme's
 * accent colour. The constructor fills the colour table that the sliders and the framework's own
 * drawing read, while the button, tick box and tooltip code asks the theme for the accent at each
 * paint. A tooltip passes through two stages: getTooltipBounds measures the text, then drawTooltip
 * lays it out in that size. Both stages split, classify and style the lines with the same helpers,
 * and they have to stay in step or text is cut off.
 */
#include "voice/panel/VoiceLnF.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "app/VoiceStyle.h"
#include "app/VoiceTipPlacement.h"

#include <cmath>

namespace tq
{
namespace
{

juce::Colour accent() { return getTheme().getAccentColour(); }

// Multiplies red, green and blue with rounding and leaves alpha as it is. The clamp keeps a factor
// above 1 from wrapping round in the 8-bit cast.
juce::Colour scaledChannels (juce::Colour c, float factor)
{
    auto ch = [factor] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * factor))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Starts at the component itself and climbs to the root, so one disabled ancestor is enough to
// grey the control.
bool disabledOrInDisabledParent (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return true;
    return false;
}

// Empty lines stay in the list; tipHeight and drawTooltip both skip them, so they add no height.
juce::StringArray tipLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    return lines;
}

// Digits, signs and accented capitals do not count, so a word containing one cannot start a
// heading.
bool isAsciiUpper (juce::juce_wchar c) { return c >= 'A' && c <= 'Z'; }

} // namespace

// The order of the tests decides. "TIP:" has its colon at index 3 and would otherwise pass as a
// label, and a heading may also have an early colon in its text.
VoiceTipLine classifyVoiceTipLine (const juce::String& line)
{
    if (line.startsWith ("TIP:"))
        return VoiceTipLine::tip;
    const int space = line.indexOfChar (' ');
    // A heading is a word of 3 to 12 capitals followed by " - ": "JAW - jaw openness" has its
    // first space at 3 and qualifies, while "LPC formant F1" fails because no dash follows the
    // space.
    if (space >= 3 && space <= 12 && line.substring (space, space + 3) == " - ")
    {
        bool upper = true;
        for (int i = 0; i < space; ++i)
            upper = upper && isAsciiUpper (line[i]);
        if (upper)
            return VoiceTipLine::heading;
    }
    const int colon = line.indexOfChar (':');
    // The colon may stand at index 13 at the latest, so "Range: low" is a label but "Absolute
    // register: where", with its colon at 17, is plain text.
    if (colon >= 0 && colon <= 13)
        return VoiceTipLine::label;
    return VoiceTipLine::plain;
}

// Limits each radius to half the room left by the 0.75 inset, so the corners of a small tab cannot
// overlap. A width of 9.5 gives (9.5 - 1.5) / 2 = 4, and from 11.5 on it is 5. The height loses
// only one inset, as the bottom edge has none.
juce::Point<float> voiceTabRadii (float w, float h)
{
    return { juce::jmin (5.0f, (w - 1.5f) / 2.0f), juce::jmin (5.0f, (h - 0.75f) / 2.0f) };
}

juce::Path makeVoiceTabPath (float w, float h)
{
    const auto r = voiceTabRadii (w, h);
    // With 0.45 the control points lie 0.55 of the radius from the arc's ends, which comes close
    // to a quarter ellipse.
    const float rx = r.x, ry = r.y, e = 0.75f, k = 0.45f;
    juce::Path p;
    p.startNewSubPath (e, ry + e);
    // Each corner's control points lie on the two edges through the corner, k x radius away from it.
    p.cubicTo (e, e + k * ry, e + k * rx, e, rx + e, e);
    p.lineTo (w - e - rx, e);
    p.cubicTo (w - e - k * rx, e, w - e, e + k * ry, w - e, ry + e);
    // The lower corners are square and run to the full height without an inset, so the tab meets
    // whatever lies below it.
    p.lineTo (w - e, h);
    p.lineTo (e, h);
    p.closeSubPath();
    return p;
}

float voiceButtonFontSize (bool glyph, int buttonHeight)
{
    if (glyph)
        return 18.0f;
    return juce::jlimit (9.0f, 12.5f, static_cast<float> (buttonHeight) * 0.46f);
}

VoiceLnF::VoiceLnF()
{
    // Has to come first: setting a scheme reinitialises the colour table and would overwrite the
    // colours set below.
    setColourScheme (getDarkColourScheme());
    // The accent is copied into the table here, so the slider track and menu highlight keep this
    // value until it is set again.
    const auto a = accent();
    using S = juce::Slider;
    setColour (S::backgroundColourId, juce::Colour (0xff252530));
    setColour (S::trackColourId, a);
    setColour (S::thumbColourId, juce::Colour (0xffcbd5e1));
    setColour (S::textBoxTextColourId, juce::Colour (0xffcbd5e1));
    setColour (S::textBoxBackgroundColourId, juce::Colour (0xff0f0f14));
    setColour (S::textBoxOutlineColourId, juce::Colour (0xff252530));
    setColour (juce::Label::textColourId, juce::Colour (0xffcbd5e1));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffcbd5e1));
    setColour (juce::ToggleButton::tickColourId, a);
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff3a3a48));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0f0f14));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcbd5e1));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0f0f14));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff252530));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffcbd5e1));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff555568));
    setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (0xff3a3a48));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff0f0f14));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffcbd5e1));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff555568));
    // The cast picks the 0 to 255 overload of withAlpha rather than the 0 to 1 one; 0x38 is 56 of
    // 255, about 22 percent.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, a.withAlpha (static_cast<juce::uint8> (0x38)));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

// ---- buttons ------------------------------------------------------------------------------

void VoiceLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                     bool highlighted, bool down)
{
    const float w = static_cast<float> (button.getWidth());
    const float h = static_cast<float> (button.getHeight());

    // Tabs are marked by component properties. A property that was not set reads as false, so
    // ordinary buttons need no marking.
    if (button.getProperties()["vsTab"])
    {
        const auto path = makeVoiceTabPath (w, h);
        if (button.getProperties()["vsTabOn"])
        {
            g.setColour (juce::Colour (0xff0f0f14));
            g.fillPath (path);
            g.setColour (accent().withAlpha (0.45f));
            g.strokePath (path, juce::PathStrokeType (1.5f));
            g.setColour (juce::Colour (0xff0f0f14));
            // Painted after the outline, so it hides the stroke along the bottom edge and opens
            // the selected tab downwards.
            g.fillRect (juce::Rectangle<float> (0.0f, h - 3.0f, w, 3.0f));
        }
        else
        {
            g.setColour (juce::Colour (highlighted ? 0xff12121a : 0xff0a0a10));
            g.fillPath (path);
            g.setColour (juce::Colour (highlighted ? 0xff3a3a48 : 0xff1a1a24));
            g.strokePath (path, juce::PathStrokeType (0.8f));
        }
        // Tabs leave here, so the pressed look and the disabled veil below do not apply to them.
        return;
    }

    // A pressed button's body, gradient and highlight sit half a pixel lower.
    const float t = down ? 1.0f : 0.5f;
    const juce::Rectangle<float> body (0.5f, t, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    // A button counts as custom when its background is neither transparent nor the default. The
    // constant has to match the buttonColourId set in the constructor, or ordinary buttons would
    // be drawn as tinted ones.
    const bool custom = background != juce::Colour (0xff0f0f14) && ! background.isTransparent();

    juce::Colour top, bottom;
    if (custom)
    {
        // Scales the background's own alpha: an opaque colour at 0.55 gets round(255 * 0.55) =
        // 140. The dark layer put over it has alpha 0xe0, about 88 percent, so only a hint of the
        // colour shows through.
        const auto tint = [&background] (float f) {
            return background.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (background.getAlpha() * f))));
        };
        top = tint (0.55f).overlaidWith (juce::Colour (0xe00f0f14));
        bottom = tint (0.35f).overlaidWith (juce::Colour (0xe00a0a10));
    }
    else
    {
        top = juce::Colour (highlighted ? 0xff141420 : 0xff0f0f14);
        bottom = juce::Colour (highlighted ? 0xff0f0f18 : 0xff0a0a10);
    }
    if (down)
    {
        // Darkens the finished colours, so tinted and plain buttons react alike. The plain top
        // 0f0f14 becomes 0a0a0e, and the plain bottom 0a0a10 becomes 08080d.
        top = scaledChannels (top, 0.6896551f);
        bottom = scaledChannels (bottom, 0.8333333f);
    }
    g.setGradientFill (juce::ColourGradient::vertical (top, t, bottom, t + h - 1.0f));
    g.fillRoundedRectangle (body, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (down ? 0x08 : 0x10)));
    // The highlight runs from 2.5 to w - 2.5, which keeps it clear of the rounded corners.
    g.fillRect (juce::Rectangle<float> (2.5f, t, w - 1.0f - 4.0f, 1.0f));

    // Pressed or toggled gets the strongest outline. A custom button at rest keeps its own colour
    // only while enabled; otherwise it falls to the neutral outline.
    const bool on = down || button.getToggleState();
    if (on)
    {
        g.setColour (custom ? background.withAlpha (down ? 1.0f : 0.85f) : accent());
        g.drawRoundedRectangle (body, 2.0f, down ? 1.8f : 1.4f);
    }
    else if (custom && button.isEnabled())
    {
        g.setColour (background.withAlpha (0.85f));
        g.drawRoundedRectangle (body, 2.0f, 1.4f);
    }
    else
    {
        g.setColour (juce::Colour (highlighted ? 0xff3a3a48 : 0xff252530));
        g.drawRoundedRectangle (body, 2.0f, 0.8f);
    }

    // Drawn last, so the veil dims the outline and highlight as well as the fill.
    if (disabledOrInDisabledParent (button))
    {
        g.setColour (juce::Colour (0x600a0a10));
        g.fillRoundedRectangle (body, 2.0f);
    }
}

juce::Font VoiceLnF::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return makeSairaSemiBoldFont (voiceButtonFontSize (static_cast<bool> (button.getProperties()["vsGlyph"]), buttonHeight));
}

void VoiceLnF::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                            bool enabled, bool, bool)
{
    // The largest square that fits, less a pixel on each side, centred in the area: 20 x 16 gives
    // a box of 14 placed at x + 3, y + 1.
    const float s = juce::jmin (w, h) - 2.0f;
    const juce::Rectangle<float> box (x + (w - s) / 2.0f, y + (h - s) / 2.0f, s, s);
    drawDarkField (g, box, ticked ? accent() : juce::Colour());
    if (! ticked)
        return;

    const auto a = accent();
    g.setColour (a.withAlpha (enabled ? 0.22f : 0.1f));
    g.fillRoundedRectangle (box.reduced (1.0f), 2.0f);

    juce::Path tick;
    // The tick's three points are fractions of the box side, so the mark scales with the box.
    tick.startNewSubPath (box.getX() + 0.28f * s, box.getY() + 0.5f * s);
    tick.lineTo (box.getX() + 0.4384f * s, box.getY() + 0.72f * s);
    tick.lineTo (box.getX() + 0.72f * s, box.getY() + 0.28f * s);
    g.setColour (enabled ? a : a.withAlpha (static_cast<juce::uint8> (0x66)));
    g.strokePath (tick, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// ---- text editors, menus, combo boxes, labels ---------------------------------------------------

void VoiceLnF::fillTextEditorBackground (juce::Graphics& g, int w, int h, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xff0b0b11));
    g.fillRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 2.0f);
}

void VoiceLnF::drawTextEditorOutline (juce::Graphics& g, int w, int h, juce::TextEditor& editor)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    // Passing true counts focus held by a child component of the editor too.
    if (editor.hasKeyboardFocus (true))
    {
        g.setColour (accent().withAlpha (static_cast<juce::uint8> (0x99)));
        g.drawRoundedRectangle (r, 2.0f, 1.2f);
    }
    else
    {
        g.setColour (juce::Colour (0xff252530));
        g.drawRoundedRectangle (r, 2.0f, 0.8f);
    }
}

juce::Font VoiceLnF::getPopupMenuFont() { return makeSairaSemiBoldFont (12.0f); }

juce::Font VoiceLnF::getComboBoxFont (juce::ComboBox&) { return makeSairaSemiBoldFont (12.0f); }

void VoiceLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const float w = static_cast<float> (width), h = static_cast<float> (height);
    // Only focus on the box itself counts here, whereas the hover test includes its children,
    // because the text label covers most of the box and takes the mouse.
    const bool focused = juce::Component::getCurrentlyFocusedComponent() == &box;
    drawPanelFrame (g, { 0.0f, 0.0f, w, h }, focused, box.isMouseOver (true));

    juce::Path chevron;
    chevron.startNewSubPath (w - 16.2f, h / 2.0f - 1.76f);
    chevron.lineTo (w - 13.0f, h / 2.0f + 1.92f);
    chevron.lineTo (w - 9.8f, h / 2.0f - 1.76f);
    g.setColour (box.isMouseOver (true) ? juce::Colour (0xffcbd5e1) : box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void VoiceLnF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 16 pixels before the right edge, where the arrow begins: in a box 100 wide
    // the text spans 8 to 84 and the arrow about 84 to 90.
    label.setBounds (8, 0, box.getWidth() - 24, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setMinimumHorizontalScale (0.7f);
}

// Caps the label's own font at a height of 13 and leaves smaller fonts unchanged.
juce::Font VoiceLnF::getLabelFont (juce::Label& label)
{
    auto f = label.getFont();
    if (f.getHeight() > 13.0f)
        f.setHeight (13.0f);
    return f;
}

// ---- sliders ------------------------------------------------------------------------------

void VoiceLnF::drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float sliderPos, float, float,
                                 juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Colours come from this look and feel's table, not from the slider, so a colour set on a
    // single slider has no effect here. The test avoids asking findColour for an id that was never
    // set.
    const auto colourOf = [this] (int id) { return isColourSpecified (id) ? findColour (id) : juce::Colours::black; };
    const float fx = static_cast<float> (x);
    const float cy = static_cast<float> (y) + static_cast<float> (h) / 2.0f;

    g.setColour (colourOf (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle ({ fx, cy - 2.0f, static_cast<float> (w), 4.0f }, 2.0f);

    g.setColour (colourOf (juce::Slider::trackColourId).withAlpha (disabledOrInDisabledParent (slider) ? 0.3f : 0.85f));
    // The filled part is at least 4 wide, equal to its height, so its rounded ends stay whole when
    // the slider is at its minimum.
    g.fillRoundedRectangle ({ fx, cy - 2.0f, juce::jmax (sliderPos - fx, 4.0f), 4.0f }, 2.0f);

    const juce::Rectangle<float> thumb (sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);
    g.setColour (colourOf (juce::Slider::thumbColourId));
    g.fillEllipse (thumb);
    g.setColour (juce::Colour (0xff0a0a10));
    g.drawEllipse (thumb, 1.0f);
}

juce::Label* VoiceLnF::createSliderTextBox (juce::Slider& slider)
{
    // The base class creates and configures the label; only font, alignment and squeezing are
    // changed afterwards. Text may shrink to 55 percent of its width before it is shortened.
    auto* l = LookAndFeel_V4::createSliderTextBox (slider);
    l->setFont (makeSairaSemiBoldFont (11.0f));
    l->setJustificationType (juce::Justification::centred);
    l->setMinimumHorizontalScale (0.55f);
    return l;
}

// ---- tooltips -----------------------------------------------------------------------------

int VoiceLnF::tipUnits (float n) const { return juce::roundToInt (n * tipScale); }

juce::Font VoiceLnF::tipFont (float size) const
{
    // Sized by the tip scale alone, so the settings' UI scale does not apply twice.
    return makeScaledPanelFont (makeSairaSemiBoldFont (size * tipScale));
}

// The kind has to come from classifyVoiceTipLine for the same line: the label and heading branches
// use the position of the colon or dash without testing that it was found.
juce::AttributedString VoiceLnF::buildTipLine (const juce::String& line, VoiceTipLine kind) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    switch (kind)
    {
        case VoiceTipLine::plain:
            s.append (line, tipFont (11.5f), juce::Colours::white);
            break;
        case VoiceTipLine::label:
        {
            const int colon = line.indexOfChar (':');
            // The colon stays with the dimmer name, and the trimmed value follows after one space.
            s.append (line.substring (0, colon + 1) + " ", tipFont (10.5f), juce::Colour (0xff7c8aa0));
            s.append (line.substring (colon + 1).trim(), tipFont (10.5f), juce::Colour (0xffcbd5e1));
            break;
        }
        case VoiceTipLine::tip:
            s.append (line, tipFont (10.5f), juce::Colour (0xffeab308));
            break;
        case VoiceTipLine::heading:
        {
            const int dash = line.indexOf (" - ");
            // The " - " is replaced by three spaces, so "JAW - jaw openness" shows JAW in the
            // accent colour and the rest smaller and greyer.
            s.append (line.substring (0, dash) + "   ", tipFont (11.5f), accent());
            s.append (line.substring (dash + 3).trim(), tipFont (10.5f), juce::Colour (0xffcbd5e1));
            break;
        }
    }
    return s;
}

// Lays the line out to find its wrapped height. At a tip scale of 1, a layout 13.2 high gives 14 +
// 2 = 16, and a lower one is raised to 15. tipHeight and drawTooltip both rely on this value.
int VoiceLnF::tipLineHeight (const juce::AttributedString& line, int textWidth) const
{
    juce::TextLayout layout;
    layout.createLayout (line, static_cast<float> (juce::jmax (textWidth, 40)));
    return juce::jmax (tipUnits (15.0f), static_cast<int> (std::ceil (layout.getHeight())) + tipUnits (2.0f));
}

int VoiceLnF::tipWidth (const juce::String& text, int parentWidth) const
{
    int natural = 0;
    for (const auto& line : tipLines (text))
    {
        const auto kind = classifyVoiceTipLine (line);
        const bool small = kind == VoiceTipLine::label || kind == VoiceTipLine::tip;
        natural = juce::jmax (natural, static_cast<int> (std::ceil (tipFont (small ? 10.5f : 11.5f).getStringWidthFloat (line))));
    }
    // The 22 units are the two side insets of 10 plus the 2 pixels that the text width gives up
    // below. At scale 1, a longest line of 200 gives 222, one of 100 gives the minimum of 170, and
    // one of 400 the maximum of 340.
    natural += tipUnits (22.0f);
    if (natural < tipUnits (170.0f))
        return tipUnits (170.0f);
    return juce::jmin (natural, tipUnits (340.0f), parentWidth - 20);
}

// Adds up the steps drawTooltip takes: 7 units above and below, each line's height, and 6 more
// before a TIP line. At scale 1, a plain line of 16 and a TIP line of 15 give 14 + 16 + 6 + 15 =
// 51.
int VoiceLnF::tipHeight (const juce::String& text, int width) const
{
    const int textWidth = width - 2 * tipUnits (10.0f) - 2;
    int h = 2 * tipUnits (7.0f);
    for (const auto& line : tipLines (text))
    {
        if (line.trim().isEmpty())
            continue;
        const auto kind = classifyVoiceTipLine (line);
        if (kind == VoiceTipLine::tip)
            h += tipUnits (6.0f);
        h += tipLineHeight (buildTipLine (line, kind), textWidth);
    }
    return h;
}

juce::Rectangle<int> VoiceLnF::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                 juce::Rectangle<int> parentArea)
{
    // The width comes first, because the height depends on where the lines wrap at that width.
    const int w = tipWidth (text, parentArea.getWidth());
    return VoiceStyle::placeTooltip (w, tipHeight (text, w), screenPos, parentArea);
}

void VoiceLnF::drawTooltip (juce::Graphics& g, const juce::String& text, int w, int h)
{
    VoiceStyle::fillTooltipBackground (g, w, h);

    const int inset = tipUnits (10.0f);
    // The same formula as in tipHeight; a different text width here would wrap lines differently
    // from the measured height.
    const int textWidth = w - 2 * inset - 2;
    int y = tipUnits (7.0f);
    for (const auto& line : tipLines (text))
    {
        if (line.trim().isEmpty())
            continue;
        const auto kind = classifyVoiceTipLine (line);
        if (kind == VoiceTipLine::tip)
        {
            // The divider sits between two gaps of 3 units, the room that tipHeight reserved for a
            // TIP line.
            y += tipUnits (3.0f);
            if (w - inset > inset)
            {
                g.setColour (juce::Colour (0xff262630));
                g.fillRect (inset, y, w - 2 * inset, 1);
            }
            y += tipUnits (3.0f);
        }
        const auto styled = buildTipLine (line, kind);
        const int lineHeight = tipLineHeight (styled, textWidth);
        juce::TextLayout layout;
        layout.createLayout (styled, static_cast<float> (juce::jmax (textWidth, 1)));
        layout.draw (g, juce::Rectangle<int> (inset, y, textWidth, lineHeight).toFloat());
        // Moves on by the measured height rather than the layout's own, which keeps the spacing
        // and the minimum line height.
        y += lineHeight;
    }
}

} // namespace tq
