/*
 * Runs the settings store against a real JSON file in a temporary folder and checks both the
 * members in memory and the text on disk. Most tests write a file, open it as a start of the
 * program would, save, and parse the result, so a rule applied on reading shows up in what is
 * written back. Opening the same path twice stands for a second start or for two running
 * instances, whose saves have to merge key by key. Other tests damage, remove or replace the file
 * between those steps, and the last groups check the scale and folder choices derived from the
 * settings. Startup notices are shared by the whole process, so tests that count them empty the
 * list first.
 */
#include "app/AppSettings.h"
#include "app/StartupNotices.h"
#include "app/ToolRegistry.h"
#include "TestSupport.h"
#include "support/SpecialFiles.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace tq
{
namespace
{

using test::TempFolder;

// A parse error is recorded along with the file's text, and the caller goes on with an empty
// value, whose keys read as missing.
juce::var readJson (const juce::File& file)
{
    juce::var result;
    EXPECT_TRUE (juce::JSON::parse (file.loadFileAsString(), result).wasOk()) << file.loadFileAsString();
    return result;
}

// Each test gets a folder of its own that starts without a settings file. The settings handed out
// by `open` are owned by the test body, so they are gone before the folder and registry they work
// with.
class SettingsFileTest : public ::testing::Test
{
protected:
    juce::File file() const { return folder.child ("settings.json"); }

    // Does what a start of the program does, including the first write where one is due. Each call
    // makes an independent instance on the same path.
    std::unique_ptr<AppSettings> open()
    {
        auto s = std::make_unique<AppSettings> (file(), registry);
        s->openForFirstUse();
        return s;
    }

    // Writes a file holding the given JSON text, opens it and returns the re-saved JSON.
    juce::var roundTrip (const juce::String& json)
    {
        // The explicit save matters: the read rules have changed the members in memory by then,
        // and the returned JSON shows them as written.
        file().replaceWithText (json);
        auto s = open();
        s->saveSettings();
        return readJson (file());
    }

    TempFolder folder;
    ToolRegistry registry;
};

// ---- first start and unreadable files -----------------------------------------------------

TEST_F (SettingsFileTest, FirstStartWritesFileWithSessionIdAndBuiltInStartValues)
{
    auto s = open();
    EXPECT_TRUE (s->settingsFileMissing);
    ASSERT_TRUE (file().existsAsFile());

    const auto text = file().loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\n'));
    // 0xEF is the first byte of the UTF-8 mark.
    EXPECT_NE (static_cast<unsigned char> (text.toRawUTF8()[0]), 0xef);  // no byte-order mark

    const auto json = readJson (file());
    const auto id = json["sessionId"].toString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
    // There are two sets of defaults. With no file the built-in start value 4 is used and written;
    // an existing file that lacks the key reads as 3, as the next test shows.
    EXPECT_EQ (static_cast<double> (json["trackpadScrollSpeed"]), 4.0);
    // The first file is written with version 0, so the migration to version 1 is left to the next
    // start.
    EXPECT_EQ (static_cast<int> (json["settingsSchemaVersion"]), 0);
    EXPECT_FALSE (static_cast<bool> (json["uiScaleChosen"]));
    EXPECT_TRUE (static_cast<bool> (json["recordDefaultsV2"]));
    // Optional keys are left out of the file while they have no value.
    EXPECT_FALSE (json.hasProperty ("shortcuts"));
    EXPECT_FALSE (json.hasProperty ("modifiers"));
    EXPECT_FALSE (json.hasProperty ("lastSketchDirectory"));

    // The next start reads version 0, so the migration runs and the session id is kept.
    auto again = open();
    EXPECT_FALSE (again->settingsFileMissing);
    EXPECT_EQ (again->settingsSchemaVersion, 1);
    EXPECT_FALSE (again->useSoftwareRenderer);
    EXPECT_EQ (again->sessionId, id);
    EXPECT_EQ (again->trackpadScrollSpeed, 4.0f);
}

TEST_F (SettingsFileTest, EmptyObjectReadsEveryKeysDefaultAndGetsASessionId)
{
    file().replaceWithText ("{}");
    auto s = open();
    EXPECT_FALSE (s->settingsFileMissing);
    EXPECT_EQ (s->trackpadScrollSpeed, 3.0f);
    EXPECT_FALSE (s->uiScaleChosen);
    EXPECT_EQ (s->settingsSchemaVersion, 1);
    EXPECT_EQ (s->sessionId.length(), 32);
    // No save was asked for here: opening a file without a session id makes one and writes it at
    // once.
    EXPECT_EQ (readJson (file())["sessionId"].toString(), s->sessionId);
    EXPECT_FALSE (folder.child ("settings.json.bad").exists());
}

TEST_F (SettingsFileTest, SettingsPathThatIsAFolderCountsAsMissing)
{
    file().createDirectory();
    AppSettings s (file(), registry);
    // Loads directly instead of through `open`, so what is checked is the reading alone, without
    // the steps of a first use.
    s.loadSettings();
    EXPECT_TRUE (s.settingsFileMissing);
    EXPECT_EQ (s.trackpadScrollSpeed, 4.0f);
}

struct DamagedCase
{
    const char* name;
    const char* content;
    // True where the damaged content is kept in a copy; an empty file has nothing worth keeping.
    bool copiedAside;
    bool defaultsOfKeys;  // valid JSON that is no object: every key reads its default
};

class DamagedSettingsFile : public SettingsFileTest, public ::testing::WithParamInterface<DamagedCase>
{
};

// With `settings.json.bad` already taken, the copy has to go to the next free name,
// `settings.json.bad2`. Settings that can't be parsed fall back to the start values, whereas a
// valid array counts as an object without keys.
TEST_P (DamagedSettingsFile, KeepsTheOldFileAsideLogsOnceAndStartsFromDefaults)
{
    const auto& c = GetParam();
    // An earlier copy must survive.
    folder.child ("settings.json.bad").replaceWithText ("earlier copy");
    // The explicit line ending keeps the content byte for byte. The default would turn the newline
    // of the whitespace case into two characters, and the comparison with the copy would fail.
    file().replaceWithText (c.content, false, false, "\n");

    // Has to exist before `open`, which is where the message is logged.
    test::LogCatcher log;
    auto s = open();

    EXPECT_EQ (folder.child ("settings.json.bad").loadFileAsString(), "earlier copy");
    if (c.copiedAside)
    {
        EXPECT_EQ (folder.child ("settings.json.bad2").loadFileAsString(), juce::String (c.content));
        ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (log.lines[0].contains ("settings.json.bad2")) << log.lines[0];
    }
    else
    {
        EXPECT_FALSE (folder.child ("settings.json.bad2").exists());
        EXPECT_TRUE (log.lines.isEmpty());
    }

    EXPECT_FALSE (s->settingsFileMissing);
    EXPECT_EQ (s->trackpadScrollSpeed, c.defaultsOfKeys ? 3.0f : 4.0f);
    // A file read key by key goes through the migration and ends at version 1. One that can't be
    // parsed leaves the start values, version 0 among them.
    EXPECT_EQ (s->settingsSchemaVersion, c.defaultsOfKeys ? 1 : 0);
    EXPECT_EQ (s->sessionId.length(), 32);

    // The replacement is a readable file.
    EXPECT_TRUE (readJson (file()).isObject());
}

// Deeper than the framework's recursive JSON reader can take.
const std::string deeplyNested = "{\"uiScale\": " + std::string (100000, '[') + "}";

// The parameters hold bare pointers, so `deeplyNested` must be a lasting object defined above this
// point in the same file. The case names become part of the test names, which have to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P (
    Cases, DamagedSettingsFile,
    ::testing::Values (DamagedCase { "truncated", "{\"uiScale\": 150, \"rightCl", true, false },
                       DamagedCase { "garbage", "not json at all", true, false },
                       DamagedCase { "whitespace", "  \n ", true, false },
                       DamagedCase { "empty", "", false, false },
                       DamagedCase { "array", "[1, 2, 3]", true, true },
                       DamagedCase { "overlongNumber", "{\"uiScale\": 98765432109876543210987}", true, false },
                       DamagedCase { "deepNesting", deeplyNested.c_str(), true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SettingsFileTest, CopiesAsideNeverOverwriteEachOther)
{
    test::LogCatcher log;
    for (int i = 0; i < 3; ++i)
    {
        // Each `open` puts a readable file in place, so the file has to be broken again for every
        // round. The copies are numbered from the second on: bad, bad2, bad3.
        file().replaceWithText ("broken " + juce::String (i));
        open();
    }
    EXPECT_EQ (folder.child ("settings.json.bad").loadFileAsString(), "broken 0");
    EXPECT_EQ (folder.child ("settings.json.bad2").loadFileAsString(), "broken 1");
    EXPECT_EQ (folder.child ("settings.json.bad3").loadFileAsString(), "broken 2");
    EXPECT_EQ (log.lines.size(), 3);
}

TEST_F (SettingsFileTest, ADamagedFileIsToldOnceWithWhereTheOldFileIsKept)
{
    // Empties the notices that earlier tests in this process may have left, so the count below is
    // this test's own.
    takeStartupNotices();
    file().replaceWithText ("{\"autosaveIntervalMin\": 1, \"mixerPan");
    auto s = open();
    const auto kept = folder.child ("settings.json.bad");
    ASSERT_TRUE (kept.existsAsFile());
    // The default, not the 1 in the file: a value that stands intact before the break isn't
    // salvaged.
    EXPECT_EQ (s->autosaveIntervalMin, 2);
    const auto notices = takeStartupNotices();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "Settings were reset to the defaults");
    EXPECT_EQ (notices[0].text, "settings.json could not be read; the old file is kept as " + kept.getFullPathName());

    // The file was replaced by a readable one: the next start has nothing to tell, nor has a
    // first start.
    open();
    // With the file gone the next `open` is a first start, which must not be reported as a reset.
    file().deleteFile();
    open();
    EXPECT_TRUE (takeStartupNotices().empty());
}

// A settings file that is a named pipe or a link to /dev/zero is neither waited on nor read
// without end: the defaults are used, the user is told why, and the save puts a file in its
// place (the device itself untouched).
TEST_F (SettingsFileTest, ANamedPipeOrALinkToADeviceGivesTheDefaultsAtOnce)
{
    for (const bool pipe : { true, false })
    {
        SCOPED_TRACE (pipe ? "pipe" : "device");
        // Clears the regular file that the save of the previous round left under this name.
        file().deleteFile();
        ASSERT_NE (pipe ? test::makeNamedPipe (folder.get(), "settings.json") : test::makeLinkToZeroDevice (folder.get(), "settings.json"),
                   juce::File());
        // Has to be in place before `open`, as the pipe has no writer and a plain read would hang
        // the test. Its flag tells afterwards whether the settings had to be let go.
        const test::PipeRelease release (file(), 20);
        takeStartupNotices();
        auto s = open();
        EXPECT_FALSE (release.released.load()) << "the settings waited for a writer of the pipe";
        EXPECT_EQ (s->autosaveIntervalMin, 2);
        const auto notices = takeStartupNotices();
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].text, file().getFullPathName() + " could not be read: not a regular file");
        // The save must replace the link itself; writing through it would send the settings to the
        // device and leave the link.
        EXPECT_FALSE (file().isSymbolicLink());
        EXPECT_TRUE (readJson (file()).isObject()) << "the save put no file in its place";
    }
}

