#pragma once

// Rules of the editor's delayed start-up calls.

#include "processor/plugins/PluginWrapper.h"

namespace tq
{

// The per-note bends hint is scheduled only in the CLAP build inside Bitwig Studio, until it
// was shown once, and only while CLAP note expressions are off.
bool shouldScheduleBitwigHint (WrapperKind wrapper, bool bitwigHost, bool tipShown, bool clapNoteExpressions);

} // namespace tq
