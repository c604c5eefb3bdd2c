// The sampler panel's waveform view: peaks, play and loop markers, the crossfade zone and
// handle, the root badge, and zoom, scroll and marker drags.

#include "instruments/panels/BuiltInSamplerPanel.h"
#include "instruments/panels/PanelDisplay.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

namespace
{
juce::Font font(float size) { return makeScaledPanelFont(makeJuraSemiBoldFont(size)); }
}  // namespace

int BuiltInSamplerPanel::visibleLength(const SampleRecord& r) const
{
    // A viewEnd below 1 stands for the end of the sample, so viewStart = viewEnd = 0 shows all of
    // it.
    return (viewEnd >= 1 ? viewEnd : r.frameCount) - viewStart;
}

int BuiltInSamplerPanel::frameAt(float x, const SampleRecord& r) const
{
    const int L = visibleLength(r);
    // Computed in 64 bits because a pointer dragged far outside the view could exceed int before
    // the clamp. With viewStart 1000, 4000 visible frames and a width of 400, a point 100 in from
    // the left is frame 2000. The clamp admits frameCount itself, one past the last frame, so that
    // an end marker can sit there.
    const auto f = std::int64_t(viewStart) + std::int64_t(double(L) * (x - waveArea.getX()) / waveArea.getWidth());
    return int(std::clamp<std::int64_t>(f, 0, r.frameCount));
}

void BuiltInSamplerPanel::PeakSummary::build(const float* samples, int count)
{
    // Only the pointer is kept, not a copy, so the samples must outlive the summary's use. Pointer
    // and count together also identify which sample the summary describes.
    data = samples;
    frames = count;
    // Rounded up so that a shorter last block gets an entry too; the inner loop's end stops it at
    // count.
    const int blocks = (count + summaryBlock - 1) / summaryBlock;
    lo.assign(size_t(blocks), 0.0f);
    hi.assign(size_t(blocks), 0.0f);
    for (int b = 0; b < blocks; ++b)
    {
        float a = samples[b * summaryBlock], z = a;
        for (int j = b * summaryBlock + 1, end = std::min(count, (b + 1) * summaryBlock); j < end; ++j)
        {
            a = std::min(a, samples[j]);
            z = std::max(z, samples[j]);
        }
        lo[size_t(b)] = a;
        hi[size_t(b)] = z;
    }
}

// Reads single samples up to a block boundary, then whole blocks from the summary, then the
// remaining samples. If summaryBlock were 64, frames 100 to 300 would take 100..127 singly, blocks
// 2 and 3, then 256..299 singly. Both extremes start at 0, so outLo is never above the centre line
// and outHi never below it.
void BuiltInSamplerPanel::PeakSummary::range(int first, int last, float& outLo, float& outHi) const
{
    float a = 0.0f, z = 0.0f;
    int j = first;
    for (; j < last && j % summaryBlock != 0; ++j)
        a = std::min(a, data[j]), z = std::max(z, data[j]);
    // Only blocks that end by last are taken, so no summary entry can bring in a peak from outside
    // the range.
    for (; j + summaryBlock <= last; j += summaryBlock)
        a = std::min(a, lo[size_t(j / summaryBlock)]), z = std::max(z, hi[size_t(j / summaryBlock)]);
    for (; j < last; ++j)
        a = std::min(a, data[j]), z = std::max(z, data[j]);
    outLo = a;
    outHi = z;
}

void BuiltInSamplerPanel::scanPeaks(const SampleRecord& r, int start, int L, int columns, float w,
                                    std::vector<float>& lo, std::vector<float>& hi, const PeakSummary* summary)
{
    // A summary of another sample would give wrong peaks, so it must match in address and length.
    // Otherwise the samples are scanned directly, with the same result.
    const bool useSummary = summary != nullptr && summary->data == r.left && summary->frames == r.frameCount;
    lo.assign(size_t(std::max(columns, 0)), 0.0f);
    hi.assign(size_t(std::max(columns, 0)), 0.0f);
    const int N = r.frameCount;
    // At least one frame per column: when zoomed in so far that there are fewer frames than
    // columns, neighbouring columns repeat a frame.
    const int k = std::max(1, L / std::max(columns, 1));
    for (int i = 0; i < columns; ++i)
    {
        // The clamp needs N to be at least 1, because its upper bound must not fall below 0.
        const int first = std::clamp(int(double(i) / w * L) + start, 0, N - 1);
        const int last = std::min(first + k, N);
        float a = 0.0f, b = 0.0f;
        if (useSummary)
            summary->range(first, last, a, b);
        else
            for (int j = first; j < last; ++j)
            {
                a = std::min(a, r.left[j]);
                b = std::max(b, r.left[j]);
            }
        lo[size_t(i)] = a;
        hi[size_t(i)] = b;
    }
}

