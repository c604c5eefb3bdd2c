// Press and release rules of every header and transport button class, their tooltips and when
// they repaint themselves.

#include "HeaderTestSupport.h"

#include "app/PendingOpenFiles.h"
#include "editor/header/HeaderControls.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kLeft;
using test::kRight;

// Sends synthetic mouse events to header widgets and compares callback counts and repaint requests
// with a table of expected numbers. Each row carries a factory that builds a new widget wired to a
// Fired counter, so one row's clicks cannot reach another. The table test builds the widget, gives
// it bounds, sends one event and checks the counts. Further tests cover unassigned callbacks,
// tooltip text, repainting on field changes and dimming. The last one checks how a list of pending
// files is reduced to a single sketch to open.
struct Fired
{
    int click = 0, right = 0;
};

using Make = std::function<std::unique_ptr<HeaderWidget> (Fired&)>;

// T needs a default constructor and an onClick member. The callback holds the Fired by reference,
// so the counter must outlive the widget.
template <typename T>
Make makeOne()
{
    return [] (Fired& f) -> std::unique_ptr<HeaderWidget>
    {
        auto b = std::make_unique<T>();
        b->onClick = [&f] { ++f.click; };
        return b;
    };
}

// Buttons with a right-click callback too.
template <typename T>
Make makeTwo()
{
    // Both counters are wired so that a row can show a click going to one callback and not the
    // other: "mic right release" expects 0 clicks and 1 right click.
    return [] (Fired& f) -> std::unique_ptr<HeaderWidget>
    {
        auto b = std::make_unique<T>();
        b->onClick = [&f] { ++f.click; };
        b->onRightClick = [&f] { ++f.right; };
        return b;
    };
}

// UndoRedoButton takes a constructor argument, so makeOne cannot build it. The flag is captured by
// value because the factory runs long after this call has returned.
Make makeUndo (bool enabled)
{
    return [enabled] (Fired& f) -> std::unique_ptr<HeaderWidget>
    {
        auto b = std::make_unique<UndoRedoButton> (false);
        // This is the button's own field, not the JUCE component state that setEnabled changes, so
        // a disabled undo button still receives the mouse event and repaints.
        b->enabled = enabled;
        b->onClick = [&f] { ++f.click; };
        return b;
    };
}

// Each event is sent alone. A release reaches mouseUp with no mouseDown before it, so a row counts
// what that one handler does and nothing left over from a press.
enum class Event
{
    press,
    releaseInside,
    releaseOutside
};

// The click counts are totals from a Fired that starts at zero, while repaints is the increase
// caused by the event alone.
struct Case
{
    const char* name;
    Make make;
    Event event;
    juce::ModifierKeys mods;
    int clicks, rightClicks, repaints;
};

