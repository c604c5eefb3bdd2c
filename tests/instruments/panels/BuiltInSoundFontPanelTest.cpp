// The SoundFont panel with the Debian TimGM6mb font and a damaged file: drops, the preset list,
// knobs, pills, the settings menu and the timer that frees retired fonts.

#include "instruments/panels/BuiltInSoundFontPanel.h"
#include "instruments/panels/PanelTestSupport.h"

#include "support/RenamedFiles.h"
#include "support/SkinChoice.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Feeds the panel mouse, wheel and file-drop events and, after a gesture, reads the result back
// from the player or from the panel's own text and areas. Test points are in the panel's design
// units; the helpers turn them into component pixels, so the same numbers serve both sizes at the
// end. Menus are captured instead of shown, and a test answers one by calling the stored callback
// with an item ID. Areas that depend on the player's state are looked up after a repaint.
const juce::File debianFont("/usr/share/sounds/sf2/TimGM6mb.sf2");

// The parameter is the panel's width and height in pixels. Each test gets its own player, panel
// and temporary folder.
class SoundFontPanelTest : public test::PanelTest, public ::testing::WithParamInterface<juce::Point<int>>
{
public:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The random name keeps test processes that run at the same time out of each other's
        // folders.
        dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tq-sf-panel-" + juce::Uuid().toString());
        dir.deleteRecursively();
        dir.createDirectory();
        player = std::make_unique<SoundFontPlayer>();
        player->prepareToPlay(48000.0, 512);
        panel = std::make_unique<BuiltInSoundFontPanel>();
        // Keeps the menu and its callback in the fixture, so no window opens and the test decides
        // when and with which result the menu ends.
        panel->menuLauncher = [this](juce::PopupMenu m, std::function<void(int)> done) {
            menu = std::move(m);
            menuDone = std::move(done);
            ++menus;
        };
        panel->setPlayer(player.get());
        panel->setSize(GetParam().x, GetParam().y);
        paint();
    }
    void TearDown() override
    {
        // The panel goes first because it was given a raw pointer to the player, which the fixture
        // owns.
        panel.reset();
        player.reset();
        dir.deleteRecursively();
        PanelTest::TearDown();
    }
    // Loads through the drop handler, the same path the damaged and special files take, so those
    // tests start with a font that really plays.
    void loadDebianFont()
    {
        if (! debianFont.existsAsFile())
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
        panel->filesDropped({ debianFont.getFullPathName() }, 0, 0);
        ASSERT_TRUE(player->isFontLoaded()) << panel->getErrorText();
        paint();
    }
    juce::Image paint() { return test::paintComponent(*panel); }
    juce::Point<float> at(juce::Point<float> d) const { return panel->toComponent(d); }
    void press(juce::Point<float> d) { panel->mouseDown(test::panelMouse(*panel, at(d))); }
    void drag(juce::Point<float> d) { panel->mouseDrag(test::panelMouse(*panel, at(d))); }
    // The release is at the component's origin, far from the pressed control, so the values
    // checked afterwards must come from the press and the drags.
    void lift() { panel->mouseUp(test::panelMouse(*panel, { 0, 0 })); }
    juce::Point<float> centre(BuiltInSoundFontPanel::Area a) const { return panel->getArea(a).getCentre(); }
    // Hit areas are stored as corner and size in design units, hence the added halves. An unknown
    // id gives the origin.
    juce::Point<float> knob(int id) const
    {
        for (const auto& k : panel->getKnobHits())
            if (k.id == id)
                return { k.x + k.w / 2, k.y + k.h / 2 };
        return {};
    }

    juce::File dir;
    std::unique_ptr<SoundFontPlayer> player;
    std::unique_ptr<BuiltInSoundFontPanel> panel;
    juce::PopupMenu menu;
    std::function<void(int)> menuDone;
    int menus = 0;
};

TEST_P(SoundFontPanelTest, DroppedFontListsItsPresetsAndAClickPicksOne)
{
    loadDebianFont();
    EXPECT_GT(player->getPresetCount(), 100);
    EXPECT_EQ(player->getFontName(), "TimGM6mb");
    EXPECT_TRUE(panel->getErrorText().isEmpty());
    EXPECT_EQ(panel->getVisibleRows(), 23);
    // Rows start at y 65 and are 22 units high: 65 + 88 + 5 = 158 lies in the row from 153 to 175,
    // which is row 4 counted from zero.
    press({ 200, 65 + 22 * 4 + 5 });
    EXPECT_EQ(player->getPresetIndex(), 4);

    // The wheel scrolls by three rows, limited to the last page.
    juce::MouseWheelDetails w {};
    w.deltaY = -1.0f;
    panel->mouseWheelMove(test::panelMouse(*panel, at({ 200, 300 })), w);
    EXPECT_EQ(panel->getListScroll(), 3);
    // The top row now shows preset 3, so a click must add the scroll offset to the row it hits.
    press({ 200, 65 + 5 });
    EXPECT_EQ(player->getPresetIndex(), 3);
    // A hundred notches ask for 300 rows, enough to reach the end of a list of up to 323 presets
    // with 23 visible.
    for (int i = 0; i < 100; ++i)
        panel->mouseWheelMove(test::panelMouse(*panel, at({ 200, 300 })), w);
    EXPECT_EQ(panel->getListScroll(), player->getPresetCount() - 23);
    w.deltaY = 1.0f;
    for (int i = 0; i < 100; ++i)
        panel->mouseWheelMove(test::panelMouse(*panel, at({ 200, 300 })), w);
    EXPECT_EQ(panel->getListScroll(), 0);
}

