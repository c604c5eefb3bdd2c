/*
 * Drives the window from a timer tick: read tempo and sample rate, settle which note frequency to
 * follow, then let exactly one view refresh its data. The view ticks fill members such as
 * snapshot, window, xyPath and chordFigure, pick traceColour, and end in requestRepaint, which
 * decides whether painting is worthwhile. Frequency choice has to come before the view tick,
 * because the Wave view reads it through getLockedFrequency. The rest supplies texts, menus and
 * bounds limits from that same state, and hit tests use the rectangles stored in hits.
 */
#include "pianoroll/visualizer/Oscilloscope.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tq
{

namespace
{

// Equal temperament around note 69 at 440 Hz: twelve notes up doubles the value, so 81 gives 880
// and 57 gives 220.
float noteHz (int note) { return static_cast<float> (440.0 * std::pow (2.0, (note - 69) / 12.0)); }

} // namespace

// A null processor is allowed: feeds then stays null and tick does no view work until someone sets
// it. The timer is not started here; that takes startScope.
Oscilloscope::Oscilloscope (TonquillAudioProcessor* p) : processor (p)
{
    setOpaque (true);
    if (processor != nullptr)
    {
        feeds = &processor->block.meters;
        // Before playback is prepared the rate can be zero, so 44100 stands in to keep later time
        // calculations valid.
        sampleRate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 44100.0;
        bpm = processor->tempoBpm.load();
    }
}

// Stops the timer first, so no tick can run while the members are being destroyed.
Oscilloscope::~Oscilloscope() { stopTimer(); }

float Oscilloscope::scale() const { return AppSettings::getInstance().getUiScale(); }

bool Oscilloscope::mouseOverWindow() const { return clock->isPointerOver (*this); }

juce::String Oscilloscope::getViewModeName (int mode)
{
    switch (mode)
    {
        case xy: return "XY";
        case groove: return "Groove";
        case chord: return "Chord";
        default: return "Wave";
    }
}

// ---- timer ----------------------------------------------------------------------------------------

void Oscilloscope::tick()
{
    // Inside a parent, the parent's visibility decides; only a window without one asks its own
    // peer.
    const bool onScreen = getParentComponent() != nullptr ? clock->isShowing (*getParentComponent())
                                                          : (getPeer() != nullptr && ! getPeer()->isMinimised());
    if (! isVisible() || ! onScreen)
    {
        // Overwritten while hidden, so the beat polled before hiding is not carried into the first
        // tick after the window shows again.
        grooveState.lastPolledBeat = -1.0;
        return;
    }
    // Tested apart from processor, since feeds can be pointed at a capture when there is no
    // processor at all.
    if (feeds == nullptr)
        return;
    if (processor != nullptr)
    {
        // A rate of zero is ignored and the last good one stays in use.
        if (processor->getSampleRate() > 0.0)
            sampleRate = processor->getSampleRate();
        bpm = processor->tempoBpm.load();
    }

    // Learning stays on from tick to tick until learnNote reports an id of 0 or more; (-1, -1)
    // means keep waiting. The note's nominal pitch is stored as a fallback for when no live
    // frequency is known.
    if (learning && learnNote)
    {
        const auto [id, note] = learnNote();
        if (id >= 0)
        {
            trackedNoteId = id;
            trackedNoteNumber = note;
            trackedFrequency = noteHz (note);
            learning = false;
            lockMode = WaveLock::midi;
            repaint();
        }
    }

    // With a tracked note in MIDI lock the owner reports that note's current pitch; otherwise the
    // most recent note's is used.
    float q = 0.0f;
    if (lockMode == WaveLock::midi && trackedNoteId >= 0 && noteFrequency)
        q = noteFrequency (trackedNoteId);
    else
        q = feeds->latestNoteFrequency.load();
    // Values of 20 Hz or less count as no pitch, so the last usable frequency survives after a
    // note ends.
    if (q > 20.0f)
        liveFrequency = q;

    if (viewMode == groove)
        tickGrooveView();
    else if (viewMode == chord)
        tickChord();
    else if (viewMode == xy)
        tickXY();
    else
        tickWave();
}

// Zero means no pitch to lock to, which is what Snap and Free get. In MIDI lock the live pitch
// wins over the learned note's nominal one.
float Oscilloscope::getLockedFrequency() const
{
    if (lockMode == WaveLock::follow)
        return followFrequency;
    if (lockMode == WaveLock::midi)
        return liveFrequency > 20.0f ? liveFrequency : trackedFrequency;
    return 0.0f;
}

// Order matters: the snapshot is taken first, followFrequency is updated before getLockedFrequency
// reads it, and the level is measured only after choose has set the window it covers.
void Oscilloscope::tickWave()
{
    const auto& m = *feeds;
    // The Wave view needs the left channel alone, hence the null second ring.
    snapshot.take (m.scopeRingLeft, nullptr);
    if (lockMode == WaveLock::follow)
        followFrequency = nextFollowFrequency (followFrequency, followHighest ? m.highestHeldNoteFrequency.load()
                                                                              : m.lowestHeldNoteFrequency.load());
    WaveInputs in;
    in.lock = lockMode;
    in.frequency = getLockedFrequency();
    in.sampleRate = sampleRate;
    in.bpm = bpm;
    in.snapDivision = snapDivision;
    in.transportPlaying = m.scopeTransportPlaying.load();
    in.blockStartIndex = m.scopeBlockStartIndex.load();
    in.blockStartBeat = m.scopeBlockStartBeat.load();
    window.choose (snapshot, in);

    traceColour = waveTraceColour (hasCustomColour, customColour, colourByVolume,
                                   waveWindowRms (snapshot, window.windowStart, window.windowLength), getTheme().getAccentColour());
    ++waveFrame;
    // Up to 12 silent frames still count as a change, so the trace can settle after the sound
    // stops. At 13 the view goes idle, unless Snap runs with the transport playing.
    requestRepaint (snapshot.silentFrames <= 12 || (lockMode == WaveLock::snap && in.transportPlaying));
}

juce::Colour Oscilloscope::plainTraceColour() const { return hasCustomColour ? customColour : getTheme().getAccentColour(); }

void Oscilloscope::tickXY()
{
    snapshot.take (feeds->scopeRingLeft, &feeds->scopeRingRight);
    xyGain = buildXYFigure (snapshot, sampleRate, xySettings.offsetMs, xyPath);
    ++xyFrame;
    traceColour = plainTraceColour();
    // Keeps painting through silence for as long as the trail lasts: with a 30-frame trail, silent
    // frame 30 still repaints and frame 31 does not.
    requestRepaint (xyTrailFrames (xySettings.persist) >= snapshot.silentFrames);
}

void Oscilloscope::tickChord()
{
    traceColour = plainTraceColour();
    currentChord = chordPitches ? tidyChordPitches (chordPitches()) : std::vector<double>();
    // During an orbit drag the mouse owns orbitYaw, so the spin must not write to it.
    if (drag != Drag::orbit)
    {
        constexpr double twoPi = 6.28318530717958647692;
        // Free spin adds spinSpeed once a tick: 0.004 radians every 16 ms is about 1571 ticks, or
        // 25 seconds, for a full turn. Synced spin is computed from the beat phase instead, plus
        // the offset that keeps the user's angle.
        const double yaw = spinSync ? getSyncPhase() + syncYawOffset : orbitYaw + spinSpeed;
        // Wrapping by a full turn leaves the picture the same and stops the float from growing
        // until small steps are lost.
        orbitYaw = static_cast<float> (std::fmod (yaw, twoPi));
    }
    buildChordFigure (currentChord, orbitYaw, orbitPitch, clock->highResolutionMs(), chordFigure);
    requestRepaint (! chordFigure.points.empty());
}

void Oscilloscope::tickGrooveView()
{
    traceColour = plainTraceColour();
    requestRepaint (tickGroove (grooveState, playheadBeat, grooveHitsBetween, sustain, fadeSeconds, clock->highResolutionMs()));
}

// Takes the transport from the owner's callback if set, else from the processor, else only the
// tempo is known. Since a call moves syncedSpin forward, this is not a plain getter.
float Oscilloscope::getSyncPhase()
{
    SpinTransport t;
    if (spinTransport)
        t = spinTransport();
    else if (processor != nullptr)
    {
        // the transport itself, not the play head's flag, which stays up through the stop's tail
        t.playing = processor->isHostPlaying() || processor->ownTransportPlaying.load();
        t.position = processor->playHead.ppqPosition.load();
        t.previewPlaying = processor->isPreviewPlaying();
        t.previewBeat = processor->ownTransportPosition.load();
        t.bpm = bpm;
        std::tie (t.numerator, t.denominator) = processor->getTimeSignature();
    }
    else
        t.bpm = bpm;
    return static_cast<float> (syncedSpin.phase (t, spinDivision, clock->highResolutionMs()));
}

void Oscilloscope::setSpinFromX (float x)
{
    const auto slider = hits.spinSlider;
    // The slider has no width while it is not shown, and the division below needs one.
    if (slider.getWidth() <= 0.0f)
        return;
    // The position is a fraction of the width: x 150 on a slider starting at 100 and 200 wide
    // gives 0.25. A drag past the ends gives values below 0 or above 1.
    applySpinPosition ((x - slider.getX()) / slider.getWidth(), spinSync, spinDivision, spinSpeed);
    repaint();
}

void Oscilloscope::setXYSlider (int index, float position)
{
    xySettings.set (index, position);
    // With persistence at practically zero the stored trail image is cleared, so earlier figures
    // do not linger.
    if (xySettings.persist < 0.001f)
        dropTrail();
    repaint();
}

// Any change repaints and resets idleRepaints; the first quiet call repaints once more and later
// ones do nothing. Calls with true, false, false therefore paint twice.
void Oscilloscope::requestRepaint (bool changed)
{
    const bool over = mouseOverWindow();
    bool somethingChanged = changed || viewMode != previousViewMode || controlsHidden != previousHidden
                            || getBounds() != previousBounds;
    previousViewMode = viewMode;
    previousHidden = controlsHidden;
    previousBounds = getBounds();
    // previousMouseOver earns one more repaint on the tick after the pointer leaves, so hover
    // drawing is removed.
    if (somethingChanged || over || previousMouseOver || pickerOpen || drag == Drag::pickerSquare || drag == Drag::pickerHue
        || drag == Drag::orbit || drag == Drag::fade || drag == Drag::spin || learning || traceColour != previousTraceColour)
    {
        previousTraceColour = traceColour;
        previousMouseOver = over;
        idleRepaints = 0;
        ++repaintRequests;
        repaint();
        return;
    }
    previousMouseOver = over;
    if (idleRepaints >= 1)
        return;
    idleRepaints = 1;
    ++repaintRequests;
    repaint();
}

// ---- texts --------------------------------------------------------------------------------------

juce::String Oscilloscope::getStatusText() const
{
    if (viewMode == xy)
        return "XY Lissajous";
    if (viewMode == groove)
        return "down / up / sync";
    if (viewMode == chord)
        return chordIntervalText (currentChord) + juce::String::fromUTF8 ("  \xc2\xb7  from MIDI");
    switch (lockMode)
    {
        case WaveLock::follow:
            return followFrequency > 20.0f ? juce::String (followFrequency, 1) + " Hz" + (followHighest ? " (top)" : " (root)")
                                           : juce::String ("---");
        case WaveLock::midi:
        {
            // A tracked note shows its locked pitch first, then a bare trackedFrequency set
            // without a note id, and only then the prompt or "No note".
            const float locked = getLockedFrequency();
            if (trackedNoteId >= 0 && locked > 20.0f)
                return juce::String (locked, 1) + " Hz (locked)";
            if (trackedFrequency > 20.0f)
                return juce::String (trackedFrequency, 1) + " Hz (MIDI)";
            return learning ? "Click a note..." : "No note";
        }
        // The clamp keeps the index inside the five division texts.
        case WaveLock::snap: return "Snap: " + juce::String (kSnapDivisionTexts[std::clamp (snapDivision, 0, 4)]);
        case WaveLock::free: break;
    }
    return "Free";
}

juce::String Oscilloscope::getLevelText() const
{
    if (viewMode == xy)
        return xyLevelText (xyGain);
    const float rms = waveWindowRms (snapshot, window.windowStart, window.windowLength);
    // The floor matches the formula, as 20 * log10(0.0001) is -80, so the reading has no jump and
    // silence never reaches the logarithm. An RMS of 0.5 reads -6.0 dB.
    const float db = rms <= 1.0e-4f ? -80.0f : 20.0f * std::log10 (rms);
    return juce::String (db, 1) + " dB";
}

juce::String Oscilloscope::getTooltip()
{
    const auto p = clock->pointerPosition (*this);
    // Tested before the controlsHidden branch because this button works in both states.
    if (hits.backgroundToggle.contains (p))
        return controlsHidden ? "Show background" : "Hide background";
    if (controlsHidden)
        return hits.moveHandle.contains (p) ? "Move (or Shift+drag anywhere)" : juce::String();
    if (hits.closeButton.contains (p))
        return "Close";
    if (hits.swatch.contains (p))
        return "Colour";
    return {};
}

// ---- menus --------------------------------------------------------------------------------------

RollMenuItems Oscilloscope::getContextMenuItems() const
{
    return { { 1, locked ? "Unlock" : "Lock" }, { 2, controlsHidden ? "Show Controls" : "Hide Controls" }, RollMenuItem::separator(),
             { 3, "Close" } };
}

void Oscilloscope::handleContextMenuResult (int id)
{
    if (id == 1)
        locked = ! locked;
    else if (id == 2)
        setBackgroundHidden (! controlsHidden);
    else if (id == 3)
    {
        if (onClose)
            onClose();
        // Leaves without touching a member: the owner deletes this window and may do so inside
        // onClose.
        return;
    }
    else
        return;
    repaint();
}

RollMenuItems Oscilloscope::getViewMenuItems() const
{
    return { { 1, "Wave", true, viewMode == wave }, { 2, "XY", true, viewMode == xy }, { 4, "Groove", true, viewMode == groove },
             { 5, "Chord", true, viewMode == chord } };
}

void Oscilloscope::handleViewMenuResult (int id)
{
    if (id <= 0)
        return;
    const auto items = getViewMenuItems();
    // Rejects ids with no menu entry, such as 3, which would otherwise select mode 2, a value
    // ViewMode does not have.
    if (const auto* item = findRollMenuItem (items, id); item == nullptr || ! item->enabled)
        return;
    // Menu ids are the mode plus one, leaving 0 for a dismissed menu: Groove is id 4 and mode 3.
    viewMode = id - 1;
    dropTrail();
    repaint();
}

// ---- geometry -------------------------------------------------------------------------------------

juce::Rectangle<int> Oscilloscope::constrainToParent (juce::Rectangle<int> b) const
{
    const auto* parent = getParentComponent();
    if (parent == nullptr)
        return b;
    const float s = scale();
    // The part that must stay inside the parent, never more than the window itself. At scale 1 a
    // 300 wide window with controls keeps 80 pixels visible, so x may go down to -220.
    const int mx = std::min (static_cast<int> ((controlsHidden ? 40.0f : 80.0f) * s), b.getWidth());
    const int my = std::min (static_cast<int> ((controlsHidden ? 40.0f : 32.0f) * s), b.getHeight());
    const int x = std::clamp (b.getX(), mx - b.getWidth(), std::max (mx - b.getWidth(), parent->getWidth() - mx));
    // With controls showing, the top edge may not rise above the parent, which keeps the header
    // within reach. Without them the window may slide up until only my pixels remain.
    const int top = controlsHidden ? my - b.getHeight() : 0;
    // std::clamp needs its low limit not to exceed the high one; the inner max ensures that when
    // the parent is very small.
    const int y = std::clamp (b.getY(), top, std::max (top, parent->getHeight() - my));
    return b.withPosition (x, y);
}

void Oscilloscope::parentSizeChanged() { setBounds (constrainToParent (getBounds())); }

juce::Rectangle<float> Oscilloscope::gripArea() const
{
    const float s = scale();
    return { getWidth() - 3.0f * s - 14.0f * s, getHeight() - 3.0f * s - 14.0f * s, 14.0f * s, 14.0f * s };
}

juce::Rectangle<float> Oscilloscope::getColourPickerBounds() const
{
    const float s = scale();
    const float w = 160.0f * s, h = 130.0f * s;
    const auto sw = hits.swatch;
    // Centred under the swatch but kept 4 scaled pixels from the sides. In a window too narrow for
    // the panel the upper limit would fall below the lower, so max pins it to the left margin.
    const float x = juce::jlimit (4.0f * s, std::max (4.0f * s, getWidth() - 4.0f * s - w), sw.getCentreX() - w * 0.5f);
    return { x, sw.getBottom() + 4.0f * s, w, h };
}

void Oscilloscope::setBackgroundHidden (bool hidden)
{
    // Set before constrainToParent runs, because that function picks its limits from this flag.
    controlsHidden = hidden;
    setOpaque (! hidden);
    // Dropped so that an image drawn for the other background state is not reused.
    traceImage = {};
    setBounds (constrainToParent (getBounds()));
    pickerOpen = false;
    repaint();
}

void Oscilloscope::setColourFromPicker (juce::Point<float> p, bool hue)
{
    if (hue)
    {
        const auto bar = hits.pickerHueBar;
        // Clamped, so dragging beyond the bar holds the end value; the minimum width of 1 avoids
        // dividing by zero.
        pickerHue = juce::jlimit (0.0f, 1.0f, (p.x - bar.getX()) / std::max (1.0f, bar.getWidth()));
    }
    else
    {
        const auto sq = hits.pickerSquare;
        pickerSaturation = juce::jlimit (0.0f, 1.0f, (p.x - sq.getX()) / std::max (1.0f, sq.getWidth()));
        // Screen y grows downwards, hence the inversion: the top edge is full brightness and the
        // bottom edge black.
        pickerBrightness = juce::jlimit (0.0f, 1.0f, 1.0f - (p.y - sq.getY()) / std::max (1.0f, sq.getHeight()));
    }
    customColour = juce::Colour::fromHSV (pickerHue, pickerSaturation, pickerBrightness, 1.0f);
    hasCustomColour = true;
    // The trail still holds the old colour, so it starts afresh.
    dropTrail();
    repaint();
}

} // namespace tq
