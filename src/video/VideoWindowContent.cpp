/*
 * Lays out, paints and handles input for everything inside the video window: two button bars, the
 * picture, the timeline strip and the status line. Commands write to the session state of
 * VideoDocumentWindow or call its methods, and scrubbing and stepping move the host's playhead
 * instead of seeking the film here. The picture is pulled from the engine on display refreshes
 * into an image that paint draws, while refreshStatus compares the window's state with the last
 * one seen and lays out or repaints what changed. Soundtrack peaks and the probed frame rate come
 * from a worker thread and are applied on the message thread, where a job id sorts out stale
 * results.
 */
#include "video/VideoWindowContent.h"

#include "app/UiStyle.h"
#include "video/VideoDocumentWindow.h"
#include "video/VideoStrip.h"
#include "video/core/VideoClock.h"
#include "video/core/VideoFiles.h"
#include "video/platform/SoundtrackPeaks.h"
#include "ui/WindowMenuOptions.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// How many peaks are asked of the decoder whatever the window's width; the strip folds them into
// its pixel columns, so resizing needs no new decode.
constexpr int kPeakCount = 1200;

juce::String fpsLabel (double fps)
{
    if (std::abs (fps - std::round (fps)) < 1e-9)
        return juce::String (juce::roundToInt (fps)) + " fps";
    return juce::String (fps, 3) + " fps";
}

// Lays widths and gaps from left to right, each taking at most what is left of the budget.
struct Row
{
    int x, end;
    juce::Rectangle<int> take (int width, int y, int h)
    {
        // The inner max keeps the clamp's upper bound from going below 0. With x at 590 and end at
        // 600, a request for 30 gets 10 and later ones get 0, so buttons shrink away instead of
        // running past the edge.
        const int w = std::clamp (width, 0, std::max (0, end - x));
        juce::Rectangle<int> r (x, y, w, h);
        x += w;
        return r;
    }
    void gap (int g) { x += std::clamp (g, 0, std::max (0, end - x)); }
};
} // namespace

// Builds the buttons from one table whose row number is the slot in buttons, so the rows have to
// keep the order of ButtonId. The window's session and engine members must exist by now, because
// the final setSize already reads them through the layout.
VideoWindowContent::VideoWindowContent (VideoDocumentWindow& w)
    : window (w), vblank (this, [this] { onDisplayRefresh(); })
{
    // An empty label is filled in elsewhere: the step buttons get icons below, the remembered
    // file's name comes from layoutTopBar and the rate from refreshFpsText.
    struct ButtonDef
    {
        const char* label;
        const char* tip;
        std::function<void()> run;
    };
    const ButtonDef defs[numButtons] = {
        { "LOAD VIDEO", "Open an MP4 / MOV (H.264; HEVC needs FFmpeg libraries built with its decoder)", [this] { openVideoChooser (false); } },
        { "", "Load the video this sketch remembers", [this] { window.reloadRemembered(); } },
        { "LOCATE", "The remembered video is not where it was - point at it (alignment and markers are kept)", [this] { openVideoChooser (true); } },
        { "UNLOAD", "Close the video (the sketch keeps remembering it)", [this] { window.unloadVideo(); } },
        { "", "Step the roll playhead back one frame (Left)", [this] { stepFrame (-1); } },
        { "", "Step the roll playhead forward one frame (Right)", [this] { stepFrame (1); } },
        { "ALIGN -1f", "Shift the alignment: this beat shows one frame earlier", [this] { alignFrames (-1); } },
        { "ALIGN +1f", "Shift the alignment: this beat shows one frame later", [this] { alignFrames (1); } },
        { "FRAME = PLAYHEAD", "Anchor: the frame on screen plays at the roll's playhead marker", [this] { anchorToPlayhead(); } },
        { "MARK", "Drop a marker at this frame (M). Right-click a marker to remove it",
          [this] { if (window.isLoadedAndReady()) window.addMarker (window.currentVideoTime(), {}); } },
        { "", "Source frame rate (probed from the file; override if it is wrong)", [this] { showFpsMenu(); } },
        { "FIT", "Resize the window to half the video's size / its full size", [this] { window.fit(); } },
        { "ON TOP", "Keep this window above every other window (system-wide, not just Tonquill)", [this] { window.toggleOnTop(); } },
        { "MUTE", "The video's own audio (muted by default: Tonquill makes the sound)",
          [this]
          {
              // The button's active flag is itself the mute state, so it is flipped first and then
              // passed on.
              auto& b = button (muteButton);
              b.active = ! b.active;
              window.setMuted (b.active);
              b.repaint();
          } },
    };
    for (int i = 0; i < numButtons; ++i)
    {
        auto b = std::make_unique<VideoChromeButton>();
        b->label = defs[i].label;
        b->setTooltip (defs[i].tip);
        // The action takes its own copy of run, because the table is a local that ends with the
        // constructor.
        b->action = [run = defs[i].run] (const juce::MouseEvent&) { run(); };
        // Colours are fetched when the button asks for them, so a palette change needs a repaint
        // and no new setup.
        b->palette = [this] { return window.getPalette(); };
        addAndMakeVisible (*b);
        buttons[static_cast<size_t> (i)] = std::move (b);
    }
    button (backButton).icon = [] (juce::Rectangle<float> r) { return VideoChromeButton::stepIcon (r, false); };
    button (forwardButton).icon = [] (juce::Rectangle<float> r) { return VideoChromeButton::stepIcon (r, true); };
    // Muted is the starting state, and the first click therefore unmutes.
    button (muteButton).active = true;
    setWantsKeyboardFocus (true);
    // Comes last because it triggers resized, which places the buttons and would meet null
    // pointers before the loop above has run.
    setSize (720, 520);
}

