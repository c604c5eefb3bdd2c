/*
 * Paints the editor's own surface, mainly the header, and handles the mouse on the parts that are
 * not child components. The free functions turn plain values into words, colours and rectangles;
 * paint() feeds them with the current theme, settings and layout. While painting it stores the
 * logo, callout and close rectangles, which the mouse handlers test later, so a hit depends on
 * what the last paint drew. It also writes the measured brand widths back to headerFit and asks
 * for a new layout when they change. Colours of the logo are cached with it, so it is rebuilt only
 * when they differ.
 */
#include "editor/core/EditorPaint.h"

#include "app/AppSettings.h"
#include "app/ProductWebAddress.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "editor/core/EditorDeferred.h"
#include "editor/core/EditorPageAndPattern.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/core/WindowScaleFit.h"
#include "processor/plugins/PluginWrapper.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "ui/OverlayCover.h"

#include <cmath>

namespace tq
{

namespace
{

// The logo: a quill stroke in the accent colour and a wordmark of bars in the text colour, on
// a background plate that is removed before drawing. The plate spans the logo rectangle.
const char* const kLogoSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2200 700">
<path fill="#000A1D" d="M144 165h1888v347H144z"/>
<path fill="#62D230" d="M150 505 C230 380 330 250 470 172 C440 300 360 420 230 500 Z"/>
<path fill="#FDFDFD" d="M560 230h220v50h-85v225h-50V280h-85z"/>
<path fill="#FDFDFD" d="M830 230h200v275H830zm50 50v175h100V280z"/>
<path fill="#FDFDFD" d="M1080 230h50l120 180V230h50v275h-50l-120-180v180h-50z"/>
<path fill="#FDFDFD" d="M1350 230h200v230l35 45h-60l-20-25v25h-155zm50 50v175h100V280z"/>
<path fill="#FDFDFD" d="M1635 230h50v225h100V230h50v275h-200z"/>
<path fill="#62D230" d="M1880 230h50v275h-50z"/>
<path fill="#FDFDFD" d="M1960 230h40v275h-40zM2010 465h20v40h-20z"/>
</svg>)";

void replaceColour (juce::Drawable& d, juce::Colour from, juce::Colour to)
{
    d.replaceColour (from, to);
}

} // namespace

// The editor's own playback goes before the host's, except while a preview in mode 1 or 2 runs:
// then it does not count, and the word is DAW or IDLE depending on the host.
StatusWord getStatusWord (const StatusWordInputs& in)
{
    StatusWord w;
    const bool auditioning = in.previewActive && (in.previewMode == 1 || in.previewMode == 2);
    if (in.ownPlaying && ! auditioning)
        w.word = "PLAYING";
    else if (in.hostPlaying)
        w.word = "DAW";
    else
        w.word = "IDLE";
    if (in.shortLabel)
        return w;
    // With the playlist in view the suffix names the source. With it hidden, ROLL is added only
    // when the playlist is not trivial, because otherwise there is nothing to tell it apart from.
    if (in.playlistVisible)
        w.suffix = in.timelineSource ? " TIMELINE" : " ROLL";
    else if (! in.playlistTrivial)
        w.suffix = " ROLL";
    return w;
}

// Expects the bare word. With the suffix attached neither comparison would match, and the label
// would get the idle grey.
juce::Colour getStatusColour (const juce::String& word, juce::Colour playColour, bool lightSkin)
{
    if (word == "PLAYING")
        return playColour;
    if (word == "DAW")
        return juce::Colour (0xFFEF4444);
    return juce::Colour (lightSkin ? 0xFF555555 : 0xFF94A3B8);
}

