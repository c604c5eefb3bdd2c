// The playlist view's menus (new pattern, pattern row, clip) and the inline rename field.

#include "pianoroll/playlist/PlaylistView.h"
#include "ui/WindowMenuOptions.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <algorithm>

namespace tq
{
namespace
{

// Builds the menus, turns their results into edits of the pattern list, and runs the rename field.
// The menus answer later, so each apply method looks up its pattern or clip again by id and tests
// its conditions anew. An edit is made first, then marked as changed, then announced through the
// callbacks, and a repaint closes it. Renaming from a menu takes a longer path: a field is placed
// on the rectangle left by the last paint, and the edit is made only when that field closes with
// its text accepted.
constexpr int kRenameLimit = 48;

// A new pattern named after the source with " copy", its notes with new ids.
Pattern& copyPattern (PatternList& list, Pattern& source, bool withLook)
{
    // The list holds its patterns through unique_ptr, so source stays valid while the list grows.
    auto& copy = list.addPattern (source.name + " copy", source.len);
    if (source.sequence != nullptr)
    {
        copy.sequence->setNotes (source.sequence->getNotes());
        copy.sequence->copyStatesFrom (*source.sequence);
        // Controller lanes and colour are copied only on request: Make Unique asks for them, so
        // the clip keeps its look, while Duplicate does not.
        if (withLook)
            copy.sequence->setCCLanes (source.sequence->getCCLanes());
    }
    if (withLook)
        copy.col = source.col;
    return copy;
}

} // namespace

// Counts over all tracks, and gives 0 without a list. Deleting needs a count of 0, Make Unique a
// count above 1.
int PlaylistView::countClipsOf (int patternId) const
{
    int n = 0;
    if (patternList != nullptr)
        for (const auto& track : patternList->tracks)
            for (const auto& clip : track.clips)
                n += clip.pat == patternId ? 1 : 0;
    return n;
}

bool PlaylistView::canDeletePattern (int patternId) const
{
    // The last remaining pattern can't be deleted.
    if (patternList == nullptr || patternList->patterns.size() < 2)
        return false;
    const auto* pattern = patternList->findPattern (patternId);
    // A pattern is also kept while a clip uses it, while it is open in the roll, or when its
    // sequence isn't its own.
    return pattern != nullptr && pattern->hasOwnSequence() && countClipsOf (patternId) == 0
           && patternId != openPatternId();
}

void PlaylistView::showMenu (const juce::PopupMenu& menu, std::function<void (PlaylistView&, int)> apply)
{
    // The menu may be answered after this view is gone, so the result goes through a SafePointer.
    // For the same reason apply gets the view as an argument and needs no captured pointer to it.
    juce::Component::SafePointer<PlaylistView> safe (this);
    auto done = [safe, apply = std::move (apply)] (int result)
    {
        // 0 means the menu was dismissed, so no item may use it as its id.
        if (safe == nullptr || safe->patternList == nullptr || result == 0)
            return;
        apply (*safe, result);
    };
    if (menuPresenter)
        menuPresenter (menu, std::move (done));
    else
    {
        // Attached to the whole window: a click on the roll that closes this menu draws nothing.
        showWindowMenu (menu, windowMenuOptionsAtMouse (*this), std::move (done));
    }
}

juce::PopupMenu PlaylistView::makeNewPatternMenu() const
{
    juce::PopupMenu m;
    m.addItem (1, "New Pattern");
    m.addItem (2, "New Trigger Pattern");
    return m;
}

juce::PopupMenu PlaylistView::makePatternMenu (int patternId) const
{
    juce::PopupMenu m;
    m.addItem (1, "Open in Roll");
    m.addItem (2, "Duplicate");
    m.addItem (4, "Rename...");
    m.addSeparator();
    // The ids are what applyPatternMenu tests, and they don't follow the order on screen: Delete
    // is 3 though it stands last.
    m.addItem (3, "Delete", canDeletePattern (patternId));
    return m;
}

juce::PopupMenu PlaylistView::makeClipMenu (int clipId) const
{
    const auto* clip = findClip (clipId);
    juce::PopupMenu m;
    m.addItem (1, "Open in Roll");
    m.addItem (2, "Duplicate");
    // Offered only while another clip shares the pattern; a clip that is already the sole user has
    // nothing to separate from.
    m.addItem (3, "Make Unique", clip != nullptr && countClipsOf (clip->pat) > 1);
    m.addItem (4, clip != nullptr && clip->muted ? "Unmute" : "Mute");
    m.addItem (6, "Rename...");
    m.addSeparator();
    m.addItem (5, "Delete");
    return m;
}

void PlaylistView::applyNewPatternMenu (int result)
{
    if (patternList == nullptr || (result != 1 && result != 2))
        return;
    auto& pattern = result == 1 ? patternList->addPattern ("", 4.0) : patternList->addPattern ("Triggers", 4.0);
    pattern.trig = result == 2;
    markChanged();
    // The id is copied before the callbacks run, since one of them could change the list and leave
    // the reference dangling.
    const int id = pattern.id;
    if (onOpenPattern)
        onOpenPattern (id);
    if (onPatternsChanged)
        onPatternsChanged();
    repaint();
}

void PlaylistView::applyPatternMenu (int patternId, int result)
{
    if (patternList == nullptr)
        return;
    // Opening the field changes nothing yet, so this returns without announcing; endRename does
    // that if the name really changes.
    if (result == 4)
    {
        beginRename (patternId, -1);
        return;
    }
    auto* pattern = patternList->findPattern (patternId);
    if (result == 1 && pattern != nullptr)
    {
        if (onOpenPattern)
            onOpenPattern (patternId);
    }
    else if (result == 2 && pattern != nullptr)
    {
        const int id = copyPattern (*patternList, *pattern, false).id;
        markChanged();
        if (onOpenPattern)
            onOpenPattern (id);
    }
    else if (result == 3 && canDeletePattern (patternId))
    {
        // The condition was tested again just above, because clips or the open pattern may have
        // changed while the menu was showing.
        auto& patterns = patternList->patterns;
        patterns.erase (std::remove_if (patterns.begin(), patterns.end(),
                                        [patternId] (const std::unique_ptr<Pattern>& p) { return p->id == patternId; }),
                        patterns.end());
        // 0 means no pattern is armed. Without this the list would still name the deleted one.
        if (patternList->armed == patternId)
            patternList->armed = 0;
        markChanged();
    }
    else if (result < 1 || result > 3)
        return;
    if (onPatternsChanged)
        onPatternsChanged();
    repaint();
}

void PlaylistView::applyClipMenu (int clipId, int result)
{
    if (patternList == nullptr)
        return;
    if (result == 6)
    {
        beginRename (-1, clipId);
        return;
    }
    if (result < 1 || result > 5)
        return;
    TrackEntry* track = nullptr;
    if (auto* clip = findClip (clipId, &track))
    {
        switch (result)
        {
            case 1:
                if (onOpenPattern)
                    onOpenPattern (clip->pat);
                break;
            case 2:
            {
                // Copied by value because placeClip can make the track's clip storage move, which
                // would leave clip pointing at freed memory. A clip at 8 of length 4 gets its copy
                // at 12, right behind it.
                const auto source = *clip;
                auto& copy = patternList->placeClip (*track, source.pat, source.start + source.len, source.len);
                copy.patOff = source.patOff;
                copy.loop = source.loop;
                copy.kind = source.kind;
                selectedClipId = copy.id;
                break;
            }
            case 3:
                // With a single user left, the clip is left as it is. Otherwise the clip is moved
                // to a fresh copy, and the other clips keep the shared pattern.
                if (auto* pattern = patternList->findPattern (clip->pat); pattern != nullptr && countClipsOf (clip->pat) > 1)
                {
                    const int id = copyPattern (*patternList, *pattern, true).id;
                    clip->pat = id;
                    markChanged();
                    if (onOpenPattern)
                        onOpenPattern (id);
                }
                break;
            case 4:
                clip->muted = ! clip->muted;
                break;
            case 5:
                // The index comes from the pointer's distance to the start of the array, so clip
                // must point into this very track, as findClip reports it. It is invalid after the
                // erase.
                track->clips.erase (track->clips.begin() + (clip - track->clips.data()));
                selectedClipId = -1;
                break;
            default:
                break;
        }
    }
    markChanged();
    if (onChanged)
        onChanged();
    repaint();
}

void PlaylistView::beginRename (int patternId, int clipId)
{
    if (patternList == nullptr)
        return;
    // A rename still open is dropped without saving. endRename parks its field in
    // closedRenameEditor, and the reset then deletes it.
    endRename (false);
    closedRenameEditor.reset();

    juce::String text;
    juce::Rectangle<float> bounds;
    bool found = false;
    // A patternId of 0 or more selects the pattern; otherwise clipId is used.
    if (patternId >= 0)
    {
        const auto* pattern = patternList->findPattern (patternId);
        if (pattern == nullptr)
            return;
        text = pattern->name;
        for (const auto& r : patternRowRects)
            if (r.id == patternId)
            {
                // Leaves room for the colour bar on the left and the note dot and arm toggle on
                // the right. At 100 % a row 127 wide and 24 high gives a field of 99 by 20.
                bounds = { r.x + 6.0f, r.y + 2.0f, std::max (std::max (r.width - 6.0f, 0.0f) - 22.0f, 0.0f),
                           std::max (r.height - 4.0f, 0.0f) };
                found = true;
            }
    }
    else
    {
        const auto* clip = findClip (clipId);
        if (clip == nullptr)
            return;
        const auto* pattern = patternList->findPattern (clip->pat);
        // The field starts with the name the clip shows, without the take prefix, and is empty if
        // there is neither a clip name nor a pattern.
        text = ! clip->name.empty() ? juce::String (clip->name) : pattern != nullptr ? juce::String (pattern->name) : juce::String();
        for (const auto& r : clipRects)
            if (r.clipId == clipId)
            {
                bounds = { r.x + 3.0f, r.y + 2.0f, std::max (r.width - 6.0f, 0.0f),
                           std::max (std::min (20.0f, r.height - 4.0f), 0.0f) };
                found = true;
                break;
            }
    }
    // A row or clip that wasn't drawn in the last paint has no rectangle, so no field opens.
    if (! found || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    renamePatternId = patternId;
    renameClipId = patternId >= 0 ? -1 : clipId;
    auto editor = std::make_unique<juce::TextEditor> ("playlistRename");
    editor->setMultiLine (false);
    editor->setInputRestrictions (kRenameLimit);
    editor->setFont (makeJuraSemiBoldFont (11.5f));
    editor->setIndents (4, 2);
    const auto accent = getTheme().getAccentColour();
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xfff1f5f9));
    editor->setColour (juce::TextEditor::outlineColourId, accent);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff3b82f6));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor->setText (text, false);
    editor->selectAll();
    // Each callback acts only while its own field is the open one.
    auto* field = editor.get();
    editor->onReturnKey = [this, field] { if (renameEditor.get() == field) endRename (true); };
    editor->onEscapeKey = [this, field] { if (renameEditor.get() == field) endRename (false); };
    // Clicking elsewhere therefore keeps the typed name; only Escape discards it.
    editor->onFocusLost = [this, field] { if (renameEditor.get() == field) endRename (true); };
    // Stored before it is shown, since the callbacks compare against renameEditor. Focus comes
    // last because a component must be on screen to take it.
    renameEditor = std::move (editor);
    addAndMakeVisible (*renameEditor);
    renameEditor->setBounds (bounds.toNearestInt());
    renameEditor->grabKeyboardFocus();
}

