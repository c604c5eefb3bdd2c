#pragma once

// Small decisions of the editor window: what Space does in each build, the tab button's label,
// when the synth quick-start notice opens and when the default template applies.

#include <juce_core/juce_core.h>

namespace tq
{

enum class SpaceAction
{
    sendToHost,           // post Space to the host's outermost window
    outputDisabledBanner, // the instrument's output is off
    stoppedDawBanner,     // the host plays: say so and hand Space to the host
    togglePlayback        // start or stop the instrument's own playback
};

SpaceAction decideSpaceAction (bool pluginBuild, bool spaceBarDaw, bool outputEnabled, bool hostPlaying,
                               int playbackMode);

// The tab button's label in the roll view: the hosted plug-in's name when one is loaded, else
// the built-in instrument (2 sampler, 3 SoundFont player) or "Synth".
juce::String rollViewTabLabel (bool pluginLoaded, const juce::String& pluginName, int builtInType);

// The synth view's quick-start notice opens when no instrument is there, none is loading, this
// editor has not shown it and the setting asks for it.
bool shouldOpenQuickStart (bool pluginLoaded, int builtInType, bool synthLoading, bool shownByThisEditor,
                           bool settingOn);

// The default template applies to the first editor of a processor that loaded no saved state
// and holds no notes, when the template file exists.
bool shouldApplyDefaultTemplate (bool alreadyChecked, bool stateRestored, bool hasNotes, bool templateIsFile);

} // namespace tq
