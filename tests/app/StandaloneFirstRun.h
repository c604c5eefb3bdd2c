#pragma once

// What tests of the real standalone program share beside StandaloneUser.h: a fixture that needs
// the program, a display, Xvfb and openbox, the seen-once settings as a yes or no, the private X
// server with XTest input that the program runs on, its settled windows, the places of the gear
// and of the output mode question, and pictures kept for a failure report.
//
// Included last: the X headers define macros (KeyPress, None) that clash with names in others.

#include "SpawnedProcess.h"
#include "StandaloneUser.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "support/XTestInput.h"

namespace tq::test
{

// Writes a grabbed picture as a PNG file (for a failure report); false when it could not.
inline bool savePicture (const XTestDisplay::Picture& picture, const juce::File& file)
{
    juce::Image image (juce::Image::RGB, picture.width, picture.height, false);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xFF000000 | picture.at (x, y)));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Skips without the program, a display, Xvfb or openbox; prints the program's output after a
// failure. The program writes it to dir/program.out.
class StandaloneUnderManagerTest : public ::testing::Test
{
protected:
    // picturesFolder, when given, names the folder beside the test program where keepPicture
    // writes pictures of the steps for a failure report.
    explicit StandaloneUnderManagerTest (const char* folderPrefix, const char* picturesFolder = nullptr)
        : dir (folderPrefix)
    {
        if (picturesFolder != nullptr)
            pictures = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (picturesFolder);
    }

    void SetUp() override
    {
#ifndef TQ_STANDALONE_TONQUILL_PROGRAM
        GTEST_SKIP() << "the standalone program is not built";
#endif
        TQ_SKIP_WITHOUT_DISPLAY();
        if (! programExists ("Xvfb") || ! programExists ("openbox"))
            GTEST_SKIP() << "needs Xvfb and openbox (scripts/setup.sh installs both)";
    }

    void TearDown() override
    {
        if (HasFailure())
        {
            std::cerr << "---- program output\n" << dir.child ("program.out").loadFileAsString() << "\n";
            if (pictures != juce::File())
                std::cerr << "---- pictures of the steps in " << pictures.getFullPathName() << "\n";
        }
    }

    void keepPicture (const XTestDisplay::Picture& picture, const juce::String& step)
    {
        savePicture (picture, pictures.getChildFile (step + ".png"));
    }

    void keepPicture (XTestDisplay& x, Window w, const juce::String& step)
    {
        if (const auto picture = x.grab (w))
            keepPicture (*picture, step);
    }

    TempFolder dir;
    juce::File pictures;
};

// As writeSeenUserSettings (StandaloneUser.h); false when the file could not be written.
inline bool writeSeenOnceSettings (const juce::File& home)
{
    writeSeenUserSettings (home);
    return userConfigFolder (home).getChildFile ("Tonquill/settings.json").existsAsFile();
}

// A private X server with openbox, a connection to it with XTest input, and the user's home and
// runtime folders (private to the user, as a login makes it) in the test's folder.
class PrivateDesk
{
public:
    // screen: the X screen's size as Xvfb takes it (width x height x depth).
    explicit PrivateDesk (const TempFolder& dir, std::string screen = "1280x1024x24")
        : home (dir.child ("home")), runtime (dir.child ("run")), server (true, std::move (screen))
    {
        runtime.createDirectory();
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    }

    // What is missing, empty when the desk is ready.
    std::string fault() const
    {
        if (! server.ok())
            return "could not start a private X server: " + server.failure().toStdString();
        if (! x.ok())
            return "could not open the private X server's display";
        if (! input.ok())
            return "needs the XTest extension (libXtst)";
        return {};
    }

    // The environment of the program run as this desk's user, its temporary files in the test's folder.
    std::map<std::string, std::string> environment (const TempFolder& dir) const
    {
        return userEnvironment (home, runtime, dir.get(), server.display());
    }

    const juce::File home, runtime;
    PrivateXServer server;
    XTestDisplay x { server.display().toRawUTF8() };
    XTestInput input { x };
};

// The environment of the desk's user with no audio device at all: an empty ALSA configuration,
// written in the test's folder.
inline std::map<std::string, std::string> environmentWithoutAudio (const PrivateDesk& desk, const TempFolder& dir)
{
    const auto noAlsa = dir.child ("empty-alsa.conf");
    EXPECT_TRUE (noAlsa.replaceWithText (""));
    auto env = desk.environment (dir);
    env["ALSA_CONFIG_PATH"] = noAlsa.getFullPathName().toStdString();
    return env;
}

