// Colours, new-note defaults and the small helper operations of the roll.

#include "RollFixture.h"
#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "ui/RollColours.h"

namespace tq::test
{
namespace
{

// Saves the shared theme's skins, current index and grid tone, and puts them back when the test's
// scope ends. The tests below edit the theme in place, so without the guard their colours would
// leak into later tests.
class ThemeGuard
{
public:
    ThemeGuard() : saved (getTheme().skins), current (getTheme().current), tone (getTheme().gridTone) {}
    // Runs on an early return from a failed ASSERT as well, so the theme is restored on that path
    // too.
    ~ThemeGuard()
    {
        getTheme().skins = saved;
        getTheme().current = current;
        getTheme().gridTone = tone;
    }

private:
    std::vector<Skin> saved;
    int current;
    float tone;
};

// Without a top colour the note colour is lightened: black goes from 0 to 42 (0x2A) in each
// channel. Once noteTop is set it is used unchanged.
TEST (RollColours, DefaultNoteColourLightensTheNote)
{
    Skin s;
    s.note = 0xFF000000;
    EXPECT_EQ (skinNoteColour (s).getARGB(), 0xFF2A2A2Au);
    s.noteTop = 0xFF123456;
    EXPECT_EQ (skinNoteColour (s).getARGB(), 0xFF123456u);
}

// The shade moves towards the opposite end: a light background gets darker, a dark one lighter.
// The factor is about 1 / 1.18, the result is cut to a whole number (203.4 to 0xCB), and the alpha
// of 0x80 is kept.
TEST (RollColours, ShadesFollowTheSkinBrightness)
{
    ThemeGuard guard;
    auto& theme = getTheme();
    // A reference into the theme, not a copy, so changing the background here is what
    // getPanelShade() sees.
    auto& skin = theme.skins[static_cast<size_t> (theme.current)];
    skin.background = 0x80F0F0F0;
    EXPECT_EQ (getPanelShade (theme).getARGB(), 0x80CBCBCBu);  // 240 x 0.8474576 = 203.4
    skin.background = 0x80202020;
    EXPECT_EQ (getPanelShade (theme).getARGB(), 0x80424242u);  // 255 - 223 x 0.8474576 = 66.0
}

// A tone as small as 0.0005 leaves the colour untouched. The sign picks the direction: 1 goes all
// the way to white, -1 all the way to black, with alpha unchanged.
TEST (RollColours, LabelTintNeedsAMeaningfulValue)
{
    ThemeGuard guard;
    auto& theme = getTheme();
    const juce::Colour c (0xFF406080);
    theme.gridTone = 0.0005f;
    EXPECT_EQ (applyLabelTint (theme, c), c);
    theme.gridTone = 1.0f;
    EXPECT_EQ (applyLabelTint (theme, c).getARGB(), 0xFFFFFFFFu);
    theme.gridTone = -1.0f;
    EXPECT_EQ (applyLabelTint (theme, c).getARGB(), 0xFF000000u);
}

TEST (RollColours, CustomSkinEdits)
{
    ThemeGuard guard;
    auto& theme = getTheme();
    // The custom skin is the last one in the list, and both editing functions write to it
    // whichever skin is current.
    auto& custom = theme.skins.back();
    // Zero marks the lane background as not set, so it is derived from the main background.
    custom.laneBg = 0;
    const auto before = custom.accent;
    setCustomColour (theme, 15, 0xFF00FF00);
    EXPECT_EQ (custom.accent, before);

    // Taken before the edit, because the derived shade depends on the background that is about to
    // change. Setting colour 0 first stores this old shade in laneBg, so the lanes keep their look
    // when the background changes.
    const auto shaded = custom.getShadedBackground().getARGB();
    setCustomColour (theme, 0, 0xFF101010);
    EXPECT_EQ (custom.laneBg, shaded);
    EXPECT_EQ (custom.background, 0xFF101010u);

    // Copying another skin takes over its colours, but the custom skin must keep its own name.
    const auto name = custom.name;
    copySkinToCustom (theme, 1);
    EXPECT_EQ (custom.accent, theme.skins[1].accent);
    EXPECT_EQ (custom.name, name);
}

// The images are cached against the accent colour. The return value tells whether a rebuild
// happened, and the build count confirms that an unchanged accent costs nothing.
TEST_F (RollTest, ResizeCursorsAreRebuiltOnlyWhenTheAccentChanges)
{
    ThemeGuard guard;
    // Only the images: platform cursors are not created headless.
    EXPECT_TRUE (roll->ensureThemedCursorImages());
    EXPECT_FALSE (roll->ensureThemedCursorImages());
    EXPECT_EQ (roll->getCursorBuildCount(), 1);
    // Flipping the lowest bit of red, green and blue guarantees a different accent whatever the
    // skin holds, and leaves alpha alone.
    getTheme().skins[static_cast<size_t> (getTheme().current)].accent ^= 0x00010101;
    EXPECT_TRUE (roll->ensureThemedCursorImages());
    EXPECT_FALSE (roll->ensureThemedCursorImages());
    EXPECT_EQ (roll->getCursorBuildCount(), 2);

    // The right-half image carries the accent, the plain one does not.
    const auto right = roll->themedCursorImages[1].getPixelAt (36, 24);
    const auto plain = roll->themedCursorImages[0].getPixelAt (36, 24);
    EXPECT_EQ (plain.getARGB(), 0xFFCBD5E1u);
    EXPECT_NE (right.getARGB(), plain.getARGB());
}

// In the initial defaults mode a new note starts with the last pressure used. In mode 1 pressure
// is full and pan comes from manualPan.
TEST_F (RollTest, NewNotesGetFlatExpressionFromTheDefaultsMode)
{
    const int id = seq.addNote (60, 0.0, 1.0);
    roll->lastPressure = 0.3;
    roll->setFlatExpressionCurves (id);
    // cached() reads the roll's copy of the notes, so a change to the sequence must be followed by
    // a refresh before it is checked.
    roll->refreshNoteCache();
    auto n = cached (id);
    ASSERT_EQ (n.PressP.size(), 2u);
    EXPECT_DOUBLE_EQ (n.PressP[0].v, 0.3);
    EXPECT_DOUBLE_EQ (n.PressP[1].t, 1.0);
    EXPECT_DOUBLE_EQ (n.SlideP[1].v, 0.5);

    roll->mpeDefaultsMode = 1;
    roll->manualPan = 0.9;
    // The second call on the same note must replace the earlier points: index 0 now has to hold
    // 1.0 instead of 0.3.
    roll->setFlatExpressionCurves (id);
    roll->refreshNoteCache();
    n = cached (id);
    EXPECT_DOUBLE_EQ (n.PressP[0].v, 1.0);
    EXPECT_DOUBLE_EQ (n.PanP[0].v, 0.9);
}

TEST_F (RollTest, BrushDesignAndRowColours)
{
    const int id = seq.addNote (62, 0.0, 1.0);
    // The channel is set before the brush is applied, to check that the design changes the colours
    // without losing the note's output channel.
    seq.setNoteOutputChannel (id, 5);
    roll->applyBrushDesignToNote (id);
    roll->refreshNoteCache();
    auto n = cached (id);
    EXPECT_EQ (n.och, 5);
    EXPECT_TRUE (n.desDef);
    EXPECT_EQ (n.colA, getTheme().getCurrentSkin().note);

    roll->applyRowColourToNote (id, 62);  // no settings for the row
    roll->refreshNoteCache();
    // The cache was refreshed but n is an earlier copy, so this compares the colour before and
    // after: a row without settings must not recolour the note.
    EXPECT_EQ (cached (id).colA, n.colA);
    roll->customNoteSettings[62] = { "Kick", true, 0xFF112233 };
    roll->applyRowColourToNote (id, 62);
    roll->refreshNoteCache();
    EXPECT_EQ (cached (id).colB, 0xFF112233u);
}

// A pressed segment is stored as note id and index of its first point, so { 5, 2 } covers points 2
// and 3 of note 5. Points in selectedPoints count in addition to it.
TEST_F (RollTest, PressedSegmentEndsCountAsSelected)
{
    roll->pressedSegment = { 5, 2 };
    EXPECT_TRUE (roll->isPointInSelection (5, 2));
    EXPECT_TRUE (roll->isPointInSelection (5, 3));
    EXPECT_FALSE (roll->isPointInSelection (5, 4));
    EXPECT_FALSE (roll->isPointInSelection (6, 2));
    roll->selectedPoints.insert ({ 6, 2 });
    EXPECT_TRUE (roll->isPointInSelection (6, 2));
}

TEST_F (RollTest, StampAuditionKeyDefaultsToShiftSpace)
{
    AppSettings::getInstance().stampAuditionKey = {};
    EXPECT_EQ (roll->getStampAuditionKey(), juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0));
    AppSettings::getInstance().stampAuditionKey = "ctrl + B";
    EXPECT_EQ (roll->getStampAuditionKey().getModifiers(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
}

TEST_F (RollTest, HelperOperations)
{
    const int id = seq.addNote (120, 0.0, 1.0);
    roll->refreshNoteCache();
    // The shift is limited so that the pitch stays within 0..127: 120 + 7 = 127 upwards and 120 -
    // 120 = 0 downwards. For an unknown note id there is no pitch to limit against, and the shift
    // passes through unchanged.
    EXPECT_DOUBLE_EQ (roll->clampTransposeForNote (id, 10.0), 7.0);
    EXPECT_DOUBLE_EQ (roll->clampTransposeForNote (id, -130.0), -120.0);
    EXPECT_DOUBLE_EQ (roll->clampTransposeForNote (id + 1, 50.0), 50.0);

    roll->statesPanelOpen = true;
    roll->statesPanelRect = { 100.0f, 100.0f, 50.0f, 50.0f };
    EXPECT_TRUE (roll->isPointInOpenPanel (100.0f, 100.0f));
    // The right edge is exclusive: the panel spans 100 to 150, so x = 100 is inside and x = 150 is
    // not.
    EXPECT_FALSE (roll->isPointInOpenPanel (150.0f, 120.0f));
    roll->helpStripOpen = true;
    // This point lies well inside the panel rectangle, yet the open help strip makes the panel
    // test fail.
    EXPECT_FALSE (roll->isPointInOpenPanel (120.0f, 120.0f));

    EXPECT_FLOAT_EQ (brushDetailToTolerance (0.0f), 0.02f);
    // The tolerance grows with the square of the detail: 0.02 + 1.98 x 0.25 = 0.515. Values
    // outside 0..1 are limited first, so 3 gives 2.0 and -1 gives 0.02.
    EXPECT_FLOAT_EQ (brushDetailToTolerance (0.5f), 0.515f);
    EXPECT_FLOAT_EQ (brushDetailToTolerance (3.0f), 2.0f);
    EXPECT_FLOAT_EQ (brushDetailToTolerance (-1.0f), 0.02f);

    EXPECT_NEAR (mapLevelCurve (0.5, -90.0, 1.0, 2.0), 0.5, 1.0e-12);
    EXPECT_DOUBLE_EQ (mapLevelCurve (0.1, -90.0, 1.0, 1.0), 0.0);

    CCPoint p { 0.0, 0.8 };
    p.hiy = -1.0;
    p.hoy = 0.5;
    // Handle heights are offsets from the point's value and are cut so that the handle stays
    // within 0..1. From 0.8, an offset of -1.0 becomes -0.8 and 0.5 becomes 0.2.
    clampBezierHandles (p);
    EXPECT_DOUBLE_EQ (p.hiy, -0.8);
    EXPECT_NEAR (p.hoy, 0.2, 1.0e-12);
}

TEST (RollServices, ChopRhythmTiling)
{
    using Slices = std::vector<std::pair<double, double>>;
    const Slices pairs { { 0.0, 1.0 }, { 2.0, 3.0 } };
    // The 4-beat pattern repeats from beat 8 over a span of 6 beats. The slice that would begin at
    // beat 14 falls on the end of the span and is left out.
    EXPECT_EQ (tileChopRhythm (4.0, pairs, 0.0, 8.0, 6.0), (Slices { { 8.0, 9.0 }, { 10.0, 11.0 }, { 12.0, 13.0 } }));
    // A gap of 100 would shrink the slice to nothing, so a minimum length of 0.01 beats remains.
    // The second slice starts at beat 2, exactly where the span ends, and is dropped.
    const auto gapped = tileChopRhythm (4.0, pairs, 100.0, 0.0, 2.0);
    ASSERT_EQ (gapped.size(), 1u);
    EXPECT_NEAR (gapped[0].second - gapped[0].first, 0.01, 1.0e-12);
    // A pattern this short yields no slices instead of a huge number of repeats.
    EXPECT_TRUE (tileChopRhythm (0.0005, pairs, 0.0, 0.0, 4.0).empty());
    EXPECT_TRUE (tileChopRhythm (4.0, {}, 0.0, 0.0, 4.0).empty());
}

TEST_F (RollTest, RowsOutsideTheGrid)
{
    // Negative scrolling leaves space above the top row, so a point half a pixel above note 127
    // can be tested. The bottom edge of note 0 itself already counts as outside.
    roll->scrollRows = -2.0f;
    EXPECT_TRUE (roll->isOutsideNoteRows (roll->noteNumberToY (127) - 0.5f));
    EXPECT_FALSE (roll->isOutsideNoteRows (roll->noteNumberToY (127) + 0.5f));
    roll->scrollRows = 120.0f;
    EXPECT_TRUE (roll->isOutsideNoteRows (roll->noteNumberToY (0) + roll->getRowHeight()));
    EXPECT_FALSE (roll->isOutsideNoteRows (roll->noteNumberToY (0) + roll->getRowHeight() - 0.5f));
}

TEST_F (RollTest, LoopEndMarkerPosition)
{
    roll->loopMarkerGhosted = true;
    roll->loopEndManual = true;
    roll->loopEndBeat = 0.0;
    // A manual end at beat 0 does not put the marker there; it falls back to beat 16. The 16 in
    // the second check is different: it is pixels to the right of the wrap start.
    EXPECT_FLOAT_EQ (roll->getLoopEndX(), roll->beatToX (16.0));
    roll->loopEndManual = false;
    roll->loopWrapStart = 2.0;
    EXPECT_FLOAT_EQ (roll->getLoopEndX(), roll->beatToX (2.0) + 16.0f);
}

TEST_F (RollTest, StrokeSelectsTheNotesItCrosses)
{
    const int a = seq.addNote (72, 0.0, 1.0);
    const int b = seq.addNote (72, 4.0, 1.0);
    seq.addNote (80, 2.0, 1.0);
    roll->refreshNoteCache();
    roll->scrollRows = 55.0f;
    const float y = roll->pitchToY (72.0) + 5.0f;
    roll->selectNotesAlongStroke (roll->beatToX (0.5), y);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> ({ a }));
    // The second stroke adds to the selection instead of replacing it, and the note at pitch 80
    // stays unselected because the stroke runs along pitch 72.
    roll->selectNotesAlongStroke (roll->beatToX (4.5), y);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> ({ a, b }));
}

TEST_F (RollTest, EditModeSavesTheView)
{
    roll->viewStartBeat = 3.0f;
    roll->scrollRows = 40.0f;
    // Entering the mode must store the scroll position set above and stop the view from following
    // playback.
    roll->setEditLane (12);
    EXPECT_EQ (roll->editMode, 12);
    EXPECT_TRUE (roll->editModeNoFollow);
    EXPECT_FLOAT_EQ (roll->editModeSavedStart, 3.0f);
    EXPECT_FLOAT_EQ (roll->editModeSavedRows, 40.0f);
    roll->clearEditLane();
    EXPECT_EQ (roll->editMode, 0);
}

TEST_F (RollTest, EditScopePublishesOnce)
{
    const auto before = seq.getRevision();
    {
        // While the scope is alive, edits leave the revision unchanged. Its end publishes them
        // together, so two added notes raise the revision by one, not two.
        SequenceEditScope scope (seq);
        seq.addNote (60, 0.0, 1.0);
        seq.addNote (62, 1.0, 1.0);
        EXPECT_EQ (seq.getRevision(), before);
    }
    EXPECT_EQ (seq.getRevision(), before + 1);
}

TEST (RollSettings, UiScaleReportAndColourMaps)
{
    // A separate settings object with its own file path, so the values set here do not touch the
    // shared instance.
    AppSettings s (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-roll-unused.json"),
                   getToolRegistry());
    s.pluginContext = true;
    s.uiScalePlugin = -1;
    s.uiScaleChosen = true;
    s.uiScale = 150;
    s.uiScaleFit = 125;
    s.uiScaleDefault = 110;
    // In a plugin with a chosen scale the report gives the fitted 125, not the chosen 150. Once
    // nothing is chosen, it gives the default of 110.
    EXPECT_TRUE (s.describeUiScale().startsWith ("ui_scale 125 | plugin_context 1 | uiScale 150 chosen 1"));
    s.uiScaleChosen = false;
    EXPECT_EQ (s.describeUiScale(), "ui_scale 110 | plugin_context 1 | uiScale 150 chosen 0 | uiScalePlugin -1 | fit 125 default 110");
    // Indices outside the list still return a valid map name, at both ends.
    EXPECT_EQ (getColourMapName (-3), "Inferno");
    EXPECT_EQ (getColourMapName (9), "Green");
    EXPECT_EQ (getColourMapName (2), "Viridis");
}

TEST (RollSettings, RegistryEditsOfTheKeyEditor)
{
    ToolRegistry r;
    const auto before = r.bindings;
    r.clearBinding (999);
    // An unknown id must be ignored; a lookup that inserted a new entry would change the size.
    EXPECT_EQ (r.bindings.size(), before.size());
    EXPECT_EQ (r.getBindingName (toolPencil), "Pencil");
    EXPECT_EQ (r.getBindingName (999), "");
    r.clearBinding (toolPencil);
    // Clearing keeps the entry and sets its key to 0, which makes it differ from the default until
    // the reset restores it.
    EXPECT_EQ (r.bindings[toolPencil].key, 0);
    EXPECT_FALSE (r.isDefaultBinding (toolPencil));
    r.setModifierKind (highlightSelect, modifierShift);
    EXPECT_EQ (r.modifierActions[highlightSelect].modifier, modifierShift);
    // The reset covers both tables, key bindings and modifier actions; highlightSelect goes back
    // to Ctrl.
    r.resetToDefaults();
    EXPECT_TRUE (r.isDefaultBinding (toolPencil));
    EXPECT_EQ (r.modifierActions[highlightSelect].modifier, modifierCtrl);
}

} // namespace
} // namespace tq::test
