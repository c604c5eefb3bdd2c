// The Arpeggiate panel: the first preview once the message loop runs, the self-sized layout at
// UI scale 1, 1.5 and 2, presses on every segment row against the arpeggiator run directly, the
// seed rule, the knob readouts, the title drag and the painted selection.

#include "tools/dialogs/ArpDialog.h"
#include "tools/dialogs/PanelTestSupport.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::colourDistance;
using test::mouseAt;
using test::pump;

// Fills the four fields these tests depend on and leaves the rest as NoteData sets them. The fixed
// velocity of 90 feeds both the panel and the direct engine call, so the two can be compared.
NoteData heldNote (int nn, double start, double len)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    n.vel = 90;
    return n;
}

// Three notes that start together and last 4 beats. The fixture hands this chord to the panel and
// the tests hand it again to generateArpeggio, so changing it also changes the note count expected
// in the first preview test.
std::vector<NoteData> chord()
{
    return { heldNote (60, 0.0, 4.0), heldNote (64, 0.0, 4.0), heldNote (67, 0.0, 4.0) };
}

// Runs each test once per UI scale; the parameter is the scale in percent. Presses go straight to
// the dialog's mouse handlers, and the preview callback records what the panel delivers.
class ArpDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<ArpDialog>();
        // The height asked for here does not last: the panel sets its own, 342 instead of 420 at
        // scale 1. Only the width of 460 units is kept.
        dialog->setSize (static_cast<int> (460 * s()), static_cast<int> (420 * s()));
        dialog->heldNotes = chord();
        // Runs while onPreview is still empty, so it reaches no one and the preview count starts
        // at 0.
        dialog->updatePreview();
        // the callbacks arrive after construction, as the opener sets them
        dialog->onPreview = [this] (std::vector<NoteData> notes) {
            ++previews;
            lastPreview = std::move (notes);
        };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { ++cancels; };
    }

    float s() const { return GetParam() / 100.0f; }
    // Cuts the fraction off, so sums must convert each term by itself, as the layout does. At
    // scale 1.5, u (5) + u (5) is 7 + 7 = 14, while u (10) is 15.
    int u (float v) const { return static_cast<int> (v * s()); }
    void press (juce::Point<float> at) { test::pressAt (*dialog, at); }
    // Reads the rectangle at the time of the press, so it follows the current layout. The index is
    // not checked and must lie inside the row.
    void pressSegment (const std::vector<juce::Rectangle<float>>& row, int index)
    {
        press (row[static_cast<size_t> (index)].getCentre());
    }

    // Member order matters. The scale is in force before JUCE starts and before SetUp builds the
    // dialog, and since members are destroyed in reverse, the dialog is gone before JUCE shuts
    // down.
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<ArpDialog> dialog;
    int previews = 0, applies = 0, cancels = 0;
    std::vector<NoteData> lastPreview;
};

TEST_P (ArpDialogTest, FirstPreviewArrivesOnceTheLoopRuns)
{
    EXPECT_EQ (previews, 0);
    // The knob notifications wait in the message queue until the loop runs. Tests that count
    // previews pump first, so that these late arrivals are not counted as the result of a press.
    pump (30);
    // Rate, Gate and Glide moved off their construction values; Swing did not
    EXPECT_EQ (previews, 3);
    ArpSettings expected;
    expected.rateBeats = 0.5;
    expected.gate = 0.8;
    expected.glide = 0.35;
    expected.swing = 0.0;
    expected.exprMode = ArpExprSlice;
    expected.seed = 42;
    // Comparing with a direct engine call checks the settings that reach the engine as well as the
    // delivery. Settings not assigned above are expected to equal the ArpSettings defaults.
    EXPECT_TRUE (test::sameNotes (lastPreview, generateArpeggio (chord(), expected)));
    // The chord lasts 4 beats and a step is 0.5 beats, which gives 4 / 0.5 = 8 notes.
    EXPECT_EQ (lastPreview.size(), 8u);
    EXPECT_EQ (dialog->rateValueLabel.getText(), "1/8");
    EXPECT_EQ (dialog->gateValueLabel.getText(), "80%");
    EXPECT_EQ (dialog->glideValueLabel.getText(), "35%");
    EXPECT_EQ (dialog->swingValueLabel.getText(), "0%");
}

