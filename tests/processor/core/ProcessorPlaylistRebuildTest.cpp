// Switching between pattern mode and song mode: the derived sequences the block plays hold
// what the copying rebuild gave them, with the same ids, switch after switch.

#include "processor/core/TonquillAudioProcessor.h"
#include "support/PlaylistReference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tq
{
namespace
{

// Takes one processor through a series of mode changes and edits, and after each compares its
// derived sequences with reference ones built from the same pattern list. A step only stores flags
// or edits data; resolvePendingPatternSwitch applies it, and the reference then reads the applied
// id to know what to build. The processor and the reference id table both live through the whole
// series, so ids carried over wrongly in one step can show up in a later one.
TEST(ProcessorPlaylistRebuild, PatternSwitchesPlayWhatTheCopyingRebuildPlayed)
{
    TonquillAudioProcessor p;
    auto& list = p.patternList;
    auto* bound = list.findAdoptedPattern();
    p.mainSequence.addNote(60, 0.0, 1.0);
    p.mainSequence.addNote(62, 3.0, 2.0);
    auto& b = list.addPattern("B", 4.0);
    b.sequence->addNote(72, 0.5, 1.0);
    b.sequence->addNote(74, 3.5, 1.0);
    b.sequence->addCCLane(1, "Mod");
    auto& t = list.addPattern("T", 2.0);
    t.trig = true;
    t.sequence->addNote(84, 0.0, 0.25);
    auto& track = list.tracks.front();
    list.placeClip(track, bound->id, 0.0, 8.0).loop = 0;
    // Starts one beat into B, so the 72 at 0.5 lies before the offset, and overlaps the first clip
    // from beat 6 to 8.
    list.placeClip(track, b.id, 6.0, 6.0).patOff = 1.0;
    list.placeClip(track, t.id, 2.0, 4.0).loop = 0;

    NoteSequence refPlaylist, refTriggers;
    test::ReferenceNoteIds refIds;
    const auto referenceRebuild = [&]
    {
        refIds.beginRebuild();
        if (p.appliedPatternId == -1)
        {
            test::referenceFlatten(refIds, list, refPlaylist, false);
            test::referenceFlatten(refIds, list, refTriggers, true);
        }
        else
        {
            test::referencePatternCopy(refIds, *list.findPattern(p.appliedPatternId), refPlaylist);
            refTriggers.clear();
        }
        refIds.endRebuild();
    };

    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // Order matters, as each step starts from what the earlier ones left. Moving the clip writes
    // its start directly and raises list.changed by hand, while the note edits set no flag.
    const Step steps[] = {
        { "song mode", [&] { p.songMode.store(true); } },
        { "clip moved", [&] { list.tracks.front().clips[1].start = 7.0; list.changed = true; } },
        { "pattern mode, B", [&] { p.songMode.store(false); p.selectedPatternId.store(b.id); } },
        { "B edited", [&] { b.sequence->addNote(76, 2.0, 0.5); } },
        { "back to song mode", [&] { p.songMode.store(true); } },
        { "pattern mode, the trigger pattern", [&] { p.songMode.store(false); p.selectedPatternId.store(t.id); } },
        { "song mode again, main edited", [&] { p.songMode.store(true); p.mainSequence.addNote(64, 1.0, 0.5); } },
    };
    for (const auto& step : steps)
    {
        step.change();
        p.resolvePendingPatternSwitch();
        // Has to hold before the reference runs: an inactive playlist goes with the applied id -2,
        // which names no pattern to copy.
        ASSERT_TRUE(p.playlistActive.load()) << step.name;
        referenceRebuild();
        test::expectSamePlayback(p.playlistSequence, refPlaylist, step.name);
        if (p.appliedPatternId == -1)
            test::expectSamePlayback(p.secondPlaylistSequence, refTriggers, step.name);
        // Entries left behind for vanished notes would not alter playback, so the table sizes are
        // compared too.
        EXPECT_EQ(p.playlistNoteIds.size(), refIds.ids.size()) << step.name;
    }

    // The bound pattern in pattern mode plays the main sequence and leaves the rest alone.
    const auto revision = p.playlistSequence.getRevision();
    p.songMode.store(false);
    p.selectedPatternId.store(bound->id);
    p.resolvePendingPatternSwitch();
    EXPECT_FALSE(p.playlistActive.load());
    EXPECT_EQ(p.playlistSequence.getRevision(), revision);
}

}  // namespace
}  // namespace tq
