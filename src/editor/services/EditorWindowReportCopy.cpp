// "Copy Window Report": the window report on the clipboard, and the same report written to
// window-report.txt with the editor's two host notes.

#include "app/AppSettings.h"
#include "editor/EditorPerfTrace.h"
#include "editor/TonquillAudioProcessorEditor.h"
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
    if (! buildWindowReport)
        return false;
    const auto text = windowReportFileText (buildWindowReport(), tracking.hostFitNote, hostScaleCalls);
    return replaceFileViaTemporary (getAppDataFolder().getChildFile ("window-report.txt"), toCrLf (text));
}

void TonquillAudioProcessorEditor::copyWindowReport()
{
    if (! buildWindowReport)
        return;
    juce::SystemClipboard::copyTextToClipboard (buildWindowReport());
    roll.showHint ("Window report copied - paste it to us (Discord or email)", 5000);
    writeWindowReportFile();
}

} // namespace tq
