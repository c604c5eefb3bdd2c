// The real standalone program under the X server: its saved state is seeded with notes, the
// program starts, its window is grabbed with XGetImage and kept as a PNG next to the test
// program, and the picture shows the header and the notes in the roll's area.

#include "SpawnedProcess.h"
#include "TestSupport.h"
#include "support/DisplayRequirement.h"

#include "app/Theme.h"
#include "processor/TonquillAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <optional>

namespace
{

// The few Xlib calls the grab needs, from libX11 loaded at run time.
class XGrabber
{
public:
    XGrabber()
    {
        lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr)
            return;
        load (openDisplay, "XOpenDisplay");
        load (closeDisplay, "XCloseDisplay");
        load (defaultRoot, "XDefaultRootWindow");
        load (queryTree, "XQueryTree");
        load (xfree, "XFree");
        load (getAttributes, "XGetWindowAttributes");
        load (getImage, "XGetImage");
        load (internAtom, "XInternAtom");
        load (raiseWindow, "XRaiseWindow");
        load (getProperty, "XGetWindowProperty");
        load (setErrorHandler, "XSetErrorHandler");
        if (setErrorHandler != nullptr)
            setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        // The server may still be starting when the test begins.
        for (int i = 0; i < 50 && openDisplay != nullptr && display == nullptr; ++i)
        {
            display = openDisplay (nullptr);
            if (display == nullptr)
                juce::Thread::sleep (100);
        }
    }

    ~XGrabber()
    {
        if (display != nullptr && closeDisplay != nullptr)
            closeDisplay (display);
        if (lib != nullptr)
            dlclose (lib);
    }

    bool ready() const
    {
        return display != nullptr && defaultRoot != nullptr && queryTree != nullptr
               && xfree != nullptr && getAttributes != nullptr && getImage != nullptr && internAtom != nullptr
               && getProperty != nullptr;
    }

    // The largest viewable top-level window of the process, at least 300 pixels wide (without
    // a window manager the program's window is a direct child of the root).
    Window findLargestWindow (long pid)
    {
        const Atom pidAtom = internAtom (display, "_NET_WM_PID", True);
        if (pidAtom == None)
            return 0;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (queryTree (display, defaultRoot (display), &root, &parent, &children, &count) == 0)
            return 0;
        Window found = 0;
        int area = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (windowPid (children[i], pidAtom) == pid && getAttributes (display, children[i], &a) != 0 && a.width >= 300
                && a.map_state == IsViewable && a.width * a.height > area)
            {
                found = children[i];
                area = a.width * a.height;
            }
        }
        if (children != nullptr)
            xfree (children);
        return found;
    }

    void raise (Window w)
    {
        if (raiseWindow != nullptr)
            raiseWindow (display, w);
    }

    std::optional<juce::Image> grab (Window w)
    {
        XWindowAttributes a {};
        if (getAttributes (display, w, &a) == 0)
            return std::nullopt;
        auto* image = getImage (display, w, 0, 0, static_cast<unsigned> (a.width), static_cast<unsigned> (a.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::nullopt;
        juce::Image out (juce::Image::RGB, a.width, a.height, false);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                const auto p = XGetPixel (image, x, y);
                out.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((p >> 16) & 0xFF), static_cast<juce::uint8> ((p >> 8) & 0xFF),
                                                    static_cast<juce::uint8> (p & 0xFF)));
            }
        XDestroyImage (image);
        return out;
    }

private:
    long windowPid (Window w, Atom pidAtom)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (getProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
            && data != nullptr && items == 1 && format == 32)
            pid = static_cast<long> (*reinterpret_cast<unsigned long*> (data));
        if (data != nullptr)
            xfree (data);
        return pid;
    }

    template <typename F>
    void load (F& f, const char* name)
    {
        f = reinterpret_cast<F> (dlsym (lib, name));
    }

    void* lib = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Window (*defaultRoot) (Display*) = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    int (*xfree) (void*) = nullptr;
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    int (*raiseWindow) (Display*, Window) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    int (*getProperty) (Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                        unsigned char**) = nullptr;
    int (*setErrorHandler) (int (*) (Display*, XErrorEvent*)) = nullptr;
};

constexpr tq::Argb kNoteColour = 0xFFFF00FF;