// ---- two instances on one file ------------------------------------------------------------

TEST_F (SettingsFileTest, AWriteKeepsWhatAnotherInstanceChangedAndThisOneDidNot)
{
    file().replaceWithText ("{\"showQuickStartOnOpen\": true, \"autosaveIntervalMin\": 5}");
    auto first = open();
    auto second = open();

    // The second instance turns Quick Start off; the first then saves a change of its own.
    second->set (&AppSettings::showQuickStartOnOpen, false);
    // The first instance still holds `true` for Quick Start, but hasn't changed it since loading.
    // Its save therefore writes its own change and takes the other keys from the file.
    first->setLastSketchDirectory (folder.get());
    auto json = readJson (file());
    EXPECT_FALSE (static_cast<bool> (json["showQuickStartOnOpen"]));
    EXPECT_EQ (json["lastSketchDirectory"].toString(), folder.get().getFullPathName());
    EXPECT_EQ (static_cast<int> (json["autosaveIntervalMin"]), 5);
    EXPECT_TRUE (first->showQuickStartOnOpen);  // its own copy is left as it was

    // Later writes of the first keep the other's value; its own change of that key wins.
    first->set (&AppSettings::exportBendRange, 24);
    json = readJson (file());
    EXPECT_FALSE (static_cast<bool> (json["showQuickStartOnOpen"]));
    EXPECT_EQ (static_cast<int> (json["exportBendRange"]), 24);
    // The first instance already holds `true`, so setting that alone would change nothing against
    // its own copy. Going by way of `false` makes it a change of its own, which then overrides the
    // other's value.
    first->set (&AppSettings::showQuickStartOnOpen, false);
    first->set (&AppSettings::showQuickStartOnOpen, true);
    EXPECT_TRUE (static_cast<bool> (readJson (file())["showQuickStartOnOpen"]));

    // Both changed one key: the last write wins, and the second keeps the first's other keys.
    second->set (&AppSettings::autosaveIntervalMin, 1);
    json = readJson (file());
    EXPECT_EQ (static_cast<int> (json["autosaveIntervalMin"]), 1);
    EXPECT_EQ (static_cast<int> (json["exportBendRange"]), 24);
    EXPECT_EQ (json["lastSketchDirectory"].toString(), folder.get().getFullPathName());
    // The second instance's own copy says `false`, but it wrote that change earlier and hasn't
    // touched the key since, so the later value in the file stands.
    EXPECT_TRUE (static_cast<bool> (json["showQuickStartOnOpen"]));

    // A key the other removed (an optional one) stays removed; a reload reads the merged file.
    auto third = open();
    EXPECT_EQ (third->autosaveIntervalMin, 1);
    EXPECT_EQ (third->exportBendRange, 24);
    EXPECT_TRUE (third->showQuickStartOnOpen);
}

