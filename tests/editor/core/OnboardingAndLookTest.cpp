// The output-mode onboarding cards and the look-and-feel that never leaves text without a
// typeface.

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/SafeFontLookAndFeel.h"
#include "editor/dialogs/ModeOnboardingDialog.h"
#include "support/GlyphInk.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace tq
{
namespace
{

class OnboardingTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        saved = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = GetParam();
    }
    void TearDown() override { AppSettings::getInstance().uiScale = saved; }
    int saved = 100;
};

TEST_P (OnboardingTest, EachCardReportsItsModeAndNothingElseAnswers)
{
    using Where = std::function<juce::Point<float> (const ModeOnboardingDialog&)>;
    const std::pair<Where, int> cases[] = {
        { [] (const ModeOnboardingDialog& d) { return d.mpeCard.getCentre(); }, 0 },
        { [] (const ModeOnboardingDialog& d) { return d.mpeCard.getBottomLeft().translated (0.0f, -1.0f); }, 0 },  // its button
        { [] (const ModeOnboardingDialog& d) { return d.wheelCard.getTopLeft(); }, 1 },
        { [] (const ModeOnboardingDialog& d) { return juce::Point<float> ((d.mpeCard.getRight() + d.wheelCard.getX()) / 2, d.mpeCard.getCentreY()); }, -1 },
        { [] (const ModeOnboardingDialog& d) { return juce::Point<float> (d.wheelCard.getRight(), d.wheelCard.getCentreY()); }, -1 },
        { [] (const ModeOnboardingDialog& d) { return juce::Point<float> (d.getWidth() / 2.0f, d.mpeCard.getY() - 60.0f); }, -1 },  // title
        { [] (const ModeOnboardingDialog&) { return juce::Point<float> (3.0f, 3.0f); }, -1 },  // the dimmed edge
    };
    auto d = makeModeOnboardingDialog();
    d->setSize (1600, 1000);
    test::paintToImage (*d);
    ASSERT_FALSE (d->mpeCard.isEmpty());
    EXPECT_LT (d->mpeCard.getRight(), d->wheelCard.getX());
    for (const auto& [where, mode] : cases)
    {
        std::vector<int> chosen;
        d->onChoose = [&chosen] (int m) { chosen.push_back (m); };
        test::click (*d, where (*d));
        if (mode < 0)
            EXPECT_TRUE (chosen.empty());
        else
            EXPECT_EQ (chosen, std::vector<int> { mode });
    }
}

TEST_P (OnboardingTest, CardsFitSmallWindowsAndNothingAnswersBeforeThePaint)
{
    auto d = makeModeOnboardingDialog();
    d->setSize (500, 420);
    int chosen = 0;
    d->onChoose = [&chosen] (int) { ++chosen; };
    test::click (*d, { 250.0f, 300.0f });
    EXPECT_EQ (chosen, 0) << "the cards are recorded by the first paint";
    test::paintToImage (*d);
    EXPECT_TRUE (d->getLocalBounds().toFloat().contains (d->mpeCard));
    EXPECT_TRUE (d->getLocalBounds().toFloat().contains (d->wheelCard));
    EXPECT_NEAR (d->mpeCard.getWidth(), d->wheelCard.getWidth(), 0.01f);
}

// The warning line of each card starts with the warning sign, drawn as a triangle (the
// embedded font has no such glyph: it was its missing-glyph box).
TEST_P (OnboardingTest, EachCardsWarningLineStartsWithTheWarningSign)
{
    const float s = static_cast<float> (GetParam()) / 100.0f;
    auto d = makeModeOnboardingDialog();
    d->setSize (juce::roundToInt (1200.0f * s), juce::roundToInt (800.0f * s));
    const auto image = test::paintToImage (*d);
    const auto font = makeSairaRegularFont (11.0f);
    const float signWidth = font.getStringWidthFloat (juce::String::fromUTF8 ("\xe2\x9a\xa0"));
    for (const auto& card : { d->mpeCard, d->wheelCard })
    {
        const auto area = juce::Rectangle<float> (card.getX() + 20.0f * s, card.getY() + 186.0f * s, signWidth,
                                                  font.getHeight() + 2.0f)
                              .toNearestInt();
        const auto background = image.getPixelAt (area.getRight() + 1, area.getY());
        EXPECT_TRUE (test::looksLikeWarningSign (image, area, background)) << area.toString();
    }
}

