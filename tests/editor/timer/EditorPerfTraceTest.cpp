// The performance trace: line and click-line text, the "<<<" mark, the CR LF file with its
// header, 900 lines in memory, the overlay's text, colours and place, the report, the frame and
// the trace keys.

#include "editor/core/EditorFixture.h"

#include "pianoroll/core/RollClock.h"

namespace tq
{
namespace
{

using test::EditorTest;

// A second in which nothing happened, with a fixed clock text so that whole lines can be compared.
// It carries no mark, so a test that changes one number knows what caused one.
PerfSecond quietSecond()
{
    PerfSecond s;
    s.clockText = "12:34:56";
    return s;
}

TEST (EditorPerfTrace, LineTextAndTheMarkOfASecondWorthALook)
{
    auto s = quietSecond();
    EXPECT_EQ (formatPerfTraceLine (s),
               "12:34:56 stop | blk 0.00/0.00 ms (0 blocks, min 0) miss 0 | rebuild 0 max 0.00 ms | clicks 0 peak 0.00"
               " || gap 0 ms, timer 0.0 ms, paint 0.0 ms | publishes 0");

    s.playing = true;
    // The numbers have more digits than the line shows, so rounding is checked as well: 1.234
    // gives 1.23, 0.126 gives 0.13 and 40.4 gives 40.
    s.worstBlockMs = 1.234;
    s.budgetMs = 11.61;
    s.blocks = 86;
    s.smallestBlock = 512;
    s.rebuilds = 2;
    s.rebuildMaxMs = 0.5;
    s.clickPeak = 0.126;
    s.gapMaxMs = 40.4;
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; the expected text has the even
    // digit, 2.2.
    s.timerMaxMs = 2.25;
    s.paintMaxMs = 7.04;
    s.publishes = 3;
    EXPECT_EQ (formatPerfTraceLine (s),
               "12:34:56 PLAY | blk 1.23/11.61 ms (86 blocks, min 512) miss 0 | rebuild 2 max 0.50 ms | clicks 0 peak 0.13"
               " || gap 40 ms, timer 2.2 ms, paint 7.0 ms | publishes 3");

    struct Case
    {
        const char* name;
        std::int64_t misses, clicks;
        double gap;
        bool marked;
    };
    // A single missed block or click is enough for the mark, but a gap has to be longer than 100
    // ms; exactly 100 is still unmarked.
    const Case cases[] = {
        { "a missed block", 1, 0, 0.0, true },
        { "a click", 0, 1, 0.0, true },
        { "a 101 ms gap", 0, 0, 101.0, true },
        { "a 100 ms gap alone", 0, 0, 100.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto t = quietSecond();
        t.misses = c.misses;
        t.clicks = c.clicks;
        t.gapMaxMs = c.gap;
        EXPECT_EQ (formatPerfTraceLine (t).endsWith ("  <<<"), c.marked);
    }
}

TEST (EditorPerfTrace, ClickLinesAtMostSix)
{
    auto s = quietSecond();
    // Seven is above the limit, so the formatter has to stop at six lines by itself and not trust
    // the count.
    s.numClickRecords = 7;
    for (auto& r : s.clickRecords)
    {
        r.blockSize = 256;
        r.clickIndex = 17;
        r.samples = { 0.1f, -0.2f, 0.3f, 0.0f, 0.5f, 0.25f, -1.0f, 0.125f };
    }
    // Only the first record is playing and has messages. The others show the second form of the
    // line, with "(stopped)" and "none".
    s.clickRecords[0].playing = true;
    s.clickRecords[0].numMessages = 3;
    // The first number is the message kind, the other two are printed as a pair after its name: 1
    // gives noteOn, 3 gives bend, and 9 has no name of its own and gives "other".
    s.clickRecords[0].messages[0] = { 1, 60, 100 };
    s.clickRecords[0].messages[1] = { 3, 0, 64 };
    s.clickRecords[0].messages[2] = { 9, 1, 2 };
    const auto text = formatPerfClickLines (s);
    // The end is trimmed because fromLines counts what follows a closing line break as one more,
    // empty line.
    const auto lines = juce::StringArray::fromLines (text.trimEnd());
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], "      click at sample 17 of a 256-sample block (playing): samples 0.1000 -0.2000 0.3000 0.0000 0.5000"
                         " 0.2500 -1.0000 0.1250 | preview msgs: noteOn:60/100 bend:0/64 other:1/2");
    EXPECT_TRUE (lines[1].endsWith ("(stopped): samples 0.1000 -0.2000 0.3000 0.0000 0.5000 0.2500 -1.0000 0.1250 | preview msgs: none"));
    // Kind 0 has its own text, "?", while an unknown kind gives "other", negative ones included.
    EXPECT_EQ (juce::String (previewMessageKindName (0)), "?");
    EXPECT_EQ (juce::String (previewMessageKindName (-2)), "other");
}

// Reading the counters also resets them, so one second's numbers do not run into the next. The
// second call, with no block in between, shows what an empty second gives.
TEST (EditorPerfTrace, CountersAreTakenOncePerSecond)
{
    BlockTimingStats t;
    t.maxBlockMs.store (3.5);
    t.timedBlocks.store (10);
    t.minBlockSize.store (441);
    t.secondOverruns.store (1);
    t.clickCount.store (7);
    t.numClickRecords.store (6);
    PerfSecond s;
    takePerfSecondCounters (t, 44100.0, s);
    EXPECT_EQ (s.worstBlockMs, 3.5);
    EXPECT_EQ (s.blocks, 10);
    EXPECT_EQ (s.smallestBlock, 441);
    // 441 samples at 44100 Hz last 10 ms, the time one block may take.
    EXPECT_NEAR (s.budgetMs, 10.0, 1.0e-9);
    EXPECT_EQ (s.clicks, 7);
    EXPECT_EQ (s.numClickRecords, 6);
    EXPECT_EQ (t.maxBlockMs.load(), 0.0);
    EXPECT_EQ (t.clickCount.load(), 0);
    EXPECT_EQ (t.numClickRecords.load(), 0);

    PerfSecond none;
    takePerfSecondCounters (t, 44100.0, none);
    // With no block there is no smallest size to report. The result is 0, and the budget that
    // depends on it is 0 too.
    EXPECT_EQ (none.smallestBlock, 0);
    EXPECT_EQ (none.budgetMs, 0.0) << "no block came";
    // A sample rate of 0, as before the audio is set up, gives a budget of 0 and no division by
    // zero.
    takePerfSecondCounters (t, 0.0, none);
    EXPECT_EQ (none.budgetMs, 0.0);
}

TEST (EditorPerfTrace, CrLfKeepsExistingPairsAndLoneCarriageReturns)
{
    // The pair after b stays as it is, where a plain replacement of every line feed would give it
    // a second carriage return. The lone one after c gets no line feed.
    EXPECT_EQ (toCrLf ("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");
}

TEST (EditorPerfOverlay, OutlineColourAtTheBudgetThresholds)
{
    struct Case
    {
        double activity, use;
        juce::uint32 colour;
    };
    // Use up to and including 50 percent is green, up to and including 90 amber, above that red.
    // Activity above 0.5 makes it red whatever the use is, so 0.6 at 10 percent is red and 0.5 is
    // still green.
    const Case cases[] = {
        { 0.0, 10.0, 0xFF22C55E }, { 0.0, 50.0, 0xFF22C55E }, { 0.0, 50.1, 0xFFF59E0B },
        { 0.0, 90.0, 0xFFF59E0B }, { 0.0, 90.1, 0xFFEF4444 }, { 0.6, 10.0, 0xFFEF4444 },
        { 0.5, 10.0, 0xFF22C55E },
    };
    for (const auto& c : cases)
        EXPECT_EQ (perfOverlayOutline (c.activity, c.use).getARGB(), c.colour) << c.activity << " " << c.use;

    PerfFigures f;
    f.sampleRate = 48000.0;
    f.blockSize = 480;  // a 10 ms budget
    // 480 samples at 48 kHz last 10 ms, so 5 ms of work is 50 percent. Without a sample rate there
    // is no budget to divide by, and the use is 0.
    f.audioBlock = 5.0;
    EXPECT_DOUBLE_EQ (perfBudgetUse (f), 50.0);
    f.sampleRate = 0.0;
    EXPECT_EQ (perfBudgetUse (f), 0.0);
}

TEST (EditorPerfOverlay, TextWithoutSampleRateAndTheNewestLine)
{
    PerfFigures f;
    f.blockSize = 512;
    // The total delay is split for display: 128 samples, of which 28 belong to the hosted synth,
    // leave 100 for the effects.
    f.latency = 128;
    f.hostedLatency = 28;
    f.voices = 3;
    f.notes = 12;
    PerfTraceState s;
    // The sample rate is left unset, so the delay cannot be turned into milliseconds and shows as
    // "?ms", while the rate itself prints as 0.0k.
    const auto text = buildPerfOverlayText (f, 59.94f, s);
    EXPECT_TRUE (text.startsWith ("AUDIO 0.00 ms  (0.0% of 512smp @ 0.0k)\n"));
    EXPECT_TRUE (text.contains ("\nPDC    128smp (?ms)\n  synth 28  fx 100\n"));
    EXPECT_TRUE (text.contains ("\nFPS    59.9\nvoices 3  notes 12\n"));
    EXPECT_TRUE (text.contains ("\ntrace: perf-trace.txt (0 s)\nF10 close   C copy report"));
    EXPECT_EQ (juce::StringArray::fromLines (text).size(), 25);

    keepPerfTraceLine (s, "12:00:00 PLAY | blk 1.00/10.00 ms (86 blocks, min 512) miss 0 | rebuild 0 max 0.00 ms");
    // The newest line is shown without its time and its PLAY word, cut to 60 characters, which is
    // why it ends in the middle of "max".
    const auto withLine = buildPerfOverlayText (f, 0.0f, s);
    EXPECT_TRUE (withLine.contains ("(1 s)\nblk 1.00/10.00 ms (86 blocks, min 512) miss 0 | rebuild 0 ma\nF10"))
        << withLine;
}

TEST (EditorPerfOverlay, PanelSitsAboveTheRollsBottomButNeverAbove44)
{
    const juce::Rectangle<int> roll (0, 48, 1200, 752);
    // The roll ends at 48 + 752 = 800. Ten lines of 14 and 16 of padding give a height of 156,
    // which sits 52 above that end; the width of 260 and a margin of 10 put the left edge at 930.
    EXPECT_EQ (perfOverlayBounds (roll, 10, 14.0f, 1.0f), juce::Rectangle<int> (930, 800 - 52 - 156, 260, 156));
    // Sixty lines need 60 x 14 + 16 = 856, which would start at 800 - 52 - 856 = -108, so the top
    // is held at 44.
    const auto tall = perfOverlayBounds (roll, 60, 14.0f, 1.0f);
    EXPECT_EQ (tall.getY(), 44);
    // At scale 2 the margins, padding and width double, and the line height comes in already
    // doubled: 10 x 28 + 32 = 312.
    EXPECT_EQ (perfOverlayBounds (roll, 10, 28.0f, 2.0f), juce::Rectangle<int> (1200 - 20 - 520, 800 - 104 - 312, 520, 312));
}

TEST (EditorPerfReport, BudgetAndEmptyTrace)
{
    PerfFigures f;
    f.blockSize = 256;
    f.wrapperName = "VST3";
    f.editorW = 1400;
    f.editorH = 850;
    PerfTraceState s;
    const auto report = buildPerfReport (f, s, "/x/perf-trace.txt");
    EXPECT_TRUE (report.startsWith ("=== Tonquill perf report ===\nversion 0.9.10.0  wrapper VST3\nbuffer 256 smp @ 0 Hz  (budget 0.00 ms)\n"));
    EXPECT_TRUE (report.contains ("\naudio.overruns 0\npaint.total    0.000 ms\n"));
    EXPECT_TRUE (report.contains ("\nsession: notes 0  voices 0  editor 1400x850\nsynth: \n"));
    EXPECT_TRUE (report.endsWith ("\nTRACE (last 120 s, newest last; full file: /x/perf-trace.txt)\n"));

    for (int i = 0; i < 130; ++i)
        keepPerfTraceLine (s, "line " + juce::String (i));
    const auto lines = juce::StringArray::fromLines (buildPerfReport (f, s, "p").trimEnd());
    EXPECT_EQ (lines[lines.size() - 120], "line 10");
    EXPECT_EQ (lines[lines.size() - 1], "line 129");
}

TEST (EditorFrame, BevelledEdges)
{
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        // A flat mid grey leaves room both ways, so a lit edge reads brighter and a shaded one
        // darker than the middle.
        g.fillAll (juce::Colour (0xFF808080));
        paintEditorFrame (g, 40, 30);
    }
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xFF01030Au);
    EXPECT_EQ (image.getPixelAt (39, 29).getARGB(), 0xFF01030Au);
    EXPECT_GT (image.getPixelAt (10, 1).getBrightness(), image.getPixelAt (10, 15).getBrightness()) << "lit top edge";
    EXPECT_LT (image.getPixelAt (10, 28).getBrightness(), image.getPixelAt (10, 15).getBrightness()) << "shaded bottom edge";
    // Compared with its direct neighbour and not the middle, so the darkest column has to be this
    // one next to the outer line.
    EXPECT_LT (image.getPixelAt (38, 10).getBrightness(), image.getPixelAt (37, 10).getBrightness());
    EXPECT_EQ (image.getPixelAt (15, 15).getARGB(), 0xFF808080u) << "the inside is untouched";
}

