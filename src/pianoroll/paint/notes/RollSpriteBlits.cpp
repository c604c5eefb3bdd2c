#include "pianoroll/paint/notes/RollSpriteBlits.h"

#include "app/ExactBlend.h"
#include "model/ParallelChunks.h"
#include "pianoroll/paint/notes/RollSpritePieces.h"

#include <atomic>

namespace tq
{

namespace
{
// Bands a few hundred kilobytes of target each, so a band's rows stay in the core's cache.
constexpr int kSingleThreadBands = 16;
constexpr int kBandsPerThread = 4;
// The blend is bound by memory: more threads than this gain little and wait longer on a busy
// machine.
constexpr size_t kThreads = 4;
} // namespace

SpriteBlits::SpriteBlits() = default;
SpriteBlits::~SpriteBlits() = default;

SpriteBlits::Scope::Scope (SpriteBlits& blits, juce::Graphics& g) : owner (blits)
{
    owner.flush();
    owner.graphics = &g;
    owner.batch = std::make_unique<ExactImageBatch> (g);
}

SpriteBlits::Scope::~Scope()
{
    owner.flush();
    owner.graphics = nullptr;
    owner.batch.reset();
}

void SpriteBlits::draw (juce::Graphics& g, const SpritePieces& pieces, int x, int y)
{
    if (&g != graphics || ! batch)
        return pieces.drawAt (g, x, y);
    if (! batch->matches (g))
    {
        flush();
        batch = std::make_unique<ExactImageBatch> (g);
    }
    for (size_t i = 0; i < pieces.pieces.size(); ++i)
    {
        const auto& p = pieces.pieces[i];
        if (batch->add (p.image, x + p.offset.x, y + p.offset.y))
            continue;
        // This one goes through the framework: what came before is blended first.
        flush();
        juce::Graphics::ScopedSaveState save (g);
        g.setOpacity (1.0f);
        ExactImageBlits blits (g);
        for (; i < pieces.pieces.size(); ++i)
            blits.drawImageAt (pieces.pieces[i].image, x + pieces.pieces[i].offset.x, y + pieces.pieces[i].offset.y);
        return;
    }
}

void SpriteBlits::flush()
{
    if (! batch || batch->isEmpty())
        return;
    ++flushes;
    auto& kept = *batch;
    if (kept.pixels() < minPixelsForHelpers)
    {
        const int bands = kept.planBands (kSingleThreadBands);
        for (int i = 0; i < bands; ++i)
            kept.blendBand (i);
    }
    else
    {
        // Bands go to whichever thread is free, this one included: a helper that starts late
        // finds less or nothing left.
        ++flushesOnHelpers;
        const int bands = kept.planBands (kBandsPerThread * static_cast<int> (kThreads));
        std::atomic<int> next { 0 };
        runInChunks (kThreads, 1, [&] (size_t, size_t, size_t) {
            for (int i = next.fetch_add (1); i < bands; i = next.fetch_add (1))
                kept.blendBand (i);
        });
    }
    kept.clear();
}

} // namespace tq
