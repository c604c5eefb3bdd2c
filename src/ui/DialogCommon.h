#pragma once

// What the full-window dialogs share: the fixed palette, the colour arithmetic their drawing
// uses, the answer-once behaviour with Return and Escape, and the owner's slot that shows a
// dialog over the owner and disposes of it after it answered.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace tq::dialog
{

// The fixed palette of the dialogs.
inline constexpr juce::uint32 labelArgb = 0xFFE2E8F0;
inline constexpr juce::uint32 optionTextArgb = 0xFF94A3B8;
inline constexpr juce::uint32 secondaryTextArgb = 0xFF8B97A8;
inline constexpr juce::uint32 hintArgb = 0xFF64748B;
inline constexpr juce::uint32 noteArgb = 0xFF475569;
inline constexpr juce::uint32 borderArgb = 0xFF334155;
inline constexpr juce::uint32 errorArgb = 0xFFF87171;
inline constexpr juce::uint32 warningArgb = 0xFFFBBF24;
inline constexpr juce::uint32 idleTextArgb = 0xFF555568;
// The dark dim behind a card and the dark card gradient.
inline constexpr juce::uint32 darkDimArgb = 0xB8060A12;
inline constexpr juce::uint32 darkCardTopArgb = 0xF20E1220;
inline constexpr juce::uint32 darkCardBottomArgb = 0xF2060A12;

// The UI scale, read afresh at each use.
float uiScale();

// Darkening by a divides red, green and blue by 1 + a (truncated, alpha kept).
juce::Colour darkened (juce::Colour c, float a);
// Brightening by a maps each channel c to 255 - (255 - c) / (1 + a).
juce::Colour brightened (juce::Colour c, float a);
// Red, green and blue multiplied by f and truncated, alpha kept.
juce::Colour times (juce::Colour c, float f);
// The colour with its alpha replaced by percent of 255, rounded.
juce::Colour atPercent (juce::Colour c, float percent);

// A dark card: gradient, 1 px border on the card inset by 0.5 and a highlight line along the top.
void drawCard (juce::Graphics& g, juce::Rectangle<float> card, juce::Colour top, juce::Colour bottom,
               juce::Colour border, juce::Colour highlight);

// The answer a key gives a yes/no dialog: true for Return, false for Escape, none for other
// keys or when Shift, Ctrl or Alt is held.
std::optional<bool> returnOrEscape (const juce::KeyPress& key);

// A full-window overlay that answers once and takes the keyboard focus when it is shown. Until
// it has answered it keeps the focus in its window: when the window gets the focus back (a menu
// or another window closed), the framework hands it to the component that had it before, under
// the overlay, and the overlay takes it back, so Return and Escape still answer.
class AnswerOnceOverlay : public juce::Component, private juce::FocusChangeListener
{
public:
    AnswerOnceOverlay();
    ~AnswerOnceOverlay() override;

    // Marks the dialog answered; true only the first time.
    bool claimAnswer();
    bool isResolved() const { return resolved; }

    void visibilityChanged() override;

    bool resolved = false;

private:
    void globalFocusChanged (juce::Component* focused) override;
};

// The owner's side of an overlay dialog: one slot; a new dialog replaces (and deletes) the
// previous one, covers the owner, comes to the front and gets the keyboard focus. Dismissing
// removes it and posts its deletion, so a dialog is never deleted inside its own callback.
void showInSlot (juce::Component& owner, std::unique_ptr<juce::Component>& slot, std::unique_ptr<juce::Component> dialog,
                 bool giveFocus = true);
void dismissSlot (juce::Component& owner, std::unique_ptr<juce::Component>& slot);
// True for a dialog that showInSlot put up and that still shows.
bool isShownInSlot (const juce::Component& c);

} // namespace tq::dialog
