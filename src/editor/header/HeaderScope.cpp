/*
 * Shows the instrument's output as a small waveform and offers its settings menu. On each timer
 * tick readFeed() gathers the processor's meter values, tickWith() hands them to the engine, and a
 * repaint follows only if the engine asks for one; paint() then draws from the engine's snapshot
 * and view. The menu works through AppSettings: getMenuItems() builds ids that handleMenuResult()
 * turns back into settings, which the next tick and paint read. The processor's captureEnabled
 * flag is shared with other scopes, so setActive() asks before clearing it.
 */
#include "editor/header/HeaderScope.h"
#include "ui/WindowMenuOptions.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "processor/block/GiveWayToHost.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Several ids are bases for a run: ranges use 100 to 104, gains 200 to 203, cycles 520 to 524. The
// first three lock ids must stay consecutive, because their distance from lockLowest is the stored
// lock note. Id 0 is kept for headings and a dismissed menu.
enum MenuId
{
    lockLowest = 510, lockHighest = 511, lockLast = 512, lockOff = 513,
    cyclesAuto = 520,
    rangeFirst = 100,
    gainAuto = 200,
    styleLine = 300, styleFilled = 301, volumeColour = 302,
    openVisualizer = 400, hideFromHeader = 401, tuningSnap = 402
};

// An entry's index is its offset from the menu's base id. The entry counts are repeated as
// literals in getMenuItems() and handleMenuResult(), so a longer table needs both changed. In the
// cycle and gain tables 0 means Auto.
constexpr int kRanges[] = { 30, 60, 100, 150, 300 };
constexpr int kCycles[] = { 0, 1, 2, 4, 8 };
constexpr int kGains[] = { 0, 1, 2, 4 };
// The capture step while the trace moves, and while it rests (silent and drawn).
constexpr int kRunningPeriodMs = 16;
constexpr int kRestingPeriodMs = 100;

juce::Colour lerp (juce::Colour a, juce::Colour b, float t) { return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t)); }
} // namespace

HeaderScopeSettings currentHeaderScopeSettings()
{
    const auto& s = AppSettings::getInstance();
    return { s.headerScopeRangeMs, s.headerScopeLock, s.headerScopeLockNote, s.headerScopeCycles };
}

HeaderScope::HeaderScope() = default;

juce::String HeaderScope::getTooltip()
{
    const auto key = getToolRegistry().getLabelKeyText (toggleOscilloscope);
    return "Output waveform, locked to the lowest note - click: open a Visualizer" + (key.isEmpty() ? juce::String() : " (" + key + ")")
           + ", right-click: settings";
}

// Stopped here, while the members that the callback uses still exist.
HeaderScope::~HeaderScope() { stopTimer(); }

void HeaderScope::setActive (bool shouldRun)
{
    if (shouldRun)
    {
        // Reset before the timer starts, so the first tick doesn't continue tracking from before
        // the scope was hidden.
        engine.resetTracking();
        if (processor != nullptr)
            processor->block.meters.captureEnabled.store (true);
        startTimer (kRunningPeriodMs);
        return;
    }
    stopTimer();
    // With otherScopeActive unset, no other scope is assumed and the capture goes off.
    if (processor != nullptr && ! (otherScopeActive && otherScopeActive()))
        processor->block.meters.captureEnabled.store (false);
}

HeaderScopeFeed HeaderScope::readFeed() const
{
    HeaderScopeFeed feed;
    if (processor == nullptr)
        return feed;
    const auto& m = processor->block.meters;
    // A pointer into the processor, not a copy: the feed must not outlive the processor.
    feed.ring = &m.scopeRingLeft;
    // The rate is 0 until the processor has been given one; 44100 stands in so that the engine
    // gets a positive rate.
    feed.sampleRate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 44100.0;
    // Loaded before the ring index: acquire keeps the later loads from moving ahead of it, so they
    // can't be older than what a release store of this counter published.
    feed.beatCounter = m.scopeBeatCounter.load (std::memory_order_acquire);
    feed.beatRingIndex = m.scopeBeatRingIndex.load();
    feed.transportPlaying = m.scopeTransportPlaying.load();
    feed.lowestFrequency = m.lowestHeldNoteFrequency.load();
    feed.highestFrequency = m.highestHeldNoteFrequency.load();
    feed.latestFrequency = m.latestNoteFrequency.load();
    // The pitches only tune the lock onto a held chord: with nothing held they are not asked
    // for (they walk every selected note).
    if (soundingPitches && feed.lowestFrequency > 0.0f)
        feed.soundingPitches = soundingPitches();
    feed.nowMs = clock->highResolutionMs();
    return feed;
}

