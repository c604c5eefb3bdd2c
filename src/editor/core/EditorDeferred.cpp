/*
 * Builds the line that marks a finished synth load, ending in "(success=true)" or
 * "(success=false)", and appends it to the load log.
 */
#include "editor/core/EditorDeferred.h"

#include "processor/plugins/LoadBreadcrumbs.h"

namespace tq
{

juce::String synthLoadBreadcrumbText (bool success)
{
    return juce::String ("  [8b] callAsync callback entered (success=") + (success ? "true" : "false") + ")";
}

void appendSynthLoadBreadcrumb (bool success)
{
    appendLoadBreadcrumb (synthLoadBreadcrumbText (success));
}

} // namespace tq
