// The What's New dialog, its two contents and the update banner: painted into images at two
// UI scales and driven by synthetic mouse and key events.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "online/UpdateBanner.h"
#include "online/WhatsNewDialog.h"
#include "online/WhatsNewDrawing.h"
#include "online/WhatsNewStore.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;
using test::LoopbackServer;

// Sets the UI scale for one scope and puts the old value back at its end, also when a failed
// ASSERT leaves the test early. AppSettings is one shared instance, so a scale left behind would
// change the sizes in later tests.
class ScopedScale
{
public:
    explicit ScopedScale (int percent) : saved (AppSettings::getInstance().uiScale) { AppSettings::getInstance().uiScale = percent; }
    ~ScopedScale() { AppSettings::getInstance().uiScale = saved; }

private:
    int saved;
};

// A left press with one click at p, given in the coordinates of c. The tests pass it straight to
// the handlers, so no window and no real pointer movement are needed.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
{
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false };
}

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Pixels in the area close to the colour.
int countNear (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, int tolerance = 24)
{
    int n = 0;
    // The area is rounded outwards to whole pixels and cut to the image, so a region partly
    // outside gives a smaller count and no read outside.
    const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The three channel differences are added and alpha is ignored: a pixel off by 10 in
            // each channel has distance 30, which fails the default tolerance of 24.
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < tolerance)
                ++n;
        }
    return n;
}

struct DialogFixture : ::testing::Test
{
    // Must stay before the saved copies: members are initialised in declaration order and the
    // copies read through this reference.
    AppSettings& settings = AppSettings::getInstance();
    juce::StringArray savedSeen = settings.seenNewsIds;
    juce::String savedVersion = settings.lastSeenWhatsNewVersion;
    bool savedStartup = settings.showWhatsNewOnStartup;
    juce::StringArray opened;
    WhatsNewStore store;

    ~DialogFixture() override
    {
        settings.seenNewsIds = savedSeen;
        settings.lastSeenWhatsNewVersion = savedVersion;
        settings.showWhatsNewOnStartup = savedStartup;
        // Writes the restored values out as well, so the settings file does not keep what a test
        // or the dialog stored.
        settings.saveSettings();
    }

    // Fills the store from a loopback server: news items and, when given, release notes.
    void seed (const juce::String& news, const juce::String& notes = {})
    {
        LoopbackServer server ([&] (const juce::String& request) {
            const auto path = LoopbackServer::pathOf (request);
            if (path == "/news.json" && news.isNotEmpty())
                return LoopbackServer::reply ("200 OK", news);
            if (path == "/notes.json" && notes.isNotEmpty())
                return LoopbackServer::reply ("200 OK", notes);
            return LoopbackServer::reply ("404 Not Found", "");
        });
        WhatsNewConfig c;
        c.newsAddress = server.address ("/news.json");
        c.releaseNotesAddress = server.address ("/notes.json");
        c.domains = { { "example.org" }, {} };
        c.allowPlainHttp = true;
        store.start (c);
        // The server lives only inside this function and its responder refers to the arguments, so
        // the fetches must be finished before it returns. The store acts only on its first start,
        // so a test can seed it once.
        store.joinWorkers();
    }

    // The services point at the fixture's store and settings and record links in opened, so no
    // browser is started. A dialog or content made with them must be destroyed before the fixture,
    // which holds for locals of a test body.
    WhatsNewDialog::Services services()
    {
        WhatsNewDialog::Services s;
        s.store = &store;
        s.settings = &settings;
        s.openUrl = [this] (const juce::String& url) { opened.add (url); };
        s.downloadUrl = [] { return juce::String ("https://example.org/download"); };
        s.domains = { { "example.org" }, {} };
        return s;
    }
};

const char* const twoNews = R"({"entries":[{"id":"n1","title":"First","body":"Body text","date_label":"May 2","cta_label":"Read","cta_url":"https://example.org/read","cta_dest_label":"example.org"},
                                           {"id":"n2","title":"Second"}]})";

TEST_F (DialogFixture, OpeningOnNewsWithoutItemsShowsReleaseNotesAndMarksNothing)
{
    settings.seenNewsIds = { "keep" };
    WhatsNewDialog dialog (true, "0.9.10.0", services());
    EXPECT_EQ (dialog.getSelectedTab(), 1);
    EXPECT_EQ (settings.seenNewsIds, juce::StringArray ({ "keep" }));
    EXPECT_FALSE (dialog.getView (0).isVisible());
    EXPECT_TRUE (dialog.getView (1).isVisible());
}

