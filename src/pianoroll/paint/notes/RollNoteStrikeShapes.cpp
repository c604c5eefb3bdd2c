/*
 * Works out how finely a struck note is captured, which pixels of that capture form its edge, and
 * how strong and large both appear at a given moment. The functions keep no state between calls:
 * the resolution comes before the snapshot is made, the outline is cut from the finished snapshot,
 * and the look and glow colour are worked out again while painting.
 */
#include "pianoroll/paint/notes/RollNoteStrikes.h"

#include <algorithm>
#include <cmath>

namespace tq
{

double noteStrikeResolution (int noteCount, int w, int h, float contextScale)
{
    if (noteCount <= 0 || w <= 0 || h <= 0)
        return 0.0;
    // The notes share 8 million pixels, with at most 4 million for one. With 64 notes each gets
    // 125000, so a 400 x 100 area gives sqrt (3.125), about 1.77 pixels per roll pixel unless q is
    // lower.
    const double budget = std::min (8000000.0 / noteCount, 4000000.0);
    const double q = std::clamp (static_cast<double> (std::isfinite (contextScale) ? contextScale : 1.0f), 1.0, 3.0);
    return std::min (std::sqrt (budget / (static_cast<double> (w) * h)), q);
}

juce::Image noteStrikeOutline (const juce::Image& snapshot, int d)
{
    const int w = snapshot.getWidth(), h = snapshot.getHeight();
    // Cleared to transparent, as the loop below writes edge pixels only; at least 1 x 1, so an
    // empty snapshot still gives a valid image.
    juce::Image out (juce::Image::ARGB, std::max (1, w), std::max (1, h), true, juce::SoftwareImageType());
    if (w <= 0 || h <= 0)
        return out;
    d = std::max (1, d);

    std::vector<char> inside (static_cast<size_t> (w) * static_cast<size_t> (h));
    {
        const bool argb = snapshot.getFormat() == juce::Image::ARGB;
        const juce::Image::BitmapData src (snapshot, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto alpha = argb ? reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x, y))->getAlpha()
                                        : src.getPixelColour (x, y).getAlpha();
                inside[static_cast<size_t> (y * w + x)] = alpha >= 128 ? 1 : 0;
            }
    }
    const auto in = [&] (int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && inside[static_cast<size_t> (y * w + x)] != 0; };

    const juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    const juce::PixelARGB white (255, 255, 255, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (! in (x, y))
                continue;
            bool edge = false;
            for (int l = 1; l <= d && ! edge; ++l)
                edge = ! in (x - l, y) || ! in (x + l, y) || ! in (x, y - l) || ! in (x, y + l);
            if (edge)
                *reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y)) = white;
        }
    return out;
}

NoteStrikeLook noteStrikeLookAt (double elapsedMs, float intensity)
{
    NoteStrikeLook look;
    const double f = std::clamp (elapsedMs / kNoteStrikeMs, 0.0, 1.0);
    // The pop reaches its full 1.05 at 40 % of the time, 96 ms, and holds. At 120 ms with
    // intensity 1: opacity 0.125, glow scale 1.095, glow alpha 0.225. A negative elapsed time
    // clamps to f = 0, so a strike still waiting for its start shows the snapshot at full
    // intensity and unscaled, without glow.
    const double g = std::sin (std::min (f / 0.4, 1.0) * juce::MathConstants<double>::halfPi);
    const double hRest = 1.0 - f;
    look.opacity = static_cast<float> (intensity * hRest * hRest * hRest);
    look.popScale = static_cast<float> (1.0 + 0.05 * g);
    look.glowScale = static_cast<float> (1.02 + 0.1 * (1.0 - hRest * hRest));
    look.glowAlpha = elapsedMs >= 0.0 ? static_cast<float> (intensity * 0.9 * hRest * hRest) : 0.0f;
    return look;
}

juce::Colour noteStrikeGlowColour (juce::Colour accent)
{
    if (accent.getPerceivedBrightness() >= 0.6f)
        return accent;
    // Each channel moves a third of the way to white: 0 becomes 85, 255 stays.
    const auto lift = [] (juce::uint8 c) { return static_cast<juce::uint8> (juce::roundToInt (255.0 - (255.0 - c) * 2.0 / 3.0)); };
    return juce::Colour (lift (accent.getRed()), lift (accent.getGreen()), lift (accent.getBlue()), accent.getAlpha());
}

} // namespace tq
