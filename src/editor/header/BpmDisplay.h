#pragma once

// The tempo display: the tempo number between a "-" and a "+" zone, beat dots while playing,
// typed entry in place, a wheel, a right-click menu and the tap-tempo pad it opens. In
// host-tempo mode (lockedToHost) clicks and the wheel only call onLockedClick.

#include "editor/header/HeaderWidget.h"

#include <memory>
#include <optional>
#include <vector>

namespace tq
{

constexpr double kMinTempo = 20.0, kMaxTempo = 999.0;

// The drawn number: a whole number when within 0.0005 of one, else up to 4 decimals without
// trailing zeros.
juce::String formatTempoNumber (double tempo);
// The typed-entry start text: exactly 4 decimals unless within 0.0001 of a whole number.
juce::String tempoEntryText (double tempo);
// A typed tempo: the text's leading number when within 20..999, else none.
std::optional<double> parseTypedTempo (const juce::String& text);
// The zone under x for a display of the width: -1 the "-" zone, +1 the "+" zone, 0 the number.
int tempoZoneAt (float x, float width, float scale);
// One tap at nowMs: a pause of more than 2 s restarts, at most 9 taps are kept; from two taps on,
// the mean interval's tempo to one decimal, clamped to 20..999.
std::optional<double> registerTap (std::vector<double>& tapTimesMs, double nowMs);

// The beat dots' row: at most 16 dots between the zones, with a narrower gap above 8.
struct BeatDotRow
{
    int count = 0;
    float x0 = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f, gap = 0.0f;  // width of one dot
};
std::optional<BeatDotRow> layoutBeatDots (float w, float h, float scale, int currentBeat, int beatsPerBar);

struct TempoMenuItem
{
    int id;
    const char* text;
    bool enabled;
};
// The right-click menu's items (a separator goes before item 3).
std::vector<TempoMenuItem> tempoMenuItems (bool lockedToHost);

class BpmDisplay : public HeaderWidget,
                   private juce::Timer
{
public:
    class TapTempoComp;

    BpmDisplay();
    ~BpmDisplay() override;

    bool showingFollowedTempo = true;
    int currentBeat = -1;
    int beatsPerBar = 4;
    double followedTempo = 120.0;
    double tempo = 120.0;
    std::function<void (double)> onTempoChanged;
    std::function<void()> onStretchMidiToBpm;
    bool lockedToHost = false;
    bool highlightSetTempo = false;
    std::function<void()> onLockedClick;
    int pressedZone = 0;
    juce::Rectangle<int> numberBounds;
    float numberFontSize = 14.0f;

    double getEffectiveTempo() const { return showingFollowedTempo ? followedTempo : tempo; }

    void beginTextEntry();
    void endTextEntry (bool commit);
    // The typed entry's editor: made when an entry begins, let go soon after it ends (every
    // live text editor keeps the framework's pointer poll running); null between entries.
    juce::TextEditor* getTempoEditor() const noexcept { return tempoEditor.get(); }
    bool isTextEntryOpen() const { return tempoEditor != nullptr && tempoEditor->isVisible(); }
    // Steps the tempo (copying the followed tempo first) and reports it.
    void stepTempo (double delta);
    // The menu's result: 1 typed entry, 2 tap tempo, 3 stretch; 0 nothing.
    void handleMenuResult (int result);
    // The tap pad, wired to set the tempo here while this display lives.
    std::unique_ptr<TapTempoComp> makeTapTempoComp();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // The zone flash timer, visible for tests.
    bool isFlashRunning() const { return isTimerRunning(); }
    void timerCallback() override;

private:
    void showMenu();
    float zoneWidth() const;
    juce::TextEditor& makeTempoEditor();

    std::unique_ptr<juce::TextEditor> tempoEditor;
};

class BpmDisplay::TapTempoComp : public juce::Component
{
public:
    TapTempoComp();
    std::function<void (double)> onTempoTapped;
    double lastTappedBpm = 0.0;
    std::vector<double> tapTimesMs;
    const RollClock* clock = &RollClock::system();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

} // namespace tq
