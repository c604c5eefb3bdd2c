// Saved theme files: names on disk, the one-line JSON as another reader sees it, the lenient
// colour reading, the list's reload, apply and delete rules.

#include "pianoroll/design/ThemeLibrary.h"

#include "ui/RollColours.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{
namespace
{

class ThemeLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused path, so the directory still has to be made before
        // anything can be written below it.
        root = juce::File::createTempFile ("themes");
        ASSERT_TRUE (root.createDirectory());
        // This has to stand before the reload at the end of SetUp, because reload creates and
        // reads the themes folder and would otherwise do so in the user's own application data.
        folders = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::applicationData, root);
        savedTheme = getTheme().skins;
        savedCurrent = getTheme().current;
        ThemeLibrary::reload();
    }

    void TearDown() override
    {
        // The entries name files under root, so they go before the directory does. The skins and
        // the index are put back together, since the index only has meaning for the list it was
        // taken with.
        getSavedThemes().clear();
        getTheme().skins = savedTheme;
        getTheme().current = savedCurrent;
        folders.reset();
        root.deleteRecursively();
    }

    juce::File themes() const { return ThemeLibrary::getThemesFolder(); }

    juce::File root;
    std::unique_ptr<platform::ScopedFolderOverride> folders;
    std::vector<Skin> savedTheme;
    int savedCurrent = 0;
};

} // namespace

TEST_F (ThemeLibraryTest, FileNamesAreCleanedAndCountUp)
{
    ASSERT_TRUE (themes().isDirectory()) << "reload creates the folder";
    struct Case
    {
        juce::String name, file;
    };
    // The text goes through fromUTF8 because a juce::String built straight from a char pointer
    // expects plain ASCII. None of these letters is kept in a file name, which leaves nothing and
    // gives the stem "theme".
    const juce::String accented = juce::String::fromUTF8 ("\xc3\xa9\xc3\xa0\xc3\xbc");
    // The rows depend on their order, as each save leaves its file behind. In "My: Theme?" the
    // colon, the space and the question mark each become an underscore, giving "My__Theme_"; the
    // next saves find that name taken and add "_2", then "_3", to it.
    const Case cases[] = { { "My: Theme?", "My__Theme_.tqktheme" },
                           { "My: Theme?", "My__Theme__2.tqktheme" },
                           { "My: Theme?", "My__Theme__3.tqktheme" },
                           { accented, "theme.tqktheme" },
                           { "a/b\\c<d>e|f\"g*h", "a_b_c_d_e_f_g_h.tqktheme" } };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (ThemeLibrary::saveTheme (c.name));
        // The reference is fetched anew in each pass, because the next save appends to the list
        // and may move its elements.
        const auto& entry = getSavedThemes().back();
        EXPECT_EQ (entry.file.getFileName(), c.file);
        EXPECT_TRUE (entry.file.existsAsFile());
        EXPECT_EQ (entry.name, c.name);
        EXPECT_EQ (ThemeLibrary::readThemeFile (entry.file).name, c.name) << "the file keeps the typed name";
    }
    EXPECT_EQ (getSavedThemeCount(), 5);

    // A fresh roll sees the folder: the same five entries.
    ThemeLibrary::reload();
    // Still five and not ten: reload replaces the list instead of adding to it.
    EXPECT_EQ (getSavedThemeCount(), 5);
}

TEST_F (ThemeLibraryTest, WrittenFileIsOneJsonLineThatPythonReadsBack)
{
    auto& store = getTheme();
    // Custom colours belong to the last skin, so that one is made current first; saveTheme then
    // writes the current skin.
    store.setSkinIndex (store.getLastSkinIndex());
    setCustomColour (store, 2, 0x0012ab34);  // alpha 0: kept as eight digits, six would read opaque
    setCustomColour (store, 3, 0x00000abc);  // alpha 0: fewer digits
    setCustomColour (store, 9, 0);            // unset: the single digit 0
    ASSERT_TRUE (ThemeLibrary::saveTheme ("Dusk \"one\""));
    const auto file = getSavedThemes().back().file;
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("{\"name\": "));
    EXPECT_TRUE (text.contains ("\"version\": 1, \"background\": \""));

    juce::ChildProcess python;
    // The script prints three lines: the keys in file order, six values joined by bars, and
    // whether the date has milliseconds and a zone. A Python error is part of the output too, so
    // it changes the line count and shows in the failure message.
    const juce::String script =
        "import json,sys,re\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "print(','.join(d.keys()))\n"
        "print(d['name'],d['version'],d['accent'],d['accent2'],d['noteTop'],d['background'],sep='|')\n"
        "print(bool(re.fullmatch(r'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)',d['createdDate'])))\n";
    const auto scriptFile = root.getChildFile ("read.py");
    ASSERT_TRUE (scriptFile.replaceWithText (script));
    ASSERT_TRUE (python.start (juce::StringArray { "python3", scriptFile.getFullPathName(), file.getFullPathName() }));
    const auto lines = juce::StringArray::fromLines (python.readAllProcessOutput().trim());
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "name,version,background,headerBg,accent,accent2,noteDefault,gridLine,playheadColor,playColor,"
                         "buttonBg,noteTop,navBar,laneBg,rulerBg,toolbarBg,topBarBg,createdDate");
    // The test sets no background of its own, so the expected digits come from the store and not
    // from a literal.
    const auto bg = juce::String::toHexString (static_cast<juce::int64> (store.getCurrentSkin().background));
    EXPECT_EQ (lines[1], "Dusk \"one\"|1|0012ab34|abc|0|" + bg);
    EXPECT_EQ (lines[2], "True");

    const auto back = ThemeLibrary::readThemeFile (file);
    EXPECT_EQ (back.colours, getSkinColours (store.getCurrentSkin()));
    EXPECT_EQ (back.createdDate, getSavedThemes().back().createdDate);
    // None of the keys listed above holds an opacity, so this value is supplied by the reader and
    // not by the file.
    EXPECT_EQ (back.gridOpacity, 0.65f);
}