void HeaderScope::timerCallback()
{
    if (processor == nullptr || skipsForHost (*processor, giveWay))
        return;
    // Set again on every tick, since the flag is shared: if another scope clears it on closing,
    // capture resumes at this one's next tick.
    processor->block.meters.captureEnabled.store (true);
    tickWith (readFeed());
}

void HeaderScope::tickWith (const HeaderScopeFeed& feed)
{
    if (engine.tick (feed, currentHeaderScopeSettings(), isHovered()))
        requestRepaint();
    // A silent scrolling trace, drawn already, changes only when sound starts: looked at less often.
    if (isTimerRunning())
    {
        // All three conditions are needed: a locked view, a silence not yet drawn or a hovering
        // mouse keeps the 16 ms step. While resting, new sound may be noticed up to about 100 ms
        // late.
        const bool resting = engine.getMode() == HeaderScopeEngine::Mode::scrolling && engine.silentPainted && ! isHovered();
        const int period = resting ? kRestingPeriodMs : kRunningPeriodMs;
        // startTimer() restarts the countdown, so it is called only when the period changes.
        if (getTimerInterval() != period)
            startTimer (period);
    }
}

// ---- menu ---------------------------------------------------------------------------------------

RollMenuItems HeaderScope::getMenuItems() const
{
    const auto& s = AppSettings::getInstance();
    RollMenuItems items;
    const auto header = [&items] (const juce::String& text) { items.push_back ({ 0, text }); };
    const auto item = [&items] (int id, const juce::String& text, bool ticked, bool enabled = true)
    { items.push_back ({ id, text, enabled, ticked }); };

    header ("Lock to");
    item (lockLowest, "Lowest note", s.headerScopeLock && s.headerScopeLockNote == 0);
    item (lockHighest, "Highest note", s.headerScopeLock && s.headerScopeLockNote == 1);
    item (lockLast, "Last played note", s.headerScopeLock && s.headerScopeLockNote == 2);
    item (lockOff, "Off (scrolling)", ! s.headerScopeLock);
    header ("Cycles shown (locked)");
    // The tick compares stored values, not indices; a setting that isn't in the table leaves the
    // whole group unticked.
    for (int i = 0; i < 5; ++i)
        item (cyclesAuto + i, i == 0 ? juce::String ("Auto") : juce::String (kCycles[i]), s.headerScopeCycles == kCycles[i]);
    header ("Range (unlocked)");
    for (int i = 0; i < 5; ++i)
        item (rangeFirst + i, juce::String (kRanges[i]) + " ms", s.headerScopeRangeMs == kRanges[i]);
    header ("Gain");
    for (int i = 0; i < 4; ++i)
        item (gainAuto + i, i == 0 ? juce::String ("Auto") : juce::String (kGains[i]) + "x", s.headerScopeGain == kGains[i]);
    header ("Style");
    item (styleLine, "Line", s.headerScopeStyle == 0);
    item (styleFilled, "Filled", s.headerScopeStyle == 1);
    item (volumeColour, "Colour by volume", s.headerScopeVolumeColour);
    items.push_back (RollMenuItem::separator());
    item (openVisualizer, "Open Visualizer" + getToolRegistry().keySuffix (toggleOscilloscope), false, onClick != nullptr);
    item (tuningSnap, "Tuning Snap...", false, onTuningSnap != nullptr);
    item (hideFromHeader, "Hide from header", false);
    return items;
}

void HeaderScope::handleMenuResult (int id)
{
    auto& s = AppSettings::getInstance();
    bool changed = true;
    // Id 512 turns the lock on with note 512 - 510 = 2, the last played. Id 513 only turns it off
    // and leaves the stored note for later.
    if (id >= lockLowest && id <= lockOff)
    {
        s.headerScopeLock = id != lockOff;
        if (id != lockOff)
            s.headerScopeLockNote = id - lockLowest;
        // The lock found under the previous choice no longer applies, so the engine has to start
        // looking afresh.
        engine.resetLock();
    }
    else if (id >= cyclesAuto && id < cyclesAuto + 5)
    {
        s.headerScopeCycles = kCycles[id - cyclesAuto];
        engine.resetLock();
    }
    else if (id >= rangeFirst && id < rangeFirst + 5)
        s.headerScopeRangeMs = kRanges[id - rangeFirst];
    else if (id >= gainAuto && id < gainAuto + 4)
        s.headerScopeGain = kGains[id - gainAuto];
    else if (id == styleLine || id == styleFilled)
        s.headerScopeStyle = id - styleLine;
    else if (id == volumeColour)
        s.headerScopeVolumeColour = ! s.headerScopeVolumeColour;
    else
    {
        // These entries run commands, so the common save is skipped; hiding saves for itself,
        // before onHide, so the owner already finds the new state stored. The callbacks must not
        // delete the scope, because repaint() still runs on it afterwards.
        changed = false;
        if (id == openVisualizer)
            callIfSet (onClick);
        else if (id == tuningSnap)
            callIfSet (onTuningSnap);
        else if (id == hideFromHeader)
        {
            s.headerScopeShown = false;
            s.saveSettings();
            callIfSet (onHide);
        }
    }
    if (changed)
        s.saveSettings();
    repaint();
}

