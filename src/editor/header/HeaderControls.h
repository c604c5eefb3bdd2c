#pragma once

// The header bar's controls with the state and hooks the editor window uses. Each one draws
// itself as a plain framed label with its caption until the header widgets get their real
// drawing; the hooks and state here are what that drawing will read.

#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class HeaderControl : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit HeaderControl (juce::String captionText);

    std::function<void()> onClick;
    std::function<void()> onRightClick;
    // Buttons that show an on state ask through this hook when it is set.
    std::function<bool()> isOn;

    juce::String getCaption() const { return caption; }
    void setCaption (const juce::String& text);
    // Part of the transport strip: drawn without its own rounded frame ends.
    bool grouped = false;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    // The lit state the plain drawing shows.
    virtual bool showsOn() const { return isOn ? isOn() : false; }

private:
    juce::String caption;
};

class SynthTabButton : public HeaderControl
{
public:
    SynthTabButton() : HeaderControl ("Synth") {}
    void setLabel (const juce::String& text) { setCaption (text); }
};

class FileButton : public HeaderControl
{
public:
    FileButton() : HeaderControl ("File") {}
};

class UndoRedoButton : public HeaderControl
{
public:
    explicit UndoRedoButton (bool redoButton) : HeaderControl (redoButton ? "Redo" : "Undo"), redo (redoButton) {}
    const bool redo;
};

class SettingsButton : public HeaderControl
{
public:
    SettingsButton() : HeaderControl ("Settings") {}
};

class FullscreenButton : public HeaderControl
{
public:
    FullscreenButton() : HeaderControl ("Full") {}
};

class MixerNavButton : public HeaderControl
{
public:
    MixerNavButton() : HeaderControl ("Mix") {}
};

class PlaylistNavButton : public HeaderControl
{
public:
    PlaylistNavButton() : HeaderControl ("List") {}
    bool active = false;
};

class FollowButton : public HeaderControl
{
public:
    FollowButton() : HeaderControl ("Follow") {}
    int mode = 0;  // 0..3
protected:
    bool showsOn() const override { return mode != 0; }
};

// Buttons with one lit flag the editor writes before repainting them.
class LitHeaderButton : public HeaderControl
{
public:
    using HeaderControl::HeaderControl;
    bool lit = false;
protected:
    bool showsOn() const override { return lit; }
};

class RevealButton : public LitHeaderButton
{
public:
    RevealButton() : LitHeaderButton ("Reveal") {}
};

class RecordButton : public LitHeaderButton
{
public:
    RecordButton() : LitHeaderButton ("Rec") {}
};

class MicButton : public LitHeaderButton
{
public:
    MicButton() : LitHeaderButton ("Mic") {}
    bool armed = false;
};

class PlayButton : public HeaderControl
{
public:
    PlayButton() : HeaderControl ("Play") {}
};

class SoundButton : public HeaderControl
{
public:
    SoundButton() : HeaderControl ("Sound") {}
    bool muted = false;
protected:
    bool showsOn() const override { return ! muted; }
};

class MetronomeButton : public LitHeaderButton
{
public:
    MetronomeButton() : LitHeaderButton ("Click") {}
    double lastFlashMs = 0.0;
    bool accent = false;
    bool flashingEnabled = true;
};

class LoopButton : public LitHeaderButton
{
public:
    LoopButton() : LitHeaderButton ("Loop") {}
    juce::String selectionHint;
};

// The tempo display: the first value while untouched, else the second.
class BpmDisplay : public HeaderControl
{
public:
    BpmDisplay() : HeaderControl ("120") {}
    double hostTempo = 120.0, ownTempo = 120.0;
    bool untouched = true;
    bool followsHost = false;
    double getShownTempo() const { return untouched ? hostTempo : ownTempo; }
    // The shown tempo as a whole number when within 0.0005 of one, else with up to 4 decimals.
    static juce::String formatTempo (double tempo);
    void paint (juce::Graphics& g) override;
};

// The output-mode pill: draws its values as text; compact shows only the bend range.
class OutputModePill : public HeaderControl
{
public:
    OutputModePill() : HeaderControl ("") {}
    OutputPillValues values;
    bool compact = false;
    juce::String getText() const { return outputPillText (values, compact); }
    void paint (juce::Graphics& g) override;
};

// The status line over the roll: an icon text, a message and key bindings, fading in.
class StatusBar : public juce::Component
{
public:
    static constexpr juce::juce_wchar kIdleGlyph = 0x266B;

    void setMessage (const juce::String& iconText, const juce::String& messageText, const juce::StringArray& keys);
    void clear();
    bool isShowingIdleGlyph() const { return icon == juce::String::charToString (kIdleGlyph); }
    // Eases the highlight a quarter of the way to its target (snapping within 0.001), fades in
    // by 0.1, repaints.
    void animate();

    juce::String getIcon() const { return icon; }
    juce::String getText() const { return text; }
    juce::StringArray getKeys() const { return keys; }
    float getFade() const { return fade; }
    float getHighlight() const { return highlight; }

    juce::Rectangle<int> detailArea;  // in the bar's coordinates
    bool highlightTarget = false;
    float centringOffset = 0.0f;

    void paint (juce::Graphics& g) override;

private:
    juce::String icon, text;
    juce::StringArray keys;
    float fade = 0.0f;
    float highlight = 0.0f;
};

} // namespace tq
