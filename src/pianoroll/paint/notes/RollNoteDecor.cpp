// What is drawn on a note after its body (name label, the base curve under LFO segments, the
// handles), the chop slice cache, and the colour gradients of note designs.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "pianoroll/paint/notes/RollChopSlices.h"
#include "pianoroll/paint/notes/RollPathFill.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq
{

// ---- gradients -----------------------------------------------------------------------------------

const GradientPreset& PianoRollEditor::getGradientPreset (int index) const
{
    return gradientPresetAt (noteDraw.gradientPresets, index);
}

// The context points to the presets and to lane points without owning them, so it should be used
// at once and not kept past a refresh of those caches. On the message thread the call may also
// rescan the pitch range and refresh the lanes.
NoteGradientContext PianoRollEditor::makeNoteGradientContext (const NoteData& note)
{
    NoteGradientContext c;
    c.presets = &noteDraw.gradientPresets;
    c.globalPitch = exprPitchGlobal;
    c.pitchMin = exprPitchMin;
    c.pitchMax = exprPitchMax;
    // A helper thread reads the range the message thread brought up to date before it started.
    const bool helper = spriteThreadDrawing != nullptr;
    if (note.exprCol == 3 && ! exprPitchGlobal)
    {
        // one scan of the cached notes per cache version
        auto& st = noteDraw;
        // A negative cacheVersion means the cache has no usable version, so the range is scanned
        // at every call. Helper threads never write here; they read the stored range.
        if (! helper && (st.pitchRangeVersion != cacheVersion || cacheVersion < 0))
        {
            // Kept to see whether the scan moved either limit. A new version with the same range
            // leaves the note images alone.
            const double lo = st.pitchRangeLo, hi = st.pitchRangeHi;
            relativePitchRange (noteCache, st.pitchRangeLo, st.pitchRangeHi);
            st.pitchRangeVersion = cacheVersion;
            // Note images of relative-pitch gradients were drawn with the old range.
            if ((lo != st.pitchRangeLo || hi != st.pitchRangeHi) && ! noteSprites.rendering)
                noteSprites.clear();
        }
        c.relativeLo = st.pitchRangeLo;
        c.relativeHi = st.pitchRangeHi;
    }
    if (note.exprCol == 7 && note.exprCCLane >= 0)
    {
        // Has to come before the loop, since a refresh can replace the points that laneCurve will
        // refer to.
        if (! helper)
            refreshCCLaneCache();
        for (const auto& lane : ccLaneCache)
            if (lane.id == note.exprCCLane)
            {
                // The lane's own points are the fallback; the first LFO with rendered points takes
                // their place. When no lane has the id, laneCurve keeps its default.
                c.laneCurve = &lane.points;
                for (const auto& lfo : lane.lfos)
                    if (! lfo.CGP.empty())
                    {
                        c.laneCurve = &lfo.CGP;
                        break;
                    }
                break;
            }
    }
    return c;
}

namespace
{

// A running hash over everything that affects a gradient's colours. Each value is mixed in by XOR
// and then a multiplication, so the order of the add calls matters as well as the values.
struct GradientKey
{
    std::uint64_t h = 1469598103934665603ull;
    void add (std::uint64_t v) { h = (h ^ v) * 1099511628211ull; }
    // Hashes the exact bit pattern, so any change of value counts. Zero and minus zero differ too,
    // which costs no more than a rebuild.
    void add (double v)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        add (bits);
    }
    // The step through 32 unsigned bits avoids sign extension: -1 is hashed as 0xFFFFFFFF.
    void add (int v) { add (static_cast<std::uint64_t> (static_cast<std::uint32_t> (v))); }
    void addCurve (const CCPointList& points)
    {
        // The count goes in first, so points moving from one curve to the next one hashed still
        // change the key.
        add (static_cast<int> (points.size()));
        for (const auto& p : points)
        {
            add (p.t), add (p.v), add (p.hix), add (p.hiy), add (p.hox), add (p.hoy);
            add (p.broken ? 1 : 0);
        }
    }
};

// The gradient of note over area from cache, built when any input of its colours changed: the
// note's design and what drives it, the sample count and the context.
const juce::ColourGradient& cachedNoteGradient (PianoRollEditor& roll, RollNoteDrawState::GradientCache& cache,
                                                const NoteData& note, juce::Rectangle<float> area)
{
    // Runs first because it brings the lane cache and pitch range up to date; the version and
    // pointer hashed below must be the refreshed ones.
    const auto context = roll.makeNoteGradientContext (note);
    // A changed version, a negative version or too many entries empties the whole cache. The
    // returned reference lies in this cache, so it must be used before another call can clear it.
    if (cache.version != roll.cacheVersion || roll.cacheVersion < 0 || cache.entries.size() > RollNoteDrawState::maxGradients)
    {
        cache.entries.clear();
        cache.version = roll.cacheVersion;
    }
    // These two modes do not depend on width, so their key holds 0 in place of a sample count.
    const bool flat = note.exprCol == 1 || note.exprCol == 2;
    GradientKey key;
    key.add (note.exprCol), key.add (note.exprGrad), key.add (note.nn), key.add (note.vel), key.add (note.relVel);
    key.add (note.start), key.add (note.len), key.add (note.exprCCLane);
    // The width enters only through the sample count, so areas that need equally many samples
    // share one gradient. Position is left out; buildNoteGradient sets the end points itself.
    key.add (flat ? 0 : noteGradientSampleCount (area.getWidth()));
    key.add (static_cast<int> (note.ExprGS.size()));
    for (const auto& stop : note.ExprGS)
        key.add (static_cast<double> (stop.p)), key.add (static_cast<int> (stop.c));
    key.add (context.globalPitch ? 1 : 0), key.add (context.pitchMin), key.add (context.pitchMax);
    key.add (context.relativeLo), key.add (context.relativeHi);
    // The pointer alone would miss edits made in place, and the version alone would miss a switch
    // to another curve.
    if (note.exprCol == 7)  // the followed lane's curve: which one, and its contents' version
    {
        key.add (static_cast<std::uint64_t> (roll.ccCacheVersion));
        key.add (static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (context.laneCurve)));
    }
    if (note.exprCol >= 3 && note.exprCol <= 6)
        key.add (note.curveOrigin);
    if (note.exprCol == 3)
    {
        key.add (static_cast<int> (note.PP.size())), key.add (note.mp);
        for (const auto& p : note.PP)
        {
            key.add (p.t), key.add (p.p), key.add (p.hix), key.add (p.hiy), key.add (p.hox), key.add (p.hoy);
            // Packs two values into one number without clashes: a broken point with org 2 gives 1
            // + 2 * 2 = 5, an unbroken one 4.
            key.add ((p.broken ? 1 : 0) + 2 * p.org);
        }
        // A rendered segment replaces the points inside its span.
        key.add (static_cast<int> (note.LFO.size()));
        for (const auto& seg : note.LFO)
            key.add (seg.t0), key.add (seg.t1), key.addCurve (seg.GP);
    }
    else if (note.exprCol >= 4 && note.exprCol <= 6)
    {
        // Only the curve this mode follows is hashed, so editing the pressure curve does not
        // rebuild a gradient that follows slide or pan.
        key.addCurve (note.exprCol == 4 ? note.PressP : note.exprCol == 5 ? note.SlideP : note.PanP);
        key.add (static_cast<int> (note.ExprLFO.size()));
        for (const auto& seg : note.ExprLFO)
            key.add (seg.type), key.add (seg.t0), key.add (seg.t1), key.addCurve (seg.EAP);
    }

    // Looking up a new note creates a blank entry. Its gradient has no colours, which forces a
    // build below even if the keys happened to be equal.
    auto& entry = cache.entries[note.id];
    if (entry.key != key.h || entry.gradient.getNumColours() == 0)
    {
        entry.key = key.h;
        entry.gradient = tq::buildNoteGradient (note, context, area);
        ++cache.built;
    }
    return entry.gradient;
}

