// The shortcut sheet and its key-binding editor painted into an image at two skins and two
// UI scales: the rows kept by the filters, the stored button rectangles, chip colours per
// binding state and the conflict rows of the modifier tab.

#include "pianoroll/core/RollSkinScaleFixture.h"
#include "app/ToolRegistry.h"

namespace tq::test
{
namespace
{

TEST (RollShortcutRows, FilterByCategoryAndSearchText)
{
    const ToolRegistry registry;
    const auto rows = buildShortcutRows (registry);
    ASSERT_EQ (rows.size(), 96u);
    struct Case { int category; const char* search; size_t kept; };
    // A search looks in every category; "arrow" finds the rows of the arrow keys.
    const Case cases[] = {
        { 0, "", 96 }, { 1, "", 11 }, { 2, "", 31 }, { 7, "", 4 }, { 0, "CTRL", 20 }, { 3, "ctrl", 20 }, { 0, "zzz", 0 },
        { 1, "arrow", 7 }, { 0, "ARROWS", 0 }, { 5, "left/right", 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (filterShortcutRows (rows, c.category, c.search).size(), c.kept) << c.category << " " << c.search;
    EXPECT_EQ (rows[0].key, "V/M");
    EXPECT_EQ (rows[8].key, "//?");
    EXPECT_EQ (rows[16].key, "Hold X+Drag");
    EXPECT_EQ (rows[67].key, "Ctrl+RClick+Drag");
}

TEST (RollShortcutRows, KeyTextsFollowTheBindings)
{
    ToolRegistry registry;
    registry.setKey (holdErase, 'q');
    registry.setModifierKind (highlightSelect, modifierShift);
    const auto rows = buildShortcutRows (registry);
    EXPECT_EQ (rows[16].key, "Hold Q+Drag");
    EXPECT_EQ (rows[67].key, "Shift+RClick+Drag");
}

class RollShortcutOverlayTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        // The scale under test is the stand-alone one, whatever an earlier test left behind.
        savedPluginContext = AppSettings::getInstance().pluginContext;
        AppSettings::getInstance().pluginContext = false;
        getToolRegistry().resetToDefaults();
        roll->shortcutOverlayOpen = true;
        roll->setSize (1046, 1000);  // tall enough for the first key-editor rows at scale 2
        s = static_cast<float> (GetParam().scalePercent) / 100.0f;
        w = std::min (780.0f * s, roll->getWidth() - 40.0f);
        h = std::min (720.0f * s, roll->getHeight() - 40.0f);
        x = (roll->getWidth() - w) / 2.0f;
        y = (roll->getHeight() - h) / 2.0f;
        L = x + 20.0f * s;
    }

    void TearDown() override
    {
        getToolRegistry().resetToDefaults();
        AppSettings::getInstance().pluginContext = savedPluginContext;
        RollSkinScaleTest::TearDown();
    }

    bool savedPluginContext = false;

    juce::Colour at (const juce::Image& img, float px, float py) { return pixelAt (img, px, py); }

    // A point inside the left end of a key-editor chip (slot 0 primary, 1 alternate) of the
    // action at `row`, clear of its text.
    juce::Point<float> chipPoint (int row, int slot) const
    {
        return { L + 10.0f * s + static_cast<float> (slot) * 50.0f * s + 3.0f * s, y + 106.0f * s + 38.0f * s * row + 19.0f * s };
    }

    float s = 1.0f, w = 0.0f, h = 0.0f, x = 0.0f, y = 0.0f, L = 0.0f;
};

TEST_P (RollShortcutOverlayTest, ListViewKeepsFilteredRowsAndStoresItsButtons)
{
    auto img = paintSlot (PaintSlot::shortcutOverlay);
    auto& sheet = roll->shortcutSheet;
    EXPECT_EQ (sheet.keptRowCount, 96);
    const float footer = y + h - 52.0f * s;
    EXPECT_EQ (sheet.closeRect, juce::Rectangle<float> (x + w - 116.0f * s, footer, 96.0f * s, 36.0f * s));
    EXPECT_EQ (sheet.customizeRect, juce::Rectangle<float> (x + w - 316.0f * s, footer, 190.0f * s, 36.0f * s));
    EXPECT_TRUE (sheet.doneRect.isEmpty());
    EXPECT_FALSE (roll->shortcutScrollbar.thumb.isEmpty());
    // Outside the card the roll is darkened; the card is its dark gradient.
    EXPECT_EQ (at (img, 5.0f, 5.0f), juce::Colour (0xcc000000));
    EXPECT_LT (at (img, x + w / 2.0f, y + h - 60.0f * s).getBrightness(), 0.2f);

    sheet.searchText = "zzz";
    paintSlot (PaintSlot::shortcutOverlay);
    EXPECT_EQ (sheet.keptRowCount, 0);
    EXPECT_TRUE (roll->shortcutScrollbar.thumb.isEmpty());
    sheet.searchText = "ctrl";
    sheet.category = 3;
    paintSlot (PaintSlot::shortcutOverlay);
    EXPECT_EQ (sheet.keptRowCount, 20);
}

// Typed into the sheet on the Tools tab: "arrow" finds the keys that move notes and points in
// every tab; Ctrl+A selects the search text, which the next letter replaces and Backspace clears.
TEST_P (RollShortcutOverlayTest, TheSearchLooksInEveryTabAndCtrlASelectsItsText)
{
    auto& sheet = roll->shortcutSheet;
    sheet.category = 1;
    const auto type = [this] (const juce::String& text)
    {
        for (const auto c : text)
            roll->keyPressed (juce::KeyPress (static_cast<int> (c), {}, c));
    };
    type ("arrow");
    paintSlot (PaintSlot::shortcutOverlay);
    EXPECT_EQ (sheet.searchText, "arrow");
    EXPECT_EQ (sheet.keptRowCount, 7);
    const auto kept = filterShortcutRows (buildShortcutRows (getToolRegistry()), sheet.category, sheet.searchText);
    const auto names = [&kept] (const char* key)
    { return std::any_of (kept.begin(), kept.end(), [key] (const ShortcutRow& r) { return r.key == key; }); };
    for (const auto* key : { "Shift+Up/Down", "Ctrl+Up/Down", "Left/Right", "Shift+Left/Right" })
        EXPECT_TRUE (names (key)) << key;

    const juce::KeyPress ctrlA ('a', juce::ModifierKeys::commandModifier, 'a');
    roll->keyPressed (ctrlA);
    EXPECT_TRUE (sheet.searchTextSelected);
    EXPECT_EQ (sheet.searchText, "arrow") << "Ctrl+A types nothing";
    type ("u");
    EXPECT_EQ (sheet.searchText, "u");
    type ("ndo");
    roll->keyPressed (ctrlA);
    roll->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (sheet.searchText.isEmpty());
    EXPECT_TRUE (roll->shortcutOverlayOpen);
}

TEST_P (RollShortcutOverlayTest, AnActionWithoutAKeySaysNone)
{
    // The Perform tool has no key by default: its chip reads "none", not an empty cap.
    auto& sheet = roll->shortcutSheet;
    sheet.searchText = "Perform tool";
    const auto img = paintSlot (PaintSlot::shortcutOverlay);
    ASSERT_EQ (sheet.keptRowCount, 1);
    const float top = y + 130.0f * s;
    // Inside where an empty cap's outline would be (L + 10 s to L + 26 s): letters.
    int ink = 0;
    for (float px = L + 13.0f * s; px < L + 24.0f * s; px += 1.0f)
        for (float py = top + 10.0f * s; py < top + 22.0f * s; py += 1.0f)
            if (at (img, px, py).getBrightness() > 0.3f)
                ++ink;
    EXPECT_GT (ink, 5) << "no text in the chip";
}

TEST_P (RollShortcutOverlayTest, KeyEditorChipsShowEachBindingState)
{
    auto& registry = getToolRegistry();
    auto& sheet = roll->shortcutSheet;
    sheet.keyEditorOpen = true;
    registry.setKey (toolSelect, 'q');  // changed binding (row 3)
    sheet.captureActive = true;          // capturing Cut's alternate slot (row 4)
    sheet.captureAction = toolCut;
    sheet.captureAlternate = true;
    const auto img = paintSlot (PaintSlot::shortcutOverlay);

    EXPECT_TRUE (sheet.customizeRect.isEmpty());
    EXPECT_EQ (sheet.doneRect, juce::Rectangle<float> (x + w - 100.0f * s, y + h - 50.0f * s, 80.0f * s, 36.0f * s));
    EXPECT_EQ (sheet.resetDefaultsRect, juce::Rectangle<float> (x + w - 250.0f * s, y + h - 50.0f * s, 140.0f * s, 36.0f * s));

    const auto p = [this] (int row, int slot) { return chipPoint (row, slot); };
    EXPECT_EQ (at (img, p (0, 0).x, p (0, 0).y), juce::Colour (0xff334155));  // Pencil: default
    EXPECT_EQ (at (img, p (0, 1).x, p (0, 1).y), juce::Colour (0xff334155));  // its alt key, default
    EXPECT_EQ (at (img, p (3, 0).x, p (3, 0).y), juce::Colour (0xff2563eb));  // Select: changed
    EXPECT_EQ (at (img, p (4, 1).x, p (4, 1).y), getTheme().getAccentColour());  // capturing
    const auto none = at (img, p (2, 0).x, p (2, 0).y);  // Perform has no key: red "none" chip
    EXPECT_GT (none.getRed(), none.getGreen() + 30);
    const auto plus = at (img, p (2, 1).x, p (2, 1).y);  // no alt key: faint "+" chip
    EXPECT_LT (std::abs (plus.getRed() - plus.getBlue()), 30);
}

TEST_P (RollShortcutOverlayTest, ModifierConflictRowsAndTheDisabledDoneButton)
{
    auto& registry = getToolRegistry();
    auto& sheet = roll->shortcutSheet;
    sheet.keyEditorOpen = true;
    sheet.keyEditorTab = 1;
    const auto chip = [this] (int i) { return juce::Point<float> (L + 14.0f * s, y + 138.0f * s + 48.0f * s * i + 24.0f * s); };
    const auto done = [&sheet] { return sheet.doneRect.getCentre().translated (0.0f, sheet.doneRect.getHeight() * 0.3f); };

    auto img = paintSlot (PaintSlot::shortcutOverlay);
    EXPECT_EQ (at (img, chip (0).x, chip (0).y), juce::Colour (0xff334155));
    EXPECT_TRUE (roll->shortcutScrollbar.thumb.isEmpty());
    const auto enabledDone = at (img, done().x, done().y);

    registry.setModifierKind (addPitchPoints, modifierShift);
    img = paintSlot (PaintSlot::shortcutOverlay);
    EXPECT_EQ (at (img, chip (1).x, chip (1).y), juce::Colour (0xff2563eb));  // changed, no conflict

    registry.setModifierKind (highlightSelect, modifierShift);
    sheet.statusText = "hidden by the conflict message";
    img = paintSlot (PaintSlot::shortcutOverlay);
    EXPECT_EQ (at (img, chip (0).x, chip (0).y), juce::Colour (0xffdc2626));
    EXPECT_EQ (at (img, chip (1).x, chip (1).y), juce::Colour (0xffdc2626));
    const auto disabledDone = at (img, done().x, done().y);
    EXPECT_NE (disabledDone, enabledDone);
    EXPECT_LT (disabledDone.getBrightness(), 0.15f);
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollShortcutOverlayTest, RollSkinScaleTest::skinsAndScales(),
                          RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