// Finds room for the callout between the logo or status block and the pill. At scale 1, with the
// logo ending at 126, the status block at 290 and the pill starting at 520, the left limit is 326
// and the right edge 503, so the callout is 177 px wide. Below 125 px there is none.
std::optional<juce::Rectangle<float>> getCalloutRect (juce::Rectangle<float> logo, std::optional<juce::Rectangle<float>> scope,
                                                     juce::Rectangle<float> pill, float s, float headerHeight)
{
    float t = logo.getRight() + 200.0f * s;
    if (scope.has_value() && ! scope->isEmpty())
        t = std::max (t, scope->getRight() + 8.0f * s);
    // The 17 px before the pill hold the 7 px arrow that paint() draws and a 10 px gap.
    const float r = pill.getX() - 10.0f * s - 7.0f * s;
    const float w = std::min (r - t, 300.0f * s);
    if (w < 125.0f * s)
        return std::nullopt;
    const float h = std::min (40.0f * s, headerHeight - 6.0f * s);
    // Placed from its right edge, so when the 300 px cap applies the spare room lies on the left
    // and the arrow stays near the pill.
    return juce::Rectangle<float> (r - w, pill.getCentreY() - h / 2.0f, w, h);
}

juce::Rectangle<float> getCalloutCloseRect (juce::Rectangle<float> c, float s)
{
    return { c.getRight() - 14.0f * s - 4.0f * s, c.getY() + 3.0f * s, 14.0f * s, 14.0f * s };
}

LogoColours getLogoColours (bool lightSkin, juce::Colour accent, juce::Colour shadedBackground)
{
    LogoColours c;
    c.text = lightSkin ? juce::Colours::black : juce::Colours::white;
    // An accent that is too bright to stand out on a light skin is replaced by near-black.
    c.accent = lightSkin && perceivedBrightness (accent) > 0.62f ? juce::Colour (0xFF111111) : accent;
    c.background = shadedBackground;
    return c;
}

// Parses the drawing anew for each set of colours and returns null when it cannot be read. The
// fills in the SVG text are the keys for the replacements, so a colour changed there must be
// changed here too.
std::unique_ptr<juce::Drawable> buildLogo (const LogoColours& colours)
{
    auto xml = juce::parseXML (juce::String (kLogoSvg));
    if (xml == nullptr)
        return nullptr;
    for (auto* path : xml->getChildWithTagNameIterator ("path"))
        if (path->getStringAttribute ("fill") == "#000A1D")
        {
            // Removing the element deletes it and would leave the iterator on a dead node, so the
            // loop must end at once.
            xml->removeChildElement (path, true);
            break;
        }
    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable == nullptr)
        return nullptr;
    replaceColour (*drawable, juce::Colour (0xFFFDFDFD), colours.text);
    replaceColour (*drawable, juce::Colour (0xFF62D230), colours.accent);
    replaceColour (*drawable, juce::Colour (0xFF000A1D), colours.background);
    return drawable;
}

// ---- the editor's paint and header mouse handling ---------------------------------------------