void HeaderScope::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        const auto items = getMenuItems();
        // The menu can answer after the scope has been deleted; the safe pointer is null by then
        // and the answer is dropped.
        juce::Component::SafePointer<HeaderScope> safe (this);
        auto answer = [safe] (int id)
        {
            if (safe != nullptr && id != 0)
                safe->handleMenuResult (id);
        };
        if (menuPresenter)
            menuPresenter (items, *this, std::move (answer));
        else
            showWindowMenu (buildRollPopupMenu (items), windowMenuOptions (*this), std::move (answer));
        return;
    }
    // Reached only by non-popup clicks, so a Ctrl-click on macOS opens the menu and not the
    // Visualizer. The middle button does nothing.
    if (e.mods.isLeftButtonDown())
        callIfSet (onClick);
}

// ---- paint --------------------------------------------------------------------------------------

juce::Colour HeaderScope::traceColour() const
{
    const auto accent = getTheme().getAccentColour();
    if (! AppSettings::getInstance().headerScopeVolumeColour)
        return accent;
    // The peak runs from accent through amber at 0.5 to red at 1: 0.25 is halfway to amber, 0.75
    // halfway from amber to red.
    const float p = juce::jlimit (0.0f, 1.0f, engine.peak);
    return p <= 0.5f ? lerp (accent, juce::Colour (0xFFFBBF24), p / 0.5f)
                     : lerp (juce::Colour (0xFFFBBF24), juce::Colour (0xFFEF4444), (p - 0.5f) / 0.5f);
}

void HeaderScope::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = isHovered();
    const float scale = AppSettings::getInstance().getUiScale();

    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
    const auto outline = makeChamferedPanelPath (r, 4.0f, 7.0f);
    fillHoverPanelGradient (g, outline, h, hovered);
    g.setColour (theme.getOverlayColour (juce::Colour (0x15FFFFFF)));
    g.fillRect (juce::Rectangle<float> (4.5f, 0.5f, juce::jmax (0.0f, w - 10.0f), 1.0f));
    g.setColour (hovered ? theme.getAccentColour().withAlpha (static_cast<juce::uint8> (0xCC))
                         : theme.getMutedCustomColour (juce::Colour (0xFF475569)));
    g.strokePath (outline, juce::PathStrokeType (0.8f));

    float plotWidth = juce::jmax (w - 13.0f, 0.0f);
    if (badgeText.isNotEmpty())
    {
        const auto font = makeSairaSemiBoldFont (9.0f);
        // A measured badge is dot (6) plus gap (4), both scaled, plus the text and 2 spare pixels:
        // at scale 1 a 20-pixel text gives 32.
        const float badge = badgeWidth > 0.0f ? badgeWidth : 4.0f * scale + 6.0f * scale + font.getStringWidthFloat (badgeText) + 2.0f;
        const float x = (w - 0.5f) - 9.0f * scale - badge;
        const float dot = 6.0f * scale;
        g.setColour (badgeColour);
        g.fillEllipse (x, (h - dot) * 0.5f, dot, dot);
        g.setColour (badgeColour.withAlpha (static_cast<juce::uint8> (0xD9)));
        g.setFont (font);
        g.drawText (badgeText, juce::Rectangle<float> (x + dot + 4.0f * scale, 0.0f, juce::jmax (0.0f, badge - dot - 4.0f * scale), h),
                    juce::Justification::centredLeft, false);
        // Keeps the trace clear of the badge. At scale 1, width 160 and badge 32, the plot is 147
        // - 43 = 104 wide and ends at x = 110, while the badge starts at 118.5.
        plotWidth = juce::jmax (0.0f, plotWidth - (11.0f * scale + badge));
    }
    // paintPlot() divides by the whole-pixel width, so a plot narrower than two pixels is not
    // drawn.
    if (static_cast<int> (plotWidth) > 1)
        paintPlot (g, { 6.0f, 4.0f, plotWidth, juce::jmax (h - 9.0f, 0.0f) }, hovered);
}