TEST_F (DialogFixture, OpeningOnNewsMarksEverythingSeen)
{
    seed (twoNews);
    settings.seenNewsIds = {};
    EXPECT_EQ (store.countUnseenNews (settings.seenNewsIds), 2);
    WhatsNewDialog dialog (true, "0.9.10.0", services());
    EXPECT_EQ (dialog.getSelectedTab(), 0);
    EXPECT_EQ (store.countUnseenNews (settings.seenNewsIds), 0);
    // The cards still show what was new when the dialog opened.
    dialog.setSize (900, 700);
    const auto image = paintOf (dialog.getNewsContent());
    const auto& card = dialog.getNewsContent().getCards()[0];
    // The area holds 38 x 15 = 570 pixels and more than 200 must be accent coloured. The seen list
    // already contains n1 by now, so the card must rely on what was unseen before the dialog
    // marked it.
    EXPECT_GT (countNear (image, { 16.0f, card.top + 14.0f, 38.0f, 15.0f }, getTheme().getAccentColour()), 200);
}

TEST_F (DialogFixture, GeometryTabsDotAndSyncWordAtTwoScales)
{
    seed (twoNews);
    for (const int percent : { 100, 200 })
    {
        ScopedScale scale (percent);
        const float s = percent / 100.0f;
        settings.seenNewsIds = {};
        WhatsNewDialog dialog (false, "0.9.10.0", services());
        dialog.setSize (1600, 1300);
        const auto panel = dialog.getPanelArea();
        // The panel is 680 x 560 times the scale, capped at 92% of the dialog. Here 200% gives
        // 1360 x 1120 under caps of 1472 x 1196, so the cap does not bite at either scale.
        EXPECT_FLOAT_EQ (panel.getWidth(), std::min (680.0f * s, 0.92f * 1600.0f));
        EXPECT_FLOAT_EQ (panel.getHeight(), std::min (560.0f * s, 0.92f * 1300.0f));
        EXPECT_FLOAT_EQ (panel.getCentreX(), 800.0f);
        EXPECT_EQ (dialog.getTabArea (1).getX() - dialog.getTabArea (0).getX(), 122.0f * s);
        const auto view = dialog.getView (1).getBounds();
        // The margins of the view stay 20 pixels a side at both scales. At 100% the panel starts
        // at 460, so the view starts at 480 and is 640 wide, and the notes are laid out 630 wide.
        EXPECT_EQ (view.getX(), static_cast<int> (panel.getX() + 20.0f));
        EXPECT_EQ (view.getWidth(), static_cast<int> (panel.getWidth() - 40.0f));
        EXPECT_EQ (dialog.getNotesContent().getWidth(), view.getWidth() - 10);

        const auto image = paintOf (dialog);
        const auto accent = getTheme().getAccentColour();
        const auto news = dialog.getTabArea (0);
        // Release notes are selected and two items are unseen: the News tab carries the dot.
        EXPECT_GT (countNear (image, { news.getRight() - 15.0f, news.getY() + 6.0f, 7.0f, 7.0f }, accent, 40), 12);
        EXPECT_EQ (countNear (image, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colour (0xff060a12), 30), 1600);  // the backdrop
        const juce::Rectangle<float> icon (panel.getRight() - 34.0f * s, news.getY() + 5.0f * s, 16.0f * s, 16.0f * s);
        // The two icon colours lie 20 + 21 + 21 = 62 apart, so these tolerances cannot mix them
        // up. The news did arrive; it is the missing release notes that give the offline colour.
        EXPECT_GT (countNear (image, icon, juce::Colour (0xff47566d), 12), 5);  // "Offline": nothing fetched
        EXPECT_EQ (countNear (image, icon, juce::Colour (0xff5b6b82), 6), 0);

        dialog.showTab (0);
        const auto afterSeen = paintOf (dialog);
        EXPECT_EQ (countNear (afterSeen, { news.getRight() - 15.0f, news.getY() + 6.0f, 7.0f, 7.0f }, accent, 40), 0);
    }
}

TEST_F (DialogFixture, SyncedIconOnceReleaseNotesArrived)
{
    seed ({}, R"({"versions":[{"version":"0.9.10.0","body":"- x"}]})");
    WhatsNewDialog dialog (false, "0.9.10.0", services());
    dialog.setSize (1000, 800);
    const auto image = paintOf (dialog);
    const auto panel = dialog.getPanelArea();
    const juce::Rectangle<float> icon (panel.getRight() - 34.0f, dialog.getTabArea (0).getY() + 5.0f, 16.0f, 16.0f);
    EXPECT_GT (countNear (image, icon, juce::Colour (0xff5b6b82), 12), 5);
}