TEST_F (SettingsFileTest, ASingleInstanceStillWritesItsWholeCopy)
{
    // Read rules and migrations of the load are written by the next save, as always.
    file().replaceWithText ("{\"uiScale\": 10, \"settingsSchemaVersion\": 0, \"useSoftwareRenderer\": true, "
                            "\"sessionId\": \"0123456789abcdef0123456789abcdef\"}");
    // On loading, the scale of 10 is raised to 75, and the step from version 0 to 1 switches the
    // software renderer off. None of this is a change made through a setter, yet the save has to
    // write it.
    auto s = open();
    s->saveSettings();
    const auto json = readJson (file());
    EXPECT_EQ (static_cast<int> (json["uiScale"]), 75);
    EXPECT_EQ (static_cast<int> (json["settingsSchemaVersion"]), 1);
    EXPECT_FALSE (static_cast<bool> (json["useSoftwareRenderer"]));
    EXPECT_TRUE (static_cast<bool> (json["recordDefaultsV2"]));
}

TEST_F (SettingsFileTest, AFileDamagedOrRemovedSinceTheLoadIsWrittenWhole)
{
    auto first = open();
    // Assigned directly, without a save, so the value exists in memory alone until a write of the
    // whole copy carries it out.
    first->autosaveIntervalMin = 7;
    for (const char* content : { "{\"autosaveInterv", "" })
    {
        // The empty string stands for a removed file, not for one with no content.
        if (*content != 0)
            file().replaceWithText (content);
        else
            file().deleteFile();
        first->set (&AppSettings::exportBendRange, 12);
        const auto json = readJson (file());
        // There is no readable file left to merge with, so a setter of another key writes every
        // member, the unsaved 7 and the session id included.
        EXPECT_EQ (static_cast<int> (json["autosaveIntervalMin"]), 7) << content;
        EXPECT_EQ (static_cast<int> (json["exportBendRange"]), 12) << content;
        EXPECT_EQ (json["sessionId"].toString(), first->sessionId) << content;
    }
}

