#pragma once

// The hover fixture with the roll's repaints kept as the window's peer would collect them, a
// screen they are painted over, and the timer's ticks and the frames they ask for run to rest.

#include "pianoroll/input/hover/RollHoverFixture.h"

#include <cstdint>

namespace tq::test
{

// Stands in for the framework's cache of the roll's image and keeps what the roll asks to
// repaint, as the window's peer would collect it.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        const auto inside = area.getIntersection (owner.getLocalBounds());
        if (! inside.isEmpty())
            asked.add (inside);
        return false;  // nothing above the roll to tell
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> asked;
};

inline std::int64_t pixelsOf (const juce::RectangleList<int>& areas)
{
    juce::RectangleList<int> merged (areas);
    merged.consolidate();
    std::int64_t n = 0;
    for (const auto& r : merged)
        n += static_cast<std::int64_t> (r.getWidth()) * r.getHeight();
    return n;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

class RollRepaintTest : public RollHoverTest
{
protected:
    void SetUp() override
    {
        RollHoverTest::SetUp();
        // Notes drawn directly: an image placed on the quarter-pixel grid would differ at its edges.
        roll->noteSprites.enabled = false;
        roll->setVisible (true);  // a hidden component asks for no repaints
        recorder = new RepaintRecorder (*roll);
        roll->setCachedComponentImage (recorder);
        screen = juce::Image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        clock.pointer = { 500.0f, 300.0f };
    }
    void TearDown() override
    {
        roll->stopTimer();
        roll->setCachedComponentImage (nullptr);
        RollHoverTest::TearDown();
    }

    // A whole paint into a fresh image.
    juce::Image wholePaint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }
    // The window's screen settles: whole paints until nothing more is asked.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            juce::Graphics g (screen);
            roll->paint (g);
        }
        recorder->asked.clear();
    }
    // What was asked is painted over the screen, as the peer does; returns its pixels.
    std::int64_t paintAsked()
    {
        const auto asked = std::exchange (recorder->asked, {});
        if (! asked.isEmpty())
        {
            juce::Graphics g (screen);
            g.reduceClipRegion (asked);
            roll->paint (g);
        }
        return pixelsOf (asked);
    }
    // Timer ticks 33 ms apart, each followed by the paint of what it asked, until the timer stops;
    // returns the pixels the ticks asked for.
    std::int64_t tickUntilStopped (int limit = 200)
    {
        std::int64_t pixels = 0;
        for (int i = 0; i < limit && roll->isTimerRunning(); ++i)
        {
            clock.advance (33.0);
            roll->timerCallback();
            pixels += paintAsked();
        }
        EXPECT_FALSE (roll->isTimerRunning());
        return pixels;
    }
    // Timer ticks (33 ms) and the paints a paint asks for (a frame, 16 ms later) until both
    // rest; returns the paints that changed pixels of `watched`.
    int runToRest (juce::Rectangle<int> watched = {}, int limit = 400)
    {
        int changes = 0;
        for (int i = 0; i < limit && (roll->isTimerRunning() || ! recorder->asked.isEmpty()); ++i)
        {
            const bool ticking = roll->isTimerRunning();
            if (ticking)
            {
                clock.advance (33.0);
                roll->timerCallback();
            }
            else
            {
                clock.advance (16.0);
            }
            const auto before = watched.isEmpty() ? juce::Image() : screen.getClippedImage (watched).createCopy();
            paintAsked();
            if (before.isValid() && ! samePixels (before, screen.getClippedImage (watched)))
                ++changes;
        }
        EXPECT_FALSE (roll->isTimerRunning() || ! recorder->asked.isEmpty()) << "no rest";
        return changes;
    }
    void wheel (float dy, int mods)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        clock.modifiers = Mods (mods);
        roll->wheelAt (at (clock.pointer.x, clock.pointer.y, mods), w);
    }

    RepaintRecorder* recorder = nullptr;  // owned by the roll
    juce::Image screen;
};

} // namespace tq::test
