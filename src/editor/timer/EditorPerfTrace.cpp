/*
 * Turns audio and interface timings into a trace with one line per second, an on-screen overlay
 * and a report to copy. takePerfSecondCounters moves the running counters into a PerfSecond,
 * formatPerfTraceLine makes a line of it, and keepPerfTraceLine stores that line in a bounded
 * queue. The overlay shows the newest line of this queue and the report its last 120. Counters are
 * reset as they are read, so a second reader would take figures away from the first. The remaining
 * helpers write files, place and colour the overlay, count its frames and draw the editor's
 * border.
 */
#include "editor/timer/EditorPerfTrace.h"

#include "app/AppSettings.h"
#include "editor/core/EditorPaint.h"

#include <algorithm>
#include <climits>

namespace tq
{
namespace
{

juce::String fixed (double v, int decimals)
{
    // The asterisk takes the number of decimals from the argument before the value: 1.234 with 2
    // gives "1.23".
    return juce::String::formatted ("%.*f", decimals, v);
}

juce::String valueLine (const char* label, double v, int decimals)
{
    return juce::String (label) + " " + fixed (v, decimals) + " ms\n";
}

} // namespace

const char* previewMessageKindName (int kind)
{
    static const char* const names[] = { "?", "noteOn", "noteOff", "bend", "press", "cc", "other" };
    // The upper bound must follow the table's last index. Kind 0 reads "?", while anything outside
    // the table reads "other".
    return kind >= 0 && kind <= 6 ? names[kind] : "other";
}

juce::String formatPerfTraceLine (const PerfSecond& s)
{
    // One missed block or one click is enough to mark the second; a gap counts only above 100 ms,
    // so exactly 100 does not.
    const bool flag = s.misses > 0 || s.clicks > 0 || s.gapMaxMs > 100.0;
    juce::String line;
    line << s.clockText << (s.playing ? " PLAY" : " stop") << " | blk " << fixed (s.worstBlockMs, 2) << "/"
         << fixed (s.budgetMs, 2) << " ms (" << juce::String (s.blocks) << " blocks, min " << s.smallestBlock
         << ") miss " << juce::String (s.misses) << " | rebuild " << juce::String (s.rebuilds) << " max "
         << fixed (s.rebuildMaxMs, 2) << " ms" << " | clicks " << juce::String (s.clicks) << " peak "
         << fixed (s.clickPeak, 2) << " || gap " << fixed (s.gapMaxMs, 0) << " ms, timer " << fixed (s.timerMaxMs, 1)
         << " ms, paint " << fixed (s.paintMaxMs, 1) << " ms | publishes " << juce::String (s.publishes);
    if (flag)
        line << "  <<<";
    return line;
}

juce::String formatPerfClickLines (const PerfSecond& s)
{
    juce::String out;
    // The count is limited to the array's capacity before it is used as a loop bound; the message
    // count below gets the same treatment.
    const int n = std::clamp (s.numClickRecords, 0, BlockTimingStats::kMaxClickRecords);
    for (int i = 0; i < n; ++i)
    {
        const auto& r = s.clickRecords[static_cast<size_t> (i)];
        out << "      click at sample " << r.clickIndex << " of a " << r.blockSize << "-sample block"
            << (r.playing ? " (playing)" : " (stopped)") << ": samples";
        for (float v : r.samples)
            out << " " << fixed (v, 4);
        out << " | preview msgs:";
        const int m = std::clamp (r.numMessages, 0, BlockTimingStats::kMaxLoggedMessages);
        if (m == 0)
            out << " none";
        for (int j = 0; j < m; ++j)
        {
            const auto& msg = r.messages[static_cast<size_t> (j)];
            out << " " << previewMessageKindName (msg.kind) << ":" << msg.first << "/" << msg.second;
        }
        out << "\n";
    }
    return out;
}

juce::String perfTraceHeader (const juce::String& wrapperName, const juce::String& hostDescription,
                              const juce::String& osName, double sampleRate, int declaredBlock)
{
    juce::String h;
    h << "Tonquill perf trace - v" << kVersionText << " " << wrapperName << " in " << hostDescription << ", " << osName
      << ", " << fixed (sampleRate, 0) << " Hz, declared block " << declaredBlock << "\n"
      << "Each line = one second. blk = worst audio block / its budget; miss = blocks over budget;\n"
      << "rebuild = engine note-list rebuilds; clicks = steps in Tonquill's own output; gap = longest\n"
      << "time between UI frames; publishes = note-list changes. <<< marks a second worth a look.\n";
    return h;
}

juce::String toCrLf (const juce::String& text)
{
    // Existing CRLF pairs are folded to LF first; otherwise the second step would turn "\r\n" into
    // "\r\r\n". Text with mixed endings comes out uniform.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool replaceFileViaTemporary (const juce::File& target, const juce::String& content, int attempts, int waitMs)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // Waits only between attempts, on the calling thread: 3 attempts with 50 ms block for at
        // most 100 ms of sleep. With attempts at 0 nothing is written and the result is false.
        if (attempt > 0)
            juce::Thread::sleep (waitMs);
        target.getParentDirectory().createDirectory();
        // The new content goes to a temporary file next to the target first, so a failed write
        // leaves the old target in place. Each attempt uses a fresh one, deleted when it goes out
        // of scope.
        juce::TemporaryFile temp (target);
        if (temp.getFile().replaceWithText (content, false, false, nullptr) && temp.overwriteTargetFileWithTemporary())
            return true;
    }
    return false;
}

