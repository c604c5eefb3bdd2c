// The output-channel overlay: an outline in the channel's colour along every note that leaves
// on its own channel, a badge with the channel number where there is room, and the channel of
// new notes following the focused note.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"

#include <cmath>
#include <map>
#include <vector>

namespace tq
{

juce::Colour outputChannelColour (int channel)
{
    const int hueStep = ((7 * channel - 7) % 15 + 15) % 15;
    return juce::Colour::fromHSV (static_cast<float> (hueStep) / 15.0f, 0.7f, 1.0f, 1.0f);
}

int channelOutlineSegments (float widthPixels)
{
    return juce::jlimit (8, 256, static_cast<int> (widthPixels / 3.0f));
}

namespace
{
// Semitones of the note's curve at fraction f: the first LFO region over f with a rendered
// curve, else the note's own pitch points.
double pitchOffsetAt (const NoteData& n, double f)
{
    for (const auto& region : n.LFO)
        if (region.t0 <= f && f <= region.t1 && ! region.GP.empty())
            return evaluatePitchCurve (region.GP, f);
    return evaluatePitchCurve (n.PP, f);
}
} // namespace

void PianoRollEditor::followFocusedNoteChannel()
{
    if (focusedNoteId == lastChannelFocusId)
        return;
    lastChannelFocusId = focusedNoteId;
    if (focusedNoteId < 0)
        return;
    for (const auto& n : noteCache)
        if (n.id == focusedNoteId)
        {
            brushDesign.outputChannel = n.och;
            return;
        }
}

void PianoRollEditor::drawNoteChannelMarks (juce::Graphics& g)
{
    followFocusedNoteChannel();

    const bool any = std::any_of (noteCache.begin(), noteCache.end(), [] (const NoteData& n) { return n.och > 0; });
    if (! any)
        return;

    // The overlay changes only with the notes and the view: drawn through a cached layer.
    GridKeyHash k;
    k.add (static_cast<std::uint64_t> (cacheVersion));
    k.add (static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (noteCache.get().storage())));
    for (const float v : { beatToX (0.0), getPixelsPerBeat(), pitchToY (0.0), pitchToY (127.0), getRowHeight() })
        k.add (v);
    const auto area = getRollContentArea();
    for (const float v : { area.getX(), area.getY(), area.getWidth(), area.getHeight() })
        k.add (v);
    k.add (getWidth());
    k.add (getHeight());
    if (rowsFolded)
        for (const int n : rowNoteTable)
            k.add (n);
    // Only the note area is blended, whether drawn or taken from the image.
    const float top = std::min (getHeightF(), area.getY());
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<float> (area.getX(), top, area.getWidth(), getHeightF() - top).getSmallestIntegerContainer());
    drawThroughLayerCache (g, channelMarksCache, k.get(), { getWidth(), getHeight() },
                           AppSettings::getInstance().useSoftwareRenderer, getLocalBounds(), juce::Colours::transparentBlack,
                           [this] (juce::Graphics& c) { renderNoteChannelMarks (c); });
}

void PianoRollEditor::renderNoteChannelMarks (juce::Graphics& g)
{

    const auto grid = getRollContentArea();
    const float hc = getHeightF();
    const float top = std::min (hc, grid.getY());
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<float> (grid.getX(), top, grid.getWidth(), hc - top).getSmallestIntegerContainer());

    const float rh = getRowHeight();
    const float left = grid.getX(), right = grid.getRight();
    const bool badges = rh >= 9.0f;
    // Each channel number is laid out once per paint and placed in every badge of its channel.
    std::map<int, juce::GlyphArrangement> numbers;
    const auto badgeFont = badges ? makeJuraSemiBoldFont (std::min (rh - 5.0f, 9.0f)) : juce::Font();
    const auto numberOf = [&] (int channel) -> const juce::GlyphArrangement& {
        auto [it, added] = numbers.try_emplace (channel);
        if (added)
            it->second.addFittedText (badgeFont, juce::String (channel), 0.0f, 0.0f, 13.0f, rh - 4.0f,
                                      juce::Justification::centred, 1);
        return it->second;
    };

    // The outlines and badges of each channel go into one path each and are drawn once: a
    // stroke and a fill per channel rather than per note.
    std::map<int, std::pair<juce::Path, juce::Path>> byChannel;  // channel -> (outlines, badges)
    std::vector<std::pair<int, juce::Point<float>>> badgeNumbers;

    for (const auto& n : noteCache)
    {
        if (n.och <= 0)
            continue;
        const float x0 = beatToX (n.start);
        const float x1 = x0 + static_cast<float> (n.len) * getPixelsPerBeat();
        if (x1 < left || x0 > right || x1 - x0 < 2.0f)
            continue;
        const double pitch = n.getExactPitch();
        auto& [outlines, badgeBoxes] = byChannel[n.och];

        float y = 0.0f;
        if (n.PP.empty() && n.LFO.empty())
        {
            y = pitchToY (pitch);
            outlines.addRoundedRectangle (x0 + 1.0f, y + 1.0f, std::max (x1 - x0 - 2.0f, 2.0f), rh - 2.0f, 3.0f);
        }
        else
        {
            const int segments = channelOutlineSegments (x1 - x0);
            for (const float edge : { 1.0f, rh - 1.0f })
                for (int i = 0; i <= segments; ++i)
                {
                    const double f = static_cast<double> (i) / segments;
                    const float yi = pitchToY (pitch + pitchOffsetAt (n, f));
                    const float xi = x0 + (x1 - x0) * static_cast<float> (f);
                    if (i == 0)
                    {
                        y = yi;
                        outlines.startNewSubPath (xi, yi + edge);
                    }
                    else
                    {
                        outlines.lineTo (xi, yi + edge);
                    }
                }
        }

        if (badges && x1 - x0 > 24.0f)
        {
            badgeBoxes.addRoundedRectangle (x0 + 3.0f, y + 2.0f, 13.0f, rh - 4.0f, 2.0f);
            badgeNumbers.emplace_back (n.och, juce::Point<float> (x0 + 3.0f, y + 2.0f));
        }
    }

    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (const auto& [channel, paths] : byChannel)
    {
        g.setColour (outputChannelColour (channel));
        g.strokePath (paths.first, stroke);
        g.fillPath (paths.second);
    }
    g.setColour (juce::Colour (0xFF0A0E1A));
    for (const auto& [channel, at] : badgeNumbers)
        numberOf (channel).draw (g, juce::AffineTransform::translation (at.x, at.y));
}

} // namespace tq
