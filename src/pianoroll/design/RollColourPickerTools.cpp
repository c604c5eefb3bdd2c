// The design tools beside the picker: the Design modal's eyedropper overlay and custom slot
// colour, the Note Settings dialog of a keyboard row and the scan layers' stop colour selector.

#include "pianoroll/design/RollColourPicker.h"

#include "app/Theme.h"
#include "pianoroll/commands/ScreenColourSample.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollDeferredCalls.h"
#include "ui/DeferredCalls.h"
#include "ui/RollColours.h"
#include "pianoroll/core/RollNaming.h"
#include "ui/RollUtilities.h"
#include "pianoroll/design/CustomNoteSettingsDialog.h"
#include "pianoroll/design/EyedropperOverlay.h"
#include "pianoroll/design/GradientStopSelector.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/ScanLayers.h"

namespace tq
{

// Takes ownership, which leaves the caller's pointer null. The eyedropper and the dialog code rely
// on that: they read a null pointer as "none open" and build a new component next time.
void RollColourPicker::retire (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;
    // It may be the component whose handler runs now: it goes at once and is deleted later.
    if (auto* parent = component->getParentComponent())
        removeAndDeleteChildLater (*parent, component);
    else
        deleteComponentLater (std::move (component));
}

// ---- eyedropper -----------------------------------------------------------------------------

void RollColourPicker::setEyedropperActive (bool on)
{
    roll.hover.regions.designEyedropperArmed = on;
    if (on)
    {
        if (overlay == nullptr)
        {
            overlay = std::make_unique<EyedropperOverlay>();
            const juce::Component::SafePointer<PianoRollEditor> safe (&roll);
            // The callbacks hold a SafePointer to the editor and test it before they use the
            // picker; with the editor gone, the sampler simply reports that it has no colour.
            overlay->sampler = [safe, this] (juce::Point<float> at, juce::Colour& out)
            { return safe != nullptr && sampleScreenPixel (at, out); };
            overlay->onPick = [safe, this] (juce::Colour c)
            {
                if (safe == nullptr)
                    return;
                applyEyedropperColour (c);
                setEyedropperActive (false);
            };
            overlay->onCancel = [safe, this]
            {
                if (safe != nullptr)
                    setEyedropperActive (false);
            };
        }
        auto* top = roll.getTopLevelComponent();
        // The overlay goes on the top-level component rather than the roll, so that it covers the
        // whole window and colours outside the roll can be picked too.
        top->addAndMakeVisible (*overlay);
        overlay->setBounds (0, 0, top->getWidth(), top->getHeight());
        overlay->toFront (true);
        // JUCE expects a component to be showing before it takes the keyboard focus.
        if (overlay->isShowing())
            overlay->grabKeyboardFocus();
        roll.repaint();
        return;
    }
    if (overlay != nullptr)
    {
        // The overlay may outlive this call until its deferred deletion, so its links back to the
        // picker are cut first.
        overlay->sampler = nullptr;
        overlay->onPick = nullptr;
        overlay->onCancel = nullptr;
        retire (std::move (overlay));
    }
    roll.restoreToolCursor();
    roll.repaint();
}

bool RollColourPicker::sampleScreenPixel (juce::Point<float> screenPoint, juce::Colour& out) const
{
    return sampleScreenColourAt (screenPoint, out);
}

void RollColourPicker::applyEyedropperColour (juce::Colour colour)
{
    // A picked colour has a destination only while a design slot is selected; with a negative slot
    // it is dropped.
    if (roll.inlineEntry.pickerColourSlot >= 0)
        applyDesignSlotColour (colour.getARGB());
}

// Writes a colour into the selected slot of the custom skin and brings the picker's hue,
// saturation and brightness into line with it. The window is repainted as a whole, because theme
// colours are used beyond the roll.
void RollColourPicker::applyDesignSlotColour (Argb value)
{
    auto& entry = roll.inlineEntry;
    if (entry.pickerColourSlot < 0)
        return;
    const juce::Colour colour (value);
    entry.pickerHue = colour.getHue();
    entry.pickerSaturation = colour.getSaturation();
    entry.pickerBrightness = colour.getBrightness();
    auto& theme = getTheme();
    // The last skin index is the custom one that can be edited. If another skin is active, its
    // colours are copied there before the switch, so that just the one slot changes and the rest
    // of the look stays. Switching first would make the copy read the wrong skin.
    if (theme.current != theme.getLastSkinIndex())
    {
        copySkinToCustom (theme, theme.current);
        theme.setSkinIndex (theme.getLastSkinIndex());
    }
    setCustomColour (theme, entry.pickerColourSlot, value);
    // Slot 6 has a second copy in the roll's playheadColor, which has to be kept equal.
    if (entry.pickerColourSlot == 6)
        roll.playheadColor = value;
    if (auto* top = roll.getTopLevelComponent())
        top->repaint();
}

// ---- Note Settings --------------------------------------------------------------------------

void RollColourPicker::showCustomNoteSettingsDialog (int noteNumber, float, float y)
{
    if (noteNumber < 0 || noteNumber > 127)
        return;
    closeNoteSettings();
    juce::String name;
    bool autoColour = false;
    Argb colour = 0xFF22C55E;
    if (const auto it = roll.customNoteSettings.find (noteNumber); it != roll.customNoteSettings.end())
    {
        name = it->second.name;
        autoColour = it->second.hasColour;
        colour = it->second.colour;
    }
    const float s = scale();
    noteSettings = std::make_unique<CustomNoteSettingsDialog> (
        noteNumber, noteNameInKey (roll.syncScaleSnapToProcessor(), noteNumber, 0), name, autoColour, colour, s);
    auto& dialog = *noteSettings;
    const juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    dialog.onResult = [safe, this, noteNumber] (const CustomNoteSettingsDialog::Result& result)
    {
        if (safe == nullptr)
            return;
        auto& map = roll.customNoteSettings;
        // An entry is kept only if it says something: with no name and no automatic colour it is
        // erased, just as with Clear.
        if (result.clear || (! result.autoColour && result.name.isEmpty()))
            map.erase (noteNumber);
        else
            map[noteNumber] = { result.name, result.autoColour, result.colour };
        roll.updateKeyboardWidth();
        if (roll.processor != nullptr)
        {
            // The view state is copied, changed in one field and written back, so the other view
            // settings stay as they are.
            auto view = roll.processor->copyViewState();
            view.customNoteSettings = map;
            roll.processor->setViewState (view);
        }
        if (! result.clear && result.autoColour)
        {
            roll.sequence->pushUndo();
            roll.sequence->beginUpdate();
            // The ids are gathered before any note is changed, so the cache is not being walked
            // while the sequence is edited. One undo state covers the whole row, and the cache is
            // refreshed once after the batch.
            std::vector<int> onRow;
            for (const auto& n : roll.noteCache)
                if (n.nn == noteNumber)
                    onRow.push_back (n.id);
            for (const int id : onRow)
            {
                roll.sequence->setNoteColours (id, result.colour, result.colour);
                roll.sequence->setNoteDesignDefault (id, false);
            }
            roll.sequence->endUpdate();
            roll.refreshNoteCache();
        }
        // This code runs inside a callback owned by the dialog, so the close is posted instead of
        // deleting the dialog here.
        postNoteSettingsClose (safe);
    };
    dialog.onCancel = [safe] { postNoteSettingsClose (safe); };
    dialog.onAutoColourToggled = [safe, this] (bool on)
    {
        if (safe != nullptr)
            resizeNoteSettings (on);
    };
    const float height = (autoColour ? 260.0f : 190.0f) * s;
    const float top = static_cast<float> (roll.headerHeight);
    float dy = y - height / 2.0f;
    // The dialog is centred on y, but not above the header and 4 pixels clear of the bottom. With
    // a header of 60, a roll 600 high and a dialog of 190, y = 100 gives 60, and y = 550 gives 406
    // instead of 455.
    dy = dy > top ? std::min (roll.getHeightF() - height - 4.0f, dy) : top;
    roll.addAndMakeVisible (dialog);
    dialog.setBounds (juce::roundToInt (static_cast<float> (roll.keyboardWidth) + 4.0f), juce::roundToInt (dy),
                      juce::roundToInt (300.0f * s), juce::roundToInt (height));
    if (dialog.isShowing())
        dialog.getNameEditor().grabKeyboardFocus();
}

// Fits the dialog to its taller or shorter form when the automatic colour is toggled; the two
// heights must match those used on opening. Position is limited in the same way, so growing from
// 190 to 260 at the bottom of a roll 600 high moves it from 406 up to 336.
void RollColourPicker::resizeNoteSettings (bool on)
{
    if (noteSettings == nullptr)
        return;
    const float s = scale();
    const float height = (on ? 260.0f : 190.0f) * s;
    const float top = static_cast<float> (roll.headerHeight);
    float y = static_cast<float> (noteSettings->getY());
    y = y > top ? std::min (roll.getHeightF() - height - 4.0f, y) : top;
    noteSettings->setBounds (noteSettings->getX(), juce::roundToInt (y), noteSettings->getWidth(), juce::roundToInt (height));
}

// Deletes the dialog at once, so it must not be called from one of the dialog's own handlers;
// closeNoteSettings is the deferred way.
void RollColourPicker::deleteNoteSettings()
{
    if (noteSettings == nullptr)
        return;
    roll.removeChildComponent (noteSettings.get());
    noteSettings.reset();
}

void RollColourPicker::closeNoteSettings()
{
    if (noteSettings == nullptr)
        return;
    // Hidden and without callbacks, the dialog can no longer report a result while it waits to be
    // deleted.
    noteSettings->onResult = nullptr;
    noteSettings->onCancel = nullptr;
    noteSettings->onAutoColourToggled = nullptr;
    noteSettings->setVisible (false);
    retire (std::move (noteSettings));
    roll.repaint();
}

// ---- the stop colour selector ---------------------------------------------------------------

void RollColourPicker::openStopColourSelector (int layerId, int stopIndex)
{
    auto* layer = roll.scanLayers != nullptr ? roll.scanLayers->findLayer (layerId) : nullptr;
    if (layer == nullptr || layer->analyzer == nullptr || layer->analyzer->getNumGradientStops() <= 0)
        return;
    const int count = layer->analyzer->getNumGradientStops();
    // The index is brought into range to read the starting colour: with 4 stops, 9 becomes 3 and a
    // negative one becomes 0.
    const int index = stopIndex < 0 ? 0 : std::min (stopIndex, count - 1);
    auto selector = std::make_unique<GradientStopSelector>();
    selector->setCurrentColour (juce::Colour (layer->analyzer->getGradientStopColour (index)), juce::dontSendNotification);
    const juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    // The callback keeps the layer's id, not its pointer, because the layer may be removed while
    // the selector is open. The raw stop index is enough, since setLayerStopColour limits it
    // again.
    selector->onColourPicked = [safe, this, layerId, stopIndex] (juce::Colour c)
    {
        if (safe != nullptr)
            setLayerStopColour (layerId, stopIndex, c);
    };
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const juce::Rectangle<int> area (mouse.x, mouse.y, 1, 1);
    // Either way the selector's ownership is handed over; the call-out box deletes it when it
    // closes.
    if (launchStopSelector)
        launchStopSelector (std::move (selector), area);
    else
        juce::CallOutBox::launchAsynchronously (std::move (selector), area, nullptr);
}

void RollColourPicker::setLayerStopColour (int layerId, int stopIndex, juce::Colour colour)
{
    auto* layer = roll.scanLayers != nullptr ? roll.scanLayers->findLayer (layerId) : nullptr;
    if (layer == nullptr || layer->analyzer == nullptr)
        return;
    auto& analyzer = *layer->analyzer;
    const int count = analyzer.getNumGradientStops();
    // The limit below needs at least one stop, otherwise its upper bound would be -1.
    if (count <= 0)
        return;
    // Alpha is forced to 255, so a scan gradient stop is stored fully opaque whatever the selector
    // returns.
    analyzer.setGradientStopColour (juce::jlimit (0, count - 1, stopIndex), colour.withAlpha (static_cast<juce::uint8> (255)).getARGB());
    // The stop is stored in either case, but the gradient is rebuilt only if the analyzer is using
    // its custom one.
    if (analyzer.usesCustomGradient())
        analyzer.applyCustomGradient();
    roll.repaint();
}

} // namespace tq