// The roll's gradients, or a helper thread's own while it draws note images.
RollNoteDrawState& gradientState (RollNoteDrawState& roll)
{
    // A helper works on the caches in its own scratch, so threads drawing at the same time do not
    // change the same map.
    return spriteThreadDrawing != nullptr ? *spriteThreadDrawing->scratch : roll;
}

} // namespace

// Takes a copy of the cached gradient, since the end points belong to this one area while the
// cached colours serve several.
juce::ColourGradient PianoRollEditor::buildNoteGradient (const NoteData& note, juce::Rectangle<float> area)
{
    auto g = cachedNoteGradient (*this, gradientState (noteDraw).bodyGradients, note, area);
    const bool flat = note.exprCol == 1 || note.exprCol == 2;
    const float cx = area.getCentreX(), cy = area.getCentreY();
    // An area from 100 to 300 px runs between those edges. A flat gradient uses 200 and 201
    // instead, because the two points must differ even when the colour does not.
    g.point1 = flat ? juce::Point<float> (cx, cy) : juce::Point<float> (area.getX(), cy);
    g.point2 = flat ? juce::Point<float> (cx + 1.0f, cy) : juce::Point<float> (area.getRight(), cy);
    return g;
}

// With a gradient the colour is read at phase t. Without one t is ignored, and the result is the
// midpoint of the two custom or the two default colours.
juce::Colour PianoRollEditor::getNoteColourAt (const NoteData& note, double t)
{
    if (note.exprCol != 0)
    {
        // Sampled as over 600 pixels, whatever the note's drawn width.
        const auto& gradient = cachedNoteGradient (*this, gradientState (noteDraw).colourGradients, note, { 0.0f, 0.0f, 600.0f, 10.0f });
        // Phases outside 0 to 1 take the nearest end, and a non-finite one takes the start.
        return gradient.getColourAtPosition (std::isfinite (t) ? std::clamp (t, 0.0, 1.0) : 0.0);
    }
    if (note.customCol)
        return juce::Colour (note.colA).interpolatedWith (juce::Colour (note.colB), 0.5f);
    return getDefaultNoteColour().interpolatedWith (juce::Colour (getTheme().getCurrentSkin().note), 0.5f);
}

