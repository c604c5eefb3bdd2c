/*
 * Turns the window size, the UI scale and measured text widths into the bounds of the editor's
 * children. layoutEditor starts with fitHeader, which gives up header elements step by step until
 * the centre cluster fits between the left block and the right cluster. It then places the right
 * cluster from the window's edge, centres the middle cluster in the room left over, and stacks the
 * rows downwards, each taking its height from what remains. largestUiScaleForWindow runs the same
 * header fit at several scales and compares each with the one at 100 %. No state is kept between
 * calls.
 */
#include "editor/core/EditorLayout.h"
#include "editor/core/WindowScaleFit.h"

#include "pianoroll/tools/RollToolStrip.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// A tempo within 0.0005 of a whole number gets the base width of 92. Others are written with up to
// four decimals, without trailing zeros, and get 4 px per character on top of 80, times the scale:
// 120.5 has 5 characters and gives 100, 128.125 has 7 and gives 108.
int tempoDisplayWidth (double tempo, float s)
{
    if (std::abs (tempo - std::round (tempo)) <= 0.0005)
        return scaledLength (92, s);
    auto text = juce::String (tempo, 4);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    const int c = text.length();
    return static_cast<int> (static_cast<float> (std::max (92, 4 * c + 80)) * s);
}

namespace
{

// The fit's working values and the cluster sums that depend on them.
struct FitState
{
    // Held by reference, so the inputs must outlive the state. The sums below are worked out anew
    // at each call, so a changed flag or width counts in the next one.
    const HeaderFitInputs& in;
    HeaderFit fit;
    int n = 0, tempoWidth = 0, pillWidth = 0;

    float s() const { return in.scale; }
    int btn() const { return scaledLength (28, s()); }
    int navPair() const { return 2 * scaledLength (34, s()) + 2 * scaledLength (4, s()); }
    int fullscreenWidth() const { return in.fullscreenVisible ? btn() : 0; }
    // The sound button keeps its full width while the five transport buttons share n: at scale 1
    // the group is 28 + 5 * 28 = 168 px, and 128 px once n is down to 20.
    int groupWidth() const { return btn() + 5 * n; }

    float labelWidth() const { return fit.shortStatusLabel ? in.shortLabelWidth : in.longLabelWidth; }

    // The brand block has three sizes: logo with version, logo alone, or a bare margin. The
    // version counts only while the brand itself is shown.
    float brand() const
    {
        if (fit.brandShown && fit.versionShown)
            return 24.0f * s() + fit.brandFullWidth;
        if (fit.brandShown)
            return 14.0f * s() + fit.logoEnd;
        return 12.0f * s();
    }

    float status() const
    {
        if (! fit.statusShown)
            return 12.0f * s();
        if (! fit.scopeShown)
            return 16.0f * s() + labelWidth();
        return 10.0f * s() + labelWidth() + 12.0f * s() + fit.scopeWidth + 12.0f * s();
    }

    // Each piece is truncated on its own, as in layoutEditor, so the two agree to the pixel. At
    // width 1200 and scale 1, without a fullscreen button and with a 100 px tab, this gives 866,
    // which is 6 px left of the undo button at 872. A change to a gap must be made in both places.
    int rightClusterStart() const
    {
        const auto k = [this] (double v) { return scaledLength (v, s()); };
        const int fs = fullscreenWidth();
        return in.width - k (6) - k (48) - navPair() - k (4) - fit.synthTabWidth - btn() - k (4) - k (10) - fs
               - (fit.undoRedoShown ? k (2) + 2 * k (26) + k (4) : 0) - (fs > 0 ? k (4) : 0);
    }

    float centre() const
    {
        const auto k = [this] (double v) { return scaledLength (v, s()); };
        const int followReveal = fit.followRevealShown ? k (34) + k (6) + k (34) : 0;
        return static_cast<float> (tempoWidth + k (6) + groupWidth() + pillWidth + followReveal + k (8));
    }

    // Pixels the centre cluster lacks, with a 12 px gap kept on either side of it. Zero or less
    // means that the header fits.
    float overflow() const
    {
        return centre() - (static_cast<float> (rightClusterStart()) - (status() + brand()) - 2.0f * 12.0f * s());
    }
};

} // namespace