bool appendToTraceFile (const juce::File& file, const juce::String& text)
{
    // The stream opens an existing file with its position at the end, so earlier text is kept.
    juce::FileOutputStream out (file, 16384);
    if (! out.openedOk())
        return false;
    out.writeText (text, false, false, nullptr);
    // Flushing before the status check brings out errors from text that was still in the buffer.
    out.flush();
    return out.getStatus().wasOk();
}

void keepPerfTraceLine (PerfTraceState& s, const juce::String& line)
{
    s.lines.push_back (line);
    // The oldest lines leave first, so the queue holds the latest kMaxPerfTraceLines.
    while (s.lines.size() > static_cast<size_t> (kMaxPerfTraceLines))
        s.lines.pop_front();
}

void takePerfSecondCounters (BlockTimingStats& t, double sampleRate, PerfSecond& out)
{
    // exchange reads and resets in one step, so a value stored between a separate read and reset
    // cannot get lost.
    out.worstBlockMs = t.maxBlockMs.exchange (0.0);
    out.blocks = t.timedBlocks.exchange (0);
    out.smallestBlock = t.minBlockSize.exchange (0);  // 0: no block came
    out.misses = t.secondOverruns.exchange (0);
    out.rebuilds = t.notesBuilds.exchange (0);
    out.rebuildMaxMs = t.maxNotesBuildMs.exchange (0.0f);
    out.clicks = t.clickCount.exchange (0);
    out.clickPeak = t.maxOutputPeak.exchange (0.0f);
    out.timerMaxMs = t.uiTimerMaxMs.exchange (0.0f);
    // The budget comes from the smallest block of the second, the tightest case: 512 samples at
    // 48000 Hz give 10.67 ms. Without a block or a sample rate it is 0.
    out.budgetMs = out.smallestBlock > 0 && sampleRate > 0.0 ? out.smallestBlock / sampleRate * 1000.0 : 0.0;
    out.numClickRecords = std::clamp (t.numClickRecords.load(), 0, BlockTimingStats::kMaxClickRecords);
    for (int i = 0; i < out.numClickRecords; ++i)
        out.clickRecords[static_cast<size_t> (i)] = t.clickRecords[static_cast<size_t> (i)];
    t.numClickRecords.store (0);
}

// ---- overlay and report ---------------------------------------------------------------------

double perfBudgetUse (const PerfFigures& f)
{
    if (f.sampleRate <= 0.0)
        return 0.0;
    // A 480-sample block at 48000 Hz lasts 10 ms, so 2.5 ms of work is 25 percent.
    const double budget = f.blockSize / f.sampleRate * 1000.0;
    return budget > 0.0 ? f.audioBlock / budget * 100.0 : 0.0;
}

