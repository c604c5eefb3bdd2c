// The synth panel driven with synthetic mouse events at two sizes, the engine checked after
// each gesture; its menus answered through the captured callbacks; a few painted pixels.

#include "instruments/panels/BuiltInSynthPanel.h"
#include "instruments/panels/PanelTestSupport.h"
#include "instruments/panels/SynthPanelControls.h"

#include "app/AppSettings.h"
#include "support/SkinChoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using namespace synthpanel;

class SynthPanelTest : public test::PanelTest, public ::testing::WithParamInterface<juce::Point<int>>
{
public:
    void SetUp() override
    {
        PanelTest::SetUp();
        synth = std::make_unique<BuiltInSynth>();
        synth->prepareToPlay(48000.0);
        panel = std::make_unique<BuiltInSynthPanel>();
        panel->menuLauncher = [this](juce::PopupMenu m, std::function<void(int)> done) {
            menu = std::move(m);
            menuDone = std::move(done);
            ++menus;
        };
        panel->setProcessor(synth.get());
        panel->setSize(GetParam().x, GetParam().y);
        paint();
    }
    void TearDown() override
    {
        panel.reset();
        synth.reset();
        PanelTest::TearDown();
    }

    juce::Image paint() { return test::paintComponent(*panel); }
    juce::Point<float> at(juce::Point<float> design) const { return panel->toComponent(design); }
    void press(juce::Point<float> d, bool right = false) { panel->mouseDown(test::panelMouse(*panel, at(d), right)); }
    void drag(juce::Point<float> d) { panel->mouseDrag(test::panelMouse(*panel, at(d))); }
    void lift(juce::Point<float> d) { panel->mouseUp(test::panelMouse(*panel, at(d))); }
    void knobDrag(int id, float up)
    {
        const auto c = panel->getKnobCentre(id);
        press(c);
        // Several events, as a real drag delivers them.
        for (int i = 1; i <= 4; ++i)
            drag(c - juce::Point<float>(0, up * float(i) / 4.0f));
        lift(c - juce::Point<float>(0, up));
        paint();
    }
    juce::Colour pixelAt(const juce::Image& image, juce::Point<float> design) const
    {
        const auto p = at(design);
        return image.getPixelAt(int(p.x), int(p.y));
    }

    std::unique_ptr<BuiltInSynth> synth;
    std::unique_ptr<BuiltInSynthPanel> panel;
    juce::PopupMenu menu;
    std::function<void(int)> menuDone;
    int menus = 0;
};

