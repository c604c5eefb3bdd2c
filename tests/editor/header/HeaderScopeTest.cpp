/*
 * Checks the header scope in three layers: plain functions that pick cycle counts and gain, the
 * engine that decides what part of the ring is shown, and the component with its menu, painting
 * and timer. SineFeed stands in for the processor: a test pushes samples into its ring, asks it
 * for a feed stamped with a time in milliseconds, and hands that to the engine's tick() or the
 * component's tickWith(). Time comes from that stamp, so gaps and hold times are stepped without
 * waiting. The component tests change the shared AppSettings, and each takes a ScopeSettingsGuard
 * first so that later tests find the old values.
 */
#include "editor/header/HeaderScope.h"

#include "app/AppSettings.h"
#include "HeaderTestSupport.h"
#include "pianoroll/visualizer/SineRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

// A ring fed like the processor: one block per tick of sines at given frequencies.
struct SineFeed
{
    ScopeCaptureRing ring;
    double rate = 44100.0;
    // In Hz. An empty list means silence in the ring and no sounding note in the feed.
    std::vector<double> frequencies;
    float amplitude = 0.5f;
    // Sample position handed to pushSines with each push; it belongs to this ring, so a test that
    // needs a fresh signal makes a new SineFeed.
    long long written = 0;

    void push (int samples) { test::pushSines (ring, written, samples, frequencies, rate, amplitude); }

    HeaderScopeFeed feed (double nowMs) const
    {
        HeaderScopeFeed f;
        // The feed points into this object, so the SineFeed has to outlive each feed made from it.
        f.ring = &ring;
        f.sampleRate = rate;
        // min_element and max_element return end() for an empty list, which must not be
        // dereferenced; without notes the frequency fields keep their defaults.
        if (! frequencies.empty())
        {
            f.lowestFrequency = static_cast<float> (*std::min_element (frequencies.begin(), frequencies.end()));
            f.highestFrequency = static_cast<float> (*std::max_element (frequencies.begin(), frequencies.end()));
            f.latestFrequency = f.highestFrequency;
            // Pitches are fractional MIDI notes: 440 Hz gives 69 and 220 Hz gives 57. Just
            // intervals therefore land between whole numbers, which the chord search has to cope
            // with.
            for (double fr : frequencies)
                f.soundingPitches.push_back (12.0 * std::log2 (fr / 440.0) + 69.0);
        }
        f.nowMs = nowMs;
        return f;
    }
};

TEST (HeaderScopeMath, ShownCycles)
{
    struct Case { int setting; double f; int expected; };
    // Setting 0 picks the count from the frequency, more cycles for higher notes. A fixed setting
    // is cut when the window gets too long: eight periods of 40 Hz are 8 x 1102.5 = 8820 samples
    // and drop to 4 cycles, while 8 x 882 = 7056 samples at 50 Hz stay at 8.
    for (const auto& c : { Case { 0, 40.0, 1 }, Case { 0, 110.0, 2 }, Case { 0, 220.0, 4 }, Case { 0, 880.0, 8 },
                           Case { 8, 40.0, 4 }, Case { 8, 50.0, 8 }, Case { 2, 220.0, 2 } })
        EXPECT_EQ (shownScopeCycles (c.setting, c.f, 44100.0 / c.f), c.expected) << c.f << " Hz, setting " << c.setting;
}

TEST (HeaderScopeMath, ChordRepeatCycles)
{
    const double a2 = 45.0;
    // Places a note at an exact frequency ratio above the A2 at MIDI 45; just (1.5) is about
    // 52.02, a pure fifth and not the tempered 52.
    const auto just = [a2] (double ratio) { return a2 + 12.0 * std::log2 (ratio); };
    const double f = 110.0;
    EXPECT_EQ (chordRepeatCycles ({ a2 }, f), 1);
    EXPECT_EQ (chordRepeatCycles ({ a2, just (1.5) }, f), 2);
    // The result is the least common multiple of the ratios' denominators: 5/4 and 3/2 both come
    // out whole after 4 periods of the lowest note, and 5/3 with 5/4 after 12.
    EXPECT_EQ (chordRepeatCycles ({ a2, just (1.25), just (1.5) }, f), 4);
    EXPECT_EQ (chordRepeatCycles ({ a2, just (5.0 / 3.0), just (1.25) }, f), 12);
    EXPECT_EQ (chordRepeatCycles ({ a2, just (6.0 / 5.0), just (1.25) }, f), 1) << "a multiple of 20 passes 16";
    EXPECT_EQ (chordRepeatCycles ({ a2, a2 + 0.5 }, f), 1) << "a quarter tone has no ratio within 16 cents";
    // Without a usable base frequency the answer falls back to a single cycle.
    EXPECT_EQ (chordRepeatCycles ({ a2, just (1.5) }, 0.0), 1);
}

