// The chord palette drawn into an image at three UI scales: the drawn pills carry the state,
// and a press at each pill's centre changes exactly its own member.

#include "pianoroll/stamps/ChordPalette.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Holds everything a palette needs without a real roll. Tests change sel or c directly and ask for
// a new layout, which reflects the change because nothing is cached between calls.
struct PaletteFixture
{
    RollChordSelection sel;
    ChordFamily custom;
    // Built from sel and custom, so it must be declared after them: members are initialised in
    // declaration order.
    ChordVoicing v { sel, custom, {} };
    ChordPaletteContext c;

    explicit PaletteFixture (float s)
    {
        c.s = s;
        // The roll size matches the image in paint(), so layout coordinates can be used directly
        // as pixel positions. The side area starts at the grid top and ends at the roll's bottom,
        // 40 + 960 = 1000.
        c.rollWidth = 1400.0f;
        c.rollHeight = 1000.0f;
        c.gridTop = 40.0f;
        c.sideArea = { 0.0f, 40.0f, 1400.0f, 960.0f };
        c.keyText = "Shift+Space";
        c.accent = juce::Colour (0xff3b82f6);
    }

    ChordPaletteLayout layout() const { return layoutChordPalette (v, c); }

    juce::Image paint() const
    {
        juce::Image image (juce::Image::ARGB, 1400, 1000, true);
        juce::Graphics g (image);
        paintChordPalette (g, layout(), c);
        return image;
    }

    // Gives a default pill when the layout has no match. Its rectangle is empty, so a caller that
    // needs the pill to exist should check that first.
    PalettePill pill (PaletteControl control, int value) const
    {
        // Looping over a member of the returned layout keeps the whole temporary alive until the
        // loop ends.
        for (const auto& p : layout().pills)
            if (p.control == control && p.value == value)
                return p;
        return {};
    }
};

// Presses at the centre of the pill as drawn; the selection is compared member by member.
void press (PaletteFixture& f, PaletteControl control, int value)
{
    // The layout is kept in a local because target points into its pills; a second call to
    // layout() would return other objects.
    const auto l = f.layout();
    const PalettePill* target = nullptr;
    for (const auto& p : l.pills)
        if (p.control == control && p.value == value)
            target = &p;
    // A failed assertion here leaves only this helper, and the calling test carries on.
    ASSERT_NE (target, nullptr) << static_cast<int> (control) << " " << value;
    int hitValue = -1;
    // The press goes through hit testing instead of using the pill's own control, so a pill that
    // is drawn in one place but hit as something else is caught.
    const auto hit = l.controlAt (target->r.getCentre(), &hitValue);
    ASSERT_EQ (hit, control);
    ASSERT_EQ (hitValue, value);
    applyPaletteControl (f.v, l, hit, hitValue, target->r.getCentreX());
}

// Copies the excepted members from y into x and then compares the rest. If chordIndex went from 2
// to 7 and is excepted, x takes the 7 and the two match. A member added to RollChordSelection must
// be added to the comparison as well, or a change to it goes unseen.
bool sameExcept (const RollChordSelection& a, const RollChordSelection& b, const std::vector<int RollChordSelection::*>& ints,
                 const std::vector<bool RollChordSelection::*>& bools)
{
    auto x = a, y = b;
    for (auto m : ints)
        x.*m = y.*m;
    for (auto m : bools)
        x.*m = y.*m;
    return x.chordFamilyIndex == y.chordFamilyIndex && x.chordIndex == y.chordIndex && x.chordInversion == y.chordInversion
           && x.chordBassEnabled == y.chordBassEnabled && x.chordBassBelow == y.chordBassBelow
           && x.chordArpEnabled == y.chordArpEnabled && x.chordArpIncludesBass == y.chordArpIncludesBass
           && x.chordArpRateIndex == y.chordArpRateIndex && x.chordArpRateType == y.chordArpRateType
           && x.chordArpPattern == y.chordArpPattern && x.chordArpOctaves == y.chordArpOctaves
           && x.chordArpGate == y.chordArpGate && x.chordSelectionChanged == y.chordSelectionChanged
           && x.chordPreviewEnabled == y.chordPreviewEnabled;
}

class PaletteAtScale : public ::testing::TestWithParam<float>
{
};