// Raises the cancel flag before joining, so that the wait can be short. The join keeps the worker
// from outliving the content, and a result already posted finds its SafePointer null.
VideoWindowContent::~VideoWindowContent()
{
    cancelWaveJob();
    waveThreads.joinAll();
}

// ---- layout -----------------------------------------------------------------------------------

void VideoWindowContent::resized()
{
    // Height is handed out by priority: top bar, toolbar, strip, and the picture gets the rest. At
    // 720 x 520 that is 32, 66 and 58, leaving 364 for the picture; at a height of 150 the strip
    // shrinks to 52 and the picture to nothing.
    const int w = getWidth(), h = getHeight();
    const int T = std::min (h, 32);
    // Set before layoutToolbar runs, which reads it to choose between one row and two.
    twoRows = w < 958;
    const int B = std::max (0, std::min (twoRows ? 66 : 36, h - T));
    const int S = std::max (0, std::min (h - T - B, 58));
    pictureArea = { 0, T, w, std::max (0, h - T - B - S) };
    stripArea = { 0, pictureArea.getBottom(), w, S };
    layoutTopBar (w, T);
    layoutToolbar (w, h, B);
    placePicture();
}

// Places the top bar from the left, with UNLOAD held at the right and the file label in what
// remains. Which buttons show depends on the film being loaded and on the path, so refreshStatus
// calls resized when either changes.
void VideoWindowContent::layoutTopBar (int w, int T)
{
    const auto& s = window.state();
    const bool loaded = window.isFilmLoaded();
    const juce::File remembered (s.videoPath);
    const bool exists = isOpenableVideoFile (s.videoPath);
    const int y = 3, bh = std::max (0, T - 6);
    Row row { 6, 6 + std::max (0, w - 12) };
    button (loadButton).setBounds (row.take (92, y, bh));
    row.gap (8);
    auto& locate = button (locateButton);
    // LOCATE and the remembered button exclude each other: the first needs a path that does not
    // open, the second one that does. Neither shows while a film is loaded.
    locate.setVisible (! loaded && s.videoPath.isNotEmpty() && ! exists);
    if (locate.isVisible())
    {
        locate.setBounds (row.take (78, y, bh));
        row.gap (8);
    }
    auto& rem = button (rememberedButton);
    rem.setVisible (! loaded && exists);
    if (rem.isVisible())
    {
        // The label is set before it is measured, since the button's width follows the file name.
        rem.label = "LOAD " + remembered.getFileName().toUpperCase();
        const int textW = juce::roundToInt (makeSairaSemiBoldFont (rem.fontHeight).getStringWidthFloat (rem.label)) + 22;
        const int left = row.end - row.x;
        // Leaves 80 px for the file label where it can: with 600 px left the button takes at most
        // 520. The inner max keeps the upper limit from falling below 90, which std::clamp
        // requires.
        rem.setBounds (row.take (std::clamp (textW, 90, std::max (left - 80, 90)), y, bh));
        row.gap (8);
    }
    auto& unload = button (unloadButton);
    unload.setVisible (loaded);
    int labelEnd = row.end;
    if (loaded)
    {
        // Measured back from the row's end, so it stays at the right edge and narrows when the row
        // is nearly used up.
        const int uw = std::min (70, std::max (0, row.end - row.x));
        unload.setBounds (row.end - uw, y, uw, bh);
        labelEnd = row.end - uw;
    }
    fileLabelArea = { row.x, 0, std::max (0, labelEnd - row.x), T };
}

// Step and MARK buttons come first; the alignment and view buttons follow on the same row in a
// wide window or go to a second row in a narrow one. The status box takes what is left of the row
// it shares.
void VideoWindowContent::layoutToolbar (int w, int h, int B)
{
    const int budgetEnd = 6 + std::max (0, w - 12);
    int rowAY, rowBY, rowH;
    if (twoRows)
    {
        // A full 66 px toolbar holds two 26 px rows, 5 px from the edges and 4 px apart. In a
        // shorter one the height shrinks with B, down to zero.
        rowH = B >= 66 ? 26 : std::max (0, std::min (B, 33) - 7);
        rowAY = (h - B) + 5;
        rowBY = h - 31;
    }
    else
    {
        rowH = std::max (0, B - 4);
        rowAY = rowBY = (h - B) + 2;
    }
    Row a { 6, budgetEnd };
    button (backButton).setBounds (a.take (30, rowAY, rowH));
    a.gap (4);
    button (forwardButton).setBounds (a.take (30, rowAY, rowH));
    a.gap (10);
    button (markButton).setBounds (a.take (50, rowAY, rowH));
    a.gap (10);
    // In one row, b carries on from where MARK ended. In two, it starts afresh at the left, and a
    // keeps its position for the status box.
    Row b = twoRows ? Row { 6, budgetEnd } : a;
    const std::pair<ButtonId, int> rowB[] = { { alignBack, 68 }, { alignForward, 68 }, { framePlayhead, 132 },
                                              { fpsButton, 76 }, { fitButton, 40 }, { onTopButton, 68 }, { muteButton, 58 } };
    // Each gap follows the button of the same index. The last one separates MUTE from the status
    // box, so it matters in the single row alone.
    const int gaps[] = { 4, 10, 10, 4, 10, 4, 10 };
    for (size_t i = 0; i < std::size (rowB); ++i)
    {
        button (rowB[i].first).setBounds (b.take (rowB[i].second, rowBY, rowH));
        if (twoRows && i + 1 == std::size (rowB))
            break;
        b.gap (gaps[i]);
    }
    // In one row the buttons and gaps end at x = 702, so a window 958 px wide leaves 250 px for
    // the status.
    statusArea = twoRows ? juce::Rectangle<int> (a.x, rowAY, a.end - a.x, rowH)
                         : juce::Rectangle<int> (b.x, rowBY, b.end - b.x, rowH);
    // Too narrow to be readable; the empty rectangle makes paintStatus draw nothing.
    if (statusArea.getWidth() < 120)
        statusArea = {};
}