TEST_P (ArpDialogTest, LayoutFitsItsOwnHeight)
{
    const auto& d = *dialog;
    const int W = d.getWidth(), K = u (68), top = u (54);
    const int y1 = K + top + u (36);
    // At scale 1 the chain runs y1 158, row1 166, div2 200, row2 208, single 242, row3 250, div3
    // 286 and buttons 296. Adding 34 for the buttons and 12 for the margin gives the height of
    // 342.
    const int row1 = y1 + u (8), div2 = row1 + u (26) + u (8), row2 = div2 + u (8), single = row2 + u (26) + u (8),
              row3 = single + u (8), div3 = row3 + u (26) + u (10), buttons = div3 + u (10);
    EXPECT_EQ (d.getHeight(), buttons + u (34) + u (12));
    if (GetParam() == 100)
    {
        EXPECT_EQ (d.getHeight(), 342);
    }
    EXPECT_EQ (d.doubleDividerY, (std::array<int, 3> { y1, div2, div3 }));
    EXPECT_EQ (d.singleDividerY, single);
    for (int i = 0; i < 4; ++i)
    {
        const juce::Slider* k[] = { &d.rateKnob, &d.gateKnob, &d.glideKnob, &d.swingKnob };
        // Each knob is centred in a quarter of the width. At scale 1 the centres are 57 + 115 * i,
        // so the first knob, 68 wide, starts at x = 23.
        EXPECT_EQ (k[i]->getBounds(), juce::Rectangle<int> (W / 8 + i * (W / 4) - K / 2, top, K, K));
    }
    // The name label reaches 10 pixels past the knob on both sides and starts 2 below it. These
    // offsets are plain pixels and do not grow with the UI scale.
    EXPECT_EQ (d.gateNameLabel.getBounds(), juce::Rectangle<int> (W / 8 + W / 4 - K / 2 - 10, top + K + 2, K + 20, u (16)));
    // At scale 1 Apply covers x 242 to 342 and Cancel 348 to 448, which leaves 6 between them and
    // 12 to the right edge.
    EXPECT_EQ (d.applyButton.getBounds(), juce::Rectangle<int> (W - u (6) - 2 * u (100) - u (12), buttons, u (100), u (34)));
    EXPECT_EQ (d.cancelButton.getBounds(), juce::Rectangle<int> (W - u (100) - u (12), buttons, u (100), u (34)));

    // captions at the column starts; segments share what follows them
    const float left1 = static_cast<float> (W / 2 - u (10) / 2), right0 = static_cast<float> (W / 2 + u (10) / 2);
    EXPECT_EQ (d.typeCaption, juce::Rectangle<float> (u (12), row1, u (55), u (26)));
    // TYPE and VEL share a row, split by a gap of 10 units around the middle. At scale 1 the left
    // column ends at 225 and the right one starts at 235.
    EXPECT_EQ (d.velCaption.getX(), right0);
    EXPECT_EQ (d.patternCaption.getY(), row2);
    EXPECT_EQ (d.octCaption.getY(), row3);
    // The sizes are asserted, not just expected, because the lines below index into these rows.
    ASSERT_EQ (d.typeSegments.size(), 3u);
    ASSERT_EQ (d.patternSegments.size(), 6u);
    EXPECT_FLOAT_EQ (d.typeSegments[0].getX(), u (12) + u (55) + 4.0f * s());
    // Right edges are the sum of several float widths, so they get a small tolerance instead of an
    // exact comparison.
    EXPECT_NEAR (d.typeSegments[2].getRight(), left1, 0.01);
    EXPECT_NEAR (d.patternSegments[5].getRight(), W - u (12), 0.01);
    EXPECT_NEAR (d.octSegments[3].getRight(), W - u (12), 0.01);
    EXPECT_FLOAT_EQ (d.exprSegments[1].getWidth(), d.exprSegments[2].getWidth());
    EXPECT_FLOAT_EQ (d.exprSegments[0].getHeight(), static_cast<float> (u (26)));
}

TEST_P (ArpDialogTest, ResizingKeepsPositionAndWidth)
{
    // The requested height differs from the one the panel chose in SetUp, so this is a real resize
    // and the panel has to correct the height again. That correction must not disturb the position
    // or width just set.
    dialog->setBounds (40, 50, u (460), u (420));
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (40, 50));
    EXPECT_EQ (dialog->getWidth(), u (460));
    EXPECT_LT (dialog->getHeight(), u (420));
}

