#pragma once

// Chooses and loads the plug-ins of the effect slots and of the MIDI generator: the effect and
// generator pickers over the scanner's catalogue, the "Load Effect" / "Load MIDI Generator"
// choosers, the load completions (which open the new plug-in's editor), and the notice for a
// restored effect that is not installed. Message thread only, except the chain's missing
// notice, which only posts.

#include "app/FileChoosers.h"
#include "editor/fx/FxPickerPopup.h"
#include "hosting/PluginScanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace tq
{

class FxChain;
class FxSlotEditors;
struct MidiGeneratorSlot;

// The effect picker's rows: column 2 (effects) first, then column 3 (unknown, uncategorised).
std::vector<FxPickerPopup::Entry> effectPickerEntries (const PluginScanner::EntryList& catalogue);

// Lower-case name fragments of chord and arpeggio generators, in the order they are tested.
const juce::StringArray& generatorNameFragments();

// The generator picker's rows: entries whose name holds a fragment, whose file exists, each
// file once.
std::vector<FxPickerPopup::Entry> generatorPickerEntries (const PluginScanner::EntryList& catalogue);

// "Slot 3: Echo not found - kept, will re-save" (slot counted from 0; "effect" for no name).
juce::String missingEffectNotice (int slot, const juce::String& name);

class FxPluginLoader
{
public:
    FxPluginLoader (FxChain& chain, MidiGeneratorSlot& generator, juce::AudioPluginFormatManager& formats,
                    FxSlotEditors& editors);
    ~FxPluginLoader();

    // Points the chain's missing-plug-in callback at this loader (cleared on destruction).
    void installMissingNotice();

    // ---- what the mixer panel calls ------------------------------------------------------------
    void openEffectPicker (int slot);
    void openGeneratorPicker();
    void loadEffectFromChooser (int slot);
    void loadGeneratorFromChooser();
    void loadEffectFile (int slot, const juce::String& path);
    void loadGeneratorFile (const juce::String& path);
    void showMissingEffectNotice (int slot, const juce::String& name);

    // The chooser's end: a non-empty path loads (slot -1: the generator); a cancel does nothing.
    void chooserFinished (int slot, const juce::File& chosen);
    // The rows a picker opens with (copies of the catalogue, loading the scan-results cache
    // when the catalogue has nothing suitable).
    std::unique_ptr<FxPickerPopup> makeEffectPicker (int slot);
    std::unique_ptr<FxPickerPopup> makeGeneratorPicker();

    // ---- set by the owner ------------------------------------------------------------------------
    PluginScanner* scanner = nullptr;
    // Screen area of effect row `slot` (0..3) or of the MIDI GEN row (-1) for the call-out's arrow.
    std::function<juce::Rectangle<int> (int row)> rowScreenArea;
    // Shows a text on the status line for 12 s.
    std::function<void (const juce::String&)> showStatus;
    std::function<void()> updateReportedLatency, repaintPanel;
    // Replaceable for tests: how a picker is shown and how a chooser is launched (title,
    // pattern, completion with the chosen file or an empty one).
    std::function<void (std::unique_ptr<FxPickerPopup>, juce::Rectangle<int>)> showPicker;
    std::function<void (const juce::String&, const juce::String&, std::function<void (const juce::File&)>)> launchChooser;

    // The last status text and when it was set (Time::getMillisecondCounter).
    juce::String statusText;
    juce::uint32 statusStampMs = 0;

private:
    void setStatus (const juce::String& text);
    void openChooser (int slot, const juce::String& title);

    FxChain& chain;
    MidiGeneratorSlot& generator;
    juce::AudioPluginFormatManager& formats;
    FxSlotEditors& editors;
    std::unique_ptr<tq::ScaledFileChooser> chooser;
    bool noticeInstalled = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FxPluginLoader)
    JUCE_DECLARE_NON_COPYABLE (FxPluginLoader)
};

} // namespace tq