TEST (HeaderScopeMath, AutoGainDropsAtOnceAndRisesSlowly)
{
    // A peak of 0.5 asks for a gain of 1 / 0.5 = 2. Coming down from 12 it gets there in one step,
    // so a sudden loud signal is not drawn beyond the plot.
    EXPECT_FLOAT_EQ (nextScopeAutoGain (12.0f, 0.5f), 2.0f);
    // Going up covers 4 % of the remaining distance per call: from 1 towards 2 gives 1.04.
    EXPECT_FLOAT_EQ (nextScopeAutoGain (1.0f, 0.5f), 1.0f + (2.0f - 1.0f) * 0.04f);
    // A zero peak must not lead to a division by zero or an endless rise; the gain stays at its
    // ceiling.
    EXPECT_FLOAT_EQ (nextScopeAutoGain (12.0f, 0.0f), 12.0f) << "never above 12";
}

// A held A3 at 44.1 kHz: four periods shown, the view starts on the rising crossing of the
// signal low-passed at 1.5 f (a fixed phase lag of atan (1 / 1.5) behind the raw crossing), and
// the trace stands still from tick to tick.
TEST (HeaderScopeEngine, ALockedNoteStandsStill)
{
    SineFeed s;
    s.frequencies = { 220.0 };
    HeaderScopeEngine e;
    const HeaderScopeSettings settings;
    const double period = 44100.0 / 220.0;
    std::vector<double> phases;
    for (int t = 0; t < 20; ++t)
    {
        // 705 samples are just under 16 ms at 44.1 kHz, matching the step of the time stamp.
        s.push (705);
        e.tick (s.feed (t * 16.0), settings, false);
        // The first five ticks are left out so that the ring has filled and the lock has settled
        // before anything is measured.
        if (t >= 5)
        {
            EXPECT_EQ (e.getMode(), HeaderScopeEngine::Mode::locked);
            // One period is 44100 / 220 = 200.45 samples; four of them make 801.8, rounded to 802.
            EXPECT_EQ (e.viewLength, 802);
            // atan (1 / 1.5) is about 0.588 rad, so the raw signal has already climbed to 0.5 x
            // 0.555 = 0.277 where the filtered one crosses zero.
            EXPECT_NEAR (e.sampleAt (e.viewStart), 0.5 * std::sin (std::atan (1.0 / 1.5)), 0.02);
            // A sine passes the same value once rising and once falling; the higher sample three
            // positions later shows that the rising side was picked.
            EXPECT_GT (e.sampleAt (e.viewStart + 3.0), e.sampleAt (e.viewStart));
            // The view start moves on with the ring, so only its place within one period can be
            // compared between ticks.
            phases.push_back (std::fmod (e.viewStart, period));
        }
    }
    for (double p : phases)
        EXPECT_NEAR (p, phases.front(), 0.5);
}