TEST_F (DialogFixture, MouseAndKeys)
{
    seed (twoNews);
    settings.seenNewsIds = {};
    settings.lastSeenWhatsNewVersion = "0.1";
    settings.showWhatsNewOnStartup = true;
    int closes = 0;
    // onClose only counts here, so a closed dialog stays alive and can be examined until the next
    // open() replaces it. Each dialog opens on the release notes, with News unselected.
    auto open = [&] {
        auto d = std::make_unique<WhatsNewDialog> (false, "0.9.10.0", services());
        d->setSize (1000, 800);
        d->onClose = [&] { ++closes; };
        return d;
    };

    auto dialog = open();
    dialog->mouseDown (mouseAt (*dialog, dialog->getTabArea (0).getCentre()));
    EXPECT_EQ (dialog->getSelectedTab(), 0);
    EXPECT_EQ (store.countUnseenNews (settings.seenNewsIds), 0);
    // One pixel inside the corner of the toggle area, so its edge counts as part of the control.
    // The setting was true and one click turns it off.
    dialog->mouseDown (mouseAt (*dialog, dialog->getStartupToggleArea().getTopLeft() + juce::Point<float> (1.0f, 1.0f)));
    EXPECT_FALSE (settings.showWhatsNewOnStartup);
    const auto panel = dialog->getPanelArea();
    // At a UI scale of 100 the panel spans 160 to 840 across and 120 to 680 down. This press at
    // (500, 125) hits no control and must not close the dialog, as the press at (5, 5) below does.
    dialog->mouseDown (mouseAt (*dialog, { panel.getCentreX(), panel.getY() + 5.0f }));  // panel background
    EXPECT_EQ (closes, 0);
    dialog->mouseMove (mouseAt (*dialog, dialog->getCloseButtonArea().getCentre()));
    EXPECT_EQ (dialog->hitTestControl (dialog->getCloseButtonArea().getCentre()), 1);
    dialog->mouseDown (mouseAt (*dialog, { 5.0f, 5.0f }));  // the backdrop
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (settings.lastSeenWhatsNewVersion, "0.9.10.0");

    // Resets what the first close stored, so the second dialog has to do its own marking although
    // its News tab is never shown.
    settings.seenNewsIds = {};
    settings.lastSeenWhatsNewVersion = "0.1";
    dialog = open();
    EXPECT_FALSE (dialog->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 2);
    EXPECT_EQ (store.countUnseenNews (settings.seenNewsIds), 0);  // closing marks all seen
    EXPECT_EQ (settings.lastSeenWhatsNewVersion, "0.9.10.0");

    dialog = open();
    dialog->mouseDown (mouseAt (*dialog, dialog->getCloseCrossArea().getCentre()));
    EXPECT_EQ (closes, 3);
}

TEST_F (DialogFixture, NewsCardsLayoutAndCallToAction)
{
    auto s = services();
    std::vector<NewsItem> items (3);
    items[0].id = "plain";
    items[0].title = "Only a title";
    items[1].id = "wide";
    items[1].title = "Wide picture";
    // At 500 wide this picture would be 25 high and is raised to 40; the tall one below, 100 x
    // 400, would be 2000 high and is cut to 375.
    items[1].image = std::make_shared<const juce::Image> (juce::Image (juce::Image::RGB, 4000, 200, true));
    items[1].ctaLabel = "Go";
    items[1].ctaUrl = "https://example.org/go";
    items[2].id = "tall";
    items[2].title = "Tall picture";
    items[2].body = "Some body";
    items[2].image = std::make_shared<const juce::Image> (juce::Image (juce::Image::RGB, 100, 400, true));
    items[2].ctaLabel = "Bad";
    items[2].ctaUrl = "https://evil.com/";  // fails the check again at the click
    WhatsNewDialog::NewsContent content (items, { "plain" }, s);
    content.layoutCards (532);  // a 500-wide text column
    const auto& cards = content.getCards();
    ASSERT_EQ (cards.size(), 3u);
    // Measures the title with the dialog's own layout function, so the expected heights hold
    // whatever the font's line height is.
    const auto titleHeight = [] (const juce::String& t) {
        return whatsnew::makeTextLayout (t, makeJuraSemiBoldFont (14.5f), juce::Colours::white, 500.0f).getHeight();
    };
    EXPECT_FLOAT_EQ (cards[0].height, titleHeight ("Only a title") + 55.0f);
    // The fixed parts of the plain card, 6 + 35 + 14 = 55, come back here; the picture and the
    // button add 40 + 10 + 40 = 90.
    EXPECT_FLOAT_EQ (cards[1].height, titleHeight ("Wide picture") + 6.0f + 35.0f + 40.0f + 10.0f + 40.0f + 14.0f);  // picture 40 high
    EXPECT_GT (cards[2].height, 375.0f + 45.0f);  // picture 0.75 x 500 high
    EXPECT_FLOAT_EQ (cards[1].top, cards[0].top + cards[0].height + 10.0f);
    EXPECT_EQ (cards[1].cta, juce::Rectangle<float> (16.0f, cards[1].top + cards[1].height - 42.0f, 190.0f, 28.0f));
    EXPECT_TRUE (cards[0].cta.isEmpty());

    content.mouseDown (mouseAt (content, cards[1].cta.getCentre()));
    content.mouseDown (mouseAt (content, cards[2].cta.getCentre()));
    content.mouseDown (mouseAt (content, { 300.0f, cards[0].top + 10.0f }));
    EXPECT_EQ (opened, juce::StringArray ({ "https://example.org/go" }));

    WhatsNewDialog::NewsContent empty ({}, {}, s);
    empty.layoutCards (400);
    EXPECT_GE (empty.getHeight(), 80) << "room for the empty tab's two lines";
}

