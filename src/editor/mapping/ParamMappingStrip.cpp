// The mapping strip's children, its slot labels, the learn run over the hosted synth and the
// four effect slots, removing a binding, the space-bar toggle and the synth identity.

#include "editor/mapping/ParamMappingStrip.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/plugins/FxChainLearn.h"

namespace tq
{

// Slot box items carry id slot + 1 because a juce::ComboBox reserves id 0 for "nothing selected":
// "Param 1" is id 1 for slot 0, "Param 128" is id 128 for slot 127. Controls added with
// addChildComponent start hidden; setSynthInfo() and resized() decide when they show.
ParamMappingStrip::ParamMappingStrip()
{
    slotBox.setTextWhenNothingSelected ("Select Parameter");
    for (int i = 0; i < kNumSlots; ++i)
        slotBox.addItem ("Param " + juce::String (i + 1), i + 1);
    slotBox.setSelectedId (1, juce::dontSendNotification);
    slotBox.setColour (juce::ComboBox::backgroundColourId, getTheme().getPanelColour());
    slotBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffe2e8f0));
    slotBox.setColour (juce::ComboBox::outlineColourId, getTheme().getRaisedBackground());
    slotBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffb0bec5));
    slotBox.setLookAndFeel (&comboLook);
    slotBox.onChange = [this] { refreshParamNames(); };
    addAndMakeVisible (slotBox);

    learnButton.setLookAndFeel (&blueLook);
    learnButton.setClickingTogglesState (true);
    // The button toggles itself before onClick runs, so the state read here is the new one: on
    // begins a learn run, off is the user cancelling one. The cancel call passes bound = false and
    // timedOut = false, which drops any candidate and shows no status.
    learnButton.onClick = [this]
    {
        if (learnButton.getToggleState())
            startLearn();
        else
            bindLearnedParameter (false, -1, {}, -1, false);
    };
    addAndMakeVisible (learnButton);

    removeButton.setLookAndFeel (&neutralLook);
    removeButton.onClick = [this] { removeMapping(); };
    addAndMakeVisible (removeButton);

    helpButton.setLookAndFeel (&neutralLook);
    helpButton.onClick = [this] { if (hooks.onAutomationGuide) hooks.onAutomationGuide(); };
    addAndMakeVisible (helpButton);

    guideButton.setLookAndFeel (&greenLook);
    guideButton.onClick = [this]
    {
        // The guide text is looked up at click time, so the button follows later setSynthInfo()
        // calls; an empty text falls back to the general tips.
        if (hooks.onMpeGuide)
            hooks.onMpeGuide (synthName, guideText.isNotEmpty() ? guideText : fallbackGuideText());
    };
    addChildComponent (guideButton);

    checkMpeButton.setLookAndFeel (&neutralLook);
    checkMpeButton.setTooltip ("Tests a hidden copy of this synth: is MPE on, does its bend range match Tonquill's, "
                               "does it react to pressure and slide?");
    checkMpeButton.onClick = [this] { if (hooks.onMpeCheck) hooks.onMpeCheck(); };
    addAndMakeVisible (checkMpeButton);

    newSynthButton.setLookAndFeel (&redLook);
    newSynthButton.onClick = [this] { if (hooks.onNewSynth) hooks.onNewSynth(); };
    addChildComponent (newSynthButton);

    detachButton.setLookAndFeel (&neutralLook);
    detachButton.onClick = [this] { if (hooks.onDetachOrRedock) hooks.onDetachOrRedock(); };
    addChildComponent (detachButton);

    resetSizeButton.setLookAndFeel (&neutralLook);
    resetSizeButton.onClick = [this] { if (hooks.onRestoreEditorSize) hooks.onRestoreEditorSize(); };
    addChildComponent (resetSizeButton);

    spaceButton.setLookAndFeel (&greenLook);
    spaceButton.setClickingTogglesState (true);
    // The saved setting seeds the toggle without a notification, and the caption is then taken
    // from the toggle so that the two agree from the start.
    spaceButton.setToggleState (AppSettings::getInstance().synthSpaceLock, juce::dontSendNotification);
    spaceButton.setButtonText (spaceButton.getToggleState() ? "Space: Roll" : "Space: Synth");
    spaceButton.setTooltip ("Space Lock: spacebar toggles Tonquill playback while the synth window has focus "
                            "(the synth still sees the key)");
    spaceButton.onClick = [this] { toggleSpaceLock(); };
    addChildComponent (spaceButton);
}

