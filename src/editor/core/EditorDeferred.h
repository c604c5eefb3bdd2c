#pragma once

// The editor's deferred calls (ui/DeferredCalls.h) and its synth-load breadcrumb line.

#include "ui/DeferredCalls.h"

namespace tq
{

// The editor's line in the synth-load breadcrumb log, written when a synth load's completion
// reaches the message thread.
juce::String synthLoadBreadcrumbText (bool success);
void appendSynthLoadBreadcrumb (bool success);

} // namespace tq
