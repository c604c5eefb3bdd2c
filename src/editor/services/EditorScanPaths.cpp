// The plug-in scan paths menu: the default VST3 folders, the user's own scan folders and the
// hosted plug-in display mode.

#include "app/FileChoosers.h"
#include "app/AppSettings.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "hosting/PluginScanner.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{

namespace
{
// Indexed by pluginHostingMode, so the order must match the menu ids 301 to 303.
const char* const displayModeNames[] = { "Auto", "Embedded", "Native Window" };
}

// The ids are a contract with onScanPathsMenuResult(): 100 adds a path, 200 + i removes custom
// path i, and 301 to 303 set the display mode. Change both methods together.
juce::PopupMenu TonquillAudioProcessorEditor::buildPluginScanPathsMenu() const
{
    const auto& settings = AppSettings::getInstance();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Plugin Scan Paths");
    // Shown for information only: disabled and without an id, so these folders cannot be removed
    // here.
    for (const auto& folder : getDefaultVst3Folders())
        menu.addItem (juce::PopupMenu::Item (folder.getFullPathName() + "  (default)").setEnabled (false));
    const auto custom = settings.getCustomScanPathsCopy();
    for (int i = 0; i < custom.size(); ++i)
    {
        juce::PopupMenu sub;
        // The id carries the position in the list: the third custom path gets 202.
        sub.addItem (200 + i, "Remove this path");
        menu.addSubMenu (custom[i], sub);
    }
    menu.addSeparator();
    menu.addItem (100, "Add scan path...");
    menu.addSeparator();
    menu.addSectionHeader ("Plugin Display Mode");
    // Keeps the index into displayModeNames in range whatever the settings hold; a stored 7 is
    // shown as mode 2.
    const int mode = juce::jlimit (0, 2, settings.pluginHostingMode);
    juce::PopupMenu modes;
    modes.addItem (301, "Auto (recommended)", true, mode == 0);
    modes.addItem (302, "Embedded", true, mode == 1);
    modes.addItem (303, "Native Window", true, mode == 2);
    modes.addSeparator();
    for (const auto* line : { "Auto: detects per-plugin (default)", "Embedded: fixes black-screen plugins", "Native Window: fixes crashing plugins" })
        modes.addItem (juce::PopupMenu::Item (line).setEnabled (false));
    menu.addSubMenu (juce::String ("Plugin Display Mode:  ") + displayModeNames[mode], modes);
    return menu;
}

void TonquillAudioProcessorEditor::showPluginScanPaths (juce::Component* anchor)
{
    auto options = juce::PopupMenu::Options();
    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);
    // The choice arrives later, when the editor may already be closed, hence the SafePointer.
    showWindowMenu (buildPluginScanPathsMenu(), options, [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (int result) {
        if (auto* editor = safe.getComponent())
            editor->onScanPathsMenuResult (result);
    });
}

// A dismissed menu reports 0, which matches no branch, so nothing changes.
void TonquillAudioProcessorEditor::onScanPathsMenuResult (int result)
{
    auto& settings = AppSettings::getInstance();
    if (result == 100)
    {
        const auto start = scanFolderChooserStart (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        // Kept in a member because launchAsync() returns at once and destroying the chooser would
        // close its dialog.
        scanPathChooser = std::make_unique<tq::ScaledFileChooser> ("Select plugin scan directory", start, juce::String(), true);
        scanPathChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                      [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (const juce::FileChooser& chooser) {
                                          if (auto* editor = safe.getComponent())
                                              editor->onScanPathChosen (chooser.getResult());
                                      });
    }
    else if (result >= 200 && result <= 299)
    {
        auto paths = settings.getCustomScanPathsCopy();
        // The list is read afresh and may have become shorter since the menu was built, so the
        // index is checked again. With 202 and only two paths left, nothing is removed.
        if (result - 200 < paths.size())
        {
            paths.remove (result - 200);
            settings.setCustomScanPaths (paths);
        }
        askForDeepScan();
    }
    else if (result >= 301 && result <= 303)
    {
        // Maps 301, 302 and 303 to modes 0, 1 and 2.
        settings.pluginHostingMode = result - 301;
        settings.saveSettings();
        // The hosted editor is reopened so that a loaded plug-in can take up the new mode; without
        // one, the setting is only saved.
        if (processor->synthHost.isPluginLoaded() && reopenHostedEditor)
            reopenHostedEditor();
    }
}

void TonquillAudioProcessorEditor::onScanPathChosen (const juce::File& chosen)
{
    // Also catches a cancelled chooser, whose empty File is no directory.
    if (! chosen.isDirectory())
        return;
    auto& settings = AppSettings::getInstance();
    auto paths = settings.getCustomScanPathsCopy();
    // Added paths compare exactly: Linux folders differ by letter case.
    if (! paths.contains (chosen.getFullPathName()))
    {
        paths.add (chosen.getFullPathName());
        settings.setCustomScanPaths (paths);
    }
    // Reached for a folder already in the list too: choosing it again adds no duplicate but still
    // asks for a scan.
    askForDeepScan();
}

void TonquillAudioProcessorEditor::askForDeepScan()
{
    // The hook is optional; without it the changed paths stay saved and no question appears.
    if (confirmDeepScan)
        confirmDeepScan();
    if (hostedView != nullptr)
        hostedView->getComponent().repaint();
}

// Prefers .vst3 under the given home folder. The system folder is returned without checking that
// it exists.
juce::File TonquillAudioProcessorEditor::scanFolderChooserStart (const juce::File& home)
{
    const auto own = home.getChildFile (".vst3");
    return own.isDirectory() ? own : juce::File ("/usr/lib/vst3");
}

} // namespace tq
