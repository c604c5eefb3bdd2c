// The voice panel's analysis views: the input spectrum with its filter curve, the scrolling
// pitch lane and the pitch-class dial.

#include "voice/panel/VoiceSettingsComponent.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelPitchRules.h"
#include "voice/panel/VoicePanelText.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace tq
{
namespace
{

using RF = juce::Rectangle<float>;

// The frequency axis runs from 60 to 14000 Hz. Bars, filter curve and handles all use this ratio,
// so they line up only as long as they share it.
constexpr float spectrumTopRatio = 14000.0f / 60.0f;
const juce::Colour yellow (0xffeab308);

// Places a frequency on a logarithmic axis. 60 Hz and below land on the left edge, 14000 Hz and
// above on the right, and about 917 Hz, the geometric middle, at half the width.
float spectrumX (RF a, float f)
{
    return a.getX() + juce::jlimit (0.0f, 1.0f, std::log (std::max (f, 60.0f) / 60.0f) / std::log (spectrumTopRatio)) * a.getWidth();
}
// Maps -70 dB to the bottom and 0 dB to the top, so -35 dB lies halfway. Values beyond either end
// stick to the edge.
float spectrumY (RF a, float db) { return a.getBottom() - juce::jlimit (0.0f, 1.0f, (db + 70.0f) / 70.0f) * a.getHeight(); }
// Splits the axis into 40 steps of equal ratio, each edge about 1.146 times the one before: j = 0
// gives 60 Hz, 20 about 917 Hz and 40 gives 14000 Hz.
float bandEdge (float j) { return 60.0f * std::pow (spectrumTopRatio, j / 40.0f); }

// Bit 0 of the mask is the root and bit 11 the semitone below it. The second + 12 and % 12 are
// needed because % keeps the sign: note 0 with root 2 gives -2, which becomes bit 10.
bool inScale (int note, int root, std::uint16_t mask) { return ((mask >> ((((note - root) % 12) + 12) % 12)) & 1u) != 0; }

} // namespace

// Builds the filter's biquad coefficients and evaluates its transfer function at one frequency, so
// the curve needs no audio run through it. At the cutoff the result is about 0.707, or -3 dB. The
// sample rate must not be zero, as it divides both frequencies.
double filterMagnitude (double fc, double f, double sr, bool isHighPass)
{
    const double w0 = juce::MathConstants<double>::twoPi * fc / sr;
    const double alpha = std::sin (w0) / 1.4142;
    const double cw = std::cos (w0);
    const double a0 = 1.0 + alpha, a1 = -2.0 * cw, a2 = 1.0 - alpha;
    const double b0 = isHighPass ? (1.0 + cw) / 2.0 : (1.0 - cw) / 2.0;
    const double b1 = isHighPass ? -(1.0 + cw) : 1.0 - cw;
    // z1 is a one-sample delay at this frequency. The last numerator coefficient equals the first,
    // so b0 appears twice, and dividing by the full denominator makes it unnecessary to scale by
    // a0 beforehand.
    const std::complex<double> z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / sr);
    const auto num = b0 + b1 * z1 + b0 * z1 * z1;
    const auto den = a0 + a1 * z1 + a2 * z1 * z1;
    return std::abs (num / den);
}

std::array<int, 2> spectrumBandBins (int band, double sampleRate)
{
    const double sr = std::max (sampleRate, 8000.0);
    const int lo = juce::jlimit (1, 511, static_cast<int> (bandEdge (static_cast<float> (band)) / sr * 1024.0));
    const int hi = static_cast<int> (bandEdge (static_cast<float> (band + 1)) / sr * 1024.0);
    // At least one bin is returned even where a band is narrower than a bin: at 48000 Hz band 0
    // runs from 1.28 to 1.47 and gets {1, 2}. Neighbouring low bands can therefore share a bin.
    // Bin 0, the constant offset, is never used, and at low rates the top bands settle on {511,
    // 512}.
    return { lo, std::max (lo + 1, std::min (hi, 512)) };
}