namespace
{

// Darkens by a factor of at most 1 and keeps the alpha; a larger factor could push a channel past
// 255. A channel of 200 times 0.952381 becomes 190, as the fraction is cut off.
juce::Colour scaleChannels (juce::Colour c, float f)
{
    return juce::Colour::fromRGBA (static_cast<juce::uint8> (c.getRed() * f), static_cast<juce::uint8> (c.getGreen() * f),
                                   static_cast<juce::uint8> (c.getBlue() * f), c.getAlpha());
}

// Moves each channel towards white by shrinking its distance from 255: with 0.97276264 a channel
// of 100 becomes 104.
juce::Colour liftChannels (juce::Colour c, float f)
{
    const auto lift = [f] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) * f); };
    return juce::Colour::fromRGBA (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// A rectangle with rounded corners and two opposite corners cut.
juce::Path makeNotchedRect (juce::Rectangle<float> r, float radius, float cut)
{
    // The path runs clockwise from the top edge. The upper left and lower right corners are cut,
    // the other two rounded.
    juce::Path p;
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Half of each side is the most a corner may take, so the corners of a small rectangle cannot
    // overlap.
    cut = std::min ({ cut, w / 2.0f, h / 2.0f });
    radius = std::min ({ radius, w / 2.0f, h / 2.0f });
    p.startNewSubPath (x + cut, y);
    p.lineTo (x + w - radius, y);
    p.quadraticTo (x + w, y, x + w, y + radius);
    p.lineTo (x + w, y + h - cut);
    p.lineTo (x + w - cut, y + h);
    p.lineTo (x + radius, y + h);
    p.quadraticTo (x, y + h, x, y + h - radius);
    p.lineTo (x, y + cut);
    p.closeSubPath();
    return p;
}

// Three faint layers lie on top of one another, so the shadow is darkest near the control and
// fades outwards. All start 1.5 px below the control's top and reach 1.5, 4.5 and 8.5 px below its
// foot, which makes the light seem to come from above.
void drawShadow (juce::Graphics& g, juce::Rectangle<int> ri)
{
    const auto r = ri.toFloat();
    const std::pair<juce::Rectangle<float>, int> layers[] = {
        { { r.getX(), r.getY() + 1.5f, r.getWidth(), r.getHeight() }, 26 },
        { { r.getX() - 1.5f, r.getY() + 1.5f, r.getWidth() + 3.0f, r.getHeight() + 3.0f }, 15 },
        { { r.getX() - 3.5f, r.getY() + 1.5f, r.getWidth() + 7.0f, r.getHeight() + 7.0f }, 9 },
    };
    for (const auto& [rect, alpha] : layers)
    {
        // The cast picks the overload that takes 0 to 255; the other takes a float from 0 to 1.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (alpha)));
        g.fillPath (makeNotchedRect (rect, 4.0f, 7.0f));
    }
}

// Ordered from the longest to the shortest. paint() takes the first that fits and falls back on
// the last, so a new hint must go in by length.
const char* const kCalloutHints[] = {
    "Keep this matched to your synth's bend range, or bends won't sound right. PW for non-MPE synths.",
    "Match this to your synth's bend range, or bends sound wrong. PW for non-MPE synths.",
    "Match this to your synth's bend range. PW for non-MPE synths.",
    "Match this to your synth's bend range.",
    "Match your synth's bend range.",
};

} // namespace

HeaderBrandWidths measureHeaderBrand (float s)
{
    // The logo's width, then the version text after it in the header's fonts, which follow the
    // current UI scale: `s` is that scale.
    const float lg = 11.0f * s / 193.0f;
    HeaderBrandWidths w;
    // The logo's 1888 units are scaled by 11 / 193, about 107.6 px at scale 1, which puts its end
    // at 131.6. paint() adds up the version text with the same gaps, so a gap changed here must be
    // changed there.
    w.logoEnd = 18.0f * s + 6.0f * s + 1888.0f * lg;
    const auto versionFont = makeSairaBoldFont (12.5f).withExtraKerningFactor (0.12f);
    const float vw = makeSairaRegularFont (11.0f).getStringWidthFloat ("v");
    w.brandFullWidth = w.logoEnd + 14.0f * s + 2.0f * s + vw + versionFont.getStringWidthFloat (kVersionText) + 2.0f * s;
    return w;
}

