#pragma once

// How a sketch was being worked on: scale and tuning grid, the roll's view, tools, generator
// settings, saved designs and gradients, per-note-number settings, the video and the tuning
// snap. Plain values that the message thread owns; the processor guards its copy with a
// small lock so that a host thread can save while the editor writes.

namespace tq
{

struct SketchViewState
{
};

}  // namespace tq
