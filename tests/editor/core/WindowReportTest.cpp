// The window report: its number formats and line order, the caps on the parent and native
// window lines, the displays, the host's free area, and the report file.

#include "editor/core/EditorWindowReport.h"

#include "EditorFixture.h"
#include "platform/SafeFileWrite.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/XTestWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <regex>
#include <sys/resource.h>

namespace tq::test
{
namespace
{

// Checks the text of the window report from three sides: the small formatting functions alone, the
// lines built for a component, and the bytes that reach the report file. The line tests split the
// built text and find lines by prefix, because the window and display lines vary in number with
// the machine. Where a native window is involved, the message loop is pumped and the report
// rebuilt until the awaited line appears. The file tests share one path in the app data folder, so
// each puts that file into a known state before it relies on it.
struct Frame : juce::Component
{
};

juce::StringArray reportLines (juce::Component& c)
{
    return juce::StringArray::fromLines (buildWindowReport (c));
}

// Gives the first match or -1, so a test can use it both to find a line and to show that a kind of
// line is absent.
int indexStartingWith (const juce::StringArray& lines, const juce::String& prefix)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith (prefix))
            return i;
    return -1;
}

int countStartingWith (const juce::StringArray& lines, const juce::String& prefix)
{
    int n = 0;
    for (const auto& l : lines)
        n += l.startsWith (prefix) ? 1 : 0;
    return n;
}