void BuiltInSamplerPanel::drawWaveform(juce::Graphics& g, float x0, float y0, float w, float h, const SampleRecord& r)
{
    const int N = r.frameCount;
    const int L = visibleLength(r);
    if (L < 1)
        return;
    const auto accent = getTheme().getAccentColour();
    // Not limited to the view: a frame scrolled out of sight maps left of x0 or right of x0 + w,
    // which is why the markers below are tested before drawing.
    auto xOf = [&](double frame) { return x0 + float((frame - viewStart) / L) * w; };
    const int columns = int(w);
    // Scanning the whole sample is costly, so it happens only when the sample changes, not on each
    // repaint or zoom.
    if (summary.data != r.left || summary.frames != N)
        summary.build(r.left, N);
    scanPeaks(r, viewStart, L, columns, w, peakLo, peakHi, &summary);
    const float cy = y0 + h / 2;
    juce::Path upper, lower;
    // Both outlines start and end on the centre line, so closing them fills the area between the
    // wave and that line.
    upper.startNewSubPath(x0, cy);
    lower.startNewSubPath(x0, cy);
    for (int i = 0; i < columns; ++i)
    {
        // A full-scale peak reaches 45% of the height from the centre, which leaves a 5% margin at
        // the edge.
        upper.lineTo(x0 + float(i), cy - h * peakHi[size_t(i)] * 0.45f);
        lower.lineTo(x0 + float(i), cy - h * peakLo[size_t(i)] * 0.45f);
    }
    upper.lineTo(x0 + w, cy);
    lower.lineTo(x0 + w, cy);
    upper.closeSubPath();
    lower.closeSubPath();
    g.setColour(accent.withAlpha(juce::uint8(0x40)));
    g.fillPath(upper);
    g.fillPath(lower);
    g.setColour(accent.withAlpha(juce::uint8(0xb2)));
    g.strokePath(upper, juce::PathStrokeType(1.0f));
    g.strokePath(lower, juce::PathStrokeType(1.0f));
    g.setColour(accent.withAlpha(juce::uint8(0x26)));
    g.drawLine(x0, cy, x0 + w, cy, 0.5f);

    // A playEnd below 1 means the sample plays to its last frame.
    const float xs = xOf(r.playStart), xe = xOf(r.playEnd >= 1 ? r.playEnd : N);
    g.setColour(juce::Colour(0xaa000000));
    if (xs > x0)
        g.fillRect(x0, y0, xs - x0, h);
    if (xe < x0 + w)
        g.fillRect(xe, y0, x0 + w - xe, h);
    auto visible = [&](float x) { return x >= x0 && x <= x0 + w; };
    auto marker = [&](float x, juce::Colour c, float dir, int box) {
        g.setColour(c);
        g.drawLine(x, y0, x, y0 + h, 2.0f);
        juce::Path t;
        t.addTriangle(x, y0, x + 6 * dir, y0, x, y0 + 8);
        g.fillPath(t);
        // Drawing also records the grab area, 10 wide around a 2-wide line, so it follows zoom and
        // scroll.
        markerBoxes[box] = { x - 5, y0, 10, h };
    };
    if (visible(xs))
        marker(xs, juce::Colour(0xff22c55e), 1.0f, 0);
    if (visible(xe))
        marker(xe, juce::Colour(0xffef4444), -1.0f, 1);

    if (r.loopMode != 0)
    {
        const juce::Colour blue(0xff38bdf8);
        const float xl = xOf(r.loopStart), xr = xOf(r.loopEnd);
        // The loop's tint is clipped to the view; a loop wholly outside it gives a >= b and draws
        // nothing.
        const float a = std::max(xl, x0), b = std::min(xr, x0 + w);
        if (a < b)
        {
            g.setColour(blue.withAlpha(0.08f));
            g.fillRect(a, y0, b - a, h);
        }
        g.setFont(font(7.0f));
        if (visible(xl))
        {
            g.setColour(blue);
            g.drawLine(xl, y0, xl, y0 + h, 1.5f);
            g.drawText("L", juce::Rectangle<int>(int(xl + 1), int(y0 + h - 10), 8, 10), juce::Justification::centredLeft,
                       false);
            markerBoxes[2] = { xl - 5, y0, 10, h };
        }
        const bool endVisible = visible(xr);
        if (endVisible)
        {
            g.setColour(blue);
            g.drawLine(xr, y0, xr, y0 + h, 1.5f);
            g.drawText("L", juce::Rectangle<int>(int(xr - 9), int(y0 + h - 10), 8, 10), juce::Justification::centredRight,
                       false);
            markerBoxes[3] = { xr - 5, y0, 10, h };
        }
        const int X = r.crossfadeLength;
        if (X >= 1)
        {
            // The crossfade covers the last X frames before the loop end, so its zone grows
            // leftwards from there.
            const float a2 = std::max(xOf(r.loopEnd - X), x0);
            if (b > a2)
            {
                g.setGradientFill(juce::ColourGradient(blue.withAlpha(0.0f), a2, 0, blue.withAlpha(0.2f), b, 0, false));
                g.fillRect(a2, y0, b - a2, h);
                g.setColour(blue.withAlpha(0.15f));
                for (float p = a2; p < b; p += 6.0f)
                    g.drawLine(p, y0 + h, std::min(p + 0.3f * h, b), y0, 0.5f);
                g.setColour(juce::Colour(0xcc38bdf8));
                g.drawText(juce::String(X) + " xf", juce::Rectangle<int>(int(a2), int(y0 + 1), int(b - a2), 10),
                           juce::Justification::centred, false);
            }
        }
        else if (r.loopMode == 1 && r.crossfadeRequest >= 1 && endVisible)
        {
            // Reached when a crossfade was requested but its length came out as zero; the hint
            // tells the user how to make room for it.
            g.setColour(blue.withAlpha(0.7f));
            g.drawText("xf: move loop start right", juce::Rectangle<int>(int(xr - 120), int(y0 + 1), 116, 10),
                       juce::Justification::centredRight, false);
        }
        if (endVisible)
        {
            // The handle lies entirely inside the loop end's grab area in box 3, so a hit test has
            // to try box 4 first to reach it.
            const juce::Rectangle<float> handle(xr - 4, y0 + h - 10, 8, 8);
            g.setColour(juce::Colour(0xfff59e0b));
            g.fillRoundedRectangle(handle, 2.0f);
            g.setColour(juce::Colour(0xfffbbf24));
            g.drawRoundedRectangle(handle, 2.0f, 1.0f);
            markerBoxes[4] = handle;
        }
    }

    const auto badgeFont = font(9.0f);
    const auto text = "Root: " + noteName(r.rootNote);
    const float bw = std::max(badgeFont.getStringWidthFloat(text) + 10, 50.0f);
    const juce::Rectangle<float> badge(x0 + 4, y0 + h - 18, bw, 14);
    g.setColour(juce::Colour(0xcc000000));
    g.fillRoundedRectangle(badge, 3.0f);
    g.setColour(accent);
    g.setFont(badgeFont);
    g.drawText(text, badge.toNearestInt(), juce::Justification::centred, false);
}

