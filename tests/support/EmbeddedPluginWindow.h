#pragma once

// The plug-in window a hosted editor embeds through the framework, and X events of that window
// handed to the framework's dispatch the way its X event loop hands over every event. Include
// last: the X headers' macros follow.

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "support/XTestWindow.h"

#include <functional>

namespace tq::test
{

inline juce::XEmbedComponent* findEmbedding (juce::Component& c)
{
    if (auto* e = dynamic_cast<juce::XEmbedComponent*> (&c))
        return e;
    for (auto* child : c.getChildren())
        if (auto* e = findEmbedding (*child))
            return e;
    return nullptr;
}

class EmbeddedPluginWindow
{
public:
    // The plug-in's window inside the editor's embedding, once the plug-in made it; 0 before.
    Window find (juce::Component& editor)
    {
        auto* embedding = findEmbedding (editor);
        if (embedding == nullptr || ! x.ok())
            return 0;
        const auto children = x.childrenOf (static_cast<Window> (embedding->getHostWindowID()));
        return children.empty() ? 0 : children.front();
    }

    // Whether the framework's embedding has taken the window as its client: it then claims the
    // window's events (a property change of an atom it ignores is the probe).
    static bool isClientOfAnEmbedding (Window window)
    {
        XEvent probe {};
        probe.xproperty.type = PropertyNotify;
        probe.xproperty.window = window;
        probe.xproperty.atom = XA_WM_NAME;
        return juce::juce_handleXEmbedEvent (nullptr, &probe);
    }

    // Hands the framework a size change of the window as the server reports it; true when an
    // embedding took it (without resizing its component, the embedding posts a call for it).
    bool dispatchConfigure (Window window)
    {
        const auto a = x.attributesOf (window);
        if (! a.has_value())
            return false;
        XEvent e {};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = window;
        e.xconfigure.window = window;
        e.xconfigure.x = a->x;
        e.xconfigure.y = a->y;
        e.xconfigure.width = a->width;
        e.xconfigure.height = a->height;
        return juce::juce_handleXEmbedEvent (nullptr, &e);
    }

private:
    XTestDisplay x;
};

} // namespace tq::test