// The near-white pixels (a banner's title ink) in the middle of the picture, where the roll's
// centre banner shows; an empty roll has none there.
inline int whiteInkInTheMiddle (const XTestDisplay::Picture& picture)
{
    const juce::Rectangle<int> middle (picture.width / 2 - 260, picture.height / 2 - 90, 520, 180);
    const auto area = middle.getIntersection ({ picture.width, picture.height });
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = picture.at (x, y);
            count += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200 ? 1 : 0;
        }
    return count;
}

// Picks one of the program's windows (listed largest first); none when it is not there.
using WindowPick = std::function<XTestInput::Found (const std::vector<XTestInput::Found>&)>;

// The main window: the largest of the program's, at least 300 pixels wide.
// A chord of three sine tones (220, 330 and 440 Hz), six seconds long, made with sox.
inline void writeSoxChord (const juce::File& wav)
{
    juce::ChildProcess sox;
    ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "1", wav.getFullPathName(), "synth", "6",
                                                "sine", "220", "sine", "330", "sine", "440", "remix", "-", "gain", "-6" }));
    ASSERT_TRUE (sox.waitForProcessToFinish (60000));
    ASSERT_GT (wav.getSize(), 100000);
}

inline XTestInput::Found mainWindowOf (const std::vector<XTestInput::Found>& found)
{
    return found.empty() || found.front().bounds.getWidth() < 300 ? XTestInput::Found {} : found.front();
}

// The program's window of that title; none while it has none.
inline XTestInput::Found windowTitled (const std::vector<XTestInput::Found>& found, const juce::String& title)
{
    for (const auto& f : found)
        if (f.name == title)
            return f;
    return XTestInput::Found {};
}

// The picked window once it has stopped changing: the same window and bounds on four polls
// 400 ms apart (the first ticks give a new window the native title bar and fit it to the
// screen); none when it does not settle in time.
inline XTestInput::Found settledWindow (XTestInput& input, Process& program, const WindowPick& pick, juce::uint32 timeoutMs)
{
    XTestInput::Found last;
    int same = 0;
    waitFor ([&]
             {
                 const auto w = pick (input.windowsOf (static_cast<long> (program.getPid())));
                 same = w.window != 0 && w.window == last.window && w.bounds == last.bounds ? same + 1 : 0;
                 last = w;
                 juce::Thread::sleep (400);
                 return same >= 4;
             },
             timeoutMs, program);
    return same >= 4 ? last : XTestInput::Found {};
}

// The program's main window on the desk once the window manager runs and the window has
// settled; none when either does not come in time.
inline XTestInput::Found deskMainWindow (PrivateDesk& desk, Process& program, juce::uint32 managerWaitMs, juce::uint32 windowWaitMs)
{
    if (! waitFor ([&] { return desk.input.managerRuns(); }, managerWaitMs, program))
        return {};
    return settledWindow (desk.input, program, mainWindowOf, windowWaitMs);
}

// Where the gear is on the main window (its bounds on the screen): the right-most header
// button left of the full-screen button.
inline juce::Point<int> gearOf (juce::Rectangle<int> mainWindow)
{
    return mainWindow.getPosition() + juce::Point<int> (mainWindow.getWidth() - 56, 24);
}

// The output mode question, which covers a new user's main window until one of its cards is
// clicked, and its left card (MPE), both in the window's own coordinates.
inline juce::Rectangle<int> outputModePanelOf (juce::Rectangle<int> mainWindow)
{
    const int w = std::min (mainWindow.getWidth() - 32, 720), h = std::min (mainWindow.getHeight() - 32, 520);
    return juce::Rectangle<int> (w, h).withCentre ({ mainWindow.getWidth() / 2, mainWindow.getHeight() / 2 });
}

inline juce::Rectangle<int> outputModeMpeCardOf (juce::Rectangle<int> mainWindow)
{
    const auto p = outputModePanelOf (mainWindow);
    return { p.getX() + 30, p.getY() + 110, (p.getWidth() - 76) / 2, p.getHeight() - 130 };
}

} // namespace tq::test
