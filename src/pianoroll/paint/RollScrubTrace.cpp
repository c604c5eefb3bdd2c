// The scrub trace (the sounding notes' curves outlined while the ruler is scrubbed, on the
// canvas and on the keys) and the runner sprite that rides the focused note during playback.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <RollArt.h>

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// False for an empty rectangle, which keeps hidden panels out of the clip exclusions.
bool hasArea (const juce::Rectangle<float>& r) { return r.getWidth() > 0.0f && r.getHeight() > 0.0f; }

} // namespace

double runnerCyclesPerBeat (double tempoBpm)
{
    // Linear in the tempo between two limits: 120 bpm gives 30 x 0.00625 + 0.5 = 0.6875 cycles per
    // beat. The lower limit of 0.4 is reached at 74 bpm and the upper limit of 1.2 at 202 bpm.
    return std::clamp ((tempoBpm - 90.0) * 0.00625 + 0.5, 0.4, 1.2);
}

// The frame follows from the playhead position and not from elapsed time, so at a given tempo the
// same beat shows the same frame.
int runnerFrameIndex (double tempoBpm, double playheadBeat)
{
    const double phase = runnerCyclesPerBeat (tempoBpm) * playheadBeat;
    // floor keeps the fraction positive before beat 0 too: a phase of -0.25 gives 0.75.
    const double frac = phase - std::floor (phase);
    const int i = static_cast<int> (frac * kRunnerFrames);
    // A tiny negative phase can round the fraction up to exactly 1.0, which would index one past
    // the last frame. The modulo turns that into frame 0.
    return ((i % kRunnerFrames) + kRunnerFrames) % kRunnerFrames;
}

juce::Image tintRunnerFrame (const juce::Image& frame, juce::Colour tint)
{
    // Image objects share their pixels when copied, so a real copy is needed to leave the source
    // frame untouched.
    auto copy = frame.createCopy();
    if (! copy.isValid())
        return copy;
    copy = copy.convertedToFormat (juce::Image::ARGB);
    juce::Image::BitmapData data (copy, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getAlpha() <= 4)
                continue;
            // The brightest channel sets how much of the tint shows: white becomes the tint
            // itself, mid grey about half of it, and black stays black. The pixel keeps its own
            // alpha, and the alpha of the tint is not used.
            const float m = std::max ({ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
            const auto scale = [m] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (m * v)); };
            data.setPixelColour (x, y, juce::Colour (scale (tint.getRed()), scale (tint.getGreen()), scale (tint.getBlue()), c.getAlpha()));
        }
    return copy;
}