float laneCentreStep (float centre, float newest, float span)
{
    if (centre < 0.0f)
        return newest;
    // With span 14 the zone is 2.38 wide on each side. From centre 60 with a newest pitch of 65,
    // the target is 62.62 and the step 0.08 * 2.62, giving about 60.21.
    const float dz = span * 0.17f;
    if (std::abs (newest - centre) <= dz)
        return centre;
    const float s = newest > centre ? 1.0f : -1.0f;
    return centre + (newest - s * dz - centre) * 0.08f;
}

PitchDialReading pitchDialReading (float pitch)
{
    PitchDialReading r;
    // The inner fmod can be negative for a negative pitch; adding 12 and wrapping again brings it
    // into the octave.
    r.pitchClass = std::fmod (std::fmod (pitch, 12.0f) + 12.0f, 12.0f);
    const float nearest = std::round (r.pitchClass);
    // Rounding can reach 12, which must wrap to class 0. Pitch 71.95 gives class 11.95 and nearest
    // 12, so C; the cents use the unwrapped 12 and come out as -5, not as a value near 1200.
    r.nearestClass = static_cast<int> (nearest) % 12;
    r.cents = juce::roundToInt ((r.pitchClass - nearest) * 100.0f);
    r.inTune = std::abs (r.cents) <= 12;
    return r;
}

// Angles are in semitones, not radians. From 11.5 towards 0.5 the difference of -11 wraps to +1,
// so the needle moves on to 11.85 through the top instead of back round the dial.
float dialAngleStep (float angle, float pitchClass)
{
    if (angle < 0.0f)
        return pitchClass;
    float delta = pitchClass - angle;
    while (delta > 6.0f)
        delta -= 12.0f;
    while (delta < -6.0f)
        delta += 12.0f;
    // The added 12 keeps the sum from going negative, which matters because a negative angle means
    // unset and would make the next call jump.
    return std::fmod (delta * 0.35f + angle + 12.0f, 12.0f);
}

