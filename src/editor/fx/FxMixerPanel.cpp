/*
 * Turns mouse input on the mixer into changes of the processor's effect chain and generator, and
 * keeps the panel's size, meter and drawing in step with them. Handlers that hit-test refresh the
 * shared layout first; a press records the kind of drag and its start values, drag events apply
 * them, and the release clears them. Levels and bypass go straight into the chain's atomics, while
 * pickers and editors are reached through callbacks. The timer step polls the chain's revision and
 * the peaks, stops itself at rest, and wakeIfChanged brings it back.
 */
#include "editor/fx/FxMixerPanel.h"
#include "ui/WindowMenuOptions.h"

#include "app/UiStyle.h"
#include "editor/core/EditorDeferred.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

bool inSlotRange (int slot) { return slot >= 0 && slot < kMixerSlots; }

// A hit rectangle grown by d on every side, or by d above and below only.
juce::Rectangle<float> grown (juce::Rectangle<float> r, float d) { return r.expanded (d); }
juce::Rectangle<float> grownVertically (juce::Rectangle<float> r, float d) { return r.expanded (0.0f, d); }

} // namespace

FxMixerPanel::FxMixerPanel (TonquillAudioProcessor& p)
    : processor (p)
{
    setOpaque (false);
    glowLevel = [] { return -1.0f; };
    peakFeed = [this]
    {
        // The peaks are only for display and are read one after the other, so left and right need
        // not belong to the same moment.
        const auto& m = processor.block.meters;
        return std::make_pair (m.leftPeak.load (std::memory_order_relaxed), m.rightPeak.load (std::memory_order_relaxed));
    };

    layoutRegions();
}

FxMixerPanel::~FxMixerPanel() { stopTimer(); }

bool FxMixerPanel::isSlotLoaded (int slot) const
{
    // The range test comes first, so callers may pass -1 or one past the last slot and get false.
    // The move commands, the wheel and an idle dragged slot of -1 rely on this.
    return inSlotRange (slot) && processor.fxChain.slots[static_cast<size_t> (slot)].instance != nullptr;
}

bool FxMixerPanel::isGeneratorLoaded() const { return processor.midiGenerator.name.isNotEmpty(); }

int FxMixerPanel::visibleEffectRows() const
{
    std::array<bool, kMixerSlots> loaded {};
    for (int i = 0; i < kMixerSlots; ++i)
        loaded[static_cast<size_t> (i)] = isSlotLoaded (i);
    // The tq:: prefix is needed because the member function of the same name would otherwise hide
    // the free one.
    return tq::visibleEffectRows (loaded);
}

int FxMixerPanel::getPreferredHeight() const { return mixerPreferredHeight (visibleEffectRows(), getUiScaleFactor()); }

void FxMixerPanel::layoutRegions()
{
    const float s = getUiScaleFactor();
    // The constructor lays out before the panel has a size, so a zero width falls back to the
    // width it will be given at this scale.
    const float width = getWidth() > 0 ? static_cast<float> (getWidth()) : static_cast<float> (scaledMixerWidth (s));
    state.layout = layoutMixerRegions (s, width, visibleEffectRows());
}

juce::Rectangle<int> FxMixerPanel::rowScreenArea (int row) const
{
    const auto& l = state.layout;
    // A row outside the slot range, such as -1, stands for the generator row.
    const auto area = inSlotRange (row) ? l.rows[static_cast<size_t> (row)] : l.generatorRow;
    return localAreaToGlobal (area.getSmallestIntegerContainer());
}

void FxMixerPanel::resized()
{
    layoutRegions();
    layoutStripControls();
}

