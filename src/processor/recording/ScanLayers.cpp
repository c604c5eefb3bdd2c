/*
 * Manages the scan layers on the message thread and lets the audio thread read one analyzer
 * without locks. Activating a layer publishes its analyzer through setCurrent, which moves the
 * previous one to a retired list. The audio thread announces what it reads with a ReaderGuard, and
 * pruneRetired frees the retired analyzers that are not announced. Removing layers also stops
 * their analyzers and deletes owned render files. The audition renderer at the end works only from
 * the values in its source record.
 */
#include "processor/recording/ScanLayers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tq
{

namespace
{

juce::String realFolder (const juce::File& folder)
{
    char buffer[PATH_MAX];
    // realpath resolves links and relative parts, so two spellings of one folder compare equal; a
    // folder that cannot be resolved yields an empty string.
    if (folder == juce::File() || ::realpath (folder.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return juce::String::fromUTF8 (buffer);
}

} // namespace

bool isOwnedScanRender (const juce::File& file, const juce::File& tempFolder)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    if (! file.getFileName().matchesWildcard ("scan-render-*.wav", false))
        return false;

    // The file itself may be a link (deleting it removes only the link); its folder must be
    // the temporary folder itself.
    const auto folder = realFolder (file.getParentDirectory());
    // Without the empty check, two folders that both fail to resolve would compare as equal.
    return folder.isNotEmpty() && folder == realFolder (tempFolder);
}

ScanLayerList::ScanLayerList (juce::File temp)
    : tempFolder (std::move (temp))
{
}

// No ReaderGuard may outlive the list, since its destructor writes to the list.
ScanLayerList::~ScanLayerList()
{
    clear();
}

void ScanLayerList::clear()
{
    activeLayerId = -1;
    // Unpublishing comes first so that a new ReaderGuard cannot pick up an analyzer that the loop
    // is stopping. One still being read stays alive in the retired list after its layer lets go.
    setCurrent (nullptr);

    for (auto& layer : layers)
    {
        if (layer.analyzer != nullptr)
            layer.analyzer->stop();
        layer.analyzer.reset();
        deleteOwnedFile (layer);
    }
    layers.clear();
    forgetAB();
    changed = false;
}

void ScanLayerList::deleteOwnedFile (const Layer& layer) const
{
    if (layer.ownsFile && layer.filePath.isNotEmpty() && juce::File::isAbsolutePath (layer.filePath))
    {
        const juce::File file (layer.filePath);
        if (! file.isDirectory() && isOwnedScanRender (file, tempFolder))
            file.deleteFile();
    }
}

int ScanLayerList::indexOf (int id) const
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id)
            return static_cast<int> (i);
    return -1;
}

ScanLayerList::Layer* ScanLayerList::findLayer (int id)
{
    const int i = indexOf (id);
    return i < 0 ? nullptr : &layers[static_cast<size_t> (i)];
}

ScanLayerList::Layer* ScanLayerList::getActiveLayer() { return findLayer (activeLayerId); }

void ScanLayerList::forgetAB()
{
    compareIdA = compareIdB = -1;
    abShowsA = false;
}

bool ScanLayerList::setActive (int id)
{
    auto* layer = findLayer (id);
    if (layer == nullptr)
        return false;
    // The analyzer is compared as well as the id, so a layer whose analyzer was exchanged is
    // published again, while a repeated call retires nothing.
    if (activeLayerId == id && current == layer->analyzer)
        return true;
    activeLayerId = id;
    setCurrent (layer->analyzer);
    return true;
}

bool ScanLayerList::remove (int id)
{
    const int index = indexOf (id);
    if (index < 0)
        return false;
    // The layer is moved out before the erase so that its analyzer and path stay available until a
    // successor is published, the threads are stopped and the file is deleted.
    Layer layer = std::move (layers[static_cast<size_t> (index)]);
    layers.erase (layers.begin() + index);

    if (activeLayerId == id)
    {
        if (layers.empty())
        {
            activeLayerId = -1;
            setCurrent (nullptr);
        }
        else
        {
            activeLayerId = layers.back().id;
            setCurrent (layers.back().analyzer);
        }
    }
    else
    {
        pruneRetired();
    }
    forgetAB();

    if (layer.analyzer != nullptr)
        layer.analyzer->stop();
    layer.analyzer.reset();
    deleteOwnedFile (layer);
    return true;
}

void ScanLayerList::setLayerVisible (int id, bool visible)
{
    if (auto* layer = findLayer (id))
        layer->visible = visible;
    forgetAB();
}

bool ScanLayerList::moveLayer (int id, int delta)
{
    const int index = indexOf (id);
    if (index < 0)
        return false;
    // Clamping limits the target to the list: with three layers, index 1 and delta 10 give index
    // 2. A move that ends where it began returns false and keeps the A/B pair.
    const int target = std::clamp (index + delta, 0, static_cast<int> (layers.size()) - 1);
    if (target == index)
        return false;
    std::swap (layers[static_cast<size_t> (index)], layers[static_cast<size_t> (target)]);
    forgetAB();
    return true;
}

void ScanLayerList::soloLayer (int id, bool on)
{
    for (auto& layer : layers)
    {
        layer.solo = on && layer.id == id;
        if (layer.solo)
            layer.visible = true;
    }
}

bool ScanLayerList::canToggleAB() const
{
    // An existing pair is checked first because toggling hides one of its layers, which can leave
    // fewer than two visible.
    if (indexOf (compareIdA) >= 0 && indexOf (compareIdB) >= 0)
        return true;
    return std::count_if (layers.begin(), layers.end(), [] (const Layer& l) { return l.visible; }) >= 2;
}

