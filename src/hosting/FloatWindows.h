#pragma once

// The floating windows of hosted editors and built-in panels, the content that carries a
// floating synth window's own title strip, and the size rule that keeps the window and a
// plug-in editor in step. The popped-out MIDI trigger window of the roll is the third class of
// this family (src/pianoroll/TriggerPopoutWindow.h).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

// The strip height for the current UI scale (32 x scale, rounded).
int scaledFloatTitleHeight();

// A floating window whose close button only calls onClose. Native title bar, background
// 0xff0a0e1a, never wants keyboard focus; the keep-above flag is set before the window goes on
// the desktop (changing it on a window already on the desktop re-creates the native window).
class FloatingPanelWindow : public juce::DocumentWindow
{
public:
    FloatingPanelWindow (const juce::String& title, int buttons, bool keepAbove, std::function<void()> onClose);
    ~FloatingPanelWindow() override;

    void closeButtonPressed() override;

    std::function<void()> onClose;
};

// A hosted synth's (or a built-in panel's) floating window: title name + " - Tonquill",
// minimise and close, resizable without a corner resizer, kept above by "detachedSynthOnTop".
class DetachedSynthWindow : public FloatingPanelWindow
{
public:
    DetachedSynthWindow (const juce::String& name, std::function<void()> onClose);
};

// A MIDI generator's editor window: name + " — MIDI GEN", minimise and close, always above.
class GenFloatWindow : public FloatingPanelWindow
{
public:
    GenFloatWindow (const juce::String& name, std::function<void()> onClose);
};

// Turns a floating window's keep-above state on or off on the desktop (never through
// setAlwaysOnTop once the window is on the desktop).
void setFloatWindowKeepAbove (juce::Component& window, bool above);

// A pill of a floating window's strip: accent gradient while active, dark otherwise; corner,
// border and label sized by `scale`.
void paintFloatStripPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool active, bool hovered,
                          float scale);

// The content of a floating synth window: the strip (RE-DOCK, pin, space and a hint) and the
// content below it, stretched or centred. Its timer grows the window when the UI scale changes.
class FloatContentHost : public juce::Component, public juce::Timer
{
public:
    FloatContentHost();
    ~FloatContentHost() override;

    std::function<void()> onRedock, onPinToggled, onSpaceToggled;

    void setContent (juce::Component* component, bool fill);
    juce::Component* getContent() const { return content.getComponent(); }
    bool isFillingContent() const { return fillContent; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The strip buttons' rectangles for the current width and settings (paint stores them).
    void layoutStrip();
    juce::Rectangle<float> redockRect, pinRect, spaceRect;
    int lastScalePercent = 100;

    // One step of the UI scale check (what the timer runs).
    void checkScaleChange (int scalePercent);

private:
    void timerCallback() override;
    void drawStripButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool active,
                          bool hovered, bool pressed) const;

    juce::Component::SafePointer<juce::Component> content;
    bool fillContent = false;
    bool hoverRedock = false, hoverPin = false, hoverSpace = false;
    bool pressRedock = false, pressPin = false, pressSpace = false;
};

std::unique_ptr<FloatContentHost> makeFloatContentHost();

// The floating synth window's size rule: the framework's limits, then the plug-in's own rule
// (when there is one) applied to the area under the strip.
class FloatEditorConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override;

    juce::ComponentBoundsConstrainer* inner = nullptr;
    int logCount = 0;
    int titleHeight = 32;
};

} // namespace tq