// Computes where the picture goes, keeping the film's proportions, and makes sure the image behind
// it has the matching pixel size. With no picture to show, both the rectangle and the image are
// emptied. Safe to call repeatedly: an image of the right size is kept.
void VideoWindowContent::placePicture()
{
    auto* engine = window.getEngine();
    juce::Rectangle<int> fit;
    int w = 0, h = 0;
    const bool visible = window.isPictureVisible();
    if (visible && engine->isReady() && engine->nativeSize (w, h) && ! pictureArea.isEmpty())
    {
        const auto area = pictureArea;
        int fw = area.getWidth();
        // Tries the full width first and falls back to the full height. A 1920 x 1080 film in a
        // 720 x 364 area would need a height of 405, so it becomes 647 x 364.
        int fh = juce::roundToInt (static_cast<double> (area.getWidth()) * h / w);
        if (fh > area.getHeight())
        {
            fh = area.getHeight();
            fw = juce::roundToInt (static_cast<double> (area.getHeight()) * w / h);
        }
        // A very wide or very tall film could round to zero on one side, which would count as no
        // picture.
        fw = std::max (1, fw);
        fh = std::max (1, fh);
        fit = { area.getX() + area.getWidth() / 2 - fw / 2, area.getY() + area.getHeight() / 2 - fh / 2, fw, fh };
    }
    pictureFit = fit;
    // The image is sized in physical pixels, so the engine renders at the screen's own resolution:
    // at a scale of 2, a 647 x 364 picture gets a 1294 x 728 image.
    const float scale = getDesktopScaleFactor() * (getPeer() != nullptr ? static_cast<float> (getPeer()->getPlatformScaleFactor()) : 1.0f);
    const int pw = juce::roundToInt (fit.getWidth() * scale), ph = juce::roundToInt (fit.getHeight() * scale);
    if (fit.isEmpty())
        frame = {};
    else if (! frame.isValid() || frame.getWidth() != pw || frame.getHeight() != ph)
    {
        // The new image starts out blank, so it is rendered right here; with a paused film the
        // engine may have no new frame to trigger updatePicture.
        frame = juce::Image (juce::Image::ARGB, std::max (1, pw), std::max (1, ph), true);
        if (engine != nullptr)
        {
            juce::Image::BitmapData bd (frame, juce::Image::BitmapData::writeOnly);
            engine->renderFrame (bd.data, bd.width, bd.height, bd.lineStride);
        }
    }
}

// Fetches a new frame when the engine has one. The layout is checked first, so the frame is
// rendered into an image of the current size.
void VideoWindowContent::updatePicture()
{
    placePicture();
    auto* engine = window.getEngine();
    if (engine == nullptr || ! engine->takeFrameUpdate() || ! frame.isValid())
        return;
    {
        // The inner scope ends the pixel access before the image is used for painting.
        juce::Image::BitmapData bd (frame, juce::Image::BitmapData::writeOnly);
        engine->renderFrame (bd.data, bd.width, bd.height, bd.lineStride);
    }
    repaint (pictureFit);
}

// Runs on display refreshes. The strip is repainted here while the film is running, for a smooth
// playhead; at rest, refreshStatus repaints it. The readiness test comes first because it also
// proves that the engine exists.
void VideoWindowContent::onDisplayRefresh()
{
    updatePicture();
    auto* engine = window.getEngine();
    if (window.isLoadedAndReady() && ! engine->isPaused() && ! engine->isEnded())
        repaint (stripArea);
}

// ---- status -----------------------------------------------------------------------------------

void VideoWindowContent::refreshFpsText()
{
    // Also brings the ON TOP button in line with the session, so both buttons are right after new
    // settings. A rate of 0 or less means unknown and shows as "fps ?".
    const double fps = window.state().videoFps;
    button (onTopButton).active = window.state().videoOnTop;
    button (fpsButton).label = fps > 0.0 ? fpsLabel (fps) : juce::String ("fps ?");
    button (onTopButton).repaint();
    button (fpsButton).repaint();
}

