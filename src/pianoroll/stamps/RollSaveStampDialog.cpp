// The Save as Pattern dialog: opening it for the selected notes, its drawing, its presses and
// saving the pattern into the stamp library.

#include "pianoroll/stamps/RollPatternFeature.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"

namespace tq
{

// Runs the dialog that saves the selected notes as a stamp. showPatternNameEditor gathers the
// notes into a pending stamp in roll.bandPress.patternDialog, the drawing and the presses work on
// that shared state, and commitSaveAsPattern copies name and tags into the stamp and hands it to
// the library. Drawing and presses share the card and chip layouts, but the offsets of the name
// field and the two buttons are written out in both, so they must change together. Chips come back
// in tag order with "+ Add" last, and both callers rely on that.
std::vector<juce::Rectangle<float>> layoutDialogChips (const juce::StringArray& tags, const juce::StringArray& chosen,
                                                       float left, float top)
{
    std::vector<juce::Rectangle<float>> chips;
    float x = left + 20.0f, y = top + 176.0f;
    const auto place = [&] (const juce::Font& font, const juce::String& text)
    {
        const float w = font.getStringWidthFloat (text) + 12.0f;
        // A chip that would pass left + 300 starts a new row: with left 0, x 250 and w 60 it would
        // end at 310, so it moves to x 20, 20 pixels lower. The first chip of a row never wraps,
        // so an overlong tag cannot leave an empty row.
        if (x > left + 20.0f && x + w > left + 300.0f)
        {
            x = left + 20.0f;
            y += 20.0f;
        }
        chips.push_back ({ x, y, w, 18.0f });
        x += w + 4.0f;
    };
    // Chosen tags are measured in the semi-bold face they are drawn in, so toggling one can shift
    // the chips after it.
    for (const auto& t : tags)
        place (chosen.contains (t) ? makeJuraSemiBoldFont (9.0f) : makeJuraMediumFont (9.0f), t);
    place (makeJuraMediumFont (9.0f), "+ Add");
    return chips;
}

// Worked out from the roll's current size at each call, so the drawing and the presses follow a
// resize without any stored rectangle.
juce::Rectangle<float> RollPatternFeature::dialogCard() const
{
    return patternDialogCard (roll.getWidth(), roll.getHeight());
}

bool RollPatternFeature::showPatternNameEditor()
{
    if (roll.sequence == nullptr)
        return false;
    std::vector<NoteData> chosen;
    // The notes are copied in the sequence's order, not in the order they were selected.
    for (const auto& n : roll.sequence->getNotes())
        if (roll.selectedNoteIds.count (n.id) != 0)
            chosen.push_back (n);
    if (chosen.empty())
        return false;
    auto& d = roll.bandPress.patternDialog;
    // Everything pending is reset here, so a name, tag or error from an earlier opening does not
    // show up again.
    d.pendingStamp = Stamp::fromNotes (chosen);
    d.pendingPatternName.clear();
    d.pendingPatternTags.clear();
    d.saveError.clear();
    roll.saveStampDialogOpen = true;

    // A field left from an earlier opening is detached from the roll before the assignment below
    // destroys it.
    if (d.patternNameEditor != nullptr)
        roll.removeChildComponent (d.patternNameEditor.get());
    d.patternNameEditor = std::make_unique<juce::TextEditor> ("stampName");
    auto& e = *d.patternNameEditor;
    const auto accent = getTheme().getAccentColour();
    e.setMultiLine (false);
    e.setTextToShowWhenEmpty ("Enter pattern name...", juce::Colour (0xff64748b));
    e.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    e.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3d4a62));
    e.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    e.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    e.setColour (juce::CaretComponent::caretColourId, accent);
    e.setFont (makeJuraMediumFont (12.0f));
    e.setIndents (6, 0);
    // Keeps the pending name in step with the field; the drawing reads it to decide whether to
    // take the focus.
    e.onTextChange = [this] { roll.bandPress.patternDialog.pendingPatternName = roll.bandPress.patternDialog.patternNameEditor->getText(); };
    e.onReturnKey = [this] { commitSaveAsPattern(); };
    // The field gets no bounds here: drawSaveStampDialog places it at each paint.
    roll.addAndMakeVisible (e);
    roll.repaint();
    return true;
}

