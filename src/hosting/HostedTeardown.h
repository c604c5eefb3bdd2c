#pragma once

// The one place hosted plug-in editors and instances are freed, in the order they are handed
// over. An editor that embeds a plug-in's native window first stops that window's events; the
// framework may already have posted a message that uses the embedding component, so the editor
// is deleted by a message posted after it arrived, which runs after every message posted
// before. An instance handed over while anything is queued waits behind it, so no editor
// outlives its plug-in. With nothing queued, editors without an embedded window and instances
// are freed at once. Items still queued when the framework shuts down are freed then.
//
// Message thread, except retireHostedInstance / retireHostedNode (any thread).

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tq
{

// Takes an editor out of its parent and off the desktop, stops the events of the plug-in
// windows it embeds and frees it (later when it embeds one).
void retireHostedEditor (std::unique_ptr<juce::Component> editor);

// Frees an instance after everything queued before it (at once when nothing is queued).
void retireHostedInstance (std::unique_ptr<juce::AudioProcessor> instance);

// Drops a graph node reference after everything queued before it (at once when nothing is
// queued); the graph's own reference is the caller's.
void retireHostedNode (juce::AudioProcessorGraph::Node::Ptr node);

// Runs `then` once everything queued so far is freed: at once when nothing is queued. For
// making a new editor of an instance whose previous editor may still be queued.
void afterHostedTeardown (std::function<void()> then);

// Whether anything is queued.
bool isHostedTeardownPending();

// Frees everything queued now, in order. Only where no message posted before will run
// afterwards (the framework's shutdown does this itself).
void drainHostedTeardown();

// Stops the events of every plug-in window embedded in the component or its children; true
// when it embeds one.
bool stopEmbeddedPluginWindows (juce::Component& component);

} // namespace tq