void FxMixerPanel::layoutStripControls()
{
    // Without the parameter box nothing is placed, which is also the state clearStripControls
    // leaves behind.
    if (parameterBox == nullptr)
        return;
    const float s = state.layout.scale;
    const auto area = state.layout.stripArea.toNearestInt();
    int x0 = area.getX(), w = area.getWidth();
    const int y0 = area.getY(), h = area.getHeight();
    const int gap = static_cast<int> (4.0f * s);

    int e = static_cast<int> (86.0f * s);
    if (auto* learn = dynamic_cast<juce::TextButton*> (learnButton))
    {
        // The width is taken from the longest of these texts, not from the current caption, so it
        // does not depend on which one is showing. It is capped at half the strip, measured before
        // the help button takes its share.
        const auto font = learn->getLookAndFeel().getTextButtonFont (*learn, learn->getHeight() > 0 ? learn->getHeight() : h);
        for (const char* text : { "Move a knob  12s", "Load a synth first", "No knob move seen" })
            e = std::max (e, font.getStringWidth (text) + static_cast<int> (22.0f * s));
        e = std::min (e, w / 2);
    }

    if (helpButton != nullptr)
    {
        const int side = std::min (w, h);
        helpButton->setBounds (x0, y0, side, h);
        x0 += side;
        w -= side;
    }
    // From here r is the width still free between the left gap and the controls already placed
    // from the right. With 280 left after the help button, a gap of 4, a learn width of 86 and a
    // height of 20, r goes 276, 190, 186, 166, and the parameter box gets 162. Each min keeps a
    // width from going negative in a narrow strip.
    const int g1 = std::min (w, gap);
    int r = w - g1;
    if (learnButton != nullptr)
    {
        const int lw = std::min (r, e);
        learnButton->setBounds (x0 + w - lw, y0, lw, h);
        r -= lw;
    }
    r -= std::min (r, gap);
    if (clearButton != nullptr)
    {
        const int cw = std::min (r, h);
        clearButton->setBounds (x0 + g1 + r - cw, y0, cw, h);
        r -= cw;
    }
    parameterBox->setBounds (x0 + g1, y0, r - std::min (r, gap), h);
}

void FxMixerPanel::clearStripControls()
{
    helpButton = parameterBox = clearButton = learnButton = nullptr;
    repaint();
}

void FxMixerPanel::setStatus (const juce::String& text)
{
    state.statusText = text;
    state.statusMs = clock->millisecondCounter();
    if (stampUserActivity)
        stampUserActivity();
    repaint();
}

void FxMixerPanel::swapSlots (int a, int b)
{
    if (! inSlotRange (a) || ! inSlotRange (b) || a == b)
        return;
    // The chain swaps first and the listener follows, so open editors can be matched to the slots
    // their effects now occupy.
    processor.fxChain.swapSlots (a, b);
    if (onSlotsSwapped)
        onSlotsSwapped (a, b);
}

void FxMixerPanel::clearSlot (int slot)
{
    processor.fxChain.clearSlot (slot);
    // Removing an effect can change the delay of the whole chain, so the latency is refreshed, as
    // it is after a bypass change.
    processor.refreshFxLatency();
    repaint();
}

void FxMixerPanel::toggleSlotBypass (int slot)
{
    // The index is not checked here; the menu and the row press both confirm that the slot is
    // loaded before calling.
    auto& bypass = processor.fxChain.slots[static_cast<size_t> (slot)].bypass;
    bypass.exchange (! bypass.load());
    processor.refreshFxLatency();
    repaint();
}

void FxMixerPanel::automateMix (int slot)
{
    if (! isSlotLoaded (slot))
        return;
    const auto& name = processor.fxChain.slots[static_cast<size_t> (slot)].name;
    // An unnamed effect in slot 0 gives the lane "FX 1 Mix".
    const auto lane = (name.isNotEmpty() ? name : "FX " + juce::String (slot + 1)) + " Mix";
    // Reuses the parameter already on this slot's mix, else takes an unmapped one; a parameter
    // mapped elsewhere (another slot's mix included) is never taken over.
    const int parameter = processor.findOrAllocateMixMapping (slot, name);
    if (parameter < 0)
    {
        setStatus ("No free host parameter - unmap one first");
        return;
    }
    if (onAutomateParameter)
        onAutomateParameter (parameter, lane);
}

juce::PopupMenu FxMixerPanel::buildSlotMenu (int slot) const
{
    juce::PopupMenu menu;
    const bool bypassed = inSlotRange (slot) && processor.fxChain.slots[static_cast<size_t> (slot)].bypass.load();
    menu.addItem (1, "Open Editor");
    menu.addItem (2, bypassed ? "Enable" : "Bypass");
    menu.addSeparator();
    // A move is offered only towards a loaded neighbour, so slot 0 can never move up and the last
    // slot can never move down. The item numbers must match the cases in onSlotMenuResult.
    menu.addItem (5, "Move Up", slot > 0 && isSlotLoaded (slot - 1));
    menu.addItem (6, "Move Down", slot + 1 < kMixerSlots && isSlotLoaded (slot + 1));
    menu.addItem (7, "Replace...");
    menu.addSeparator();
    menu.addItem (8, "Remove");
    return menu;
}