void HeaderScope::paintPlot (juce::Graphics& g, juce::Rectangle<float> plot, bool hovered)
{
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (plot.toNearestInt());
    const float height = plot.getHeight();
    // The 4.5 is the plot's top edge, 4 as passed by paint(), plus a half for rounding: height 31
    // gives 20. Moving the plot means changing this too.
    const float centre = static_cast<float> (static_cast<int> (height / 2.0f + 4.5f));
    g.setColour (juce::Colour (0x16FFFFFF));
    g.fillRect (plot.getX(), centre, plot.getWidth(), 1.0f);

    const auto& e = engine;
    // Without a usable snapshot only the centre line is left.
    if (e.snapshotCount <= 1 || e.viewLength <= 1)
        return;
    const auto& s = AppSettings::getInstance();
    const float amplitude = 0.42f * height;
    const float gain = s.headerScopeGain != 0 ? static_cast<float> (s.headerScopeGain) : e.autoGain;
    const auto colour = traceColour();
    const int columns = static_cast<int> (plot.getWidth());
    const double perPixel = static_cast<double> (e.viewLength) / columns;
    const auto yOf = [&] (float sample) { return centre - juce::jlimit (-1.0f, 1.0f, sample * gain) * amplitude; };
    const bool filled = s.headerScopeStyle == 1;

    juce::Path path;
    // Up to 1.5 samples per pixel one point per column is enough. Above that, single points would
    // miss peaks, so each column takes its lowest and highest sample. The filled style needs those
    // two edges at any zoom.
    if (! filled && perPixel < 1.5)
    {
        for (int i = 0; i < columns; ++i)
        {
            // The plot's left edge, 6, plus half a pixel to hit the column's centre.
            const float x = static_cast<float> (i) + 6.5f;
            const float y = yOf (e.sampleAt (e.viewStart + i * perPixel));
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
    }
    else
    {
        std::vector<std::pair<float, float>> extent (static_cast<size_t> (columns));
        for (int i = 0; i < columns; ++i)
        {
            // View positions are made relative to the snapshot. With viewStart 1000, snapshotStart
            // 900 and 8 samples per pixel, column 2 covers samples 116 to 123 and column 3 starts
            // at 124, leaving no gap.
            const int a = static_cast<int> (std::floor (e.viewStart + i * perPixel - e.snapshotStart));
            // At least one sample per column, even when a pixel spans less than one.
            const int b = std::max (a + 1, static_cast<int> (std::floor (e.viewStart + (i + 1) * perPixel - e.snapshotStart)));
            float lo = 0.0f, hi = 0.0f;
            bool any = false;
            for (int k = std::max (a, 0); k < std::min (b, e.snapshotCount); ++k)
            {
                const float v = juce::jlimit (-1.0f, 1.0f, e.snapshot[static_cast<size_t> (k)] * gain);
                // The first sample sets both ends, so a column entirely above zero isn't stretched
                // down to the centre. A column outside the snapshot stays at zero.
                lo = any ? std::min (lo, v) : v;
                hi = any ? std::max (hi, v) : v;
                any = true;
            }
            float top = centre - hi * amplitude, bottom = centre - lo * amplitude;
            // Keeps flat or silent columns one pixel tall, so the trace doesn't vanish there.
            if (bottom - top < 1.0f)
            {
                const float mid = (top + bottom) * 0.5f;
                top = mid - 0.5f;
                bottom = mid + 0.5f;
            }
            if (filled)
            {
                // Stretches the column to the centre line, so the fill has no hole between wave
                // and axis.
                top = std::min (top, centre);
                bottom = std::max (bottom, centre);
            }
            extent[static_cast<size_t> (i)] = { top, bottom };
        }
        const float offset = filled ? 6.5f : 7.0f;
        for (int i = 0; i < columns; ++i)
        {
            const float x = static_cast<float> (i) + offset;
            if (i == 0)
                path.startNewSubPath (x, extent[0].first);
            else
                path.lineTo (x, extent[static_cast<size_t> (i)].first);
        }
        // Returns right to left along the lower edge, which makes one closed outline with the
        // upper edge drawn above.
        for (int i = columns - 1; i >= 0; --i)
            path.lineTo (static_cast<float> (i) + offset, extent[static_cast<size_t> (i)].second);
        path.closeSubPath();
    }

    if (filled)
    {
        g.setColour (colour.withMultipliedAlpha (hovered ? 0.95f : 0.85f));
        g.fillPath (path);
        g.setColour (colour.withMultipliedAlpha (hovered ? 1.0f : 0.95f));
        g.strokePath (path, juce::PathStrokeType (0.8f));
        return;
    }
    // The wide, faint stroke goes down first as a glow, and the thin one is drawn over it.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x38)));
    g.strokePath (path, juce::PathStrokeType (2.6f));
    g.setColour (colour.withMultipliedAlpha (hovered ? 1.0f : 0.9f));
    g.strokePath (path, juce::PathStrokeType (1.1f));
}

} // namespace tq