// Turns the latest 1024 input samples into 40 bars, then lays the filter curve, cutoff handles and
// hover readout over them. Painting also updates state: the smoothed bands, spectrumArea and the
// two handle areas are written here.
void VoiceSettingsComponent::paintSpectrum (juce::Graphics& g, RF area)
{
    auto& recorder = host.getInputRecorder();
    recorder.copyRecentSamples (spectrumScratch.data(), 1024);
    double windowSum = 0.0;
    for (int i = 0; i < 1024; ++i)
        windowSum += 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / 1023.0);
    // A Hann window fades both ends of the block to limit spectral leakage. It also lowers the
    // level, so its values are scaled to average 1; the factor is about 2.
    const double windowScale = 1024.0 / windowSum;
    for (int i = 0; i < 1024; ++i)
        spectrumScratch[static_cast<size_t> (i)] *= static_cast<float> (
            (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / 1023.0)) * windowScale);
    // The transform works in place in a buffer twice its size. The second half still holds values
    // from the last paint and is cleared, and afterwards the samples are replaced by magnitudes.
    std::fill (spectrumScratch.begin() + 1024, spectrumScratch.end(), 0.0f);
    spectrumFft.performFrequencyOnlyForwardTransform (spectrumScratch.data());

    const double sr = std::max (recorder.getSampleRate(), 8000.0);
    spectrumArea = area;
    const float bw = area.getWidth() / 40.0f;
    const auto accent = getTheme().getAccentColour();
    for (int j = 0; j < 40; ++j)
    {
        const auto bins = spectrumBandBins (j, sr);
        float peak = 0.0f;
        for (int b = bins[0]; b < bins[1]; ++b)
            peak = std::max (peak, spectrumScratch[static_cast<size_t> (b)]);
        // After this division a magnitude of 64 reads as 0 dB and 6.4 as -20 dB. Silence is
        // handled apart because the logarithm of zero is minus infinity.
        peak /= 64.0f;
        const float db = peak > 0.0f ? std::max (-70.0f, 20.0f * std::log10 (peak)) : -70.0f;
        auto& smooth = spectrumBandsDb[static_cast<size_t> (j)];
        // The bar shows this paint's level directly, while the smoothed one feeds the hover
        // readout so that its digits stay legible. A jump from -70 to -20 dB first reads -55.
        smooth += (db - smooth) * 0.3f;
        const float top = spectrumY (area, db);
        const float height = area.getBottom() - top;
        if (height > 0.6f)
        {
            g.setColour (j == hoveredBand ? juce::Colour (0xff4ade80) : accent.withAlpha (static_cast<juce::uint8> (0xbf)));
            g.fillRect (RF (area.getX() + j * bw + 0.5f, top, bw - 1.0f, height));
        }
    }

    const float hp = recorder.hpfHz.load(), lp = recorder.lpfHz.load();
    // A cutoff outside its range means that filter is off, which drops it from the curve and takes
    // away its handle. The upper limit for the high cut follows the sample rate: 21600 Hz at
    // 48000.
    const bool lowCut = hp >= 20.0f && hp <= 2000.0f;
    const bool highCut = lp >= 200.0f && lp <= 0.45f * static_cast<float> (sr);
    if (lowCut || highCut)
    {
        juce::Path curve;
        const int steps = static_cast<int> (area.getWidth());
        // One point per pixel column, with the frequency found by running the spectrumX mapping
        // backwards so the curve meets the handles.
        for (int k = 0; k <= steps; ++k)
        {
            const double f = 60.0 * std::pow (static_cast<double> (spectrumTopRatio), k / std::max (static_cast<double> (area.getWidth()), 1.0));
            // Filters in series multiply their gains, so one that is off contributes 1.
            const double gain = (lowCut ? filterMagnitude (hp, f, sr, true) : 1.0) * (highCut ? filterMagnitude (lp, f, sr, false) : 1.0);
            const float db = gain > 0.0 ? std::max (-70.0f, static_cast<float> (20.0 * std::log10 (gain))) : -70.0f;
            const juce::Point<float> pt (area.getX() + static_cast<float> (k), spectrumY (area, db));
            if (k == 0)
                curve.startNewSubPath (pt);
            else
                curve.lineTo (pt);
        }
        g.setColour (juce::Colour (0x73eab308));
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
    // Both areas are emptied on each paint and filled again only for active filters, so a filter
    // that was switched off leaves no old rectangle behind.
    lowCutHandleArea = highCutHandleArea = {};
    const auto handle = [&] (float cutoff, juce::Rectangle<int>& store) {
        const float xc = spectrumX (area, cutoff);
        // The stored area is sc (10) wide around a line only 1.5 px thick, and spans the full
        // height. A low cut under 60 Hz keeps its handle at the left edge.
        store = { static_cast<int> (xc) - sc (5.0f), static_cast<int> (area.getY()), sc (10.0f), static_cast<int> (area.getHeight()) };
        g.setColour (yellow);
        g.fillRect (RF (xc - 0.75f, area.getY(), 1.5f, area.getHeight()));
        g.fillRoundedRectangle (RF (xc - 3.0f, area.getY() + 1.0f, 6.0f, 6.0f), 1.5f);
    };
    if (lowCut)
        handle (hp, lowCutHandleArea);
    if (highCut)
        handle (lp, highCutHandleArea);

    if (hoveredBand >= 0 && hoveredBand < 40)
    {
        // The geometric mean is the band's middle on a logarithmic axis. Band 20, from about 917
        // to 1050 Hz, is labelled 981 Hz.
        const float fc = std::sqrt (bandEdge (static_cast<float> (hoveredBand)) * bandEdge (static_cast<float> (hoveredBand + 1)));
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1a)));
        g.fillRect (RF (area.getX() + hoveredBand * bw, area.getY(), bw, area.getHeight()));
        const auto text = (fc >= 1000.0f ? juce::String (fc / 1000.0f, 2) + " kHz" : juce::String (juce::roundToInt (fc)) + " Hz")
                          + "   " + juce::String (spectrumBandsDb[static_cast<size_t> (hoveredBand)], 1) + " dB";
        const auto font = makeSairaSemiBoldFont (10.0f);
        const float w = static_cast<float> (std::max (sc (96.0f), static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + sc (12.0f)));
        const float h = static_cast<float> (sc (15.0f));
        const float cx = area.getX() + (hoveredBand + 0.5f) * bw;
        // The box is centred on its band and pushed back inside at either end. If it is wider than
        // the view, the inner max keeps the upper limit from falling below the lower one and the
        // box starts at the left edge.
        const float x = juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - w), cx - w / 2.0f);
        const RF box (x, area.getY() + 2.0f, w, h);
        g.setColour (juce::Colour (0xe60a0d12));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x80)));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xeb)));
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }
}

