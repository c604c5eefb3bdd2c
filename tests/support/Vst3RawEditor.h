#pragma once

// The editor side of the bare VST3 host (Vst3RawHost.h), as a Linux host makes it: the edit
// controller connected to the component, its view embedded in an X11 window of the host's, and
// the host's run loop (IRunLoop, offered through the view's frame) driving the plug-in's file
// descriptors and timers on the thread that pumps it, which the plug-in takes for its message
// thread while the view is attached.

#include "support/Vst3RawHost.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <vector>

namespace tq::test
{

// The host's frame and run loop for one view.
class RawRunLoop : public Steinberg::IPlugFrame,
                   public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override { return Steinberg::kResultTrue; }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const Handler& h) { return h.handler == handler; }),
                        handlers.end());
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval ms) override
    {
        timers.push_back ({ handler, static_cast<int> (ms), now() + static_cast<double> (ms) });
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }), timers.end());
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (same (iid, Steinberg::IPlugFrame_iid) || same (iid, Steinberg::FUnknown_iid))
        {
            *obj = static_cast<Steinberg::IPlugFrame*> (this);
            return Steinberg::kResultOk;
        }
        if (same (iid, Steinberg::Linux::IRunLoop_iid))
        {
            *obj = static_cast<Steinberg::Linux::IRunLoop*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Runs the loop on the calling thread for `ms`: ready descriptors and due timers are handed
    // to the plug-in, as the host's own event loop does.
    void pump (int ms)
    {
        const double end = now() + ms;
        while (now() < end)
        {
            std::vector<pollfd> fds;
            const auto ready = handlers;
            for (const auto& h : ready)
                fds.push_back ({ h.fd, POLLIN, 0 });
            ::poll (fds.data(), fds.size(), 5);
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0 && isRegistered (ready[i]))
                    ready[i].handler->onFDIsSet (ready[i].fd);
            const auto due = timers;
            for (const auto& t : due)
                if (now() >= t.next && isRegistered (t))
                {
                    t.handler->onTimer();
                    for (auto& kept : timers)
                        if (kept.handler == t.handler)
                            kept.next = now() + kept.ms;
                }
        }
    }

private:
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        int ms;
        double next;
    };

    static bool same (const Steinberg::TUID a, const Steinberg::TUID b) { return std::memcmp (a, b, sizeof (Steinberg::TUID)) == 0; }
    static double now()
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool isRegistered (const Handler& h) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [&h] (const Handler& o) { return o.handler == h.handler && o.fd == h.fd; });
    }
    bool isRegistered (const Timer& t) const
    {
        return std::any_of (timers.begin(), timers.end(), [&t] (const Timer& o) { return o.handler == t.handler; });
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// The component's edit controller, connected to it, and its one view.
class Vst3RawEditor
{
public:
    explicit Vst3RawEditor (Vst3RawHost& host)
    {
        auto* component = host.pluginComponent();
        auto* factory = host.pluginFactory();
        Steinberg::TUID cid {};
        void* object = nullptr;
        if (component == nullptr || factory == nullptr || component->getControllerClassId (cid) != Steinberg::kResultOk
            || factory->createInstance (cid, Steinberg::Vst::IEditController_iid, &object) != Steinberg::kResultOk)
            return;
        controller = static_cast<Steinberg::Vst::IEditController*> (object);
        if (controller->initialize (nullptr) != Steinberg::kResultOk)
        {
            controller->release();
            controller = nullptr;
            return;
        }
        object = nullptr;
        component->queryInterface (Steinberg::Vst::IConnectionPoint_iid, &object);
        componentPoint = static_cast<Steinberg::Vst::IConnectionPoint*> (object);
        object = nullptr;
        controller->queryInterface (Steinberg::Vst::IConnectionPoint_iid, &object);
        controllerPoint = static_cast<Steinberg::Vst::IConnectionPoint*> (object);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Vst3RawEditor()
    {
        close();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
    }

    Vst3RawEditor (const Vst3RawEditor&) = delete;
    Vst3RawEditor& operator= (const Vst3RawEditor&) = delete;

    bool ok() const { return controller != nullptr && componentPoint != nullptr && controllerPoint != nullptr; }

    // Makes the view and embeds it in the host's X11 window.
    bool open (unsigned long x11Window)
    {
        view = controller->createView (Steinberg::Vst::ViewType::kEditor);
        if (view == nullptr || view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
            return false;
        view->setFrame (&loop);
        return view->attached (reinterpret_cast<void*> (x11Window), Steinberg::kPlatformTypeX11EmbedWindowID) == Steinberg::kResultOk;
    }

    // Takes the view out of the window and lets it go, as a host that deletes a plug-in's view
    // when its window closes: the plug-in deletes its editor. open() makes a new view.
    void close()
    {
        if (view == nullptr)
            return;
        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    RawRunLoop loop;

private:
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::IPlugView* view = nullptr;
};

} // namespace tq::test