// A fifth repeats after two periods of the lower note: the trigger steps by two periods.
TEST (HeaderScopeEngine, AFifthLocksToTwoPeriods)
{
    SineFeed s;
    s.frequencies = { 110.0, 165.0 };
    HeaderScopeEngine e;
    const HeaderScopeSettings settings;
    // Two periods of 110 Hz are 801.8 samples, in which the 165 Hz note completes exactly three.
    const double step = 2.0 * 44100.0 / 110.0;
    double previous = -1.0;
    for (int t = 0; t < 12; ++t)
    {
        s.push (705);
        e.tick (s.feed (t * 16.0), settings, false);
        if (t >= 4)
        {
            EXPECT_EQ (e.chordCycles, 2);
            if (previous >= 0.0)
            {
                // A tick adds 705 samples, less than one step, so the trigger may stay put or move
                // by a step. Any whole number passes; half a step, which is one period of the low
                // note, would show the fifth in a different phase.
                const double steps = (e.lockPosition - previous) / step;
                EXPECT_NEAR (steps, std::round (steps), 0.02) << "tick " << t;
            }
            previous = e.lockPosition;
        }
    }
}

// Released and struck again within 600 ms the lock holds; after a longer gap it lets go.
TEST (HeaderScopeEngine, TheLockSurvivesShortGaps)
{
    SineFeed s;
    s.frequencies = { 220.0 };
    HeaderScopeEngine e;
    const HeaderScopeSettings settings;
    double now = 0.0;
    for (int t = 0; t < 6; ++t, now += 16.0)
    {
        s.push (705);
        e.tick (s.feed (now), settings, false);
    }
    // Clears the note information but leaves the ring alone, which still receives the 220 Hz sine.
    // The lock is thus seen to let go because no note is reported, not because the sound stops.
    auto silentFeed = [&] (double at) { auto f = s.feed (at); f.lowestFrequency = f.highestFrequency = f.latestFrequency = 0.0f; f.soundingPitches.clear(); return f; };
    for (int t = 0; t < 30; ++t, now += 16.0)  // 480 ms without a note
    {
        s.push (705);
        e.tick (silentFeed (now), settings, false);
        EXPECT_TRUE (e.locked) << "after " << t * 16 << " ms";
    }
    // The last tick with a note was at 80 ms. These ten run from 576 to 720 ms, so the gap grows
    // to 640 ms and crosses the limit.
    for (int t = 0; t < 10; ++t, now += 16.0)  // past 600 ms
    {
        s.push (705);
        e.tick (silentFeed (now), settings, false);
    }
    EXPECT_FALSE (e.locked);
    EXPECT_EQ (e.getMode(), HeaderScopeEngine::Mode::scrolling);
    // A negative position stands for no anchor, so the next lock starts afresh.
    EXPECT_LT (e.lockPosition, 0.0);
}

// Lock off while the transport plays: the view freezes at each beat with an eighth of the
// window before it; 300 ms at 48 kHz is 14400 samples scrolling and 8192 in beat capture.
TEST (HeaderScopeEngine, BeatCaptureAndScrollingWindows)
{
    SineFeed s;
    s.rate = 48000.0;
    s.frequencies = { 220.0 };
    HeaderScopeEngine e;
    HeaderScopeSettings settings;
    settings.lock = false;
    settings.rangeMs = 300;

    s.push (800);
    // Each feed is built anew, so the transport and beat fields have to be set again for every
    // tick that should see them.
    auto f = s.feed (0.0);
    e.tick (f, settings, false);
    EXPECT_EQ (e.getMode(), HeaderScopeEngine::Mode::scrolling);
    EXPECT_EQ (e.viewLength, 14400);

    // a beat at the ring index of sample 1000
    s.push (800);
    f = s.feed (16.0);
    f.transportPlaying = true;
    f.beatCounter = 1;
    f.beatRingIndex = 1000;
    e.tick (f, settings, false);
    EXPECT_EQ (e.getMode(), HeaderScopeEngine::Mode::beatCapture);
    EXPECT_FALSE (e.frozen) << "the window after the beat is not written yet";
    EXPECT_EQ (e.viewLength, 0);

    // The window ends at 1000 - 1024 + 8192 = 8168. With 1600 samples written so far, the ninth
    // push brings the total to 8800 and covers it; the bound of 12 keeps a view that never freezes
    // from looping forever.
    for (int t = 0; t < 12 && ! e.frozen; ++t)
    {
        s.push (800);
        f = s.feed (32.0 + 16.0 * t);
        f.transportPlaying = true;
        f.beatCounter = 1;
        f.beatRingIndex = 1000;
        e.tick (f, settings, false);
    }
    ASSERT_TRUE (e.frozen);
    EXPECT_EQ (e.viewLength, 8192);
    // An eighth of 8192 is 1024, so the start is -24: a beat this early puts the window's start
    // ahead of the first sample.
    EXPECT_DOUBLE_EQ (e.viewStart, 1000.0 - 8192 / 8);
    const double frozenAt = e.viewStart;
    s.push (800);
    f = s.feed (400.0);
    // The same beat counter with newer samples: the view must stay although there is more to show.
    f.transportPlaying = true;
    f.beatCounter = 1;
    f.beatRingIndex = 1000;
    e.tick (f, settings, false);
    EXPECT_DOUBLE_EQ (e.viewStart, frozenAt) << "frozen until the next beat";

    s.push (800);
    f = s.feed (416.0);
    f.beatCounter = 1;
    e.tick (f, settings, false);
    EXPECT_EQ (e.getMode(), HeaderScopeEngine::Mode::scrolling) << "a stopped transport scrolls again";
    EXPECT_FALSE (e.frozen);
}

