/*
 * Turns mouse input on an options panel into edits of an AudioExportOptions that the caller owns,
 * and draws the result. updateSummary is the hub: it rebuilds the chips and row rectangles from
 * the options and the width, asks the queries for range, tempo and source, and repaints. The
 * press, drag and wheel handlers test those stored rectangles, change the options and come back to
 * updateSummary, so hit testing and painting share one layout. Hovering changes no option, so it
 * is kept in fields of its own and just repaints. Code that changes the options from outside must
 * call updateSummary, or the chips and the summary stay as they were.
 */
#include "editor/export/ExportSettingsComp.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/RollExportTexts.h"
#include "ui/DialogCommon.h"

#include <cmath>
#include <cstdio>

namespace tq
{

namespace
{

constexpr int kWidth = 430;
constexpr int kHeight = 266;

// One row of the chip table. A null label means that the text comes from exportRangeName, called
// with the chip's place in its group.
struct ChipSpec
{
    int group;
    const char* label;
    const char* help;
};

// Chips of one group must stay together and in this order: updateSummary counts a chip's index
// from its neighbours, and that index then picks the entry of kDepths or kRates, or is itself the
// range. A chip added here also needs the count in updateSummary and, for depth or rate, an entry
// in the array.
const ChipSpec kChips[] = {
    { 0, "WAV", "Uncompressed WAV - universal, largest files." },
    { 0, "FLAC", "Lossless FLAC - identical audio, roughly half the size. 16/24-bit only." },
    { 1, "16-bit", "CD depth. Smallest; fine for finished mixes." },
    { 1, "24-bit", "Production standard - use this unless you have a reason not to." },
    { 1, "32 float", "32-bit float (WAV only): survives any level without clipping." },
    { 2, "44.1k", "44.1 kHz - CD / streaming standard." },
    { 2, "48k", "48 kHz - video / most DAW projects." },
    { 2, "96k", "96 kHz - hi-res; double the file size." },
    // The MIDI export's ranges, named (exportRangeName) and ordered as there: each renders the
    // notes its MIDI holds.
    { 3, nullptr, "Render the roll's notes from bar 1 to the last one (rounded up to a bar)." },
    { 3, nullptr, "Render exactly the loop region." },
    { 3, nullptr, "Render only the span your selected notes cover." },
    { 3, nullptr, "Render the whole song the Playlist plays, from bar 1 to its last note (rounded up to a bar)." },
};

const char* const kRowLabels[] = { "Format", "Depth", "Rate", "Range", "Tail" };
const char* const kTailHelp = "Extra seconds after the last note so reverb/delay tails ring out instead of being cut.";
const char* const kNormalizeHelp = "After rendering, scale the whole file so its loudest peak sits at -1 dBFS. Great for "
                                   "consistent one-shots; leave off to keep the synth's true level.";
const char* const kEffectsHelp = "Render through the FX chain and master fader, so the file sounds like what you hear. "
                                 "Turn off for a dry stem at the synth's own level, to process elsewhere.";

// Parallel to the chips of groups 2 and 1: the chip with index 1 in the Rate row sets 48000, the
// one in the Depth row sets 24.
constexpr int kRates[] = { 44100, 48000, 96000 };
constexpr int kDepths[] = { 16, 24, 32 };
constexpr int kRangeChips = 4;  // chip i sets the range i

// Formats with up to six significant digits and no trailing zeros: 16.0 gives "16" and 16.5 gives
// "16.5".
juce::String general (double v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", v);
    return text;
}

// The dot is made from its code point, because juce::String takes a plain char literal as ASCII.
const juce::String kSeparator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";

} // namespace

// Beats 16 to 32 at 120 bpm without a tail read "32 beats" and "0:08": the first figure is where
// the range ends, the time is its length plus the tail.
juce::String makeExportSummary (const AudioExportOptions& o, double startBeat, double endBeat, double bpm,
                                const juce::String& source)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative tempos;
    // the division below needs a positive one.
    if (! (bpm > 0.0))
        bpm = 120.0;
    const double seconds = (endBeat - startBeat) / (bpm / 60.0) + o.tailSeconds;
    // Cut, not rounded, to whole seconds: 125.9 s shows as 2:05.
    const auto whole = static_cast<long long> (std::trunc (seconds));
    const long long minutes = whole / 60, secs = whole % 60;
    // 16 bits give 2 bytes and 24 bits give 3; the lower bound of 2 holds for smaller depths too.
    const double bytesPerSample = o.bitDepth == 32 ? 4.0 : std::max (2, o.bitDepth / 8);
    // An estimate, so rounded as the result's size is (to 0.1 MB; 0.01 below 1 MB).
    double mb = seconds * o.sampleRate * 2.0 * bytesPerSample / 1048576.0;
    // FLAC's size depends on the audio, so a fixed share stands in for it and the text gets
    // "(est.)". Ten seconds at 48 kHz and 24 bits are 10 * 48000 * 2 * 3 = 2880000 bytes, shown as
    // 2.7 MB, or as 1.6 MB with FLAC.
    if (o.flac)
        mb *= 0.6;
    return general (endBeat) + " beats" + kSeparator + juce::String (minutes) + ":" + juce::String (secs).paddedLeft ('0', 2)
           + kSeparator + "~" + juce::String (mb, mb < 1.0 ? 2 : 1) + " MB" + (o.flac ? " (est.)" : "")
           + (source.isEmpty() ? juce::String() : kSeparator + source) + (o.includeEffects ? "" : kSeparator + "dry");
}

