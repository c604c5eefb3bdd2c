/*
 * Lays out and draws the synth browser card and turns its clicks into owner callbacks, dialogs or
 * scans. resized() and paint() both take their geometry from getBrowserCardLayout(), which keeps
 * the painted frame aligned with the child controls. A scan sets its running flag, hands the work
 * to the scanner and, in the completion callback, clears the flag and refills the lists through
 * rebuildSynthList(). Scans and refills do nothing until a scanner has been set. The search field
 * is made late, so code that touches it must allow for its absence.
 */
#include "editor/synths/SynthBrowser.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/MpeGuideDialog.h"

#include <cmath>

namespace tq
{

namespace
{
// Drops the fraction, so a scaled length is not rounded up: 54 at scale 1.25 is 67.5 and gives 67.
int trunc (float v)
{
    return static_cast<int> (v);
}
} // namespace

// Works in whole pixels. For 1200 x 900 at scale 1 the card is 1040 wide at x 80; 884 of the
// height is available, the card takes 820, and the top is 2 * 64 / 5 = 25 plus 8, so 33. The
// controls then start at 87, the lists at 123, and the bottom is 853.
SynthBrowser::CardLayout SynthBrowser::getBrowserCardLayout (int width, int height, float s)
{
    CardLayout l;
    l.cardW = juce::jmin (trunc (1040.0f * s), width - trunc (32.0f * s));
    l.cardX = (width - l.cardW) / 2;
    const int avail = height - trunc (16.0f * s);
    l.cardH = juce::jmin (trunc (820.0f * s), avail);
    // Two fifths of the spare height go above the card, so it sits a little above the middle; jmax
    // keeps the top from going negative in a very low window.
    l.top = juce::jmax (0, 2 * (avail - l.cardH) / 5) + trunc (8.0f * s);
    l.controlsY = l.top + trunc (54.0f * s);
    l.listsTop = l.controlsY + trunc (36.0f * s);
    l.bottom = l.top + l.cardH;
    return l;
}

SynthBrowser::SynthBrowser()
{
    // The browser's own empty area lets clicks through to what lies behind it, while its child
    // controls still receive theirs.
    setInterceptsMouseClicks (false, true);

    quickScanButton.setLookAndFeel (&quickLook);
    deepScanButton.setLookAndFeel (&deepLook);
    helpButton.setLookAndFeel (&otherLook);
    helpButton.setTooltip ("Synth Browser Help");
    browseButton.setLookAndFeel (&otherLook);
    settingsButton.setLookAndFeel (&gearLook);
    settingsButton.setTooltip ("Settings - manage VST scan paths");

    quickScanButton.onClick = [this] { startQuickScan (true); };
    deepScanButton.onClick = [this] { confirmDeepScan(); };
    helpButton.onClick = [this] { if (onHelp) onHelp(); };
    browseButton.onClick = [this] { if (onBrowse) onBrowse(); };
    settingsButton.onClick = [this] { if (onSettings) onSettings(); };

    for (auto* b : { &quickScanButton, &deepScanButton, &helpButton })
    {
        b->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*b);
    }

    for (auto* b : { &browseButton, &settingsButton })
    {
        b->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*b);
    }

    configureColumn (columns[mpeColumn], "MPE COMPATIBLE", "", 0xff22c55e, 44.0f, 20.0f);
    configureColumn (columns[basicMidiColumn], "BASIC MIDI ONLY", "", 0xfff59e0b, 40.0f, 18.0f);
    configureColumn (columns[unknownColumn], "UNKNOWN", "WARNING: loading an unknown synth could crash your DAW", 0xff64748b, 34.0f, 15.0f);
    configureColumn (columns[incompatibleColumn], "NOT COMPATIBLE / EFFECTS", "", 0xffef4444, 34.0f, 15.0f);
    // No owner callback can be set yet, so this disables Help, Browse and Settings. After setting
    // the callbacks the owner has to call updateWiredButtons(), or cause a resized(), to enable
    // them.
    updateWiredButtons();
}