TEST_P (ArpDialogTest, EverySegmentPressRunsTheEngineOnce)
{
    pump (30);
    // Pointers to members let one table name both the row of rectangles to press and the setting
    // that the press must change.
    struct Case
    {
        const char* row;
        std::vector<juce::Rectangle<float>> ArpDialog::*segments;
        int index;
        std::int32_t ArpSettings::*member;
        std::int32_t value;
    };
    // The random pattern is left out because pressing it draws a new seed, and the loop requires
    // the seed to stay. OCT stores the number of octaves, so index 3 stands for the value 4.
    const Case cases[] = {
        { "TYPE Dot", &ArpDialog::typeSegments, 1, &ArpSettings::rateType, ArpRateDotted },
        { "TYPE Trip", &ArpDialog::typeSegments, 2, &ArpSettings::rateType, ArpRateTriplet },
        { "VEL Accent", &ArpDialog::velSegments, 2, &ArpSettings::velocityMode, ArpVelocityAccent },
        { "VEL Fixed", &ArpDialog::velSegments, 1, &ArpSettings::velocityMode, ArpVelocityFixed },
        { "PATTERN Down", &ArpDialog::patternSegments, 1, &ArpSettings::pattern, ArpPatternDown },
        { "PATTERN Conv", &ArpDialog::patternSegments, 4, &ArpSettings::pattern, ArpPatternConverge },
        { "PATTERN D/U", &ArpDialog::patternSegments, 3, &ArpSettings::pattern, ArpPatternDownUp },
        { "EXPR Off", &ArpDialog::exprSegments, 0, &ArpSettings::exprMode, ArpExprOff },
        { "EXPR Glide", &ArpDialog::exprSegments, 3, &ArpSettings::exprMode, ArpExprGlide },
        { "OCT 4", &ArpDialog::octSegments, 3, &ArpSettings::octaves, 4 },
        { "OCT 2", &ArpDialog::octSegments, 1, &ArpSettings::octaves, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        const int before = previews;
        const auto seed = dialog->settings.seed;
        pressSegment ((*dialog).*(c.segments), c.index);
        // Exactly one more: a press that reported twice, or not at all, would fail here.
        EXPECT_EQ (previews, before + 1);
        EXPECT_EQ (dialog->settings.*(c.member), c.value);
        // currentSettings also carries the values read from the knobs and is what the engine gets,
        // so the choice must show up there too.
        EXPECT_EQ (dialog->currentSettings().*(c.member), c.value);
        EXPECT_EQ (dialog->settings.seed, seed);
        EXPECT_TRUE (test::sameNotes (lastPreview, generateArpeggio (chord(), dialog->currentSettings())));
    }
    // the rows are independent: the last press of each row is what stays
    EXPECT_EQ (dialog->settings.rateType, ArpRateTriplet);
    EXPECT_EQ (dialog->settings.velocityMode, ArpVelocityFixed);
    EXPECT_EQ (dialog->settings.pattern, ArpPatternDownUp);
    EXPECT_EQ (dialog->settings.exprMode, ArpExprGlide);
    EXPECT_EQ (dialog->settings.octaves, 2);
}

TEST_P (ArpDialogTest, EverySegmentOfEveryRowAndItsEdges)
{
    pump (30);
    struct Row
    {
        const char* name;
        std::vector<juce::Rectangle<float>> ArpDialog::*segments;
        std::int32_t ArpSettings::*member;
        // The stored value is the segment index plus offset. Only OCT needs an offset of 1, since
        // its four segments stand for 1 to 4 octaves.
        int count, offset;
    };
    const Row rows[] = { { "TYPE", &ArpDialog::typeSegments, &ArpSettings::rateType, 3, 0 },
                         { "VEL", &ArpDialog::velSegments, &ArpSettings::velocityMode, 3, 0 },
                         { "PATTERN", &ArpDialog::patternSegments, &ArpSettings::pattern, 6, 0 },
                         { "EXPR", &ArpDialog::exprSegments, &ArpSettings::exprMode, 4, 0 },
                         { "OCT", &ArpDialog::octSegments, &ArpSettings::octaves, 4, 1 } };
    for (const auto& row : rows)
    {
        const auto& segments = (*dialog).*(row.segments);
        ASSERT_EQ (static_cast<int> (segments.size()), row.count);
        for (int i = row.count - 1; i >= 0; --i)
        {
            SCOPED_TRACE (juce::String (row.name) + " " + juce::String (i));
            const auto seed = dialog->settings.seed;
            const int before = previews;
            // a segment's left edge belongs to it
            const auto r = segments[static_cast<size_t> (i)];
            press ({ r.getX(), r.getCentreY() });
            EXPECT_EQ (previews, before + 1);
            EXPECT_EQ (dialog->settings.*(row.member), i + row.offset);
            // The seed may change only when the pressed segment is the random pattern. This check
            // has to stay ahead of the neighbour presses below, because a neighbour that is the
            // random pattern draws a seed of its own.
            EXPECT_EQ (dialog->settings.seed != seed, row.member == &ArpSettings::pattern && i == ArpPatternRandom);
            EXPECT_TRUE (test::sameNotes (lastPreview, generateArpeggio (chord(), dialog->currentSettings())));
            if (i + 1 < row.count)
            {
                // Segments own their left edge but not their right one. The neighbour's left edge
                // selects i + 1, and a point 0.01 before this segment's right edge still selects
                // i.
                press ({ segments[static_cast<size_t> (i + 1)].getX(), r.getCentreY() });
                EXPECT_EQ (dialog->settings.*(row.member), i + 1 + row.offset);
                press ({ r.getRight() - 0.01f, r.getCentreY() });
                EXPECT_EQ (dialog->settings.*(row.member), i + row.offset);
                press ({ r.getX(), r.getCentreY() });
            }
        }
    }
    // below the rows and between the columns nothing changes
    const int before = previews;
    // Half the width falls into the gap between the TYPE and VEL columns, at 230 between 225 and
    // 235 at scale 1.
    press ({ static_cast<float> (dialog->getWidth() / 2), dialog->typeSegments[0].getCentreY() });
    // Three pixels above the bottom edge is below the buttons, and x = 5 is outside the left
    // margin.
    press ({ 5.0f, static_cast<float> (dialog->getHeight() - 3) });
    EXPECT_EQ (previews, before);
}

TEST_P (ArpDialogTest, RandDrawsANewSeedOnEveryPressOnly)
{
    pump (30);
    pressSegment (dialog->patternSegments, ArpPatternRandom);
    const auto first = dialog->settings.seed;
    // 42 is the seed the panel starts with, as the first preview test shows.
    EXPECT_NE (first, 42u);
    EXPECT_EQ (dialog->settings.pattern, ArpPatternRandom);
    // Pressing the segment that is already chosen must not be ignored: it is how the user asks for
    // another shuffle.
    pressSegment (dialog->patternSegments, ArpPatternRandom);
    const auto second = dialog->settings.seed;
    EXPECT_NE (second, first);
    // knob moves and other rows keep it, so the random pattern does not reshuffle
    dialog->gateKnob.setValue (50, juce::sendNotificationSync);
    // Synchronous notification runs the knob's callback inside setValue, so the panel has already
    // reacted when the seed is checked.
    dialog->swingKnob.setValue (20, juce::sendNotificationSync);
    pressSegment (dialog->octSegments, 2);
    EXPECT_EQ (dialog->settings.seed, second);
    EXPECT_EQ (dialog->currentSettings().seed, second);
    EXPECT_TRUE (test::sameNotes (lastPreview, generateArpeggio (chord(), dialog->currentSettings())));
}

TEST_P (ArpDialogTest, KnobsReachTheEngineAndTheirReadouts)
{
    pump (30);
    struct Case
    {
        juce::Slider ArpDialog::*knob;
        double value;
        juce::Label ArpDialog::*readout;
        const char* text;
    };
    // Rate is an index into the note lengths, while the other three knobs hold percentages. Values
    // and readouts are checked after each change, without running the message loop again.
    const Case cases[] = {
        { &ArpDialog::rateKnob, 6, &ArpDialog::rateValueLabel, "1/64" },
        { &ArpDialog::rateKnob, 1, &ArpDialog::rateValueLabel, "1/2" },
        { &ArpDialog::gateKnob, 5, &ArpDialog::gateValueLabel, "5%" },
        { &ArpDialog::glideKnob, 100, &ArpDialog::glideValueLabel, "100%" },
        { &ArpDialog::swingKnob, 66, &ArpDialog::swingValueLabel, "66%" },
        { &ArpDialog::swingKnob, 80, &ArpDialog::swingValueLabel, "66%" },  // the knob's range ends at 66
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ((*dialog).*(c.knob)).setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (((*dialog).*(c.readout)).getText(), c.text);
        EXPECT_TRUE (test::sameNotes (lastPreview, generateArpeggio (chord(), dialog->currentSettings())));
    }
    // What remains is the last value set on each knob: Rate index 1 for 2 beats, Gate 5, Glide 100
    // and Swing held at 66. The percentages reach the engine divided by 100.
    const auto settings = dialog->currentSettings();
    EXPECT_DOUBLE_EQ (settings.rateBeats, 2.0);
    EXPECT_DOUBLE_EQ (settings.gate, 0.05);
    EXPECT_DOUBLE_EQ (settings.glide, 1.0);
    EXPECT_DOUBLE_EQ (settings.swing, 0.66);
}

TEST_P (ArpDialogTest, OneBarFollowsTheOpenersBarLength)
{
    pump (30);
    for (const double bar : { 3.0, 4.0, 2.5 })
    {
        dialog->barBeats = bar;
        dialog->rateKnob.setValue (0, juce::sendNotificationSync);
        // From the second pass on the knob already stands at 0, so setValue changes nothing and
        // sends nothing. The explicit call makes the panel work with the new bar length.
        dialog->updatePreview();
        EXPECT_EQ (dialog->rateValueLabel.getText(), "1 Bar");
        EXPECT_DOUBLE_EQ (dialog->currentSettings().rateBeats, bar);
    }
    // Index 0 is the whole bar, here 4 beats, and each further index halves the length: index 3,
    // the 1/8 note, is 0.5 beats.
    static const double beats[] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ (arpRateBeats (i, 4.0), beats[i]);
}

TEST_P (ArpDialogTest, NoHeldNotesStillDeliversAnEmptyPreview)
{
    pump (30);
    dialog->heldNotes.clear();
    const int before = previews;
    // The notes were cleared without telling the panel, so the press must read heldNotes afresh.
    // An empty result is still delivered and replaces the earlier notes in lastPreview.
    pressSegment (dialog->typeSegments, 1);
    EXPECT_EQ (previews, before + 1);
    EXPECT_TRUE (lastPreview.empty());
}

TEST_P (ArpDialogTest, TitleAreaMovesTheDialogAndChangesNothing)
{
    // Gives the dialog a parent with room to move in, since its position is measured relative to
    // the parent.
    juce::Component parent;
    parent.setSize (2000, 2000);
    parent.addAndMakeVisible (*dialog);
    dialog->setTopLeftPosition (100, 100);
    pump (30);
    const int before = previews;
    const auto settingsBefore = dialog->settings;
    const juce::Point<float> grab (static_cast<float> (u (20)), 20.0f);
    // Starting at (100, 100), a drag by (30, 40) ends at (130, 140). The drag flag must be cleared
    // again once the button is released.
    test::dragBy (*dialog, grab, { 30, 40 });
    EXPECT_FALSE (dialog->dragging);
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (130, 140));
    EXPECT_EQ (previews, before);
    EXPECT_EQ (dialog->settings.pattern, settingsBefore.pattern);
    EXPECT_EQ (dialog->settings.seed, settingsBefore.seed);
    // The fixture still owns the dialog, while the parent is destroyed at the end of this test, so
    // the two are separated first.
    parent.removeChildComponent (dialog.get());
}

