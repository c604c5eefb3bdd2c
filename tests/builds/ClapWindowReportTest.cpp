// The instrument's CLAP editor, embedded in a host's X11 window, leaves window-report.txt in
// its application folder four seconds after it opens; its window lines reach the host's window.

#include "ClapTestHost.h"
#include "platform/NativeWindows.h"
#include "support/XTestWindow.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

using tq::test::ClapModule;
using tq::test::ClapTestHost;

TEST (ClapWindowReport, WrittenAfterOpeningWithTheHostsWindow)
{
    if (! tq::platform::nativeWindowsAvailable())
        GTEST_SKIP() << "needs an X server";
    // createTempFile() only picks an unused name; the folder itself is made on the next line.
    const auto scratch = juce::File::createTempFile ("tq-clap-report");
    ASSERT_TRUE (scratch.createDirectory());
    // Kept to be put back at the end, where an empty value is treated as unset. The variable
    // changes before the module is loaded, so the plug-in finds the scratch folder from the start.
    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    ::setenv ("XDG_CONFIG_HOME", scratch.getFullPathName().toRawUTF8(), 1);
    const auto report = scratch.getChildFile ("Tonquill").getChildFile ("window-report.txt");

    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    // This position and size come back in the report line checked below, "window 40,40 1000x700".
    const auto frame = x.create (0, 40, 40, 1000, 700);
    {
        // The inner scope destroys the host, then the module, before the X window goes and the
        // environment is restored.
        ClapModule module (TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE);
        ASSERT_TRUE (module.isLoaded()) << module.error;
        ClapTestHost host (module, "Test Host");
        const auto* ext = host.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_NE (ext, nullptr);
        const auto* p = host.plugin();
        // The false asks for an embedded editor, not a floating one, so a parent must be set
        // before show().
        ASSERT_TRUE (ext->create (p, CLAP_WINDOW_API_X11, false));
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = static_cast<clap_xwnd> (frame);
        ASSERT_TRUE (ext->set_parent (p, &window));
        // Smaller than the frame's 1000x700, so the two windows cannot be confused in the report.
        ASSERT_TRUE (ext->set_size (p, 900, 600));
        ASSERT_TRUE (ext->show (p));

        // The host's main-thread callbacks pump the plug-in's messages (a loaded machine is slow).
        const auto opened = std::chrono::steady_clock::now();
        // Gives up after 3000 rounds of at least 10 ms, some 30 seconds, and ends as soon as the
        // file exists.
        for (int i = 0; i < 3000 && ! report.existsAsFile(); ++i)
        {
            p->on_main_thread (p);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        ASSERT_TRUE (report.existsAsFile());
        // The clock starts after show() returns, so a report written early fails here even though
        // the loop was satisfied.
        EXPECT_GE (std::chrono::steady_clock::now() - opened, std::chrono::milliseconds (4000));
        const auto text = report.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("== Tonquill window report ==\r\n")) << text;
        EXPECT_TRUE (text.contains ("\r\nhwnd[0] ")) << text;
        EXPECT_TRUE (text.contains (" window 40,40 1000x700 | client 1000x700\r\n")) << "the host's own window\n" << text;
        EXPECT_FALSE (text.contains ("host_visible_area unknown")) << text;
        // The test never calls the extension's set_scale(), and the report has to end by saying
        // so.
        EXPECT_TRUE (text.endsWith ("host_scale_calls none\r\n")) << text;
        ASSERT_TRUE (ext->hide (p));
        // The editor goes before the plug-in, which the host's destructor destroys at the end of
        // this scope.
        ext->destroy (p);
    }
    x.destroy (frame);
    if (previous.isEmpty())
        ::unsetenv ("XDG_CONFIG_HOME");
    else
        ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    scratch.deleteRecursively();
}

} // namespace
