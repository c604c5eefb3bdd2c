// The analyzer's image side: its look (palette, gradient stops, level mapping), the settings
// record the render jobs copy, and the full-layer and viewport image requests.

#include "processor/scan/SpectralAnalyzer.h"

#include "app/Theme.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Forwards the scan's load, publish, clear and stop events to the render worker. It holds a plain
// reference to the analyzer that creates it, so it must not be used after that analyzer is gone.
class SpectralAnalyzer::ImageSide : public ScanImageSeam
{
public:
    ImageSide (SpectralAnalyzer& a) : analyzer (a) {}

    void loadStarted (SpectralAnalyzer& a) override { a.syncColourSettings(); }

    // Takes the look as last synced and does not read the live fields; loadStarted refreshes that
    // copy beforehand.
    void analysisPublished (SpectralAnalyzer& a, std::shared_ptr<const SpectralAnalysisSnapshot> snap) override
    {
        a.renderWorker->submitColourJob (std::move (snap), a.takeColourRequest());
    }

    void clearViewport() override
    {
        const std::lock_guard<std::recursive_mutex> lock (analyzer.publishLock);
        analyzer.renderWorker->clearViewport();
        // Forgetting the last view makes the next request count as changed. Without this, the same
        // view asked for again would be compared with a picture that has just been cleared.
        analyzer.lastViewSet = false;
        analyzer.viewportResubmissions = 0;
    }

    void stop() override { analyzer.renderWorker->cancelAll(); }

private:
    SpectralAnalyzer& analyzer;
};

SpectralAnalyzer::SpectralAnalyzer()
    : renderWorker (std::make_unique<SpectralRenderWorker>())
{
    // The callback captures a bare this, so the worker must not call it once the analyzer is
    // destroyed.
    renderWorker->publishedCallback = [this] { callListener(); };
    imageSeam = std::make_unique<ImageSide> (*this);
}

// ---- colour settings --------------------------------------------------------------------------

void SpectralAnalyzer::syncColourSettings()
{
    SpectralColourSettings s;
    s.useLevelCurve = useLevelCurve;
    s.levelCurve = levelCurve.points;
    s.floorDb = floorDb;
    s.brightness = brightness;
    s.lineWidth = lineWidth;
    s.knee = knee;
    s.noiseSuppression = noiseSuppression;
    s.octaveShift = octaveShift;
    s.wholeLayerReference = wholeLayerReference;
    s.ridgeSmoothing = ridgeSmoothing;
    s.palette = effectivePalette;
    s.stops = normalisedStops;
    s.colourTable = colourTable;
    // The accent colour is resolved here, so that a render job carries it and need not ask the
    // theme.
    s.customColour = getTheme().getAccentColour().getARGB();
    // Generation 0 is a placeholder; takeColourRequest stamps the real number on the copy it hands
    // out.
    s.settingsGeneration = 0;
    const std::lock_guard<std::mutex> lock (colourLock);
    colourSettings = std::move (s);
}

// Each request gets a higher generation, full-layer jobs included. That is how
// requestViewportImage notices a new look: if the viewport was last sent with 5 and a look change
// then took 6, 6 <= 5 fails and the view is sent again.
SpectralColourSettings SpectralAnalyzer::takeColourRequest()
{
    const std::lock_guard<std::mutex> lock (colourLock);
    auto request = colourSettings;
    request.settingsGeneration = ++settingsCounter;
    return request;
}

// The sync comes first because takeColourRequest copies the synced record. With no analysis yet,
// the copy is still refreshed for the job that follows publication.
void SpectralAnalyzer::rebuildColourSnapshot()
{
    syncColourSettings();
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    if (snapshot != nullptr)
        renderWorker->submitColourJob (snapshot, takeColourRequest());
}

// ---- palette and gradient ---------------------------------------------------------------------

void SpectralAnalyzer::setPalette (int index)
{
    palette = juce::jlimit (0, kSpectralPalettes - 1, index);
    customGradient = false;
    effectivePalette = palette;
    // Clears just the derived stops and table. gradientStops stays as it is, so a custom gradient
    // can be switched on again with its stops intact.
    normalisedStops.clear();
    colourTable = {};
    rebuildColourSnapshot();
}

void SpectralAnalyzer::setGradientFromPalette (bool on)
{
    if (! on)
    {
        setPalette (palette);
        return;
    }
    // Seeds the stops with the palette's colours at their own positions, so the custom gradient
    // starts close to what was on screen. stopsSeeded keeps a later switch-on from overwriting
    // edited colours.
    if (! customGradient && ! stopsSeeded)
    {
        for (auto& stop : gradientStops)
            stop.c = static_cast<std::int32_t> (paletteColour (palette, stop.p, 1.0f).getARGB());
        stopsSeeded = true;
    }
    customGradient = true;
    applyCustomGradient();
}

void SpectralAnalyzer::applyCustomGradient()
{
    colourTable = buildGradientTable (gradientStops);
    // A negative palette tells SpectralColourLookup to read the colour table instead of a palette.
    effectivePalette = -1;
    normalisedStops = normaliseGradientStops (gradientStops);
    rebuildColourSnapshot();
}

