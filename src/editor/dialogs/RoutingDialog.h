#pragma once

// The "MIDI Settings" panel over the editor: three tabs ("MPE & PITCH", "MIDI IN",
// "MIDI OUT") drawn entirely in paint, which records the rectangle of every clickable element;
// the mouse tests only those, so an element not drawn in the current tab and mode cannot be
// hit. The dialog keeps a copy of the settings it shows and reports every change to its owner
// through a callback; it writes nothing itself. The owner refreshes the live state (ports,
// activity, errors) from onPoll, called every 100 ms before the repaint.
//
// Paint is split by feature: RoutingDialogPaint.cpp (frame, tabs, shared widgets, the two MIDI
// tabs), RoutingDialogPitchTab.cpp (mode, bend ranges, choosers, the bend-range editor).

#include "processor/plugins/PluginWrapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tq
{

class RoutingDialog : public juce::Component,
                      private juce::Timer
{
public:
    RoutingDialog();
    ~RoutingDialog() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    enum Tab
    {
        mpeAndPitchTab = 0,
        midiInTab = 1,
        midiOutTab = 2
    };

    enum ToggleRow
    {
        midiOutputRow = 0,
        internalAudioRow = 1,
        hostInputRow = 2,
        passthroughRow = 3,
        perNoteBendsRow = 4
    };

    enum BendKind
    {
        closedEditor = -1,
        pitchWheelRange = 0,
        mpeRange = 1,
        globalWheelRange = 2
    };

    // ---- settings copied from the processor --------------------------------------------
    bool midiOutputEnabled = true;
    bool internalAudioEnabled = true;
    int mpePitchBendRange = 48;
    int mpeManagerBendRange = 2;
    bool mpeWheelEnabled = false;
    bool multiChannelOut = false;
    int multiChLo = 1;
    int multiChHi = 8;
    int midiOutputMode = 0;  // 0 MPE, 1 Pitch Wheel
    int monoBendRange = 12;
    bool isBitwigClap = false;
    bool clapNoteExpressions = false;

    // ---- live state, written by the owner's poll -----------------------------------------
    juce::StringArray inputPortNames, enabledInputs, inputsInUseElsewhere;
    std::vector<int> channelMessageAge, anyMessageAge;  // ms, -1 never; parallel to the inputs
    int flashRow = -1;
    juce::uint32 flashStartTime = 0;
    juce::StringArray outputPortNames;
    juce::String outputPortName;
    bool outputCouldNotOpen = false;
    int midiOutRate = 0;
    bool passthrough = false;
    bool echoBlocked = false;
    bool showHostSection = false;
    bool hostMidiMuted = false;
    bool hostSuspended = false;

    // ---- view state --------------------------------------------------------------------
    int activeTab = 0;
    int firstVisibleInput = 0;
    int visibleInputRows = 0;
    float scrollOffset = 0.0f;
    bool scrollable = false;
    float contentHeight = 0.0f;  // only grows
    int bendEditorKind = closedEditor;
    juce::String bendEditorText;

    // ---- callbacks to the owner (each may be empty) ---------------------------------------
    std::function<void()> onSettingsChanged;
    std::function<void (const juce::String&, bool)> onInputToggled;
    std::function<void (const juce::String&)> onOutputPortChosen;
    std::function<void (int)> onOutRateChanged;
    std::function<void (bool)> onPassthroughChanged;
    std::function<void()> onHostMuteToggled;
    std::function<void (bool)> onNoteExpressionsChanged;
    std::function<void (int)> onTabChanged;
    std::function<void()> onClose;
    std::function<void()> onPoll;

    // The 32-bit millisecond clock (flash highlight, caret blink); replaceable for tests.
    std::function<juce::uint32()> clock;
    // Shows the output port menu attached to a screen area and calls back with the result;
    // the framework's asynchronous popup menu unless replaced (tests).
    std::function<void (juce::PopupMenu, juce::Rectangle<int>, std::function<void (int)>)> showPortMenu;

    // ---- hit areas, recorded by paint --------------------------------------------------
    struct HitAreas
    {
        juce::Rectangle<float> panel, close, done;
        std::array<juce::Rectangle<float>, 3> tabs;
        std::vector<juce::Rectangle<float>> inputRows;
        juce::Rectangle<float> inputList, outputPort;
        std::array<juce::Rectangle<float>, 5> thinning, toggles;
        std::array<juce::Rectangle<float>, 2> modeCards;
        std::array<std::array<juce::Rectangle<float>, 5>, 3> choosers;  // by BendKind
        juce::Rectangle<float> wheelSwitch, multiSwitch;
        std::array<juce::Rectangle<float>, 4> steps;  // first -, first +, second -, second +
        juce::Rectangle<float> editorBox, apply, cancel;
    } hits;  // in the panel's units: the overlay's pixels over fitZoom
    // 1, or the smaller factor the overlay holds the panel whole at (its rows then drawn smaller).
    float fitZoom = 1.0f;

    static constexpr std::array<int, 5> thinningRates { 0, 32, 64, 128, 256 };
    static const std::array<int, 4>& presetsFor (int kind);  // by BendKind

    void openBendRangeEditor (int kind);
    void applyBendRangeEdit();
    void paintBendRangeEditor (juce::Graphics& g, juce::Colour accent);

    // The output port menu: "None - host only" (1), then the ports (index + 2), the current one ticked.
    juce::PopupMenu buildOutputPortMenu() const;
    // The menu's result for the dialog (gone or not) with the port names copied when it opened.
    static void onPortMenuResult (juce::Component::SafePointer<RoutingDialog> dialog, const juce::StringArray& names, int result);

    // The status line of input row p, and its colour (see the paint).
    struct RowStatus
    {
        juce::String text;
        juce::Colour colour;
        bool receiving = false;
    };
    RowStatus inputRowStatus (int port, juce::Colour accent) const;

    int& settingOfKind (int kind);

private:
    void timerCallback() override;

    bool handleClickWithEditorOpen (juce::Point<float> p);
    void handleClick (juce::Point<float> p);
    void handleMpeClick (juce::Point<float> p);
    bool handleChooserClick (int kind, juce::Point<float> p);
    void openPortMenu();
    void closeBendEditor();
    void settingsChanged();
    bool wantsPointer (juce::Point<float> p) const;

    // Paint parts; each advances the layout cursor.
    struct Layout;
    void paintFrame (juce::Graphics& g, Layout& l);
    void paintTabs (juce::Graphics& g, Layout& l);
    void paintMidiInTab (juce::Graphics& g, Layout& l);
    void paintMidiOutTab (juce::Graphics& g, Layout& l);
    void paintPitchTab (juce::Graphics& g, Layout& l);
    void paintInputRow (juce::Graphics& g, Layout& l, int port, juce::Rectangle<float> row);
    void paintOutputPortRow (juce::Graphics& g, Layout& l);
    void paintDone (juce::Graphics& g, Layout& l);
    void growContent (Layout& l);
    void drawSection (juce::Graphics& g, Layout& l, const juce::String& name);
    void drawToggleRow (juce::Graphics& g, Layout& l, int index, const juce::String& label, const juce::String& subLabel, bool on);
    void drawBendRangeChooser (juce::Graphics& g, Layout& l, int kind, float x, float rowTop, int value, juce::Colour colour);
    void drawSwitch (juce::Graphics& g, juce::Rectangle<float> r, bool on, juce::Colour accent, juce::Colour offTrack);

    juce::Point<float> mousePos { -1.0e6f, -1.0e6f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingDialog)
};

// What the build shows: the "BITWIG" section only in the CLAP build inside Bitwig Studio, the
// "HOST" section only in the plug-in builds.
// The tab the dialog opens on: the one asked for (above 2 becomes 2), or for -1 the one last
// reported through onTabChanged (0 before any).
int routingTabToShow (int requested, int lastReported);

struct RoutingBuildFlags
{
    bool isBitwigClap = false;
    bool showHostSection = false;
};
RoutingBuildFlags routingBuildFlags (WrapperKind kind, bool bitwigHost);
RoutingBuildFlags routingBuildFlagsOf (const juce::AudioProcessor& processor);

} // namespace tq