// Returns false, with the graphics context untouched, when the note has no gradient; the caller
// then has to set a fill of its own.
bool PianoRollEditor::setNoteGradientFill (juce::Graphics& g, const NoteData& note, juce::Rectangle<float> area, float a)
{
    if (note.exprCol == 0)
        return false;
    auto gradient = buildNoteGradient (note, area);
    // The opacity is applied to the copy, so the cached gradient stays valid for notes drawn with
    // another alpha.
    gradient.multiplyOpacity (a);
    g.setGradientFill (gradient);
    return true;
}

// ---- chop slices ---------------------------------------------------------------------------------

const std::vector<NoteData>& PianoRollEditor::getChopSlices (const NoteData& note)
{
    auto& st = noteDraw;
    const float ppb = getPixelsPerBeat();
    // A new cache version or a changed zoom drops the slices of all notes, which also ends the
    // life of references returned earlier.
    if (st.slicesVersion != cacheVersion || st.slicesPpb != ppb)
    {
        st.slices.clear();
        st.slicesVersion = cacheVersion;
        st.slicesPpb = ppb;
    }
    auto& entry = st.slices[note.id];
    const double pitch = note.getExactPitch();
    // Start, length and pitch are checked again because a note may differ from its entry within
    // one cache version. The built flag covers new entries, whose default values could match by
    // chance.
    if (entry.start != note.start || entry.len != note.len || entry.pitch != pitch || ! entry.built)
    {
        entry.start = note.start;
        entry.len = note.len;
        entry.pitch = pitch;
        entry.built = true;
        buildChopSlices (note, entry.slices);
    }
    return entry.slices;
}

