// The editor's performance trace: starting it, the line of every second, the overlay and the
// report, from the processor's block statistics and the roll's paint timings.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

// Puts every figure of the run back to its starting value before the trace is switched on, so
// peaks from before the start cannot show up in the first line. The file is then replaced by one
// that holds just the header.
void TonquillAudioProcessorEditor::startPerfTrace()
{
    auto& p = *processor;
    auto& t = p.block.timing;
    t.maxBlockMs.store (0.0);
    t.timedBlocks.store (0);
    t.minBlockSize.store (0);
    t.secondOverruns.store (0);
    t.notesBuilds.store (0);
    t.maxNotesBuildMs.store (0.0f);
    t.clickCount.store (0);
    t.maxOutputPeak.store (0.0f);
    t.numClickRecords.store (0);
    t.uiTimerMaxMs.store (0.0f);
    t.decayingMaxBlockMs.store (0.0);
    t.hostedRenderMs.store (0.0f);
    t.fxChainMs.store (0.0f);
    t.engineToEndMs.store (0.0f);
    t.triggerBuildMs.store (0.0f);
    t.load.store (0.0f);
    t.overruns.store (0);
    p.paintTotalMs.store (0.0);
    p.worstPaintMs.store (0.0);
    roll.paintPeaks.fill (0.0f);

    // The panel's place outlives the reset. Everything else returns to its defaults, which matter
    // to appendPerfTraceLine: lastPublishedVersion -1 and lastLineMs 0.0 make its first call set
    // baselines instead of reporting.
    const auto bounds = perf.overlayBounds;
    perf = {};
    perf.overlayBounds = bounds;
    perf.on = true;

    const auto header = perfTraceHeader (juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType),
                                         juce::PluginHostType().getHostDescription(),
                                         juce::SystemStats::getOperatingSystemName(), p.getSampleRate(),
                                         p.getBlockSize());
    // An empty File means there is no path to write to; the trace then runs in memory alone.
    if (const auto file = getPerfTraceFile(); file != juce::File())
        replaceFileViaTemporary (file, toCrLf (header));
}

// Clears just the flag. The lines gathered so far stay in perf, so a report can still be built
// from them until the next start.
void TonquillAudioProcessorEditor::stopPerfTrace()
{
    perf.on = false;
}

// Expects one call per timer tick. Each call updates the longest gap between ticks and the publish
// count; once at least 1000 ms have passed since the last line, it turns them and the processor's
// counters into a new one.
void TonquillAudioProcessorEditor::appendPerfTraceLine()
{
    auto& p = *processor;
    const double now = clock->highResolutionMs();
    if (perf.lastTickMs > 0.0)
        perf.gapMaxMs = std::max (perf.gapMaxMs, now - perf.lastTickMs);
    perf.lastTickMs = now;

    // Counts publishes as revision steps: 41 at one tick and 44 at the next add 3. A revision that
    // went down adds nothing and becomes the new baseline.
    const auto version = p.mainSequence.getRevision();
    if (perf.lastPublishedVersion >= 0 && perf.lastPublishedVersion < version)
        perf.publishes += version - perf.lastPublishedVersion;
    perf.lastPublishedVersion = version;

    // The first call only starts the clock, since no full second has been measured yet.
    if (perf.lastLineMs == 0.0)
    {
        perf.lastLineMs = now;
        return;
    }
    if (now - perf.lastLineMs < 1000.0)
        return;
    // Set to now, not to the due time, so a late line shifts the following ones instead of causing
    // several in a row. A line at 1008 ms makes the next one due from 2008 ms.
    perf.lastLineMs = now;

    PerfSecond second;
    // This empties the counters it reads, so it has to stay behind the 1000 ms check; an earlier
    // call would throw away part of the second.
    takePerfSecondCounters (p.block.timing, p.getSampleRate(), second);
    second.paintMaxMs = p.takeWorstPaintMs();
    second.clockText = juce::Time::getCurrentTime().formatted ("%H:%M:%S");
    second.playing = p.isHostPlaying() || p.ownTransportPlaying.load();
    second.gapMaxMs = perf.gapMaxMs;
    second.publishes = perf.publishes;

    const auto line = formatPerfTraceLine (second);
    // Kept in memory first, so the line survives for the report even if the append to the file
    // fails.
    keepPerfTraceLine (perf, line);
    if (const auto file = getPerfTraceFile(); file != juce::File())
        appendToTraceFile (file, toCrLf (line + "\n" + formatPerfClickLines (second)));
    // Both cover one line's interval and are cleared only after the line has used them.
    perf.gapMaxMs = 0.0;
    perf.publishes = 0;
}