TEST_P (PaletteAtScale, PressesAtDrawnPillCentresChangeOnlyTheirMember)
{
    PaletteFixture f (GetParam());
    // The arpeggio and bass rows are needed for most of the cases below, so both are on before the
    // first press.
    f.sel.chordArpEnabled = true;
    f.sel.chordBassEnabled = true;
    using S = RollChordSelection;
    // ints and bools name the members a press may change, and check tells whether the intended one
    // has its new value. Both are needed, since a press that does nothing would satisfy the
    // comparison alone.
    struct Case
    {
        PaletteControl control;
        int value;
        std::vector<int S::*> ints;
        std::vector<bool S::*> bools;
        std::function<bool (const S&)> check;
    };
    // The order matters, because the cases share one selection. The bass and arpeggio switches
    // come last: pressing them turns off the rows that earlier cases use.
    const Case cases[] = {
        { PaletteControl::family, 4, { &S::chordFamilyIndex }, { &S::chordSelectionChanged },
          [] (const S& s) { return s.chordFamilyIndex == 4; } },
        { PaletteControl::chord, 7, { &S::chordIndex }, { &S::chordSelectionChanged },
          [] (const S& s) { return s.chordIndex == 7; } },
        { PaletteControl::inversion, 3, { &S::chordInversion }, { &S::chordSelectionChanged },
          [] (const S& s) { return s.chordInversion == 3; } },
        { PaletteControl::bassMode, 0, {}, { &S::chordBassBelow, &S::chordSelectionChanged },
          [] (const S& s) { return ! s.chordBassBelow; } },
        { PaletteControl::includeBass, 0, {}, { &S::chordArpIncludesBass }, [] (const S& s) { return s.chordArpIncludesBass; } },
        { PaletteControl::rate, 5, { &S::chordArpRateIndex }, {}, [] (const S& s) { return s.chordArpRateIndex == 5; } },
        { PaletteControl::octave, 3, { &S::chordArpOctaves }, {}, [] (const S& s) { return s.chordArpOctaves == 3; } },
        { PaletteControl::rateType, 2, { &S::chordArpRateType }, {}, [] (const S& s) { return s.chordArpRateType == 2; } },
        { PaletteControl::pattern, 4, { &S::chordArpPattern }, {}, [] (const S& s) { return s.chordArpPattern == 4; } },
        { PaletteControl::bass, 0, {}, { &S::chordBassEnabled }, [] (const S& s) { return ! s.chordBassEnabled; } },
        { PaletteControl::arp, 0, {}, { &S::chordArpEnabled }, [] (const S& s) { return ! s.chordArpEnabled; } },
    };
    // Families 3 (7ths) first so that the chord and inversion pills exist.
    f.sel.chordFamilyIndex = 3;
    for (const auto& c : cases)
    {
        // Taken anew for each case, so changes made by earlier presses do not count against this
        // one.
        const auto before = f.sel;
        press (f, c.control, c.value);
        EXPECT_TRUE (c.check (f.sel)) << static_cast<int> (c.control);
        EXPECT_TRUE (sameExcept (before, f.sel, c.ints, c.bools)) << static_cast<int> (c.control);
        // The family case moves to family 4, so family 3 is put back for the chord and inversion
        // presses that follow.
        if (c.control == PaletteControl::family)
            f.sel.chordFamilyIndex = 3;
    }
}

TEST_P (PaletteAtScale, DrawnPillsCarryTheSelection)
{
    PaletteFixture f (GetParam());
    f.sel.chordFamilyIndex = 3;
    f.sel.chordIndex = 2;
    // The image and the layout are made from the same unchanged selection, so a pill's rectangle
    // tells where it was painted.
    const auto image = f.paint();
    const auto l = f.layout();
    const float s = GetParam();
    // A point inside the pill, clear of its text and border.
    const auto fillAt = [&] (const PalettePill& p)
    { return image.getPixelAt (juce::roundToInt (p.r.getX() + 2.5f * s + 1.0f), juce::roundToInt (p.r.getCentreY())); };
    const auto current = f.pill (PaletteControl::chord, 2);
    const auto other = f.pill (PaletteControl::chord, 1);
    // A missing pill would have an empty rectangle, and the sample would then come from the
    // image's corner.
    ASSERT_FALSE (current.r.isEmpty());
    const auto a = fillAt (current), b = fillAt (other);
    // The current chord is tinted with the accent (blue well above red); the idle one is near black.
    EXPECT_GT (a.getBlue(), a.getRed() + 20) << a.toString();
    EXPECT_LT (b.getBlue(), 40) << b.toString();
    // The panel keeps its height while the family changes; a family of fewer rows moves the
    // inversion section down so that it stays in place.
    const auto inversionTop = [&] { return f.pill (PaletteControl::inversion, 0).r.getY(); };
    const float withSevenths = inversionTop();
    f.sel.chordFamilyIndex = 0;
    // l still holds the layout of family 3, so this compares the heights of two families.
    EXPECT_FLOAT_EQ (f.layout().bounds.getHeight(), l.bounds.getHeight());
    EXPECT_NEAR (inversionTop(), withSevenths, 0.01f);
    // A one-note chord shows only "Root".
    int inversions = 0;
    for (const auto& p : f.layout().pills)
        inversions += p.control == PaletteControl::inversion ? 1 : 0;
    EXPECT_EQ (inversions, 1);
    // Every pill lies inside the panel, and no two pressable pills overlap.
    const auto all = l.pills;
    // These are the pills of family 3, copied from the layout made before the switch to family 0.
    // The inner loop starts at i + 1, so each pair is compared once and no pill is compared with
    // itself.
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_TRUE (l.bounds.contains (all[i].r)) << all[i].text;
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE (all[i].r.intersects (all[j].r)) << all[i].text << " / " << all[j].text;
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, PaletteAtScale, ::testing::Values (1.0f, 1.25f, 2.0f));