juce::String buildPerfOverlayText (const PerfFigures& f, float fps, const PerfTraceState& s)
{
    // Labels are matched to paintPhases by index. A new phase needs a label at the same position
    // here and in buildPerfReport, or the loops read past the tables.
    static const char* const phaseLabels[] = { "  prep  ", "  grid  ", "  ghosts", "  spectr", "  image ", "  headnv",
                                               "  notes ", "  lfo   ", "  ctrl  ", "  expr  ", "  dialog" };
    const double r = f.sampleRate;
    juce::String t;
    t << "AUDIO " << fixed (f.audioBlock, 2) << " ms  (" << fixed (perfBudgetUse (f), 1) << "% of " << f.blockSize
      << "smp @ " << fixed (r / 1000.0, 1) << "k)\n";
    t << valueLine ("  synth ", f.audioSynth, 2) << valueLine ("  fx    ", f.audioFx, 2)
      << valueLine ("  engine", f.audioEngine, 2) << valueLine ("  expand", f.audioExpand, 2);
    t << "  overruns " << juce::String (f.overruns) << (f.overrunActivity > 0.5 ? "  (ACTIVE)" : "") << "\n";
    t << valueLine ("PAINT  ", f.paintTotal, 2);
    for (size_t i = 0; i < f.paintPhases.size(); ++i)
        t << valueLine (phaseLabels[i], f.paintPhases[i], 2);
    t << valueLine ("UITICK ", f.uiTickPeak, 2);
    t << "FPS    " << fixed (fps, 1) << "\n";
    t << "voices " << f.voices << "  notes " << f.notes << "\n";
    const int latency = std::max (0, f.latency);
    t << "PDC    " << latency << "smp (" << (r > 0.0 ? fixed (latency / r * 1000.0, 1) : juce::String ("?")) << "ms)\n";
    // The effects' share is what remains of the total after the hosted synth: 1024 in all with 256
    // hosted leaves 768.
    t << "  synth " << f.hostedLatency << "  fx " << (latency - f.hostedLatency) << "\n";
    t << "trace: perf-trace.txt (" << static_cast<int> (s.lines.size()) << " s)\n";
    if (! s.lines.empty())
    {
        const auto& newest = s.lines.back();
        const int bar = newest.indexOf ("| ");
        // Skips the clock and play state before the first bar, so the overlay line begins at
        // "blk", and cuts the rest to 60 characters.
        t << (bar >= 0 ? newest.substring (bar + 2) : newest).substring (0, 60) << "\n";
    }
    t << "F10 close   C copy report";
    return t;
}

juce::Colour perfOverlayOutline (double overrunActivity, double budgetUse)
{
    // Uses the same 0.5 threshold as the "(ACTIVE)" mark in the overlay text, so the red outline
    // and the mark appear together. Budget use alone turns it amber above 50 percent and red above
    // 90.
    if (overrunActivity > 0.5 || budgetUse > 90.0)
        return juce::Colour (0xFFEF4444);
    if (budgetUse > 50.0)
        return juce::Colour (0xFFF59E0B);
    return juce::Colour (0xFF22C55E);
}

juce::Rectangle<int> perfOverlayBounds (juce::Rectangle<int> roll, int numLines, float lineHeight, float scale)
{
    const auto k = [scale] (float v) { return static_cast<int> (v * scale); };
    const int w = k (260.0f);
    const int h = static_cast<int> (static_cast<float> (numLines) * lineHeight) + k (16.0f);
    const int x = roll.getRight() - k (10.0f) - w;
    // The box sits 52 scaled pixels above the roll's bottom but never starts higher than 44. At
    // scale 1 with a height of 376, a bottom of 800 gives y = 372, while a bottom of 400 would
    // give -28 and is held at 44.
    const int y = std::max (k (44.0f), roll.getBottom() - k (52.0f) - h);
    return { x, y, w, h };
}