TEST_F (SettingsFileTest, WritesOfTwoInstancesAtOnceLoseNeitherOnesChanges)
{
    auto first = open();
    auto second = open();
    constexpr int rounds = 60;
    // Each instance is used by one thread; what they share is the file. Each save reads it, merges
    // and replaces it, and without a lock around those steps one could put back an old value of
    // the other's key.
    std::thread other ([&]
    {
        for (int i = 1; i <= rounds; ++i)
            second->set (&AppSettings::playlistHeight, 100 + i);
    });
    for (int i = 1; i <= rounds; ++i)
        first->set (&AppSettings::headerScopeRangeMs, 100 + i);
    other.join();

    const auto json = readJson (file());
    // Both keys must end at 160: whichever instance writes last has to have picked up the other's
    // final value.
    EXPECT_EQ (static_cast<int> (json["headerScopeRangeMs"]), 100 + rounds);
    EXPECT_EQ (static_cast<int> (json["playlistHeight"]), 100 + rounds);
}

// ---- saving -------------------------------------------------------------------------------

TEST_F (SettingsFileTest, SaveReplacesTheFileThroughATemporaryFile)
{
    auto s = open();
    struct stat before {};
    ASSERT_EQ (stat (file().getFullPathName().toRawUTF8(), &before), 0);

    // A reader holding the old file keeps seeing complete old content: the save makes a new
    // file and renames it over the old one instead of rewriting it in place.
    juce::FileInputStream oldReader (file());
    const auto oldText = file().loadFileAsString();

    s->set (&AppSettings::exportBendRange, 24);

    struct stat after {};
    ASSERT_EQ (stat (file().getFullPathName().toRawUTF8(), &after), 0);
    // The inode number tells a new file from a rewritten one. The open reader keeps the old inode
    // in use, so its number can't be given to the new file by chance.
    EXPECT_NE (before.st_ino, after.st_ino);
    EXPECT_EQ (oldReader.readEntireStreamAsString(), oldText);
    EXPECT_EQ (static_cast<int> (readJson (file())["exportBendRange"]), 24);

    // Nothing but the settings file is left behind.
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size(), 1);
    // Counted again with hidden files, so a temporary file whose name begins with a dot would be
    // found too.
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}

TEST_F (SettingsFileTest, SaveIntoAMissingFolderFailsQuietlyAndKeepsMembers)
{
    AppSettings s (folder.child ("no such folder").getChildFile ("settings.json"), registry);
    s.uiScale = 150;
    // The missing parent folder isn't created; the failure is reported by the return value, and
    // the value in memory remains for a later save.
    EXPECT_FALSE (s.saveSettings());
    EXPECT_EQ (s.uiScale, 150);
}

TEST_F (SettingsFileTest, SliderSettersSaveOnlyWhenAsked)
{
    auto s = open();
    // `false` is for a slider still being dragged: the member follows at once while the file keeps
    // its 1.0.
    s->setNoteShadingDepth (1.5f, false);
    EXPECT_EQ (s->noteShadingDepth, 1.5f);
    EXPECT_EQ (static_cast<double> (readJson (file())["noteShadingDepth"]), 1.0);

    s->setCameraShakeAmount (3.0f, false);
    EXPECT_EQ (s->cameraShake, 1.0f);

    // Used as some other setter that saves: it writes the pending depth of 1.5 along. The camera
    // shake, clamped from 3 to 1, has no key in the file.
    s->markMidiInputsChosen();
    EXPECT_EQ (static_cast<double> (readJson (file())["noteShadingDepth"]), 1.5);
    EXPECT_FALSE (readJson (file()).hasProperty ("cameraShake"));

    s->setNoteShadingDepth (7.0f, true);
    EXPECT_EQ (static_cast<double> (readJson (file())["noteShadingDepth"]), 2.0);
}

TEST_F (SettingsFileTest, EveryKeyRoundTripsThroughReaderAndWriter)
{
    const auto source = test::testDataFile ("app/settings_all_keys.json");
    ASSERT_TRUE (source.existsAsFile()) << source.getFullPathName();
    const auto expected = readJson (source);
    // The sample file has to hold values its read rules leave alone, otherwise they would come
    // back changed and fail the comparison.
    const auto written = roundTrip (source.loadFileAsString());

    const auto& expectedProps = expected.getDynamicObject()->getProperties();
    const auto& writtenProps = written.getDynamicObject()->getProperties();
    // Equal counts rule out extra keys, and the loop then finds missing or misplaced ones. A key
    // added to the writer therefore needs its entry in the sample file, at the same place.
    ASSERT_EQ (writtenProps.size(), expectedProps.size());

    for (int i = 0; i < expectedProps.size(); ++i)
    {
        const auto name = expectedProps.getName (i);
        SCOPED_TRACE (name.toString().toStdString());
        EXPECT_EQ (writtenProps.getName (i), name);  // the writer's order
        const auto& want = expectedProps.getValueAt (i);
        const auto& got = written[name];
        // Some members are floats, so a stored 0.4 comes back slightly off and needs a tolerance.
        // Everything else, lists and maps included, is compared as JSON text.
        if (want.isDouble())
            EXPECT_NEAR (static_cast<double> (got), static_cast<double> (want), 1e-6);
        else
            EXPECT_EQ (juce::JSON::toString (got, true), juce::JSON::toString (want, true));
    }
}

TEST_F (SettingsFileTest, UnknownKeysDisappearAndMissingFoldersAreDropped)
{
    const auto existing = folder.child ("plugins");
    existing.createDirectory();
    // Three paths go in: one that exists, one that doesn't and a relative one. The first alone
    // comes back.
    const auto json = roundTrip ("{\"someOldKey\": 5, \"customScanPaths\": [\"" + existing.getFullPathName()
                                 + "\", \"/no/such/folder\", \"relative/path\"]}");
    EXPECT_FALSE (json.hasProperty ("someOldKey"));
    ASSERT_TRUE (json["customScanPaths"].isArray());
    EXPECT_EQ (json["customScanPaths"].size(), 1);
    EXPECT_EQ (json["customScanPaths"][0].toString(), existing.getFullPathName());
}