// Makes the field on the first call and returns the same one afterwards. As creation can come long
// after the last resized() or setControlsVisible(), it takes over the current visibility and
// bounds itself.
juce::TextEditor& SynthBrowser::getSearchBox()
{
    if (searchBox != nullptr)
        return *searchBox;
    searchBox = std::make_unique<juce::TextEditor>();
    auto& box = *searchBox;
    box.setMultiLine (false);
    box.setFont (makeSairaRegularFont (12.0f));
    box.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff070b12));
    box.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    box.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff1f2937));
    box.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xb222c55e));
    box.setTextToShowWhenEmpty ("Search plugins...", juce::Colour (0xff64748b));
    box.onTextChange = [this] { rebuildSynthList(); };
    box.onEscapeKey = [this]
    {
        // clear() does not trigger onTextChange, so the lists are rebuilt explicitly below.
        searchBox->clear();
        resized();
        searchBox->repaint();
        rebuildSynthList();
    };
    // Between Help and Browse, below any overlay, as if made with the other controls.
    addChildComponent (box, getIndexOfChildComponent (&browseButton));
    box.setVisible (controlsShown);
    layOutSearchBox();
    return box;
}

SynthBrowser::~SynthBrowser()
{
    // The look objects are declared after the buttons and so are destroyed before them; the
    // buttons must let go of them first.
    for (auto* b : { &quickScanButton, &deepScanButton, &helpButton, &browseButton, &settingsButton })
        b->setLookAndFeel (nullptr);
}

// Gives a column its style and wires its rows to this browser. Capturing the bare this is enough
// because the columns are members and do not outlive it.
void SynthBrowser::configureColumn (TierPanel& panel, const char* title, const char* warning, juce::uint32 accent,
                                    float rowHeight, float fontSize)
{
    panel.title = title;
    panel.warning = warning;
    panel.accentColour = juce::Colour (accent);
    panel.list.accentColour = panel.accentColour;
    panel.list.rowHeight = rowHeight;
    panel.list.fontSize = fontSize;
    panel.list.onPick = [this] (const juce::File& f) { pickSynth (f); };
    panel.list.onInfo = [this] (const juce::String& name, const juce::String& text) { showGuide (name, text); };
    panel.list.onRightClick = [this] (const PluginScanner::PluginEntry& e) { showColumnMenu (e); };
    addAndMakeVisible (panel);
}

void SynthBrowser::setControlsVisible (bool visible)
{
    // Kept as a flag too, because paint() draws nothing while it is false and a search field made
    // later reads it.
    controlsShown = visible;
    for (auto* c : std::initializer_list<juce::Component*> { &quickScanButton, &deepScanButton, &helpButton, searchBox.get(),
                                                             &browseButton, &settingsButton })
        if (c != nullptr)
            c->setVisible (visible);
    for (auto& column : columns)
        column.setVisible (visible);
    repaint();
}

// The state is read from the callbacks only when this runs; assigning a callback does not enable
// its button by itself.
void SynthBrowser::updateWiredButtons()
{
    helpButton.setEnabled (onHelp != nullptr);
    browseButton.setEnabled (onBrowse != nullptr);
    settingsButton.setEnabled (onSettings != nullptr);
}

