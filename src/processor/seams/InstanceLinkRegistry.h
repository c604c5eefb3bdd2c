#pragma once

// Stand-in of the process-wide registry through which instances link their notes or synth
// state to another instance. It keeps the instances and their partner-gone listeners; the
// linking itself belongs to the link feature.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace tq
{

class InstanceLinkRegistry
{
public:
    struct Callbacks
    {
        std::function<NoteList()> getNotes;
        std::function<std::int64_t()> getRevision;
        juce::String name;
    };

    using PartnerGoneListener = std::function<void(const void* goneInstance)>;

    static InstanceLinkRegistry& getInstance()
    {
        static InstanceLinkRegistry registry;
        return registry;
    }

    void registerInstance(const void* instance, Callbacks callbacks)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        instances[instance] = std::move(callbacks);
    }

    void addPartnerGoneListener(const void* owner, PartnerGoneListener listener)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        listeners.push_back({ owner, std::move(listener) });
    }

    // Removes the instance's listeners, tells every other instance that it goes (with the
    // mutex released) and then erases it.
    void unregisterInstance(const void* instance)
    {
        std::vector<PartnerGoneListener> others;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            std::vector<Entry> kept;
            for (auto& e : listeners)
            {
                if (e.owner == instance)
                    continue;
                others.push_back(e.listener);
                kept.push_back(std::move(e));
            }
            listeners.swap(kept);
        }
        for (auto& l : others)
            l(instance);
        const std::lock_guard<std::mutex> lock(mutex);
        instances.erase(instance);
    }

    void renameInstance(const void* instance, const juce::String& name)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = instances.find(instance); it != instances.end())
            it->second.name = name;
    }

    juce::String getInstanceName(const void* instance) const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto it = instances.find(instance);
        return it != instances.end() ? it->second.name : juce::String();
    }

    bool isRegistered(const void* instance) const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return instances.count(instance) != 0;
    }

private:
    struct Entry
    {
        const void* owner;
        PartnerGoneListener listener;
    };

    mutable std::mutex mutex;
    std::map<const void*, Callbacks> instances;
    std::vector<Entry> listeners;
};

}  // namespace tq