// Keeps a reference to the caller's options, so they must outlive the panel, and writes to them at
// once if the stored range cannot be used.
ExportSettingsComp::ExportSettingsComp (AudioExportOptions& o, Queries q, bool loop, bool selection, bool song)
    : options (o), queries (std::move (q)), loopAvailable (loop), selectionAvailable (selection), songAvailable (song)
{
    // The bounds are tested apart from rangeAvailable, which answers true for numbers it does not
    // know.
    if (options.range < 0 || options.range >= kRangeChips || ! rangeAvailable (options.range))
        options.range = 0;
    // The range has to be settled before this: the size change reaches updateSummary through
    // resized, and that asks the queries about options.range.
    setSize (kWidth, kHeight);
    updateSummary();
}

ExportSettingsComp::~ExportSettingsComp() = default;

bool ExportSettingsComp::rangeAvailable (int range) const
{
    switch (range)
    {
        case 1: return loopAvailable;
        case 2: return selectionAvailable;
        case 3: return songAvailable;
        default: return true;
    }
}

// Rebuilds everything derived from the options and the width. The chip list is cleared and
// refilled, so references into it end here, but the table's order is fixed and an index such as
// hoveredChip still means the same chip afterwards.
void ExportSettingsComp::updateSummary()
{
    const float w = static_cast<float> (getWidth() > 0 ? getWidth() : kWidth);
    chips.clear();
    int indexInGroup = 0, lastGroup = -1;
    for (const auto& spec : kChips)
    {
        // Starts again at 0 when the group changes; lastGroup begins at -1 so that the first chip
        // counts as a change.
        indexInGroup = spec.group == lastGroup ? indexInGroup + 1 : 0;
        lastGroup = spec.group;
        // The chips of a row share its width equally. At 430 px there are 360 to share: 180 each
        // for Format, 120 for Depth and Rate, 90 for Range.
        const int count = spec.group == 0 ? 2 : spec.group == 3 ? kRangeChips : 3;
        const float chipW = (w - 70.0f) / static_cast<float> (count);
        ExportOptionChip chip;
        chip.group = spec.group;
        chip.index = indexInGroup;
        chip.label = spec.label != nullptr ? juce::String (spec.label) : exportRangeName (indexInGroup);
        chip.help = spec.help;
        chip.bounds = { 66.0f + static_cast<float> (indexInGroup) * chipW, 8.0f + 36.0f * static_cast<float> (spec.group), chipW, 24.0f };
        // FLAC switches the "32 float" chip off, and a range the caller said is missing switches
        // off its chip.
        chip.enabled = ! (spec.group == 1 && indexInGroup == 2 && options.flac) && ! (spec.group == 3 && ! rangeAvailable (indexInGroup));
        bool matches = false;
        switch (spec.group)
        {
            case 0: matches = options.flac == (indexInGroup == 1); break;
            case 1: matches = options.bitDepth == kDepths[indexInGroup]; break;
            // An exact comparison works because applyChip stores these same whole numbers; a rate
            // outside the table leaves the row without a selected chip.
            case 2: matches = options.sampleRate == static_cast<double> (kRates[indexInGroup]); break;
            default: matches = options.range == indexInGroup; break;
        }
        // A disabled chip is not shown as selected, even when the options hold its value.
        chip.selected = matches && chip.enabled;
        chips.push_back (chip);
    }

    const float e = w - 70.0f;
    const float f = std::min (e, 56.0f);
    // The box ends where the chip rows end and the track gets what is left. At 430 px the box
    // starts at 370 and the track runs from 72 to 354, both centred on y = 164.
    tailValueBox = { e + 66.0f - f, 152.0f, f, 24.0f };
    tailTrack = { 72.0f, 161.5f, e - f - std::min (e - f, 10.0f) - 12.0f, 5.0f };
    normalizeRow = { 8.0f, 188.0f, w - 16.0f, 22.0f };
    includeEffectsRow = { 8.0f, 212.0f, w - 16.0f, 22.0f };
    summaryArea = { 8.0f, 236.0f, w - 16.0f, 18.0f };

    // A query may be left empty, and calling an empty std::function throws, so each has a
    // fallback: no beats, 120 bpm, no source.
    const auto range = queries.renderRange ? queries.renderRange (options.range) : std::pair<double, double> { 0.0, 0.0 };
    summaryText = makeExportSummary (options, range.first, range.second, queries.tempo ? queries.tempo() : 120.0,
                                     queries.renderSource ? queries.renderSource (options.range) : juce::String());
    repaint();
}