// A row of zeros is a check as well: it states that the widget ignores the event. Rows in pairs
// separate clicking from repainting, for example "undo release" expects 1 click and 1 repaint, and
// "undo release outside" expects 0 clicks but still 1 repaint.
TEST (HeaderButtons, PressAndReleaseRules)
{
    const Case cases[] = {
        // Fire on the press of any button and repaint first.
        { "file press", makeOne<FileButton>(), Event::press, kLeft, 1, 0, 1 },
        { "file right press", makeOne<FileButton>(), Event::press, kRight, 1, 0, 1 },
        { "file release", makeOne<FileButton>(), Event::releaseInside, kLeft, 0, 0, 0 },
        { "settings right press", makeOne<SettingsButton>(), Event::press, kRight, 1, 0, 1 },
        // Undo and redo: a release repaints; it clicks only inside and while enabled.
        { "undo release", makeUndo (true), Event::releaseInside, kLeft, 1, 0, 1 },
        { "undo release outside", makeUndo (true), Event::releaseOutside, kLeft, 0, 0, 1 },
        { "undo disabled", makeUndo (false), Event::releaseInside, kLeft, 0, 0, 1 },
        { "undo press", makeUndo (true), Event::press, kLeft, 0, 0, 0 },
        // The synth tab: the right click on the press, the left click on the release inside.
        { "tab right press", makeTwo<SynthTabButton>(), Event::press, kRight, 0, 1, 1 },
        { "tab right release", makeTwo<SynthTabButton>(), Event::releaseInside, kRight, 0, 0, 1 },
        { "tab left press", makeTwo<SynthTabButton>(), Event::press, kLeft, 0, 0, 1 },
        { "tab left release", makeTwo<SynthTabButton>(), Event::releaseInside, kLeft, 1, 0, 1 },
        { "tab release outside", makeTwo<SynthTabButton>(), Event::releaseOutside, kLeft, 0, 0, 1 },
        // Fullscreen fires on the press without repainting.
        { "fullscreen press", makeOne<FullscreenButton>(), Event::press, kRight, 1, 0, 0 },
        // Mixer and playlist: a release inside with any button.
        { "mixer right release", makeOne<MixerNavButton>(), Event::releaseInside, kRight, 1, 0, 0 },
        { "mixer outside", makeOne<MixerNavButton>(), Event::releaseOutside, kLeft, 0, 0, 0 },
        { "playlist release", makeOne<PlaylistNavButton>(), Event::releaseInside, kLeft, 1, 0, 0 },
        { "playlist press", makeOne<PlaylistNavButton>(), Event::press, kLeft, 0, 0, 0 },
        // Mic, record and metronome: the right release goes to the right-click callback.
        { "mic release", makeTwo<MicButton>(), Event::releaseInside, kLeft, 1, 0, 0 },
        { "mic right release", makeTwo<MicButton>(), Event::releaseInside, kRight, 0, 1, 0 },
        { "record right release", makeTwo<RecordButton>(), Event::releaseInside, kRight, 0, 1, 0 },
        { "record outside", makeTwo<RecordButton>(), Event::releaseOutside, kRight, 0, 0, 0 },
        { "metronome release", makeTwo<MetronomeButton>(), Event::releaseInside, kLeft, 1, 0, 0 },
        { "metronome right release", makeTwo<MetronomeButton>(), Event::releaseInside, kRight, 0, 1, 0 },
        { "metronome press", makeTwo<MetronomeButton>(), Event::press, kLeft, 0, 0, 0 },
        // Play and sound: any button's release inside clicks.
        { "play right release", makeOne<PlayButton>(), Event::releaseInside, kRight, 1, 0, 0 },
        { "play outside", makeOne<PlayButton>(), Event::releaseOutside, kLeft, 0, 0, 0 },
        { "sound right release", makeOne<SoundButton>(), Event::releaseInside, kRight, 1, 0, 0 },
        // Loop, follow and reveal fire on the press, whatever follows.
        { "loop right press", makeOne<LoopButton>(), Event::press, kRight, 1, 0, 0 },
        { "loop release", makeOne<LoopButton>(), Event::releaseInside, kLeft, 0, 0, 0 },
        { "follow press", makeOne<FollowButton>(), Event::press, kLeft, 1, 0, 1 },
        { "reveal right press", makeOne<RevealButton>(), Event::press, kRight, 1, 0, 1 },
        // The pill opens its settings on any press.
        { "pill right press", makeOne<OutputModePill>(), Event::press, kRight, 1, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // Declared before the widget and so destroyed after it, which keeps the reference inside
        // the callbacks valid for the widget's whole life.
        Fired fired;
        auto widget = c.make (fired);
        // A new component has zero size, which leaves no inside for a release to land in. The size
        // is set before the repaint count is read, so a repaint asked for by the resize stays out
        // of the difference.
        widget->setBounds (0, 0, 40, 28);
        const int before = widget->getRepaintRequests();
        switch (c.event)
        {
            case Event::press: widget->mouseDown (test::mouseAtCentre (*widget, c.mods)); break;
            case Event::releaseInside: widget->mouseUp (test::mouseAtCentre (*widget, c.mods)); break;
            case Event::releaseOutside: widget->mouseUp (test::mouseOutside (*widget, c.mods)); break;
        }
        // A failed EXPECT does not stop the loop, so the name is what identifies the failing row.
        EXPECT_EQ (fired.click, c.clicks) << c.name;
        EXPECT_EQ (fired.right, c.rightClicks) << c.name;
        EXPECT_EQ (widget->getRepaintRequests() - before, c.repaints) << c.name;
    }
}

// No callback is assigned, so getting to the end is the whole check: a handler that called an
// empty std::function would throw, and GoogleTest reports an escaped exception as a failure.
TEST (HeaderButtons, EmptyCallbacksAreSkipped)
{
    SynthTabButton tab;
    PlayButton play;
    MetronomeButton metronome;
    // The casts give the braced list a single element type; three different pointer types could
    // not form one initializer list.
    for (auto* w : { static_cast<juce::Component*> (&tab), static_cast<juce::Component*> (&play),
                     static_cast<juce::Component*> (&metronome) })
        w->setBounds (0, 0, 30, 20);
    // These are events that do reach a callback in the table above, so each handler gets as far as
    // the point where it has to notice that none is set.
    tab.mouseDown (test::mouseAtCentre (tab, kRight));
    tab.mouseUp (test::mouseAtCentre (tab));
    play.mouseUp (test::mouseAtCentre (play));
    metronome.mouseUp (test::mouseAtCentre (metronome, kRight));
    SUCCEED();
}

TEST (HeaderButtons, ConstructorTooltips)
{
    // The pairs own their strings, so the temporary buttons may die at once. Texts with bytes
    // outside ASCII go through fromUTF8 because juce::String's plain char constructor expects
    // ASCII.
    const std::pair<juce::String, juce::String> cases[] = {
        { FileButton().getTooltip(), "File menu" },
        { UndoRedoButton (true).getTooltip(), "" },
        { SynthTabButton().getTooltip(), "Switch between Piano Roll and Synth view" },
        { SettingsButton().getTooltip(), "Preferences" },
        { FullscreenButton().getTooltip(), "Fullscreen (F11)" },
        { MixerNavButton().getTooltip(), "Mixer" },
        { PlaylistNavButton().getTooltip(), "Playlist" },
        { MicButton().getTooltip(), "Voice / audio recording - click to enable, right-click for settings" },
        { LoopButton().getTooltip(), "" },
        { RecordButton().getTooltip(), "Arm recording. Red ring = armed, filled + pulsing = recording now." },
        { PlayButton().getTooltip(), "Play / Pause" },
        { SoundButton().getTooltip(), "Toggle audio output" },
        { MetronomeButton().getTooltip(),
          juce::String::fromUTF8 ("Metronome \xe2\x80\x94 click to toggle click track during playback") },
        { FollowButton().getTooltip(), "Follow playback" },
        { RevealButton().getTooltip(), juce::String::fromUTF8 ("Reveal mode \xe2\x80\x94 highlights active notes during playback") },
        { BpmDisplay().getTooltip(), "Tempo - click the number to type one" },
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ (actual, expected);
}

TEST (HeaderButtons, FullscreenTooltipFollowsTheStateOnEnterOnly)
{
    FullscreenButton b;
    b.setBounds (0, 0, 30, 30);
    bool full = true;
    // The callback reads the local by reference, so flipping the variable changes the state
    // without the button being told.
    b.isFullscreen = [&full] { return full; };
    EXPECT_EQ (b.getTooltip(), "Fullscreen (F11)") << "a state change alone changes nothing";
    const int before = b.getRepaintRequests();
    b.mouseEnter (test::mouseAtCentre (b));
    EXPECT_EQ (b.getTooltip(), "Exit fullscreen (F11)");
    EXPECT_EQ (b.getRepaintRequests(), before + 1);
    // The tooltip is stored, not worked out on reading: the old text stays after the state has
    // flipped back, until the next mouseEnter asks isFullscreen again.
    full = false;
    EXPECT_EQ (b.getTooltip(), "Exit fullscreen (F11)");
    b.mouseEnter (test::mouseAtCentre (b));
    EXPECT_EQ (b.getTooltip(), "Fullscreen (F11)");
}

TEST (HeaderButtons, SetFieldRepaintsOnlyOnChange)
{
    PlayButton play;
    // setField takes the member by reference and returns whether the value changed. Playing starts
    // as false, so writing false returns false and leaves the count at 0; writing true returns
    // true and raises it to 1.
    EXPECT_FALSE (play.setField (play.playing, false));
    EXPECT_EQ (play.getRepaintRequests(), 0);
    EXPECT_TRUE (play.setField (play.playing, true));
    EXPECT_TRUE (play.playing);
    EXPECT_EQ (play.getRepaintRequests(), 1);

    SynthTabButton tab;
    tab.setLabel ("Piano Roll");
    EXPECT_EQ (tab.label, "Piano Roll");
    EXPECT_EQ (tab.getRepaintRequests(), 1);
}

// The exact comparison with 1.0f means that enabling must put the full alpha back, not a value
// close to it.
TEST (HeaderButtons, DisabledControlsAreDrawnDimmed)
{
    FileButton b;
    b.setEnabled (false);
    EXPECT_LT (b.getAlpha(), 1.0f);
    b.setEnabled (true);
    EXPECT_EQ (b.getAlpha(), 1.0f);
}

// The function empties the list it is given whatever it returns, so files it passes over are
// dropped and not kept for later. With a.mid, one.tq and two.tq it returns one.tq, and two.tq is
// gone too.
TEST (PendingOpenFiles, TakesTheFirstSketchAndEmptiesTheList)
{
    const auto f = [] (const char* name) { return juce::File ("/tmp").getChildFile (name); };
    struct Case
    {
        juce::Array<juce::File> pending;
        std::optional<juce::File> expected;
    };
    // The extension is matched without regard to case, so ONE.TQ counts, but it must match in
    // full, so sketch.tqt does not. The test creates none of these files.
    const Case cases[] = {
        { {}, std::nullopt },
        { { f ("a.mid"), f ("b.wav") }, std::nullopt },
        { { f ("a.mid"), f ("one.tq"), f ("two.tq") }, f ("one.tq") },
        { { f ("ONE.TQ") }, f ("ONE.TQ") },
        { { f ("sketch.tqt") }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        // The table is const and the call changes its argument, so each row works on a copy.
        auto pending = c.pending;
        EXPECT_EQ (takeSketchToOpen (pending), c.expected);
        EXPECT_TRUE (pending.isEmpty());
    }

    // This list is shared by the whole process. The result is x.tq only if no earlier sketch is
    // waiting in it, and the call empties it again so that the entry does not reach other tests.
    auto& shared = getPendingOpenFiles();
    shared.add (f ("x.tq"));
    EXPECT_EQ (takeSketchToOpen(), f ("x.tq")) << "the process-wide list by default";
    EXPECT_TRUE (shared.isEmpty());
}

} // namespace
} // namespace tq
