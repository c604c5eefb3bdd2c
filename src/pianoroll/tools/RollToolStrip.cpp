// The tool strip: layout, buttons and their icons.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// With s = 1 and a label of 80, a width of 800 puts the group at 231 to 507. The room is then
// about 32.4 per button and the strip starts at 537, exactly 30 pixels after the group. At 1200
// the buttons stop at 36 and the strip starts at 912.
PlaybackBarLayout computePlaybackBarLayout (float width, float s, float toolbarHeight, float playbackLabelWidth)
{
    PlaybackBarLayout layout;
    layout.toolButtonHeight = 24.0f * s;
    layout.toolButtonY = (toolbarHeight - 24.0f * s) / 2.0f;
    const float gaps = 6.0f * layout.toolButtonGap;
    const float groupWidth = 196.0f * s + playbackLabelWidth;
    const float groupStart = (width - groupWidth) / 2.0f - 31.0f * s;
    // The 30 is the free space kept after the playback group. Below 26 s a button no longer
    // shrinks, so on a narrow roll the strip runs into the group; ToolRowFit::overlap() measures
    // that.
    const float room = ((width - 6.0f) - gaps - (groupStart + groupWidth + 30.0f)) / 7.0f;
    // Not std::clamp: the bounds must win over a NaN room.
    layout.toolButtonWidth = std::max (26.0f * s, std::min (room, 36.0f * s));
    layout.firstToolButtonX = (width - 6.0f) - 7.0f * layout.toolButtonWidth - gaps;
    return layout;
}

// The larger of the two collisions, not their sum: icons into the playback group, or the group
// into the tool strip.
float ToolRowFit::overlap() const { return std::max ({ 0.0f, iconsEnd - groupStart, groupEnd - firstToolX }); }

ToolRowFit fitToolRow (float width, float s, float playbackLabelWidth, bool plugin)
{
    ToolRowFit f;
    const float groupWidth = 196.0f * s + playbackLabelWidth;
    const float spaceWidth = plugin ? 126.0f * s + 25.0f : 0.0f;
    // The toolbar height affects only the vertical position, so 0 serves here.
    f.firstToolX = computePlaybackBarLayout (width, s, 0.0f, playbackLabelWidth).firstToolButtonX;
    // First tries the group and Space pill centred as one block. If that leaves less than 30
    // pixels before the strip, the pill is dropped and the group is centred alone. With s = 1 and
    // a label of 80, the block would need to reach 612.5 at width 800, past the strip at 537, so
    // the pill goes; at 1200 it needs 812.5 of 912 and stays.
    const float startWith = (width - (groupWidth + spaceWidth)) / 2.0f - 31.0f * s;
    f.spaceShown = spaceWidth > 0.0f && ! (startWith + groupWidth + spaceWidth + 30.0f > f.firstToolX);
    f.groupStart = (width - (groupWidth + (f.spaceShown ? spaceWidth : 0.0f))) / 2.0f - 31.0f * s;
    // The grid button (27 s after 6 px) and the four icons (17, 22, 26 and 23 s, 2 px apart) after 6 px.
    f.iconsEnd = 6.0f + 27.0f * s + 6.0f + 88.0f * s + 3.0f * 2.0f;
    // "Playback:", AUTO, TRIGGER and OFF, the gear 10 s after them; the Space pill's end.
    f.groupEnd = f.spaceShown ? f.groupStart + playbackLabelWidth + 196.0f * s + 21.0f + 126.0f * s
                              : f.groupStart + playbackLabelWidth + 186.0f * s;
    return f;
}

void fillGlossyPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    // A path without area has nothing to fill, and one without height would give the gradient two
    // equal end points.
    const auto b = path.getBounds();
    if (b.isEmpty())
        return;
    g.setGradientFill (juce::ColourGradient (lightenBy (colour, 0.952381f), b.getX(), b.getY(),
                                             darkenBy (colour, 0.7692308f), b.getX(), b.getBottom(), false));
    g.fillPath (path);

    // The clip keeps the square rim and top line inside rounded corners, and the saved state gives
    // the caller its own clip back.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (path);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (18)));
    g.drawRect (b.reduced (1.0f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (41)));
    g.fillRect (b.getX() + 1.0f, b.getY() + 1.0f, b.getWidth() - 2.0f, 1.0f);
}