// Returns silently when time runs out, so the caller has to check the outcome itself. The limit
// counts 20 ms slices, not elapsed time: 10000 allows 500 slices, which take longer if message
// handlers are slow.
void pumpUntil (const std::function<bool()>& done, int maxMs = 10000)
{
    for (int waited = 0; waited < maxMs && ! done(); waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST (WindowReportFormat, Rectangles)
{
    EXPECT_EQ (formatRectangle ({ 10, 20, 300, 200 }), "10,20 300x200");
    EXPECT_EQ (formatRectangle ({ -5, -1920, 0, 7 }), "-5,-1920 0x7");
}

TEST (WindowReportFormat, TransformScaleAveragesTheTwoAxes)
{
    struct Case
    {
        juce::AffineTransform t;
        double scale;
    };
    // The expected value is the mean of the two axes' absolute scales: 1.5 and 0.5 give 1.0, and
    // -2 and 1 give (2 + 1) / 2 = 1.5. A translation does not count.
    for (const auto& c : { Case { {}, 1.0 }, Case { juce::AffineTransform::scale (1.5f, 0.5f), 1.0 },
                           Case { juce::AffineTransform::scale (2.0f), 2.0 },
                           Case { juce::AffineTransform::scale (-2.0f, 1.0f), 1.5 },
                           Case { juce::AffineTransform::scale (1.25f).translated (40.0f, 7.0f), 1.25 } })
        EXPECT_NEAR (transformScaleOf (c.t), c.scale, 1e-6);
}

TEST (WindowReportFormat, ClassNamesAreDemangled)
{
    EXPECT_EQ (readableClassName (typeid (juce::TextButton)), "juce::TextButton");
    // The parent lines below expect this same spelling, anonymous namespace included.
    EXPECT_EQ (readableClassName (typeid (Frame)), "tq::test::(anonymous namespace)::Frame");
}

TEST (WindowReportFormat, TheDisplayOverlappingMostWinsAndTiesGoToTheLast)
{
    const std::vector<juce::Rectangle<int>> two { { 0, 0, 1000, 800 }, { 1000, 0, 1000, 800 } };
    struct Case
    {
        juce::Rectangle<int> editor;
        int display;
    };
    // The editor at x 700 spans 700 to 1100, so 300 of its columns lie on the first display and
    // 100 on the second. At 800 it is 200 to 200, and off both it is 0 to 0; both are ties, which
    // go to the higher index.
    for (const auto& c : { Case { { 100, 100, 400, 300 }, 0 },      // inside the first
                           Case { { 700, 100, 400, 300 }, 0 },      // more on the first
                           Case { { 900, 100, 400, 300 }, 1 },      // more on the second
                           Case { { 800, 100, 400, 300 }, 1 },      // equal halves
                           Case { { 5000, 5000, 100, 100 }, 1 } })  // on neither
        EXPECT_EQ (displayOverlappingMostIndex (two, c.editor), c.display) << formatRectangle (c.editor);
    // Only an empty list gives -1; an editor that touches no display still gets an index.
    EXPECT_EQ (displayOverlappingMostIndex ({}, { 0, 0, 10, 10 }), -1);
}

// A component eight levels deep, off the desktop, two of its ancestors transformed.
TEST (WindowReport, AnEditorOffTheDesktopListsSixParentsAndNoWindows)
{
    TQ_SKIP_WITHOUT_DISPLAY();  // the report lists the desktop's displays
    std::vector<std::unique_ptr<Frame>> chain;
    // Nine frames, each the parent of the next: chain[8] is the editor and chain[7] down to
    // chain[0] are its eight ancestors, two more than the report lists. Each gets different
    // bounds, so a line about the wrong ancestor shows.
    for (int i = 0; i < 9; ++i)
    {
        chain.push_back (std::make_unique<Frame>());
        chain.back()->setBounds (i, 2 * i, 1000 - i * 50, 900 - i * 50);
        if (i > 0)
            chain[static_cast<size_t> (i - 1)]->addAndMakeVisible (*chain.back());
    }
    auto& editor = *chain.back();
    editor.setBounds (3, 4, 100, 50);
    // Averages to 1.000, so the nearest parent reads as unscaled although it is transformed; the
    // 2.000 of the next one shows that the scales are reported per component.
    chain[7]->setTransform (juce::AffineTransform::scale (1.5f, 0.5f));
    chain[6]->setTransform (juce::AffineTransform::scale (2.0f));

    const auto lines = reportLines (editor);
    ASSERT_GE (lines.size(), 12);
    EXPECT_EQ (lines[0], "== Tonquill window report ==");
    EXPECT_TRUE (lines[1].startsWith ("host ")) << lines[1];
    EXPECT_TRUE (lines[1].contains (" | os " + juce::SystemStats::getOperatingSystemName())) << lines[1];
    EXPECT_EQ (lines[2], AppSettings::getInstance().describeUiScale());
    EXPECT_TRUE (std::regex_match (lines[3].toStdString(),
                                   std::regex ("editor bounds 3,4 100x50 \\| transform_scale 1\\.000 \\| approx_scale [0-9]+\\.[0-9]{3} "
                                               "\\| desktop_scale [0-9]+\\.[0-9]{3}")))
        << lines[3];
    // Unlike transform_scale, which is the editor's own and stays 1.000, this value takes in the
    // ancestors' transforms as well.
    EXPECT_TRUE (lines[3].contains ("approx_scale " + juce::String (juce::Component::getApproximateScaleFactorForComponent (&editor), 3)));

    for (int i = 0; i < 6; ++i)
    {
        const auto& p = *chain[static_cast<size_t> (7 - i)];
        const auto scale = i == 0 ? "1.000" : i == 1 ? "2.000" : "1.000";
        EXPECT_EQ (lines[4 + i], "parent[" + juce::String (i) + "] tq::test::(anonymous namespace)::Frame bounds "
                                     + formatRectangle (p.getBounds()) + " | transform_scale " + scale + " | on_desktop 0");
    }
    EXPECT_FALSE (lines[10].startsWith ("parent[")) << "at most six parents";
    EXPECT_EQ (indexStartingWith (lines, "peer "), -1);
    EXPECT_EQ (indexStartingWith (lines, "hwnd["), -1);

    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    const int hostLine = indexStartingWith (lines, "host_visible_area ");
    // One line per display stands between the parents and this line, so with a single display it
    // is at index 11.
    ASSERT_EQ (hostLine, 10 + displays.size());
    EXPECT_EQ (lines[hostLine], "host_visible_area unknown (editor coords)");
    if (displays.isEmpty())
        EXPECT_EQ (lines.size(), hostLine + 1);
    else
        EXPECT_TRUE (lines[hostLine + 1].startsWith ("editor on display total ")) << lines[hostLine + 1];
}

// The built text uses bare line feeds between lines; the conversion to CR LF belongs to the
// writing of the file.
TEST (WindowReport, NoTrailingLineFeed)
{
    Frame f;
    f.setBounds (0, 0, 10, 10);
    const auto report = buildWindowReport (f);
    EXPECT_FALSE (report.endsWith ("\n"));
    EXPECT_FALSE (report.contains ("\r"));
}

class WindowReportEditor : public EditorTest
{
protected:
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
};

TEST_F (WindowReportEditor, AnEditorOnTheDesktopListsItsPeerWindowsAndDisplays)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();

    const auto offDesktop = reportLines (e);
    EXPECT_EQ (indexStartingWith (offDesktop, "parent["), -1);
    EXPECT_EQ (indexStartingWith (offDesktop, "peer "), -1) << "no peer lines off the desktop";
    EXPECT_EQ (indexStartingWith (offDesktop, "hwnd["), -1);

    e.setTopLeftPosition (20, 30);
    e.addToDesktop (0);
    e.setVisible (true);
    // The checks below dereference the peer, so the test must stop here without one.
    ASSERT_NE (e.getPeer(), nullptr);
    juce::StringArray lines;
    // The condition stores each report it builds, so the checks below read the very report in
    // which the native window first appeared.
    pumpUntil ([&] { return indexStartingWith (lines = reportLines (e), "hwnd[0] ") >= 0; });

    const int peer = indexStartingWith (lines, "peer bounds ");
    // Index 4 follows the title, host, UI scale and editor lines.
    ASSERT_EQ (peer, 4) << "right after the editor line when it has no parents";
    const auto* p = e.getPeer();
    EXPECT_TRUE (lines[peer].startsWith ("peer bounds " + formatRectangle (p->getBounds()) + " | platform_scale "))
        << lines[peer];
    EXPECT_TRUE (lines[peer].endsWith (" | top tq::TonquillAudioProcessorEditor " + formatRectangle (e.getBounds())))
        << lines[peer];

    ASSERT_EQ (lines[peer + 1].indexOf ("hwnd[0] "), 0);
    const auto scale = p->getPlatformScaleFactor();
    // The component's size is logical and the client size physical: a width of 1000 at a platform
    // scale of 1.25 would be reported as 1250.
    const auto physical = juce::String (juce::roundToInt (e.getWidth() * scale)) + "x"
                          + juce::String (juce::roundToInt (e.getHeight() * scale));
    EXPECT_TRUE (lines[peer + 1].endsWith (" | client " + physical)) << lines[peer + 1] << " (no dpi on X11)";

    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    const int firstDisplay = indexStartingWith (lines, "display");
    ASSERT_GT (firstDisplay, peer + 1);
    EXPECT_EQ (countStartingWith (lines, "display(main) "), 1);
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto& d = displays.getReference (i);
        EXPECT_EQ (lines[firstDisplay + i], juce::String (d.isMain ? "display(main) " : "display ") + "total "
                                                 + formatRectangle (d.totalArea) + " | user " + formatRectangle (d.userArea)
                                                 + " | scale " + juce::String (d.scale, 3) + " | dpi " + juce::String (d.dpi, 1));
    }
    EXPECT_EQ (lines[firstDisplay + displays.size()], "host_visible_area unknown (editor coords)")
        << "a top-level window has no host window";
    const auto screen = e.getScreenBounds();
    EXPECT_TRUE (lines[firstDisplay + displays.size() + 1].endsWith (" | editor screen " + formatRectangle (screen)));
    // Just the free area line and the editor's display line follow the displays. The host_fit and
    // host_scale_calls lines seen in the file are therefore added by copyWindowReport, not by
    // buildWindowReport.
    EXPECT_EQ (lines.size(), firstDisplay + displays.size() + 2);
    e.removeFromDesktop();
}