TEST_P (ArpDialogTest, ApplyAndCancelOnlyCallBack)
{
    test::expectApplyAndCancelOnlyCallBack (*dialog);
}

TEST_P (ArpDialogTest, HoverTracksTheLowerRows)
{
    dialog->mouseMove (mouseAt (*dialog, dialog->exprSegments[2].getCentre(), {}));
    // The hovered index is -1 when the mouse is over no segment of a row. Moving to another row
    // must reset the row that was left, or two rows would look hovered at once.
    EXPECT_EQ (dialog->hoveredExpr, 2);
    EXPECT_EQ (dialog->hoveredVel, -1);
    dialog->mouseMove (mouseAt (*dialog, dialog->velSegments[0].getCentre(), {}));
    EXPECT_EQ (dialog->hoveredExpr, -1);
    EXPECT_EQ (dialog->hoveredVel, 0);
}

TEST_P (ArpDialogTest, SelectedSegmentsArePaintedInTheAccent)
{
    // Only PATTERN and OCT are pressed. The checks on TYPE, VEL and EXPR further down therefore
    // rely on the choices the panel starts with, 0, 0 and 1.
    pressSegment (dialog->patternSegments, 2);
    pressSegment (dialog->octSegments, 1);
    const auto image = test::paintToImage (*dialog);
    const auto accent = getTheme().getAccentColour();
    // a pixel near the bottom-left of a segment, clear of its label
    auto sample = [&] (const juce::Rectangle<float>& r) {
        return image.getPixelAt (static_cast<int> (r.getX()) + u (5), static_cast<int> (r.getBottom()) - u (4));
    };
    // Compares two segments of the same row by their distance to the accent, so the test holds
    // without fixing exact colours for the theme.
    auto closer = [&] (const std::vector<juce::Rectangle<float>>& row, int chosen, int other) {
        return colourDistance (sample (row[static_cast<size_t> (chosen)]), accent)
               < colourDistance (sample (row[static_cast<size_t> (other)]), accent);
    };
    EXPECT_TRUE (closer (dialog->patternSegments, 2, 0));
    EXPECT_TRUE (closer (dialog->patternSegments, 2, 3));
    EXPECT_TRUE (closer (dialog->typeSegments, 0, 1));
    EXPECT_TRUE (closer (dialog->velSegments, 0, 2));
    EXPECT_TRUE (closer (dialog->exprSegments, 1, 3));
    EXPECT_TRUE (closer (dialog->octSegments, 1, 0));
    // the opaque PATTERN fill is the accent scaled by 1 / 1.1 .. 1 / 1.4 at full alpha
    const auto solid = sample (dialog->patternSegments[2]);
    // The sample lies 22 units down a segment of 26. Between factors 0.909 and 0.714 that gives
    // about 0.744, close to 1 / 1.35 = 0.741; the limit of 30 leaves room for blending.
    EXPECT_LT (colourDistance (solid, scaleColourChannels (accent, 1.0f / 1.35f)), 30);
}