// Polls instead of being told: each block compares one part of the state with the value last seen
// and does the costly layout or full repaint on a difference. After that the status texts are
// rebuilt on every call.
void VideoWindowContent::refreshStatus()
{
    auto* engine = window.getEngine();
    const bool ready = engine != nullptr && engine->isReady();
    const bool visible = window.isPictureVisible();
    const float scale = getDesktopScaleFactor();
    // These decide whether there is a picture and at how many pixels, so its place and image are
    // worked out again.
    if (ready != lastReady || visible != lastVisible || scale != lastScale)
    {
        lastReady = ready;
        lastVisible = visible;
        lastScale = scale;
        placePicture();
        repaint();
    }
    // The top bar's buttons and file label depend on these two, hence a full layout and not just a
    // repaint.
    if (window.isFilmLoaded() != lastLoaded || window.state().videoPath != lastPath)
    {
        lastLoaded = window.isFilmLoaded();
        lastPath = window.state().videoPath;
        resized();
        repaint();
    }
    // Slot 0 serves as the sign of a changed palette; the buttons are told separately to repaint.
    const auto background = window.getPalette().colours[0];
    if (background != lastBackground)
    {
        lastBackground = background;
        repaint();
        for (auto& b : buttons)
            b->repaint();
    }
    chips.clear();
    if (window.isLoadedAndReady() && window.isPictureVisible())
    {
        const double t = window.currentVideoTime();
        // Rounding to whole milliseconds before splitting lets the carry work: 59.9996 s becomes
        // 00:01:00.000. A time of 3725.5 s reads 01:02:05.500.
        const auto ms = static_cast<long long> (std::llround (std::max (0.0, t) * 1000.0));
        timeText = juce::String::formatted ("%02d:%02d:%02d.%03d", static_cast<int> (ms / 3600000), static_cast<int> (ms / 60000 % 60),
                                            static_cast<int> (ms / 1000 % 60), static_cast<int> (ms % 1000));
        // The nearest frame, not the one begun: with frames of 0.04 s, 0.999 s gives 24.975 and
        // shows as f 25.
        frameText = "f " + juce::String (static_cast<long long> (std::floor (t / window.frameDuration() + 0.5)));
        const int e = window.currentEdge();
        // A seek in progress takes precedence over the edge words; edge 0 with no seek leaves the
        // word empty.
        statusWord = engine->isSeeking() ? "SEEKING" : e == 1 ? "BEFORE START" : e == 2 ? "PAST END" : "";
        const auto& s = window.state();
        // An unknown rate is shown as 30 fps here, while the button keeps saying "fps ?".
        chips.add (fpsLabel (s.videoFps > 0.0 ? s.videoFps : 30.0));
        chips.add ("video " + juce::String (s.videoAnchorSec, 3) + " s plays at "
                   + (std::abs (s.videoAnchorBeat) < 1e-6 ? juce::String ("the roll start") : "beat " + juce::String (s.videoAnchorBeat, 2)));
        if (window.getStatusLabel().isNotEmpty())
            chips.add ("clock: " + window.getStatusLabel());
        if (window.getTrace().enabled)
        {
            const double now = videoNowSeconds();
            // Rebuilds the summary at most four times a second; a negative time means that none
            // has been built yet.
            if (traceSummaryTime < 0.0 || now - traceSummaryTime >= 0.25)
            {
                traceSummary = window.getTrace().summary();
                traceSummaryTime = now;
            }
            chips.add (traceSummary);
        }
        // With a film ready, just these two areas change from call to call. A full repaint waits
        // for a change of edge, because paintPictureOverlay writes the edge text over the picture
        // area.
        repaint (stripArea);
        repaint (statusArea);
        if (e != lastEdge)
        {
            lastEdge = e;
            repaint();
        }
        return;
    }
    // Reached when no picture can be shown. An error counts as FAILED while the film is still
    // marked as loaded; without a film the word is NO VIDEO.
    statusWord = window.isFilmLoaded() && (window.getErrorText().isNotEmpty() || (engine != nullptr && engine->hasMediaError()))
                   ? "FAILED"
                   : window.isFilmLoaded() ? "LOADING" : "NO VIDEO";
    timeText = "--:--:--.---";
    frameText.clear();
    repaint();
}

// ---- painting ---------------------------------------------------------------------------------

void VideoWindowContent::paint (juce::Graphics& g)
{
    const auto pal = window.getPalette();
    const auto& p = pal.colours;
    const int w = getWidth(), h = getHeight();
    // The bar heights are read back from the areas resized stored, so painting and layout cannot
    // disagree.
    const int T = pictureArea.getY(), B = h - stripArea.getBottom();
    g.fillAll (p[0]);
    g.setColour (p[1]);
    g.fillRect (0, 0, w, T);
    g.fillRect (0, h - B, w, B);
    g.setColour (p[2].withAlpha (static_cast<juce::uint8> (0xcc)));
    g.fillRect (0, T - 1, w, 1);
    g.fillRect (0, h - B, w, 1);

    if (! fileLabelArea.isEmpty())
    {
        // fileLabel overwrites this palette slot to match the text it returns.
        int colour = 5;
        const auto text = fileLabel (colour);
        g.setColour (p[static_cast<size_t> (colour)]);
        g.setFont (makeSairaRegularFont (11.0f));
        g.drawText (text, fileLabelArea.reduced (4, 0), juce::Justification::centredLeft, true);
    }
    paintStatus (g);
    drawTimelineStrip (g, stripArea);
    // The readiness test keeps a leftover image from being drawn for a film that is not ready; the
    // overlay then goes on top.
    if (frame.isValid() && ! pictureFit.isEmpty() && window.isLoadedAndReady())
        g.drawImage (frame, pictureFit.toFloat());
    paintPictureOverlay (g, pal);
}