// The processor's state with three long notes in a colour that nothing else uses.
juce::MemoryBlock seededState()
{
    juce::ScopedJuceInitialiser_GUI gui;
    tq::TonquillAudioProcessor processor;
    for (const int pitch : { 60, 64, 67 })
    {
        tq::NoteData n;
        n.nn = pitch;
        n.start = 0.5;
        n.len = 6.0;
        n.customCol = true;
        n.colA = kNoteColour;
        n.colB = kNoteColour;
        processor.mainSequence.addNoteCopy (n);
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// What the grabbed picture shows: rows of the header colour at the left edge inside the frame,
// logo pixels in the accent colour near the top left, and note pixels below the header.
struct PictureCheck
{
    int headerRows = 0, logoPixels = 0, notePixels = 0;
    bool passes() const { return headerRows >= 20 && logoPixels > 20 && notePixels > 200; }
};

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) < tolerance && std::abs (a.getGreen() - b.getGreen()) < tolerance
           && std::abs (a.getBlue() - b.getBlue()) < tolerance;
}

PictureCheck checkPicture (const juce::Image& image, juce::Colour shaded, juce::Colour accent)
{
    PictureCheck c;
    const int top = std::min (image.getHeight(), 120);
    for (int y = 0; y < top; ++y)
    {
        if (near (image.getPixelAt (12, y), shaded, 24))
            ++c.headerRows;
        for (int x = 0; x < std::min (image.getWidth(), 120); ++x)
            if (near (image.getPixelAt (x, y), accent, 40))
                ++c.logoPixels;
    }
    for (int y = 48; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getRed() > 180 && p.getGreen() < 90 && p.getBlue() > 180)
                ++c.notePixels;
        }
    return c;
}

TEST (StandaloneEditorScreenshot, ShowsTheHeaderAndTheSeededNotes)
{
#ifndef TQ_STANDALONE_TONQUILL_PROGRAM
    GTEST_SKIP() << "the standalone program is not built";
#else
    TQ_SKIP_WITHOUT_DISPLAY();
    XGrabber x;
    ASSERT_TRUE (x.ready());

    tq::test::TempFolder dir ("tq-screenshot-");
    const auto home = dir.child ("home"), runtime = dir.child ("run");
    home.getChildFile (".Tonquill").createDirectory();
    runtime.createDirectory();
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    juce::PropertiesFile::Options options;
    options.applicationName = "Tonquill";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings (home.getChildFile (".Tonquill/Tonquill.settings"), options);
    settings.setValue ("filterState", seededState().toBase64Encoding());
    ASSERT_TRUE (settings.saveIfNeeded());

    const char* asan = std::getenv ("ASAN_OPTIONS");
    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {},
                               { { "HOME", home.getFullPathName().toStdString() },
                                 { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
                                 { "TMPDIR", dir.get().getFullPathName().toStdString() },
                                 { "ASAN_OPTIONS", std::string (asan != nullptr ? asan : "") + ":detect_leaks=0" } },
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());

    Window window = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 90000u;
    while (window == 0 && program.running() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (200);
        program.wait (0);
        window = x.findLargestWindow (static_cast<long> (program.getPid()));
    }
    ASSERT_NE (window, 0u) << dir.child ("program.out").loadFileAsString();

    // Raised above other windows (X keeps no hidden content), grabbed until the first paints
    // and the deferred relayout have landed.
    const auto shaded = tq::getTheme().getCurrentSkin().getShadedCustomBackground();
    const auto accent = tq::getTheme().getCurrentSkin().getAccentColour();
    PictureCheck check;
    std::optional<juce::Image> image;
    const auto paintDeadline = juce::Time::getMillisecondCounter() + 60000u;
    do
    {
        juce::Thread::sleep (500);
        x.raise (window);
        image = x.grab (window);
        if (image.has_value())
            check = checkPicture (*image, shaded, accent);
    } while (! check.passes() && program.running() && juce::Time::getMillisecondCounter() < paintDeadline);
    ASSERT_TRUE (image.has_value());

    const auto png = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("standalone-editor.png");
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (*image, out));
    }
    EXPECT_GE (check.headerRows, 20) << "header band under the title bar; picture in " << png.getFullPathName();
    EXPECT_GT (check.logoPixels, 20) << "the logo in the header; picture in " << png.getFullPathName();
    EXPECT_GT (check.notePixels, 200) << "the seeded notes in the roll; picture in " << png.getFullPathName();

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