// Only loads values and resets none, so the overlay and the report can call it at any time without
// disturbing the per-second lines. The atomics are loaded one after another, so the figures may
// stem from neighbouring blocks.
PerfFigures TonquillAudioProcessorEditor::collectPerfFigures() const
{
    auto& p = *processor;
    const auto& t = p.block.timing;
    PerfFigures f;
    f.audioBlock = t.decayingMaxBlockMs.load();
    f.audioSynth = t.hostedRenderMs.load();
    f.audioFx = t.fxChainMs.load();
    f.audioEngine = t.engineToEndMs.load();
    f.audioExpand = t.triggerBuildMs.load();
    f.paintTotal = p.paintTotalMs.load();
    // The copy runs over the whole of paintPeaks, so that must never hold more than the 11 entries
    // of paintPhases.
    std::copy (roll.paintPeaks.begin(), roll.paintPeaks.end(), f.paintPhases.begin());
    f.uiTickPeak = t.uiTickPeakMs.load();
    f.overruns = t.overruns.load();
    f.overrunActivity = t.load.load();
    f.sampleRate = p.getSampleRate();
    f.blockSize = t.lastBlockSize.load() >= 1 ? t.lastBlockSize.load() : p.getBlockSize();
    f.voices = p.engine.getActiveMemberCount();
    f.notes = p.mainSequence.getNumNotes();
    f.latency = p.getLatencySamples();
    f.hostedLatency = p.synthHost.getLatencySamples();
    f.wrapperName = juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType);
    f.hostedName = p.synthHost.getPluginName();
    f.editorW = getWidth();
    f.editorH = getHeight();
    return f;
}

juce::String TonquillAudioProcessorEditor::buildPerfReport() const
{
    // The tq:: is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return tq::buildPerfReport (collectPerfFigures(), perf, getPerfTraceFile().getFullPathName());
}

void TonquillAudioProcessorEditor::paintPerfOverlay (juce::Graphics& g)
{
    const auto f = collectPerfFigures();
    // Counted before the text is built, so a frame rate renewed in this paint is already shown in
    // it.
    countOverlayFrame (perf, clock->highResolutionMs());
    const auto text = buildPerfOverlayText (f, perf.fpsValue, perf);
    const float s = AppSettings::getInstance().getUiScale();
    const auto font = makeSairaRegularFont (11.0f * s);
    // The number of text lines sets the panel's height, so the text has to be complete before the
    // bounds are computed.
    const int lines = juce::StringArray::fromLines (text).size();
    const auto bounds = perfOverlayBounds (roll.getBounds(), lines, font.getHeight(), s);
    perf.overlayBounds = bounds;

    const auto panel = bounds.toFloat();
    g.setColour (juce::Colour (0xE8060A12));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (perfOverlayOutline (f.overrunActivity, perfBudgetUse (f)));
    // The half-pixel inset puts the 1-pixel stroke's centre line in the middle of the edge pixels,
    // which keeps it sharp and inside the panel.
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, std::max (0.0f, panel.getWidth() - 1.0f),
                            std::max (0.0f, panel.getHeight() - 1.0f), 4.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    const int inset = static_cast<int> (8.0f * s);
    // The y passed here is the first line's baseline, hence the added ascent. At scale 1.5 the
    // panel is 390 wide and the inset 12, which leaves 366 for the text.
    g.drawMultiLineText (text, bounds.getX() + inset, bounds.getY() + inset + static_cast<int> (font.getAscent()),
                         bounds.getWidth() - 2 * inset);
}

} // namespace tq