// Gives up space in a fixed order and tests again before each step, so later elements are touched
// only when the earlier steps were not enough. Nothing is given back: a scope that was narrowed
// and then dropped stays dropped. Brand comes last.
HeaderFitResult fitHeader (const HeaderFitInputs& in)
{
    FitState st { in, {}, 0, 0, 0 };
    const float s = in.scale;
    auto& fit = st.fit;
    fit.brandFullWidth = in.brandFullWidth;
    fit.logoEnd = in.logoEnd;
    fit.scopeShown = in.scopeSetting;
    fit.synthTabWidth = scaledLength (100, s);
    fit.scopeWidth = 56.0f * s;
    fit.longStatusLabel = in.longLabelIsTimeline;
    st.n = st.btn();
    st.tempoWidth = tempoDisplayWidth (in.tempo, s);
    st.pillWidth = static_cast<int> (in.pillTextWidth) + scaledLength (24, s);

    const auto fits = [&st] { return st.overflow() <= 0.0f; };

    // The scope loses only what is missing, up to 32 of its 56 px: an overflow of 20 at scale 1
    // leaves it 36 px wide.
    if (! fits() && in.scopeSetting)
        fit.scopeWidth = 56.0f * s - std::min (32.0f * s, st.overflow());
    if (! fits() && in.longLabelWidth > in.shortLabelWidth)
        fit.shortStatusLabel = true;
    if (! fits() && in.scopeSetting)
        fit.scopeShown = false;
    // The room for both buttons is kept while either one is switched on.
    if (! fits() && ! in.followOn && ! in.revealOn)
        fit.followRevealShown = false;
    if (! fits())
        fit.versionShown = false;
    // One pixel off a transport button frees five, so the buttons shrink first, from 28 to 20 px
    // at scale 1, and the tempo display only after them. The loop ends when the header fits or
    // both are at their minimum.
    while (! fits())
    {
        if (st.n > scaledLength (20, s))
            --st.n;
        else if (st.tempoWidth > scaledLength (72, s))
            --st.tempoWidth;
        else
            break;
    }
    if (! fits())
        fit.statusShown = false;
    if (! fits())
    {
        fit.compactPill = true;
        st.pillWidth = static_cast<int> (in.compactPillTextWidth) + scaledLength (24, s);
    }
    // The tab gives up the overflow rounded up, but keeps 60 px: with 12.3 px missing at scale 1,
    // a 100 px tab becomes 87.
    if (! fits() && scaledLength (60, s) < fit.synthTabWidth)
        fit.synthTabWidth = std::max (scaledLength (60, s),
                                      fit.synthTabWidth - static_cast<int> (std::ceil (st.overflow())));
    if (! fits())
        fit.undoRedoShown = false;
    fit.brandShown = fits();

    // Read after the last flag is set, because these sums depend on which elements are still
    // shown.
    fit.rightClusterStart = st.rightClusterStart();
    fit.statusWidth = st.status();
    fit.brandWidth = st.brand();
    fit.scopeLabelOffset = 10.0f * s + st.labelWidth() + 2.0f;
    fit.leftBlockWidth = fit.brandWidth + fit.statusWidth;

    HeaderFitResult r;
    r.fit = fit;
    r.transportButtonWidth = st.n;
    r.tempoWidth = st.tempoWidth;
    r.pillWidth = st.pillWidth;
    r.transportGroupWidth = st.groupWidth();
    r.centreWidth = st.centre();
    r.overflow = st.overflow();
    return r;
}

// One pattern, or none, takes 64 px and each further count 24 per row plus 24, up to six rows: 3
// patterns want 96 px at scale 1. The row gets at most half of the remaining height, though not
// less than 40: with 150 px left those 96 become 75. The last step keeps it within what remains.
int playlistRowHeight (int patterns, int remaining, float s)
{
    const int rows = std::clamp (patterns, 1, 6);
    const int wanted = static_cast<int> ((rows == 1 ? 64.0 : 24.0 * rows + 24.0) * static_cast<double> (s));
    const int height = wanted < 40 ? 40 : std::min (std::max (40, remaining / 2), wanted);
    return std::min (remaining, height);
}

HeaderFitInputs headerInputsAtScale (const HeaderFitInputs& in, float s)
{
    auto out = in;
    // Widths are taken to grow in line with the scale. An input scale of 0 or less would spoil the
    // division, so the widths then stay unchanged.
    const float k = in.scale > 0.0f ? s / in.scale : 1.0f;
    out.scale = s;
    for (auto* w : { &out.brandFullWidth, &out.logoEnd, &out.longLabelWidth, &out.shortLabelWidth, &out.pillTextWidth,
                     &out.compactPillTextWidth })
        *w *= k;
    return out;
}

int largestUiScaleForWindow (const EditorLayoutInputs& in, float playbackLabelWidth, bool plugin)
{
    // The label's 8 px do not scale, so they are taken off first and added back at each tried
    // scale: 58 px measured at 1.25 is 40 px of text at scale 1, and 88 px in all at scale 2.
    const float labelText = std::max (0.0f, playbackLabelWidth - 8.0f) / std::max (0.01f, in.header.scale);
    return largestUiScaleForWindow (in.width, in.height, [&] (float s)
    { return MeasuredHeader { headerInputsAtScale (in.header, s), labelText * s + 8.0f }; }, plugin);
}