// The look-and-feel members are declared after the controls, so they are destroyed first. JUCE
// requires that no component still uses a LookAndFeel when it dies, hence each control is detached
// from its look here. A new control with a custom look must be added to this list.
ParamMappingStrip::~ParamMappingStrip()
{
    stopTimer();
    slotBox.setLookAndFeel (nullptr);
    for (auto* b : { &learnButton, &removeButton, &helpButton, &guideButton, &checkMpeButton, &newSynthButton, &detachButton,
                     &resetSizeButton, &spaceButton })
        b->setLookAndFeel (nullptr);
}

juce::String ParamMappingStrip::fallbackGuideText()
{
    return "No specific MPE guide available for this synth.\n\nGeneral tips:\n- Enable MPE mode in the synth's settings\n"
           "- Set MPE pitch bend range to 48 semitones\n- Ensure your DAW passes MPE data to the plugin";
}

// Relabels the whole box from the processor's parameters. It also runs as the box's onChange, so
// nothing in it may send a change notification, or it would call itself again.
void ParamMappingStrip::refreshParamNames()
{
    if (processor == nullptr)
        return;
    // Read before relabelling: the box reports no selection once its shown text differs from
    // the selected item's.
    const int selected = slotBox.getSelectedId();
    for (int slot = 0; slot < kNumSlots; ++slot)
        if (const auto* p = processor->getMappableParameter (slot))
        {
            const auto shown = p->getDisplayName();
            // A slot shows its own display name only while it has a target index of 0 or more and
            // that name is not empty; otherwise it shows the default name. A slot with no
            // parameter object keeps the text it had.
            slotBox.changeItemText (slot + 1, p->getTargetIndex() >= 0 && shown.isNotEmpty() ? shown : MappableParameter::defaultName (slot));
        }
    // Clearing the selection and setting it again makes the box show the new text of the selected
    // item. With nothing selected there is nothing to restore.
    if (selected != 0)
    {
        slotBox.setSelectedId (0, juce::dontSendNotification);
        slotBox.setSelectedId (selected, juce::dontSendNotification);
    }
    repaint();
}

void ParamMappingStrip::setLearnText (const juce::String& text)
{
    learnButton.setButtonText (text);
}

// Borrows the Learn button's caption for a message. timerCallback() counts the ticks down and
// restores "Learn": 60 ticks of 33 ms keep the text up for about 2 seconds.
void ParamMappingStrip::showStatus (const juce::String& text, int ticks)
{
    setLearnText (text);
    statusTicks = ticks;
    startTimer (33);
}

// Runs after the click has already switched the button on, so each early exit must switch it off
// again. Otherwise the button would look active with no run behind it, and the next click would
// count as a cancel.
void ParamMappingStrip::startLearn()
{
    if (processor == nullptr)
    {
        learnButton.setToggleState (false, juce::dontSendNotification);
        return;
    }
    auto& host = processor->synthHost;
    auto& fx = processor->fxChain;
    const bool synthLoaded = host.isPluginLoaded();
    bool anyEffect = false;
    for (const auto& s : fx.slots)
        anyEffect = anyEffect || s.instance != nullptr;
    if (! synthLoaded && ! anyEffect)
    {
        learnButton.setToggleState (false, juce::dontSendNotification);
        showStatus ("Load a synth first", kStatusTicksNoTarget);
        return;
    }
    // The synth is armed only if one is loaded, while the effect side is armed in every run. Both
    // listen at once and tickLearn() takes the first that reports a parameter.
    if (synthLoaded)
        host.beginParameterLearn();
    beginFxParameterLearn (fx);
    fxLearnTicks = 0;
    learning = true;
    // Counters and phase restart with each run, so the countdown begins at 12 seconds and the glow
    // at the start of its cycle.
    learnTicks = 0;
    glowPhase = 0.0f;
    setLearnText ("Move a knob");
    learnButton.setLookAndFeel (&listeningLook);
    startTimer (33);
}