void ExportSettingsComp::resized()
{
    updateSummary();
}

// Skips disabled chips, so they take no click, show no hover and give no help text. Returns -1
// when nothing is hit.
int ExportSettingsComp::chipAt (juce::Point<float> p) const
{
    for (size_t i = 0; i < chips.size(); ++i)
        if (chips[i].enabled && chips[i].bounds.contains (p))
            return static_cast<int> (i);
    return -1;
}

// Changes the options but not the chips; the caller must follow with updateSummary.
void ExportSettingsComp::applyChip (const ExportOptionChip& chip)
{
    switch (chip.group)
    {
        case 0:
            options.flac = chip.index == 1;
            // FLAC takes no 32-bit float here, so the depth drops to 24. Going back to WAV leaves
            // it at 24.
            if (options.flac && options.bitDepth == 32)
                options.bitDepth = 24;
            break;
        case 1:
            options.bitDepth = kDepths[chip.index];
            if (options.bitDepth == 32)
                options.flac = false;
            break;
        case 2: options.sampleRate = kRates[chip.index]; break;
        default: options.range = chip.index; break;
    }
}

// Snaps to half seconds from 0 to 10. With the track at 72 and 282 px wide, x = 143 gives t =
// 0.25, 20 * t rounds to 5 and the tail is 2.5 s. Positions beyond either end are clamped, and the
// lower bound on the width avoids a division by zero.
void ExportSettingsComp::setTailFromX (float x)
{
    const float t = juce::jlimit (0.0f, 1.0f, (x - tailTrack.getX()) / std::max (tailTrack.getWidth(), 1.0f));
    options.tailSeconds = std::round (t * 20.0f) * 0.5;
    updateSummary();
}

void ExportSettingsComp::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (const int chip = chipAt (p); chip >= 0)
    {
        // applyChip holds a reference into chips, so updateSummary, which clears that list, has to
        // come after it.
        applyChip (chips[static_cast<size_t> (chip)]);
        updateSummary();
    }
    else if (normalizeRow.contains (p))
    {
        options.normalizePeak = ! options.normalizePeak;
        updateSummary();
    }
    else if (includeEffectsRow.contains (p))
    {
        options.includeEffects = ! options.includeEffects;
        updateSummary();
    }
    else if (getTailHitArea().contains (p))
    {
        // A press on the value box does not get here, so it neither moves the tail nor starts a
        // drag; the wheel and the hover do accept the box.
        draggingTail = true;
        setTailFromX (p.x);
    }
}

void ExportSettingsComp::mouseDrag (const juce::MouseEvent& e)
{
    // Once begun on the track, the drag follows x wherever the pointer goes, even off the row.
    if (draggingTail)
        setTailFromX (e.position.x);
}

void ExportSettingsComp::mouseUp (const juce::MouseEvent&)
{
    draggingTail = false;
}

void ExportSettingsComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! getTailHitArea().contains (e.position) && ! tailValueBox.contains (e.position))
        return;
    // Steps by half a second and stops at the ends: 9.5 goes to 10 and then stays there.
    options.tailSeconds = juce::jlimit (0.0, 10.0, options.tailSeconds + (wheel.deltaY > 0.0f ? 0.5 : -0.5));
    updateSummary();
}

