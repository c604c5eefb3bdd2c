/*
 * Connects a synth browser to the editor and to the processor's scanner through callbacks. Clicks
 * in the browser lead to editor methods, while the editor's deep-scan request and the scanner's
 * list changes lead back to the browser. The callbacks hold safe pointers, so one that fires after
 * its target is deleted does nothing.
 */
#include "editor/synths/EditorSynthBrowser.h"

#include "editor/synths/SynthBrowser.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void connectSynthBrowser (TonquillAudioProcessorEditor& editor, SynthBrowser& browser)
{
    auto& scanner = editor.processor->getPluginScanner();
    browser.setScanner (&scanner);

    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safeEditor (&editor);
    const juce::Component::SafePointer<SynthBrowser> safeBrowser (&browser);
    const auto chooseBuiltIn = [safeEditor]
    {
        if (safeEditor != nullptr)
            safeEditor->selectBuiltInInstrument (0, true);
    };
    // An owner that wants other handlers has to assign them after this call, as
    // installHostedPluginEditor does.
    browser.onBuiltInSynthChosen = chooseBuiltIn;
    browser.onSamplerChosen = chooseBuiltIn;
    browser.onSettings = [safeEditor, safeBrowser]
    {
        if (safeEditor != nullptr && safeBrowser != nullptr)
            safeEditor->showPluginScanPaths (&safeBrowser->settingsButton);
    };
    editor.confirmDeepScan = [safeBrowser]
    {
        if (safeBrowser != nullptr)
            safeBrowser->confirmDeepScan();
    };
    // The scanner may announce a change from one of its threads.
    scanner.setOnListChanged ([safeBrowser]
    {
        juce::MessageManager::callAsync ([safeBrowser]
        {
            // Tested here, on the message thread, because the browser can be deleted between the
            // post and its delivery.
            if (safeBrowser != nullptr && safeBrowser->getScanner() != nullptr && safeBrowser->getScanner()->hasResults())
                safeBrowser->rebuildSynthList();
        });
    });
    browser.updateWiredButtons();
}

} // namespace tq