// A new sketch plays into no synth: the question says where sound comes from, in the look of
// the note above it, between that note and the cards, drawn whole.
TEST_P (OnboardingTest, SaysWhereToGetSoundAboveTheCards)
{
    const float s = static_cast<float> (GetParam()) / 100.0f;
    auto d = makeModeOnboardingDialog();
    d->setSize (juce::roundToInt (1400.0f * s), juce::roundToInt (850.0f * s));
    const auto image = test::paintToImage (*d);
    const auto line = d->soundHintLine.toNearestInt();
    ASSERT_FALSE (line.isEmpty());
    EXPECT_LE (line.getBottom(), juce::roundToInt (d->mpeCard.getY())) << "above the cards";
    const auto background = image.getPixelAt (line.getX() + 1, line.getCentreY());
    const auto ink = test::inkBounds (image, line, background, 20);
    const float written = makeSairaRegularFont (11.5f).getStringWidthFloat (
        "No sound yet? Load a synth from the green Synth button at the top right.");
    EXPECT_GT (static_cast<float> (ink.getWidth()), written * 0.9f) << "the whole line is written: " << ink.toString();
    EXPECT_LT (std::abs (ink.getCentreX() - line.getCentreX()), 12) << "centred as the note above it";
    EXPECT_TRUE (ink.getX() > line.getX() + 2 && ink.getRight() < line.getRight() - 2) << "nothing cut at its box";
}

INSTANTIATE_TEST_SUITE_P (Scales, OnboardingTest, ::testing::Values (100, 200));

struct CountingOnboarding : ModeOnboardingDialog
{
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        ModeOnboardingDialog::paint (g);
    }
};

// Counts a component's own repaint requests: each reaches its cached image as an invalidation,
// while paints the display asks for (an expose when another window maps over it or goes) do
// not. Paints the component as it paints without one.
struct RepaintRequests : juce::CachedComponentImage
{
    explicit RepaintRequests (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    juce::Component& owner;
    int count = 0;
};

TEST (Onboarding, RepaintsOnlyWhenTheHoveredCardChanges)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    juce::Component window;
    CountingOnboarding d;
    // Only the synthetic moves below may hover: the display is shared with other tests, whose
    // windows and pointer warps would otherwise send this one real moves at other places.
    window.setInterceptsMouseClicks (false, false);
    d.setInterceptsMouseClicks (false, false);
    window.addAndMakeVisible (d);
    window.setBounds (40, 40, 1200, 800);
    d.setBounds (window.getLocalBounds());
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    test::runMessages (300);
    ASSERT_FALSE (d.mpeCard.isEmpty());
    // The display shared with other tests also paints the window when their windows map over
    // it or go: what the dialog asks for is counted, and that a paint followed.
    auto* requests = new RepaintRequests (d);
    d.setCachedComponentImage (requests);

    // Runs messages until no paint came for 100 ms (a loaded machine paints late).
    const auto settle = [&]
    {
        for (int i = 0; i < 40; ++i)
        {
            const int seen = d.paints;
            test::runMessages (100);
            if (d.paints == seen)
                return;
        }
    };
    const auto requestsAfter = [&] (juce::Point<float> at)
    {
        settle();
        const int before = requests->count, paintsBefore = d.paints;
        test::hover (d, at);
        settle();
        const int asked = requests->count - before;
        if (asked > 0)
        {
            EXPECT_GT (d.paints, paintsBefore) << "a paint followed the request";
        }
        return asked;
    };
    EXPECT_EQ (requestsAfter (d.mpeCard.getCentre()), 1);
    EXPECT_TRUE (d.mpeHovered);
    EXPECT_EQ (requestsAfter (d.mpeCard.getCentre().translated (10.0f, 20.0f)), 0) << "within one card";
    EXPECT_EQ (requestsAfter ({ (d.mpeCard.getRight() + d.wheelCard.getX()) / 2, d.mpeCard.getCentreY() }), 1) << "to the gap";
    EXPECT_FALSE (d.mpeHovered || d.wheelHovered);
    EXPECT_EQ (requestsAfter ({ 5.0f, 5.0f }), 0);
    EXPECT_EQ (requestsAfter (d.wheelCard.getCentre()), 1);
    EXPECT_TRUE (d.wheelHovered);
    window.removeFromDesktop();
}