TEST (ChordPalette, HeightFollowsTheArpeggioAndBassRows)
{
    PaletteFixture f (1.0f);
    // At scale 1 the heights are in unscaled units, so the differences below are the row heights
    // themselves.
    const float plain = f.layout().bounds.getHeight();
    f.sel.chordArpEnabled = true;
    EXPECT_FLOAT_EQ (f.layout().bounds.getHeight(), plain + 104.0f);
    f.sel.chordBassEnabled = true;
    // Measured from plain, with the arpeggio still on: 104 for the arpeggio and 28 more for the
    // bass row.
    EXPECT_FLOAT_EQ (f.layout().bounds.getHeight(), plain + 132.0f);
    // The spacing switches above scale 1.2 only.
    PaletteFixture at12 (1.2f), at13 (1.3f);
    // Distance from the panel's top to the first family pill, which makes the result independent
    // of where the panel is placed.
    const auto header = [] (const PaletteFixture& p) { return p.pill (PaletteControl::family, 0).r.getY() - p.layout().bounds.getY(); };
    // The fixed parts add up to 64 and the gap is 6, so 70 × 1.2 = 84. At 1.3 the gap is 10,
    // giving 74 × 1.3 = 96.2. Scale 1.2 itself still belongs to the tighter spacing.
    EXPECT_NEAR (header (at12), (18.0f + 24.0f + 4.0f + 18.0f) * 1.2f + 6.0f * 1.2f, 0.01f);
    EXPECT_NEAR (header (at13), (18.0f + 24.0f + 4.0f + 18.0f) * 1.3f + 10.0f * 1.3f, 0.01f);
}

TEST (ChordPalette, EmptyCustomFamilyShowsOnlyCreate)
{
    PaletteFixture f (1.0f);
    // The fixture never fills its custom family, so there is no chord to list.
    f.sel.chordFamilyIndex = kChordFamilyCustomIndex;
    int chords = 0;
    for (const auto& p : f.layout().pills)
        chords += p.control == PaletteControl::chord ? 1 : 0;
    EXPECT_EQ (chords, 0);
    EXPECT_FALSE (f.layout().createPill.isEmpty());
    EXPECT_EQ (f.layout().controlAt (f.layout().createPill.getCentre()), PaletteControl::create);
}

TEST (ChordPalette, GateSliderEndsAndFloor)
{
    PaletteFixture f (1.25f);
    f.sel.chordArpEnabled = true;
    const auto l = f.layout();
    ASSERT_FALSE (l.gateSlider.isEmpty());
    // The left end would be zero, but the gate has a floor of 0.05. Positions beyond the right
    // end, here by 30, are held at 1.
    EXPECT_DOUBLE_EQ (gateForX (l, l.gateSlider.getX()), 0.05);
    EXPECT_DOUBLE_EQ (gateForX (l, l.gateSlider.getRight() + 30.0f), 1.0);
    // The gate is taken from the x position in the last argument; the value 0 plays no part, as
    // the result of 0.5 at the centre shows.
    applyPaletteControl (f.v, l, PaletteControl::gate, 0, l.gateSlider.getCentreX());
    EXPECT_NEAR (f.sel.chordArpGate, 0.5, 1e-6);
}

TEST (ChordPalette, PanelStaysInsideTheSideAreaWhileTheOffsetGrows)
{
    PaletteFixture f (1.0f);
    // Far too large in both directions, right and up. The panel must stop at the side area's right
    // edge, 0 + 1400, and at its top, 40.
    f.c.offset = { 5000.0f, -5000.0f };
    const auto l = f.layout();
    EXPECT_FLOAT_EQ (l.bounds.getRight(), 1400.0f);
    EXPECT_FLOAT_EQ (l.bounds.getY(), 40.0f);
}

TEST (ChordPalette, CollapsedBarItemsAndToggleRoom)
{
    PaletteFixture f (1.0f);
    f.c.collapsed = true;
    auto l = f.layout();
    EXPECT_FLOAT_EQ (l.bounds.getHeight(), 30.0f);
    // All three items share one control, so this checks that each can be hit but not which one
    // was.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (l.controlAt (l.collapsedItems[static_cast<size_t> (i)].getCentre()), PaletteControl::collapsedItem);
    EXPECT_EQ (l.controlAt (l.collapseButton.getCentre()), PaletteControl::collapse);
    EXPECT_EQ (l.controlAt (l.previewIcon.getCentre()), PaletteControl::previewToggle);
    // The bar stays collapsed and only the tab changes, so the layout has to be made again before
    // it is read.
    f.c.patternsTab = true;
    l = f.layout();
    EXPECT_TRUE (l.collapsedItems[0].isEmpty());
    // On this tab the bar still has a pill, but a press on it counts as the grip and not as a
    // control of its own.
    EXPECT_EQ (l.controlAt (l.pills.front().r.getCentre()), PaletteControl::grip);
}

} // namespace
} // namespace tq