// Returns the text for the top bar and, through colour, its palette slot: 4 for a loaded film's
// name, 8 for a path that does not open, with the reason in front, and 5 for the rest.
juce::String VideoWindowContent::fileLabel (int& colour) const
{
    const auto& s = window.state();
    colour = 5;
    if (window.isFilmLoaded())
    {
        colour = 4;
        return juce::File (s.videoPath).getFileName();
    }
    if (isOpenableVideoFile (s.videoPath))
        return "remembered by this sketch";
    if (s.videoPath.isEmpty())
        return "no video";
    colour = 8;
    return whyVideoPathDoesNotOpen (s.videoPath) + ": " + s.videoPath;
}

// Writes the status from left to right and stops at the first text that does not fit. Order is
// therefore priority: state, time and frame come first, and a narrow box loses chips from the end.
void VideoWindowContent::paintStatus (juce::Graphics& g) const
{
    if (statusArea.isEmpty())
        return;
    const auto p = window.getPalette().colours;
    const auto r = statusArea.toFloat();
    g.setColour (juce::Colour (0xd9000000));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colour (0x30ffffff));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    float x = r.getX() + 9.0f;
    // Leaves 9 px free at both sides: in a 250 px box, text runs from 9 to 241.
    const float end = x + r.getWidth() - 18.0f;
    auto put = [&] (const juce::String& text, const juce::Font& font, juce::Colour colour, float after)
    {
        // Measures before drawing, so a text appears whole or not at all; x moves on for the next
        // one just when it was drawn.
        const float tw = font.getStringWidthFloat (text) + 2.0f;
        if (x + tw > end)
            return false;
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, juce::Rectangle<float> (x, r.getY(), tw, r.getHeight()), juce::Justification::centredLeft, false);
        x += tw + after;
        return true;
    };
    // The short-circuit ends the whole line at the first failure, so no later, shorter text slips
    // into the space left.
    if (! put (statusWord, makeSairaSemiBoldFont (10.5f), p[7], 8.0f)
        || ! put (timeText, makeSairaSemiBoldFont (13.0f), juce::Colour (0xfff1f5f9), 10.0f)
        || ! put (frameText, makeSairaRegularFont (10.5f), juce::Colour (0xffcbd5e1), 10.0f))
        return;
    for (const auto& chip : chips)
        if (! put (juce::String::fromUTF8 ("\xc2\xb7"), makeSairaRegularFont (10.5f), juce::Colour (0xff64748b), 8.0f)
            || ! put (chip, makeSairaRegularFont (10.5f), juce::Colour (0xffa8b3c4), 10.0f))
            return;
}

// Writes over the picture area in two cases. With a picture showing, a notice appears at the top
// when the playhead lies outside the film; otherwise a centred message gives the error, the
// loading state or the first steps.
void VideoWindowContent::paintPictureOverlay (juce::Graphics& g, const VideoWindow::Palette& pal) const
{
    const auto& p = pal.colours;
    const auto* engine = window.getEngine();
    const bool ready = engine != nullptr && engine->isReady();
    const auto& error = window.getErrorText();
    const auto name = juce::File (window.state().videoPath).getFileName();
    // Edge 0 means that the playhead is within the film, and the picture stays uncovered.
    if (window.isPictureVisible() && ready)
    {
        const int e = window.currentEdge();
        if (e == 0)
            return;
        g.setColour (p[5]);
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.drawText (e == 1 ? "BEFORE THE VIDEO STARTS" : "PAST THE END OF THE VIDEO",
                    pictureArea.withHeight (std::min (pictureArea.getHeight(), 18)), juce::Justification::centred, true);
        return;
    }
    juce::String text;
    if (error.isNotEmpty())
        text = error;
    else if (window.isFilmLoaded() && engine != nullptr && engine->hasMediaError())
        text = "The video failed.";
    else if (window.isFilmLoaded())
        text = "Loading " + name + "...";
    else
        text = "LOAD VIDEO opens an MP4 or MOV. It locks to the playhead;\n"
               "ALIGN -1f / +1f and FRAME = PLAYHEAD set the alignment. FIT sizes the window to the picture.\n"
               "H.264 always plays; HEVC and other codecs need FFmpeg libraries built with their decoders.";
    g.setColour (error.isNotEmpty() ? p[8] : p[5]);
    g.setFont (makeJuraMediumFont (14.0f));
    // The 20 px margins can use up a small area completely; the isEmpty test below catches the
    // zero or negative size.
    const juce::Rectangle<int> box (20, pictureArea.getY() + 20, getWidth() - 40, pictureArea.getHeight() - 40);
    if (! box.isEmpty())
        g.drawFittedText (text, box, juce::Justification::centred, 4);
}