// ---- read rules ---------------------------------------------------------------------------

struct RuleCase
{
    const char* key;
    // Pasted into the JSON unchanged, so a case can also store a string by bringing its own
    // quotes.
    const char* stored;   // JSON value as stored in the file
    double expected;      // value after reading
};

// GoogleTest finds this by its name and parameter type and uses it to show a failing case. Without
// it the struct would be printed as raw bytes.
void PrintTo (const RuleCase& c, std::ostream* os) { *os << c.key << "=" << c.stored; }

class ReadRule : public SettingsFileTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P (ReadRule, StoredValueReadsAsExpected)
{
    const auto& c = GetParam();
    // The flag keeps the load from replacing old recording defaults, which would overwrite the
    // values of the `recordSimplify` cases before their own rules could be seen.
    const auto json = roundTrip ("{\"recordDefaultsV2\": true, \"" + juce::String (c.key) + "\": " + c.stored + "}");
    EXPECT_NEAR (static_cast<double> (json[c.key]), c.expected, 1e-6);
}

// Every clamped key, just outside and inside its range, and the other read rules.
const RuleCase clampCases[] = {
    { "rightClickMode", "-1", 0 }, { "rightClickMode", "2", 1 },
    { "transposeFollow", "-1", 0 }, { "transposeFollow", "3", 2 },
    { "headerScopeRangeMs", "9", 10 }, { "headerScopeRangeMs", "1001", 1000 }, { "headerScopeRangeMs", "300", 300 },
    { "headerScopeGain", "-1", 0 }, { "headerScopeGain", "9", 8 },
    { "headerScopeStyle", "-3", 0 }, { "headerScopeStyle", "2", 1 },
    { "headerScopeLockNote", "-1", 0 }, { "headerScopeLockNote", "3", 2 },
    { "rightClickPointsMode", "-1", 0 }, { "rightClickPointsMode", "5", 1 },
    { "prefsTab2", "-1", 0 }, { "prefsTab2", "6", 5 },
    { "uiScale", "10", 75 }, { "uiScale", "74", 75 }, { "uiScale", "201", 200 },
    { "uiScalePlugin", "-1", -1 }, { "uiScalePlugin", "-5", -5 }, { "uiScalePlugin", "0", 75 },
    { "uiScalePlugin", "50", 75 }, { "uiScalePlugin", "300", 200 },
    { "noteShading", "-1", 0 }, { "noteShading", "4", 3 },
    { "bentNoteShading", "-1", 0 }, { "bentNoteShading", "3", 2 },
    { "noteShadingDepth", "-0.5", 0 }, { "noteShadingDepth", "2.5", 2 },
    { "playheadImageSize", "4", 8 }, { "playheadImageSize", "200", 128 },
    { "playheadImageAnchorX", "-1", 0 }, { "playheadImageAnchorX", "1.5", 1 },
    { "playheadImageAnchorY", "-1", 0 }, { "playheadImageAnchorY", "1.5", 1 },
    { "autosaveIntervalMin", "0", 1 }, { "autosaveIntervalMin", "90", 60 },
    { "autosaveKeep", "0", 1 }, { "autosaveKeep", "101", 100 },
    { "scanPanelTab", "-1", 0 }, { "scanPanelTab", "5", 4 },
    { "scaleWashBrightness", "-1", 0 }, { "scaleWashBrightness", "3.5", 3 },
    { "pitchBendRange", "0", 1 }, { "pitchBendRange", "97", 96 },
    { "recordOffsetMs", "-200", -150 }, { "recordOffsetMs", "151", 150 },
    { "followOffset", "-1", 0 }, { "followOffset", "4.5", 4 },
    { "trackpadScrollSpeed", "0.5", 1 }, { "trackpadScrollSpeed", "6", 5 },
    { "mouseWheelSpeed", "0.2", 0.25 }, { "mouseWheelSpeed", "5", 4 },
    { "middleDragZoomSpeed", "0.1", 0.25 }, { "middleDragZoomSpeed", "4.5", 4 },
    { "autoGridDensity", "-1", 0 }, { "autoGridDensity", "3", 2 },
    { "recordSimplifyMode", "-1", 0 }, { "recordSimplifyMode", "3", 2 },
    { "recordSimplifyStrength", "-1", 0 }, { "recordSimplifyStrength", "2", 1 }, { "recordSimplifyStrength", "0.4", 0.4 },
    { "recordSimplifyStrengthExpr", "-1", 0 }, { "recordSimplifyStrengthExpr", "2", 1 },
    { "cameraFollowSmoothing", "-1", 0 }, { "cameraFollowSmoothing", "2", 1 },
    { "brushSimplify", "0", 0.05 }, { "brushSimplify", "2", 1 },
    { "gridOpacity", "-1", 0 }, { "gridOpacity", "1.5", 1 },
    { "exportMidiFormat", "-2", -1 }, { "exportMidiFormat", "5", 4 },
    { "exportBendRange", "0", 1 }, { "exportBendRange", "97", 96 },
    { "exportMidiRange", "-1", 0 }, { "exportMidiRange", "4", 3 },
    { "pluginHostingMode", "-1", 0 }, { "pluginHostingMode", "3", 2 },
    { "keyboardLayout", "-1", 0 }, { "keyboardLayout", "3", 2 },
    // allowed sets
    { "headerScopeCycles", "3", 0 }, { "headerScopeCycles", "8", 8 }, { "headerScopeCycles", "1", 1 },
    { "keyAnalysisBars", "2", 4 }, { "keyAnalysisBars", "32", 32 }, { "keyAnalysisBars", "1", 1 },
    // keyboard column width
    { "pianoKeyUserWidth", "10", 28 }, { "pianoKeyUserWidth", "-3", 0 }, { "pianoKeyUserWidth", "1", 28 },
    { "pianoKeyUserWidth", "28", 28 }, { "pianoKeyUserWidth", "241", 240 },
    // conversions of the JSON value
    { "exportBendRange", "\"48\"", 48 }, { "exportBendRange", "\"abc\"", 1 },
    { "brushColour", "4278255360", 4278255360.0 }, { "brushColour", "8589934593", 1 },
    { "scanPanelSections2", "12345", 12345 }, { "jiRootSource", "-7", -7 },
    { "quickDetuneSpread", "9.5", 9.5 },
};

