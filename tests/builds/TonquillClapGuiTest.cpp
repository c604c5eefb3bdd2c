// The instrument's CLAP build shows its editor through the GUI extension: "x11" embedded in a
// window of the test's own, sized from the editor's limits, own resizes asked of the host; it
// leaves its window report, whose window lines reach the host's window.

#include "ClapTestHost.h"
#include "platform/NativeWindows.h"
#include "support/XTestWindow.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <chrono>
#include <dlfcn.h>
#include <vector>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace
{

using tq::test::ClapModule;
using tq::test::ClapTestHost;

// The instrument's plug-in in a host of the test's own, with its GUI extension.
class TonquillClapGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! tq::platform::nativeWindowsAvailable())
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE (module.isLoaded()) << module.error;
        session = std::make_unique<ClapTestHost> (module, "Test Host");
        ext = session->extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_NE (ext, nullptr);
        p = session->plugin();
    }

    ClapModule module { TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE };
    std::unique_ptr<ClapTestHost> session;
    const clap_plugin_gui_t* ext = nullptr;
    const clap_plugin_t* p = nullptr;
};

TEST_F (TonquillClapGui, EmbedsTheEditorInAnX11Window)
{
    {
        auto& host = *session;
        EXPECT_TRUE (ext->is_api_supported (p, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (ext->is_api_supported (p, CLAP_WINDOW_API_X11, true)) << "embedded only";
        EXPECT_FALSE (ext->is_api_supported (p, CLAP_WINDOW_API_WIN32, false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (ext->get_preferred_api (p, &api, &floating));
        EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE (floating);

        ASSERT_TRUE (ext->create (p, CLAP_WINDOW_API_X11, false));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE (ext->get_size (p, &w, &h));
        EXPECT_GE (w, 320u);
        EXPECT_GE (h, 240u);
        EXPECT_TRUE (ext->can_resize (p));

        // Sizes are held to the editor's limits.
        uint32_t small = 10, smallH = 10;
        ASSERT_TRUE (ext->adjust_size (p, &small, &smallH));
        EXPECT_GE (small, 320u);
        EXPECT_GE (smallH, 240u);
        uint32_t huge = 100000, hugeH = 100000;
        ASSERT_TRUE (ext->adjust_size (p, &huge, &hugeH));
        EXPECT_LE (huge, 100000u);
        EXPECT_GE (huge, 2000u);

        // The host's own window.
        tq::test::XTestDisplay x;
        ASSERT_TRUE (x.ok());
        const auto frame = x.create (0, 40, 40, 1000, 700);
        const auto parent = static_cast<tq::platform::NativeWindowHandle> (frame);
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = static_cast<clap_xwnd> (parent);
        ASSERT_TRUE (ext->set_parent (p, &window));
        ASSERT_TRUE (ext->set_size (p, 900, 600));
        ASSERT_TRUE (ext->get_size (p, &w, &h));
        EXPECT_EQ (w, 900u);
        EXPECT_EQ (h, 600u);
        EXPECT_TRUE (host.resizeRequests.empty()) << "a host resize is not asked back";
        ASSERT_TRUE (ext->show (p));

        // The host's main-thread callbacks pump the plug-in's messages until its window is inside
        // ours (for up to 10 s: a loaded machine maps windows late).
        tq::platform::NativeWindowHandle child = 0;
        for (int i = 0; i < 1000 && child == 0; ++i)
        {
            p->on_main_thread (p);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            child = tq::platform::findDescendantWindowNear (parent, 40, 40, 2);
        }
        EXPECT_NE (child, 0u) << "the editor's window is a child of the host's window";
        EXPECT_NE (child, parent);

        // Once its window exists the editor puts back its own opening size, clamped to the
        // display: a resize of its own, which it asks of the host.
        for (int i = 0; i < 1000 && host.resizeRequests.empty(); ++i)
        {
            p->on_main_thread (p);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        ASSERT_FALSE (host.resizeRequests.empty()) << "the editor's own resize reaches the host";
        ASSERT_TRUE (ext->get_size (p, &w, &h));
        EXPECT_EQ (host.resizeRequests.back(), std::make_pair (w, h));
        EXPECT_NE (host.resizeRequests.back(), std::make_pair (900u, 600u));
        uint32_t adjustedW = w, adjustedH = h;
        ASSERT_TRUE (ext->adjust_size (p, &adjustedW, &adjustedH));
        EXPECT_EQ (std::make_pair (adjustedW, adjustedH), std::make_pair (w, h)) << "within the editor's limits";

        ASSERT_TRUE (ext->hide (p));
        ext->destroy (p);
        EXPECT_FALSE (ext->get_size (p, &w, &h));
    }
}

// The report is written four seconds after the editor opens, in its application folder.
// The plug-in's application folder pointed at a scratch folder while it lives.
struct ScratchConfigHome
{
    ScratchConfigHome()
    {
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchConfigHome()
    {
        if (previous.isEmpty())
            ::unsetenv ("XDG_CONFIG_HOME");
        else
            ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const juce::File folder = juce::File::createTempFile ("tq-clap-report");
};

TEST_F (TonquillClapGui, LeavesAWindowReportThatReachesTheHostsWindow)
{
    ScratchConfigHome home;
    const auto report = home.folder.getChildFile ("Tonquill").getChildFile ("window-report.txt");
    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    const auto frame = x.create (0, 40, 40, 1000, 700);
    {
        ASSERT_TRUE (ext->create (p, CLAP_WINDOW_API_X11, false));
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = static_cast<clap_xwnd> (frame);
        ASSERT_TRUE (ext->set_parent (p, &window));
        ASSERT_TRUE (ext->set_size (p, 900, 600));
        ASSERT_TRUE (ext->show (p));

        // The host's main-thread callbacks pump the plug-in's messages (a loaded machine is slow).
        const auto opened = std::chrono::steady_clock::now();
        for (int i = 0; i < 3000 && ! report.existsAsFile(); ++i)
        {
            p->on_main_thread (p);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        ASSERT_TRUE (report.existsAsFile());
        EXPECT_GE (std::chrono::steady_clock::now() - opened, std::chrono::milliseconds (3500)) << "about four seconds after opening";
        const auto text = report.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("== Tonquill window report ==\r\n")) << text;
        EXPECT_TRUE (text.contains ("\r\nhwnd[0] ")) << text;
        EXPECT_TRUE (text.contains (" window 40,40 1000x700 | client 1000x700\r\n")) << "the host's own window\n" << text;
        EXPECT_FALSE (text.contains ("host_visible_area unknown")) << text;
        EXPECT_TRUE (text.endsWith ("host_scale_calls none\r\n")) << text;
        ASSERT_TRUE (ext->hide (p));
        ext->destroy (p);
    }
    x.destroy (frame);
}

// The X errors the process's handler gets while a test holds it, by the connection they came
// on. A host keeps a handler of its own that ends the program on an error it does not expect.
struct HostErrorHandler
{
    using Handler = int (*) (Display*, XErrorEvent*);
    explicit HostErrorHandler (void* lib)
    {
        setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (lib, "XSetErrorHandler"));
        if (setHandler != nullptr)
            previous = setHandler (&HostErrorHandler::record);
    }
    ~HostErrorHandler()
    {
        if (setHandler != nullptr)
            setHandler (previous);
    }
    static int record (Display* display, XErrorEvent* e)
    {
        seen().push_back ({ display, static_cast<int> (e->error_code), static_cast<int> (e->request_code) });
        return 0;
    }
    struct Seen
    {
        Display* display;
        int error, request;
    };
    static std::vector<Seen>& seen()
    {
        static std::vector<Seen> list;
        return list;
    }
    Handler (*setHandler) (Handler) = nullptr;
    Handler previous = nullptr;
};

// The host destroys its window before it destroys the editor (closing a plug-in window does):
// nothing the editor asks of the X server in between, or while it goes, raises an error that
// would reach the host's handler, which is set after the plug-in's windows were made. Another
// program's windows are restacked meanwhile, as on any desktop: the framework then asks about
// the tree of each of its windows, the editor's gone one too.
TEST_F (TonquillClapGui, AHostWindowDestroyedBeforeTheEditorRaisesNoErrorOfOurs)
{
    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    const auto frame = x.create (0, 40, 40, 1000, 700);
    ASSERT_TRUE (ext->create (p, CLAP_WINDOW_API_X11, false));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = static_cast<clap_xwnd> (frame);
    ASSERT_TRUE (ext->set_parent (p, &window));
    ASSERT_TRUE (ext->set_size (p, 900, 600));
    ASSERT_TRUE (ext->show (p));
    const auto parent = static_cast<tq::platform::NativeWindowHandle> (frame);
    tq::platform::NativeWindowHandle child = 0;
    for (int i = 0; i < 1000 && child == 0; ++i)
    {
        p->on_main_thread (p);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        child = tq::platform::findDescendantWindowNear (parent, 40, 40, 2);
    }
    ASSERT_NE (child, 0u) << "the editor's window inside the host's";
    tq::test::XTestDisplay other;
    ASSERT_TRUE (other.ok());
    const Window a = other.create (0, 1200, 700, 100, 100), b = other.create (0, 1250, 750, 100, 100);
    int turn = 0;
    const auto pump = [this, &other, a, b, &turn] (int ms)
    {
        for (int i = 0; i < ms / 10; ++i)
        {
            other.raise (++turn % 2 == 0 ? a : b);
            p->on_main_thread (p);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    };
    pump (1500);  // the editor settles in: its ticks, its own resize, the window report's timer

    void* lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (lib, nullptr);
    {
        HostErrorHandler host (lib);
        HostErrorHandler::seen().clear();
        x.destroy (frame);
        pump (1500);  // the editor lives on for a while in a window that is gone
        ASSERT_TRUE (ext->hide (p));
        ext->destroy (p);
        pump (300);
        // The host's own question about its gone window still reaches its handler.
        EXPECT_TRUE (x.childrenOf (frame).empty());
        x.sync (x.display, False);
        int hosts = 0;
        for (const auto& e : HostErrorHandler::seen())
            if (e.display == x.display)
                ++hosts;
            else
                ADD_FAILURE() << "X error " << e.error << " on request " << e.request << " of the plug-in's connection";
        EXPECT_EQ (hosts, 1) << "the host's BadWindow on its own connection";
    }
    dlclose (lib);
}

} // namespace