void VideoWindowContent::drawTimelineStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    VideoStripModel m;
    m.palette = window.getPalette();
    // The engine's duration has priority. Until it is known, the length found by the soundtrack
    // job lets the ruler and peaks appear.
    m.duration = window.videoDuration() > 0.0 ? window.videoDuration() : decodedDuration;
    m.peaks = &peaks;
    m.anchorSec = window.state().videoAnchorSec;
    m.anchorBeat = window.state().videoAnchorBeat;
    m.markers = &window.state().videoMarkers;
    m.anchorHot = hoverAnchor || draggingAnchor;
    // Otherwise the model keeps its NaN and no playhead is drawn.
    if (window.isLoadedAndReady())
        m.playhead = window.currentVideoTime();
    drawVideoStrip (g, strip, m);
}

// ---- strip geometry ---------------------------------------------------------------------------

namespace
{
// The same choice of duration as in drawTimelineStrip, so hit tests meet the handles where they
// were painted.
double stripDuration (VideoDocumentWindow& w, double decoded)
{
    const double d = w.videoDuration();
    return d > 0.0 ? d : decoded;
}
} // namespace

// The anchor's x as drawVideoStrip paints it; inset and clamp have to match there and here. In a
// 720 px strip, 15 s of a 60 s film lies at 6 + 0.25 * 708 = 183. With no duration it is the left
// end.
float VideoWindowContent::anchorX() const
{
    const double d = stripDuration (window, decodedDuration);
    const float x0 = static_cast<float> (stripArea.getX()) + 6.0f, L = static_cast<float> (stripArea.getWidth()) - 12.0f;
    return d > 0.0 ? x0 + static_cast<float> (std::clamp (window.state().videoAnchorSec / d, 0.0, 1.0)) * L : x0;
}

float VideoWindowContent::markerX (double t) const
{
    const double d = stripDuration (window, decodedDuration);
    const float x0 = static_cast<float> (stripArea.getX()) + 6.0f, L = static_cast<float> (stripArea.getWidth()) - 12.0f;
    return d > 0.0 ? x0 + static_cast<float> (std::clamp (t / d, 0.0, 1.0)) * L : x0;
}

// True within 9 px of the anchor's line at any height in the strip, which covers the 8 px the
// triangle reaches to either side. Without a duration no handle is painted, so none can be hit.
bool VideoWindowContent::onAnchorHandle (juce::Point<float> p) const
{
    return stripArea.toFloat().contains (p) && stripDuration (window, decodedDuration) > 0.0 && std::abs (p.x - anchorX()) <= 9.0f;
}

// The index of the closest marker less than 8 px away, or -1. The limit shrinks with each better
// match, and of two at equal distance the earlier in the list wins. It looks at x alone, so
// callers check the strip themselves.
int VideoWindowContent::markerNear (float x) const
{
    int best = -1;
    float bestDistance = 8.0f;
    const auto& m = window.state().videoMarkers;
    for (size_t i = 0; i < m.size(); ++i)
        if (const float dx = std::abs (markerX (m[i].time) - x); dx < bestDistance)
        {
            bestDistance = dx;
            best = static_cast<int> (i);
        }
    return best;
}

// The inverse of the drawing map: x = 183 in a 720 px strip gives 177 / 708 * 60 = 15 s. Positions
// outside give 0 or d, which lets a drag run past the ends; d must not be negative.
double VideoWindowContent::stripTime (float x, double d) const
{
    return std::clamp ((x - (stripArea.getX() + 6.0)) / (stripArea.getWidth() - 12.0) * d, 0.0, d);
}

// ---- commands ---------------------------------------------------------------------------------

void VideoWindowContent::openVideoChooser (bool locate)
{
    // When locating, starts in the folder the film was in; otherwise, or without an absolute path,
    // in the user's movies folder if there is one.
    const auto& s = window.state();
    juce::File start;
    if (locate && s.videoPath.isNotEmpty() && juce::File::isAbsolutePath (s.videoPath))
        start = juce::File (s.videoPath).getParentDirectory();
    else if (const auto movies = juce::File::getSpecialLocation (juce::File::userMoviesDirectory); movies.isDirectory())
        start = movies;
    // Held in a member because launchAsync returns at once and the chooser has to live until its
    // callback.
    chooser = std::make_unique<tq::ScaledFileChooser> (locate ? "Locate Video" : "Open Video", start, "*.mp4;*.mov;*.m4v");
    juce::Component::SafePointer<VideoWindowContent> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, locate] (const juce::FileChooser& fc)
                          {
                              // The content may be gone by the time the dialog closes, and a
                              // cancelled dialog gives a file that does not exist. Both end here
                              // with nothing changed.
                              auto* c = safe.getComponent();
                              const auto f = fc.getResult();
                              if (c == nullptr || ! f.existsAsFile())
                                  return;
                              // A new film starts with clean anchors and markers, cleared before
                              // the load. A located one is the same film at another path and keeps
                              // its alignment.
                              if (! locate)
                                  c->window.resetAnchors();
                              c->window.loadVideo (f.getFullPathName());
                          });
}

// Moves the film second tied to the anchor beat: at 0.04 s a frame, -1 takes 2.00 to 1.96, so the
// beat shows the frame before. The value is not clamped and may go below 0; the strip then draws
// it at its left end.
void VideoWindowContent::alignFrames (int n)
{
    window.state().videoAnchorSec += n * window.frameDuration();
    window.alignmentChanged();
}