// tick() returns whether the scope needs repainting. A flat line looks the same each time, so it
// is drawn once and then left until something changes.
TEST (HeaderScopeEngine, SilencePaintsOnceUntilHovered)
{
    SineFeed s;  // no frequencies: silence
    HeaderScopeEngine e;
    HeaderScopeSettings settings;
    settings.lock = false;
    s.push (705);
    EXPECT_TRUE (e.tick (s.feed (0.0), settings, false));
    for (int t = 1; t < 5; ++t)
    {
        s.push (705);
        EXPECT_FALSE (e.tick (s.feed (t * 16.0), settings, false)) << t;
    }
    s.push (705);
    EXPECT_TRUE (e.tick (s.feed (80.0), settings, true)) << "the mouse over the scope repaints";
    // This tick comes without a push, so there is nothing new to draw either.
    EXPECT_FALSE (e.tick (s.feed (96.0), settings, false)) << "no new samples";
}

// Hover is passed as true here, and even that must not ask for a repaint when the feed has no ring
// to read.
TEST (HeaderScopeEngine, NoRingDoesNothing)
{
    HeaderScopeEngine e;
    EXPECT_FALSE (e.tick (HeaderScopeFeed {}, HeaderScopeSettings {}, true));
}

// ---- the component -----------------------------------------------------------------------------

struct ScopeSettingsGuard
{
    // Has to stay the first member: members are initialised in declaration order and the saved
    // values below read through it.
    AppSettings& s = AppSettings::getInstance();
    bool shown = s.headerScopeShown, lock = s.headerScopeLock, volume = s.headerScopeVolumeColour;
    int range = s.headerScopeRangeMs, gain = s.headerScopeGain, style = s.headerScopeStyle, note = s.headerScopeLockNote,
        cycles = s.headerScopeCycles;
    // Runs on every way out of a test, a failed ASSERT included. Declared before the scope, the
    // guard is destroyed after it, so the scope does not live to see the settings change back.
    ~ScopeSettingsGuard()
    {
        s.headerScopeShown = shown;
        s.headerScopeLock = lock;
        s.headerScopeVolumeColour = volume;
        s.headerScopeRangeMs = range;
        s.headerScopeGain = gain;
        s.headerScopeStyle = style;
        s.headerScopeLockNote = note;
        s.headerScopeCycles = cycles;
    }
};