// One 33 ms timer serves both the learn run and the status message. While learning, the status
// countdown is not touched; the timer stops here only once a message has expired.
void ParamMappingStrip::timerCallback()
{
    glowPhase += 0.12f;
    // Subtracting a full turn instead of resetting to zero keeps the glow free of jumps. At 0.12
    // per tick a cycle takes about 52 ticks, or 1.7 seconds.
    if (glowPhase > juce::MathConstants<float>::twoPi)
        glowPhase -= juce::MathConstants<float>::twoPi;
    if (learning)
    {
        if (processor != nullptr)
            tickLearn();
    }
    else
    {
        if (statusTicks > 0)
            --statusTicks;
        if (statusTicks == 0)
        {
            setLearnText ("Learn");
            stopTimer();
        }
    }
    repaint();
}

// One polling step of a learn run; it needs a non-null processor, which timerCallback() checks.
// The synth is polled first, so it wins if a synth and an effect parameter move within the same
// tick.
void ParamMappingStrip::tickLearn()
{
    auto& host = processor->synthHost;
    auto& fx = processor->fxChain;
    juce::String name;
    if (const int p = host.pollParameterLearn (&name); p >= 0)
    {
        // The effect side has to be disarmed here because bindLearnedParameter() ends the learn
        // sources only when it is called with bound = false.
        fx.learnArmed = false;
        endFxParameterLearn (fx);
        bindLearnedParameter (true, p, name, -1, false);
        return;
    }
    if (fx.learnArmed)
    {
        int slot = -1;
        if (const int p = pollFxParameterLearn (fx, fxLearnTicks, slot, name); p >= 0)
        {
            // An effect parameter won, so the synth's learn is ended and its candidate name thrown
            // away. The bound name carries the effect's 1-based position: "Mix" in slot 0 becomes
            // "FX1: Mix".
            juce::String ignored;
            host.endParameterLearn (ignored);
            bindLearnedParameter (true, p, "FX" + juce::String (slot + 1) + ": " + name, slot, false);
            return;
        }
    }
    // The caption changes every 30 ticks, about once a second: tick 0 shows 12s, tick 30 shows
    // 11s, tick 330 shows 1s.
    if (learnTicks % 30 == 0)
        setLearnText ("Move a knob  " + juce::String (12 - learnTicks / 30) + "s");
    if (++learnTicks > kLearnTimeoutTicks)
        bindLearnedParameter (false, -1, {}, -1, true);
}

// Picks the slot a learned parameter goes to: the selected one, else the first unmapped one, else
// slot 0 even if that is already mapped. The processor must not be null here.
int ParamMappingStrip::slotForBinding() const
{
    if (const int id = slotBox.getSelectedId(); id > 0)
        return id - 1;
    for (int slot = 0; slot < kNumSlots; ++slot)
        if (const auto* p = processor->getMappableParameter (slot); p != nullptr && ! p->isMapped())
            return slot;
    return 0;
}