TEST_P(SoundFontPanelTest, DamagedFontReportsAndKeepsTheOldOne)
{
    loadDebianFont();
    const auto damaged = dir.getChildFile("broken.sf2");
    // The text has RIFF at offset 0 and sfbk at offset 8, so a check of those two tags alone would
    // let it through.
    damaged.replaceWithText("RIFF....sfbkLIST nonsense");
    panel->filesDropped({ damaged.getFullPathName() }, 0, 0);
    EXPECT_EQ(panel->getErrorText(), "Could not load broken.sf2: not a SoundFont 2 file (.sf2; compressed .sf3 is not supported)");
    EXPECT_TRUE(player->isFontLoaded());
    EXPECT_EQ(player->getFontName(), "TimGM6mb");

    // A drop without an .sf2 changes nothing; a drag of one is accepted.
    const auto text = dir.getChildFile("readme.txt");
    text.replaceWithText("x");
    EXPECT_FALSE(panel->isInterestedInFileDrag({ text.getFullPathName() }));
    // One matching name in the list is enough, and the case of the extension does not matter.
    EXPECT_TRUE(panel->isInterestedInFileDrag({ text.getFullPathName(), "/a/B.SF2" }));
    // The extension must end the path; one inside a folder name does not count.
    EXPECT_FALSE(panel->isInterestedInFileDrag({ "C:\\fonts.sf2\\readme" }));
    const auto before = panel->getErrorText();
    panel->filesDropped({ text.getFullPathName() }, 0, 0);
    EXPECT_EQ(panel->getErrorText(), before);

    // The chooser's completion: a folder does nothing; a missing file reports.
    BuiltInSoundFontPanel::handleChosenFile(panel.get(), dir);
    EXPECT_EQ(panel->getErrorText(), before);
    BuiltInSoundFontPanel::handleChosenFile(panel.get(), dir.getChildFile("missing.sf2"));
    EXPECT_EQ(panel->getErrorText(), "Could not load missing.sf2: not found");
}

// What is not a font file says why, named, and the font that plays stays.
TEST_P(SoundFontPanelTest, SpecialFilesSayWhyAndKeepTheFont)
{
    loadDebianFont();
    const auto folder = dir.getChildFile("folder.sf2");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto wrongKind = dir.getChildFile("png.sf2");
    ASSERT_TRUE(test::makeRenamedPicture(dir, "png.sf2") == wrongKind);
    // Every name ends in .sf2, so the name filter lets them all through and the loader has to
    // judge the contents. The devices never reach an end and a pipe without a writer can block, so
    // they must be refused before any read. The 300 MiB file is sparse and takes hardly any disk
    // space.
    const std::pair<juce::File, juce::String> cases[] = {
        { test::makeLinkToZeroDevice(dir, "zero.sf2"), "not a regular file" },
        { test::makeLinkTo(dir, "random.sf2", "/dev/urandom"), "not a regular file" },
        { test::makeNamedPipe(dir, "pipe.sf2"), "not a regular file" },
        { folder, "not a regular file" },
        { test::makeSparseFile(dir, "empty.sf2", 0), "empty file" },
        { test::makeSparseFile(dir, "zeros.sf2", juce::int64(300) << 20), "not a SoundFont 2 file (.sf2; compressed .sf3 is not supported)" },
        { wrongKind, "not a SoundFont 2 file (.sf2; compressed .sf3 is not supported)" },
    };
    // Comparing the pointer shows that the same font object stays in place, which an equal name
    // alone would not prove.
    const auto* font = player->getFont();
    for (const auto& [file, reason] : cases)
    {
        ASSERT_NE(file, juce::File()) << reason;
        SCOPED_TRACE(file.getFileName());
        panel->filesDropped({ file.getFullPathName() }, 0, 0);
        EXPECT_EQ(panel->getErrorText(), "Could not load " + file.getFileName() + ": " + reason);
        EXPECT_EQ(player->getFont(), font);
        EXPECT_EQ(player->getFontName(), "TimGM6mb");
    }
}