PlaybackBarLayout PianoRollEditor::getPlaybackBarLayout() const
{
    // Drawing and hit testing must take the layout from the same measured label, or the buttons
    // would be hit beside where they are drawn.
    const float labelWidth = makeSairaSemiBoldFont (15.0f).getStringWidthFloat ("Playback:") + 8.0f;
    return computePlaybackBarLayout (static_cast<float> (getWidth()), uiScale(), static_cast<float> (toolbarH), labelWidth);
}

void PianoRollEditor::drawToolIcons (juce::Graphics& g)
{
    // Skips the work when the area being repainted does not touch the toolbar band.
    if (getWidth() <= 0 || getHeight() <= 0 || ! g.clipRegionIntersects ({ 0, 0, getWidth(), toolbarH }))
        return;
    const auto layout = getPlaybackBarLayout();
    const float s = uiScale();
    // The icon arrays hold seven entries, so toolButtonCount must not grow without them.
    for (int i = 0; i < layout.toolButtonCount; ++i)
    {
        const float iconSize = (i == kToolPencil || i == kToolStamp ? 16.0f : 18.0f) * s;
        drawToolButton (g, i, tool == i, toolArt.icons[static_cast<size_t> (i)].get(), iconSize,
                        toolArt.darkIcons[static_cast<size_t> (i)].get());
    }
}

void PianoRollEditor::drawToolButton (juce::Graphics& g, int index, bool active, const juce::Drawable* icon, float iconSize,
                                      const juce::Drawable* darkIcon)
{
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const auto r = getPlaybackBarLayout().getButton (index);
    juce::Path shape;
    shape.addRoundedRectangle (r, 2.5f);

    // The fill's two ends decide whether the white icon stays readable on it.
    juce::Colour fillTop, fillBottom;
    if (active)
    {
        // The two factors below repeat those in fillGlossyPath and must change with them, or the
        // icon is chosen for a fill other than the one drawn.
        const auto lit = darkenBy (theme.getPlayColour(), 0.8f);
        fillGlossyPath (g, shape, lit);
        fillTop = lightenBy (lit, 0.952381f);
        fillBottom = darkenBy (lit, 0.7692308f);
    }
    else
    {
        // A skin value of 0 means no button colour is set, and the built-in dark one is used.
        const auto button = juce::Colour (skin.button != 0 ? skin.button : 0xff0a0e18);
        fillTop = theme.getDimmedCustomColour (juce::Colour (0xff050810));
        fillBottom = button;
        g.setGradientFill (juce::ColourGradient (fillTop, r.getX(), r.getY(), button, r.getX(), r.getBottom(), false));
        g.fillPath (shape);
        // The hairline along the top is faint black on a light button and faint white on a dark
        // one, so it shows on both.
        g.setColour (juce::Colour (isLightColour (button) ? 0x10000000u : 0x15ffffffu));
        g.fillRect (r.getX() + 2.5f, r.getY(), r.getWidth() - 5.0f, 1.0f);
        g.setColour (theme.getMutedCustomColour (juce::Colour (0xff475569)));
        g.strokePath (shape, juce::PathStrokeType (0.8f));
    }

    // Any answer other than white means white reads poorly on this fill. If the dark icon did not
    // parse, the white one is still drawn.
    if (darkIcon != nullptr && readableOn (fillTop, fillBottom, juce::Colours::white) != juce::Colours::white)
        icon = darkIcon;
    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> (iconSize, iconSize).withCentre (r.getCentre()),
                          juce::RectanglePlacement::centred, 1.0f);
}

} // namespace tq