// A component inside a host's X11 window, as a plug-in's editor sits in a host.
class WindowReportInHost : public ::testing::Test
{
protected:
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE (x.ok());
        auto* lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (lib, nullptr);
        auto setClassHint = reinterpret_cast<int (*) (Display*, Window, XClassHint*)> (dlsym (lib, "XSetClassHint"));
        host = x.create (0, 40, 40, 900, 700);
        // The second string is the window's class, the name by which the report lists the window.
        // The struct takes non-const pointers, hence the casts.
        XClassHint hint { const_cast<char*> ("hostapp"), const_cast<char*> ("HostApp") };
        setClassHint (x.display, host, &hint);
        // Waits until the server has handled the requests, so the window and its class exist
        // before an editor is put inside.
        x.sync (x.display, False);
        dlclose (lib);
    }

    void TearDown() override
    {
        // The editor's window is a child of the host's, and destroying a parent window on the
        // server destroys its children, so the editor has to leave first. This also runs when
        // SetUp skipped; host is then still 0 and nothing is destroyed.
        editor.removeFromDesktop();
        if (host != 0)
            x.destroy (host);
    }

    // The position is relative to the host window's corner. Returns the last report built while
    // waiting, which lacks the host's line if the time ran out.
    juce::StringArray embed (juce::Rectangle<int> bounds)
    {
        editor.setBounds (bounds);
        editor.setVisible (true);
        editor.addToDesktop (0, reinterpret_cast<void*> (host));
        juce::StringArray lines;
        pumpUntil ([&] { return (lines = reportLines (editor)).joinIntoString ("\n").contains (" HostApp window "); });
        return lines;
    }

    XTestDisplay x;
    Window host = 0;
    Frame editor;
};