// Every learn run ends here, whether by success, cancel or timeout. A targetIndex of -1 means no
// parameter, and an fxSlot of -1 means the target is in the synth and not in an effect.
void ParamMappingStrip::bindLearnedParameter (bool bound, int targetIndex, const juce::String& name, int fxSlot, bool timedOut)
{
    stopTimer();
    learning = false;
    juce::String boundName = name;
    if (! bound && processor != nullptr)
    {
        juce::String candidateName;
        const int candidate = processor->synthHost.endParameterLearn (candidateName);
        processor->fxChain.learnArmed = false;
        endFxParameterLearn (processor->fxChain);
        // On a timeout the synth may still hand back a candidate when its learn is ended, and that
        // is bound as if it had been polled. A cancel also fetches the candidate but ignores it.
        if (timedOut && candidate >= 0)
        {
            bound = true;
            targetIndex = candidate;
            boundName = candidateName;
            fxSlot = -1;
        }
    }
    if (bound && targetIndex >= 0 && processor != nullptr)
    {
        const int slot = slotForBinding();
        // The mapping is written before the labels are refreshed, so the box picks up the new
        // name. The slot is then selected because slotForBinding() may have chosen one that was
        // not selected.
        processor->mapParameter (slot, targetIndex, boundName, fxSlot);
        refreshParamNames();
        slotBox.setSelectedId (slot + 1, juce::dontSendNotification);
    }
    // The button goes back to its idle look first, since showStatus() below replaces the caption
    // and restarts the timer stopped above. After a cancel neither status applies, so the caption
    // stays "Learn" and the timer stays off.
    learnButton.setToggleState (false, juce::dontSendNotification);
    setLearnText ("Learn");
    learnButton.setLookAndFeel (&blueLook);
    if (bound)
        showStatus ("Bound: " + boundName, kStatusTicksBound);
    else if (timedOut)
        showStatus ("No knob move seen", kStatusTicksTimedOut);
    repaint();
}

void ParamMappingStrip::removeMapping()
{
    if (processor == nullptr)
        return;
    // Item ids are one above slot numbers, so selected id 5 unmaps slot 4.
    processor->unmapParameter (slotBox.getSelectedId() - 1);
    refreshParamNames();
}

// The click has already flipped the toggle. The setting is stored and saved before the hook runs,
// so a listener that reads AppSettings sees the new value.
void ParamMappingStrip::toggleSpaceLock()
{
    const bool on = spaceButton.getToggleState();
    auto& settings = AppSettings::getInstance();
    settings.synthSpaceLock = on;
    settings.saveSettings();
    spaceButton.setButtonText (on ? "Space: Roll" : "Space: Synth");
    if (hooks.onSpaceLockChanged)
        hooks.onSpaceLockChanged (on);
}

// Switches the strip between its two states: a name shows the identity line and mapping controls,
// an empty name hides them for the browser heading. The name must be stored before resized(),
// which reads it and also decides whether the window buttons show.
void ParamMappingStrip::setSynthInfo (const juce::String& name, const juce::String& text, int newRating)
{
    synthName = name;
    guideText = text;
    rating = newRating;
    // Ratings 0, 1 and 2 give green, amber and red; any other value, such as -1, gives slate.
    guideButton.setLookAndFeel (newRating == 0 ? static_cast<juce::LookAndFeel*> (&greenLook)
                                : newRating == 1 ? static_cast<juce::LookAndFeel*> (&amberLook)
                                : newRating == 2 ? static_cast<juce::LookAndFeel*> (&redRatingLook)
                                                 : static_cast<juce::LookAndFeel*> (&slateLook));
    const bool shown = name.isNotEmpty();
    for (juce::Component* c : { static_cast<juce::Component*> (&guideButton), static_cast<juce::Component*> (&checkMpeButton),
                                static_cast<juce::Component*> (&newSynthButton), static_cast<juce::Component*> (&slotBox),
                                static_cast<juce::Component*> (&removeButton), static_cast<juce::Component*> (&helpButton),
                                static_cast<juce::Component*> (&learnButton) })
        c->setVisible (shown);
    resized();
    repaint();
    if (hooks.onRatingChanged)
        hooks.onRatingChanged (newRating);
}

// The parent's layout gives the strip bounds only while it is visible, so showing or hiding it
// calls for a new layout pass.
void ParamMappingStrip::visibilityChanged()
{
    if (auto* parent = getParentComponent())
        parent->resized();
}

} // namespace tq