// Offline, the News tab says so, in text that can be seen (it was a blank tab: the empty
// content was 10 pixels high and its lines fell outside it).
TEST_F (DialogFixture, TheNewsTabWithoutItemsSaysWhy)
{
    // Offline has to come first: both rounds share the fixture's store, and once seed has filled
    // it, it counts as online for the rest of the test.
    for (const bool offline : { true, false })
    {
        if (! offline)
            seed ({}, R"({"versions":[{"version":"0.9.10.0","body":"- x"}]})");
        ASSERT_EQ (store.hasFetchedReleaseNotes(), ! offline);
        WhatsNewDialog dialog (false, "0.9.10.0", services());
        dialog.setSize (900, 700);
        dialog.showTab (0);
        ASSERT_TRUE (dialog.getView (0).isVisible());
        const auto image = paintOf (dialog);
        const auto view = dialog.getView (0).getBounds().toFloat();
        const auto text = juce::Rectangle<float> (view.getX(), view.getY() + 30.0f, view.getWidth(), 48.0f);
        int ink = 0;  // text pixels: well above the dark panel
        for (int y = static_cast<int> (text.getY()); y < static_cast<int> (text.getBottom()); ++y)
            for (int x = static_cast<int> (text.getX()); x < static_cast<int> (text.getRight()); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The three channels are summed, from 0 to 765: a grey of 51 per channel counts
                // with 153, one of 50 does not with 150.
                ink += p.getRed() + p.getGreen() + p.getBlue() > 150 ? 1 : 0;
            }
        EXPECT_GT (ink, 100) << offline;
        const auto lines = whatsnew::emptyNewsLines (offline);
        EXPECT_EQ (lines[0].containsIgnoreCase ("offline"), offline);
    }
}