void PlaylistView::endRename (bool commit)
{
    // Also ends a nested call, as the pointer is already empty by then.
    if (renameEditor == nullptr)
        return;
    // Removing the field can move the focus and call back here: take it out first.
    closedRenameEditor = std::move (renameEditor);
    auto& editor = *closedRenameEditor;
    // Surrounding spaces are trimmed, and a name that ends up empty counts as no change.
    const auto text = editor.getText().trim().toStdString();
    removeChildComponent (&editor);
    // The targets are taken out and cleared before any callback runs, so a callback may start
    // another rename.
    const int patternId = renamePatternId, clipId = renameClipId;
    renamePatternId = renameClipId = -1;

    if (commit && patternList != nullptr && ! text.empty())
    {
        if (patternId < 0)
        {
            if (auto* clip = findClip (clipId); clip != nullptr && clip->name != text)
            {
                clip->name = text;
                markChanged();
                if (onChanged)
                    onChanged();
            }
        }
        else if (auto* pattern = patternList->findPattern (patternId); pattern != nullptr && pattern->name != text)
        {
            // The old name is needed after the overwrite: clips with no name or with the old one
            // follow along. Renaming Bass to Lead changes clips named Bass, while one named Fill
            // keeps its name.
            const auto old = pattern->name;
            pattern->name = text;
            for (auto& track : patternList->tracks)
                for (auto& clip : track.clips)
                    if (clip.pat == patternId && (clip.name.empty() || clip.name == old))
                        clip.name = text;
            markChanged();
            if (onPatternsChanged)
                onPatternsChanged();
        }
    }
    repaint();
}

} // namespace tq
