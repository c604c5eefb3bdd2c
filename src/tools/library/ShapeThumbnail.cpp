/*
 * Draws a curve as a small transparent image by sampling it evenly, joining the samples into one
 * path and stroking that path once.
 */
#include "tools/library/ShapeThumbnail.h"

#include "app/Theme.h"
#include "model/CurveEval.h"

namespace tq
{

juce::Image renderShapeThumbnail (const CCPointList& points, bool range01)
{
    juce::Image image (juce::Image::ARGB, 56, 22, true);
    juce::Path path;
    for (int i = 0; i <= 48; ++i)
    {
        const double x = i / 48.0;
        double y = evaluatePointCurveClamped (points, x);
        // Maps 0..1 to -1..1, so 0.5 lands on the middle line.
        if (range01)
            y = 2.0 * y - 1.0;
        const auto px = static_cast<float> (52.0 * x + 2.0);
        // Pixel rows grow downwards, hence the subtraction: 1 lands on row 2, 0 on row 11 and -1
        // on row 20, which leaves room for the stroke's width.
        const auto py = static_cast<float> (11.0 - 9.0 * juce::jlimit (-1.0, 1.0, y));
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
    juce::Graphics g (image);
    g.setColour (getTheme().getAccentColour());
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}

} // namespace tq