// Draws one pixel column per trace sample, newest at the right, over a keyboard-like grid. The
// caller owns the centre and keeps it between paints, since it moves by at most one step per call.
void VoiceSettingsComponent::paintPitchLane (juce::Graphics& g, RF area, float span, float& centre, bool showNoteLabels,
                                             bool showCorrectedTrace, bool blankUnvoiced)
{
    // Two pixels are kept free for the left offset used below. The cap of 512 matches the scratch
    // buffer, whose first half takes the target trace and whose second half the output trace.
    const int n = std::min (static_cast<int> (area.getWidth()) - 2, 512);
    if (n < 4)
        return;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    auto& tracker = host.getVoiceTracker();
    // The head is loaded once, so all columns count back from the same point even if the tracker
    // moves on during the copy.
    const auto head = tracker.pitchTraceHead.load (std::memory_order_acquire);
    auto* raw = laneScratch.data();
    auto* outp = laneScratch.data() + 512;
    for (int i = 0; i < n; ++i)
    {
        // The last column reads slot head - 1. Unsigned wrap followed by the mask stays inside the
        // ring when head is smaller than n: head 3 with n 100 starts at slot kTraceSize - 97. This
        // works only while kTraceSize is a power of two.
        const auto slot = static_cast<size_t> ((head - static_cast<std::uint32_t> (n) + static_cast<std::uint32_t> (i)) & (VoiceTracker::kTraceSize - 1));
        raw[i] = tracker.traceTarget[slot].load();
        outp[i] = tracker.traceOutput[slot].load();
        laneNotes[static_cast<size_t> (i)] = tracker.traceNote[slot].load();
        // Trace notes are stored one higher than the note number, so 0 means no note. A negative
        // pitch marks a blank column in the code below.
        if (blankUnvoiced && laneNotes[static_cast<size_t> (i)] == 0)
            raw[i] = outp[i] = -1.0f;
    }
    // The newest column with a pitch steers the view. Without one the centre stays where it was,
    // so the lane does not drift during silence.
    for (int i = n - 1; i >= 0; --i)
        if (raw[i] >= 0.0f)
        {
            centre = laneCentreStep (centre, raw[i], span);
            break;
        }
    // An unset centre shows the lane around note 60 but is not stored, so the first real pitch
    // still makes the lane jump straight to it.
    const float c = centre < 0.0f ? 60.0f : centre;
    const float low = c - span / 2.0f;
    const float rh = area.getHeight() / span;
    const auto y = [&] (float p) { return area.getBottom() - (p - low) / span * area.getHeight(); };

    const auto mask = tracker.tuneScaleMask.load();
    const int root = tracker.tuneRoot.load();
    // Each row covers half a semitone either side of its note. Rounding outwards includes the
    // partly visible rows at the edges, which the clip region trims.
    for (int K = static_cast<int> (std::floor (low)); K <= static_cast<int> (std::ceil (low + span)); ++K)
    {
        if (K < 0 || K > 127)
            continue;
        const float top = y (K + 0.5f);
        const int pc = K % 12;
        const int degree = (((K - root) % 12) + 12) % 12;
        const bool scaleNote = inScale (K, root, mask);
        const RF row (area.getX(), top, area.getWidth(), rh);
        // Black keys get a dark layer first and the scale tint goes over it, so both facts stay
        // visible in one row.
        if (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10)
        {
            g.setColour (juce::Colour (0x30000000));
            g.fillRect (row);
        }
        g.setColour (juce::Colour (scaleNote ? (degree == 0 ? 0x1c22c55e : 0x0effffff) : 0x78000000));
        g.fillRect (row);
        g.setColour (juce::Colour (pc == 0 ? 0x55475569 : 0x28334155));
        g.fillRect (RF (area.getX(), std::floor (y (K - 0.5f)), area.getWidth(), 1.0f));
        // Labels need room: from a row height of 7 px only C is named, from 11 px the others too.
        // A 140 px lane spanning 14 semitones has 10 px rows and so names only C.
        if (showNoteLabels && rh >= 7.0f && (pc == 0 || rh >= 11.0f))
        {
            g.setFont (makeSairaRegularFont (std::min (rh - 1.0f, 10.0f)));
            g.setColour (juce::Colour (scaleNote ? (degree == 0 ? 0xff22c55e : 0xffb6c2d1) : 0xff3a4655));
            g.drawText (voiceNoteName (K), static_cast<int> (area.getX()) + 3, static_cast<int> (top), 32,
                        std::max (static_cast<int> (rh), 8), juce::Justification::centredLeft, true);
        }
    }

    // The pitch limits are moved by the octave and semitone shift before drawing: one octave up
    // and two semitones down gives +10. The half semitone added below puts the edges outside the
    // limit notes, so their own rows stay unshaded.
    const int t = 12 * tracker.octaveShift.load() + tracker.semitoneShift.load();
    const float yh = y (tracker.pitchRangeHigh.load() + static_cast<float> (t) + 0.5f);
    const float yl = y (tracker.pitchRangeLow.load() + static_cast<float> (t) - 0.5f);
    g.setColour (juce::Colour (0x50250a10));
    // Shading covers what lies above the upper and below the lower limit. Clamping to the lane
    // handles a limit that is out of view, in which case the whole lane is shaded.
    if (yh > area.getY())
        g.fillRect (area.withBottom (std::min (yh, area.getBottom())));
    if (yl < area.getBottom())
        g.fillRect (area.withTop (std::max (yl, area.getY())));
    g.setColour (juce::Colour (0x70ef4444));
    for (const float edge : { yh, yl })
        if (edge >= area.getY() && edge <= area.getBottom())
            g.fillRect (RF (area.getX(), std::floor (edge), area.getWidth(), 1.0f));

    // The sign tells the side: above zero points up at the top of the lane, below zero points down
    // at the bottom.
    if (const int warning = tracker.rangeWarning.load(); warning != 0)
    {
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.setColour (juce::Colour (0xffef4444));
        const float ty = warning > 0 ? area.getY() + 2.0f : area.getBottom() - 13.0f;
        g.drawText (juce::String ("RANGE ") + juce::String::charToString (warning > 0 ? 0x25b4 : 0x25be),
                    RF (area.getRight() - 60.0f, ty, 56.0f, 11.0f), juce::Justification::centredRight, true);
    }

    const bool notesOnly = tracker.bendPolicy.load() == 1;
    const auto accent = getTheme().getAccentColour();
    if (notesOnly)
    {
        int a = 0;
        // Equal neighbouring notes merge into one block. Stored values 61, 61, 61, 0, 0 give a
        // block for note 60 that is 3 px wide, and the run of zeros becomes note -1 and is
        // skipped.
        while (a < n)
        {
            int e = a + 1;
            while (e < n && laneNotes[static_cast<size_t> (e)] == laneNotes[static_cast<size_t> (a)])
                ++e;
            const int note = laneNotes[static_cast<size_t> (a)] - 1;
            if (note >= 0)
            {
                const RF block (area.getX() + 2.0f + a, y (note + 0.5f), static_cast<float> (e - a), rh);
                g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x4c)));
                g.fillRect (block);
                g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xd9)));
                g.drawRect (block, 1.0f);
            }
            a = e;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        // A column without a target pitch draws nothing, not even its output value.
        if (raw[i] < 0.0f)
            continue;
        const float x = area.getX() + 2.0f + i;
        g.setColour (juce::Colour (notesOnly ? 0x4094a3b8 : 0x9994a3b8));
        g.fillRect (RF (x, y (raw[i]) - 1.0f, 1.0f, 2.0f));
        if (showCorrectedTrace && outp[i] >= 0.0f)
        {
            g.setColour (notesOnly ? accent.withAlpha (static_cast<juce::uint8> (0x59)) : accent);
            g.fillRect (RF (x, y (outp[i]) - 1.0f, 1.0f, 2.0f));
        }
    }
}