// Draws from the back to the front: background, header, shadows, brand, callout, transport frame
// and status label. The child components are painted after this method, so the shadows and the
// frame end up beneath the buttons.
void TonquillAudioProcessorEditor::paint (juce::Graphics& g)
{
    auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const float s = AppSettings::getInstance().getUiScale();
    const int W = getWidth(), H = getHeight();
    const float hdr = static_cast<float> (scaledLength (48, s));
    const float cy = hdr / 2.0f;
    const auto shaded = skin.getShadedCustomBackground();
    const bool light = theme.isLightSkin();
    const auto accent = theme.getAccentColour();

    g.fillAll (scaleChannels (skin.getCustomOrBackground(), 0.952381f));

    const juce::ColourGradient headerGradient (liftChannels (shaded, 0.97276264f), 0.0f, 0.0f,
                                               scaleChannels (shaded, 0.95969284f), 0.0f, std::min (static_cast<float> (H), hdr), false);
    g.setGradientFill (headerGradient);
    g.fillRect (0.0f, 0.0f, static_cast<float> (W), std::min (static_cast<float> (H), hdr));

    // Drop shadows are drawn only when the header background is dark or of middle brightness.
    if (perceivedBrightness (shaded) <= 0.5f)
    {
        std::vector<juce::Component*> shadowed { &outputModePill };
        // Hidden controls contribute an empty rectangle, which the drawing loop skips.
        std::vector<juce::Rectangle<int>> rects { outputModePill.isVisible() ? outputModePill.getBounds() : juce::Rectangle<int>(),
                                                  layout.transportGroup,
                                                  bpmDisplay.isVisible() ? bpmDisplay.getBounds() : juce::Rectangle<int>() };
        // Side by side the two buttons get one shadow around both; separate ones would overlap in
        // the middle and show a darker seam.
        if (followButton.isVisible() && revealButton.isVisible())
            rects.push_back (followButton.getBounds().getUnion (revealButton.getBounds()));
        else
            for (auto* c : { static_cast<juce::Component*> (&followButton), static_cast<juce::Component*> (&revealButton) })
                if (c->isVisible())
                    rects.push_back (c->getBounds());
        // The bounds are relative to the parent, so a button that currently sits in another
        // component is left out.
        for (auto* c : { static_cast<juce::Component*> (&fileButton), static_cast<juce::Component*> (&undoButton),
                         static_cast<juce::Component*> (&redoButton), static_cast<juce::Component*> (&playlistNavButton),
                         static_cast<juce::Component*> (&mixerNavButton), static_cast<juce::Component*> (&synthTabButton),
                         static_cast<juce::Component*> (&settingsButton), static_cast<juce::Component*> (&fullscreenButton) })
            if (c->isVisible() && c->getParentComponent() == this)
                rects.push_back (c->getBounds());
        for (const auto& r : rects)
            if (! r.isEmpty())
                drawShadow (g, r);
    }

    // Logo: built on first paint, rebuilt when its colours change.
    const auto colours = getLogoColours (light, accent, shaded);
    // A logo that could not be built stays null, so the next paint tries again.
    if (logo == nullptr || ! (logoColours == colours))
    {
        logo = buildLogo (colours);
        logoColours = colours;
    }
    const float lg = 11.0f * s / 193.0f;
    if (headerFit.brandShown && logo != nullptr)
    {
        // The plate starts at x 144 and its middle is at 165 + 347 / 2 = 338.5 in SVG units.
        // Subtracting both after scaling puts its left edge 18 px from the window's edge and its
        // middle on the header's centre line.
        logo->draw (g, 1.0f, juce::AffineTransform::scale (lg).translated (18.0f * s - 144.0f * lg, cy - 338.5f * lg));
        logoRect = { 18.0f * s, cy - 9.9f * s, 1888.0f * lg, 19.8f * s };
    }
    else
    {
        // An empty rectangle turns off the hand cursor and the click on the logo while it is not
        // drawn.
        logoRect = {};
    }
    const auto brand = measureHeaderBrand (s);
    const float logoEnd = logo != nullptr ? brand.logoEnd : 18.0f * s;

    // Version and badge.
    const float vx = logoEnd + 14.0f * s;
    const auto versionFont = makeSairaBoldFont (12.5f).withExtraKerningFactor (0.12f);
    const auto vFont = makeSairaRegularFont (11.0f);
    const bool standalone = isStandalone();
    const juce::String badge = standalone ? "STANDALONE" : "PLUGIN";
    const auto badgeFont = makeSairaRegularFont (8.0f).withExtraKerningFactor (standalone ? 0.16f : 0.34f);
    const float vw = vFont.getStringWidthFloat ("v");
    const float versionW = versionFont.getStringWidthFloat (kVersionText);
    const float bw = 2.0f * s + vw + (versionW + 2.0f * s);
    const float brandFullWidth = vx + bw;
    // The header fit needs these widths, but they are known only here. They are stored before the
    // new layout is requested, so the next paint finds no difference and the cycle ends. The 1 px
    // tolerance keeps rounding from starting it again.
    if (std::abs (brandFullWidth - headerFit.brandFullWidth) > 1.0f || std::abs (logoEnd - headerFit.logoEnd) > 1.0f)
    {
        headerFit.brandFullWidth = brandFullWidth;
        headerFit.logoEnd = logoEnd;
        // The relayout moves the status label: repaint so no copy stays at the old place.
        callAsyncIfAlive (*this, [] (TonquillAudioProcessorEditor& e)
        {
            e.resized();
            e.repaint();
        });
    }
    if (headerFit.brandShown && headerFit.versionShown)
    {
        const float fh = versionFont.getHeight(), bh = badgeFont.getHeight();
        // The version line, a 3 px gap and the badge line are centred in the header as one block.
        const float top = cy - (3.0f * s + fh + bh) / 2.0f;
        g.setFont (vFont);
        g.setColour (colours.accent);
        g.drawText ("v", juce::Rectangle<float> (vx - 2.0f * s, top, vw + 1.0f, fh).toNearestIntEdges(), juce::Justification::centredLeft, false);
        g.setFont (versionFont);
        g.setColour (colours.text);
        g.drawText (kVersionText, juce::Rectangle<float> (vw + vx + 2.0f * s, top, versionW + 2.0f * s, fh).toNearestIntEdges(),
                    juce::Justification::centredLeft, false);
        g.setFont (badgeFont);
        g.setColour (juce::Colour (light ? 0xFF111111 : 0xFFFBBF24));
        const float badgeW = badgeFont.getStringWidthFloat (badge);
        // The badge is centred under the version text, whose whole width including its margins is
        // bw.
        g.drawText (badge, juce::Rectangle<float> ((bw - badgeW) / 2.0f + vx, top + fh + 3.0f * s, badgeW + 4.0f * s, bh).toNearestIntEdges(),
                    juce::Justification::centredLeft, false);
    }

    // Callout beside the pill, right of the status meter (the scope or the label).
    calloutRect = calloutCloseRect = {};
    std::optional<juce::Rectangle<float>> statusBlock;
    // This block covers the label as well as the scope, so the callout keeps clear of whichever is
    // shown.
    if (headerFit.statusShown)
        statusBlock = juce::Rectangle<float> (headerFit.brandWidth, 0.0f, headerFit.statusWidth, hdr);
    // Shown on the piano roll tab until it is dismissed. Both rectangles were emptied above, so a
    // callout that is no longer drawn cannot be clicked.
    if (! AppSettings::getInstance().pillCalloutDismissed && outputModePill.isVisible() && ! outputModePill.getBounds().isEmpty()
        && activeTab == Tab::PianoRoll)
        if (const auto c = getCalloutRect (logoRect, statusBlock, outputModePill.getBounds().toFloat(), s, hdr))
        {
            calloutRect = *c;
            const float radius = 6.0f * s;
            g.setColour (juce::Colours::black.withAlpha (0.18f));
            g.fillRoundedRectangle (c->getX() - 1.5f, c->getY() + 0.5f, c->getWidth() + 3.0f, c->getHeight() + 3.0f, radius);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xF80E1220), 0.0f, c->getY(), juce::Colour (0xF8060A12), 0.0f,
                                                     c->getBottom(), false));
            g.fillRoundedRectangle (*c, radius);
            g.setColour (accent.withAlpha (0.7f));
            g.drawRoundedRectangle (c->reduced (0.5f), radius, 1.0f);
            const float r = c->getRight(), cyc = c->getCentreY();
            juce::Path arrow;
            arrow.addTriangle (r, cyc - 7.0f * s, r + 7.0f * s, cyc, r, cyc + 7.0f * s);
            g.setColour (accent.withAlpha (0.9f));
            g.fillPath (arrow);
            calloutCloseRect = getCalloutCloseRect (*c, s);
            g.setColour (juce::Colour (0xFF94A3B8));
            g.setFont (makeSairaBoldFont (11.0f));
            g.drawText (juce::String::charToString (0x2715), calloutCloseRect, juce::Justification::centred, false);

            // Leaves 8 px on each side and another 18 px for the close cross: a 300 px callout at
            // scale 1 has 266 px for text. The lower bound of 0 keeps the sizes valid in a very
            // low header.
            const juce::Rectangle<float> text (c->getX() + 8.0f * s, c->getY() + 3.0f * s,
                                               std::max (0.0f, c->getWidth() - 16.0f * s - 18.0f * s),
                                               std::max (0.0f, c->getHeight() - 6.0f * s));
            const auto titleFont = makeSairaSemiBoldFont (10.5f);
            g.setFont (titleFont);
            g.setColour (perceivedBrightness (accent) < 0.45f ? accent.brighter (0.9f) : accent);
            const juce::String title = titleFont.getStringWidthFloat ("Output mode & bend range") <= text.getWidth()
                                           ? "Output mode & bend range" : "Bend range";
            g.drawText (title, text.withHeight (text.getHeight() / 2.0f), juce::Justification::centredLeft, false);
            const auto hintFont = makeSairaRegularFont (10.0f);
            // The shortest hint is preset for the case that none fits; drawFittedText may then
            // squeeze it to 90 % of its width.
            juce::String hint = kCalloutHints[4];
            for (const auto* candidate : kCalloutHints)
                if (hintFont.getStringWidthFloat (candidate) <= text.getWidth())
                {
                    hint = candidate;
                    break;
                }
            g.setFont (hintFont);
            g.setColour (juce::Colour (0xFFE2E8F0));
            g.drawFittedText (hint, text.withTrimmedTop (text.getHeight() / 2.0f).toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);
        }

    // Transport strip frame and its separators.
    if (! layout.transportGroup.isEmpty())
    {
        const auto gr = layout.transportGroup.toFloat();
        // Half a pixel inwards, so the thin outline falls within a pixel row instead of across
        // two.
        const juce::Rectangle<float> inset (gr.getX() + 0.5f, gr.getY() + 0.5f, gr.getWidth() - 1.0f, gr.getHeight() - 1.0f);
        const auto frame = makeNotchedRect (inset, 4.0f, 7.0f);
        g.setGradientFill (juce::ColourGradient (theme.getCustomColourOr (juce::Colour (0xE0080C14), false), 0.0f, inset.getY(),
                                                 theme.getDimmedCustomColour (juce::Colour (0xF0040810)), 0.0f, inset.getBottom(), false));
        g.fillPath (frame);
        g.setColour (theme.getOverlayColour (juce::Colour (0x15FFFFFF)));
        g.fillRect (inset.getX() + 4.0f, inset.getY(), inset.getWidth() - 9.0f, 1.0f);
        g.setColour (theme.getMutedCustomColour (juce::Colour (0xFF475569)));
        g.strokePath (frame, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered));
        // These 11 px do not follow the scale. A 28 px group leaves lines of 6 px, and a group of
        // 22 px or less gets none.
        const float top = gr.getY() + 11.0f, bottom = gr.getBottom() - 11.0f;
        if (bottom - top > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            // The loop button is missing here because it is the last in the group and needs no
            // line on its right.
            for (auto* b : { static_cast<juce::Component*> (&soundButton), static_cast<juce::Component*> (&playButton),
                             static_cast<juce::Component*> (&micButton), static_cast<juce::Component*> (&recordButton),
                             static_cast<juce::Component*> (&metronomeButton) })
                if (b->isVisible() && b->getWidth() > 0)
                    g.drawLine (static_cast<float> (b->getRight()), top, static_cast<float> (b->getRight()), bottom, 1.0f);
        }
    }

    // Status label.
    StatusWordInputs sw;
    sw.ownPlaying = processor->ownTransportPlaying.load();
    sw.previewActive = processor->previewActive.load();
    sw.previewMode = processor->previewMode.load();
    sw.hostPlaying = processor->isHostPlaying();
    sw.timelineSource = playbackSource == 1;
    sw.playlistVisible = isPlaylistViewShown();
    sw.playlistTrivial = processor->isPlaylistTrivial();
    sw.shortLabel = headerFit.shortStatusLabel;
    const auto word = getStatusWord (sw);
    statusLabelColour = getStatusColour (word.word, theme.getPlayColour(), light);
    statusLabelText = word.word + word.suffix;
    // With the scope shown the label is drawn by the scope, and painting ends here. Anything that
    // must be drawn in both cases has to come before this point.
    if (headerFit.scopeShown)
    {
        giveStatusLabelToScope (statusLabelText, statusLabelColour);
        return;
    }
    const auto labelFont = makeSairaBoldFont (9.0f);
    // With the status hidden the text is empty and just the dot is drawn, within the 12 px that
    // the header fit still reserves for it.
    const auto text = headerFit.statusShown ? statusLabelText : juce::String();
    const float bw2 = 6.0f * s + 4.0f * s + labelFont.getStringWidthFloat (text) + 6.0f * s;
    // The header's own gradient is laid down again under the label, 2 px wider on each side, so
    // that it covers the ground before the new text is drawn.
    g.setGradientFill (headerGradient);
    g.fillRect (headerFit.brandWidth - 2.0f, cy - 11.0f * s, bw2 + 4.0f, 22.0f * s);
    g.setColour (statusLabelColour);
    g.fillEllipse (headerFit.brandWidth, cy - 3.0f * s + s, 6.0f * s, 6.0f * s);
    g.setFont (labelFont);
    g.setColour (statusLabelColour.withAlpha (static_cast<juce::uint8> (217)));
    g.drawText (text, juce::Rectangle<float> (6.0f * s + headerFit.brandWidth + 4.0f * s, cy - 7.0f * s + s, bw2 - 10.0f * s, 14.0f * s),
                juce::Justification::centredLeft, false);
}