// Runs on a size change and also at the end of each list rebuild, so it must stay cheap and give
// the same result when repeated.
void SynthBrowser::resized()
{
    updateWiredButtons();
    const float s = getUiScaleFactor();
    const auto l = getBrowserCardLayout (getWidth(), getHeight(), s);
    const int g = trunc (10.0f * s), bw = trunc (82.0f * s), bh = trunc (26.0f * s);

    quickScanButton.setBounds (l.cardX, l.controlsY, bw, bh);
    deepScanButton.setBounds (l.cardX + trunc (86.0f * s), l.controlsY, bw, bh);
    const int hx = l.cardX + trunc (172.0f * s);
    helpButton.setBounds (hx, l.controlsY, bh, bh);
    const int browseX = l.cardX + l.cardW - trunc (134.0f * s);
    browseButton.setBounds (browseX, l.controlsY, trunc (100.0f * s), bh);
    settingsButton.setBounds (l.cardX + l.cardW - trunc (30.0f * s), l.controlsY, trunc (30.0f * s), bh);

    // Has to follow the placing of Help and Browse, whose bounds it reads.
    layOutSearchBox();

    const int cw = (l.cardW - g) / 2;
    const int dh = l.bottom - l.listsTop;
    // The upper row gets 55 percent of the list height, less the gap. With 730 pixels at scale 1,
    // a is 401: the upper columns are 391 high, the lower ones start 401 down and are 329 high.
    const int a = trunc (0.55f * static_cast<float> (dh));
    columns[mpeColumn].setBounds (l.cardX, l.listsTop, cw, a - g);
    columns[basicMidiColumn].setBounds (l.cardX + cw + g, l.listsTop, cw, a - g);
    columns[unknownColumn].setBounds (l.cardX, l.listsTop + a, cw, dh - a);
    columns[incompatibleColumn].setBounds (l.cardX + cw + g, l.listsTop + a, cw, dh - a);

    // An open dialog covers the whole browser and has to follow its size.
    for (auto* overlay : { confirmDialog.get(), guideOverlay.get() })
        if (overlay != nullptr)
            overlay->setBounds (getLocalBounds());
}

void SynthBrowser::layOutSearchBox()
{
    if (searchBox == nullptr)
        return;
    // Between the Help and Browse buttons, which resized() places.
    const float s = getUiScaleFactor();
    const int g = trunc (10.0f * s), bh = helpButton.getHeight();
    // With a 1040 wide card at x 80 and scale 1, Help ends at 278, the field starts at 288 and,
    // with Browse at 986, is 688 wide.
    const int sx = helpButton.getRight() + g;
    searchBox->setBounds (sx, helpButton.getY(), juce::jmax (trunc (90.0f * s), browseButton.getX() - g - sx), bh);
    const auto fontHeight = static_cast<int> (std::ceil (searchBox->getFont().getHeight()));
    // Centres the single text line by its top indent; a font taller than the field gets indent 0.
    searchBox->setIndents (trunc (8.0f * s), juce::jmax (0, (bh - fontHeight) / 2));
}

void SynthBrowser::paint (juce::Graphics& g)
{
    if (! controlsShown)
        return;
    // Drawn for the first time: the field joins the controls before they are drawn.
    getSearchBox();
    const float s = getUiScaleFactor();
    const auto l = getBrowserCardLayout (getWidth(), getHeight(), s);
    // The frame reaches 16 pixels beyond the card at the sides and 14 above and below; these
    // margins do not grow with the scale.
    const juce::Rectangle<float> card (static_cast<float> (l.cardX - 16), static_cast<float> (l.top - 14),
                                       static_cast<float> (l.cardW + 32), static_cast<float> (l.bottom - l.top + 28));
    g.setColour (juce::Colour (0x30000000));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (juce::Colour (0xff1f2937));
    g.drawRoundedRectangle (card.reduced (0.5f), 6.0f, 1.0f);

    const auto titleFont = makeJuraSemiBoldFont (15.0f);
    g.setFont (titleFont);
    // The two title parts have different colours and are drawn apart, but their widths are added
    // so that they are centred as one line.
    const float a = titleFont.getStringWidthFloat ("// ");
    const float b = titleFont.getStringWidthFloat ("SYNTH BROWSER");
    const float x0 = static_cast<float> (l.cardX) + (static_cast<float> (l.cardW) - (a + b)) / 2.0f;
    const float titleH = static_cast<float> (trunc (26.0f * s));
    g.setColour (getTheme().getAccentColour());
    g.drawText ("//", juce::Rectangle<float> (x0, static_cast<float> (l.top), a + 2.0f, titleH), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xfff1f5f9));
    g.drawText ("SYNTH BROWSER", juce::Rectangle<float> (x0 + a, static_cast<float> (l.top), b + 4.0f, titleH),
                juce::Justification::centredLeft, false);

    g.setFont (makeSairaRegularFont (12.0f));
    g.setColour (juce::Colour (0xffb0bec5));
    g.drawText ("Click any synth to load it. Click the ? button for a synth-specific guide.",
                juce::Rectangle<int> (l.cardX, l.top + trunc (28.0f * s), l.cardW, trunc (16.0f * s)),
                juce::Justification::centred, false);
}

