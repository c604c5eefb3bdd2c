#pragma once

// Shared by the synth view's tests: the settings they change put back, a press and release,
// pumping the message loop until a condition holds (or until the hosted editors handed over
// for teardown are freed), and a popup menu written out as text.

#include "app/AppSettings.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "hosting/HostedTeardown.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq::test
{

struct HostedSettingsGuard
{
    AppSettings& s = AppSettings::getInstance();
    int mode = s.pluginHostingMode, scale = s.uiScale;
    bool detached = s.synthOpensDetached, onTop = s.detachedSynthOnTop, lock = s.synthSpaceLock;
    ~HostedSettingsGuard()
    {
        s.pluginHostingMode = mode;
        s.uiScale = scale;
        s.synthOpensDetached = detached;
        s.detachedSynthOnTop = onTop;
        s.synthSpaceLock = lock;
    }
};

inline void pressAndRelease (juce::Component& c, juce::Point<float> at)
{
    c.mouseDown (mouseAt (c, at, juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (mouseAt (c, at));
}

inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// Runs the message loop until the teardown queue has freed what it holds (an editor that
// embeds a plug-in window goes one message after it was closed, a next editor is made then).
inline bool pumpHostedTeardown (int timeoutMs = 5000)
{
    return pumpUntil ([] { return ! isHostedTeardownPending(); }, timeoutMs);
}

// Runs the message loop until every message posted so far has run.
inline bool runPostedMessages (int timeoutMs = 5000)
{
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    return pumpUntil ([ran] { return *ran; }, timeoutMs);
}

// "text" per item, "-" for a separator, "#text" for a header, then " >" for a submenu, " [x]"
// ticked, " (off)" disabled and " =id" for an item with an id.
inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.add ("-");
        else if (item.isSectionHeader)
            out.add ("#" + item.text);
        else
            out.add (item.text + (item.subMenu != nullptr ? " >" : "") + (item.isTicked ? " [x]" : "")
                     + (item.isEnabled ? "" : " (off)") + (item.itemID > 0 ? " =" + juce::String (item.itemID) : ""));
    }
    return out;
}

} // namespace tq::test
