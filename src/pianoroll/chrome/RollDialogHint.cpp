/*
 * Shows the roll's current hint text in a small box beside whichever tool dialog is open. The roll
 * owns the hint through its component properties, where installInto stores it and of looks it up.
 * All changes go through update, which reads the roll's hint text and expiry, finds the open
 * dialog, and either detaches the box or places and raises it. While the box is shown, a timer
 * keeps running so that it can go away without a new call from the roll.
 */
#include "pianoroll/chrome/RollDialogHint.h"

#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

const juce::Identifier holderKey ("tqDialogHint");

// Keeps the hint in the roll's properties for as long as the roll lives.
struct HintHolder : juce::ReferenceCountedObject
{
    explicit HintHolder (PianoRollEditor& roll) : hint (roll) {}
    RollDialogHint hint;
};

// Only a visible direct child of the roll counts; a dialog that is hidden or sits in another
// parent is passed over.
bool shownInRoll (const juce::Component* c, const PianoRollEditor& roll)
{
    return c != nullptr && c->isVisible() && c->getParentComponent() == &roll;
}

int px (float v) { return static_cast<int> (std::lround (v)); }

} // namespace

// When several dialogs are shown, the first in the array wins.
juce::Component* openToolDialogComponent (const PianoRollEditor& roll)
{
    const auto& d = roll.editDialogs;
    const auto& s = roll.simplify;
    juce::Component* const dialogs[] = { d.lfoDialog.get(),      d.arpDialog.get(),  d.unisonDialog.get(), d.strumDialog.get(),
                                         d.rampDialog.get(),     d.quantizeDialog.get(), d.grooveDialog.get(),
                                         d.chopDialog.get(),     d.equationDialog.get(), s.dialog.get(), s.pitchDialog.get() };
    for (auto* c : dialogs)
        if (shownInRoll (c, roll))
            return c;
    return nullptr;
}

RollDialogHint::RollDialogHint (PianoRollEditor& r) : roll (r)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setName ("dialogHint");
}

RollDialogHint::~RollDialogHint() { stopTimer(); }

void RollDialogHint::installInto (PianoRollEditor& roll)
{
    roll.getProperties().set (holderKey, juce::var (new HintHolder (roll)));
}

RollDialogHint* RollDialogHint::of (const PianoRollEditor& roll)
{
    // Before installInto has run, the property holds no object, the cast yields null and the
    // caller gets nullptr.
    auto* holder = dynamic_cast<HintHolder*> (roll.getProperties()[holderKey].getObject());
    return holder != nullptr ? &holder->hint : nullptr;
}

juce::Font RollDialogHint::font (float scale) { return makeSairaRegularFont (12.0f * scale); }

juce::Rectangle<int> RollDialogHint::placeBeside (juce::Rectangle<int> dialog, juce::Rectangle<int> area, int toolRowBottom,
                                                  int textWidth, float s)
{
    const int h = px (24.0f * s), gap = px (6.0f * s), margin = 4;
    const int w = std::min (textWidth + px (20.0f * s), area.getWidth() - 2 * margin);
    // The inner max keeps the upper limit from falling below the lower one in a narrow area, which
    // std::clamp requires.
    const int x = std::clamp (dialog.getCentreX() - w / 2, area.getX() + margin, std::max (area.getX() + margin, area.getRight() - margin - w));
    // At scale 1 the box is 24 high with a gap of 6, so a dialog at 100 puts it at 70. That holds
    // if the tool row ends at 60; if it ends at 80, the space below the dialog is tried.
    int y = dialog.getY() - gap - h;  // above the dialog, below the tool row
    if (y >= toolRowBottom)
        return { x, y, w, h };
    if (dialog.getBottom() + gap + h <= area.getBottom() - margin)
        return { x, dialog.getBottom() + gap, w, h };  // below it
    // The dialog fills the room: over the tool row, as high as the row leaves (the text whole).
    const int least = static_cast<int> (std::ceil (font (s).getHeight())) + 4;
    // With the area at 0, a dialog top of 10 and a least height of 19, the box is 19 high at y = 0
    // and covers the dialog's first 9 pixels.
    const int shortH = std::max (least, std::min (h, dialog.getY() - area.getY()));
    return { x, std::max (area.getY(), dialog.getY() - shortH), w, shortH };
}

void RollDialogHint::update()
{
    const bool live = roll.hintText.isNotEmpty() && roll.clock->millisecondCounter() < roll.hintExpiry;
    auto* dialog = live ? openToolDialogComponent (roll) : nullptr;
    if (dialog == nullptr)
    {
        stopTimer();
        if (getParentComponent() != nullptr)  // a child of the roll only while shown
            getParentComponent()->removeChildComponent (this);
        shownText.clear();
        return;
    }
    const float s = roll.uiScale();
    const auto bounds = placeBeside (dialog->getBoundsInParent(), roll.getLocalBounds(), roll.toolbarH,
                                     static_cast<int> (std::ceil (font (s).getStringWidthFloat (roll.hintText))), s);
    // Repeated calls with the same text skip this repaint; shownText is the copy that paint draws.
    if (shownText != roll.hintText)
    {
        shownText = roll.hintText;
        repaint();
    }
    setBounds (bounds);
    if (getParentComponent() != &roll)
        roll.addAndMakeVisible (*this);
    // Comes after the box has its parent, since the order is among siblings; false leaves the
    // keyboard focus where it is.
    toFront (false);
    startTimer (100);  // hides it once the hint expires or the dialog closes
}

void RollDialogHint::paint (juce::Graphics& g)
{
    const float s = roll.uiScale();
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.88f));
    g.fillRoundedRectangle (box, 4.0f * s);
    g.setColour (juce::Colour (0xfff59e0b));
    g.drawRoundedRectangle (box, 4.0f * s, 1.0f);
    g.setFont (font (s));
    g.setColour (juce::Colour (0xffe2e8f0));
    // The 10 px taken off each side match the 20 px that placeBeside adds to the text width.
    g.drawText (shownText, getLocalBounds().reduced (px (10.0f * s), 0), juce::Justification::centred, false);
}

} // namespace tq
