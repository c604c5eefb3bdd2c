// The custom chord editor over the Stamp panel: drawing, presses, the title-strip drag, the
// name prompt and the save into the shared custom chord list.

#include "pianoroll/stamps/RollChordFeature.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>

namespace tq
{
namespace
{
juce::Font juraFont (bool semiBold, float size)
{
    return semiBold ? makeJuraSemiBoldFont (size) : makeJuraMediumFont (size);
}
} // namespace

// Painting and hit testing both compute the layout here from the current size and drag offset, so
// the clickable areas stay on the drawn ones after a drag or a resize.
CustomChordEditorLayout RollChordFeature::customEditorLayout() const
{
    return layoutCustomChordEditor (static_cast<float> (roll.getWidth()), static_cast<float> (roll.getHeight()),
                                    roll.getSidePanelArea().toFloat(), customChordPanelOffset);
}

// Fills the editor's draft from a stored chord, or starts a new one when the index is negative or
// past the end of the list. The draft is a copy, so the stored chord keeps its values until
// commitCustomChord; editingIndex -1 marks a new chord.
void RollChordFeature::openCustomChordEditor (int index)
{
    auto& e = roll.bandPress.chordEditor;
    const auto& chords = CustomChordStore::shared().chords();
    if (index >= 0 && index < static_cast<int> (chords.size()))
    {
        const auto& c = chords[static_cast<size_t> (index)];
        e.name = c.name;
        e.intervals = c.intervals;
        e.allowInversions = c.allowInversions;
        e.editingIndex = index;
    }
    else
    {
        e.name = {};
        // A new chord starts with just the root. customChordEditorClicked refuses to toggle
        // interval 0, so the root can't be removed by clicking.
        e.intervals = { 0 };
        e.allowInversions = true;
        e.editingIndex = -1;
    }
    e.mode = kChordFamilyCustomIndex;
    e.open = true;
    // Each opening starts at the default place, whatever offset an earlier drag left behind.
    customChordPanelOffset = {};
    customChordPanelDragging = false;
    roll.repaint();
}

void RollChordFeature::paintCustomChordEditor (juce::Graphics& g)
{
    const auto& e = roll.bandPress.chordEditor;
    const auto l = customEditorLayout();
    customChordPanelBounds = l.panel;
    const float X = l.panel.getX(), Y = l.panel.getY();
    const auto accentPlus = getTheme().getAccentColour().brighter (0.15f);
    const auto accentPlusPlus = accentPlus.brighter (0.3f);
    const auto text = [&g] (const juce::String& t, juce::Rectangle<float> r, juce::Font f, juce::Colour c,
                            juce::Justification j = juce::Justification::centredLeft)
    {
        g.setFont (f);
        g.setColour (c);
        g.drawText (t, r.toNearestInt(), j, true);
    };
    // Dims what has been painted so far, the Stamp panel included, because this runs after the
    // palette is drawn. Drawn any later, it would darken the editor itself.
    g.fillAll (juce::Colour (0x99000000));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, Y, juce::Colour (0xf2060a12), 0.0f, Y + 360.0f, false));
    g.fillRoundedRectangle (l.panel, 3.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (l.panel.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (X, Y, 340.0f, 1.0f);
    text (e.editingIndex < 0 ? "Create Custom Chord" : "Edit Custom Chord", { X + 20.0f, Y + 16.0f, 270.0f, 20.0f },
          juraFont (true, 16.0f), juce::Colours::white);
    g.setColour (juce::Colour (0x28ffffff));
    // Six grip dots at x offsets 310, 318 and 326 and y offsets 10 and 16. They sit inside the top
    // 28 pixels, which customChordEditorClicked treats as the drag strip.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (X + 310.0f + 8.0f * static_cast<float> (i), Y + 10.0f + 6.0f * static_cast<float> (j), 2.5f, 2.5f);
    text ("Name", { X + 20.0f, Y + 44.0f, 300.0f, 14.0f }, juraFont (false, 10.0f), juce::Colour (0xff94a3b8));
    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (l.nameField, 3.0f);
    g.setColour (juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.nameField, 3.0f, 1.0f);
    // The placeholder is just drawn and never stored, so the save check below still receives the
    // empty name.
    text (e.name.isEmpty() ? "Enter chord name..." : e.name, { X + 28.0f, Y + 60.0f, 284.0f, 26.0f }, juraFont (false, 12.0f),
          e.name.isEmpty() ? juce::Colour (0xff64748b) : juce::Colours::white);
    text ("Intervals (click to toggle)", { X + 20.0f, Y + 94.0f, 300.0f, 14.0f }, juraFont (false, 10.0f), juce::Colour (0xff94a3b8));

    const auto on = [&e] (int v) { return std::find (e.intervals.begin(), e.intervals.end(), v) != e.intervals.end(); };
    for (int pass = 0; pass < 2; ++pass)  // white keys first, black keys over them
        for (const auto& k : l.keys)
        {
            if (k.black != (pass == 1))
                continue;
            const bool set = on (k.interval);
            juce::Colour fill, outline;
            float width = 1.0f;
            if (k.black)
            {
                fill = set ? accentPlus : juce::Colour (0xff1a2236);
                outline = set ? accentPlusPlus : juce::Colour (0xff2d3a52);
            }
            else if (k.interval == 0 || set)
            {
                // The root key keeps a fainter fill than a chosen white key (0.3 against 0.5) and
                // is tinted even if the list lacks 0, which sets it apart as the fixed key.
                fill = accentPlus.withAlpha (k.interval == 0 ? 0.3f : 0.5f);
                outline = set ? accentPlus : juce::Colour (0xff94a3b8);
                width = set ? 1.5f : 0.5f;
            }
            else
            {
                fill = juce::Colour (0xffe2e8f0);
                outline = juce::Colour (0xff94a3b8);
                width = 0.5f;
            }
            g.setColour (fill);
            g.fillRoundedRectangle (k.r, 2.0f);
            g.setColour (outline);
            g.drawRoundedRectangle (k.r, 2.0f, width);
            if (k.black && set)
                text (juce::String (k.interval), { k.r.getX(), Y + 138.0f, 12.0f, 12.0f }, juraFont (true, 7.0f), juce::Colours::white,
                      juce::Justification::centred);
            else if (! k.black && (k.interval == 0 || set))
                text (juce::String (k.interval), { k.r.getX(), Y + 158.0f, 19.0f, 14.0f }, juraFont (true, 8.0f),
                      k.interval == 0 ? accentPlus : juce::Colour (0xff1a2236), juce::Justification::centred);
        }

    // Sorts a copy because the draft is read-only here and its order is left as it is. Intervals
    // held as 0, 7, 4 are shown as "0, 4, 7".
    auto sorted = e.intervals;
    std::sort (sorted.begin(), sorted.end());
    juce::StringArray parts;
    for (int v : sorted)
        parts.add (juce::String (v));
    text ("Intervals: " + parts.joinIntoString (", "), { X + 20.0f, Y + 184.0f, 300.0f, 14.0f }, juraFont (false, 10.0f),
          juce::Colour (0xff94a3b8));
    // The box, tick and label are placed by hand, while presses are tested against checkRow from
    // the layout. A change to one position needs the same change in the other.
    const juce::Rectangle<float> box (X + 20.0f, Y + 204.0f, 14.0f, 14.0f);
    g.setColour (juce::Colour (0xff1a2236));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (e.allowInversions ? accentPlus : juce::Colour (0xff2d3a52));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    if (e.allowInversions)
    {
        juce::Path tick;
        tick.startNewSubPath (X + 23.0f, Y + 211.0f);
        tick.lineTo (X + 26.0f, Y + 214.0f);
        tick.lineTo (X + 31.0f, Y + 208.0f);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    text ("Allow inversions", { X + 40.0f, Y + 204.0f, 120.0f, 14.0f }, juraFont (false, 10.0f), juce::Colour (0xffe2e8f0));
    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (l.cancel, 3.0f);
    g.setColour (juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.cancel, 3.0f, 1.0f);
    text ("Cancel", l.cancel, juraFont (false, 12.0f), juce::Colour (0xff94a3b8), juce::Justification::centred);
    // The click handler uses the same test, so Save looks disabled exactly when pressing it has no
    // effect.
    const bool enabled = customChordSaveEnabled (e.name, e.intervals);
    g.setColour (enabled ? accentPlus.withAlpha (static_cast<juce::uint8> (0x4c)) : juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (l.save, 3.0f);
    g.setColour (enabled ? accentPlus : juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.save, 3.0f, enabled ? 1.5f : 0.5f);
    text ("Save", l.save, juraFont (true, 12.0f), enabled ? accentPlus : juce::Colour (0xff64748b), juce::Justification::centred);
}

// While the editor is open it takes every press it is given, including those on its empty areas,
// so nothing beneath it reacts. A press outside the panel closes it and drops the draft.
bool RollChordFeature::customChordEditorClicked (juce::Point<float> pos)
{
    auto& e = roll.bandPress.chordEditor;
    if (! e.open)
        return false;
    const auto l = customEditorLayout();
    const auto in = [pos] (juce::Rectangle<float> r) { return r.contains (pos); };  // half-open
    if (! in (l.panel))
    {
        e.open = false;
        roll.repaint();
        return true;
    }
    // Tested before the fields, so the whole strip starts a drag. dragPanel then moves the offset
    // and releasePanel ends it.
    if (pos.y < l.panel.getY() + 28.0f)
    {
        customChordPanelDragging = true;
        customChordPanelDragAnchor = pos;
        return true;
    }
    if (in (l.nameField))
    {
        promptChordName();
        return true;
    }
    // The first key containing the point wins, so where a black key overlaps a white one the order
    // of l.keys decides which is toggled. That order must put the key that is drawn on top first.
    for (const auto& k : l.keys)
        if (in (k.r))
        {
            if (k.interval != 0)
            {
                toggleChordInterval (e.intervals, k.interval);
                roll.repaint();
            }
            return true;
        }
    if (in (l.checkRow))
        e.allowInversions = ! e.allowInversions;
    else if (in (l.cancel))
    {
        e.open = false;
        e.editingIndex = -1;
    }
    else if (in (l.save))
    {
        if (customChordSaveEnabled (e.name, e.intervals))
            commitCustomChord();
    }
    else
        return true;
    roll.repaint();
    return true;
}

// Writes the draft to the shared store, as a replacement when editingIndex still names a stored
// chord and as a new entry otherwise. It then selects the chord in the Custom family and closes
// the editor.
void RollChordFeature::commitCustomChord()
{
    auto& e = roll.bandPress.chordEditor;
    auto& store = CustomChordStore::shared();
    CustomChord chord;
    chord.name = e.name;
    chord.intervals = e.intervals;
    chord.allowInversions = e.allowInversions;
    const auto& before = store.chords();
    int index = -1;
    bool ok;
    if (e.editingIndex >= 0 && e.editingIndex < static_cast<int> (before.size()))
    {
        // Copied by value because the list it comes from belongs to the store and may change
        // during replace.
        const auto old = before[static_cast<size_t> (e.editingIndex)];
        ok = store.replace (e.editingIndex, old, chord);
        const auto& now = store.chords();
        // The position is looked up again by value instead of trusting editingIndex after the
        // store has changed. If two equal chords exist, the first is selected.
        index = static_cast<int> (std::find (now.begin(), now.end(), chord) - now.begin());
    }
    else
    {
        ok = store.add (chord);
        index = static_cast<int> (store.chords().size()) - 1;
    }
    if (! ok)
        roll.showHint ("Could not save the custom chords", 2500);
    // Runs after the store has changed and before the selection is set, so the new index refers to
    // the refreshed family.
    refreshCustomFamily();
    auto& s = roll.chordSelection;
    // If an add leaves the store empty, the index is 0 - 1 = -1, and the clamp turns it into 0.
    s.chordIndex = std::max (0, index);
    s.chordFamilyIndex = kChordFamilyCustomIndex;
    // The last chord's inversion is not carried over, since this chord may have fewer tones or not
    // allow inversions.
    s.chordInversion = 0;
    s.chordSelectionChanged = true;
    e.editingIndex = -1;
    e.open = false;
}

// Shows the prompt without blocking: the method returns at once and the name reaches the draft
// when OK is pressed. Cancel leaves the old name.
void RollChordFeature::promptChordName()
{
    auto* window = new juce::AlertWindow ("Chord Name", "Enter a name for your custom chord:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", roll.bandPress.chordEditor.name, "Name");
    window->addButton ("OK", 1);
    window->addButton ("Cancel", 0);
    // Turns null if the editor is destroyed while the window is open, so the callback tests it
    // before each use.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    // The final false stops JUCE from deleting the window on dismissal. The callback still has to
    // read the text field and then deletes the window itself, so passing true would delete it
    // twice.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, window] (int result)
    {
        if (safe != nullptr && result == 1)
            safe->bandPress.chordEditor.name = window->getTextEditorContents ("name");
        delete window;
        if (safe != nullptr)
            safe->repaint();
    }), false);
}

} // namespace tq