// A name with characters past U+FFFF and control characters reads back as it was written (the
// framework's writer gave surrogate pairs its reader did not join).
TEST (ThemeJson, NamesOutsideTheBasicPlaneAndControlCharactersReadBackUnchanged)
{
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: without the break, "\x8e" and "0" would be read as one number.
    const juce::String names[] = {
        juce::String::fromUTF8 (",\xf0\x9e\x82\x8e" "0\x1e\x1e\x0e\x1e\x0c\x1e" "C\x1a 005Z"),
        juce::String::fromUTF8 ("Night \xf0\x9f\x8c\x99 \"q\" back\\slash\ttab\x07\x7f"),
        juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x80\x94 plain"),
    };
    for (const auto& name : names)
    {
        ThemeLibrary::Theme theme;
        theme.name = name;
        // The date member gets the same awkward text, which shows that it is carried as a plain
        // string and not parsed.
        theme.createdDate = name;
        const auto json = ThemeLibrary::toJson (theme);
        const auto back = ThemeLibrary::readThemeText (json, "fallback");
        EXPECT_EQ (back.name, name) << json;
        EXPECT_EQ (back.createdDate, name);
        EXPECT_EQ (back.colours, theme.colours);
    }
}

TEST_F (ThemeLibraryTest, ColourMembersReadLeniently)
{
    struct Case
    {
        const char* what;
        // A var can hold a string, a number, a bool, an array or nothing, which are the kinds of
        // value that parsed JSON can put in a colour member.
        juce::var value;
        Argb expected;
    };
    // The slot matters because its default, 0xfffbbf24, is the answer for values that are no
    // colour: the fraction, true, the array and null.
    const int playhead = 6;
    // Of the ten digits in "12fffbbf24" the last eight remain. Six digits get alpha ff, but "ab"
    // stays 0x000000ab with alpha 0. The integer 4294688548 is 0xfffbbf24 and does not fit a
    // signed 32-bit int, hence the int64.
    const Case cases[] = {
        { "hash and six digits: opaque", "#fbbf24", 0xfffbbf24 },
        { "upper case with hash", "#FFFBBF24", 0xfffbbf24 },
        { "prefix and spaces skipped", "0x ff fb bf 24", 0xfffbbf24 },
        { "last eight digits kept", "12fffbbf24", 0xfffbbf24 },
        { "short value", "ab", 0x000000ab },
        { "unset", "0", 0 },
        { "integer as 32 bits", juce::var (static_cast<juce::int64> (4294688548LL)), 0xfffbbf24 },
        { "small integer", juce::var (255), 0x000000ff },
        { "fraction", juce::var (1.5), 0xfffbbf24 },
        { "true", juce::var (true), 0xfffbbf24 },
        { "array", juce::var (juce::Array<juce::var> { 1, 2 }), 0xfffbbf24 },
        { "null", juce::var(), 0xfffbbf24 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ThemeLibrary::readColour (c.value, playhead), c.expected) << c.what;
}

TEST_F (ThemeLibraryTest, FilesWithoutNamesOrJsonFallBack)
{
    const auto folder = themes();
    // A missing name falls back to the file's own, while an empty name keeps the file out of the
    // list. Broken text and null are left out as well, but an array is accepted as a theme without
    // members. Another extension or a subfolder is not looked at.
    folder.getChildFile ("Unnamed.tqktheme").replaceWithText ("{\"accent\": \"#112233\", \"noteTop\": 0}");
    folder.getChildFile ("Empty.tqktheme").replaceWithText ("{\"name\": \"\"}");
    folder.getChildFile ("Broken.tqktheme").replaceWithText ("{\"name\": ");
    folder.getChildFile ("Null.tqktheme").replaceWithText ("null");
    folder.getChildFile ("List.tqktheme").replaceWithText ("[1, 2]");
    folder.getChildFile ("other.json").replaceWithText ("{\"name\": \"not a theme\"}");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub").getChildFile ("Deep.tqktheme").replaceWithText ("{\"name\": \"deep\"}");
    ThemeLibrary::reload();

    juce::StringArray names;
    for (const auto& t : getSavedThemes())
        names.add (t.name);
    // Sorted so that the check does not depend on the order in which the folder is read.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "List", "Unnamed" }));

    const auto unnamed = ThemeLibrary::readThemeFile (folder.getChildFile ("Unnamed.tqktheme"));
    EXPECT_EQ (unnamed.colours[2], 0xff112233u);
    // A written 0 means unset and stays 0; only an absent member takes the slot's default, as slot
    // 0 does below.
    EXPECT_EQ (unnamed.colours[9], 0u);
    EXPECT_EQ (unnamed.colours[0], 0xff0f172au) << "missing member: the slot's default";
    EXPECT_TRUE (unnamed.createdDate.isEmpty());
    const auto list = ThemeLibrary::readThemeFile (folder.getChildFile ("List.tqktheme"));
    EXPECT_EQ (list.colours[6], 0xfffbbf24u);
}

TEST_F (ThemeLibraryTest, ApplyCopiesIntoCustomAndDeleteRemovesOnlyOwnFiles)
{
    auto& store = getTheme();
    store.setSkinIndex (0);
    ASSERT_TRUE (ThemeLibrary::saveTheme ("Night"));
    // Taken before the theme is applied, because applying overwrites the last skin's name and
    // colours but must leave its opacity alone.
    const float customOpacity = store.skins.back().gridOpacity;
    applySavedTheme (store, getSavedThemes().back());
    EXPECT_EQ (store.current, store.getLastSkinIndex());
    EXPECT_EQ (store.getCurrentSkin().name, "Night");
    EXPECT_EQ (getSkinColours (store.getCurrentSkin()), getSkinColours (store.skins[0]));
    EXPECT_EQ (store.getCurrentSkin().gridOpacity, customOpacity);
    ASSERT_NE (ThemeLibrary::findThemeInUse (store), nullptr);

    // An entry that names a file outside the folder loses its entry but the file stays.
    const auto outside = root.getChildFile ("keep.tqktheme");
    ASSERT_TRUE (outside.replaceWithText ("{\"name\": \"Keep\"}"));
    // Added by hand, since reload lists only files in the themes folder. The delete returns true
    // because an entry was found and removed, even though the file is kept.
    getSavedThemes().push_back (ThemeLibrary::readThemeFile (outside));
    EXPECT_TRUE (ThemeLibrary::deleteTheme (outside));
    EXPECT_TRUE (outside.existsAsFile());

    // A copy, not a reference: the delete removes the entry that holds this File, and the path is
    // needed again afterwards.
    const auto own = getSavedThemes().front().file;
    EXPECT_TRUE (ThemeLibrary::deleteTheme (own));
    EXPECT_FALSE (own.exists());
    EXPECT_EQ (getSavedThemeCount(), 0);
    EXPECT_FALSE (ThemeLibrary::deleteTheme (own)) << "no entry has that file any more";
}

TEST_F (ThemeLibraryTest, FailedSaveAppendsNothing)
{
    // With a plain file at the folder's path no theme can be written below it. The empty list then
    // shows that an entry is added only once its file has been written.
    themes().deleteRecursively();
    ASSERT_TRUE (themes().replaceWithText ("a file where the folder should be"));
    EXPECT_FALSE (ThemeLibrary::saveTheme ("Lost"));
    EXPECT_EQ (getSavedThemeCount(), 0);
}

TEST (ThemeSlots, UnsetSlotsDrawDerivedColours)
{
    Skin dark;
    dark.background = 0xff102030;
    dark.header = 0xff050505;
    dark.note = 0xff306090;
    // Only the background differs between the two skins, so rows for the same slot show what its
    // brightness decides.
    Skin light = dark;
    light.background = 0xfff0f0f0;
    struct Case
    {
        const Skin* skin;
        int slot;
        Argb expected;
    };
    // Results are cut down, not rounded. Slot 9 lightens the note colour: 0x30 is 48, and 255 -
    // 207 x 5/6 = 82.5 gives 82, or 0x52. Slot 11 darkens the background, by a stronger factor
    // when it is dark: 16 x 0.870 = 13.92 gives 0x0d. Slots 12 and 13 take the header and the
    // background as they are.
    const Case cases[] = {
        { &dark, 8, 0xff0a0e18 },
        { &light, 8, 0xffe2e8f0 },
        { &dark, 9, 0xff527aa2 },  // 255 - (255 - c) x 5/6
        { &dark, 10, 0xff080d18 },
        { &dark, 11, 0xff0d1b29 },  // x 0.870
        { &light, 11, 0xffe4e4e4 }, // x 0.952
        { &dark, 12, 0xff050505 },
        { &dark, 13, 0xff102030 },
        { &dark, 14, 0xff0f1e2d },  // x 0.952
        { &dark, 4, 0xff306090 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getEffectiveSkinColour (*c.skin, c.slot), c.expected) << c.slot;
}

} // namespace tq::test