// Painting does more than draw: it renders the thumbnail when needed, places and focuses the name
// field, and records the regions in roll.hover.
void RollPatternFeature::drawSaveStampDialog (juce::Graphics& g)
{
    if (! roll.saveStampDialogOpen)
        return;
    auto& d = roll.bandPress.patternDialog;
    const auto accent = getTheme().getAccentColour();
    const auto card = dialogCard();
    const float X = card.getX(), Y = card.getY();
    const auto text = [&g] (const juce::String& t, juce::Rectangle<float> r, juce::Justification j)
    { g.drawText (t, r.toNearestInt(), j, true); };

    g.setColour (juce::Colour (0x99000000));
    g.fillRect (roll.getLocalBounds());
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), X, Y, juce::Colour (0xf2060a12), X, Y + 370.0f, false));
    g.fillRoundedRectangle (card, 3.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (card.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (juce::Rectangle<float> (X, Y, 320.0f, 1.0f));

    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (16.0f));
    text ("Save as Pattern", { X + 20.0f, Y + 16.0f, 280.0f, 18.0f }, juce::Justification::centredLeft);

    const juce::Rectangle<float> preview (X + 20.0f, Y + 44.0f, 280.0f, 60.0f);
    // Rendered at the preview's own 280 by 60 pixels, and only while marked dirty, so ordinary
    // repaints can reuse the image.
    if (d.pendingStamp.thumbnailDirty)
        d.pendingStamp.renderThumbnail (280, 60);
    if (d.pendingStamp.thumbnail.isValid())
    {
        g.setColour (juce::Colour (0xff0d1117));
        g.fillRoundedRectangle (preview, 3.0f);
        g.drawImage (d.pendingStamp.thumbnail, preview);
        g.setColour (juce::Colour (0xff252530));
        g.drawRoundedRectangle (preview, 3.0f, 0.5f);
    }

    g.setFont (makeJuraMediumFont (10.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    text ("Name", { X + 20.0f, Y + 112.0f, 280.0f, 14.0f }, juce::Justification::centredLeft);
    const juce::Rectangle<float> field (X + 20.0f, Y + 128.0f, 280.0f, 24.0f);
    if (auto* e = d.patternNameEditor.get())
    {
        e->setBounds (field.toNearestInt());
        e->toFront (false);
        // The focus is taken only while the name is empty, so a repaint does not pull it back once
        // something has been typed. JUCE expects a component to be showing when it grabs the
        // focus.
        if (! e->hasKeyboardFocus (false) && d.pendingPatternName.isEmpty() && e->isShowing())
            e->grabKeyboardFocus();
    }
    else
    {
        g.setColour (juce::Colour (0xff0d1117));
        g.fillRoundedRectangle (field, 4.0f);
        g.setColour (juce::Colour (0xff252530));
        g.drawRoundedRectangle (field, 4.0f, 0.5f);
    }
    g.setFont (makeJuraMediumFont (10.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    text ("Tags", { X + 20.0f, Y + 160.0f, 280.0f, 14.0f }, juce::Justification::centredLeft);

    const auto& tags = StampLibrary::getInstance().getTagIndex();
    const auto chips = layoutDialogChips (tags, d.pendingPatternTags, X, Y);
    auto& regions = roll.hover.regions;
    regions.saveStampNameField = field;
    // Assigned afresh at each paint, so the two buttons appended further down do not pile up. The
    // order is the tags, "+ Add", Cancel, Save: with three tags, Save has index 5.
    regions.saveStampButtons = chips;
    // Chip i belongs to tag i; the one extra chip at the end is drawn after the loop.
    for (int i = 0; i < tags.size(); ++i)
    {
        const auto& r = chips[static_cast<size_t> (i)];
        const bool chosen = d.pendingPatternTags.contains (tags[i]);
        g.setColour (chosen ? accent.withAlpha (0.25f) : juce::Colour (0xff0f0f14));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (chosen ? accent : juce::Colour (0xff252530));
        g.drawRoundedRectangle (r, 3.0f, chosen ? 1.0f : 0.5f);
        g.setColour (chosen ? accent : juce::Colour (0xff94a3b8));
        g.setFont (chosen ? makeJuraSemiBoldFont (9.0f) : makeJuraMediumFont (9.0f));
        text (tags[i], r, juce::Justification::centred);
    }
    const auto add = chips.back();
    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (add, 3.0f);
    g.setColour (accent.withAlpha (0.5f));
    g.drawRoundedRectangle (add, 3.0f, 0.5f);
    g.setColour (accent.withAlpha (0.7f));
    g.setFont (makeJuraMediumFont (9.0f));
    text ("+ Add", add, juce::Justification::centred);

    // L is the running top of the text lines below the chips, so extra chip rows push them down.
    // With a single row it starts at Y + 202, and a "Selected" line moves the note count to Y +
    // 218.
    float L = add.getY() + 26.0f;
    if (! d.pendingPatternTags.isEmpty())
    {
        g.setFont (makeJuraMediumFont (9.0f));
        g.setColour (accent.withAlpha (0.6f));
        // Lists all pending tags, including those typed through "+ Add" that are not in the
        // library's index and therefore have no chip.
        text ("Selected: " + d.pendingPatternTags.joinIntoString (", "), { X + 20.0f, L, 280.0f, 12.0f }, juce::Justification::centredLeft);
        L += 16.0f;
    }
    const auto& p = d.pendingStamp;
    g.setFont (makeJuraMediumFont (9.5f));
    g.setColour (juce::Colour (0xff94a3b8).withAlpha (0.6f));
    text (juce::String (p.noteCount) + " notes | " + juce::String (p.totalBeats, 1) + " beats | " + juce::String (p.pitchSpan) + "st span",
          { X + 20.0f, L, 280.0f, 14.0f }, juce::Justification::centredLeft);
    L += 18.0f;
    g.setFont (makeJuraMediumFont (8.5f));
    g.setColour (accent.withAlpha (0.45f));
    text ("> Pitch curves, MPE (Pressure/Slide/Pan) & velocity saved", { X + 20.0f, L, 280.0f, 11.0f }, juce::Justification::centredLeft);
    L += 12.0f;
    g.setColour (juce::Colour (0xff94a3b8).withAlpha (0.4f));
    text ("Tip: Bake LFOs | Chops | Ramps before saving to preserve them", { X + 20.0f, L, 280.0f, 11.0f }, juce::Justification::centredLeft);
    if (d.saveError.isNotEmpty())
    {
        g.setColour (juce::Colour (0xfff87171));
        // Unlike the lines above, the error has a fixed place, ending 4 pixels above the buttons.
        text (d.saveError, { X + 20.0f, Y + 308.0f, 280.0f, 12.0f }, juce::Justification::centredLeft);
    }

    const juce::Rectangle<float> cancel (X + 20.0f, Y + 324.0f, 136.0f, 30.0f), save (X + 164.0f, Y + 324.0f, 136.0f, 30.0f);
    regions.saveStampButtons.push_back (cancel);
    regions.saveStampButtons.push_back (save);
    g.setColour (juce::Colour (0xff0f0f14));
    g.fillRoundedRectangle (cancel, 3.0f);
    g.setColour (juce::Colour (0xff252530));
    g.drawRoundedRectangle (cancel, 3.0f, 0.5f);
    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeJuraMediumFont (12.0f));
    text ("Cancel", cancel, juce::Justification::centred);
    g.setColour (accent.withAlpha (0.25f));
    g.fillRoundedRectangle (save, 3.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (save, 3.0f, 1.5f);
    g.setColour (brightenedAccent (accent));
    g.setFont (makeJuraSemiBoldFont (12.0f));
    text ("Save", save, juce::Justification::centred);
}

// Returns true on every path, so the caller sees each press as handled, even one that hits
// nothing. A press outside the card closes the dialog without saving.
bool RollPatternFeature::pressSaveStampDialog (const RollPointer& p)
{
    auto& d = roll.bandPress.patternDialog;
    const auto card = dialogCard();
    const auto at = p.position;
    if (! card.contains (at))
    {
        roll.closePatternNameEditor();
        return true;
    }
    const float X = card.getX(), Y = card.getY();
    if (juce::Rectangle<float> (X + 20.0f, Y + 128.0f, 280.0f, 24.0f).contains (at))
    {
        if (d.patternNameEditor != nullptr)
            d.patternNameEditor->grabKeyboardFocus();
        return true;
    }
    const auto tags = StampLibrary::getInstance().getTagIndex();
    // Laid out from the same tags and choices as the drawing, so the rectangles tested here match
    // the chips on screen.
    const auto chips = layoutDialogChips (tags, d.pendingPatternTags, X, Y);
    for (int i = 0; i < tags.size(); ++i)
    {
        if (! chips[static_cast<size_t> (i)].contains (at))
            continue;
        // A press toggles the tag: a pending one is removed, any other is appended, so the pending
        // list keeps the order of choosing.
        const int first = d.pendingPatternTags.indexOf (tags[i]);
        if (first >= 0)
            d.pendingPatternTags.remove (first);
        else
            d.pendingPatternTags.add (tags[i]);
        roll.repaint();
        return true;
    }
    if (chips.back().contains (at))
    {
        RollTextPrompt prompt;
        prompt.title = "Add Tag";
        prompt.message = "Enter a new tag:";
        prompt.fieldName = "tag";
        prompt.fieldLabel = "Tag";
        // The answer arrives through a callback that may run after the roll is gone. The
        // SafePointer turns null in that case, which is why the lambda captures it and not this
        // object.
        juce::Component::SafePointer<PianoRollEditor> safe (&roll);
        showRollTextPrompt (roll, prompt,
                            [safe] (int result, const juce::String& text)
                            {
                                if (safe == nullptr)
                                    return;
                                // The tag is stored trimmed, so " lead " becomes "lead"; a blank
                                // entry or any result other than 1 adds nothing.
                                if (result == 1 && text.trim().isNotEmpty())
                                    safe->bandPress.patternDialog.pendingPatternTags.add (text.trim());
                                safe->repaint();
                            });
        return true;
    }
    // The buttons end and begin at X + 156 and X + 164, so a press in the gap between them changes
    // nothing.
    if (juce::Rectangle<float> (X + 20.0f, Y + 324.0f, 136.0f, 30.0f).contains (at))
        roll.closePatternNameEditor();
    else if (juce::Rectangle<float> (X + 164.0f, Y + 324.0f, 136.0f, 30.0f).contains (at))
        commitSaveAsPattern();
    return true;
}

bool RollPatternFeature::commitSaveAsPattern()
{
    auto& d = roll.bandPress.patternDialog;
    auto& library = StampLibrary::getInstance();
    // The field's text wins over the pending name whenever the field exists.
    if (d.patternNameEditor != nullptr)
        d.pendingPatternName = d.patternNameEditor->getText();
    // The default name counts from the library's size: with four stamps stored it is "Pattern 5".
    if (d.pendingPatternName.isEmpty())
        d.pendingPatternName = "Pattern " + juce::String (library.size() + 1);
    // Name and tags are kept apart from the stamp while the dialog is open and enter it only here,
    // just before saving.
    d.pendingStamp.name = d.pendingPatternName;
    d.pendingStamp.tags = d.pendingPatternTags;
    // On failure the pending stamp, its tags and the field are all kept, so Save can be pressed
    // again.
    if (! library.saveStamp (d.pendingStamp))
    {
        d.saveError = "Could not save: the Stamps folder is not writable";
        roll.showHint ("The pattern could not be saved", 2500);
        roll.repaint();
        return false;
    }
    d.saveError.clear();
    // Only with the Stamp tool active does the new pattern become the chosen one; under another
    // tool the earlier choice stays.
    if (roll.tool == kToolStamp && roll.chordFeature != nullptr)
    {
        roll.chordFeature->patternsTabActive = true;
        // Takes the library's last entry as the stamp just saved, so it depends on saveStamp
        // adding new stamps at the end.
        selectStamp (library.size() - 1);
    }
    roll.closePatternNameEditor();
    return true;
}

// Removes only the name field: saveStampDialogOpen and the pending values are left as they are.
// Cancel, an outside press and a successful save call the roll's function of the same name
// instead. A second call finds no field and does nothing.
void RollPatternFeature::closePatternNameEditor()
{
    auto& d = roll.bandPress.patternDialog;
    if (d.patternNameEditor != nullptr)
    {
        roll.removeChildComponent (d.patternNameEditor.get());
        d.patternNameEditor.reset();
    }
}

} // namespace tq
