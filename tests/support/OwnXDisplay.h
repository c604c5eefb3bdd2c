#pragma once

// An X server of the test's own (no window manager), named in DISPLAY while it lives, so that
// the framework, opened after it, draws there: on the shared server another test's window can
// lie under the pointer, take a press or the focus.

#include "support/ForgivingXErrors.h"
#include "support/PrivateXServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tq::test
{

struct OwnXDisplay
{
    OwnXDisplay()
    {
        if (const char* d = std::getenv ("DISPLAY"))
            previous = d;
        if (server.ok())
            ::setenv ("DISPLAY", server.display().toRawUTF8(), 1);
    }

    ~OwnXDisplay()
    {
        if (previous.has_value())
            ::setenv ("DISPLAY", previous->c_str(), 1);
        else
            ::unsetenv ("DISPLAY");
    }

    OwnXDisplay (const OwnXDisplay&) = delete;
    OwnXDisplay& operator= (const OwnXDisplay&) = delete;

    PrivateXServer server { false };
    std::optional<std::string> previous;
};

// The own display with the framework opened after it, X errors forgiven while it lives.
struct OwnXDesktop
{
    OwnXDisplay display;
    ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
};

} // namespace tq::test