// The order of the tests matters. An empty file means the built-in synth, and the sampler's file
// is a mere marker name, so both are handled before the check that the path exists on disk.
void SynthBrowser::pickSynth (const juce::File& file)
{
    if (file == juce::File())
    {
        if (onBuiltInSynthChosen)
            onBuiltInSynthChosen();
        return;
    }
    if (isSamplerSentinel (file))
    {
        if (onSamplerChosen)
            onSamplerChosen();
        return;
    }
    if (file.exists() && onPluginChosen)  // a VST3 bundle is a folder
        onPluginChosen (file);
}

void SynthBrowser::showGuide (const juce::String& name, const juce::String& text)
{
    auto guide = std::make_unique<MpeGuideDialog> (name, text);
    // The SafePointer turns null when the browser is deleted, so a late close does not reach into
    // a dead object.
    guide->onClose = [safe = juce::Component::SafePointer<SynthBrowser> (this)]
    {
        if (safe != nullptr)
            dialog::dismissSlot (*safe, safe->guideOverlay);
    };
    dialog::showInSlot (*this, guideOverlay, std::move (guide));
}

void SynthBrowser::startQuickScan (bool force)
{
    // A request during a running quick scan is dropped, not queued, even with force set.
    if (scanner == nullptr || quickScanRunning)
        return;
    quickScanRunning = true;
    quickScanButton.setButtonText ("Scanning...");
    quickScanButton.setEnabled (false);
    scanner->startQuickScan (force, AppSettings::getInstance().customScanPaths,
                             [safe = juce::Component::SafePointer<SynthBrowser> (this)]
                             {
                                 // The scan can finish after the browser has been closed; nothing
                                 // here may be touched before this check.
                                 if (safe == nullptr)
                                     return;
                                 safe->quickScanRunning = false;
                                 safe->quickScanButton.setButtonText ("Quick Scan");
                                 safe->quickScanButton.setEnabled (true);
                                 safe->rebuildSynthList();
                             });
}

// Only asks; the scan starts from the dialog's answer, and any answer closes the dialog.
void SynthBrowser::confirmDeepScan()
{
    if (scanner == nullptr || deepScanRunning)
        return;
    auto ask = std::make_unique<ConfirmDialog> (
        "Deep Scan?", "Searches every VST3 directory for installed plugins. On a large collection this can take a few minutes.",
        "Scan", false, "Cancel");
    ask->onResult = [safe = juce::Component::SafePointer<SynthBrowser> (this)] (bool confirmed)
    {
        if (safe == nullptr)
            return;
        dialog::dismissSlot (*safe, safe->confirmDialog);
        if (confirmed)
            safe->startDeepScan();
    };
    dialog::showInSlot (*this, confirmDialog, std::move (ask));
}

void SynthBrowser::startDeepScan()
{
    // Checked again because the scanner or the running flag may have changed while the question
    // was open.
    if (scanner == nullptr || deepScanRunning)
        return;
    deepScanRunning = true;
    deepScanButton.setButtonText ("Scanning...");
    deepScanButton.setEnabled (false);
    // The quick scan cannot be started by its button while the deep scan runs.
    quickScanButton.setEnabled (false);
    scanner->startDeepScan (AppSettings::getInstance().customScanPaths,
                            [safe = juce::Component::SafePointer<SynthBrowser> (this)]
                            {
                                if (safe == nullptr)
                                    return;
                                safe->deepScanRunning = false;
                                safe->deepScanButton.setButtonText ("Deep Scan");
                                safe->deepScanButton.setEnabled (true);
                                // A quick scan begun before the deep one may still be running; its
                                // own callback then enables the button.
                                safe->quickScanButton.setEnabled (! safe->quickScanRunning);
                                safe->rebuildSynthList();
                            });
}

} // namespace tq
