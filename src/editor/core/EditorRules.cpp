/*
 * Pure decisions for the editor: each function turns the flags it is given into an answer and
 * neither reads nor changes any state, so gathering the values and acting on the result is left to
 * the caller.
 */
#include "editor/core/EditorRules.h"

namespace tq
{

SpaceAction decideSpaceAction (bool pluginBuild, bool spaceBarDaw, bool outputEnabled, bool hostPlaying,
                               int playbackMode)
{
    // This test comes first, so Space goes to the host even while the output is off.
    if (pluginBuild && spaceBarDaw)
        return SpaceAction::sendToHost;
    if (! outputEnabled)
        return SpaceAction::outputDisabledBanner;
    // Playback mode 1 is exempt: there Space still toggles playback while the host runs.
    if (hostPlaying && playbackMode != 1)
        return SpaceAction::stoppedDawBanner;
    return SpaceAction::togglePlayback;
}

juce::String rollViewTabLabel (bool pluginLoaded, const juce::String& pluginName, int builtInType)
{
    if (pluginLoaded)
        return pluginName;
    if (builtInType == 2)
        return "Sampler";
    if (builtInType == 3)
        return "SF Loader";
    return "Synth";
}

bool shouldOpenQuickStart (bool pluginLoaded, int builtInType, bool synthLoading, bool shownByThisEditor,
                           bool settingOn)
{
    return ! pluginLoaded && builtInType == 0 && ! synthLoading && ! shownByThisEditor && settingOn;
}

bool shouldApplyDefaultTemplate (bool alreadyChecked, bool stateRestored, bool hasNotes, bool templateIsFile)
{
    return ! alreadyChecked && ! stateRestored && ! hasNotes && templateIsFile;
}

} // namespace tq