TEST (HeaderScope, MenuItemsAndResults)
{
    const ScopeSettingsGuard guard;
    auto& s = AppSettings::getInstance();
    // All settings that decide a tick are set here, as the shared object may hold anything from an
    // earlier run.
    s.headerScopeLock = true;
    s.headerScopeLockNote = 0;
    s.headerScopeCycles = 0;
    s.headerScopeRangeMs = 60;
    s.headerScopeGain = 0;
    s.headerScopeStyle = 0;

    HeaderScope scope;
    int clicks = 0, hides = 0;
    scope.onClick = [&] { ++clicks; };
    scope.onHide = [&] { ++hides; };
    const auto items = scope.getMenuItems();
    std::vector<juce::String> texts;
    // Flattens the menu into one list to compare in a single step: "-" is a separator and a
    // leading "#" marks an item with id 0, which is a section title.
    for (const auto& i : items)
        texts.push_back (i.isSeparator() ? juce::String ("-") : i.id == 0 ? "#" + i.text : i.text);
    const std::vector<juce::String> expected { "#Lock to", "Lowest note", "Highest note", "Last played note", "Off (scrolling)",
                                               "#Cycles shown (locked)", "Auto", "1", "2", "4", "8",
                                               "#Range (unlocked)", "30 ms", "60 ms", "100 ms", "150 ms", "300 ms",
                                               "#Gain", "Auto", "1x", "2x", "4x",
                                               "#Style", "Line", "Filled", "Colour by volume", "-",
                                               "Open Visualizer  (O)", "Tuning Snap...", "Hide from header" };
    EXPECT_EQ (texts, expected);
    // Ids count up from a base within each section: 510 is the lowest note, 520 the automatic
    // cycle count and 101 the second range, 60 ms.
    EXPECT_TRUE (findRollMenuItem (items, 510)->ticked);
    EXPECT_TRUE (findRollMenuItem (items, 520)->ticked);
    EXPECT_TRUE (findRollMenuItem (items, 101)->ticked);
    EXPECT_FALSE (findRollMenuItem (items, 402)->enabled) << "no Tuning Snap panel to open";

    scope.engine.lockPosition = 500.0;
    // Choosing a note to follow turns the lock on and drops the old anchor, which belonged to
    // another note's period.
    scope.handleMenuResult (511);
    EXPECT_TRUE (s.headerScopeLock);
    EXPECT_EQ (s.headerScopeLockNote, 1);
    EXPECT_LT (scope.engine.lockPosition, 0.0) << "the next tick re-anchors";
    scope.handleMenuResult (513);
    EXPECT_FALSE (s.headerScopeLock);
    // Results map to values, not offsets: 524 is the fifth entry and stores 8, and 104 stores 300.
    scope.handleMenuResult (524);
    EXPECT_EQ (s.headerScopeCycles, 8);
    scope.handleMenuResult (104);
    EXPECT_EQ (s.headerScopeRangeMs, 300);
    scope.handleMenuResult (203);
    EXPECT_EQ (s.headerScopeGain, 4);
    scope.handleMenuResult (301);
    EXPECT_EQ (s.headerScopeStyle, 1);
    const bool volume = s.headerScopeVolumeColour;
    scope.handleMenuResult (302);
    EXPECT_NE (s.headerScopeVolumeColour, volume);
    scope.handleMenuResult (400);
    EXPECT_EQ (clicks, 1);
    // A result of 0 means that the menu was dismissed; the counts checked below show that it
    // neither clicks nor hides.
    scope.handleMenuResult (0);
    scope.handleMenuResult (401);
    EXPECT_FALSE (s.headerScopeShown);
    EXPECT_EQ (hides, 1);

    // the right click shows the menu through the presenter; a left click opens a Visualizer
    scope.setBounds (0, 0, 120, 24);
    RollMenuItems shown;
    std::function<void (int)> answer;
    // Keeps the items and the callback in place of opening a real menu, so that the test can
    // answer later, as a user would.
    scope.menuPresenter = [&] (const RollMenuItems& i, juce::Component&, std::function<void (int)> a) { shown = i; answer = std::move (a); };
    scope.mouseDown (test::mouseAtCentre (scope, test::kRight));
    ASSERT_FALSE (shown.empty());
    answer (510);
    EXPECT_EQ (s.headerScopeLockNote, 0);
    scope.mouseDown (test::mouseAtCentre (scope));
    // One click came from menu result 400, the second from this press; the right click added none.
    EXPECT_EQ (clicks, 2);
}

