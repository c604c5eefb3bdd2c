// The window report file: the window report with the editor's two host notes, written safely
// to window-report.txt (after "Copy Window Report" and, in the plug-in builds, after opening).

#include "app/AppSettings.h"
#include "editor/core/EditorWindowReport.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/services/WindowReportFile.h"

namespace tq
{

juce::String windowReportFileText (const juce::String& report, const juce::String& hostFit, const juce::String& hostScaleCalls)
{
    return report + "\nhost_fit " + (hostFit.isEmpty() ? juce::String ("none") : hostFit) + "\nhost_scale_calls "
           + (hostScaleCalls.isEmpty() ? juce::String ("none") : hostScaleCalls) + "\n";
}

bool TonquillAudioProcessorEditor::writeWindowReportFile()
{
    if (! headerActions.buildWindowReport)
        return false;
    const auto text = windowReportFileText (headerActions.buildWindowReport(), tracking.hostFitNote, hostScaleCalls);
    return writeWindowReportText (getAppDataFolder().getChildFile ("window-report.txt"), text);
}

} // namespace tq