TEST_F (WindowReportInHost, TheWindowLinesReachTheHostsWindowAndItsFreeArea)
{
    const auto lines = embed ({ 0, 0, 800, 600 });
    const int first = indexStartingWith (lines, "hwnd[0] ");
    ASSERT_GE (first, 0);
    EXPECT_EQ (lines[first + 1], "hwnd[1] HostApp window 40,40 900x700 | client 900x700");
    EXPECT_FALSE (lines[first + 2].startsWith ("hwnd[")) << "the root is not listed";
    // With the editor in the host's corner, the free area is the host's whole client area.
    EXPECT_NE (lines.indexOf ("host_visible_area 0,0 900x700 (editor coords)"), -1) << lines.joinIntoString ("\n");
}

TEST_F (WindowReportInHost, AFreeAreaBelowFiftyPixelsIsUnknown)
{
    // The free area runs from the editor's corner to the host's far edges: 900 - 851 leaves 49
    // pixels of width, one short of fifty, while the height is ample.
    const auto lines = embed ({ 851, 0, 40, 40 });
    EXPECT_NE (lines.indexOf ("host_visible_area unknown (editor coords)"), -1) << lines.joinIntoString ("\n");
}

// ---- the report file --------------------------------------------------------------------

std::string bytesOf (const juce::File& f)
{
    // Reads raw bytes so that carriage returns compare exactly. A missing file and an empty one
    // both give an empty string.
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b.isEmpty() ? std::string() : std::string (static_cast<const char*> (b.getData()), b.getSize());
}

juce::File reportFile()
{
    return getAppDataFolder().getChildFile ("window-report.txt");
}