// ---- after the body --------------------------------------------------------------------------------

void PianoRollEditor::drawNoteDecorations (juce::Graphics& g, const NoteData& note, bool selected, float x, float y, float w)
{
    auto* helper = spriteThreadDrawing;
    (helper != nullptr ? helper->decorated : noteSprites.decorated) = true;
    if (! uiClean)
        drawNoteLabel (g, note, x, y, w);
    // The base curve is an editing aid and is left out during playback.
    if (! isPlaying())
        drawLfoBaseOverlay (g, note, x, y, w);
    // Handles are drawn only straight into the target, not into a stored note image, where a later
    // change of selection would leave them behind.
    if ((helper == nullptr || helper->intoTarget) && ! noteSprites.rendering)
        drawPitchPointHandles (g, note, selected);
}

namespace
{
// The size is in units before UI scaling, while left and right are pixels in the roll.
struct LabelSpan
{
    float size = 0.0f, left = 0.0f, right = 0.0f;
};

// The label's font size and horizontal span; false when no label fits.
bool labelSpan (const PianoRollEditor& roll, const NoteData& note, float x, float w, LabelSpan& span)
{
    const float scale = AppSettings::getInstance().getUiScale();
    // The scaled text has to fit the row less 2 px: a 20 px row gives 13 at scale 1, and 18 / 1.5
    // = 12 at scale 1.5.
    span.size = std::min (13.0f, (roll.getRowHeight() - 2.0f) / scale);
    // Text under 7 px is not drawn, so at scale 1 labels vanish on rows lower than 9 px.
    if (! (scale * span.size >= 7.0f))
        return false;
    // The label may only use the part before the curve begins. Without pitch points that is the
    // full width; a curve starting at 0 leaves no room, so the function returns false.
    const double t0 = note.PP.empty() ? 1.0 : std::clamp (std::isfinite (note.PP.front().t) ? note.PP.front().t : 0.0, 0.0, 1.0);
    // Staying right of the keyboard keeps the name visible when the note's start is scrolled
    // beneath it.
    span.left = std::max (x + 8.0f, static_cast<float> (roll.keyboardWidth) + 2.0f);
    span.right = std::min (x + w * static_cast<float> (t0) - 4.0f, x + w - 2.0f);
    // For x = 100, w = 200, a curve from 0.5 and scale 1, the span runs from 108 to 196 px: 88 px,
    // well over the 18 needed.
    return span.right - span.left > 18.0f * scale;
}
} // namespace

// Answers from the same span test that drawNoteLabel uses, so the two agree on whether there is
// room. The uiClean test matches the one in drawNoteDecorations.
bool noteLabelShown (const PianoRollEditor& roll, const NoteData& note, float x, float w)
{
    LabelSpan span;
    return ! roll.uiClean && labelSpan (roll, note, x, w, span);
}