// Counts pixels close to a colour inside an area.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    // Both alphas are forced to 255, so just red, green and blue count towards the limit of 90 and
    // a translucent edge pixel is judged by its colour alone.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test::colourDistance (image.getPixelAt (x, y).withAlpha (static_cast<juce::uint8> (255)), colour.withAlpha (static_cast<juce::uint8> (255))) < 90)
                ++n;
    return n;
}

TEST (HeaderScope, PaintsTheTraceAndTheBadge)
{
    const ScopeSettingsGuard guard;
    auto& s = AppSettings::getInstance();
    s.headerScopeLock = false;
    s.headerScopeGain = 1;
    s.headerScopeStyle = 0;
    // With this on, the trace colour would follow the peak and the accent taken below would no
    // longer match what is painted.
    s.headerScopeVolumeColour = false;

    HeaderScope scope;
    scope.setBounds (0, 0, 160, 24);
    const auto accent = scope.traceColour();

    const auto quiet = test::paintToImage (scope);
    const juce::Rectangle<int> plot (6, 4, 60, 15);
    EXPECT_EQ (pixelsNear (quiet, plot, accent), 0) << "no trace without samples";

    SineFeed feed;
    feed.frequencies = { 440.0 };
    feed.amplitude = 0.9f;
    feed.push (4000);
    scope.tickWith (feed.feed (0.0));
    const auto loud = test::paintToImage (scope);
    EXPECT_GT (pixelsNear (loud, plot, accent), 20);

    scope.badgeText = "PLAYING";
    scope.badgeColour = juce::Colour (0xFF22C55E);
    const auto badged = test::paintToImage (scope);
    EXPECT_GT (pixelsNear (badged, { 60, 0, 100, 24 }, scope.badgeColour), 4);
    // Compares the same strip at the right end before and after, so the check does not depend on
    // how many pixels a full trace has.
    EXPECT_LT (pixelsNear (badged, { 100, 4, 54, 15 }, accent), pixelsNear (loud, { 100, 4, 54, 15 }, accent))
        << "the badge takes room from the plot";

    s.headerScopeVolumeColour = true;
    // The peak is set directly; traceColour() reads it without a tick or a repaint.
    scope.engine.peak = 1.0f;
    EXPECT_EQ (scope.traceColour().getARGB(), juce::Colour (0xFFEF4444).getARGB()) << "a full-scale peak reads red";
}

// A silent trace, once drawn, is looked at ten times a second; sound brings back the 16 ms step.
TEST (HeaderScope, ASilentScopeSlowsItsTimerAndSoundSpeedsItUp)
{
    const ScopeSettingsGuard guard;
    AppSettings::getInstance().headerScopeLock = false;

    HeaderScope scope;
    scope.setBounds (0, 0, 160, 24);
    scope.setActive (true);
    ASSERT_EQ (scope.getTimerInterval(), 16);

    SineFeed feed;  // silence
    // The ticks are made by hand through tickWith(), and the test reads the interval that the
    // scope has chosen for its timer.
    for (int t = 0; t < 3; ++t)
    {
        feed.push (705);
        scope.tickWith (feed.feed (t * 16.0));
    }
    EXPECT_EQ (scope.getTimerInterval(), 100) << "silence drawn once: nothing changes until sound starts";

    feed.frequencies = { 220.0 };
    feed.push (4410);
    scope.tickWith (feed.feed (150.0));
    EXPECT_EQ (scope.getTimerInterval(), 16) << "sound: the trace moves";
    EXPECT_GT (scope.engine.peak, 0.1f);

    feed.frequencies.clear();
    // 40 x 705 = 28200 samples push the old sound out of even the longest range, 300 ms or 13230
    // samples, so the view is silent again.
    for (int t = 0; t < 40; ++t)
    {
        feed.push (705);
        scope.tickWith (feed.feed (250.0 + t * 16.0));
    }
    EXPECT_EQ (scope.getTimerInterval(), 100) << "silent again and drawn";

    scope.setActive (false);
    // A late tick adjusts the interval of a running timer, but must not start one that setActive
    // (false) has stopped.
    scope.tickWith (feed.feed (1000.0));
    EXPECT_FALSE (scope.isTimerRunning()) << "a hidden scope stays stopped";
}

} // namespace
} // namespace tq