TEST_P(SynthPanelTest, KnobCentresFollowTheLayout)
{
    ASSERT_EQ(panel->getRegisteredKnobCount(), 24);
    struct Case
    {
        int id;
        float x, y;
    };
    const Case cases[] = { { wave, 77.5f, 256 },   { randomness, 407.5f, 256 }, { voices, 612.5f, 256 },
                           { width, 822.5f, 256 }, { attack, 118.5f, 526 },     { synthpanel::release, 366.5f, 526 },
                           { cutoff, 686.5f, 526 }, { resonance, 624.5f, 526 }, { mix, 810.5f, 526 },
                           { macro1, 52, 672 },    { macro4, 238, 672 },        { glide, 856, 672 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(panel->getKnobCentre(c.id).x, c.x, 1e-3) << c.id;
        EXPECT_NEAR(panel->getKnobCentre(c.id).y, c.y, 1e-3) << c.id;
    }
    // The design is centred horizontally and top-aligned.
    const float scale = std::min(GetParam().y / 756.0f, GetParam().x / 960.0f);
    EXPECT_NEAR(at({ 0, 0 }).x, (GetParam().x - 960.0f * scale) / 2, 1e-3);
    EXPECT_NEAR(at({ 0, 0 }).y, 0.0f, 1e-6);
}

TEST_P(SynthPanelTest, KnobDragsStepAndClamp)
{
    knobDrag(wave, 30);
    EXPECT_EQ(synth->getOscShape(0), 1);  // Sine to Saw
    synth->setOscShape(0, 0);
    knobDrag(wave, -30);
    EXPECT_EQ(synth->getOscShape(0), 4);  // wraps down to Pulse
    knobDrag(semitone, 24);
    EXPECT_EQ(synth->getSemitone(), 2);
    knobDrag(octave, 24);
    EXPECT_EQ(synth->getOctave(), 0);
    synth->setFilterCutoff(100.0);
    knobDrag(cutoff, 50);
    EXPECT_NEAR(synth->getFilterCutoff(), 100.0 * std::exp(1.5), 0.01);
    knobDrag(cutoff, 400);
    EXPECT_DOUBLE_EQ(synth->getFilterCutoff(), 20000.0);
    synth->setAttack(0.0);
    knobDrag(attack, 1);
    EXPECT_NEAR(synth->getAttack(), 0.0001, 1e-6);  // the first unit grows by 0.0001 s from zero
    knobDrag(level, 1000);
    EXPECT_FLOAT_EQ(synth->getLevel(), 6.0f);

    // A double-click resets the knob.
    const auto c = at(panel->getKnobCentre(level));
    panel->mouseDoubleClick(test::panelMouse(*panel, c));
    EXPECT_FLOAT_EQ(synth->getLevel(), -8.0f);
}

TEST_P(SynthPanelTest, FilterBoxAndTypeSelector)
{
    ASSERT_FALSE(synth->isFilterOn());
    auto off = paint();
    const auto box = panel->getFilterBoxBounds();
    EXPECT_EQ(pixelAt(off, box.getCentre() + juce::Point<float>(-3, 3)).getARGB(), 0xff2d3a4fu);
    press(box.getCentre());
    EXPECT_TRUE(synth->isFilterOn());
    auto on = paint();
    EXPECT_EQ(pixelAt(on, box.getCentre() + juce::Point<float>(-3, 3)).getARGB(), 0xff22c55eu);

    synth->setFilterType(0);
    const auto sel = panel->getFilterTypeBounds();
    press({ sel.getX() + 5, sel.getCentreY() });
    EXPECT_EQ(synth->getFilterType(), 9);
    press({ sel.getRight() - 5, sel.getCentreY() });
    EXPECT_EQ(synth->getFilterType(), 0);
}

TEST_P(SynthPanelTest, DroppingASourceOnAKnobAddsOrResetsItsRoute)
{
    const auto grip = panel->getMacroGrip(1).getCentre();
    const auto target = panel->getKnobCentre(cutoff);
    press(grip);
    drag(target);
    lift(target);
    ASSERT_EQ(synth->getNumModRoutes(), 1);
    EXPECT_EQ(synth->getModRoute(0).source, 1);
    EXPECT_EQ(synth->getModRoute(0).destination, moddst::cutoff);
    EXPECT_DOUBLE_EQ(synth->getModRoute(0).amount, 0.5);

    synth->setModRouteAmount(0, -0.9);
    synth->setModRouteBipolar(0, true);
    press(grip);
    lift(target);
    ASSERT_EQ(synth->getNumModRoutes(), 1);
    EXPECT_DOUBLE_EQ(synth->getModRoute(0).amount, 0.5);
    EXPECT_FALSE(synth->getModRoute(0).bipolar);

    // Dropped on a knob without a destination or on empty space: nothing.
    press(grip);
    lift(panel->getKnobCentre(phase));
    press(grip);
    lift({ 480, 300 });
    EXPECT_EQ(synth->getNumModRoutes(), 1);

    // The pressure grip beside its pad label drags source 5.
    paint();
    press(panel->getSourceGrip(modsrc::pressure).getCentre());
    lift(panel->getKnobCentre(drive));
    ASSERT_EQ(synth->getNumModRoutes(), 2);
    EXPECT_EQ(synth->getModRoute(1).source, modsrc::pressure);
}

TEST_P(SynthPanelTest, RingsAndHandlesDragRouteAmounts)
{
    synth->setModRoute(0, moddst::cutoff, 0.2, false);
    synth->setModRoute(1, moddst::cutoff, 0.3, false);
    synth->setModRoute(2, moddst::cutoff, 0.4, false);
    synth->setModRoute(3, moddst::cutoff, 0.5, false);  // a fourth ring is not drawn
    paint();
    int handles = 0;
    for (const auto& h : panel->getRouteHandles())
        handles += synth->getModRoute(h.route).destination == moddst::cutoff;
    EXPECT_EQ(handles, 3);

    // A press on the second ring picks the second route; moving right and up raises its amount.
    const auto c = panel->getKnobCentre(cutoff);
    const juce::Point<float> ring(c.x, c.y - 31.4f);
    press(ring);
    drag(ring + juce::Point<float>(50, -50));
    lift(ring);
    EXPECT_NEAR(synth->getModRoute(1).amount, std::min(0.3 + 100 * 0.006, 1.0), 1e-6);
    EXPECT_DOUBLE_EQ(synth->getModRoute(0).amount, 0.2);

    // A handle drag downwards lowers the first route, limited at -1.
    paint();
    const auto& first = panel->getRouteHandles().front();
    const juce::Point<float> h(first.x, first.y);
    const int route = first.route;
    press(h);
    drag(h + juce::Point<float>(0, 1000));
    lift(h);
    EXPECT_DOUBLE_EQ(synth->getModRoute(route).amount, -1.0);

    // Double-clicking the handle flips the route to bipolar.
    paint();
    const auto& again = panel->getRouteHandles().front();
    panel->mouseDoubleClick(test::panelMouse(*panel, at({ again.x, again.y })));
    EXPECT_TRUE(synth->getModRoute(again.route).bipolar);
}

TEST_P(SynthPanelTest, PadsEditTheExpressionResponses)
{
    const auto vel = panel->getPadBounds(3);
    // At 0.25 of the width the velocity pad's amount handle is taken: the top sets amount 0.
    press({ vel.getX() + 0.25f * vel.getWidth(), vel.getY() + 6 });
    lift({ 0, 0 });
    EXPECT_NEAR(synth->getVelocityAmount(), 0.0, 1e-9);
    // With amount 0 a mid-curve press leaves the curve alone.
    press({ vel.getCentreX(), vel.getCentreY() });
    lift({ 0, 0 });
    EXPECT_DOUBLE_EQ(synth->getVelocityCurve(), 1.0);

    // Pressure: the end handle needs more than 0.7 of the width; then a bend through the point.
    const auto pr = panel->getPadBounds(0);
    press({ pr.getX() + 0.6f * pr.getWidth(), pr.getY() + 6 });
    lift({ 0, 0 });
    EXPECT_DOUBLE_EQ(synth->getPressureToCutoff(), 0.0);  // a bend with no depth does nothing
    press({ pr.getRight() - 8, pr.getY() + 6 });
    lift({ 0, 0 });
    EXPECT_NEAR(synth->getPressureToCutoff(), 1.0, 1e-9);
    const float t = 0.5f, u = 0.25f;
    press({ pr.getX() + 6 + t * (pr.getWidth() - 12), pr.getY() + 6 + (1 - u) * (pr.getHeight() - 12) });
    lift({ 0, 0 });
    EXPECT_NEAR(synth->getPressureCurve(), 2.0, 1e-6);  // 0.5^2 = 0.25

    // Pan: up is right; a double-click centres it.
    const auto pan = panel->getPadBounds(2);
    press({ pan.getCentreX(), pan.getY() + 6 });
    lift({ 0, 0 });
    EXPECT_DOUBLE_EQ(synth->getPan(), 1.0);
    panel->mouseDoubleClick(test::panelMouse(*panel, at(pan.getCentre())));
    EXPECT_DOUBLE_EQ(synth->getPan(), 0.0);
}

TEST_P(SynthPanelTest, SettingsMenuResults)
{
    press(panel->getSettingsBounds().getCentre());
    ASSERT_EQ(menus, 1);
    synth->setTuneHz(479.8);
    menuDone(121);
    EXPECT_DOUBLE_EQ(synth->getTuneHz(), 480.0);
    synth->setTuneHz(400.2);
    menuDone(120);
    EXPECT_DOUBLE_EQ(synth->getTuneHz(), 400.0);
    menuDone(104);
    EXPECT_DOUBLE_EQ(synth->getTuneHz(), 440.0);

    // Initialize patch: a sine on A with one copy, B off, no routes, no macro names, triangle LFOs.
    synth->setOscShape(3, 0);
    synth->setUnisonVoices(0, 5);
    synth->setOscEnabled(1, true);
    synth->setModRoute(0, 0, 0.5, false);
    synth->setMacroName(0, "Grit");
    synth->setLfoShape(2, 1);
    synth->setPressureToCutoff(1.0);
    menuDone(1);
    EXPECT_EQ(synth->getOscShape(0), 0);
    EXPECT_EQ(synth->getFactoryKind(0), 9);
    EXPECT_EQ(synth->getOscSettings(0).unisonVoices.load(), 1);
    EXPECT_FALSE(synth->isOscillatorOn(1));
    EXPECT_EQ(synth->getNumModRoutes(), 0);
    EXPECT_TRUE(synth->getOwnMacroName(0).isEmpty());
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(synth->getLfoSettings(l).shape.load(), 7);
    EXPECT_DOUBLE_EQ(synth->getPressureToCutoff(), 0.0);
    EXPECT_FLOAT_EQ(synth->getLevel(), -8.0f);

    menuDone(2);
    EXPECT_DOUBLE_EQ(synth->getPressureToCutoff(), 1.0);
    EXPECT_DOUBLE_EQ(synth->getSlideToCutoff(), 1.0);

    // With the panel gone the result does nothing.
    panel.reset();
    synth->setTuneHz(440.0);
    menuDone(121);
    EXPECT_DOUBLE_EQ(synth->getTuneHz(), 440.0);
}

TEST_P(SynthPanelTest, RouteMenuResults)
{
    synth->setModRoute(0, moddst::cutoff, -0.8, false);
    synth->setModRoute(4, moddst::cutoff, 0.0, false);
    synth->setModRoute(5, moddst::drive, 0.3, false);
    PitchPointList curve(2);
    curve[1].t = 1.0;
    curve[1].p = 1.0;
    synth->setModRouteCurve(2, curve);
    paint();

    // Right press on a knob with a destination opens its menu; "Modulate by" LFO adds source 8.
    press(panel->getKnobCentre(cutoff), true);
    ASSERT_EQ(menus, 1);
    menuDone(108);
    ASSERT_EQ(synth->getNumModRoutes(), 4);
    EXPECT_EQ(synth->getModRoute(3).source, modsrc::lfo1);
    menuDone(1000 + 5);  // Depth 50% keeps the sign
    EXPECT_DOUBLE_EQ(synth->getModRoute(0).amount, -0.5);
    menuDone(1010 + 5);
    EXPECT_DOUBLE_EQ(synth->getModRoute(1).amount, 0.5);
    menuDone(1000 + 3);
    EXPECT_DOUBLE_EQ(synth->getModRoute(0).amount, 0.5);
    menuDone(1000 + 7);
    EXPECT_FALSE(synth->getModRoute(0).enabled);
    menuDone(1010 + 1);  // remove the second: the third moves up with its curve
    ASSERT_EQ(synth->getNumModRoutes(), 3);
    EXPECT_EQ(synth->getModRoute(1).source, 5);
    EXPECT_EQ(synth->getModRouteCurve(1).size(), 2u);
    menuDone(1990 + 1);  // outside the list
    EXPECT_EQ(synth->getNumModRoutes(), 3);

    // A source menu from a macro's grip: "Assign to" an existing pair resets it.
    synth->setModRouteAmount(0, 0.9);
    press(panel->getMacroGrip(0).getCentre(), true);
    ASSERT_EQ(menus, 2);
    menuDone(200 + moddst::cutoff);
    EXPECT_DOUBLE_EQ(synth->getModRoute(0).amount, 0.5);
    EXPECT_EQ(synth->getNumModRoutes(), 3);
    // The knob without a destination shows the disabled global item.
    press(panel->getKnobCentre(phase), true);
    EXPECT_EQ(menus, 3);
}

TEST_P(SynthPanelTest, TabsSpaceKeyAndEmptyPanel)
{
    int selected = -1;
    panel->onSelectInstrument = [&](int t) { selected = t; };
    press(panel->getTabBounds(0).getCentre());
    EXPECT_EQ(selected, -1);
    press(panel->getTabBounds(2).getCentre());
    EXPECT_EQ(selected, 2);

    AppSettings::getInstance().synthSpaceLock = false;
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a')));
    AppSettings::getInstance().synthSpaceLock = true;
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));  // no enclosing editor
    AppSettings::getInstance().synthSpaceLock = false;

    // Without an engine only the background is drawn; a narrow panel draws nothing.
    panel->setProcessor(nullptr);
    auto empty = paint();
    EXPECT_EQ(pixelAt(empty, panel->getSettingsBounds().getCentre()).getARGB(),
              pixelAt(empty, { 600, panel->getSettingsBounds().getCentreY() }).getARGB());
    panel->setSize(99, 400);
    auto narrow = paint();
    EXPECT_EQ(narrow.getPixelAt(50, 50).getAlpha(), 0);
}