int SpectralAnalyzer::addGradientStop (float position)
{
    if (gradientStops.size() >= static_cast<size_t> (kMaxScanGradientStops))
        return -1;
    // Keeps a new stop off the exact ends, where the first and last stops are pinned.
    const float p = juce::jlimit (0.01f, 0.99f, position);
    // The new stop takes the colour the active gradient already has at that place. With the table
    // in use, p = 0.25 gives 255.75, rounded to entry 256.
    const auto colour = effectivePalette == -1
                            ? colourTable[static_cast<size_t> (juce::jlimit (0, kGradientTableSize - 1,
                                                                             static_cast<int> (std::lround (p * 1023.0f))))]
                            : paletteColour (palette, p, 1.0f).getARGB();
    gradientStops.push_back ({ p, static_cast<std::int32_t> (colour) });
    std::stable_sort (gradientStops.begin(), gradientStops.end(),
                      [] (const auto& a, const auto& b) { return a.p < b.p; });
    // Comparing floats for equality works because p was stored unchanged. The stable sort puts the
    // new stop behind older ones at the same position, so the last match is the new one.
    int index = -1;
    for (size_t i = 0; i < gradientStops.size(); ++i)
        if (gradientStops[i].p == p)
            index = static_cast<int> (i);
    if (customGradient)
        applyCustomGradient();
    return index;
}

// The end stops stay pinned at 0 and 1 whatever position is asked for. Inner stops cannot pass a
// neighbour, so the order holds without sorting and the caller's index still names the same stop.
void SpectralAnalyzer::moveGradientStop (int index, float position)
{
    const int count = getGradientStopCount();
    if (index < 0 || index >= count)
        return;
    auto& stop = gradientStops[static_cast<size_t> (index)];
    if (index == 0)
        stop.p = 0.0f;
    else if (index == count - 1)
        stop.p = 1.0f;
    else
    {
        float lo = gradientStops[static_cast<size_t> (index - 1)].p + 0.01f;
        float hi = gradientStops[static_cast<size_t> (index + 1)].p - 0.01f;
        // Neighbours less than 0.02 apart give crossed limits, and jlimit needs them in order.
        // With neighbours at 0.50 and 0.51, lo is 0.51 and hi 0.50; swapped, the stop stays
        // between the two.
        if (lo > hi)
            std::swap (lo, hi);
        stop.p = juce::jlimit (lo, hi, position);
    }
    if (customGradient)
        applyCustomGradient();
}

void SpectralAnalyzer::removeGradientStop (int index)
{
    const int count = getGradientStopCount();
    // Both end stops are kept, so at least two stops remain to interpolate between.
    if (count < 3 || index <= 0 || index >= count - 1)
        return;
    gradientStops.erase (gradientStops.begin() + index);
    if (customGradient)
        applyCustomGradient();
}

GradientStop SpectralAnalyzer::getGradientStop (int index) const
{
    if (gradientStops.empty())
        return {};
    return gradientStops[static_cast<size_t> (juce::jlimit (0, getGradientStopCount() - 1, index))];
}

void SpectralAnalyzer::setGradientStopColour (int index, juce::uint32 argb)
{
    if (index >= 0 && index < getGradientStopCount())
        gradientStops[static_cast<size_t> (index)].c = static_cast<std::int32_t> (argb);
}

// ---- images -----------------------------------------------------------------------------------

std::shared_ptr<const SpectralColourSnapshot> SpectralAnalyzer::getDisplaySnapshot() const
{
    return renderWorker->getColourSnapshot();
}

// Returns the analysis behind the colours on show, which can lag behind the newest snapshot while
// a colour job is running.
std::shared_ptr<const SpectralAnalysisSnapshot> SpectralAnalyzer::getDisplayedAnalysis() const
{
    const auto shown = renderWorker->getColourSnapshot();
    return shown != nullptr ? shown->analysis : nullptr;
}

std::shared_ptr<const SpectralFineSnapshot> SpectralAnalyzer::getViewportSnapshot() const
{
    return renderWorker->getViewportSnapshot();
}

void SpectralAnalyzer::requestViewportImage (const ViewportRequest& view)
{
    if (view.isEmpty())
        return;
    const std::lock_guard<std::recursive_mutex> lock (publishLock);
    // The renderer finds the peaks of frame f between peakIndex[f] and peakIndex[f + 1], hence one
    // entry more than there are frames.
    if (snapshot == nullptr || snapshot->peaks.empty() || static_cast<int> (snapshot->peakIndex.size()) != snapshot->frames + 1)
        return;

    auto fine = getFineAnalysisFor (FineView { view.t0, view.t1, view.width });
    // A repeated request is dropped when view, analysis, look and fine analysis all match the last
    // one sent.
    const bool unchanged = lastViewSet && lastView == view && lastViewAnalysisGeneration == snapshot->generation
                           && settingsCounter.load() <= lastViewSettingsGeneration && lastViewFineEpoch == fineEpoch;
    if (unchanged)
    {
        const auto shown = renderWorker->getViewportSnapshot();
        // An unchanged view may still lack its picture, if the job was dropped or aborted. It is
        // then sent again, unless a job is queued or running, and at most three times, so that a
        // view that yields nothing does not keep the worker busy for good.
        const bool stale = shown == nullptr || shown->settingsGeneration < lastViewSettingsGeneration;
        if (! stale || viewportResubmissions >= 3 || renderWorker->isViewportQueuedOrBusy())
            return;
        ++viewportResubmissions;
    }
    else
    {
        viewportResubmissions = 0;
    }

    lastView = view;
    lastViewSet = true;
    lastViewAnalysisGeneration = snapshot->generation;
    lastViewFineEpoch = fineEpoch;
    auto request = takeColourRequest();
    lastViewSettingsGeneration = request.settingsGeneration;
    renderWorker->submitViewportJob (snapshot, request, view, ++viewportRequestCounter, std::move (fine));
}

} // namespace tq
