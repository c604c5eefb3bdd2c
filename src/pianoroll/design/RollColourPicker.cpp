// The note design picker: installation, opening and closing, the colour area and the presses
// and drags of the frame and the Colour tab.

#include "pianoroll/design/RollColourPicker.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"
#include "pianoroll/design/CustomNoteSettingsDialog.h"
#include "pianoroll/design/EyedropperOverlay.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace tq
{

// Runs a floating panel that edits the colours of notes or of the brush. install() hooks its
// callbacks into the roll, an open method loads the working pair colourA and colourB together with
// hue, saturation and value, and press() and drag() change them by testing the rectangles in hits.
// loadEdited() carries the edited colour into the three values and applyPickerColour() carries
// them back. Colours of the pair reach the notes or the brush setting on Apply, while a selected
// gradient stop is written to the sequence at once.
const std::array<PickerColourPair, 6>& pickerQuickPairs()
{
    static const std::array<PickerColourPair, 6> pairs { { { "Green", 0xFF4ADE80, 0xFF16A34A },
                                                           { "Blue", 0xFF60A5FA, 0xFF1D4ED8 },
                                                           { "Purple", 0xFFA78BFA, 0xFF7C3AED },
                                                           { "Amber", 0xFFFBBF24, 0xFFD97706 },
                                                           { "Red", 0xFFF87171, 0xFFDC2626 },
                                                           { "Cyan", 0xFF67E8F9, 0xFF0891B2 } } };
    return pairs;
}

const std::array<Argb, 8>& pickerPointColours()
{
    static const std::array<Argb, 8> colours { 0xFFFBBF24, 0xFFEF4444, 0xFF22C55E, 0xFF60A5FA,
                                               0xFFA78BFA, 0xFF67E8F9, 0xFFF472B6, 0xFFF1F5F9 };
    return colours;
}

const std::array<std::pair<const char*, int>, 6>& pickerExpressionSources()
{
    static const std::array<std::pair<const char*, int>, 6> sources {
        { { "Vel", 1 }, { "Pitch", 3 }, { "Press", 4 }, { "Slide", 5 }, { "Pan", 6 }, { "CC", 7 } }
    };
    return sources;
}

// Squaring t gives fine control at the thin end: the range is 0.02 to 2.0, and the middle of the
// slider, t = 0.5, gives 0.515.
float pickerLineWidthAt (float t)
{
    // Handled apart because squaring would turn a negative position into a growing width.
    if (t < 0.0f)
        return 0.02f;
    t = std::min (t, 1.0f);
    return 0.02f + 1.98f * t * t;
}

// The inverse of pickerLineWidthAt(): 0.515 gives back 0.5. Clamping comes before the root, so a
// width below 0.02 yields 0 and not NaN.
float pickerSliderPositionOf (float width)
{
    return std::sqrt (juce::jlimit (0.0f, 1.0f, (width - 0.02f) / 1.98f));
}

// Expects the stops sorted by p. With stops at 0, 0.4 and 1 and p = 0.7, the pair is the last two
// and t = 0.3 / 0.6 = 0.5. Fewer than two stops give opaque white.
Argb interpolateStopColour (const std::vector<GradientStop>& stops, float p)
{
    if (stops.size() < 2)
        return 0xFFFFFFFF;
    // Starting from the last stop covers a p beyond the end: no stop is found, the last pair is
    // used and t is clamped to 1.
    size_t upper = stops.size() - 1;
    for (size_t i = 1; i < stops.size(); ++i)
        if (stops[i].p >= p)
        {
            upper = i;
            break;
        }
    const auto& lo = stops[upper - 1];
    const auto& hi = stops[upper];
    const float gap = hi.p - lo.p;
    // Stops that nearly coincide would divide by almost zero, so the lower one's colour is taken.
    const float t = gap > 0.001f ? juce::jlimit (0.0f, 1.0f, (p - lo.p) / gap) : 0.0f;
    return juce::Colour (static_cast<juce::uint32> (lo.c))
        .interpolatedWith (juce::Colour (static_cast<juce::uint32> (hi.c)), t)
        .getARGB();
}

RollColourPicker::RollColourPicker (PianoRollEditor& r) : roll (r) {}

// Released in the body, these go while all other members of the picker still exist.
RollColourPicker::~RollColourPicker()
{
    rangeEditor.reset();
    overlay.reset();
    noteSettings.reset();
}

// Every callback registered here captures this, so the picker must stay alive for as long as the
// roll can call them.
void RollColourPicker::install()
{
    roll.paintSlots.fill (PaintSlot::colorPicker, [this] (juce::Graphics& g) { drawColorPicker (g); });
    auto& h = roll.commandHooks;
    h.openNoteColourPicker = [this] (const NoteColourPickerStart& start) { openNoteColourPicker (start); };
    h.openBrushColourPicker = [this] { openBrushColourPicker(); };
    h.showCustomNoteSettings = [this] (int note, juce::Point<float> at) { showCustomNoteSettingsDialog (note, at.x, at.y); };
    auto& k = roll.keyCommands.hooks;
    k.savedDesignCount = [this] { return static_cast<int> (roll.savedDesigns.size()); };
    k.savedGradientCount = [this] { return static_cast<int> (roll.savedExprGradients.size()); };
    // Names finished from the keyboard go through saveNamed(), the same way as the OK buttons in
    // pressSaving().
    k.saveDesign = [this] (const juce::String& name) { saveNamed (false, name); };
    k.saveGradient = [this] (const juce::String& name, int) { saveNamed (true, name); };
    k.setEyedropperActive = [this] (bool on) { setEyedropperActive (on); };
    roll.panelDrags.serve (RollPanelDrag::colourPicker, [this] (const RollPointer& p) { return drag (p); });
    roll.panelDrags.serve (RollPanelDrag::gradientStops, [this] (const RollPointer& p) { return dragStop (p); });
    roll.panelDrags.serve (RollPanelDrag::designPitchBoxes, [this] (const RollPointer& p) { return dragColourPitchRange (p); });
    roll.paintSlots.fill (PaintSlot::timedNotice, [this] (juce::Graphics& g) { drawColourPitchRangeLines (g); });
}

float RollColourPicker::scale() const { return roll.uiScale(); }

juce::Colour RollColourPicker::accent() const { return getTheme().getAccentColour(); }

// ---- opening and closing --------------------------------------------------------------------

void RollColourPicker::openBrushColourPicker()
{
    const auto& settings = AppSettings::getInstance();
    // A brush colour of 0 means none is set. The first recent colour stands in for it, and with no
    // recent ones the skin's note colour.
    Argb colour = settings.brushColour;
    if (colour == 0)
        colour = ! settings.brushRecentColours.empty() ? settings.brushRecentColours.front()
                                                       : getTheme().getCurrentSkin().note;
    // Reopening in brush mode must not store again: autoColor and tab already hold the brush's
    // values by then, and the state closeColourPicker() restores would be lost.
    if (! brushMode)
    {
        storedUsingDefault = roll.autoColor;
        storedTab = tab;
    }
    colourA = colourB = colour;
    brushMode = true;
    roll.autoColor = false;
    roll.colourPickerTarget = -1;
    tab = kPickerTabColour;
    twoColour = editBottom = false;
    roll.keyCommands.designName = {};
    roll.keyCommands.gradientName = {};
    roll.hover.scrolls.colourPickerScroll = 0.0f;
    selectedStop = -1;
    setPickerHsvFromColour (juce::Colour (colour));
    roll.colourPickerOpen = true;
    roll.repaint();
}

// Loads the colours of the target note. If the target was not found, the working colours, the
// gradient choice and autoColor stay as they were.
void RollColourPicker::openNoteColourPicker (const NoteColourPickerStart& start)
{
    // Closing comes first because it restores the autoColor and tab stored for the brush and sets
    // the target to -1, which would wipe the target set below.
    if (brushMode)
        closeColourPicker();
    roll.colourPickerTarget = start.targetNoteId;
    roll.keyCommands.designNoteId = start.targetNoteId;
    if (start.targetFound)
    {
        colourA = start.colourA.getARGB();
        colourB = start.colourB.getARGB();
        twoColour = start.gradient;
        roll.autoColor = start.designDefault;
    }
    setPickerHsvFromColour (juce::Colour (colourA));
    editBottom = false;
    selectedStop = -1;
    roll.hover.scrolls.colourPickerScroll = 0.0f;
    roll.colourPickerOpen = true;
    roll.repaint();
}

// Ends a session without committing anything; Apply writes its colours before calling this.
// Changes already made to the sequence stay.
void RollColourPicker::closeColourPicker()
{
    roll.colourPickerOpen = false;
    roll.colourPickerTarget = -1;
    if (brushMode)
    {
        roll.autoColor = storedUsingDefault;
        tab = storedTab;
        brushMode = false;
    }
    endDrags();
    closeScanMinMaxEditor (false);
    roll.keyCommands.designName = {};
    roll.keyCommands.gradientName = {};
    roll.hits.colourPicker.clear();
    roll.repaint();
}

// Centres the panel, adds the dragged offset and keeps a margin of 4 pixels. In a roll 1000 wide
// at scale 1, x starts at 290; an offset of 400 would give 690 and is held at 576. If the window
// is too narrow, the left edge wins and the right side is cut off.
juce::Rectangle<float> RollColourPicker::getColorPickerBounds() const
{
    const float s = scale();
    const float W = static_cast<float> (roll.getWidth()), H = static_cast<float> (roll.getHeight());
    const float w = 420.0f * s, h = std::min (H - 20.0f, 500.0f * s);
    const auto place = [] (float x, float room) { return x <= 3.0f ? 4.0f : std::min (x, std::max (room, 4.0f)); };
    const float x = place ((W - w) / 2.0f + static_cast<float> (roll.colourPickerOffset.x), W - w - 4.0f);
    const float y = place ((H - h) / 2.0f + static_cast<float> (roll.colourPickerOffset.y), H - h - 4.0f);
    return { x, y, w, h };
}

// ---- the colour area ----------------------------------------------------------------------

void RollColourPicker::setPickerHsvFromColour (juce::Colour c)
{
    // Hue, saturation and value live in their own fields because a packed colour cannot hold them
    // all: JUCE reports hue 0 for a grey, so reading back after each drag step would lose the hue
    // at black or white.
    hue = c.getHue();
    saturation = c.getSaturation();
    value = c.getBrightness();
}

void RollColourPicker::loadEdited() { setPickerHsvFromColour (juce::Colour (editedColour())); }

// Sends the current hue, saturation and value to one of two places: the edited half of the working
// pair, or, on the Expression tab with a stop selected, that stop of the notes. Brush mode always
// takes the first.
void RollColourPicker::applyPickerColour()
{
    roll.autoColor = false;
    const Argb c = juce::Colour::fromHSV (hue, saturation, value, 1.0f).getARGB();
    if (! (tab == kPickerTabExpression && selectedStop >= 0) || brushMode)
    {
        (editBottom ? colourB : colourA) = c;
        return;
    }
    auto stops = roll.findCachedNote (roll.colourPickerTarget) != nullptr ? roll.findCachedNote (roll.colourPickerTarget)->ExprGS.vector()
                                                                          : std::vector<GradientStop> {};
    // Also catches a missing target note, whose stop list is empty here.
    if (selectedStop >= static_cast<int> (stops.size()))
        return;
    stops[static_cast<size_t> (selectedStop)].c = static_cast<std::int32_t> (c);
    // Each note written receives the target's whole stop list, not just the one changed colour.
    applyToTargets ([&] (int id) { roll.sequence->setNoteGradientStops (id, stops); });
}

// Takes no undo step itself, so press() pushes one before calling it. Does nothing when the notes
// are already custom.
void RollColourPicker::makeNotesCustom()
{
    if (! roll.autoColor)
        return;
    roll.autoColor = false;
    applyToTargets ([this] (int id) { roll.sequence->setNoteDesignDefault (id, false); });
}

std::pair<Argb, Argb> RollColourPicker::getDefaultDesignColours() const
{
    const auto& d = roll.brushDesign;
    if (d.designOn)
        return { d.colourA, d.colourB };
    const juce::Colour base (getTheme().getCurrentSkin().note);
    return { base.getARGB(), darkenBy (base, 0.8695652f).getARGB() };
}

// Writes the target first and then the rest of the selection, skipping the target there. With
// target 5 and notes 3, 5 and 8 selected, note 5 is written once. A target of -1 leaves just the
// selection.
void RollColourPicker::applyToTargets (const std::function<void (int)>& write)
{
    const int target = roll.colourPickerTarget;
    // One publish for all the notes.
    roll.sequence->beginUpdate();
    if (target >= 0)
        write (target);
    // The loop runs over a copy of the ids, so it does not depend on the selection staying
    // unchanged while write() runs.
    for (const int id : std::vector<int> (roll.selectedNoteIds.begin(), roll.selectedNoteIds.end()))
        if (id != target)
            write (id);
    roll.sequence->endUpdate();
    roll.refreshNoteCache();
    roll.repaint();
}

// ---- presses ------------------------------------------------------------------------------

namespace
{
bool holds (const juce::Rectangle<float>& r, juce::Point<float> at) { return rectHolds (r, at.x, at.y); }
} // namespace

// A box may reach past the visible content area, and the part outside must not react.
bool RollColourPicker::inContent (const juce::Rectangle<float>& r, juce::Point<float> at) const
{
    return holds (hits.content, at) && holds (r, at);
}

// Returns false just when the picker is closed; an open one takes every press, even one outside
// it. The order of the tests decides who wins where areas overlap.
bool RollColourPicker::press (const RollPointer& p)
{
    if (! roll.colourPickerOpen)
        return false;
    if (pressColourPitchRange (p))
        return true;
    const auto at = p.position;
    const bool right = p.modifiers.isRightButtonDown();
    auto& seq = *roll.sequence;
    const auto done = [this]
    {
        roll.repaint();
        return true;
    };

    // 1 "Use Default"
    if (holds (hits.useDefault, at))
    {
        seq.pushUndo();
        if (roll.autoColor)
            makeNotesCustom();
        else
        {
            roll.autoColor = true;
            // The channel is 0 only while the design is applied and is then put back, so the brush
            // keeps its own setting.
            const int channel = std::exchange (roll.brushDesign.outputChannel, 0);
            roll.applyBrushDesignToSelection();
            roll.brushDesign.outputChannel = channel;
            roll.refreshNoteCache();
            std::tie (colourA, colourB) = getDefaultDesignColours();
            twoColour = colourA != colourB;
            loadEdited();
        }
        return done();
    }
    // 2 "Set as Default"
    if (holds (hits.setDefault, at))
    {
        // Has to precede the assignments below, so that the picker's working colours stand in the
        // brush design whatever this call loads.
        roll.loadDesignOfNote (roll.colourPickerTarget);
        auto& d = roll.brushDesign;
        d.colourA = colourA;
        d.colourB = twoColour ? colourB : colourA;
        d.twoColour = twoColour;
        d.designOn = true;
        roll.showHint ("Default design updated - notes you place from now on will use it", 4000);
        return done();
    }
    // 3 the title rows drag the panel
    if (! right && holds (hits.header, at))
    {
        panelDrag = true;
        roll.hover.regions.colourPickerMoving = true;
        // Keeps the distance between mouse and offset. With an offset of (10, 0) and a press at
        // (300, 200), grab is (290, 200); moving to (320, 210) makes drag() set the offset to (30,
        // 10).
        grab = at - roll.colourPickerOffset.toFloat();
        // The roll's own hand: the framework's dragging hand on X11 decodes its GIF out of bounds.
        roll.setMouseCursor (roll.toolArt.handCursor.get());
        return done();
    }
    // 4 tabs
    for (int i = 0; i < 3; ++i)
        if (holds (hits.tabs[static_cast<size_t> (i)], at))
        {
            tab = i;
            // Dropping the stop points the colour area back at the working pair.
            selectedStop = -1;
            roll.hover.scrolls.colourPickerScroll = 0.0f;
            return done();
        }
    // 5 a control of the colour area or the content makes default notes custom, one undo step
    const bool onColourControl = holds (hits.square, at) || holds (hits.hue, at) || holds (hits.solid, at)
                                 || holds (hits.gradient, at) || holds (hits.top, at) || holds (hits.bottom, at);
    const auto& boxes = roll.hits.colourPicker;
    const bool onContentControl =
        holds (boxes.visibleContent, at)
        && std::any_of (boxes.content.begin(), boxes.content.end(), [at] (const auto& r) { return holds (r, at); });
    bool undoTaken = false;
    if (roll.autoColor && ! brushMode && (onColourControl || onContentControl))
    {
        seq.pushUndo();
        undoTaken = true;
        // Must come before the colour area handles the press: applyPickerColour() clears
        // autoColor, after which makeNotesCustom() would return early and the notes would keep
        // their default flag.
        makeNotesCustom();
    }
    // 6 .. 10 the colour area
    const bool recolouringStop = ! brushMode && tab == kPickerTabExpression && selectedStop >= 0;
    // One undo step at the press covers the whole drag, since the drag steps push none. undoTaken
    // prevents a second step when the notes have just been made custom.
    if (recolouringStop && ! undoTaken && (holds (hits.square, at) || holds (hits.hue, at)))
        seq.pushUndo();
    if (pressColourArea (p))
        return done();
    // 11 .. 13 the tab's content
    if (holds (hits.content, at))
    {
        // A press in the content that no control takes falls through to the buttons and the panel
        // below.
        const int shown = brushMode ? kPickerTabColour : tab;
        if ((shown == kPickerTabColour && pressColourTab (p)) || (shown == kPickerTabStyle && pressStyleTab (p))
            || (shown == kPickerTabExpression && pressExpressionTab (p)))
            return done();
    }
    // 14 "Cancel", 15 "Apply"
    if (holds (hits.cancel, at))
    {
        closeColourPicker();
        return true;
    }
    if (holds (hits.apply, at))
    {
        // The brush colour goes to the settings. Notes are written, with an undo step, when there
        // is a target and the default design is off; otherwise Apply just closes.
        if (brushMode)
            AppSettings::getInstance().setBrushColour (colourA);
        else if (roll.colourPickerTarget >= 0 && ! roll.autoColor)
        {
            seq.pushUndo();
            roll.applyColoursToSelection (colourA, twoColour ? colourB : colourA);
            roll.refreshNoteCache();
        }
        closeColourPicker();
        return true;
    }
    // 16 the rest of the panel takes the press; outside it the picker closes
    if (holds (hits.panel, at))
        return true;
    closeColourPicker();
    return true;
}

// Handles the controls above the tab content and starts the square and hue drags.
bool RollColourPicker::pressColourArea (const RollPointer& p)
{
    const auto at = p.position;
    if (holds (hits.square, at))
    {
        // Left to right is saturation, top to bottom is falling value. In a square starting at x =
        // 100 and 200 wide, a press at 150 gives 0.25. The minimum side of 1 avoids dividing by
        // zero.
        saturation = juce::jlimit (0.0f, 1.0f, (at.x - hits.square.getX()) / std::max (1.0f, hits.square.getWidth()));
        value = 1.0f - juce::jlimit (0.0f, 1.0f, (at.y - hits.square.getY()) / std::max (1.0f, hits.square.getHeight()));
        applyPickerColour();
        squareDrag = true;
        return true;
    }
    if (holds (hits.hue, at))
    {
        hue = juce::jlimit (0.0f, 1.0f, (at.y - hits.hue.getY()) / std::max (1.0f, hits.hue.getHeight()));
        applyPickerColour();
        hueDrag = true;
        return true;
    }
    if (holds (hits.solid, at) || holds (hits.gradient, at))
    {
        twoColour = holds (hits.gradient, at);
        roll.autoColor = false;
        return true;
    }
    if (holds (hits.top, at) || holds (hits.bottom, at))
    {
        editBottom = holds (hits.bottom, at);
        loadEdited();
        return true;
    }
    for (size_t i = 0; i < hits.quickSwatches.size(); ++i)
        if (holds (hits.quickSwatches[i], at))
            return takeQuickPair (i);
    return false;
}

// Replaces both colours but leaves twoColour alone, so in single-colour mode the second one is
// loaded without being used by Apply.
bool RollColourPicker::takeQuickPair (size_t index)
{
    colourA = pickerQuickPairs()[index].colourA;
    colourB = pickerQuickPairs()[index].colourB;
    loadEdited();
    roll.autoColor = false;
    return true;
}

void RollColourPicker::saveNamed (bool gradient, const juce::String& name)
{
    if (gradient)
        roll.savedExprGradients.push_back ({ name, workingStops() });
    else
        roll.savedDesigns.push_back ({ name, colourA, colourB, twoColour });
}

bool RollColourPicker::pressSaving (juce::Point<float> at, bool gradient)
{
    auto& naming = gradient ? roll.keyCommands.gradientName : roll.keyCommands.designName;
    if (inContent (gradient ? hits.saveGradient : hits.saveDesign, at))
    {
        // The same button opens and closes the name entry, and the text starts empty either way.
        naming.active = ! naming.active;
        naming.text = {};
        return true;
    }
    if (! naming.active || ! inContent (gradient ? hits.gradientOk : hits.designOk, at))
        return false;
    const int count = static_cast<int> (gradient ? roll.savedExprGradients.size() : roll.savedDesigns.size());
    // An empty entry gets a numbered name from the current count: with two designs saved, the next
    // is "Design 3".
    saveNamed (gradient, naming.text.isNotEmpty() ? naming.text : (gradient ? "Gradient " : "Design ") + juce::String (count + 1));
    naming = {};
    return true;
}

bool RollColourPicker::pressColourTab (const RollPointer& p)
{
    const auto at = p.position;
    for (size_t i = 0; i < hits.quickCells.size(); ++i)
        if (inContent (hits.quickCells[i], at))
            return takeQuickPair (i);
    if (pressSaving (at, false))
        return true;
    // The rectangles and the list can differ in length, so the shorter one sets the limit.
    // designDeletes is read with the same index and needs at least as many entries.
    const size_t rows = std::min (hits.designRows.size(), roll.savedDesigns.size());
    for (size_t i = 0; i < rows; ++i)
    {
        // The delete box is tested before its row, so it wins where they overlap. Returning right
        // after the erase matters, as the later indices have shifted.
        if (inContent (hits.designDeletes[i], at))
        {
            roll.savedDesigns.erase (roll.savedDesigns.begin() + static_cast<std::ptrdiff_t> (i));
            return true;
        }
        if (inContent (hits.designRows[i], at))
        {
            const auto& d = roll.savedDesigns[i];
            colourA = d.colourA;
            colourB = d.colourB;
            // The brush has a single colour, so a saved gradient does not switch it to two.
            twoColour = ! brushMode && d.gradient;
            loadEdited();
            roll.autoColor = false;
            return true;
        }
    }
    return false;
}

// ---- drags --------------------------------------------------------------------------------

RollDragResult RollColourPicker::drag (const RollPointer& p)
{
    if (! roll.colourPickerOpen)
        return RollDragResult::pass;
    const auto at = p.position;
    if (panelDrag)
    {
        roll.colourPickerOffset = (at - grab).roundToInt();
        roll.setMouseCursor (roll.toolArt.handCursor.get());
    }
    else if (squareDrag)
    {
        // Same mapping as in pressColourArea(); the two must agree or the colour would jump when
        // the drag begins. Clamping lets the mouse leave the square and stick to its edge.
        saturation = juce::jlimit (0.0f, 1.0f, (at.x - hits.square.getX()) / std::max (1.0f, hits.square.getWidth()));
        value = 1.0f - juce::jlimit (0.0f, 1.0f, (at.y - hits.square.getY()) / std::max (1.0f, hits.square.getHeight()));
        applyPickerColour();
    }
    else if (hueDrag)
    {
        hue = juce::jlimit (0.0f, 1.0f, (at.y - hits.hue.getY()) / std::max (1.0f, hits.hue.getHeight()));
        applyPickerColour();
    }
    else if (widthDrag)
        setLineWidthFromX (at.x);
    else
        return RollDragResult::pass;
    roll.repaint();
    return RollDragResult::done;
}

// Clears every drag at once, including the stop and pitch drags that drag() does not handle,
// together with the roll's flags for them, so a picker closed in mid-drag leaves nothing moving.
void RollColourPicker::endDrags()
{
    panelDrag = squareDrag = hueDrag = widthDrag = stopDrag = false;
    colourPitchDrag = -1;
    roll.hover.regions.colourPickerMoving = roll.hover.regions.colourPickerPickingPitch = false;
}

} // namespace tq