TEST_P(SoundFontPanelTest, KnobsPillsAndCrossfadeTrack)
{
    // Level: up 150 units covers the range.
    press(knob(1));
    // 1000 units is far beyond the full travel, so the level must stop at its maximum of 12.
    drag(knob(1) - juce::Point<float>(0, 1000));
    lift();
    EXPECT_FLOAT_EQ(player->getLevel(), 12.0f);
    press(knob(2));
    // 75 units is half of the 150-unit travel.
    drag(knob(2) - juce::Point<float>(0, 75));
    lift();
    EXPECT_NEAR(player->getPressureToVolume(), 0.5f, 1e-5);
    // BEND while automatic switches to manual first.
    ASSERT_TRUE(player->getBendAuto());
    press(knob(3));
    drag(knob(3) - juce::Point<float>(0, 1000));
    lift();
    EXPECT_FALSE(player->getBendAuto());
    EXPECT_DOUBLE_EQ(player->getBendRange(), 96.0);
    paint();
    press(centre(BuiltInSoundFontPanel::autoPill));
    EXPECT_TRUE(player->getBendAuto());

    // The track exists only in crossfade mode.
    paint();
    EXPECT_TRUE(panel->getArea(BuiltInSoundFontPanel::crossfadeTrack).isEmpty());
    press(centre(BuiltInSoundFontPanel::crossfadePill));
    EXPECT_EQ(player->getPitch(), 1);
    paint();
    const auto track = panel->getArea(BuiltInSoundFontPanel::crossfadeTrack);
    ASSERT_FALSE(track.isEmpty());
    // The press alone sets the value: the middle of a track from 50 to 300 ms is 175.
    press({ track.getCentreX(), track.getY() - 8 });  // the track is grown for the press
    EXPECT_NEAR(player->getCrossfadeMs(), 175.0f, 0.5f);
    // Once the track is held only x matters: y is far off it, and 100 units past the right end
    // still gives the maximum.
    drag({ track.getRight() + 100, 0 });
    lift();
    EXPECT_FLOAT_EQ(player->getCrossfadeMs(), 300.0f);
    press(centre(BuiltInSoundFontPanel::frettedPill));
    EXPECT_EQ(player->getBendsMode(), 2);
    press(centre(BuiltInSoundFontPanel::resamplePill));
    EXPECT_EQ(player->getPitch(), 0);
}

TEST_P(SoundFontPanelTest, SettingsMenuResetsAndUnloads)
{
    press(centre(BuiltInSoundFontPanel::settingsButton));
    ASSERT_EQ(menus, 1);
    juce::PopupMenu::MenuItemIterator it(menu);
    // Starts as true so that the check also fails when the menu has no item 2.
    bool unloadEnabled = true;
    while (it.next())
        if (it.getItem().itemID == 2)
            unloadEnabled = it.getItem().isEnabled;
    EXPECT_FALSE(unloadEnabled);  // no font yet

    loadDebianFont();
    player->setLevel(-10.0f);
    player->setBendAuto(false);
    player->setBendRange(24.0);
    player->setBendsMode(1);
    // Still the callback of the menu opened before the font was loaded; it acts on the player as
    // it is now. Item 1 resets the level, automatic bend and bends mode but leaves the bend range
    // at 24.
    menuDone(1);
    EXPECT_FLOAT_EQ(player->getLevel(), 0.0f);
    EXPECT_TRUE(player->getBendAuto());
    EXPECT_DOUBLE_EQ(player->getBendRange(), 24.0);
    EXPECT_EQ(player->getBendsMode(), 0);
    menuDone(2);
    EXPECT_FALSE(player->isFontLoaded());

    // The timer frees retired fonts once two blocks have started, unless an export holds the player.
    ASSERT_GE(player->retiredCount(), 1u);
    player->offlineRenderBusy = 1;
    // No audio runs here, so two manual steps stand in for two started blocks.
    player->advanceRenderCounter();
    player->advanceRenderCounter();
    panel->timerCallback();
    EXPECT_GE(player->retiredCount(), 1u);
    player->offlineRenderBusy = 0;
    // No further block has started since the last call, so the busy flag alone was holding the
    // fonts back.
    panel->timerCallback();
    EXPECT_EQ(player->retiredCount(), 0u);
}

TEST_P(SoundFontPanelTest, TabsDropHighlightAndEmptyPlayer)
{
    int selected = -1;
    panel->onSelectInstrument = [&](int t) { selected = t; };
    press(centre(BuiltInSoundFontPanel::tab2));
    // The panel's own tab does not report a selection, so the initial -1 remains.
    EXPECT_EQ(selected, -1);
    press(centre(BuiltInSoundFontPanel::tab1));
    EXPECT_EQ(selected, 1);

    for (bool light : { false, true })
    {
        if (! test::selectSkinOfLightness(light))
            continue;
        panel->fileDragEnter({ "a.sf2" }, 0, 0);
        auto hover = paint();
        panel->fileDragExit({});
        auto plain = paint();
        const auto edge = at({ 10.5f, 300 });
        // Only a difference is checked, since the colours depend on the skin.
        EXPECT_NE(hover.getPixelAt(int(edge.x), int(edge.y)), plain.getPixelAt(int(edge.x), int(edge.y)));
    }

    panel->setPlayer(nullptr);
    press(centre(BuiltInSoundFontPanel::tab0));
    EXPECT_EQ(selected, 0);
    // The error stays empty whether or not the font is installed, because a missing file is not
    // reported either.
    panel->loadSoundFontFile(debianFont);  // without a player: nothing
    EXPECT_TRUE(panel->getErrorText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SoundFontPanelTest,
                         ::testing::Values(juce::Point<int>(960, 600), juce::Point<int>(700, 900)));

}  // namespace
}  // namespace tq
