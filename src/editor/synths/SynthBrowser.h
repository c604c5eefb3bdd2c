#pragma once

// The synth browser card that the hosted plug-in view shows while no plug-in editor is hosted:
// scan buttons, help, search, Browse and the scan-path settings over four columns that sort the
// plug-in catalogue by MPE compatibility. A click on a synth asks the owner to load it; a right
// click moves it between the two upper columns (stored in "synthTierOverrides").

#include "editor/synths/TierPanel.h"
#include "hosting/PluginScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tq
{

// Column order of the browser: top left, top right, bottom left, bottom right.
enum SynthColumn
{
    mpeColumn = 0,         // tier 0, with the built-in entry
    basicMidiColumn = 1,   // tier 1
    unknownColumn = 2,     // tier 3
    incompatibleColumn = 3 // tier 2
};

using SynthColumnLists = std::array<PluginScanner::EntryList, 4>;

// "Tonquill Synth": the built-in instrument's entry (empty file, tier 0).
PluginScanner::PluginEntry builtInSynthEntry();
// The file name that stands for the built-in sampler.
inline constexpr const char* samplerSentinelName = "__tonquill_sampler_sentinel__";
bool isSamplerSentinel (const juce::File& file);

// The four columns' rows for a search text: the top-left column is the head entry (the last
// one naming "Tonquill"), then the ready synths, then the others, each group by name; the
// other columns keep the catalogue's order. A non-empty trimmed filter keeps names containing it.
SynthColumnLists buildSynthColumns (const PluginScanner::EntryList& tier0, PluginScanner::EntryList tier1,
                                    PluginScanner::EntryList tier3, PluginScanner::EntryList tier2,
                                    const juce::String& searchText);

class SynthBrowser : public juce::Component
{
public:
    struct CardLayout
    {
        int cardX = 0, cardW = 0, cardH = 0, top = 0, controlsY = 0, listsTop = 0, bottom = 0;
    };
    static CardLayout getBrowserCardLayout (int width, int height, float scale);

    // The bevelled button look and the gear button drawn on it.
    class BevelLF : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool hovered, bool pressed) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool hovered, bool pressed) override;
    };
    class GearBtnLF : public BevelLF
    {
    public:
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool hovered, bool pressed) override;
    };

    SynthBrowser();
    ~SynthBrowser() override;

    void setScanner (PluginScanner* newScanner) { scanner = newScanner; }
    PluginScanner* getScanner() const { return scanner; }

    // Refills the columns from the scanner and the search text; nothing without a scanner.
    void rebuildSynthList();
    // Starts a quick scan unless one started here still runs.
    void startQuickScan (bool force);
    // Asks "Deep Scan?" and starts the deep scan on "Scan".
    void confirmDeepScan();
    // Shows a synth's guide over the browser.
    void showGuide (const juce::String& name, const juce::String& text);
    // A column's row was clicked: the built-in synth, the sampler or an existing plug-in path.
    void pickSynth (const juce::File& file);
    // The right-click column menu of an entry; its answer goes to applyColumnChoice.
    void showColumnMenu (const PluginScanner::PluginEntry& entry);
    // 1 MPE COMPATIBLE, 2 BASIC MIDI ONLY, 3 the database's rating; then the lists are rebuilt.
    void applyColumnChoice (const juce::String& synthName, int item);
    // The stored column of a synth: 0, 1 or -1 when the user chose none.
    static int storedColumnOf (const juce::String& synthName);

    // The ten controls (scan buttons, help, search, Browse, settings, columns) together.
    void setControlsVisible (bool visible);
    // The "MPE COMPATIBLE" column holds no row (before the first fill).
    bool isMpeColumnEmpty() const { return columns[mpeColumn].list.entries.empty(); }

    // Disables Help, Browse and Settings while their owner's action is not set.
    void updateWiredButtons();

    void resized() override;
    void paint (juce::Graphics& g) override;

    // Owner's actions.
    std::function<void()> onBuiltInSynthChosen, onSamplerChosen, onHelp, onBrowse, onSettings;
    std::function<void (const juce::File&)> onPluginChosen;
    // Shows a pop-up menu and answers with the chosen item (0 when dismissed); empty: the
    // framework's asynchronous menu.
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> menuPresenter;

    juce::TextButton quickScanButton { "Quick Scan" }, deepScanButton { "Deep Scan" }, helpButton { "?" },
        browseButton { "Browse..." }, settingsButton;
    // The search field, made when the browser is first drawn or when asked for here: every live
    // text editor keeps the framework's pointer poll running, and many sessions never show the
    // browser.
    juce::TextEditor& getSearchBox();
    juce::TextEditor* findSearchBox() const noexcept { return searchBox.get(); }
    juce::String getSearchText() const { return searchBox != nullptr ? searchBox->getText() : juce::String(); }
    std::array<TierPanel, 4> columns;

    bool quickScanRunning = false, deepScanRunning = false;
    std::unique_ptr<juce::Component> confirmDialog, guideOverlay;

private:
    void configureColumn (TierPanel& panel, const char* title, const char* warning, juce::uint32 accent, float rowHeight,
                          float fontSize);
    void startDeepScan();

    void layOutSearchBox();

    std::unique_ptr<juce::TextEditor> searchBox;
    bool controlsShown = true;
    PluginScanner* scanner = nullptr;
    BevelLF quickLook, deepLook, otherLook;
    GearBtnLF gearLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthBrowser)
};

} // namespace tq