// Pairs the host's current beat with the film time now on screen. Both halves of the anchor are
// replaced, and without a beat hook the beat counts as 0.
void VideoWindowContent::anchorToPlayhead()
{
    if (! window.isLoadedAndReady())
        return;
    auto& s = window.state();
    s.videoAnchorBeat = window.getHooks().currentBeat ? window.getHooks().currentBeat() : 0.0;
    s.videoAnchorSec = window.currentVideoTime();
    window.alignmentChanged();
}

void VideoWindowContent::lineUpStart()
{
    window.state().videoAnchorBeat = 0.0;
    window.state().videoAnchorSec = 0.0;
    window.alignmentChanged();
}

// Needs the engine's own duration, not the decoded one, so a drag does nothing before the film
// reports its length. The session is updated during the drag, and mouseUp sends the notification.
void VideoWindowContent::dragAnchor (float x)
{
    const double d = window.videoDuration();
    if (d <= 0.0)
        return;
    window.state().videoAnchorSec = stripTime (x, d);
    window.alignmentChanged();
    repaint (stripArea);
}

// Turns the position into a beat and asks the host to go there; the film follows through the sync
// with the transport. Taking the focus lets the arrow and marker keys work right after a click.
void VideoWindowContent::scrubAt (float x)
{
    const double d = window.videoDuration();
    if (d <= 0.0)
        return;
    if (window.getHooks().seekToBeat)
        window.getHooks().seekToBeat (window.videoTimeToBeat (stripTime (x, d)));
    grabKeyboardFocus();
}

// Steps by moving the host's playhead, like scrubAt, so roll and film stay together. The target is
// held within the film: from 0.02 s, a step back of 0.04 s lands on 0.
void VideoWindowContent::stepFrame (int dir)
{
    if (! window.isLoadedAndReady())
        return;
    const double t = std::clamp (window.currentVideoTime() + dir * window.frameDuration(), 0.0, window.videoDuration());
    if (window.getHooks().seekToBeat)
        window.getHooks().seekToBeat (window.videoTimeToBeat (t));
}

void VideoWindowContent::showFpsMenu()
{
    juce::PopupMenu m;
    m.addItem (1, "fps: probed from the file", true, fpsOverrideItem == 0);
    // Item ids are 10 plus the index into the rates, so 12 is 25 fps. Item 1 stands for the probed
    // rate, and its tick shows while fpsOverrideItem is 0.
    for (int i = 0; i < 8; ++i)
        m.addItem (10 + i, fpsLabel (VideoDocumentWindow::kFpsChoices[i]), true, fpsOverrideItem == 10 + i);
    // The menu answers later, when the window may already be closed; a result of 0 means it was
    // dismissed.
    juce::Component::SafePointer<VideoWindowContent> safe (this);
    showWindowMenu (m, juce::PopupMenu::Options().withTargetComponent (&button (fpsButton)),
                    [safe] (int result)
                    {
                        if (auto* c = safe.getComponent(); c != nullptr && result != 0)
                            c->chooseFps (result);
                    });
}

void VideoWindowContent::chooseFps (int item)
{
    window.setFpsOverride (item);
}

// ---- mouse and keys ---------------------------------------------------------------------------

void VideoWindowContent::mouseMove (const juce::MouseEvent& e)
{
    // The hover state makes the anchor bright in the strip. A repaint follows a change of that
    // state, not every move.
    const bool on = onAnchorHandle (e.position);
    setMouseCursor (on ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    if (on != hoverAnchor)
    {
        hoverAnchor = on;
        repaint (stripArea);
    }
}

void VideoWindowContent::mouseExit (const juce::MouseEvent&)
{
    // No further move arrives once the pointer has left, so the highlight is cleared here.
    hoverAnchor = false;
    repaint (stripArea);
}

// A right click opens one of three menus, tried in order: anchor, marker, diagnostics. Any other
// press grabs the anchor or scrubs the strip. The menus run asynchronously and reach the content
// through a SafePointer.
void VideoWindowContent::mouseDown (const juce::MouseEvent& e)
{
    movedSincePress = false;
    juce::Component::SafePointer<VideoWindowContent> safe (this);
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu m;
        if (onAnchorHandle (e.position))
        {
            m.addItem (1, "Line up the video's start with the roll start");
            m.addItem (2, "Anchor the current frame to the playhead");
            showWindowMenu (m, {}, [safe] (int r)
                            {
                                if (auto* c = safe.getComponent(); c != nullptr && r == 1)
                                    c->lineUpStart();
                                else if (c != nullptr && r == 2)
                                    c->anchorToPlayhead();
                            });
            return;
        }
        // markerNear ignores height, so the strip test has to come first, or a click on the
        // picture above a marker would offer to remove it.
        if (const int marker = stripArea.toFloat().contains (e.position) ? markerNear (e.position.x) : -1; marker >= 0)
        {
            m.addItem (1, "Remove marker \"" + window.state().videoMarkers[static_cast<size_t> (marker)].label + "\"");
            showWindowMenu (m, {}, [safe, marker] (int r)
                            {
                                if (auto* c = safe.getComponent(); c != nullptr && r == 1)
                                    c->window.removeMarker (marker);
                            });
            return;
        }
        const bool on = window.getTrace().enabled;
        m.addSectionHeader ("Diagnostics");
        m.addItem (1, "Sync trace (Ctrl+Shift+T)", true, on);
        // Export can be chosen just while the trace is on.
        m.addItem (2, "Export sync trace (Ctrl+Shift+E)", on);
        showWindowMenu (m, {}, [safe] (int r)
                        {
                            auto* c = safe.getComponent();
                            if (c != nullptr && r == 1)
                                c->window.setTraceEnabled (! c->window.getTrace().enabled);
                            else if (c != nullptr && r == 2)
                                c->window.exportSyncTrace();
                        });
        return;
    }
    // Tested before the strip, because the handle lies inside it and a press there would otherwise
    // scrub. The anchor moves to the pointer on the press itself.
    if (onAnchorHandle (e.position))
    {
        draggingAnchor = true;
        dragAnchor (e.position.x);
    }
    else if (stripArea.toFloat().contains (e.position))
        scrubAt (e.position.x);
}