// Some rules aren't plain clamps. A negative `uiScalePlugin` is kept as it is, while 0 to 74
// become 75. `pianoKeyUserWidth` turns -3 into 0 but 1 to 27 into 28. `headerScopeCycles` and
// `keyAnalysisBars` replace a value outside their set by a fixed one. Text without a number reads
// as 0 and is then clamped, so "abc" gives a bend range of 1, and a colour keeps its low 32 bits:
// 8589934593 is 2^33 + 1 and reads as 1.
INSTANTIATE_TEST_SUITE_P (Keys, ReadRule, ::testing::ValuesIn (clampCases));

struct BoolCase
{
    const char* json;
    const char* key;
    bool expected;
};

// For flags whose value may hang on a second key, on the version of the file or on a number stored
// in place of a boolean, which the single-key cases above can't express.
class ReadFlag : public SettingsFileTest, public ::testing::WithParamInterface<BoolCase>
{
};

TEST_P (ReadFlag, DependsOnOtherKeys)
{
    const auto json = roundTrip (GetParam().json);
    EXPECT_EQ (static_cast<bool> (json[GetParam().key]), GetParam().expected) << GetParam().json;
}

// When `uiScaleChosen` is missing it is worked out from the scale: 150 counts as chosen, the
// standard 100 doesn't, and a stored flag wins over both. The software renderer is switched off in
// a file of version 0 and kept in one of version 1.
INSTANTIATE_TEST_SUITE_P (
    Keys, ReadFlag,
    ::testing::Values (BoolCase { "{\"uiScale\": 150}", "uiScaleChosen", true },
                       BoolCase { "{\"uiScale\": 100}", "uiScaleChosen", false },
                       BoolCase { "{\"uiScale\": 150, \"uiScaleChosen\": false}", "uiScaleChosen", false },
                       BoolCase { "{\"useSoftwareRenderer\": true}", "useSoftwareRenderer", false },
                       BoolCase { "{\"useSoftwareRenderer\": true, \"settingsSchemaVersion\": 1}", "useSoftwareRenderer", true },
                       BoolCase { "{\"headerScopeShown\": 0}", "headerScopeShown", false },
                       BoolCase { "{\"headerScopeShown\": 2}", "headerScopeShown", true },
                       BoolCase { "{\"timeSnapping\": false}", "timeSnapping", false },
                       BoolCase { "{}", "timeSnapping", true }));

TEST_F (SettingsFileTest, OldRecordingDefaultsAreReplaced)
{
    // Without the `recordDefaultsV2` mark, stored values are taken for the old defaults and
    // replaced by 0, 1.0 and 0.75, even where they were set on purpose. The mark is then written,
    // so this happens once per file.
    auto json = roundTrip ("{\"recordSimplifyMode\": 2, \"recordSimplifyStrength\": 0.4, \"recordSimplifyStrengthExpr\": 0.1}");
    EXPECT_EQ (static_cast<int> (json["recordSimplifyMode"]), 0);
    EXPECT_NEAR (static_cast<double> (json["recordSimplifyStrength"]), 1.0, 1e-9);
    EXPECT_NEAR (static_cast<double> (json["recordSimplifyStrengthExpr"]), 0.75, 1e-9);
    EXPECT_TRUE (static_cast<bool> (json["recordDefaultsV2"]));

    json = roundTrip ("{\"recordSimplifyMode\": 2, \"recordSimplifyStrength\": 0.4, \"recordDefaultsV2\": true}");
    EXPECT_EQ (static_cast<int> (json["recordSimplifyMode"]), 2);
    EXPECT_NEAR (static_cast<double> (json["recordSimplifyStrength"]), 0.4, 1e-6);
}