void FxMixerPanel::onSlotMenuResult (int slot, int result)
{
    // Zero means the menu was dismissed. The slot is tested again because it may have been emptied
    // while the menu was open, and the move cases retest their neighbour for the same reason.
    if (result == 0 || ! isSlotLoaded (slot))
        return;
    switch (result)
    {
        case 1: if (onOpenEffectEditor) onOpenEffectEditor (slot); break;
        case 2: toggleSlotBypass (slot); break;
        case 5: if (isSlotLoaded (slot - 1)) swapSlots (slot, slot - 1); break;
        case 6: if (isSlotLoaded (slot + 1)) swapSlots (slot, slot + 1); break;
        case 7: if (onAddEffect) onAddEffect (slot); break;
        case 8: clearSlot (slot); break;
        default: break;
    }
    repaint();
}

void FxMixerPanel::showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult)
{
    if (menuPresenter)
    {
        menuPresenter (menu, std::move (onResult));
        return;
    }
    showWindowMenu (menu, windowMenuOptionsAtMouse (*this), std::move (onResult));
}

// ---- mouse --------------------------------------------------------------------------------

void FxMixerPanel::mouseDown (const juce::MouseEvent& e)
{
    layoutRegions();
    state.drag = MixerDrag::idle;
    state.pendingOpenSlot = -1;
    const auto& l = state.layout;
    const auto p = e.position;
    auto& chain = processor.fxChain;

    // The order of the tests settles overlaps. The close button comes before the title bar, which
    // claims every point above its bottom edge, and the generator's remove and bypass areas come
    // before the row that would otherwise open its editor or picker.
    if (l.closeButton.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    if (p.y < l.titleBar.getBottom())
    {
        state.pressPosition = e.getPosition();
        state.drag = MixerDrag::move;
        return;
    }
    if (isGeneratorLoaded() && l.generatorRemove.contains (p))
    {
        processor.midiGenerator.release();
        repaint();
        return;
    }
    if (isGeneratorLoaded() && l.generatorBypass.contains (p))
    {
        auto& bypass = processor.midiGenerator.bypass;
        bypass.exchange (! bypass.load());
        repaint();
        return;
    }
    if (l.generatorRow.contains (p))
    {
        if (isGeneratorLoaded())
        {
            if (onOpenGeneratorEditor)
                onOpenGeneratorEditor();
        }
        else if (onAddGenerator)
            onAddGenerator();
        return;
    }
    if (grown (l.instrumentKnob, 3.0f * l.scale).contains (p))
    {
        state.drag = MixerDrag::instrumentGain;
        state.pressY = p.y;
        state.startDb = gainToDecibels (chain.generatorGain.load(), -24.0f);
        return;
    }
    if (l.instrumentName.contains (p))
    {
        if (onSynthClicked)
            onSynthClicked (e.getPosition());
        return;
    }
    for (int i = 0; i < l.shownRows; ++i)
        if (l.rows[static_cast<size_t> (i)].contains (p))
        {
            pressEffectRow (e, i, p);
            return;
        }
    if (l.masterSlider.contains (p))
    {
        state.drag = MixerDrag::master;
        state.pressX = p.x;
        state.startDb = gainToDecibels (chain.masterGain.load(), -60.0f);
        return;
    }
    if (l.meter.contains (p))
    {
        state.meter.clear();
        repaint();
    }
}

void FxMixerPanel::pressEffectRow (const juce::MouseEvent& e, int slot, juce::Point<float> p)
{
    const auto& l = state.layout;
    const auto k = static_cast<size_t> (slot);
    if (! isSlotLoaded (slot))
    {
        if (e.mods.isLeftButtonDown() && onAddEffect)
            onAddEffect (slot);
        return;
    }

    const auto knob = l.mixKnobs[k];
    // This comes before the left-button test because on macOS a Ctrl-click with the left button
    // also counts as a popup click.
    if (e.mods.isPopupMenu())
    {
        // The menu's answer may come after the panel is gone, so the callbacks hold a safe pointer
        // and do nothing once it is null.
        const juce::Component::SafePointer<FxMixerPanel> safe (this);
        if (grown (knob, 3.0f * l.scale).contains (p))
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Automate Mix in Expression Lane");
            showMenu (menu, [safe, slot] (int result)
                      {
                          if (auto* panel = safe.getComponent(); panel != nullptr && result == 1)
                              panel->automateMix (slot);
                      });
        }
        else
        {
            showMenu (buildSlotMenu (slot), [safe, slot] (int result)
                      {
                          if (auto* panel = safe.getComponent())
                              panel->onSlotMenuResult (slot, result);
                      });
        }
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;

    // From here the small targets are tested before the row as a whole: remove, mix knob, gain
    // bar, then the left 18 units for bypass. Whatever is left starts a reorder.
    if (l.removes[k].contains (p))
    {
        clearSlot (slot);
        return;
    }
    if (grown (knob, 3.0f * l.scale).contains (p))
    {
        state.drag = MixerDrag::mix;
        state.draggedSlot = slot;
        state.pressY = p.y;
        state.startMix = processor.fxChain.slots[k].mix.load();
        return;
    }
    if (grownVertically (l.gainBars[k], 3.0f * l.scale).contains (p))
    {
        state.drag = MixerDrag::gain;
        state.draggedSlot = slot;
        // The gain bar jumps to the pressed position at once, unlike the mix knob, which moves
        // relative to its value at the press.
        processor.fxChain.slots[k].gain.exchange (gainBarGainAt (l.gainBars[k], p.x));
        repaint();
        return;
    }
    if (p.x < l.rows[k].getX() + 18.0f * l.scale)
    {
        toggleSlotBypass (slot);
        return;
    }
    state.drag = MixerDrag::reorder;
    state.draggedSlot = slot;
    // A press on the grip, the band from 28 to 4 units left of the knob, only reorders. Elsewhere
    // on the row the same press may also open the editor on release, so the slot is noted, along
    // with the height that mouseDrag measures movement from.
    const bool onGrip = p.x >= knob.getX() - 28.0f * l.scale && p.x < knob.getX() - 4.0f * l.scale;
    if (! onGrip)
    {
        state.pendingOpenSlot = slot;
        state.pressY = p.y;
    }
}

void FxMixerPanel::setDraggedGain (std::atomic<float>& gain, float changeDb)
{
    // The change is counted from the value at the press, not from the last event, so rounding does
    // not build up. At scale 1, dragging the instrument knob up 20 pixels adds 5 dB, or 1.2 dB
    // with Shift; a start of 4 dB plus 5 stops at 6.
    gain.exchange (decibelsToGain (std::clamp (state.startDb + changeDb, -24.0f, 6.0f)));
    repaint();
}

void FxMixerPanel::mouseDrag (const juce::MouseEvent& e)
{
    layoutRegions();
    const auto& l = state.layout;
    const float s = l.scale;
    const auto p = e.position;
    const bool fine = e.mods.isShiftDown();
    auto& chain = processor.fxChain;

    switch (state.drag)
    {
        case MixerDrag::instrumentGain:
            setDraggedGain (chain.generatorGain, (state.pressY - p.y) * (fine ? 0.06f : 0.25f) / s);
            break;
        case MixerDrag::move:
        {
            // Both points are relative to the panel, which moves along with the pointer, so their
            // difference is just the step still to be made.
            auto pos = getPosition() + (e.getPosition() - state.pressPosition);
            if (auto* parent = getParentComponent())
            {
                pos.x = std::clamp (pos.x, 0, std::max (0, parent->getWidth() - getWidth()));
                // A panel taller than its parent may slide down until 30 scaled units remain in
                // view: at scale 1 in a parent 400 high, y reaches 370. One that fits stays wholly
                // inside, so 600 in 800 stops at 200.
                const int lowest = parent->getHeight() < getHeight() ? std::max (0, parent->getHeight() - static_cast<int> (30.0f * s))
                                                                     : parent->getHeight() - getHeight();
                pos.y = std::clamp (pos.y, 0, lowest);
            }
            setTopLeftPosition (pos);
            if (onDragged)
                onDragged (pos);
            break;
        }
        case MixerDrag::master:
            setDraggedGain (chain.masterGain, (p.x - state.pressX) * (fine ? 0.03f : 0.12f) / s);
            break;
        case MixerDrag::mix:
            if (isSlotLoaded (state.draggedSlot))
            {
                // A travel of 130 scaled units covers the full range, so from 0.5 an upward drag
                // of 65 reaches 1.
                const float mix = std::clamp (state.startMix + (state.pressY - p.y) / (130.0f * s), 0.0f, 1.0f);
                chain.slots[static_cast<size_t> (state.draggedSlot)].mix.exchange (mix);
                repaint();
            }
            break;
        case MixerDrag::gain:
            if (isSlotLoaded (state.draggedSlot))
            {
                const auto k = static_cast<size_t> (state.draggedSlot);
                chain.slots[k].gain.exchange (gainBarGainAt (l.gainBars[k], p.x));
                repaint();
            }
            break;
        case MixerDrag::reorder:
        {
            // Moving more than 10 scaled units up or down makes the press a drag for good, and the
            // editor no longer opens on release.
            if (std::abs (p.y - state.pressY) > 10.0f * s)
                state.pendingOpenSlot = -1;
            for (int i = 0; i < l.shownRows; ++i)
            {
                if (i == state.draggedSlot || ! l.rows[static_cast<size_t> (i)].contains (p))
                    continue;
                if (isSlotLoaded (i) && isSlotLoaded (state.draggedSlot))
                {
                    swapSlots (state.draggedSlot, i);
                    // The dragged slot follows its effect, so further events over the same row are
                    // skipped instead of swapping back. Dragging slot 0 down over rows 1 and 2
                    // swaps 0 with 1, then 1 with 2. An empty row swaps nothing.
                    state.draggedSlot = i;
                    repaint();
                }
                break;
            }
            break;
        }
        case MixerDrag::idle:
            break;
    }
}

void FxMixerPanel::mouseUp (const juce::MouseEvent&)
{
    // Both callbacks depend on the drag kind and the pending slot, so they run before the reset
    // below.
    if (state.drag == MixerDrag::reorder && state.pendingOpenSlot >= 0 && onOpenEffectEditor)
        onOpenEffectEditor (state.pendingOpenSlot);
    if (state.drag == MixerDrag::move && onDragEnded)
        onDragEnded (getPosition());
    state.drag = MixerDrag::idle;
    state.draggedSlot = -1;
    state.pendingOpenSlot = -1;
    repaint();
}

void FxMixerPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    layoutRegions();
    const auto& l = state.layout;
    const auto p = e.position;
    auto& chain = processor.fxChain;

    // A double click returns the control under it to a factor of 1. JUCE delivers it after the
    // presses, so it also replaces the gain that a press on the bar has just set.
    if (l.masterSlider.contains (p))
        chain.masterGain.exchange (1.0f);
    else if (grown (l.instrumentKnob, 3.0f * l.scale).contains (p))
        chain.generatorGain.exchange (1.0f);
    else
    {
        bool hit = false;
        for (int i = 0; i < l.shownRows && ! hit; ++i)
        {
            const auto k = static_cast<size_t> (i);
            if (! isSlotLoaded (i))
                continue;
            if (grown (l.mixKnobs[k], 3.0f * l.scale).contains (p))
            {
                chain.slots[k].mix.exchange (1.0f);
                hit = true;
            }
            else if (grownVertically (l.gainBars[k], 3.0f * l.scale).contains (p))
            {
                chain.slots[k].gain.exchange (1.0f);
                hit = true;
            }
        }
        if (! hit)
            return;
    }
    repaint();
}

void FxMixerPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (state.drag != MixerDrag::idle)
        return;
    layoutRegions();
    if (stampUserActivity)
        stampUserActivity();

    const auto now = clock->millisecondCounter();
    int target = -1;
    // After a swap the effect has left the row under the pointer. For 600 ms after the last wheel
    // event the wheel stays with that effect, so continued scrolling carries it on instead of
    // picking up the one that took its place.
    if (isSlotLoaded (state.wheelSlot) && now - state.lastWheelMs <= 600u)
        target = state.wheelSlot;
    else
        for (int i = 0; i < state.layout.shownRows; ++i)
            if (state.layout.rows[static_cast<size_t> (i)].contains (e.position) && isSlotLoaded (i))
            {
                target = i;
                break;
            }
    if (target < 0)
    {
        state.wheelSlot = -1;
        state.wheelAccumulator = 0.0f;
        juce::Component::mouseWheelMove (e, wheel);  // (a room that scrolls the panel takes it)
        return;
    }

    state.lastWheelMs = now;
    state.wheelSlot = target;
    state.wheelAccumulator += wheel.deltaY;
    int neighbour = -1;
    // Small wheel steps add up until they reach 0.9 either way: two steps of 0.5 move the effect
    // up one slot. The sum then restarts from zero, even if the neighbour is empty and nothing
    // moves.
    if (state.wheelAccumulator >= 0.9f)
        neighbour = target - 1;
    else if (state.wheelAccumulator <= -0.9f)
        neighbour = target + 1;
    else
        return;

    state.wheelAccumulator = 0.0f;
    if (isSlotLoaded (neighbour))
    {
        swapSlots (target, neighbour);
        state.wheelSlot = neighbour;
        // The pointer has not moved, so no hover update would come; the highlight is set by hand
        // to follow the effect.
        state.hover = { 3, neighbour };
        repaint();
    }
}

