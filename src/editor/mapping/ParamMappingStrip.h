/*
 * Lets the user tie a host automation slot to a parameter by moving that parameter's control, and
 * shows which synth is loaded. A click on Learn arms the synth and the effects, a 33 ms timer
 * polls them, and bindLearnedParameter() closes the run and stores the mapping through the
 * processor. The same timer then times the short status message in the Learn button. The synth
 * name is the main switch for layout and painting: empty means the browser heading, anything else
 * the identity line. The owner sets the processor pointer after construction, and learning or
 * removing does nothing useful until then.
 */
#pragma once

// The bar under the hosted instrument's editor: the synth's identity line (name, guide "?",
// "Check MPE", window buttons) and the four controls that bind the 128 host automation slots
// to a synth or effect parameter by learning (the owner lends those four to a panel that lays
// them out). Message thread only.

#include "app/VoiceStyle.h"
#include "instruments/InstrumentPanels.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class TonquillAudioProcessor;

class ParamMappingStrip : public juce::Component, public ParamMappingStripView, public juce::Timer
{
public:
    // The combo box and its menu.
    class GlassComboLF : public juce::LookAndFeel_V4
    {
    public:
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                           int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        int getPopupMenuBorderSize() override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
    };

    static constexpr int kNumSlots = 128;
    // Counted in 33 ms timer ticks: 60 is about 2 seconds, 45 about 1.5.
    static constexpr int kStatusTicksBound = 60, kStatusTicksTimedOut = 45, kStatusTicksNoTarget = 60;
    // Twelve countdown steps of 30 ticks. The run times out on the tick that takes the count past
    // 360, about 11.9 seconds in; the countdown in tickLearn() has 12 and 30 written out, so
    // change them together.
    static constexpr int kLearnTimeoutTicks = 360;

    ParamMappingStrip();
    ~ParamMappingStrip() override;

    // ParamMappingStripView
    juce::Component& getComponent() override { return *this; }
    void refreshParamNames() override;
    void setSynthInfo (const juce::String& name, const juce::String& text, int rating) override;
    juce::String getSynthName() const override { return synthName; }
    bool isLearnActive() const override { return learning; }
    float getLearnPhase() const override { return glowPhase; }
    // Stores the flag only. The window buttons follow at the next resized().
    void setDetachedFlag (bool d) override { detached = d; }
    // The strip keeps ownership of these members, so a panel that borrows the pointers must not
    // use them after the strip is gone. The order is help, slot box, remove, Learn.
    std::array<juce::Component*, 4> getMappingControls() override { return { &helpButton, &slotBox, &removeButton, &learnButton }; }
    void setControlsMoved (bool moved) override { controlsMoved = moved; }
    void setHooks (const MappingStripHooks& h) override { hooks = h; }

    // Ends a learn run. With bound = false it also disarms both learn sources; with timedOut =
    // true it may still bind the synth's last candidate.
    void bindLearnedParameter (bool bound, int targetIndex, const juce::String& name, int fxSlot, bool timedOut);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    // What the guide button shows when the synth has no guide text.
    static juce::String fallbackGuideText();

    // Not owned; null until the owner sets it, so methods reached from clicks check it first.
    TonquillAudioProcessor* processor = nullptr;
    MappingStripHooks hooks;

    juce::String synthName, guideText;
    bool detached = false, learning = false, controlsMoved = false;
    // learnTicks counts up during a learn run, statusTicks counts down while a message shows.
    int learnTicks = 0, statusTicks = 0, rating = 0;
    int fxLearnTicks = 0;  // the effect side's baseline ticks
    float glowPhase = 0.0f;

    juce::ComboBox slotBox;
    juce::TextButton learnButton { "Learn" }, removeButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) },
        helpButton { "?" }, guideButton { "?" }, checkMpeButton { "Check MPE" }, newSynthButton { "New Synth" },
        detachButton { "Detach" }, resetSizeButton { "Reset Size" }, spaceButton;

private:
    // The steps of a run: startLearn() arms it, tickLearn() polls it once per timer tick,
    // bindLearnedParameter() ends it.
    void startLearn();
    void tickLearn();
    void removeMapping();
    void toggleSpaceLock();
    void showStatus (const juce::String& text, int ticks);
    void setLearnText (const juce::String& text);
    int slotForBinding() const;

    // Declared after the controls that use them, so they are destroyed earlier; the destructor
    // detaches the controls first.
    VoiceStyle::ModalBtnLF neutralLook { juce::Colour (0xff94a3b8), false }, blueLook { juce::Colour (0xff38bdf8), true },
        listeningLook { juce::Colour (0xff22c55e), true }, greenLook { juce::Colour (0xff4ade80), true },
        amberLook { juce::Colour (0xfff59e0b), false }, redRatingLook { juce::Colour (0xffef4444), true },
        slateLook { juce::Colour (0xff64748b), false }, redLook { juce::Colour (0xffef4444), true };
    GlassComboLF comboLook;
};

} // namespace tq