juce::String buildPerfReport (const PerfFigures& f, const PerfTraceState& s, const juce::String& tracePath)
{
    static const char* const phaseLabels[] = { "paint.prep    ", "paint.grid    ", "paint.ghosts  ", "paint.spectro ",
                                               "paint.image   ", "paint.headnav ", "paint.notes   ", "paint.lfo     ",
                                               "paint.control ", "paint.expr    ", "paint.dialogs " };
    const double r = f.sampleRate;
    juce::String t;
    t << "=== Tonquill perf report ===\n";
    t << "version " << kVersionText << "  wrapper " << f.wrapperName << "\n";
    t << "buffer " << f.blockSize << " smp @ " << fixed (r, 0) << " Hz  (budget "
      << fixed (r > 0.0 ? f.blockSize / r * 1000.0 : 0.0, 2) << " ms)\n";
    t << valueLine ("audio.block   ", f.audioBlock, 3) << valueLine ("audio.synth   ", f.audioSynth, 3)
      << valueLine ("audio.fx      ", f.audioFx, 3) << valueLine ("audio.engine  ", f.audioEngine, 3)
      << valueLine ("audio.expand  ", f.audioExpand, 3);
    t << "audio.overruns " << juce::String (f.overruns) << "\n";
    t << valueLine ("paint.total   ", f.paintTotal, 3);
    for (size_t i = 0; i < f.paintPhases.size(); ++i)
        t << valueLine (phaseLabels[i], f.paintPhases[i], 3);
    t << valueLine ("ui.tick       ", f.uiTickPeak, 3);
    t << "session: notes " << f.notes << "  voices " << f.voices << "  editor " << f.editorW << "x" << f.editorH << "\n";
    t << "synth: " << f.hostedName << "\n";
    t << "\nTRACE (last 120 s, newest last; full file: " << tracePath << ")\n";
    // With 300 lines the report starts at index 180. The size is compared first because the
    // unsigned subtraction would wrap around for a shorter queue.
    const size_t first = s.lines.size() > 120 ? s.lines.size() - 120 : 0;
    for (size_t i = first; i < s.lines.size(); ++i)
        t << s.lines[i] << "\n";
    return t;
}

void countOverlayFrame (PerfTraceState& s, double nowMs)
{
    // A start of zero means that no window is open; the first frame only opens one and is not
    // counted.
    if (s.fpsWindowStart <= 0.0)
    {
        s.fpsWindowStart = nowMs;
        s.fpsCount = 0;
        return;
    }
    ++s.fpsCount;
    const double elapsed = nowMs - s.fpsWindowStart;
    // The figure changes at most twice a second: 30 frames in 500 ms give 60, and that value
    // stands until the next window closes.
    if (elapsed >= 500.0)
    {
        s.fpsValue = static_cast<float> (s.fpsCount * 1000.0 / elapsed);
        s.fpsCount = 0;
        s.fpsWindowStart = nowMs;
    }
}

void paintEditorFrame (juce::Graphics& g, int w, int h)
{
    g.setColour (juce::Colour (0xFF01030A));
    g.drawRect (0, 0, w, h, 1);
    const auto strips = [&g] (juce::Colour c, juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        g.setColour (c);
        g.fillRect (a);
        g.fillRect (b);
    };
    // Light strips along the top and left and dark ones along the bottom and right make a raised
    // edge inside the outline. The second ring, one pixel further in, repeats it more faintly.
    strips (juce::Colours::white.withAlpha (0.17f), { 1, 1, w - 2, 1 }, { 1, 1, 1, h - 2 });
    strips (juce::Colours::black.withAlpha (0.62f), { 1, h - 2, w - 2, 1 }, { w - 2, 1, 1, h - 2 });
    strips (juce::Colours::white.withAlpha (0.06f), { 2, 2, w - 4, 1 }, { 2, 2, 1, h - 4 });
    strips (juce::Colours::black.withAlpha (0.22f), { 2, h - 3, w - 4, 1 }, { w - 3, 2, 1, h - 4 });
}

juce::File getPerfTraceFile()
{
    const auto folder = getAppDataFolder();
    // Without a data folder the result is an empty File, not a file name with no folder to hold
    // it.
    return folder == juce::File() ? juce::File() : folder.getChildFile ("perf-trace.txt");
}

} // namespace tq