TEST_P(SynthPanelTest, TheKeptBackdropFollowsTheSizeAndTheEngine)
{
    // Pixels that differ from a panel painted only once, as things are now.
    const auto differingFromANewPanel = [this] {
        BuiltInSynthPanel once;
        once.setProcessor(synth.get());
        once.setSize(panel->getWidth(), panel->getHeight());
        const auto kept = paint();
        const auto fresh = test::paintComponent(once);
        int differing = 0;
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
                differing += kept.getPixelAt(x, y) != fresh.getPixelAt(x, y) ? 1 : 0;
        return differing;
    };
    const auto size = panel->getBounds();
    panel->setSize(700, 900);
    paint();
    panel->setBounds(size);
    EXPECT_EQ(differingFromANewPanel(), 0) << "after a resize";

    auto& settings = AppSettings::getInstance();
    const int savedScale = settings.getUiScalePercent();
    settings.setUiScalePercent(150);  // the panel's fonts keep their size on its canvas
    ASSERT_EQ(settings.getUiScale(), 1.5f);
    EXPECT_EQ(differingFromANewPanel(), 0) << "after a UI scale change";
    settings.setUiScalePercent(savedScale);

    // The card frames go with the engine and come back with it.
    const juce::Point<float> cardMargin { 12, 300 };
    const auto onCard = pixelAt(paint(), cardMargin);
    panel->setProcessor(nullptr);
    EXPECT_NE(pixelAt(paint(), cardMargin).getARGB(), onCard.getARGB());
    panel->setProcessor(synth.get());
    EXPECT_EQ(pixelAt(paint(), cardMargin).getARGB(), onCard.getARGB());
}

TEST_P(SynthPanelTest, PaintsOnDarkAndLightSkins)
{
    for (bool light : { false, true })
    {
        if (! test::selectSkinOfLightness(light))
            continue;
        synth->setFilterOn(true);
        auto image = paint();
        EXPECT_EQ(pixelAt(image, panel->getFilterBoxBounds().getCentre() + juce::Point<float>(-3, 3)).getARGB(),
                  0xff22c55eu);
        // The SYNTH tab is selected (green tint), the SAMPLER tab is not.
        const auto sel = pixelAt(image, panel->getTabBounds(0).getCentre() + juce::Point<float>(0, 9));
        const auto other = pixelAt(image, panel->getTabBounds(1).getCentre() + juce::Point<float>(0, 9));
        EXPECT_GT(sel.getGreen(), other.getGreen());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SynthPanelTest,
                         ::testing::Values(juce::Point<int>(960, 756), juce::Point<int>(1400, 600)));

}  // namespace
}  // namespace tq