// Finds what lies under the pointer with the same order of tests as mouseDown. The text found
// becomes the tooltip through getTooltip.
void ExportSettingsComp::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const int chip = chipAt (p);
    int item = 0;
    juce::String text;
    if (chip >= 0)
        text = chips[static_cast<size_t> (chip)].help;
    else if (normalizeRow.contains (p))
        item = 1, text = kNormalizeHelp;
    else if (includeEffectsRow.contains (p))
        item = 2, text = kEffectsHelp;
    else if (getTailHitArea().contains (p) || tailValueBox.contains (p))
        item = 3, text = kTailHelp;
    // Mouse moves come often, so the panel is repainted just when the hovered thing changes.
    if (chip != hoveredChip || item != hoveredItem || text != hoverText)
    {
        hoveredChip = chip;
        hoveredItem = item;
        hoverText = text;
        repaint();
    }
}

void ExportSettingsComp::mouseExit (const juce::MouseEvent&)
{
    hoveredItem = 0;
    hoveredChip = -1;
    hoverText.clear();
    repaint();
}

void ExportSettingsComp::drawChip (juce::Graphics& g, const ExportOptionChip& chip, bool first, bool last, bool hovered) const
{
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();
    const auto r = chip.bounds;
    juce::Path shape;
    // The four flags are top left, top right, bottom left and bottom right: the first chip rounds
    // its left corners and the last its right ones, so that a row looks like one strip.
    shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 4.0f, 4.0f, first, last, first, last);
    juce::Colour border;
    if (chip.selected)
    {
        g.setGradientFill (juce::ColourGradient (dialog::darkened (accent, hovered ? 0.0f : 0.1f), 0.0f, r.getY(),
                                                 dialog::darkened (accent, 0.4f), 0.0f, r.getBottom(), false));
        g.fillPath (shape);
        border = dialog::darkened (accent, 0.5f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (theme.getCustomColourOr (juce::Colour (0xFF0A0E18), hovered), 0.0f, r.getY(),
                                                 theme.getDimmedCustomColour (juce::Colour (0xFF050810)), 0.0f, r.getBottom(), false));
        g.fillPath (shape);
        g.setColour (theme.getOverlayColour (juce::Colour (0x15FFFFFF)));
        // The highlight is inset by the corner radius of 4, which keeps it off the rounded
        // corners.
        g.fillRect (r.getX() + 4.0f, r.getY() + 0.5f, r.getWidth() - 8.0f, 1.0f);
        border = hovered ? juce::Colour (0xFF64748B) : theme.getMutedCustomColour (juce::Colour (0xFF475569));
    }
    g.setColour (border);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
    g.setFont (makeScaledPanelFont (makeJuraSemiBoldFont (11.0f)));
    // Disabled comes before the other states. For a selected chip readableOn gets the same two
    // colours as the fill's gradient above, so change them together.
    g.setColour (! chip.enabled ? juce::Colour (0xFF3F4A5C)
                 : chip.selected ? readableOn (dialog::darkened (accent, hovered ? 0.0f : 0.1f), dialog::darkened (accent, 0.4f),
                                               juce::Colours::white)
                 : hovered       ? juce::Colour (0xFFE2E8F0)
                                 : juce::Colour (0xFF94A3B8));
    g.drawText (chip.label, r, juce::Justification::centred, false);
}

void ExportSettingsComp::drawCheckRow (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, bool on,
                                       bool hovered) const
{
    const auto accent = getTheme().getAccentColour();
    const juce::Rectangle<float> box (row.getX() + 2.0f, row.getCentreY() - 7.0f, 14.0f, 14.0f);
    g.setColour (on ? accent : hovered ? juce::Colour (0xFF3E4A5E) : juce::Colour (0xFF334155));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0x25FFFFFF));
    g.drawRoundedRectangle (box, 3.0f, 0.6f);
    if (on)
    {
        // A weighted brightness from 0 to 1 that decides the tick's colour. Pure green gives about
        // 0.83 and a dark tick, pure blue about 0.26 and a white one.
        const float lum = std::sqrt (0.241f * accent.getFloatRed() * accent.getFloatRed() + 0.691f * accent.getFloatGreen() * accent.getFloatGreen()
                                     + 0.068f * accent.getFloatBlue() * accent.getFloatBlue());
        juce::Path tick;
        // The tick's points are fractions of the 14 px box, such as 0.22 * 14 = 3.08 across and
        // 0.52 * 14 = 7.28 down; a new box size needs new offsets.
        tick.startNewSubPath (box.getX() + 3.08f, box.getY() + 7.28f);
        tick.lineTo (box.getX() + 5.88f, box.getY() + 10.08f);
        tick.lineTo (box.getX() + 10.92f, box.getY() + 4.2f);
        g.setColour (lum > 0.6f ? juce::Colour (0xFF0F172A) : juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setFont (makeScaledPanelFont (makeSairaSemiBoldFont (11.5f)));
    g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFFE2E8F0));
    g.drawText (text, row.withTrimmedLeft (25.0f), juce::Justification::centredLeft, true);
}

