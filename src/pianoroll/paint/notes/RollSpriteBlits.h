#pragma once

// Note images blitted while the note layer is painted: kept while the pass blits them one after
// another, then blended together, in bands of rows over a few threads, before anything else is
// drawn into the layer. Each band blends the images in the order they came, so the pixels are
// those of blitting them one by one.

#include <cstddef>
#include <memory>

namespace juce
{
class Graphics;
}

namespace tq
{

class ExactImageBatch;
struct SpritePieces;

class SpriteBlits
{
public:
    SpriteBlits();
    ~SpriteBlits();
    SpriteBlits (const SpriteBlits&) = delete;
    SpriteBlits& operator= (const SpriteBlits&) = delete;

    // While one lives, draw() into g keeps the blits; they are blended when it ends.
    class Scope
    {
    public:
        Scope (SpriteBlits& blits, juce::Graphics& g);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        SpriteBlits& owner;
    };

    // As pieces.drawAt (g, x, y), kept for later within a scope for g.
    void draw (juce::Graphics& g, const SpritePieces& pieces, int x, int y);
    // Blends what is kept for g: call before drawing into g in any other way.
    void flushFor (const juce::Graphics& g)
    {
        if (&g == graphics)
            flush();
    }
    void flush();

    // Off: the note layer blends its point markers in a pass of their own (tests compare both).
    bool joinMarkers = true;
    // Kept pixels at or over this are shared among helper threads (0: always, for tests).
    size_t minPixelsForHelpers = size_t { 1 } << 16;
    int flushes = 0, flushesOnHelpers = 0;  // so far

private:
    juce::Graphics* graphics = nullptr;
    std::unique_ptr<ExactImageBatch> batch;
};

} // namespace tq
