#pragma once

// Every header control the editor window holds: the panel buttons, the transport buttons, the
// status bar, the output-mode pill, the tempo display and the metronome popup.

#include "editor/header/BpmDisplay.h"
#include "editor/header/HeaderButtons.h"
#include "editor/header/MetronomePopup.h"
#include "editor/header/OutputModePill.h"
#include "editor/header/StatusBar.h"
#include "editor/header/TransportButtons.h"