// Tries the scales from the largest down and returns the first that keeps what the 100 % layout
// shows. 100 itself is the fallback and need not pass a test.
int largestUiScaleForWindow (int width, int height, const std::function<MeasuredHeader (float)>& measureAt, bool plugin)
{
    const auto at = [&] (int percent)
    {
        const float s = static_cast<float> (percent) / 100.0f;
        struct Shown
        {
            HeaderFitResult header;
            ToolRowFit row;
        };
        const auto measured = measureAt (s);
        return Shown { fitHeader (measured.header), fitToolRow (static_cast<float> (width), s, measured.playbackLabelWidth, plugin) };
    };
    const auto base = at (100);
    const auto& b = base.header.fit;
    for (int percent = 200; percent > 100; percent -= 25)
    {
        // Whole numbers keep this exact: a 1200 x 800 window still allows 200 %, while one 1000 px
        // wide rules out 175 % and goes on to 150 %.
        if (600 * percent > 100 * width || 400 * percent > 100 * height)
            continue;
        const auto shown = at (percent);
        const auto& f = shown.header.fit;
        // Each pair accepts an element that is missing here if it is missing at 100 % too, so a
        // window that is already cramped is not held to more than it can show.
        const bool headerKept = (f.versionShown || ! b.versionShown) && (f.scopeShown || ! b.scopeShown)
                                && (f.statusShown || ! b.statusShown) && (! f.compactPill || b.compactPill)
                                && (f.undoRedoShown || ! b.undoRedoShown) && (f.brandShown || ! b.brandShown)
                                && (f.followRevealShown || ! b.followRevealShown)
                                && shown.header.overflow <= std::max (0.0f, base.header.overflow);
        const bool rowKept = (shown.row.spaceShown || ! base.row.spaceShown) && shown.row.overlap() <= base.row.overlap();
        if (headerKept && rowKept)
            return percent;
    }
    return 100;
}

// With the playlist hidden, the height it would take is computed from the same remaining space, so
// both cases give the same screen area. Example with one pattern at scale 1: a roll at y 48, 652
// px high, yields top 64 and height 588; with the row shown the roll starts at 112, and top is 0
// with the same 588.
juce::Rectangle<int> steadyRollArea (const EditorLayout& layout, const EditorLayoutInputs& in)
{
    const auto& roll = layout.roll;
    const bool shown = ! layout.playlist.isEmpty();
    const int rowsTop = shown ? layout.playlist.getY() : roll.getY();
    const int row = shown ? layout.playlist.getHeight() : playlistRowHeight (in.playlistPatterns, roll.getBottom() - rowsTop, in.header.scale);
    const int top = rowsTop + row - roll.getY();
    return { 0, top, roll.getWidth(), std::max (0, roll.getHeight() - top) };
}

juce::Point<int> placeMixerPanel (int editorWidth, int editorHeight, int panelWidth, int panelHeight, int savedX,
                                  int savedY, float s)
{
    int x = 0, y = 0;
    if (savedX >= 0 && savedY >= 0)
    {
        x = std::min (savedX, std::max (0, editorWidth - panelWidth));
        y = savedY;
    }
    else
    {
        x = std::min (std::max (0, editorWidth - panelWidth - 56), std::max (0, editorWidth - panelWidth));
        y = scaledLength (100, s);  // below the header and the roll's tool row at every scale
    }
    // A panel taller than the editor cannot fit, so at least the upper 40 px of the editor's foot
    // stay available to it: in a 500 px editor its top may go down to 460.
    const int lowest = panelHeight > editorHeight ? std::max (0, editorHeight - 40)
                                                  : std::max (0, editorHeight - panelHeight);
    return { x, std::clamp (y, 0, lowest) };
}

bool shouldRememberEditorSize (bool rollViewActive, int width, int height, bool fullscreen)
{
    return rollViewActive && width >= 600 && height >= 400 && ! fullscreen;
}

