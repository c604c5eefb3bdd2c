/*
 * Paints the update strip and opens the download page on a click. The texts and the address come
 * from replaceable callbacks that are asked at each paint or click, so the strip keeps no copy of
 * them. Painting also decides where the button lies and whether the hint fits; the mouse methods
 * then compare positions with the button area the last paint stored.
 */
#include "online/UpdateBanner.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "online/UpdateCheck.h"
#include "platform/DesktopOpen.h"

namespace tq
{

UpdateBanner::UpdateBanner()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // These defaults capture nothing and look up the process-wide objects when called. A test or
    // another owner can replace them or leave them empty, as the callers check before calling.
    latestVersion = [] { return getUpdateInfo().getLatestVersion(); };
    downloadUrl = [] { return getUpdateInfo().getDownloadUrl(); };
    siteName = [] { return AppSettings::getInstance().downloadSiteName; };
    openUrl = [] (const juce::String& url) { platform::openWebAddress (url); };
}

void UpdateBanner::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const auto accent = getTheme().getAccentColour();
    g.fillAll (juce::Colour (0xff0f172a));
    g.setColour (accent);
    g.fillRect (0.0f, 0.0f, std::floor (std::max (3.0f * s, 2.0f)), H);

    // The strip's background never changes, so its text stays light on every skin.
    const auto version = latestVersion ? latestVersion() : juce::String();
    const juce::String text = version.isEmpty() ? juce::String ("Update available") : "Update available: v" + version;
    const auto textFont = makeJuraSemiBoldFont (11.0f);
    const float textWidth = textFont.getStringWidthFloat (text);
    // The text gets what the button leaves: at scale 1 and width 400 the box is 278 wide. It never
    // falls below 20, and text that does not fit is shortened with an ellipsis.
    const juce::Rectangle<float> textBox (std::floor (10.0f * s), std::floor ((H - 14.0f * s) / 2.0f),
                                          std::floor (std::max (20.0f * s, W - 20.0f * s - 102.0f * s)), std::floor (14.0f * s));
    g.setFont (textFont);
    g.setColour (juce::Colour (0xfff1f5f9));
    g.drawText (text, textBox, juce::Justification::centredLeft, true);
    // Running right edge of what is drawn so far. It follows the text and not its box, so the hint
    // and the button stay close to short text.
    float end = textBox.getX() + std::min (textWidth, textBox.getWidth());

    const auto name = siteName ? siteName() : juce::String();
    const juce::String hint = "Download only at " + name;
    const auto hintFont = makeJuraMediumFont (9.5f);
    const float hintWidth = hintFont.getStringWidthFloat (hint);
    // The hint appears whole or not at all. At scale 1 the fixed gaps and the button take 130, so
    // a text of 150 and a hint of 140 need a width above 420.
    hintShown = name.isNotEmpty() && W > 10.0f * s + textWidth + 10.0f * s + hintWidth + 14.0f * s + 88.0f * s + 8.0f * s;
    if (hintShown)
    {
        const juce::Rectangle<float> hintBox (end + 10.0f * s, textBox.getY(), hintWidth + 4.0f, textBox.getHeight());
        g.setFont (hintFont);
        g.setColour (juce::Colour (0xffb0bec5));
        g.drawText (hint, hintBox, juce::Justification::centredLeft, false);
        end = hintBox.getRight();
    }

    // The button follows the text by 14 but keeps 8 free at the right edge. At scale 1, width 400
    // and end 160 give min (304, 174) = 174; with end 330 it stops at 304.
    const float bx = std::min (W - 88.0f * s - 8.0f * s, end + 14.0f * s);
    // Stored for the mouse methods. Until the first paint the area is empty, so no position counts
    // as inside.
    buttonArea = { bx, 4.0f * s, 88.0f * s, H - 8.0f * s };
    const float r = 5.0f * s;
    if (hovered)
    {
        g.setGradientFill (juce::ColourGradient::vertical (accent, buttonArea.getY(), accent.darker (0.42f), buttonArea.getBottom()));
        g.fillRoundedRectangle (buttonArea, r);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (56)));
        g.fillRect (bx + 5.0f * s, buttonArea.getY(), 88.0f * s - 10.0f * s, 1.0f);
        // Each branch ends by setting the outline colour, which the shared drawRoundedRectangle
        // call after them uses.
        g.setColour (accent.darker (0.55f));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1b2438), buttonArea.getY(), juce::Colour (0xff121a2b),
                                                           buttonArea.getBottom()));
        g.fillRoundedRectangle (buttonArea, r);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (153)));
    }
    g.drawRoundedRectangle (buttonArea.reduced (0.5f), r, 1.0f);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    // On hover the label lies on the accent gradient, so both of its end colours go into the
    // choice of a readable text colour.
    g.setColour (hovered ? readableOn (accent, accent.darker (0.42f), juce::Colours::white) : accent);
    g.drawText ("Get update", buttonArea, juce::Justification::centred, false);
}

// Also serves mouseEnter. Only crossing the button's edge changes the cursor and repaints.
void UpdateBanner::mouseMove (const juce::MouseEvent& e)
{
    const bool inside = buttonArea.contains (e.position);
    if (inside == hovered)
        return;
    hovered = inside;
    setMouseCursor (inside ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void UpdateBanner::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;
    hovered = false;
    repaint();
}

// The position is not tested, since the whole strip acts as the button. The address is asked for
// now, so an answer that arrived after the last paint counts; an empty one opens nothing.
void UpdateBanner::mouseDown (const juce::MouseEvent&)
{
    if (openUrl && downloadUrl)
        if (const auto url = downloadUrl(); url.isNotEmpty())
            openUrl (url);
}

} // namespace tq