void PianoRollEditor::drawScrubTrace (juce::Graphics& g, bool onKeyboard)
{
    const double beat = audition.lastSweepBeat;
    // Written as a negation so that a NaN beat draws nothing, just as a negative one does.
    if (! (beat >= 0.0) || audition.sweepNotes.empty())
        return;
    const auto content = getRollContentArea();
    const float h = static_cast<float> (getHeight());
    // Limited to the height of the roll so that the clip rectangles below never get a negative
    // height.
    const float top = std::min (h, content.getY());
    const float kw = static_cast<float> (keyboardWidth);
    const float rowH = getRowHeight();
    const juce::Graphics::ScopedSaveState saved (g);
    if (onKeyboard)
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, top, kw, h - top).toNearestInt());
    else
    {
        // On the canvas the trace is kept inside the content area and out of the stamp and brush
        // panels.
        g.reduceClipRegion (juce::Rectangle<float> (content.getX(), top, content.getWidth(), h - top).toNearestInt());
        for (const auto* panel : { &scrubExclusions.stampPanel, &scrubExclusions.brushPanel })
            if (hasArea (*panel))
                g.excludeClipRegion (panel->toNearestInt());
    }

    const auto accent = getTheme().getAccentColour();
    const bool folded = areRowsFolded();
    const int N = edoDivisions;
    // With more than 12 divisions on the EDO grid the stroke is scaled down: 24 divisions at a row
    // height of 20 give 10. This affects only the stroke width, while the curve's height still
    // uses rowH.
    const float curveRowH = N > 12 && isEdoGridActive() ? rowH * 12.0f / static_cast<float> (N) : rowH;
    for (const auto& entry : audition.sweepNotes)
    {
        const auto* note = findCachedNote (entry.noteId);
        if (note == nullptr)
            continue;
        // A note counts as curved with any LFO region or with a pitch point at least 0.0001 away
        // from its base.
        const bool curved = ! note->LFO.empty()
                            || std::any_of (note->PP.begin(), note->PP.end(), [] (const PitchPoint& p) { return std::abs (p.p) >= 1.0e-4; });
        const auto place = placeNote (*note);
        const double base = note->getExactPitch();
        // Maps a phase of 0 to 1 along the note to a y. With folded rows the shift is the
        // difference of two pitchToY results, otherwise it is value times row height, negated
        // because y grows downwards. A shift that is not finite falls back to the centre.
        const auto yOf = [&] (double u) {
            const double v = noteCurveValueAt (*note, u);
            const float dy = folded ? pitchToY (base + v) - pitchToY (base) : -rowH * static_cast<float> (v);
            return place.centreY + (std::isfinite (dy) ? dy : 0.0f);
        };

        if (! onKeyboard)
        {
            // The cast selects the 0 to 255 overload of withAlpha rather than the 0 to 1 float
            // one.
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (230)));
            if (! curved)
            {
                g.drawRoundedRectangle (place.x - 1.0f, place.top - 1.0f, std::max (0.0f, place.w + 2.0f),
                                        std::max (0.0f, rowH + 2.0f), 3.0f, 1.5f);
                // A flat note is finished with its outline. It gets no position marker here and
                // nothing at all on the keys.
                continue;
            }
            double cycles = 0.0;
            for (const auto& region : note->LFO)
                cycles += region.cy;
            // One segment per 3 pixels or 16 per LFO cycle, whichever is more, within 8 to 2000. A
            // note 300 pixels wide with 10 cycles gets max (100, 160) = 160 segments.
            const int n = std::clamp (std::max (static_cast<int> (place.w / 3.0f), static_cast<int> (16.0 * cycles)), 8, 2000);
            juce::Path path;
            for (int i = 0; i <= n; ++i)
            {
                const double u = static_cast<double> (i) / n;
                const juce::Point<float> at (place.x + static_cast<float> (u) * place.w, yOf (u));
                if (i == 0)
                    path.startNewSubPath (at);
                else
                    path.lineTo (at);
            }
            // A negative lineW stands for the roll's common width factor.
            const float lineW = note->lineW < 0.0f ? noteWidthFactor : note->lineW;
            juce::Path outline;
            // The band is 3 pixels wider than the line width, which itself counts as at least 1.5.
            // A factor of 0.5 at a row height of 20 gives 13 pixels.
            juce::PathStrokeType (std::max (lineW * curveRowH, 1.5f) + 3.0f, juce::PathStrokeType::curved,
                                  juce::PathStrokeType::rounded)
                .createStrokedPath (outline, path);
            g.fillPath (outline);
        }
        if (! curved)
            continue;

        // A note of practically no length uses phase 0 to avoid the division. Clamping holds the
        // marker at the nearer end when the beat lies outside the note.
        const double u = note->len <= 1.0e-9 ? 0.0 : std::clamp ((beat - note->start) / note->len, 0.0, 1.0);
        const float y = yOf (u);
        if (onKeyboard)
        {
            g.setColour (accent);
            g.fillRect (kw - 10.0f, y - 1.5f, 10.0f, 3.0f);
            continue;
        }
        const float x = beatToX (beat);
        // The guide runs from the keys to the marker, so it needs a marker to the right of them,
        // or its width would be negative.
        if (x > kw)
        {
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (71)));
            g.fillRect (kw, static_cast<float> (static_cast<int> (y)), x - kw, 1.0f);
        }
        g.setColour (juce::Colours::white);
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        g.setColour (accent);
        g.drawEllipse (x - 5.5f, y - 5.5f, 11.0f, 11.0f, 1.5f);
    }
}

// ---- runner -----------------------------------------------------------------------------------

void PianoRollEditor::loadRunnerFrames()
{
    if (runner.loaded)
        return;
    // Set before decoding, so a strip that fails to load is not tried again on every frame. The
    // frames then stay empty and drawRunner leaves early.
    runner.loaded = true;
    const auto strip = juce::ImageCache::getFromMemory (RollArt::runner_strip_png, RollArt::runner_strip_pngSize);
    if (! strip.isValid() || strip.getHeight() < kRunnerFrameSize)
        return;
    // Takes only frames that lie wholly inside the strip, so there may be fewer than
    // kRunnerFrames. The copy detaches each one from the strip's pixels.
    for (int i = 0; i < kRunnerFrames && (i + 1) * kRunnerFrameSize <= strip.getWidth(); ++i)
        runner.frames.push_back (strip.getClippedImage ({ i * kRunnerFrameSize, 0, kRunnerFrameSize, kRunnerFrameSize }).createCopy());
}