TEST_P (ArpDialogTest, KnobPaintsItsValueArcAndThumb)
{
    const auto accent = getTheme().getAccentColour();
    auto paintKnob = [&] (double value) {
        // Set without notification, so painting the knob at different values triggers no preview.
        dialog->gateKnob.setValue (value, juce::dontSendNotification);
        return test::paintToImage (dialog->gateKnob);
    };
    const auto& knob = dialog->gateKnob;
    const auto params = knob.getRotaryParameters();
    // The track runs 4 pixels inside the outer radius. At scale 1 the knob is 68 wide, so the
    // centre is 34, r is 28.56 and tr is 24.56.
    const float c = knob.getWidth() * 0.5f, r = 0.42f * static_cast<float> (knob.getWidth()), tr = r - 4.0f;
    // JUCE measures rotary angles clockwise from the top, which is why x uses the sine and y
    // subtracts the cosine.
    auto onArc = [&] (const juce::Image& img, float angle) {
        return img.getPixelAt (static_cast<int> (c + tr * std::sin (angle)), static_cast<int> (c - tr * std::cos (angle)));
    };
    const float mid = 0.5f * (params.startAngleRadians + params.endAngleRadians);
    const auto full = paintKnob (100), low = paintKnob (5);
    // at full Gate the middle of the track is lit, at the minimum it is the dark track
    EXPECT_LT (colourDistance (onArc (full, mid), accent), colourDistance (onArc (low, mid), accent));
    // At the minimum the lit arc stops well before the middle, so the bare track colour must show
    // there.
    EXPECT_LT (colourDistance (onArc (low, mid), juce::Colour (0xFF1E293B)), 40);
    // the thumb sits at the end angle at full Gate: its white core
    const auto thumb = onArc (full, params.endAngleRadians);
    EXPECT_GT (thumb.getBrightness(), accent.getBrightness() * 0.9f);
}

// The values are percentages that s() divides by 100. The check against the literal height of 342
// runs only for 100.
INSTANTIATE_TEST_SUITE_P (Scales, ArpDialogTest, ::testing::Values (100, 150, 200));

} // namespace
} // namespace tq