void ExportSettingsComp::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();

    g.setFont (makeScaledPanelFont (makeSairaSemiBoldFont (11.0f)));
    g.setColour (juce::Colour (0xFF94A3B8));
    // Uses the 36 px row pitch of updateSummary; the fifth label falls on y = 152, where the tail
    // row is placed.
    for (int r = 0; r < 5; ++r)
        g.drawText (kRowLabels[r], juce::Rectangle<float> (6.0f, 8.0f + 36.0f * static_cast<float> (r), 54.0f, 24.0f),
                    juce::Justification::centredLeft, false);

    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& chip = chips[i];
        const bool first = chip.index == 0;
        // The end of the list is tested first, so chips[i + 1] is not read past it.
        const bool last = i + 1 == chips.size() || chips[i + 1].group != chip.group;
        drawChip (g, chip, first, last, static_cast<int> (i) == hoveredChip);
    }

    // Tail slider and value box.
    const bool active = hoveredItem == 3 || draggingTail;
    g.setColour (juce::Colour (0x1EFFFFFF));
    g.fillRoundedRectangle (tailTrack, 2.5f);
    // At least 3 px stay filled, so a tail of 0 still shows a stub with the thumb at its end. A
    // tail of 2.5 s fills 70.5 of 282 px.
    const float fill = std::max (3.0f, static_cast<float> (options.tailSeconds / 10.0) * tailTrack.getWidth());
    g.setColour (accent.withAlpha (active ? 1.0f : 0.85f));
    g.fillRoundedRectangle (tailTrack.withWidth (fill), 2.5f);
    const juce::Point<float> thumb (tailTrack.getX() + fill, tailTrack.getCentreY());
    g.setColour (accent.withAlpha (active ? 0.3f : 0.18f));
    g.fillEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (thumb));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (thumb));

    g.setGradientFill (juce::ColourGradient (theme.getCustomColourOr (juce::Colour (0xFF0A0E18), active), 0.0f, tailValueBox.getY(),
                                             theme.getDimmedCustomColour (juce::Colour (0xFF050810)), 0.0f, tailValueBox.getBottom(), false));
    g.fillRoundedRectangle (tailValueBox, 4.0f);
    g.setColour (theme.isLightSkin() ? juce::Colour (0x10000000) : juce::Colour (0x15FFFFFF));
    g.fillRect (tailValueBox.getX() + 4.0f, tailValueBox.getY() + 0.5f, tailValueBox.getWidth() - 8.0f, 1.0f);
    g.setColour (active ? juce::Colour (0xFF64748B) : theme.getMutedCustomColour (juce::Colour (0xFF475569)));
    g.drawRoundedRectangle (tailValueBox.reduced (0.5f), 4.0f, 1.0f);
    g.setFont (makeScaledPanelFont (makeJuraSemiBoldFont (11.0f)));
    g.setColour (juce::Colour (0xFFE2E8F0));
    g.drawText (juce::String (options.tailSeconds, 1) + " s", tailValueBox, juce::Justification::centred, false);

    // The hover numbers are those mouseMove assigns: 1 for this row, 2 for the next and 3 for the
    // tail.
    drawCheckRow (g, normalizeRow, "Normalize peak to -1 dB", options.normalizePeak, hoveredItem == 1);
    drawCheckRow (g, includeEffectsRow, "Include effects and master level", options.includeEffects, hoveredItem == 2);

    g.setFont (makeScaledPanelFont (makeSairaRegularFont (10.5f)));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText (summaryText, summaryArea, juce::Justification::centredLeft, true);
}

} // namespace tq
