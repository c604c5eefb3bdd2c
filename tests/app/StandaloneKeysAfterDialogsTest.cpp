// The real standalone program on a private X server with a window manager, driven as a user: the
// roll has the keys back whenever it is shown. After the save chooser closed, Ctrl+A and Delete
// clear the drawn notes; after File > Import MIDI, Z shows the imported notes and Ctrl+A, Delete
// clear them; after the header's Synth button, the built-in synth loaded there and the Piano
// Roll button, Space plays (with no audio device the roll says why nothing moves).

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace
{

using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 30000;
constexpr int kImportMidiItemY = 231;  // File menu: items 22 pixels apart, separators 10

class StandaloneKeysAfterDialogs : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneKeysAfterDialogs() : StandaloneUnderManagerTest ("tq-keys-after-dialogs-", "standalone-keys-after-dialogs") {}
};

// Three notes of a Standard MIDI File, late in the song and high, away from the view the roll opens on.
void writeMidiFile (const juce::File& file)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (int i = 0; i < 3; ++i)
    {
        const double at = (96.0 + i * 2.0) * 480.0;
        track.addEvent (juce::MidiMessage::noteOn (1, 96 + 3 * i, (juce::uint8) 100), at);
        track.addEvent (juce::MidiMessage::noteOff (1, 96 + 3 * i), at + 960.0);
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

bool isNoteGreen (std::uint32_t c)
{
    const int r = static_cast<int> ((c >> 16) & 0xFF), g = static_cast<int> ((c >> 8) & 0xFF), b = static_cast<int> (c & 0xFF);
    return g > 140 && g > r + 40 && g > b + 40;
}

TEST_F (StandaloneKeysAfterDialogs, TheRollHasTheKeysAfterTheChoosersAndTheTabButton)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 }, { "showSynthQuickStart", 0 } });
    const auto sketch = dir.child ("sketches").getChildFile ("keys.tq");
    ASSERT_TRUE (sketch.getParentDirectory().createDirectory().wasOk());
    const auto midi = dir.child ("late.mid");
    ASSERT_NO_FATAL_FAILURE (writeMidiFile (midi));
    // No audio device: Play shows the roll's banner, which tells that Space played.
    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, tq::test::environmentWithoutAudio (desk, dir),
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const long pid = static_cast<long> (program.getPid());
    const auto settled = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
    ASSERT_NE (settled.window, 0u) << "openbox did not start or the main window did not settle";
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "keys",
                                                [this] (tq::test::XTestDisplay& d, Window w, const juce::String& step)
                                                { keepPicture (d, w, step); }));
    const auto mainWindow = [&] { return tq::test::mainWindowOf (input.windowsOf (pid)); };
    XTestInput::Found w = mainWindow();
    const auto onScreen = [&] (juce::Point<int> p) { return w.bounds.getPosition() + p; };
    // The roll's grid below the ruler and right of the keys, above the bottom bar, left of where
    // the mixer panel floats.
    const auto grid = [&] { return juce::Rectangle<int> (60, 140, w.bounds.getWidth() * 2 / 3 - 60, w.bounds.getHeight() - 220); };
    const auto picture = [&]() -> std::optional<tq::test::XTestDisplay::Picture>
    {
        w = mainWindow();
        return w.window != 0 ? x.grab (w.window) : std::nullopt;
    };
    const auto greenInGrid = [&]
    {
        const auto p = picture();
        if (! p)
            return -1;
        const auto area = grid().getIntersection ({ p->width, p->height });
        int count = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
                count += isNoteGreen (p->at (px, py)) ? 1 : 0;
        return count;
    };
    const auto whiteInTheMiddle = [&]
    {
        const auto p = picture();
        return p ? tq::test::whiteInkInTheMiddle (*p) : -1;
    };
    // A click on the piano keys at the roll's left: it plays a key and edits nothing.
    const auto clickTheKeys = [&] { input.click (onScreen ({ 20, w.bounds.getHeight() / 2 })); };
    const auto chooserOtherThanMain = [&]
    {
        XTestInput::Found chooser;
        waitFor ([&]
                 {
                     for (const auto& f : input.windowsOf (pid))
                         if (f.window != mainWindow().window && f.bounds.getWidth() >= 200 && f.bounds.getHeight() >= 200)
                             chooser = f;
                     return chooser.window != 0;
                 },
                 kStepWaitMs, program);
        return chooser;
    };
    const auto typeIntoChooser = [&] (const XTestInput::Found& chooser, const juce::File& file)
    {
        juce::Thread::sleep (500);  // the chooser lists its folder
        input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
        input.type (file.getFullPathName().toStdString());
        // Return takes the typed path; a save asks for a second one.
        for (int i = 0; i < 3 && input.windowsOf (pid).size() > 1; ++i)
        {
            input.press (XK_Return);
            waitFor ([&] { return input.windowsOf (pid).size() == 1; }, 3000, program);
        }
        return waitFor ([&] { return input.windowsOf (pid).size() == 1; }, kStepWaitMs, program);
    };

    // Three notes drawn with the Pencil, then the first save through its chooser.
    for (int i = 0; i < 3; ++i)
    {
        const juce::Point<int> at (w.bounds.getWidth() * (45 + 6 * i) / 100, w.bounds.getHeight() * (40 + 7 * i) / 100);
        input.click (onScreen (at));
        juce::Thread::sleep (600);  // past the double-click time before the next click
    }
    ASSERT_TRUE (waitFor ([&] { return greenInGrid() > 300; }, kStepWaitMs, program)) << "the notes did not show";
    keepPicture (x, w.window, "1-drawn");
    input.press (XK_s, { XK_Control_L });
    const auto saveChooser = chooserOtherThanMain();
    ASSERT_NE (saveChooser.window, 0u) << "no save chooser";
    ASSERT_TRUE (typeIntoChooser (saveChooser, sketch)) << "the save chooser stayed";
    ASSERT_TRUE (waitFor ([&] { return sketch.getSize() > 8; }, kStepWaitMs, program)) << "not saved";
    juce::Thread::sleep (800);
    keepPicture (x, mainWindow().window, "2-saved");

    // Ctrl+A and Delete with no click: the drawn notes go.
    input.moveTo (onScreen ({ w.bounds.getWidth() / 2, w.bounds.getHeight() / 2 }));
    input.press (XK_a, { XK_Control_L });
    input.press (XK_Delete);
    const bool cleared = waitFor ([&] { return greenInGrid() < 40; }, 5000, program);
    keepPicture (x, mainWindow().window, "3-after-ctrl-a-delete");
    EXPECT_TRUE (cleared) << "Ctrl+A and Delete after the save chooser did nothing (green " << greenInGrid() << ")";
    if (! cleared)
    {
        // Nor after a click in the roll (its keys, which edit nothing)?
        clickTheKeys();
        juce::Thread::sleep (400);
        input.press (XK_a, { XK_Control_L });
        input.press (XK_Delete);
        EXPECT_TRUE (waitFor ([&] { return greenInGrid() < 40; }, 5000, program)) << "nor after a click in the roll";
        keepPicture (x, mainWindow().window, "3b-after-a-click");
    }

    // File > Import MIDI, then keys with no click: Z fits the view to the imported notes, which
    // lie outside it, Ctrl+A and Delete clear them.
    XTestInput::Found menu;
    for (int attempt = 0; attempt < 3 && menu.window == 0; ++attempt)
    {
        input.click (tq::test::gearOf (w.bounds) - juce::Point<int> (222, 0));
        waitFor ([&]
                 {
                     for (const auto& f : input.windowsOf (pid))
                         if (f.window != mainWindow().window && f.bounds.getHeight() > 100)
                             menu = f;
                     return menu.window != 0;
                 },
                 5000, program);
    }
    ASSERT_NE (menu.window, 0u) << "no File menu";
    juce::Thread::sleep (300);
    input.click (menu.bounds.getPosition() + juce::Point<int> (60, kImportMidiItemY));
    const auto importChooser = chooserOtherThanMain();
    ASSERT_NE (importChooser.window, 0u) << "no import chooser";
    ASSERT_TRUE (typeIntoChooser (importChooser, midi)) << "the import chooser stayed";
    juce::Thread::sleep (1500);
    keepPicture (x, mainWindow().window, "4-imported");
    input.moveTo (onScreen ({ w.bounds.getWidth() / 2, w.bounds.getHeight() / 2 }));
    input.press (XK_z);
    const bool fitted = waitFor ([&] { return greenInGrid() > 300; }, 5000, program);
    keepPicture (x, mainWindow().window, "5-after-z");
    EXPECT_TRUE (fitted) << "Z after the import did nothing (green " << greenInGrid() << ")";
    input.press (XK_a, { XK_Control_L });
    input.press (XK_Delete);
    EXPECT_TRUE (waitFor ([&] { return greenInGrid() < 40; }, 5000, program)) << "Ctrl+A and Delete after the import did nothing";
    keepPicture (x, mainWindow().window, "6-imported-cleared");

    // The header's Synth button, the synth loaded, back with the Piano Roll button: Space plays.
    const auto tabButton = tq::test::gearOf (w.bounds) - juce::Point<int> (68, 0);
    input.click (tabButton);
    juce::Thread::sleep (1500);
    keepPicture (x, mainWindow().window, "7-synth-view");
    // The built-in synth loaded from the browser's first entry: its panel shows.
    input.click (onScreen ({ w.bounds.getWidth() * 175 / 1272, w.bounds.getHeight() * 197 / 850 }));
    juce::Thread::sleep (3000);
    keepPicture (x, mainWindow().window, "7b-synth-loaded");
    // A user at the synth: its SYNTH tab and a knob clicked (the tab's own page and a turn of nothing).
    input.click (onScreen ({ w.bounds.getWidth() * 857 / 1272, w.bounds.getHeight() * 112 / 850 }));
    juce::Thread::sleep (500);
    input.click (onScreen ({ w.bounds.getWidth() * 448 / 1272, w.bounds.getHeight() * 342 / 850 }));
    juce::Thread::sleep (500);
    input.click (tabButton);
    juce::Thread::sleep (1500);
    keepPicture (x, mainWindow().window, "8-roll-again");
    const int before = whiteInTheMiddle();
    input.moveTo (onScreen ({ w.bounds.getWidth() / 2, w.bounds.getHeight() / 2 }));
    input.press (XK_space);
    const bool played = waitFor ([&] { return whiteInTheMiddle() > before + 150; }, 8000, program);
    keepPicture (x, mainWindow().window, "9-after-space");
    EXPECT_TRUE (played) << "Space after the tab button did not play (white ink " << before << " -> " << whiteInTheMiddle() << ")";

    ASSERT_TRUE (program.running());
    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