// An element that is not shown keeps an empty rectangle, which callers can test for.
EditorLayout layoutEditor (const EditorLayoutInputs& in)
{
    EditorLayout out;
    const float s = in.header.scale;
    const auto k = [s] (double v) { return scaledLength (v, s); };
    const int W = in.width, H = in.height;

    out.header = fitHeader (in.header);
    const auto& fit = out.header.fit;
    const int hdr = k (48);
    out.headerHeight = hdr;
    const int btn = k (28);
    const int btnY = (hdr - btn) / 2;
    const int navPair = 2 * k (34) + 2 * k (4);

    // Right cluster, from the right edge.
    int G = W - k (10);
    if (in.header.fullscreenVisible)
    {
        out.fullscreenButton = { G - btn, btnY, btn, btn };
        G -= btn + k (4);
    }
    out.settingsButton = { G - btn, btnY, btn, btn };
    const int Hx = G - btn - k (4);
    const int tab = fit.synthTabWidth;
    out.synthTab = { Hx - tab, btnY, tab, btn };
    out.mixerNav = { Hx - tab - k (34) - k (4), btnY, k (34), btn };
    out.playlistNav = { Hx - 2 * k (4) - 2 * k (34) - tab, btnY, k (34), btn };
    out.fileButton = { Hx - tab - navPair - k (48) - k (4), btnY, k (48), btn };
    const int undoX = Hx - 2 * k (26) - tab - navPair - k (2) - k (48) - k (4) - k (4);
    if (fit.undoRedoShown)
    {
        out.undoButton = { undoX, btnY, k (26), btn };
        out.redoButton = { undoX + k (2) + k (26), btnY, k (26), btn };
    }

    // Centre cluster.
    const auto& hf = out.header;
    // Space left once the centre cluster and its gaps are placed. Half of it goes to the left of
    // the cluster; when it is negative the cluster starts right after the left block and runs over
    // to the right.
    const float slack = static_cast<float> (fit.rightClusterStart) - 12.0f * s - (12.0f * s + fit.leftBlockWidth)
                        - hf.centreWidth;
    const int x0 = juce::roundToInt (12.0f * s + fit.leftBlockWidth + std::max (0.0f, slack / 2.0f));
    out.pill = { x0, (hdr - k (24)) / 2, hf.pillWidth, k (24) };
    const int L = x0 + hf.pillWidth + k (8);
    const int n = hf.transportButtonWidth;
    out.soundButton = { L, btnY, btn, btn };
    juce::Rectangle<int>* transport[] = { &out.playButton, &out.micButton, &out.recordButton, &out.metronomeButton,
                                          &out.loopButton };
    for (int i = 0; i < 5; ++i)
        *transport[i] = { L + btn + i * n, btnY, n, btn };
    out.transportGroup = { L, btnY, hf.transportGroupWidth, btn };
    out.tempo = { L + hf.transportGroupWidth + k (6), btnY, hf.tempoWidth, btn };
    const int x1 = L + hf.transportGroupWidth + k (6) + hf.tempoWidth + k (6);
    const bool followOn = in.header.followOn, revealOn = in.header.revealOn;
    // Both buttons are placed when there is room for them or when both are on. Otherwise only the
    // one that is on gets a place, even in a tight header, so an active mode can still be switched
    // off.
    if (x1 + k (2) + k (34) + k (34) < fit.rightClusterStart || (followOn && revealOn))
    {
        out.followShown = out.revealShown = true;
        out.followButton = { x1, btnY, k (34), btn };
        out.revealButton = { x1 + k (34), btnY, k (34), btn };
    }
    else
    {
        int x = x1;
        if (followOn)
        {
            out.followShown = true;
            out.followButton = { x, btnY, k (34), btn };
            x += k (34);
        }
        if (revealOn)
        {
            out.revealShown = true;
            out.revealButton = { x, btnY, k (34), btn };
        }
    }
    if (fit.scopeShown)
        out.scope = { static_cast<int> (fit.brandWidth), (hdr - k (24)) / 2,
                      static_cast<int> (std::ceil (fit.statusWidth)), k (24) };

    // Rows below the header.
    int y = std::min (H, hdr);
    // The remaining height starts at 0 or more and each row takes no more than what is left, so no
    // row gets a negative height. In a 60 px window at scale 1 a banner gets 12 px and the roll
    // none.
    int R = H - y;
    if (in.bannerVisible)
    {
        const int h = std::min (R, k (26));
        out.banner = { 0, y, W, h };
        y += h;
        R -= h;
        const int gap = std::min (R, 4);
        y += gap;
        R -= gap;
    }
    if (in.playlistVisible)
    {
        const int h = playlistRowHeight (in.playlistPatterns, R, s);
        out.playlist = { 0, y, W, h };
        y += h;
        R -= h;
    }
    // The roll takes all the remaining height. The strip, side panel and work area are laid over
    // the same space and do not shorten it.
    out.roll = { 0, y, W, R };
    out.statusBar = { 100, y + R - k (24), std::min (W - 120, 700), k (22) };
    const int strip = in.stripVisible ? std::min (R, k (40)) : 0;
    if (in.stripVisible)
        out.strip = { 0, y, W, strip };
    const juce::Rectangle<int> work { 0, y + strip, W, R - strip };
    int side = 0;
    if (in.sidePanelVisible)
    {
        side = std::min (W, juce::roundToInt (s * (in.sidePanelOpen ? 196.0f : 30.0f)));
        out.sidePanel = work.withWidth (side);
    }
    out.workArea = work.withTrimmedLeft (side);
    return out;
}

} // namespace tq