TEST_F (SettingsFileTest, ListsAndMapsFollowTheirRules)
{
    // Every entry breaks or touches a rule: a colour of 0 among eight, tones and opacities out of
    // range, a tier above 1, a tier given as text, and a list that isn't an array.
    file().replaceWithText ("{\"brushRecentColours\": [0, 1, 2, 3, 4, 5, 6, 7],"
                            " \"themeGridTone\": {\"Ember\": 2.5, \"Paper\": -0.25},"
                            " \"themeGridOpacity\": {\"Krypt\": -1},"
                            " \"synthTierOverrides\": {\"A\": 5, \"B\": 0, \"C\": \"1\"},"
                            " \"seenNewsIds\": \"not an array\"}");
    auto s = open();
    // The 0 is dropped and the list stops at six, so 7 falls off the end.
    EXPECT_EQ (s->brushRecentColours, (std::vector<Argb> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (s->themeGridTone.at ("Ember"), 1.0f);
    // Unlike the opacity, which stops at 0, the tone may be negative.
    EXPECT_EQ (s->themeGridTone.at ("Paper"), -0.25f);
    EXPECT_EQ (s->themeGridOpacity.at ("Krypt"), 0.0f);
    EXPECT_EQ (s->synthTierOverrides, (std::map<juce::String, int> { { "A", 1 }, { "B", 0 }, { "C", 1 } }));
    EXPECT_TRUE (s->seenNewsIds.isEmpty());

    // A colour already in the list moves to the front instead of being entered twice, so the
    // length stays at six.
    s->setBrushColour (4);
    EXPECT_EQ (s->brushRecentColours, (std::vector<Argb> { 4, 1, 2, 3, 5, 6 }));
    // 0 can be set as the brush colour but doesn't enter the recent ones.
    s->setBrushColour (0);
    EXPECT_EQ (s->brushColour, 0u);
    EXPECT_EQ (s->brushRecentColours.front(), 4u);
    // A new colour goes to the front of a full list and pushes out the last, here 6.
    s->setBrushColour (0xff00ff00);
    EXPECT_EQ (s->brushRecentColours, (std::vector<Argb> { 0xff00ff00, 4, 1, 2, 3, 5 }));

    // One call sets both the opacity in use and the one remembered for the named theme, each
    // clamped from 1.5 to 1.
    s->setGridOpacity ("Neon", 1.5f);
    EXPECT_EQ (s->gridOpacity, 1.0f);
    EXPECT_EQ (s->themeGridOpacity.at ("Neon"), 1.0f);
    EXPECT_NEAR (static_cast<double> (readJson (file())["themeGridOpacity"]["Neon"]), 1.0, 1e-9);
}

TEST_F (SettingsFileTest, InMemoryMembersResetAtLoadAndStayOutOfTheFile)
{
    auto s = open();
    s->recordRawAndSimplified = true;
    // Asks for a save, and still the value must not appear in the file.
    s->setCameraShakeAmount (0.5f, true);
    s->setAssignWidthSource (9);
    EXPECT_EQ (s->assignWidthSource, 3);

    const auto json = readJson (file());
    EXPECT_FALSE (json.hasProperty ("assignWidthSource"));
    EXPECT_FALSE (json.hasProperty ("cameraShake"));

    // Members without a key go back to their defaults on every load; they don't keep what they
    // held before.
    s->loadSettings();
    EXPECT_FALSE (s->recordRawAndSimplified);
    EXPECT_EQ (s->cameraShake, 0.0f);
    EXPECT_EQ (s->assignWidthSource, 0);
}

TEST_F (SettingsFileTest, PlainSettersApplyTheReadRule)
{
    auto s = open();
    // `set` takes a pointer to the member and applies the same rule as reading does, so an invalid
    // value can't reach memory or the file: 500 becomes 96, and 3 cycles, not in the allowed set,
    // become 0.
    s->set (&AppSettings::exportBendRange, 500);
    s->set (&AppSettings::headerScopeCycles, 3);
    s->set (&AppSettings::mouseWheelSpeed, 0.0f);
    s->set (&AppSettings::followOffset, 9.0);
    s->set (&AppSettings::showChordReadout, false);
    s->set (&AppSettings::stampAuditionKey, juce::String ("q"));
    EXPECT_EQ (s->exportBendRange, 96);
    EXPECT_EQ (s->headerScopeCycles, 0);
    EXPECT_EQ (s->mouseWheelSpeed, 0.25f);
    EXPECT_EQ (s->followOffset, 4.0);

    const auto json = readJson (file());
    EXPECT_EQ (static_cast<int> (json["exportBendRange"]), 96);
    EXPECT_FALSE (static_cast<bool> (json["showChordReadout"]));
    EXPECT_EQ (json["stampAuditionKey"].toString(), "q");
}

TEST_F (SettingsFileTest, SharedRecordOffsetFollowsLoadsAndSaves)
{
    file().replaceWithText ("{\"recordOffsetMs\": 40}");
    auto s = open();
    EXPECT_EQ (s->getRecordOffsetMsShared(), 40);
    // Writing the member directly bypasses the setter, so the shared copy keeps 40 until the save
    // publishes -20. The setter clamps, saves and publishes in one go, hence 150 for 500.
    s->recordOffsetMs = -20;  // a panel's direct change, then its save
    EXPECT_EQ (s->getRecordOffsetMsShared(), 40);
    s->saveSettings();
    EXPECT_EQ (s->getRecordOffsetMsShared(), -20);
    s->set (&AppSettings::recordOffsetMs, 500);
    EXPECT_EQ (s->getRecordOffsetMsShared(), 150);
}

TEST_F (SettingsFileTest, EmptyPathsNeverReplaceRememberedOnes)
{
    auto s = open();
    s->defaultMidiDirectory = "/music/midi";
    s->saveSettings();
    // The file is changed behind the open instance. On reloading, an empty path leaves the
    // remembered folder alone, while the session id, which isn't empty, is taken over as it
    // stands.
    file().replaceWithText ("{\"defaultMidiDirectory\": \"\", \"sessionId\": \"abc\"}");
    s->loadSettings();
    EXPECT_EQ (s->defaultMidiDirectory, "/music/midi");
    EXPECT_EQ (s->sessionId, "abc");
}

// ---- UI scale -----------------------------------------------------------------------------

struct ScaleCase
{
    bool plugin;
    int uiScale;
    bool chosen;
    // -1 means that no scale was chosen for the plugin.
    int pluginScale;
    // The upper limit for a scale the plugin takes over from the application.
    int fit;
    // Used in the plugin when neither it nor the application has a chosen scale.
    int pluginDefault;
    int expected;
};

class UiScaleRule : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P (UiScaleRule, EffectiveScale)
{
    const auto& c = GetParam();
    ToolRegistry registry;
    // An empty file path is enough, because the rule works on the members alone and the test
    // neither loads nor saves.
    AppSettings s (juce::File(), registry);
    s.pluginContext = c.plugin;
    s.uiScale = c.uiScale;
    s.uiScaleChosen = c.chosen;
    s.uiScalePlugin = c.pluginScale;
    s.uiScaleFit = c.fit;
    s.uiScaleDefault = c.pluginDefault;
    EXPECT_EQ (s.getUiScalePercent(), c.expected);
    EXPECT_FLOAT_EQ (s.getUiScale(), static_cast<float> (c.expected) / 100.0f);
}

// Outside the plugin `uiScale` counts as it is. In the plugin its own scale comes first (125, or 0
// raised to 75). Failing that, a chosen application scale is used up to the fit, so 175 becomes
// 150 and 125 stays. Failing that too, the default is held to 75 to 200, and the fit plays no
// part: 250 gives 200 although the fit is 150.
INSTANTIATE_TEST_SUITE_P (
    Cases, UiScaleRule,
    ::testing::Values (ScaleCase { false, 150, false, 125, 100, 100, 150 },
                       ScaleCase { false, 100, true, -1, 100, 100, 100 },
                       ScaleCase { true, 175, true, -1, 150, 100, 150 },
                       ScaleCase { true, 125, true, -1, 150, 100, 125 },
                       ScaleCase { true, 175, false, -1, 150, 110, 110 },
                       ScaleCase { true, 175, true, 125, 150, 100, 125 },
                       ScaleCase { true, 175, true, 0, 150, 100, 75 },
                       ScaleCase { true, 100, false, -1, 150, 60, 75 },
                       ScaleCase { true, 100, false, -1, 150, 250, 200 }));

TEST_F (SettingsFileTest, UiScaleSetterStoresPerBuild)
{
    auto s = open();
    // Outside the plugin the setter stores the application's scale, clamped to 200, and marks it
    // as chosen. The plugin's own value stays at -1, meaning none.
    s->setUiScalePercent (300);
    EXPECT_EQ (s->uiScale, 200);
    EXPECT_TRUE (s->uiScaleChosen);
    EXPECT_EQ (s->uiScalePlugin, -1);

    // From here the same setter writes the plugin's key, and the application's 200 must survive
    // it.
    s->pluginContext = true;
    s->setUiScalePercent (50);
    EXPECT_EQ (s->uiScalePlugin, 75);
    EXPECT_EQ (s->uiScale, 200);
    EXPECT_EQ (static_cast<int> (readJson (file())["uiScalePlugin"]), 75);
}

// ---- remembered folders -------------------------------------------------------------------

TEST_F (SettingsFileTest, SketchFolderDefaultsToACreatedFolderInDocuments)
{
    auto s = open();
    const auto documents = platform::getUserFolder (platform::UserFolder::documents);
    const auto expected = documents.getChildFile ("Tonquill").getChildFile ("Sketches");
    // Removed beforehand, so that the folder found below must have been made by
    // `getSketchesStartFolder`.
    expected.deleteRecursively();

    EXPECT_EQ (s->getSketchesStartFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    // Browsing has no folder of its own to create and starts in Documents itself.
    EXPECT_EQ (s->getBrowseStartFolder(), documents);
}

TEST_F (SettingsFileTest, RememberedFoldersAreIndependentAndTakeTheFilesFolder)
{
    auto s = open();
    const auto sketches = folder.child ("my sketches");
    const auto exports = folder.child ("exports");
    sketches.createDirectory();
    exports.createDirectory();

    // The path names neither a file nor a folder on disk, so its parent is remembered. An existing
    // folder, as in the next call, is remembered itself.
    s->setLastSketchDirectory (sketches.getChildFile ("song.tq"));  // a file, not yet written
    s->setLastBrowseDirectory (exports);
    EXPECT_EQ (s->getSketchesStartFolder(), sketches);
    EXPECT_EQ (s->getBrowseStartFolder(), exports);

    s->setLastBrowseDirectory (exports.getChildFile ("take.mid"));
    // A change of the browse folder must leave the sketch folder alone; the two share nothing but
    // their rules.
    EXPECT_EQ (s->getSketchesStartFolder(), sketches);

    const auto json = readJson (file());
    EXPECT_EQ (json["lastSketchDirectory"].toString(), sketches.getFullPathName());
    EXPECT_EQ (json["lastBrowseDirectory"].toString(), exports.getFullPathName());

    // A remembered folder that disappeared is ignored.
    sketches.deleteRecursively();
    // The check for existence is made on each request, so deleting the folder is enough to bring
    // back the default, without a reload.
    EXPECT_EQ (s->getSketchesStartFolder(),
               platform::getUserFolder (platform::UserFolder::documents).getChildFile ("Tonquill").getChildFile ("Sketches"));
}

TEST (SettingsInstance, LivesInTheApplicationFolder)
{
    // This is the real instance shared by the process, not one on a temporary file. The first call
    // must already have opened it, since its file is expected to exist below without a save.
    auto& s = AppSettings::getInstance();
    EXPECT_EQ (&s, &AppSettings::getInstance());
    EXPECT_EQ (s.getFile(), platform::getApplicationDataFolder().getChildFile ("settings.json"));
    EXPECT_TRUE (s.getFile().existsAsFile());
    EXPECT_EQ (getAutosavesFolder(), platform::getApplicationDataFolder().getChildFile ("Autosaves"));
    // The addresses are compared: the shared settings have to use the process-wide registry
    // itself, not one of their own with equal content.
    EXPECT_EQ (&s.getRegistry(), &getToolRegistry());
}

} // namespace
} // namespace tq