TEST_F (DialogFixture, BuiltInNotesAndVersionRows)
{
    {
        WhatsNewDialog::NotesContent notes ("0.9.10.0", store.getReleaseNotes ("0.9.10.0"), services());
        notes.layoutRows (600);
        EXPECT_TRUE (notes.isVersionOpen (0));
        EXPECT_EQ (notes.sideText (0), "");
        EXPECT_TRUE (notes.isSectionOpen (0, 0));
        EXPECT_FALSE (notes.isSectionOpen (0, 1));
        EXPECT_FALSE (notes.isSectionOpen (0, 2));
        // Closed sections keep their title row, and bullets are no rows of their own: 1 + 3 = 4,
        // although the first section is open.
        EXPECT_EQ (notes.getRows().size(), 4u);  // the version and three titled sections
        EXPECT_TRUE (notes.getUpdateButtons()[0].isEmpty());
    }

    std::vector<ReleaseNoteVersion> versions (3);
    versions[0] = { "1.0.0.0", "soon", { { "A", { "a" } } } };
    versions[1] = { "0.9.10.0", "now", { { "A", { "x", "y" } } } };
    // 2 + 0 + 5 = 7 changes, the number shown while the version is closed. The section without
    // bullets still gets a row when the version opens.
    versions[2] = { "0.9.9.0", "May", { { "One", { "1", "2" } }, { "Two", {} }, { "Three", { "1", "2", "3", "4", "5" } } } };
    WhatsNewDialog::NotesContent notes ("0.9.10.0", versions, services());
    notes.setSize (600, 10);
    notes.layoutRows (600);
    EXPECT_TRUE (notes.isVersionOpen (0));   // newer
    EXPECT_TRUE (notes.isVersionOpen (1));   // current
    EXPECT_FALSE (notes.isVersionOpen (2));
    EXPECT_EQ (notes.sideText (2), "7 changes   May");
    const auto button = notes.getUpdateButtons()[0];
    // Aligned to the right with a margin of 6: x = 600 - 6 - 132 = 462. The running version gets
    // no button.
    EXPECT_EQ (button, juce::Rectangle<float> (600.0f - 6.0f - 132.0f, 5.0f, 132.0f, 22.0f));
    EXPECT_TRUE (notes.getUpdateButtons()[1].isEmpty());

    notes.mouseDown (mouseAt (notes, button.getCentre()));
    EXPECT_EQ (opened, juce::StringArray ({ "https://example.org/download" }));

    // A click on the closed version's row opens it and lays the rows out again.
    const auto rowsBefore = notes.getRows().size();
    const auto row = std::find_if (notes.getRows().begin(), notes.getRows().end(), [] (const auto& r) { return r.version == 2 && r.section < 0; });
    ASSERT_NE (row, notes.getRows().end());
    // This click lays the rows out again, so the iterator must not be used after it.
    notes.mouseDown (mouseAt (notes, row->area.getCentre()));
    EXPECT_TRUE (notes.isVersionOpen (2));
    EXPECT_EQ (notes.getRows().size(), rowsBefore + 3);
    EXPECT_EQ (notes.sideText (2), "May");
    const auto image = paintOf (notes);
    // The button kept its place, as its version is above the one that opened, so the area read
    // earlier still fits.
    EXPECT_GT (countNear (image, button, getTheme().getAccentColour().darker (0.3f), 90), 200);
}

// The result is the index of the colon, or -1 when the text before it does not count as a label.
// One letter is too short, two are enough, and the 51 characters of the long case are too many.
TEST (WhatsNewBullets, LabelSplit)
{
    const struct { const char* bullet; int end; } cases[] = {
        { "Word: more words", 4 }, { "A: too short", -1 }, { "no colon here", -1 },
        { "A label that runs far too long to be a label at all: rest", -1 }, { "Ab: x", 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (whatsnew::bulletLabelEnd (c.bullet), c.end) << c.bullet;
}

TEST (UpdateBanner, NarrowDropsTheHintAndClickOpensThePage)
{
    juce::StringArray opened;
    for (const int percent : { 100, 200 })
    {
        ScopedScale scale (percent);
        const float s = percent / 100.0f;
        UpdateBanner banner;
        banner.latestVersion = [] { return juce::String ("0.9.11.0"); };
        banner.downloadUrl = [] { return juce::String ("https://example.org/get"); };
        banner.siteName = [] { return juce::String ("example.org"); };
        banner.openUrl = [&] (const juce::String& u) { opened.add (u); };
        banner.setSize (1200, static_cast<int> (26 * s));
        // The test paints before each look at the hint and the button area, so both belong to the
        // size just set.
        paintOf (banner);
        EXPECT_TRUE (banner.isHintShown());
        EXPECT_LE (banner.getButtonArea().getX(), 1200.0f - 96.0f * s);
        const auto wide = paintOf (banner);
        EXPECT_GT (countNear (wide, { 0.0f, 0.0f, 2.0f * s, 20.0f }, getTheme().getAccentColour(), 30), 0);

        banner.setSize (static_cast<int> (260 * s), static_cast<int> (26 * s));
        paintOf (banner);
        EXPECT_FALSE (banner.isHintShown());
        // Taking the smaller value makes this an upper bound with float tolerance: x may be at
        // most 164 at 100% and 328 at 200%.
        EXPECT_FLOAT_EQ (banner.getButtonArea().getX(), std::min (260.0f * s - 96.0f * s, banner.getButtonArea().getX()));
        EXPECT_LE (banner.getButtonArea().getRight(), 260.0f * s - 8.0f * s + 0.01f);

        banner.mouseMove (mouseAt (banner, banner.getButtonArea().getCentre()));
        EXPECT_TRUE (banner.isHovered());
        banner.mouseExit (mouseAt (banner, { 0.0f, 0.0f }));
        EXPECT_FALSE (banner.isHovered());
        // The press is in the top left corner, so a click need not hit the centre of the button to
        // open the page. With one press per scale the list ends with two equal entries.
        banner.mouseDown (mouseAt (banner, { 2.0f, 2.0f }));
    }
    EXPECT_EQ (opened, juce::StringArray ({ "https://example.org/get", "https://example.org/get" }));
}

} // namespace