bool ScanLayerList::toggleAB()
{
    // A pair with a missing layer is formed anew from the end of the list. With ids 1, 2, 3 all
    // visible, A is 3 and B is 2; the flip below then shows 3 first and 2 on the next call,
    // leaving 1 as it was.
    if (indexOf (compareIdA) < 0 || indexOf (compareIdB) < 0)
    {
        compareIdA = compareIdB = -1;
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        {
            if (! it->visible)
                continue;
            if (compareIdA < 0)
                compareIdA = it->id;
            else if (compareIdB < 0)
                compareIdB = it->id;
        }
        if (compareIdB < 0)
        {
            forgetAB();
            return false;
        }
        abShowsA = false;
    }

    abShowsA = ! abShowsA;
    // Both lookups succeed, because the pair was either just found in the list or just formed from
    // it.
    auto* a = findLayer (compareIdA);
    auto* b = findLayer (compareIdB);
    a->visible = abShowsA;
    b->visible = ! abShowsA;
    a->solo = b->solo = false;
    setActive (abShowsA ? compareIdA : compareIdB);
    return true;
}

void ScanLayerList::setCurrent (std::shared_ptr<ScanLayerAnalyzer> analyzer)
{
    // The old analyzer gets its retired owner before the new pointer is published, so the audio
    // thread's raw pointer stays valid during the exchange.
    if (current != nullptr)
        retired.push_back (std::move (current));
    current = std::move (analyzer);
    currentRaw.store (current.get());
    pruneRetired();
}

void ScanLayerList::pruneRetired()
{
    // This load must follow the store to currentRaw in setCurrent. Under the default sequentially
    // consistent order, either it sees the reader's announcement or the reader's second load sees
    // the new pointer. With no reader it is null and the whole retired list is freed.
    auto* used = inUse.load();
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [used] (const auto& a) { return a.get() != used; }),
                   retired.end());

    for (auto& layer : layers)
        if (layer.analyzer != nullptr)
            layer.analyzer->pruneRetiredResults();
}

ScanLayerList::ReaderGuard::ReaderGuard (ScanLayerList& list) noexcept
    : owner (list)
{
    // Publish what we read before using it; repeat until the published pointer holds still,
    // so that pruneRetired sees it in inUse.
    auto* seen = owner.currentRaw.load();
    // There is a single inUse slot, so only one guard may exist at a time; a second would
    // overwrite the first one's announcement.
    for (;;)
    {
        owner.inUse.store (seen);
        auto* again = owner.currentRaw.load();
        if (again == seen)
            break;
        seen = again;
    }
    analyzer = seen;
}

ScanLayerList::ReaderGuard::~ReaderGuard()
{
    owner.inUse.store (nullptr);
}

void renderScanAudition (const ScanAuditionSource& source, double blockStartBeat, double beatsPerSample,
                         juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const int length = source.length;
    if (source.signal == nullptr || length <= 0 || numSamples <= 0)
        return;

    const bool useProject = ! source.fixedTempo && source.projectTempo > 0.0;
    const double tempo = useProject ? source.projectTempo : source.analyzerTempo;
    if (tempo <= 0.0)
        return;

    double q = blockStartBeat - source.layerStartBeat + source.sourceOffsetBeats - source.sectionOffsetBeats;
    double delta = beatsPerSample;
    // Scaling makes a beat last as long as at the layer's tempo. With project 120 and layer 60,
    // beat 4 becomes 8, and 8 * 60 / 120 gives 4 seconds, the same as 4 beats at 60.
    if (useProject && source.layerTempo > 0.0 && std::abs (source.projectTempo - source.layerTempo) > 0.01)
    {
        const double ratio = source.projectTempo / source.layerTempo;
        q *= ratio;
        delta *= ratio;
    }

    const float* y = source.signal;
    const int channels = block.getNumChannels();
    const int count = std::min (numSamples, block.getNumSamples());
    for (int i = 0; i < count; ++i)
    {
        // Computing the position from the index instead of adding up steps keeps rounding errors
        // from accumulating over the block.
        const double x = (q + i * delta) * 60.0 / tempo * source.signalRate;
        const double kf = std::floor (x);
        // Both interpolations read y[k + 1], so positions outside the signal add nothing. Testing
        // the double first keeps an out-of-range value from reaching the int cast.
        if (kf < 0.0 || kf + 1.0 >= static_cast<double> (length))
            continue;
        const int k = static_cast<int> (kf);
        const float fr = static_cast<float> (x - kf);

        float value;
        // The cubic needs one sample before and two after the position. It passes through the
        // samples: fr = 0 gives y0 and fr = 1 would give y1.
        if (k > 0 && k + 2 < length)
        {
            const float ym1 = y[k - 1], y0 = y[k], y1 = y[k + 1], y2 = y[k + 2];
            const float a1 = (y1 - ym1) * 0.5f;
            const float a2 = ym1 - 2.5f * y0 + 2.0f * y1 - y2 * 0.5f;
            const float a3 = (y2 - ym1) * 0.5f + 1.5f * (y0 - y1);
            value = ((a3 * fr + a2) * fr + a1) * fr + y0;
        }
        else
        {
            value = y[k] + (y[k + 1] - y[k]) * fr;
        }

        value *= source.gain;
        for (int ch = 0; ch < channels; ++ch)
            block.addSample (ch, i, value);
    }
}

} // namespace tq