void PianoRollEditor::drawNoteLabel (juce::Graphics& g, const NoteData& note, float x, float y, float w)
{
    LabelSpan span;
    if (! labelSpan (*this, note, x, w, span))
        return;
    const float rowH = getRowHeight();
    const float size = span.size, left = span.left, right = span.right;

    // The colour at the note's start decides the text, since the label sits at that end: light
    // text on dark notes, a darkened accent on bright ones.
    const auto base = getNoteColourAt (note, 0.0);
    const auto text = base.getPerceivedBrightness() < 0.5f
                          ? juce::Colour (0xFFF1F5F9)
                          : juce::Colour (getTheme().getCurrentSkin().accent).darker (0.75f).darker (0.3f);
    g.setColour (text.withAlpha (note.ghosted ? 0.5f : 0.85f));
    auto& st = noteDraw;
    // Stored glyph layouts hold positions for one font size, so a new size must discard them
    // together with the font.
    if (st.labelFontSize != size)
    {
        st.labelFont = makeSairaBoldFont (size);
        st.labelFontSize = size;
        st.labelGlyphs.clear();
    }
    const juce::String name = isEdoGridActive() ? formatPitchLabel (note.getExactPitch()) : getPitchRowLabel (note.nn);
    const juce::Rectangle<float> box (left, std::floor (y + 1.0f), right - left, std::floor (rowH - 2.0f));
    g.setFont (st.labelFont);

    // Names are laid out once and moved into place; one that does not fit is cut by drawText.
    if (st.labelGlyphs.size() > 512)
        st.labelGlyphs.clear();
    // The name is the key, so notes with the same label share one layout. The flag is true only
    // for a new, still empty entry, which is then filled.
    auto [it, added] = st.labelGlyphs.try_emplace (name);
    if (added)
        it->second.addLineOfText (st.labelFont, name, 0.0f, 0.0f);
    const auto& glyphs = it->second;
    // The arguments cover all glyphs, whitespace included. The layout begins at x = 0, so its
    // right edge is its width.
    if (glyphs.getBoundingBox (0, -1, true).getRight() > box.getWidth())
    {
        g.drawText (name, box, juce::Justification::centredLeft, false);
        return;
    }
    // Glyphs land on whole pixels; rounding here keeps a half-pixel baseline from rounding by parity.
    const float baseline = std::floor (box.getY() + (box.getHeight() - st.labelFont.getHeight()) * 0.5f
                                       + st.labelFont.getAscent() + 0.5f);
    // The layout was made with its baseline at the origin, so a translation is enough to place it.
    glyphs.draw (g, juce::AffineTransform::translation (box.getX(), baseline));
}

// Evaluates the base points alone, so the line shows the pitch curve as it would run without the
// LFO, one line per segment.
void PianoRollEditor::drawLfoBaseOverlay (juce::Graphics& g, const NoteData& note, float x, float y, float w)
{
    if (note.LFO.empty())
        return;
    const auto place = NotePlace::at (x, y, w, getRowHeight(), note.getExactPitch());
    const float limitRight = static_cast<float> (getWidth()) + 50.0f;
    const auto colour = (note.customCol ? juce::Colour (note.colA) : juce::Colour (getTheme().getCurrentSkin().note))
                            .withAlpha (static_cast<juce::uint8> (76));
    for (size_t k = 0; k < note.LFO.size(); ++k)
    {
        const auto& seg = note.LFO[k];
        // The segment currently marked in the generator state is skipped here.
        if (note.id == noteDraw.lfoGeneratorNoteId && static_cast<int> (k) == noteDraw.lfoGeneratorSegment)
            continue;
        if (! (seg.t1 > seg.t0) || ! std::isfinite (seg.t0) || ! std::isfinite (seg.t1))
            continue;
        const float sx0 = x + w * static_cast<float> (seg.t0), sx1 = x + w * static_cast<float> (seg.t1);
        const float span = sx1 - sx0;
        // Segments more than 50 px outside the component are skipped. The finite test also
        // protects the cast to int below.
        if (! std::isfinite (span) || sx1 < -50.0f || sx0 > limitRight)
            continue;
        // One step per 2 px, between 2 and 4000 steps: a 300 px segment gets 150, and a very long
        // one at high zoom stays bounded.
        const int n = std::max (2, static_cast<int> (std::min (span / 2.0f, 4000.0f)));
        juce::Path line;
        // Each of the n + 1 points takes three stored values, a marker and two coordinates, so the
        // path need not grow in the loop.
        line.preallocateSpace (3 * (n + 1));
        for (int i = 0; i <= n; ++i)
        {
            const double t = seg.t0 + (seg.t1 - seg.t0) * i / n;
            const float py = curveYAt (place, evaluatePitchCurve (note.PP, t));
            if (i == 0)
                line.startNewSubPath (x + w * static_cast<float> (t), py);
            else
                line.lineTo (x + w * static_cast<float> (t), py);
        }
        g.setColour (colour);
        strokePathWithinItsBounds (g, line, juce::PathStrokeType (1.5f));
    }
}

} // namespace tq
