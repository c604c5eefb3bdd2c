// The editor's playlist view: construction and hooks, and the timer's song-mode step.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/core/EditorPageAndPattern.h"
#include "model/playback/PlaylistFlatten.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/takes/VoiceTake.h"

#include <algorithm>

namespace tq
{

// Creates the playlist view, links it to the roll and the processor through callbacks, and steps
// song mode from the timer. User actions in the view set the marker and the playback source here,
// and stepPlaylistSongMode later publishes that source to the processor's atomics. The lookups in
// between map the sequence on show, a held take or a clip to a pattern id, with 0 standing for no
// pattern. Several hooks use the view without a null check, so it must exist before they run.
void TonquillAudioProcessorEditor::installPlaylistView()
{
    auto& p = *processor;
    p.patternList.bindMainSequence (p.mainSequence);
    playlistView = std::make_unique<PlaylistView>();
    auto& view = *playlistView;
    view.patternList = &p.patternList;

    view.getOpenPatternId = [this] { return currentPatternId; };
    view.onOpenPattern = [this] (int id) { selectPatternForEditing (id, patternSongOffset (id)); };
    view.onOpenClip = [this] (int id, double beat) { selectPatternForEditing (id, beat); };
    view.onChanged = [this] { processor->resolvePendingPatternSwitch(); };
    view.onPatternsChanged = [this]
    {
        processor->resolvePendingPatternSwitch();
        resized();
    };
    view.onSeek = [this] (double beat)
    {
        playbackSource = 1;
        // A seek to beat -2 lands on 0. The same clamped value goes into lastMarkerBeat, so the
        // two agree after a seek.
        roll.uiMarker = std::max (beat, 0.0);
        playheadState.lastMarkerBeat = roll.uiMarker;
        roll.repaint();
    };

    headerActions.showPlaylistView = [this] (bool visible)
    {
        playlistView->patternList = &processor->patternList;
        playlistView->setVisible (visible);
        if (visible)
            playlistView->toFront (false);
    };
    headerActions.clearPlaylistClips = [this]
    {
        for (auto& track : processor->patternList.tracks)
            track.clips.clear();
        processor->patternList.changed = true;
        // The selected id would otherwise name a clip that has just been removed; the tracks and
        // patterns themselves stay.
        playlistView->selectedClipId = -1;
        playlistView->repaint();
    };
    services.isPlaylistViewVisible = [this] { return playlistView->isVisible(); };
    services.setPlaylistViewVisible = [this] (bool visible)
    {
        playlistView->setVisible (visible);
        if (visible)
            playlistView->toFront (false);
    };
    services.repaintPlaylistView = [this] { playlistView->repaint(); };
    playingClipBeat = [this]
    {
        return findPatternBeatAtSong (playheadState.transportRunning, playheadState.playPosition, currentPatternId,
                                      processor->patternList);
    };
    tickHooks.playlistPlayhead = [this]
    {
        // Without a beat for the open pattern the roll is only told that it is not playing, and no
        // new playhead beat is set.
        if (const auto beat = playingClipBeat())
        {
            roll.setPlayheadBeat (*beat);
            roll.setPlaying (true);
        }
        else
            roll.setPlaying (false);
    };

    // addChildComponent leaves the view's visibility alone, so the saved setting decides it on the
    // next line.
    addChildComponent (view);
    view.setVisible (AppSettings::getInstance().playlistOpen);
    const int memory = p.songModeMemory.load();
    // Reads isVisible, so it must follow setVisible. A stored 1 picks the song and a stored 0 does
    // not, even with the view open; only a negative value falls back on visibility.
    playbackSource = memory == 1 || (memory < 0 && view.isVisible()) ? 1 : 0;
}

NoteSequence& TonquillAudioProcessorEditor::shownSequence() const
{
    auto* shown = roll.getSequence();
    return shown != nullptr ? *shown : processor->mainSequence;
}

int TonquillAudioProcessorEditor::shownPatternId() const
{
    const auto& patterns = processor->patternList;
    const auto* shown = &shownSequence();
    // The open pattern is tried before the search, so its id wins if another pattern points to the
    // same sequence.
    if (const auto* current = patterns.findPattern (currentPatternId); current != nullptr && current->sequence == shown)
        return currentPatternId;
    for (const auto& pattern : patterns.patterns)
        if (pattern != nullptr && pattern->sequence == shown)
            return pattern->id;
    return 0;
}

int TonquillAudioProcessorEditor::heldTakePatternId() const
{
    // A running recording comes before an open voice take. If its pass has pattern id 0, the voice
    // take is still checked.
    if (isRecordingRunning() && takeDrain.pass.patternId != 0)
        return takeDrain.pass.patternId;
    const bool voiceTakeOpen = (voiceTake != nullptr && voiceTake->isRecording())
                               || (voice.take.isTakeOpen && voice.take.isTakeOpen());
    return voiceTakeOpen ? voice.takePatternId : 0;
}

NoteSequence& TonquillAudioProcessorEditor::sequenceOfPattern (int patternId) const
{
    // Id 0, an unknown id and a pattern without a sequence all end at the shown sequence, so
    // callers get a valid reference.
    if (patternId != 0)
        if (const auto* pattern = processor->patternList.findPattern (patternId); pattern != nullptr && pattern->sequence != nullptr)
            return *pattern->sequence;
    return shownSequence();
}

bool TonquillAudioProcessorEditor::isPlaylistViewShown() const
{
    return playlistView != nullptr && playlistView->isVisible();
}

double TonquillAudioProcessorEditor::patternSongOffset (int patternId) const
{
    double offset = 0.0;
    for (const auto& track : processor->patternList.tracks)
        for (const auto& clip : track.clips)
            if (clip.pat == patternId)
            {
                // The song beat at which the pattern's own beat 0 would fall: a clip starting at
                // 16 with patOff 4 gives 12. Without a matching clip the offset stays 0.
                offset = clip.start - clip.patOff;
                break;
            }
    return offset;
}

void openProcessorPattern (TonquillAudioProcessorEditor& editor)
{
    auto& p = *editor.processor;
    const int open = p.boundPatternId.load();
    // The processor's pattern wins while it is still in the list. Only when it is gone does the
    // editor's own pattern get bound instead.
    if (p.patternList.findPattern (open) != nullptr)
    {
        if (open != editor.currentPatternId)
            editor.selectPatternForEditing (open, editor.patternSongOffset (open));
        return;
    }
    const int shownId = editor.currentPatternId;
    const auto* shown = p.patternList.findPattern (shownId);
    if (shown == nullptr)
        return;
    // If the roll already holds this sequence, storing the id is enough; otherwise the pattern has
    // to be selected again to bring the roll in line.
    if (shown->sequence == editor.roll.getSequence())
        p.boundPatternId.store (shownId);
    else
        editor.selectPatternForEditing (shownId, editor.patternSongOffset (shownId));
}

void TonquillAudioProcessorEditor::stepPlaylistSongMode (bool running, double position)
{
    auto& p = *processor;
    const bool shown = isPlaylistViewShown();
    // Song mode needs all three: the view on show, the song as source and a playlist that is not
    // trivial. The memory below ignores the view, so hiding it keeps the choice for the next
    // installPlaylistView.
    p.songMode.store (shown && playbackSource == 1 && ! p.isPlaylistTrivial());
    p.songModeMemory.store (playbackSource == 1 ? 1 : 0);
    p.resolvePendingPatternSwitch();
    if (! shown)
        return;
    if (running && playbackSource == 1)
        playlistView->setPlayheadBeat (position);
    std::int64_t sum = 0;
    for (const auto& pattern : p.patternList.patterns)
        if (pattern->sequence != nullptr)
            sum += pattern->sequence->getRevision();
    // Revisions 3 and 5 sum to 8; when one goes from 5 to 6 the sum is 9 and the view repaints. An
    // unchanged sum skips the repaint on this tick.
    if (sum != playlistRevisionSum)
    {
        playlistRevisionSum = sum;
        playlistView->repaint();
    }
}

} // namespace tq