TEST (SafeFontLookAndFeel, FallsBackToTheEmbeddedTypefaceOnlyWhenResolutionFails)
{
    juce::Typeface::Ptr other = getJuraBoldTypeface();
    SafeFontLookAndFeel none ([] (const juce::Font&) { return juce::Typeface::Ptr(); });
    SafeFontLookAndFeel found ([other] (const juce::Font&) { return other; });
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
    EXPECT_EQ (none.getTypefaceForFont (font), getSairaRegularTypeface());
    EXPECT_EQ (found.getTypefaceForFont (font), other);
    SafeFontLookAndFeel standard;
    EXPECT_NE (standard.getTypefaceForFont (font), nullptr);
    EXPECT_NE (standard.getTypefaceForFont (juce::Font ("No Such Family Anywhere", 12.0f, juce::Font::bold)), nullptr);
}

struct LookWatcher : juce::Component
{
    int changes = 0;
    void lookAndFeelChanged() override { ++changes; }
};

TEST (SafeFontLookAndFeel, SharedInstanceBecomesTheDefaultOnce)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    LookWatcher top;
    top.setBounds (10, 10, 100, 100);
    top.addToDesktop (0);
    juce::LookAndFeel_V4 plain;
    juce::LookAndFeel::setDefaultLookAndFeel (&plain);
    top.changes = 0;

    auto& shared = getSafeFontLookAndFeel();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &shared);
    EXPECT_EQ (top.changes, 1) << "desktop components hear of the change";
    EXPECT_EQ (&getSafeFontLookAndFeel(), &shared);
    EXPECT_EQ (top.changes, 1) << "already the default: no second notice";
    top.removeFromDesktop();
}

// A popup menu shown as every menu of the program is (the shared default look): its window and
// its text grow with the UI scale.
TEST (SafeFontLookAndFeel, PopupMenusFollowTheUiScale)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    getSafeFontLookAndFeel();
    auto& settings = AppSettings::getInstance();
    const int savedScale = settings.uiScale;
    const auto shownMenuHeight = [] (int percent)
    {
        AppSettings::getInstance().uiScale = percent;
        juce::PopupMenu menu;
        menu.addItem (1, "Quantize...");
        menu.addSeparator();
        menu.addItem (2, "Strum...");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 10, 10 }), [] (int) {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        int height = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == "menu" && c->isVisible())
                height = std::max (height, c->getHeight());  // the framework's menu window
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return height;
    };
    const int atTwo = shownMenuHeight (200);
    settings.uiScale = savedScale;
    // At 100 % the framework makes two items of 17 x 1.3 and a separator of 10 (58 in all with
    // the window's border); at 200 % each is twice that.
    const int atOne = 2 * juce::roundToInt (17.0f * 1.3f) + 10;
    // (After some other tests the framework may keep a menu from showing at once; the sizes it
    // asks of the default look below are what its window is made of.)
    if (atTwo > 0)
    {
        EXPECT_GE (atTwo, 2 * atOne) << "the menu's window at 200 %";
    }
    settings.uiScale = 200;
    int itemW = 0, itemH = 0, lineW = 0, lineH = 0;
    juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize ("Quantize...", false, -1, itemW, itemH);
    juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize ({}, true, -1, lineW, lineH);
    settings.uiScale = savedScale;
    EXPECT_GE (2 * itemH + lineH, 2 * atOne) << "the items the default look asks for at 200 %";
    auto& look = getSafeFontLookAndFeel();
    settings.uiScale = 200;
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 2.0f * juce::LookAndFeel_V4().getPopupMenuFont().getHeight());
    settings.uiScale = savedScale;
}

} // namespace
} // namespace tq
