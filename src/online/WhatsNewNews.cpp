// The news cards of the What's New dialog.

#include "online/WhatsNewDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "online/WhatsNewDrawing.h"
#include "online/WhatsNewStore.h"

namespace tq
{

namespace
{

// The height follows the picture's proportions between 40 and three quarters of the width. At
// width 400 an 800 x 300 image gets 150, and a 400 x 800 image would need 800 but is held at 300.
// The inner max keeps the upper limit from falling below 40 on narrow widths, and the width guard
// prevents a division by zero.
float newsImageHeight (const juce::Image& image, float width)
{
    const float iw = image.getWidth() < 2 ? 1.0f : static_cast<float> (image.getWidth());
    return juce::jlimit (40.0f, std::max (40.0f, 0.75f * width), width * static_cast<float> (image.getHeight()) / iw);
}

// Measuring and painting both take their fonts from these two functions, so a changed size keeps
// card heights and drawn text in agreement.
juce::Font titleFont() { return makeJuraSemiBoldFont (14.5f); }
juce::Font bodyFont() { return makeJuraMediumFont (12.5f); }

} // namespace

// No cards exist until layoutCards has run with a width, because their heights depend on how the
// text wraps.
WhatsNewDialog::NewsContent::NewsContent (std::vector<NewsItem> i, juce::StringArray seen, const Services& s)
    : items (std::move (i)), seenAtOpen (std::move (seen)), services (s)
{
}

// Stacks one card per item, in item order, so an index into cards is also an index into items. The
// heights added here are walked again in paint, so any changed distance has to change in both
// places.
void WhatsNewDialog::NewsContent::layoutCards (int width)
{
    layoutWidth = width;
    // Content keeps a margin of 16 on the left and on the right.
    const float d = static_cast<float> (width - 32);
    cards.clear();
    float y = 2.0f;
    for (const auto& item : items)
    {
        // The first 35 of a card hold the strip with the "NEW" pill and the date; picture or title
        // starts below it.
        float base = 35.0f;
        if (item.image != nullptr)
            base += newsImageHeight (*item.image, d) + 10.0f;
        float height = whatsnew::makeTextLayout (item.title, titleFont(), juce::Colours::white, d).getHeight() + 6.0f + base;
        if (item.body.isNotEmpty())
            height += whatsnew::makeTextLayout (item.body, bodyFont(), juce::Colours::white, d).getHeight();
        if (item.ctaLabel.isNotEmpty())
            height += 40.0f;
        height += 14.0f;
        // An empty cta rectangle marks a card without a button, and hitTestCta skips it.
        Card card { y, height, {} };
        // The button is placed from the bottom edge, leaving 14 beneath it. With y = 2, a title 18
        // high and neither picture nor body, the height is 18 + 6 + 35 + 40 + 14 = 113, so the
        // button spans 73 to 101 and the card ends at 115. The next card then starts at 125.
        if (item.ctaLabel.isNotEmpty())
            card.cta = { 16.0f, y + height - 42.0f, std::min (d, 190.0f), 28.0f };
        cards.push_back (card);
        y += height + 10.0f;
    }
    // without items the two lines of the empty tab need their own room
    setSize (width, static_cast<int> (std::ceil (std::max (items.empty() ? 84.0f : 10.0f, y + 2.0f))));
}

void WhatsNewDialog::NewsContent::paint (juce::Graphics& g)
{
    const auto accent = getTheme().getAccentColour();
    const float width = static_cast<float> (getWidth());
    // Matches the d of layoutCards, since that method set the component to the width it measured
    // with.
    const float d = width - 32.0f;
    if (items.empty())
    {
        // A null store is treated as offline too.
        const auto lines = whatsnew::emptyNewsLines (services.store == nullptr || ! services.store->hasFetchedReleaseNotes());
        g.setColour (juce::Colour (0xff5b6b82));
        g.setFont (makeJuraMediumFont (13.0f));
        g.drawText (lines[0], juce::Rectangle<float> (0.0f, 34.0f, width, 20.0f), juce::Justification::centred, false);
        g.setColour (juce::Colour (0xff44536b));
        g.setFont (makeJuraMediumFont (11.5f));
        g.drawText (lines[1], juce::Rectangle<float> (0.0f, 56.0f, width, 18.0f), juce::Justification::centred, false);
        return;
    }
    // The second bound covers a paint before the first layoutCards, when items exist but cards is
    // still empty.
    for (size_t i = 0; i < items.size() && i < cards.size(); ++i)
    {
        const auto& item = items[i];
        const auto& card = cards[i];
        const float top = card.top;
        const juce::Rectangle<float> area (2.0f, top, width - 4.0f, card.height);
        // Cards outside the area being redrawn are skipped before their text layouts are built, as
        // those are made afresh on every paint.
        if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            continue;
        // Compared with the list handed over at construction, which nothing here changes, so a
        // card keeps its "NEW" mark for as long as this component lives.
        const bool isNew = ! seenAtOpen.contains (item.id);
        g.setColour (juce::Colour (0x59000000));
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (isNew ? accent.withAlpha (0.45f) : juce::Colour (0x24ffffff));
        g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);
        if (isNew)
        {
            g.setColour (accent);
            g.fillRoundedRectangle (2.0f, top + 8.0f, 2.5f, card.height - 16.0f, 1.25f);
            whatsnew::drawNewPill (g, { 16.0f, top + 14.0f, 38.0f, 15.0f });
        }
        if (item.dateLabel.isNotEmpty())
        {
            // The pill covers 16 to 54, so beside it the date starts at 62. The width below
            // shrinks by the same 46, which leaves the right edge of the text where it is without
            // a pill.
            const float x = isNew ? 62.0f : 16.0f;
            g.setColour (juce::Colour (0xff6b7c94));
            g.setFont (makeJuraMediumFont (11.0f));
            g.drawText (item.dateLabel, juce::Rectangle<float> (x, top + 14.0f, d - (x - 16.0f), 15.0f), juce::Justification::centredLeft, true);
        }
        float y = top + 35.0f;
        if (item.image != nullptr)
        {
            const float h = newsImageHeight (*item.image, d);
            const juce::Rectangle<float> pic (16.0f, y, d, h);
            {
                // fillDestination covers the whole rectangle and lets the picture run over its
                // edges, so the clip cuts off the excess as well as rounding the corners. The
                // inner scope restores the old clip before the frame is drawn, which would
                // otherwise lose the outer half of its line.
                juce::Graphics::ScopedSaveState save (g);
                juce::Path clip;
                clip.addRoundedRectangle (pic, 4.0f);
                g.reduceClipRegion (clip);
                g.drawImage (*item.image, pic, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
            }
            g.setColour (juce::Colour (0x33ffffff));
            g.drawRoundedRectangle (pic, 4.0f, 1.0f);
            y += h + 10.0f;
        }
        const auto title = whatsnew::makeTextLayout (item.title, titleFont(), juce::Colours::white, d);
        title.draw (g, { 16.0f, y, d, title.getHeight() });
        if (item.body.isNotEmpty())
        {
            // Built with another colour than in layoutCards, which does not affect the height;
            // font and width must stay the same.
            const auto body = whatsnew::makeTextLayout (item.body, bodyFont(), juce::Colour (0xffb6c2d4), d);
            body.draw (g, { 16.0f, y + title.getHeight() + 6.0f, d, body.getHeight() });
        }
        if (item.ctaLabel.isNotEmpty())
        {
            whatsnew::drawAccentButton (g, card.cta, item.ctaLabel, hoveredCta == static_cast<int> (i));
            if (item.ctaDestLabel.isNotEmpty())
            {
                g.setColour (juce::Colour (0xff5b6b82));
                g.setFont (makeJuraMediumFont (10.5f));
                g.drawText ("opens " + item.ctaDestLabel, juce::Rectangle<float> (card.cta.getRight() + 10.0f, card.cta.getY(), 150.0f, card.cta.getHeight()),
                            juce::Justification::centredLeft, true);
            }
        }
    }
}

// Returns the index of the item whose button is under the point, or -1.
int WhatsNewDialog::NewsContent::hitTestCta (juce::Point<float> p) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (! cards[i].cta.isEmpty() && cards[i].cta.contains (p))
            return static_cast<int> (i);
    return -1;
}

void WhatsNewDialog::NewsContent::mouseMove (const juce::MouseEvent& e)
{
    const int over = hitTestCta (e.position);
    // Repaints happen only when the pointer enters or leaves a button, not on every move.
    if (over == hoveredCta)
        return;
    hoveredCta = over;
    setMouseCursor (over >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void WhatsNewDialog::NewsContent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredCta < 0)
        return;
    hoveredCta = -1;
    repaint();
}

void WhatsNewDialog::NewsContent::mouseDown (const juce::MouseEvent& e)
{
    const int hit = hitTestCta (e.position);
    if (hit < 0)
        return;
    // Checked again at the click: the rule decides what is opened, never the document alone.
    if (const auto url = checkedLinkAddress (items[static_cast<size_t> (hit)].ctaUrl, services.domains); url.isNotEmpty() && services.openUrl)
        services.openUrl (url);
}

} // namespace tq