class EditorPerfTest : public test::SteppedEditorTest
{
protected:
    // Unlike the other fixtures here it runs no tick, so a test decides by itself when the first
    // traced second starts.
    TonquillAudioProcessorEditor& open() { return openStepped (juce::AudioProcessor::wrapperType_Standalone); }
};

// Runs 901 simulated seconds, one more than memory holds, to tell the two stores apart: the file
// keeps every line while memory drops the oldest.
TEST_F (EditorPerfTest, TraceFileHeaderLinesAndMemory)
{
    auto& e = open();
    const auto file = getPerfTraceFile();
    e.keyPressed (juce::KeyPress (juce::KeyPress::F10Key));
    ASSERT_TRUE (e.perf.on);
    EXPECT_TRUE (processor->perfTraceEnabled.load());
    const auto header = file.loadFileAsString();
    EXPECT_TRUE (header.startsWith ("Tonquill perf trace - v0.9.10.0 Standalone in ")) << header;
    EXPECT_TRUE (header.endsWith ("<<< marks a second worth a look.\r\n"));
    // With the CR LF pairs taken out no line feed may be left, or some line ended without its
    // carriage return.
    EXPECT_EQ (header.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends CR LF";

    // Set before the first second starts, so that exactly the oldest line gets the mark and can be
    // recognised later.
    processor->block.timing.clickCount.store (1);
    e.appendPerfTraceLine();  // starts the first second
    // Twenty steps of 50 ms make a second, and the first call above wrote nothing, so the loop
    // yields 901 lines.
    for (int tick = 0; tick < 901 * 20; ++tick)
    {
        clock.advance (50.0);
        e.appendPerfTraceLine();
    }
    EXPECT_EQ (e.perf.lines.size(), 900u);
    const auto text = file.loadFileAsString();
    const auto fileLines = juce::StringArray::fromTokens (text, "\n", "");
    // The text ends in a line break, which leaves an empty last token; without it there are 4
    // header lines and 901 seconds.
    EXPECT_EQ (fileLines.size() - 1, 4 + 901) << "the file keeps every second";
    EXPECT_TRUE (fileLines[4].endsWith ("  <<<\r")) << "the first second had a click";
    // Splitting at the line feed leaves the carriage return on the file's lines, while those in
    // memory have none.
    EXPECT_EQ (e.perf.lines.back(), fileLines[4 + 900].trimCharactersAtEnd ("\r"));
    // The marked first second was the one dropped, so the oldest line in memory is the second one.
    EXPECT_FALSE (e.perf.lines.front().contains ("<<<"));

    e.keyPressed (juce::KeyPress (juce::KeyPress::F10Key));
    EXPECT_FALSE (e.perf.on);
    EXPECT_FALSE (processor->perfTraceEnabled.load());
    // Turning the trace on again overwrites the file, which then equals the header alone, and
    // empties the lines in memory.
    e.keyPressed (juce::KeyPress (juce::KeyPress::F10Key));
    EXPECT_EQ (file.loadFileAsString(), header) << "a new file with a new header";
    EXPECT_TRUE (e.perf.lines.empty());
}

TEST_F (EditorPerfTest, LongestGapOfTheSecond)
{
    auto& e = open();
    e.startPerfTrace();
    e.appendPerfTraceLine();  // starts the second
    // The two steps add up to 1000 ms and complete one second. The longer one, 899 ms, is reported
    // and is above the 100 ms limit for the mark.
    clock.advance (101.0);
    e.appendPerfTraceLine();
    clock.advance (899.0);
    e.appendPerfTraceLine();
    ASSERT_EQ (e.perf.lines.size(), 1u);
    EXPECT_TRUE (e.perf.lines.back().contains ("|| gap 899 ms")) << e.perf.lines.back();
    EXPECT_TRUE (e.perf.lines.back().endsWith ("  <<<"));
    // The maximum starts again at 0 once the line is written, or one long gap would mark the
    // seconds after it too.
    EXPECT_EQ (e.perf.gapMaxMs, 0.0);
}

TEST_F (EditorPerfTest, OverlayDrawsWhileTheTraceRunsAndCopiesTheReport)
{
    auto& e = open();
    e.setBounds (0, 0, 1200, 800);
    juce::Image image (juce::Image::ARGB, 1200, 800, true);
    {
        juce::Graphics g (image);
        e.paintOverChildren (g);
    }
    EXPECT_TRUE (e.perf.overlayBounds.isEmpty()) << "no overlay while the trace is off";

    e.keyPressed (juce::KeyPress (juce::KeyPress::F10Key));
    {
        juce::Graphics g (image);
        e.paintOverChildren (g);
    }
    // The bounds are set while painting, so they can be read only after the overlay was drawn
    // once.
    const auto panel = e.perf.overlayBounds;
    ASSERT_FALSE (panel.isEmpty());
    EXPECT_EQ (panel.getWidth(), static_cast<int> (260.0f * AppSettings::getInstance().getUiScale()));
    EXPECT_EQ (image.getPixelAt (panel.getX(), panel.getCentreY()).getARGB(), 0xFF22C55Eu) << "green outline";
    // Two pixels in from the edge is past the outline. The image started out clear, so the alpha
    // read here is the panel's own.
    EXPECT_EQ (image.getPixelAt (panel.getX() + 2, panel.getCentreY()).getAlpha(), 0xE8) << "the panel's fill";

    // C copies the report without modifiers only; with shift the editor reports the key as not
    // handled.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('C', juce::ModifierKeys::shiftModifier, 'C')));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('c', {}, 'c')));
    EXPECT_EQ (e.roll.hintText, "Perf report copied to clipboard");
    e.keyPressed (juce::KeyPress (juce::KeyPress::F10Key));
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('c', {}, 'c'))) << "without the trace c goes to the roll";
}

} // namespace
} // namespace tq
