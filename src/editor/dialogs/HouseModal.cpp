/*
 * Lays out, paints and answers a modal overlay whose geometry is worked out afresh from the
 * content's size and the overlay's size whenever it is asked for, with no stored boxes. The boxes
 * are computed in unscaled panel units; hit tests multiply them by the zoom, while paint puts the
 * same zoom in the graphics transform and draws the unit boxes, so what is seen and what is
 * pressed agree. Mouse presses and keys meet in finish, which lets one answer out. The content
 * needs its size before resized runs, since the panel is derived from it.
 */
#include "editor/dialogs/HouseModal.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <algorithm>

namespace tq
{

namespace
{
constexpr float kConfirmW = 110.0f, kDismissW = 80.0f, kButtonH = 30.0f, kButtonGap = 8.0f, kButtonRise = 44.0f;
} // namespace

// A null body is allowed: the geometry then counts its size as zero and the panel is just padding,
// header and footer.
HouseModal::HouseModal (juce::String titleText, std::unique_ptr<juce::Component> body, juce::String confirm,
                        juce::String dismiss)
    : title (std::move (titleText)), content (std::move (body)), confirmText (std::move (confirm)), dismissText (std::move (dismiss))
{
    if (content != nullptr)
        addAndMakeVisible (*content);
}

HouseModal::~HouseModal() = default;

float HouseModal::getZoom() const
{
    if (! followsScale)
        return 1.0f;
    const float cw = content != nullptr ? (float) content->getWidth() : 0.0f;
    const float ch = content != nullptr ? (float) content->getHeight() : 0.0f;
    const float w = cw + 2.0f * padding, h = ch + headerHeight + footerHeight;
    constexpr float margin = 8.0f;
    const float scale = dialog::uiScale();
    // Before the overlay has a size the fit below would be negative and end at the 0.25 floor, so
    // the plain UI scale stands in.
    if (w <= 0.0f || h <= 0.0f || getWidth() <= 0 || getHeight() <= 0)
        return scale;
    // The panel shrinks to keep 8 pixels free on each side, but not below 0.25. With 400 x 200
    // content the panel is 436 x 296 units; an 800 x 600 overlay at scale 2 gives min (2, 784 /
    // 436, 584 / 296), about 1.80.
    return std::max (0.25f, std::min ({ scale, ((float) getWidth() - 2.0f * margin) / w, ((float) getHeight() - 2.0f * margin) / h }));
}

juce::Rectangle<float> HouseModal::panelUnits() const
{
    const float z = getZoom();
    const float cw = content != nullptr ? (float) content->getWidth() : 0.0f;
    const float ch = content != nullptr ? (float) content->getHeight() : 0.0f;
    const float w = cw + 2.0f * padding, h = ch + headerHeight + footerHeight;
    // The overlay's size is divided by the zoom first, so the centring happens in the same units
    // as w and h.
    return { ((float) getWidth() / z - w) / 2.0f, ((float) getHeight() / z - h) / 2.0f, w, h };
}

juce::Rectangle<float> HouseModal::confirmUnits() const
{
    if (! hasConfirmButton())
        return {};
    const auto panel = panelUnits();
    return { panel.getRight() - padding - kConfirmW, panel.getBottom() - kButtonRise, kConfirmW, kButtonH };
}

juce::Rectangle<float> HouseModal::dismissUnits() const
{
    const auto panel = panelUnits();
    // The dismiss button takes the right-hand place when it stands alone. In a 436 unit panel
    // starting at 0, confirm spans 308 to 418 and dismiss 220 to 300; without confirm, dismiss
    // spans 338 to 418.
    const float right = panel.getRight() - padding - (hasConfirmButton() ? kConfirmW + kButtonGap : 0.0f);
    return { right - kDismissW, panel.getBottom() - kButtonRise, kDismissW, kButtonH };
}

juce::Rectangle<float> HouseModal::getPanelBounds() const { return panelUnits() * getZoom(); }

juce::Rectangle<float> HouseModal::getConfirmBounds() const { return confirmUnits() * getZoom(); }

juce::Rectangle<float> HouseModal::getDismissBounds() const { return dismissUnits() * getZoom(); }

juce::Font HouseModal::chromeFont (const juce::Font& f) const { return followsScale ? makeScaledPanelFont (f) : f; }

void HouseModal::resized()
{
    if (content == nullptr)
        return;
    const float z = getZoom();
    const auto panel = panelUnits();
    // The transform acts on the placed content in the overlay's space, so it scales the position
    // as well as the size. That is why the position set next is in panel units, not pixels.
    content->setTransform (z != 1.0f ? juce::AffineTransform::scale (z) : juce::AffineTransform());
    content->setTopLeftPosition (juce::roundToInt (panel.getX() + padding), juce::roundToInt (panel.getY() + headerHeight));
}

void HouseModal::finish (bool result)
{
    // The claim comes first, so a second press or key finds it taken. The callback may close this
    // modal, so nothing here or in the callers should touch members after it.
    if (claimAnswer() && onResult)
        onResult (result);
}

int HouseModal::buttonAt (juce::Point<float> p) const
{
    if (getDismissBounds().contains (p))
        return 1;
    if (hasConfirmButton() && getConfirmBounds().contains (p))
        return 2;
    return 0;
}

void HouseModal::mouseMove (const juce::MouseEvent& e)
{
    const int now = buttonAt (e.position);
    // Repaints only when the hovered button changes, not on each mouse step.
    if (now == hover)
        return;
    hover = now;
    setMouseCursor (now != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void HouseModal::mouseExit (const juce::MouseEvent&)
{
    if (hover == 0)
        return;
    hover = 0;
    repaint();
}

void HouseModal::mouseDown (const juce::MouseEvent& e)
{
    if (hasConfirmButton() && getConfirmBounds().contains (e.position))
        finish (true);
    else if (getDismissBounds().contains (e.position))
        finish (false);
    else if (dismissOnOutsideClick && ! getPanelBounds().contains (e.position))
        finish (false);
}

bool HouseModal::keyPressed (const juce::KeyPress& key)
{
    // Escape always dismisses, but Return counts only when there is a confirm button; otherwise it
    // is swallowed without an answer.
    if (const auto answer = dialog::returnOrEscape (key))
        if (! *answer || hasConfirmButton())
            finish (*answer);
    return true;  // every key stays here
}

void HouseModal::paint (juce::Graphics& g)
{
    // The dimming is filled before the transform is added, so it covers the whole overlay at any
    // zoom. Everything after it is in panel units.
    g.fillAll (juce::Colour (dialog::darkDimArgb));
    const float z = getZoom();
    g.addTransform (juce::AffineTransform::scale (z));
    const auto panel = panelUnits();
    dialog::drawCard (g, panel, juce::Colour (dialog::darkCardTopArgb), juce::Colour (dialog::darkCardBottomArgb),
                      juce::Colour (dialog::borderArgb), juce::Colour (0x12FFFFFF));

    g.setColour (juce::Colours::white);
    g.setFont (chromeFont (makeSairaSemiBoldFont (17.0f)));
    g.drawText (title, juce::Rectangle<float> (panel.getX() + padding, panel.getY() + 12.0f, panel.getWidth() - 2.0f * padding, 22.0f),
                juce::Justification::centredLeft, true);

    g.setFont (chromeFont (makeSairaRegularFont (12.5f)));
    g.setColour (hover == 1 ? juce::Colours::white : juce::Colour (dialog::hintArgb));
    g.drawText (dismissText, dismissUnits(), juce::Justification::centred, true);

    if (! hasConfirmButton())
        return;
    const auto r = confirmUnits();
    const auto accent = getTheme().getAccentColour();
    const auto top = hover == 2 ? accent : dialog::darkened (accent, 0.15f);
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), dialog::times (accent, 2.0f / 3.0f), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRect (r.getX() + 5.0f, r.getY(), 100.0f, 1.0f);
    g.setColour (dialog::times (accent, 0.645f));
    // 109 x 29 is the button's size less one, inset by half a unit to keep the stroke inside the
    // box; it has to follow kConfirmW and kButtonH if they change.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, 109.0f, 29.0f, 5.0f, 1.0f);
    g.setColour (readableOn (top, dialog::times (accent, 2.0f / 3.0f), juce::Colours::white));
    g.setFont (chromeFont (makeSairaSemiBoldFont (13.0f)));
    g.drawText (confirmText, r, juce::Justification::centred, true);
    g.setColour (juce::Colours::white.withAlpha (hover == 2 ? 0.75f : 0.45f));
    g.setFont (chromeFont (makeSairaRegularFont (10.0f)));
    g.drawText ("Enter", juce::Rectangle<float> (r.getX(), r.getY() + 33.0f, kConfirmW, 12.0f), juce::Justification::centred, true);
}

} // namespace tq
