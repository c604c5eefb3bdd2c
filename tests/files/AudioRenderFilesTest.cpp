// Render file names and the pruning of old export renders, with the temporary folder
// redirected.

#include "files/AudioRenderFiles.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <regex>

namespace tq
{
namespace
{

struct AudioRenderFilesTest : ::testing::Test
{
    juce::File temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-render-names-" + juce::Uuid().toString(), "", false);
    std::unique_ptr<platform::ScopedFolderOverride> redirect;

    void SetUp() override
    {
        temp.createDirectory();
        redirect = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::temp, temp);
    }
    void TearDown() override
    {
        redirect.reset();
        temp.deleteRecursively();
    }
};

TEST_F (AudioRenderFilesTest, NamesFollowTheirPatternsInTheRedirectedFolder)
{
    const juce::Time when (2026, 2, 3, 14, 5, 9, 0, true);  // 3 March 2026, local
    const auto wav = makeExportRenderName (when, false);
    EXPECT_TRUE (std::regex_match (wav.toStdString(), std::regex ("Tonquill_render_20260303_140509_[0-9a-f]{8}\\.wav"))) << wav;
    EXPECT_TRUE (makeExportRenderName (when, true).endsWith (".flac"));
    EXPECT_NE (makeExportRenderName (when, false), makeExportRenderName (when, false)) << "the random part tells them apart";

    const auto exportFile = makeExportRenderFile (false);
    EXPECT_EQ (exportFile.getParentDirectory(), temp.getChildFile ("Tonquill_AudioExport"));
    EXPECT_TRUE (exportFile.getParentDirectory().isDirectory());
    EXPECT_FALSE (exportFile.exists());

    const auto scan = makeScanRenderFile();
    EXPECT_EQ (scan.getParentDirectory(), temp.getChildFile ("Tonquill"));
    EXPECT_TRUE (scan.getParentDirectory().isDirectory());
    EXPECT_TRUE (std::regex_match (scan.getFileName().toStdString(), std::regex ("scan-render-[0-9]{8}-[0-9]{6}-[0-9a-f]{8}\\.wav")))
        << scan.getFileName();
}

TEST_F (AudioRenderFilesTest, PruningTakesOnlyOldExportRenders)
{
    const auto folder = getAudioExportFolder();
    const auto now = juce::Time::getCurrentTime();
    const auto make = [&] (const juce::File& f, double ageDays) {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        f.setLastModificationTime (now - juce::RelativeTime::days (ageDays));
        return f;
    };
    const auto old = make (folder.getChildFile ("Tonquill_render_20261201_000000_abcdef01.wav"), 8);
    const auto recent = make (folder.getChildFile ("Tonquill_render_20261215_000000_abcdef02.flac"), 6);
    const auto other = make (folder.getChildFile ("mix.wav"), 30);
    const auto nested = make (folder.getChildFile ("keep/Tonquill_render_20261101_000000_abcdef03.wav"), 30);
    const auto scan = make (temp.getChildFile ("Tonquill/scan-render-20261101-000000-abcdef04.wav"), 30);

    EXPECT_EQ (pruneOldExportRenders (folder, now), 1);
    EXPECT_FALSE (old.exists());
    for (const auto& f : { recent, other, nested, scan })
        EXPECT_TRUE (f.exists()) << f.getFullPathName();
    EXPECT_EQ (pruneOldExportRenders (temp.getChildFile ("missing"), now), 0);
}

} // namespace
} // namespace tq