void BuiltInSamplerPanel::zoom(float x, float deltaY)
{
    const auto* r = sampler->getCurrent();
    if (r == nullptr || r->frameCount < 1)
        return;
    const int N = r->frameCount;
    const int L = visibleLength(*r);
    // The factors 0.8 and 1.25 undo each other: 1000 frames become 800 and then 1000 again.
    int n = deltaY > 0 ? int(L * 0.8) : int(L * 1.25);
    // A sample shorter than 256 frames still gets n = 256. The range then reaches N with a start
    // of 0 or less, and the reset below shows the whole sample.
    n = n < 256 ? 256 : std::min(n, N);
    const double rel = (x - waveArea.getX()) / waveArea.getWidth();
    // Keeps the frame under the pointer in place. With 10000 frames visible from 0, the pointer in
    // the middle and n = 8000, the view starts at 1000 and frame 5000 stays in the middle.
    int start = viewStart + int(L * rel) - int(n * rel);
    start = start < 0 ? 0 : std::min(start, N - n);
    viewStart = start;
    viewEnd = start + n;
    if (viewEnd >= N && viewStart <= 0)
        viewStart = viewEnd = 0;
    repaint();
}

void BuiltInSamplerPanel::scroll(float x)
{
    const auto* r = sampler->getCurrent();
    if (r == nullptr || r->frameCount < 1)
        return;
    const int N = r->frameCount;
    const int L = visibleLength(*r);
    // Measured from the drag's stored start rather than the last position, so rounding does not
    // add up. Dragging 50 to the left in a 400 wide view of 4000 frames moves the view 500 frames
    // on.
    int start = int((scrollStartX - x) / waveArea.getWidth() * L) + scrollViewStart;
    start = start < 0 ? 0 : std::min(start, N - L);
    viewStart = start;
    viewEnd = start + L;
    repaint();
}

void BuiltInSamplerPanel::dragMarker(float x, bool snap)
{
    const auto* r = sampler->getCurrent();
    if (r == nullptr || r->frameCount < 1)
        return;
    const int N = r->frameCount;
    const int q = frameAt(x, *r);
    const int p = snap ? r->nearestZeroCrossing(q) : q;
    // The drag number is the marker's box index plus one: play start, play end, loop start, loop
    // end, crossfade handle.
    switch (markerDrag)
    {
        case 1: sampler->setPlayRange(p, r->playEnd >= 1 ? r->playEnd : N); break;
        case 2: sampler->setPlayRange(r->playStart, p); break;
        case 3: sampler->setLoopRange(p, r->loopEnd); break;
        case 4: sampler->setLoopRange(r->loopStart, p); break;
        // Uses the unsnapped frame, since this sets a length and not a cut point. A pointer right
        // of the loop end gives 0.
        case 5: sampler->setLoopCrossfade(std::max(r->loopEnd - q, 0)); break;
        default: break;
    }
    repaint();
}

}  // namespace tq
