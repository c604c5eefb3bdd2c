/*
 * Checks that a clip built from a note list and a header equals the canonical notes document, and
 * that writing it to disk behaves the same with and without a cache. The write tests pass one text
 * through writeOutputFile with its cache and overwrite flags, then compare the returned flag, the
 * OutputReport fields and the file's bytes. An existing target is refused without overwrite,
 * whereas cache mode compares the content and keeps or repairs it. The last test calls
 * replaceFileAtomically directly, the move that publishes or refuses a file. Every test that
 * touches the disk works in its own ScratchFolder.
 */
#include "extract/ClipDocument.h"

#include "extract/SketchFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tq::extract
{
namespace
{

using namespace testextract;

juce::String contentOf(const juce::File& f)
{
    return f.loadFileAsString();
}

int leftoverTemporaryFiles(const juce::File& folder)
{
    // Matches hidden names that contain ".tmp-". The search does not descend, so it has to be
    // given the folder that holds the target itself.
    return static_cast<int>(folder.findChildFiles(juce::File::findFiles, false, ".*.tmp-*").size());
}

TEST(ClipDocument, IsTheCanonicalNotesDocument)
{
    const NoteList notes = plainNotes(3);
    ClipHeader header;
    header.appVersion = "0.9.10.0";
    header.patternName = "Verse";
    header.bpm = 97.5;
    NotesDocumentInfo info;
    info.appVersion = "0.9.10.0";
    info.pattern = "Verse";
    info.bpm = 97.5;
    EXPECT_EQ(buildClipDocument(notes, header), buildNotesDocument(notes, info));
    // The false argument makes attribute order count too, since a reordered attribute would change
    // the document's bytes and its hash.
    EXPECT_TRUE(writeNoteElement(notes[0])->isEquivalentTo(writeNotesXml(notes[0]).get(), false));
    EXPECT_EQ(clipCacheFile(juce::File("/c"), "ab").getFullPathName(), "/c/cache/clips/ab.tqnotes");
}

TEST(ClipOutput, WritesANewFileWithTheUmasksModeWithoutLeftovers)
{
    ScratchFolder scratch;
    const mode_t previousMask = ::umask(027);
    // The umask belongs to the whole process, so the guard puts it back even when an ASSERT leaves
    // the test early.
    const juce::ScopeGuard restoreMask{[previousMask] { ::umask(previousMask); }};
    const juce::File target = scratch.child("a/b/clip.tqnotes");
    OutputReport report;
    const juce::String doc(juce::CharPointer_UTF8("doc \xc3\xa9"));
    ASSERT_TRUE(writeOutputFile(target, doc, false, false, report)) << report.error;
    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    EXPECT_EQ(std::string(static_cast<const char*>(written.getData()), written.getSize()), "doc \xc3\xa9");
    // Four bytes for "doc " and two for the accented letter in UTF-8; a Latin-1 write would give
    // 5.
    EXPECT_EQ(written.getSize(), 6u);
    EXPECT_FALSE(report.existed || report.cached || report.repaired);
    struct stat st {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &st), 0);
    // A new file asks for 0666, and the mask 027 takes away group write and all rights of others:
    // 0666 & ~027 = 0640. A temporary file's private 0600 must not survive the move.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(leftoverTemporaryFiles(target.getParentDirectory()), 0);
}

TEST(ClipOutput, ExistingOutputNeedsOverwrite)
{
    ScratchFolder scratch;
    const juce::File target = scratch.write("out.tqnotes", juce::MemoryBlock("old", 3));
    OutputReport report;
    EXPECT_FALSE(writeOutputFile(target, "new", false, false, report));
    EXPECT_TRUE(report.existed);
    EXPECT_EQ(report.error, target.getFullPathName() + " exists - pass overwrite to replace it");
    EXPECT_EQ(contentOf(target), "old");

    ASSERT_TRUE(writeOutputFile(target, "new", false, true, report)) << report.error;
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_FALSE(report.cached);
    EXPECT_EQ(leftoverTemporaryFiles(scratch.get()), 0);
}

TEST(ClipOutput, CacheKeepsEqualBytesAndRepairsOthers)
{
    ScratchFolder scratch;
    const juce::File target = scratch.child("cache/clips/x.tqnotes");
    OutputReport report;
    ASSERT_TRUE(writeOutputFile(target, "clip", true, false, report));
    EXPECT_FALSE(report.cached);
    const auto firstTime = target.getLastModificationTime();

    ASSERT_TRUE(writeOutputFile(target, "clip", true, false, report));
    EXPECT_TRUE(report.cached);
    EXPECT_FALSE(report.repaired);
    // Equal bytes call for no write, so the time must stay as it was.
    EXPECT_EQ(target.getLastModificationTime(), firstTime);

    // Same length as "clip", so comparing sizes alone would take it for a hit. The repair works
    // although overwrite is false.
    target.replaceWithText("clap");
    ASSERT_TRUE(writeOutputFile(target, "clip", true, false, report));
    EXPECT_FALSE(report.cached);
    EXPECT_TRUE(report.repaired);
    EXPECT_EQ(contentOf(target), "clip");

    // Begins with the right four bytes, so a comparison that stops at the expected length would
    // miss the extra text.
    target.replaceWithText("clip and more");
    ASSERT_TRUE(writeOutputFile(target, "clip", true, false, report));
    EXPECT_TRUE(report.repaired);
    EXPECT_EQ(contentOf(target), "clip");
}

TEST(ClipOutput, FolderThatCannotBeCreated)
{
    ScratchFolder scratch;
    // A regular file stands where the path needs a folder, which makes creating "blocker/sub"
    // fail.
    scratch.write("blocker", juce::MemoryBlock("x", 1));
    const juce::File target = scratch.child("blocker/sub/out.tqnotes");
    OutputReport report;
    EXPECT_FALSE(writeOutputFile(target, "doc", false, false, report));
    EXPECT_FALSE(report.existed);
    EXPECT_EQ(report.error, "cannot create " + target.getParentDirectory().getFullPathName());
}

TEST(ClipOutput, OutputThatIsAFolderIsNotReplaced)
{
    ScratchFolder scratch;
    const juce::File target = scratch.child("dir.tqnotes");
    target.createDirectory();
    OutputReport report;
    EXPECT_FALSE(writeOutputFile(target, "doc", false, false, report));
    EXPECT_TRUE(report.existed);
    EXPECT_TRUE(target.isDirectory());
    EXPECT_EQ(leftoverTemporaryFiles(scratch.get()), 0);
}

TEST(ClipOutput, LinkAtTheTargetIsReplacedNotFollowed)
{
    ScratchFolder scratch;
    const juce::File victim = scratch.write("victim", juce::MemoryBlock("keep", 4));
    const juce::File target = scratch.child("out.tqnotes");
    ASSERT_EQ(::symlink(victim.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
    OutputReport report;
    ASSERT_TRUE(writeOutputFile(target, "doc", false, true, report)) << report.error;
    // Writing through the link would have changed this file; the move replaces the link itself.
    EXPECT_EQ(contentOf(victim), "keep");
    EXPECT_FALSE(target.isSymbolicLink());
    EXPECT_EQ(contentOf(target), "doc");
}

TEST(ClipOutput, MoveWithoutReplaceReportsExists)
{
    ScratchFolder scratch;
    const juce::File from = scratch.write("from", juce::MemoryBlock("a", 1));
    const juce::File to = scratch.write("to", juce::MemoryBlock("b", 1));
    juce::String error;
    EXPECT_FALSE(replaceFileAtomically(from, to, false, error));
    EXPECT_EQ(error, "exists");
    EXPECT_EQ(contentOf(to), "b");
    EXPECT_TRUE(replaceFileAtomically(from, to, true, error));
    EXPECT_EQ(contentOf(to), "a");
    EXPECT_FALSE(from.exists());

    // The source is missing this time, so the text in brackets is the system's message for ENOENT.
    EXPECT_FALSE(replaceFileAtomically(scratch.child("missing"), to, true, error));
    EXPECT_EQ(error, "move failed (No such file or directory)");
}

}  // namespace
}  // namespace tq::extract