void VideoWindowContent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // Stays set until the next press, so a scrub goes on when the pointer slips off the strip;
    // stripTime then holds the time within the film.
    movedSincePress = movedSincePress || e.getDistanceFromDragStart() > 0;
    if (draggingAnchor)
        dragAnchor (e.position.x);
    else if (stripArea.toFloat().contains (e.position) || movedSincePress)
        scrubAt (e.position.x);
}

void VideoWindowContent::mouseUp (const juce::MouseEvent&)
{
    // Only an anchor drag has something left to finish: the settings notification held back during
    // the drag, and the labels.
    if (! draggingAnchor)
        return;
    draggingAnchor = false;
    window.notify();
    refreshFpsText();
    refreshStatus();
}

// Returns true for keys it used, so that others can travel on to the parent. The two trace
// shortcuts come before the readiness test and work without a film; the rest need a current frame.
bool VideoWindowContent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    if (mods.isCommandDown() && mods.isShiftDown() && (code == 'T' || code == 't'))
    {
        window.setTraceEnabled (! window.getTrace().enabled);
        return true;
    }
    if (mods.isCommandDown() && mods.isShiftDown() && (code == 'E' || code == 'e'))
    {
        window.exportSyncTrace();
        return true;
    }
    if (! window.isLoadedAndReady())
        return false;
    // With a modifier held, arrows and delete are left to other handlers.
    const bool plain = ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    if (plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        stepFrame (code == juce::KeyPress::leftKey ? -1 : 1);
        return true;
    }
    if ((code == 'M' || code == 'm') && ! mods.isAnyModifierKeyDown())
    {
        window.addMarker (window.currentVideoTime(), {});
        return true;
    }
    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
    {
        // Looks for the marker nearest to the current frame and less than one second away.
        window.removeMarker (window.nearestMarker (window.currentVideoTime(), 1.0));
        return true;
    }
    return false;
}

// ---- the soundtrack job -----------------------------------------------------------------------

void VideoWindowContent::startWaveJob (const juce::String& path, bool probeFps)
{
    // Decodes the peaks, and on request the frame rate, on a worker thread. The job's cancel flag
    // is shared between worker and content, so it stays valid whichever lets go first.
    auto job = std::make_shared<WaveJob>();
    waveJob = job;
    // The new id makes results of earlier jobs stale: applyWaveResult drops any that still arrive.
    const int id = ++waveJobId;
    // Made and read on the message thread; the worker merely carries it along.
    juce::Component::SafePointer<VideoWindowContent> safe (this);
    waveThreads.start ([safe, path, id, job, probeFps]
    {
        double duration = 0.0;
        auto result = decodeSoundtrackPeaks (juce::File (path), kPeakCount, duration, job->cancelled);
        double fps = 0.0;
        // The probe opens the file again, so it is skipped when it was not asked for or the job
        // has been cancelled.
        if (probeFps && ! job->cancelled.load())
            fps = probeVideoStreamFps (juce::File (path));
        if (job->cancelled.load())
            return;
        // Peaks and session are also used by painting and input, so the result is applied on the
        // message thread. The lambda is mutable so that it can move the peaks out instead of
        // copying them.
        juce::MessageManager::callAsync ([safe, id, result = std::move (result), duration, fps]() mutable
        {
            if (auto* c = safe.getComponent())
                c->applyWaveResult (id, std::move (result), duration, fps);
        });
    });
}

// Two measures for two moments: the flag reaches a worker still running, and the higher id
// discards a result already waiting in the message queue.
void VideoWindowContent::cancelWaveJob()
{
    if (waveJob != nullptr)
        waveJob->cancelled = true;
    waveJob.reset();
    ++waveJobId;
}

// Takes a job's result if no newer job or cancel has come since. Empty peaks are accepted too and
// show as a flat line.
void VideoWindowContent::applyWaveResult (int jobId, std::vector<float> newPeaks, double duration, double fps)
{
    if (jobId != waveJobId)
        return;
    peaks = std::move (newPeaks);
    decodedDuration = duration;
    // A probed rate fills a gap and does not replace one: a rate chosen in the menu or stored in
    // the sketch stays.
    if (fps > 0.0 && window.state().videoFps <= 0.0)
    {
        window.state().videoFps = fps;
        window.notify();
        refreshFpsText();
    }
    repaint();
}

} // namespace tq