// Runs after the children are painted, so what is drawn here lies over them. The order matters:
// the roll's message comes last and is not hidden by the quick start card.
void TonquillAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    paintEditorFrame (g, getWidth(), getHeight());
    if (perf.on)
        paintPerfOverlay (g);
    if (notice.visible)
        paintQuickStartCard (g);
    // The roll's message over a dialog or modal card that covers the roll.
    const auto& c = roll.canvas;
    if (roll.isVisible() && c.bannerVisible && c.bannerAlpha > 0.0f && isUnderFullOverlay (roll))
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The clip is given in the editor's coordinates and so must be set before the origin moves
        // to the roll. The saved state restores both at the end of the block.
        g.reduceClipRegion (roll.getBounds());
        g.setOrigin (roll.getPosition());
        roll.drawCentreBanner (g);
    }
}

void TonquillAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const bool over = logoRect.contains (e.position);
    // The cursor is set only when the pointer enters or leaves the logo, not on each move.
    if (over != logoCursor)
    {
        logoCursor = over;
        setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

// Tests the targets from the front to the back and stops at the first that takes the click.
void TonquillAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // A visible notice takes every click, even when no handler is set, so nothing behind it
    // reacts.
    if (notice.visible)
    {
        if (handleMpeNoticeClick)
            handleMpeNoticeClick (e.getPosition().x, e.getPosition().y);
        return;
    }
    if (calloutCloseRect.contains (e.position))
    {
        auto& settings = AppSettings::getInstance();
        // Saved at once, so the callout stays away in later sessions too. Emptying the rectangles
        // stops a second click from landing here before the repaint.
        settings.pillCalloutDismissed = true;
        settings.saveSettings();
        calloutRect = calloutCloseRect = {};
        repaint();
        return;
    }
    if (logoRect.contains (e.position))
        openProductWebPage (*this, productWebAddress());
}

} // namespace tq
