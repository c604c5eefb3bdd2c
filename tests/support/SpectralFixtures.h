#pragma once

// Synthetic spectral analyses for the scan image tests: a level matrix set cell by cell and
// peak tracks given per column, placed on the beat timeline.

#include "analysis/SpectralTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tq::test
{

struct SyntheticAnalysis
{
    int frames = 16;
    double startBeat = 0.0, columnBeats = 0.25;
    int generation = 1;
    std::vector<float> levels;  // frames x rows, zero unless set
    std::vector<float> frameLevel, framePeakMax;
    std::vector<std::vector<SpectralPeak>> peaks;  // per column

    explicit SyntheticAnalysis (int f = 16) : frames (f)
    {
        levels.assign (static_cast<size_t> (frames) * kSpectralRows, 0.0f);
        frameLevel.assign (static_cast<size_t> (frames), 1.0f);
        peaks.resize (static_cast<size_t> (frames));
    }

    float& level (int frame, int row) { return levels[static_cast<size_t> (frame) * kSpectralRows + static_cast<size_t> (row)]; }

    // One peak per column at pitch(frame).
    SyntheticAnalysis& track (const std::function<float (int)>& pitch, float lvl = 1.0f, float confidence = 1.0f)
    {
        for (int f = 0; f < frames; ++f)
            peaks[static_cast<size_t> (f)].push_back ({ pitch (f), lvl, confidence });
        return *this;
    }

    std::shared_ptr<const SpectralAnalysisSnapshot> build() const
    {
        auto s = std::make_shared<SpectralAnalysisSnapshot>();
        s->levels = levels;
        s->frameLevel = frameLevel;
        s->framePeakMax = framePeakMax;
        s->frames = frames;
        s->rows = kSpectralRows;
        s->startBeat = startBeat;
        s->columnBeats = columnBeats;
        s->endBeat = startBeat + columnBeats * frames;
        s->audioStartBeat = s->startBeat;
        s->audioEndBeat = s->endBeat;
        s->generation = generation;
        s->peakIndex.push_back (0);
        for (auto column : peaks)
        {
            std::sort (column.begin(), column.end(), [] (const auto& a, const auto& b) { return a.pitch < b.pitch; });
            s->peaks.insert (s->peaks.end(), column.begin(), column.end());
            s->peakIndex.push_back (static_cast<int> (s->peaks.size()));
        }
        return s;
    }
};

inline juce::uint8 alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

// The rows of column x whose pixels are not blank.
inline std::vector<int> drawnRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (alphaAt (image, x, y) > 0)
            rows.push_back (y);
    return rows;
}

} // namespace tq::test