void PianoRollEditor::tintRunnerFrames (juce::uint32 tint)
{
    // The tinted set is rebuilt only for a new colour. The emptiness test covers a first call
    // whose tint happens to equal the stored one.
    if (tint == runner.tint && ! runner.tinted.empty())
        return;
    runner.tint = tint;
    runner.tinted.clear();
    for (const auto& frame : runner.frames)
        runner.tinted.push_back (tintRunnerFrame (frame, juce::Colour (tint)));
}

void PianoRollEditor::drawRunner (juce::Graphics& g)
{
    if (! keyCommands.runnerVisible || ! isPlaying())
        return;
    const auto* note = findCachedNote (focusedNoteId);
    const double playhead = getPlayheadBeat();
    if (note == nullptr || note->PP.empty() || ! (note->start <= playhead && playhead <= note->start + note->len))
        return;
    loadRunnerFrames();
    if (runner.frames.empty())
        return;
    tintRunnerFrames (note->customCol ? note->colA : getTheme().getAccentColour().getARGB());

    const auto place = placeNote (*note);
    const auto offsetAt = [&] (double u) { return curveYAt (place, note->getPitchOffsetAtPhase (u)) - place.centreY; };
    const double u = note->len > 0.0 ? std::clamp ((playhead - note->start) / note->len, 0.0, 1.0) : 0.0;
    // The slope is measured across 0.005 of the note on either side. At the ends the clamp makes
    // it one-sided, but the span never shrinks to zero.
    const double u1 = std::clamp (u - 0.005, 0.0, 1.0), u2 = std::clamp (u + 0.005, 0.0, 1.0);
    const juce::Point<float> at (beatToX (playhead), place.centreY + offsetAt (u));
    // Both arguments are in pixels, so the sprite leans as the curve looks on screen. On a note
    // 400 pixels wide the run is 4 pixels, and a drop of 2 gives about 0.46 radians.
    const float angle = std::atan2 (offsetAt (u2) - offsetAt (u1), static_cast<float> (u2 - u1) * place.w);

    // The tempo comes from tempoSource if set, then from the processor, then 120. A value of zero
    // or less is also replaced by 120 below.
    double tempo = tempoSource != nullptr ? *tempoSource : 120.0;
    if (tempoSource == nullptr && processor != nullptr)
        tempo = processor->tempoBpm.load();
    const int index = runnerFrameIndex (tempo > 0.0 ? tempo : 120.0, playhead);
    // The index can exceed the frames that were cut from a short strip, in which case the last one
    // in runner.frames is used.
    const auto& frame = index < static_cast<int> (runner.tinted.size()) ? runner.tinted[(size_t) index]
                                                                       : runner.frames[(size_t) std::min (index, static_cast<int> (runner.frames.size()) - 1)];

    const float M = std::max (getRowHeight() * 2.5f, 28.0f);
    const auto content = getRollContentArea();
    const float h = static_cast<float> (getHeight());
    const float top = std::min (h, content.getY());
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::Rectangle<float> (content.getX(), top, content.getWidth(), h - top).toNearestInt());
    // The order matters: scale, shift the sprite so that its bottom centre is the origin, rotate
    // around that point, then move it onto the curve. Rotating before the shift would swing the
    // feet off the line.
    const auto place_ = [&] (float scale, float dx, float dy) {
        return juce::AffineTransform::scale (scale).translated (dx, dy).rotated (angle).translated (at.x, at.y);
    };
    g.setOpacity (0.3f);
    // A faint copy 15 percent larger goes behind the sprite. Its offsets put its centre at -0.5 M,
    // the same as the sprite's, so it shows evenly on all sides.
    g.drawImageTransformed (frame, place_ (1.15f * M / kRunnerFrameSize, -0.575f * M, -1.075f * M));
    g.setOpacity (1.0f);
    g.drawImageTransformed (frame, place_ (M / kRunnerFrameSize, -M / 2.0f, -M));
}

} // namespace tq