// Draws the twelve pitch classes as a ring with C at the top, going clockwise, and a needle that
// eases towards the sung pitch by one step per paint.
void VoiceSettingsComponent::paintPitchDial (juce::Graphics& g, RF area)
{
    const float R = std::min (area.getWidth(), area.getHeight()) / 2.0f - 2.0f;
    if (R < 12.0f)
        return;
    const float Ri = 0.62f * R, Rl = (R + Ri) / 2.0f;
    const float cx = area.getCentreX(), cy = area.getCentreY();
    auto& tracker = host.getVoiceTracker();
    const auto mask = tracker.tuneScaleMask.load();
    const int root = tracker.tuneRoot.load();
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // A sector runs along the outer arc and back along the inner one, which is why the second arc
    // has its angles swapped. JUCE measures these angles clockwise from the top, and the half step
    // centres sector k on its note.
    const auto sector = [&] (int k) {
        juce::Path p;
        const float a0 = (k - 0.5f) / 12.0f * juce::MathConstants<float>::twoPi;
        const float a1 = (k + 0.5f) / 12.0f * juce::MathConstants<float>::twoPi;
        p.addCentredArc (cx, cy, R, R, 0.0f, a0, a1, true);
        p.addCentredArc (cx, cy, Ri, Ri, 0.0f, a1, a0, false);
        p.closeSubPath();
        return p;
    };
    for (int k = 0; k < 12; ++k)
    {
        const bool scaleNote = inScale (k, root, mask);
        g.setColour (juce::Colour (scaleNote ? 0xff1c2430 : 0xff12151c));
        g.fillPath (sector (k));
        const float th = k / 12.0f * juce::MathConstants<float>::twoPi;
        g.setFont (makeSairaSemiBoldFont (scaleNote ? 9.0f : 8.0f));
        g.setColour (juce::Colour (scaleNote ? 0xffa0aec0 : 0xff555568));
        g.drawText (names[k], RF (cx + Rl * std::sin (th) - 9.0f, cy - Rl * std::cos (th) - 5.5f, 18.0f, 11.0f),
                    juce::Justification::centred, false);
    }

    const float out = tracker.outputPitchOut.load();
    // The output pitch has priority and the target fills in when there is none.
    const float u = out > 0.0f ? out : tracker.targetPitchOut.load();
    // Written as a negation so that a NaN also counts as no pitch. Unsetting the angle makes the
    // needle jump to the next pitch instead of sweeping over from an old one.
    if (! (u > 0.0f))
    {
        dialAngle = -1.0f;
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.setColour (dimTextColour());
        g.drawText ("--", area, juce::Justification::centred, false);
        return;
    }
    const auto reading = pitchDialReading (u);
    // Only the needle is smoothed. The lit sector, note name and cents follow the reading at once,
    // so they can be ahead of the needle for a few paints.
    dialAngle = dialAngleStep (dialAngle, reading.pitchClass);
    const auto accent = getTheme().getAccentColour();
    g.setColour (accent.withAlpha (reading.inTune ? 0.3f : 0.14f));
    g.fillPath (sector (reading.nearestClass));
    const auto needle = reading.inTune ? juce::Colour (0xff22c55e) : yellow;
    const float th = dialAngle / 12.0f * juce::MathConstants<float>::twoPi;
    g.setColour (needle);
    // The needle crosses just the ring, from 2 px inside it to 1 px outside, which leaves the
    // middle free for the note name and cents.
    g.drawLine (cx + (Ri - 2.0f) * std::sin (th), cy - (Ri - 2.0f) * std::cos (th), cx + (R + 1.0f) * std::sin (th),
                cy - (R + 1.0f) * std::cos (th), 2.0f);
    g.setFont (makeSairaSemiBoldFont (15.0f));
    g.setColour (juce::Colours::white);
    g.drawText (names[reading.nearestClass], RF (area.getX(), area.getY() + (area.getHeight() - 17.0f) / 2.0f, area.getWidth(), 17.0f),
                juce::Justification::centred, false);
    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.setColour (needle);
    // Only positive values need a sign added, since negative numbers carry their own and zero
    // shows none.
    g.drawText ((reading.cents > 0 ? "+" : "") + juce::String (reading.cents) + "c",
                RF (area.getX(), area.getY() + (area.getHeight() - 15.0f) / 2.0f + 14.0f, area.getWidth(), 15.0f),
                juce::Justification::centred, false);
}

} // namespace tq
