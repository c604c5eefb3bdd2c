#pragma once

// For tests that open JUCE windows outside a standalone application.

#include <juce_core/juce_core.h>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

namespace tq::test
{

// JUCE installs its forgiving X error handler only in a standalone application; without it
// the first harmless error (a missing window-manager atom under Xvfb) would end the test.
class ForgivingXErrors
{
public:
    ForgivingXErrors()
    {
        if (library.open ("libX11.so.6"))
            setHandler = reinterpret_cast<Handler (*) (Handler)> (library.getFunction ("XSetErrorHandler"));
        if (setHandler != nullptr)
            previous = setHandler (&ignore);
    }

    ~ForgivingXErrors()
    {
        if (setHandler != nullptr)
            setHandler (previous);
    }

private:
    using Handler = int (*) (void*, void*);
    static int ignore (void*, void*) { return 0; }

    juce::DynamicLibrary library;
    Handler (*setHandler) (Handler) = nullptr;
    Handler previous = nullptr;
};

// Outside a standalone application JUCE's own X11 windows leave Xlib allocations behind at
// shutdown; they are not ours to report.
struct PausedLeakCheck
{
    PausedLeakCheck()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~PausedLeakCheck()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    PausedLeakCheck (const PausedLeakCheck&) = delete;
    PausedLeakCheck& operator= (const PausedLeakCheck&) = delete;
};

} // namespace tq::test
