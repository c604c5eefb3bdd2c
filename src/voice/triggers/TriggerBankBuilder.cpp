#include "voice/triggers/TriggerBankBuilder.h"

#include "voice/engine/TriggerSimilarity.h"
#include "voice/triggers/TriggerModel.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
constexpr int kDims = TriggerBankEntry::kDims;

struct PadStats
{
    double mean[kDims] = {};
    double variance[kDims] = {};
    float margin = 0.09f;
};
} // namespace

TriggerKindValues triggerKindValues (int kind) noexcept
{
    switch (kind)
    {
        case PercussiveTrigger::kick: return { 2, 0.9f, 24.0f, 0.2f, 0.0f, false, 0.12f };
        case PercussiveTrigger::snare: return { 2, 0.8f, 22.0f, 0.12f, 0.0f, false, 0.09f };
        case PercussiveTrigger::hiHat: return { 1, 0.78f, 12.0f, 0.08f, 0.3f, false, 0.09f };
        case PercussiveTrigger::click: return { 1, 0.8f, 14.0f, 0.08f, 0.0f, false, 0.09f };
        case PercussiveTrigger::reject: return { 1, 2.0f, 60.0f, 1.0f, 0.0f, true, 0.09f };
        default: return { 2, 0.8f, 20.0f, 0.08f, 0.0f, false, 0.09f };
    }
}

int buildTriggerBank (const std::vector<PercussiveTrigger>& pads, double frameMs, TriggerBankEntry* entries) noexcept
{
    for (int p = 0; p < TriggerBank::kMaxPads; ++p)
        entries[p] = TriggerBankEntry();
    const int count = std::min (static_cast<int> (pads.size()), static_cast<int> (TriggerBank::kMaxPads));
    PadStats stats[TriggerBank::kMaxPads];
    const double frame = std::max (frameMs, 1.0);

    for (int p = 0; p < count; ++p)
    {
        const auto& t = pads[static_cast<size_t> (p)];
        auto& e = entries[p];
        e.note = t.note;
        e.velocityFromHit = t.vel;
        e.cutSelf = t.cutSelf;
        e.hasProfile = t.tmplN > 0;

        const auto kv = triggerKindValues (t.getEffectiveKind());
        e.minFrames = kv.minFrames;
        e.voicedVeto = kv.voicedVeto;
        e.quietRangeDb = kv.quietRangeDb;
        e.brightTolerance = kv.brightTolerance;
        e.decayRatio = kv.decayRatio;
        e.silent = kv.silent;
        stats[p].margin = kv.thresholdMargin;

        e.guardFrames = std::max (1, static_cast<int> (std::round (t.guardMs / frame)));

        const int n = t.storedTakes();
        e.templateCount = n;
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<size_t> (i);
            std::copy (t.bank[k].begin(), t.bank[k].end(), e.templates[i]);
            e.templates[i][32] = t.takeBr[k] * 0.25f;
        }
        for (int d = 0; d < kDims && n > 0; ++d)
        {
            double m = 0.0, v = 0.0;
            for (int i = 0; i < n; ++i)
                m += e.templates[i][d];
            m /= n;
            for (int i = 0; i < n; ++i)
                v += (e.templates[i][d] - m) * (e.templates[i][d] - m);
            stats[p].mean[d] = m;
            stats[p].variance[d] = v / n;
        }

        if (n >= 2)
        {
            float quiet = 0.0f, loud = -100.0f, lo = 1.0f, hi = 0.0f;
            double rise = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                quiet = std::min (quiet, t.takeDb[k]);
                loud = std::max (loud, t.takeDb[k]);
                lo = std::min (lo, t.takeBr[k]);
                hi = std::max (hi, t.takeBr[k]);
                rise += t.takeDb[k] - t.takeDbE[k];
            }
            e.quietestDb = quiet;
            e.loudestDb = loud;
            e.riseDb = juce::jlimit (0.0f, 18.0f, static_cast<float> (rise / n));
            e.brightLo = lo;
            e.brightHi = hi;
            float tLo = 1e30f, tHi = -1e30f;
            for (int i = 0; i < n; ++i)
            {
                tLo = std::min (tLo, triggerTilt (e.templates[i]));
                tHi = std::max (tHi, triggerTilt (e.templates[i]));
            }
            e.tiltLo = tLo;
            e.tiltHi = tHi;
        }
        std::copy (t.tmpl.begin(), t.tmpl.end(), e.meanProfile);
    }

    // Weights across the pads that have three templates or more.
    double w[kDims];
    std::fill (w, w + kDims, 1.0);
    int inS = 0;
    for (int p = 0; p < count; ++p)
        inS += entries[p].templateCount >= 3 ? 1 : 0;
    if (inS >= 2)
        for (int d = 0; d < kDims; ++d)
        {
            double mu = 0.0, between = 0.0, within = 0.0;
            for (int p = 0; p < count; ++p)
                if (entries[p].templateCount >= 3)
                    mu += stats[p].mean[d];
            mu /= inS;
            for (int p = 0; p < count; ++p)
                if (entries[p].templateCount >= 3)
                {
                    between += (stats[p].mean[d] - mu) * (stats[p].mean[d] - mu);
                    within += stats[p].variance[d];
                }
            between /= inS;
            within /= inS;
            w[d] = juce::jlimit (0.35, 3.0, between / std::max (within, 0.000001) + 0.35);
        }

    for (int p = 0; p < count; ++p)
    {
        auto& e = entries[p];
        const int n = e.templateCount;
        if (n < 3)
            continue;
        double sum = 0.0;
        for (int d = 0; d < kDims; ++d)
            sum += stats[p].variance[d];
        const double reg = sum / kDims * 0.1 + 0.000001;
        for (int d = 0; d < kDims; ++d)
            e.weights[d] = static_cast<float> (w[d] / (stats[p].variance[d] + reg));

        double nearest = 1.0;
        for (int k = 0; k < n; ++k)
        {
            double closest = -1.0;
            for (int j = 0; j < n; ++j)
                if (j != k)
                    closest = std::max (closest, weightedTriggerCosine (e.weights, e.templates[k], e.templates[j], kDims));
            nearest = std::min (nearest, closest);
        }
        e.matchThreshold = juce::jlimit (0.52f, 0.92f, static_cast<float> (nearest - stats[p].margin));
    }
    return count;
}

void publishTriggerBank (TriggerBank& bank, const std::vector<PercussiveTrigger>& pads, double frameMs, bool active) noexcept
{
    TriggerBankEntry entries[TriggerBank::kMaxPads];
    const int count = buildTriggerBank (pads, frameMs, entries);
    bank.publish (entries, count);
    bool taught = false;
    for (int p = 0; p < count; ++p)
        taught = taught || entries[p].hasProfile;
    bank.triggersLive.exchange (active && taught);
}

} // namespace tq