void FxMixerPanel::updateHover (juce::Point<float> p)
{
    const auto hover = mixerHoverAt (state.layout, p);
    // The code is tested first because the row is used as an effect index only for code 3. The
    // remove area is tracked apart from the hover, so crossing it inside one row repaints without
    // setting the cursor again.
    const bool overRemove = hover.code == 3 && state.layout.removes[static_cast<size_t> (hover.row)].contains (p);
    if (hover != state.hover)
    {
        state.hover = hover;
        state.overRemove = overRemove;
        setMouseCursor (hover.code >= 2 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
    else if (overRemove != state.overRemove)
    {
        state.overRemove = overRemove;
        repaint();
    }
}

void FxMixerPanel::mouseMove (const juce::MouseEvent& e)
{
    layoutRegions();
    updateHover (e.position);
}

void FxMixerPanel::mouseExit (const juce::MouseEvent&)
{
    if (state.hover.code != 0 || state.overRemove)
    {
        state.hover = {};
        state.overRemove = false;
        repaint();
    }
}

// ---- timer --------------------------------------------------------------------------------

void FxMixerPanel::tick()
{
    const float s = getUiScaleFactor();
    const bool glow = glowing();
    if (glow)
        repaint (state.layout.stripArea.expanded (static_cast<float> (static_cast<int> (8.0f * s))).getSmallestIntegerContainer());

    const int revision = processor.fxChain.revision.load();
    if (revision != state.lastSeenRevision || wantsResize())
    {
        state.lastSeenRevision = revision;
        // Loading or removing an effect can change the number of rows, and a scale change alters
        // both dimensions. The position is then clamped, since a grown panel could reach past its
        // parent.
        setSize (scaledMixerWidth (s), getPreferredHeight());
        if (auto* parent = getParentComponent())
            setTopLeftPosition (std::clamp (getX(), 0, std::max (0, parent->getWidth() - getWidth())),
                                std::clamp (getY(), 0, std::max (0, parent->getHeight() - getHeight())));
    }
    layoutRegions();

    const auto [left, right] = peaks();
    state.meter.step (left, right);

    // Only a meter that looks different: a silent one asks for nothing (not even whether the
    // window shows, a round trip to the X server).
    if (state.meter.look() != state.shownMeter && isVisible() && clock->isShowing (*this))
    {
        // The shown look is recorded only when a repaint is really asked for, so a change that
        // happens while the panel is hidden still counts as undrawn later.
        state.shownMeter = state.meter.look();
        ++state.meterRepaints;
        repaint (state.layout.meter.getSmallestIntegerContainer().expanded (2, 14));
    }

    if (revision != state.lastPaintedRevision)
    {
        state.lastPaintedRevision = revision;
        repaint();
    }

    // At rest: bars on the floor and no hold marks, drawn so. The levels left under the floor
    // draw nothing, and a new level replaces them at once, so they are dropped with the timer.
    const auto look = state.meter.look();
    // Matching the shown look matters: stopping before the resting meter has been drawn would
    // leave old bars on screen.
    const bool drawnAtRest = look == state.shownMeter && look.bar == std::array<float, 2> {}
                             && look.hold == std::array<float, 2> { -1.0f, -1.0f };
    if (left == 0.0f && right == 0.0f && ! glow && drawnAtRest)
    {
        state.meter.level = {};
        state.meter.hold = {};
        stopTimer();
    }
}

bool FxMixerPanel::wantsResize() const
{
    return getWidth() != scaledMixerWidth (getUiScaleFactor()) || getHeight() != getPreferredHeight();
}

void FxMixerPanel::wakeIfChanged()
{
    if (isTimerRunning() || ! isVisible())
        return;
    const auto [left, right] = peaks();
    const int revision = processor.fxChain.revision.load();
    // These are the conditions under which a timer step would have nothing to draw or resize, and
    // a difference in just one is enough to go on.
    if (left == 0.0f && right == 0.0f && ! glowing() && revision == state.lastSeenRevision
        && revision == state.lastPaintedRevision && state.meter.look() == state.shownMeter && ! wantsResize())
        return;
    // The update decides whether the timer may run. If it does, one step is taken at once so the
    // change appears without waiting for the first interval.
    showingTimer.update();
    if (isTimerRunning())
        tick();
}

} // namespace tq
