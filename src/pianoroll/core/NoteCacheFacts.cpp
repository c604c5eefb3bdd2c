// The roll's note facts, kept for the version of the notes they were worked out for.

#include "pianoroll/core/NoteCacheFacts.h"

#include <algorithm>
#include <array>
#include <memory>

namespace tq
{

namespace
{

NoteCacheFacts factsOf (NoteView notes)
{
    NoteCacheFacts f;
    for (const auto& n : notes)
    {
        f.latestEnd = std::max (f.latestEnd, n.start + n.len);
        f.anyChop = f.anyChop || (n.chop && ! n.PP.empty());
        f.anyLinked = f.anyLinked || (! n.ghosted && n.sgrp >= 1);
        f.anyLfo = f.anyLfo || (! n.ghosted && ! n.LFO.empty());
    }
    return f;
}

// One kept result: the cache, its version and the list it viewed. The first and last notes are
// held weakly, so that a list freed since cannot pass for the one the facts are of.
struct Kept
{
    const NoteCache* cache = nullptr;
    std::uint64_t generation = 0;
    const void* storage = nullptr;
    size_t size = 0;
    std::weak_ptr<const NoteData> first, last;
    NoteCacheFacts facts;

    bool matches (const NoteCache& c, NotePtr f, NotePtr l) const
    {
        return cache == &c && generation == c.getGeneration() && storage == c.get().storage() && size == c.size()
               && first.lock() == f && last.lock() == l;
    }
};

} // namespace

const NoteCacheFacts& noteCacheFacts (const NoteCache& cache)
{
    static NoteCacheFacts fresh;
    if (cache.isPrivateCopy() || cache.empty())
    {
        fresh = factsOf (cache.get());
        return fresh;
    }
    // A few rolls at once (the editor's and a window's); the oldest entry is replaced.
    static std::array<Kept, 4> kept;
    static size_t next = 0;
    const auto first = cache.sharedAt (0), last = cache.sharedAt (cache.size() - 1);
    for (const auto& k : kept)
        if (k.matches (cache, first, last))
            return k.facts;
    auto& k = kept[next];
    next = (next + 1) % kept.size();
    k = { &cache, cache.getGeneration(), cache.get().storage(), cache.size(), first, last, factsOf (cache.get()) };
    return k.facts;
}

} // namespace tq
