/*
 * Stores the runtime flags, saving the settings after each change, and turns the UI scale and
 * colour map index into text.
 */
#include "app/AppSettings.h"

namespace tq
{

void AppSettings::setRuntimeFlagA (bool value) { runtimeFlagA = value; saveSettings(); }
void AppSettings::setRuntimeFlagB (bool value) { runtimeFlagB = value; saveSettings(); }
void AppSettings::setRuntimeFlagC (bool value) { runtimeFlagC = value; saveSettings(); }
void AppSettings::setRecordingFlag (bool value) { recordRawAndSimplified = value; saveSettings(); }

juce::String AppSettings::describeUiScale() const
{
    // A plugin's own scale wins when it is 0 or more; otherwise a chosen scale is capped by the
    // fit. With uiScalePlugin -1, uiScale 125 and fit 90, the result is 90.
    int effective = uiScale;
    if (pluginContext)
    {
        if (uiScalePlugin >= 0)
            effective = uiScalePlugin;
        else if (uiScaleChosen)
            effective = juce::jmin (uiScaleFit, uiScale);
        else
            effective = uiScaleDefault;
    }
    // Only the effective value is limited; the fields are printed raw.
    effective = juce::jlimit (75, 200, effective);
    return "ui_scale " + juce::String (effective) + " | plugin_context " + juce::String (pluginContext ? 1 : 0)
           + " | uiScale " + juce::String (uiScale) + " chosen " + juce::String (uiScaleChosen ? 1 : 0)
           + " | uiScalePlugin " + juce::String (uiScalePlugin) + " | fit " + juce::String (uiScaleFit)
           + " default " + juce::String (uiScaleDefault);
}

juce::String getColourMapName (int index)
{
    static const char* const names[] = { "Inferno", "Ice", "Viridis", "Mono", "Green" };
    // Index 9 gives "Green", -1 gives "Inferno".
    return names[juce::jlimit (0, 4, index)];
}

} // namespace tq