TEST (WindowReportFile, EveryLineFeedIsWrittenAsCrLfOnce)
{
    const auto target = reportFile();
    struct Case
    {
        const char* text;
        const char* written;
    };
    // Only a line feed without a carriage return before it gains one. In "a\r\r\nb\n\n" the first
    // line feed stays as it is and the last two each get one; a carriage return on its own is left
    // alone.
    for (const auto& c : { Case { "a\nb\n", "a\r\nb\r\n" }, Case { "a\r\nb\r\n", "a\r\nb\r\n" },
                           Case { "a\rb\n", "a\rb\r\n" }, Case { "a\r\r\nb\n\n", "a\r\r\nb\r\n\r\n" },
                           Case { "", "" } })
    {
        ASSERT_TRUE (writeWindowReportText (target, c.text));
        EXPECT_EQ (bytesOf (target), std::string (c.written)) << juce::String (c.text).replace ("\r", "\\r").replace ("\n", "\\n");
    }
}

// Writes past the first few bytes of any file fail, as on a full disk.
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t bytes)
    {
        // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error instead, so it has to be set before the limit.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit is lowered. A process without privileges could not raise a lowered
        // hard limit again, and the destructor must restore the old value.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

class WindowReportFileEditor : public EditorTest
{
};

TEST_F (WindowReportFileEditor, AWriteThatCannotCompleteKeepsTheOldReport)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    const auto target = reportFile();
    ASSERT_TRUE (target.replaceWithText ("old report\r\n"));
    {
        // The title line alone is 28 characters, so 16 bytes cannot hold the report. The limit
        // covers the whole process, test output sent to a file included, so the block ends before
        // the expectations.
        FileSizeLimit limit (16);
        copyWindowReport (&e);
    }
    EXPECT_EQ (target.loadFileAsString(), "old report\r\n");
    // The old text surviving is not enough: the partly written temporary file beside it must be
    // gone too.
    EXPECT_TRUE (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp-*").isEmpty())
        << "no temporary file is left";

    copyWindowReport (nullptr);
    EXPECT_EQ (target.loadFileAsString(), "old report\r\n") << "nothing once the editor is gone";

    // Each scale the host sets is recorded and ends up in the last line as "1.500 " with its
    // trailing space; without such a call that line says "none".
    e.setScaleFactor (1.5f);
    copyWindowReport (&e);
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("== Tonquill window report ==\r\nhost ")) << text;
    EXPECT_TRUE (text.endsWith ("\r\nhost_fit none\r\nhost_scale_calls 1.500 \r\n")) << text;
}

// The plug-in's editor leaves the report four seconds after it opens; the standalone's never.
TEST_F (WindowReportFileEditor, WrittenFourSecondsAfterAPluginEditorOpens)
{
    const auto target = reportFile();
    // A report left by an earlier test would otherwise pass for the one awaited here.
    target.deleteFile();
    auto standaloneProcessor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<TonquillAudioProcessorEditor> standalone (
        dynamic_cast<TonquillAudioProcessorEditor*> (standaloneProcessor->createEditor()));
    ASSERT_NE (standalone, nullptr);
    int standaloneWrites = 0;
    // Counts the calls of the write hook. This editor opens before the plug-in's, so a report of
    // its own after the same delay would have been due by the time the plug-in's file appears.
    standalone->onWriteWindowReport = [&] { ++standaloneWrites; };

    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    // Taken before the editor opens, so the measured time includes the opening. On a slow machine
    // the three-second wait can overrun; past 3.5 seconds the absence check is skipped, since the
    // report may rightly be there.
    const auto opened = juce::Time::getMillisecondCounter();
    openEditor();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3000);
    // The framework's timers may fire a little early, never seconds early.
    if (juce::Time::getMillisecondCounter() - opened < 3500)
    {
        EXPECT_FALSE (target.exists()) << "not three seconds after opening";
    }
    pumpUntil ([&] { return target.exists(); }, 20000);
    ASSERT_TRUE (target.exists());
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("== Tonquill window report ==\r\n")) << text;
    EXPECT_TRUE (text.endsWith ("\r\nhost_fit none\r\nhost_scale_calls none\r\n")) << text;
    EXPECT_EQ (standaloneWrites, 0);
    // Closes the editor while its processor and the counter its callback refers to still exist.
    standalone.reset();
}

} // namespace
} // namespace tq::test
