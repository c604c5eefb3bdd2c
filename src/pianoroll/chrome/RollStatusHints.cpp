// The status-hint line, the modal blocker message and the centre banner.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/RollNaming.h"
#include "pianoroll/paint/RollBannerBand.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{

// Produces the roll's spoken feedback: the status hint, the reason an action is blocked, chord
// readouts and the fading centre banner. The hint and the blocker are priority chains in which the
// first condition that holds supplies the text, so the order of the tests decides what the user
// sees. Features built elsewhere are asked through the functions in status, which may be unset.
// The banner keeps its state in canvas: showBanner resets it, tickFadeAnimation advances it, and
// centreBannerLift keeps it off the help strip.
bool ask (const std::function<bool()>& f) { return f && f(); }
juce::String text (const std::function<juce::String()>& f) { return f ? f() : juce::String(); }

} // namespace

juce::String toolHintText (const ToolHintInputs& in)
{
    // The brackets and the trailing space belong to the key text, so an unbound key leaves no gap
    // before the tool's name.
    const juce::String k = in.key.isEmpty() ? juce::String() : "(" + in.key + ") ";
    switch (in.tool)
    {
        case kToolPencil:
            return k + "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  "
                   + (in.rightClickMode == 1 ? "RClick: Erase" : "RDrag: Erase") + "  |  " + in.modifier
                   + "+RDrag: Select pts  |  Esc: Stop all notes" + in.eraseSuffix;
        case kToolPoint:
            return k + "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  Ctrl+RDrag: Select pts  |  "
                   + (in.rightClickPointsMode == 1 ? "RClick: Delete pt  |  Hold RClick: Menu" : "RClick: Menu")
                   + in.eraseSuffix;
        case kToolSelect:
            return k + "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete" + in.eraseSuffix;
        case kToolCut:
            return k + "Cut  |  Drag: Slice  |  Alt: Free  |  Ctrl: delete after  |  Shift: delete before";
        case kToolBrush:
            return k + "Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify";
        case kToolStamp:
            return k + "Stamp  |  Click: Place  |  " + in.auditionKey + " / Hold Space: Preview active chord  |  Scroll: Type ["
                   + in.chordFamily + " > " + in.chord + "]  |  Shift: Inv"
                   + (in.rightClickMode == 1 ? "  |  Hold RClick: Menu" : "");
        case kToolPerform:
        {
            static const char* const scroll[] = { "", "  |  Scroll: Pressure", "  |  Scroll: Slide", "  |  Scroll: Pan" };
            // Clamped because it indexes the four-entry table above; a mode of 7 reads the last
            // entry.
            const int mode = juce::jlimit (0, 3, in.expressionMode);
            if (! in.takeRecording)
                return "Perform  |  Press Play, then click+drag to record sliding pitch" + juce::String (scroll[mode]);
            juce::String t ("REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel");
            if (in.expressionMode != 0)
                t << "  |  Wheel: " << static_cast<int> (in.expressionValue * 100.0) << "%";
            return t;
        }
        case kToolCamera:
            return "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete";
        default:
            return getToolRegistry().keyPrefix (toolPencil) + "Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  "
                   "Esc: Stop all notes";
    }
}

// Called for the current text; the icon comes back null unless a status text, mode hint or tool
// hint is chosen. A set icon points into toolArt, so the caller must not own or free it.
juce::String PianoRollEditor::updateStatusHint (const juce::Image*& icon)
{
    icon = nullptr;
    if (hintText.isNotEmpty())
    {
        // A timed hint outranks everything else until its expiry, and the first call at or after
        // that time clears it and goes on down the chain.
        if (clock->millisecondCounter() < hintExpiry)
            return hintText;
        hintText.clear();
    }

    const auto& registry = getToolRegistry();
    const auto& settings = AppSettings::getInstance();
    if (status.eraserHold)
    {
        const auto key = registry.getLabelKeyText (holdErase);
        return "Eraser (" + key + " held)  |  "
               + (settings.holdEraseHover ? "Hover: Erase  |  Drag: Erase" : "Click: Delete note  |  Drag: Erase")
               + "  |  Release " + key + ": Back to tool";
    }
    if (status.hoverHint.isNotEmpty())
        return status.hoverHint;

    // Tools outside 0 to 7 fall back to the first glyph, which keeps the index inside the range
    // used here.
    const auto glyph = [this] (int t) { return &toolArt.hintGlyphs[static_cast<size_t> (t >= 0 && t < 8 ? t : 0)]; };
    if (statusText.isNotEmpty())
    {
        icon = glyph (tool);
        return statusText;
    }
    if (status.modeHint.isNotEmpty())
    {
        // A mode hint shows the point or brush glyph when that tool is active and the pencil's for
        // the rest.
        icon = glyph (tool == kToolPoint || tool == kToolBrush ? tool : kToolPencil);
        return status.modeHint;
    }
    if (processor != nullptr && ask (status.midiInputHeld))
    {
        if (ask (status.triggerMode))
            return "MIDI in - TRIGGER mode: notes launch cues. Switch to AUTO to play and record them.";
        // With recording already on, neither MIDI message applies and the tool's own hint is
        // shown. The trigger message above does not depend on recording.
        if (! processor->isRecording.load())
            return "MIDI in - press the transport RECORD dot to capture what you play.";
    }

    // Maps a tool number to its registry action. The actions skip 2, so tool 2 looks up action 3.
    // Tools from 6 up get no key text.
    static const int toolActions[] = { 0, 1, 3, 4, 5, 6 };
    ToolHintInputs in;
    in.tool = tool;
    if (tool >= 0 && tool < 6)
        in.key = registry.getLabelKeyText (toolActions[tool]);
    in.modifier = formatModifierName (registry.getModifierBinding (0));
    // The suffix is built only when the erase key is bound, so the hint does not offer a hold with
    // no key name.
    if (const auto eraseKey = registry.getLabelKeyText (holdErase); eraseKey.isNotEmpty())
        in.eraseSuffix = "  |  Hold " + eraseKey + "+Drag: Erase";
    in.rightClickMode = settings.rightClickMode;
    in.rightClickPointsMode = settings.rightClickPointsMode;
    in.auditionKey = text (status.auditionKeyText);
    in.chordFamily = text (status.chordFamilyName);
    in.chord = text (status.currentChordName);
    in.takeRecording = timerState.take.recording;
    in.expressionMode = timerState.take.expressionMode;
    in.expressionValue = timerState.take.expressionValue;
    icon = glyph (tool);
    return toolHintText (in);
}

// Returns the first blocking reason, or an empty string when nothing blocks, so callers can test
// the result for emptiness.
juce::String PianoRollEditor::getModalBlockerMessage() const
{
    if (ask (status.freeTransformActive))
        return "Apply or cancel Free Transform first (Enter / Esc)";
    if (ask (status.lfoGeneratorOpen))
        return "Close the LFO Generator first";
    // Any other tool preview would be stored with the notes, and its Cancel land on the new state.
    if (const auto name = openToolPreviewName (*this); name.isNotEmpty())
        return "Apply or cancel " + name + " first";
    if (ask (status.linkSwapActive))
        return "Restore the Link MIDI swap first - states are per instance";
    // Either kind of recording blocks: a take in the roll's own timer state or the processor's
    // recording flag.
    if (timerState.take.recording || (processor != nullptr && processor->isRecording.load()))
        return "Stop recording first";
    return {};
}

// Merges three sources of held notes into one chord readout. It is empty in trigger mode, without
// a processor, or when nothing is held.
juce::String PianoRollEditor::describeLiveInput()
{
    if (processor == nullptr || ask (status.triggerMode))
        return {};
    std::vector<int> pitches;
    const auto add = [&pitches] (int p)
    {
        // The same pitch can be held on more than one source, and it should count once in the
        // chord.
        if (std::find (pitches.begin(), pitches.end(), p) == pitches.end())
            pitches.push_back (p);
    };
    if (status.midiInputNotes)
        for (const int p : status.midiInputNotes())
            add (p);
    if (status.keyboardHeldNotes)
        for (const int p : status.keyboardHeldNotes())
            add (p);
    if (status.sweepNotes)
    {
        int range = processor->mpePitchBendRange.load();
        // The range divides below, so it is kept within 1 to 96 semitones; 0 or less becomes 1.
        range = range > 96 ? 96 : (range <= 0 ? 1 : range);
        // A bend of 8192 is the centre. With a range of 48, one semitone is about 170.67 steps, so
        // note 60 with bend 10240 is 12 semitones up and reads as 72. The result is rounded, then
        // kept within MIDI notes 0 to 127.
        for (const auto& [note, bend] : status.sweepNotes())
            add (juce::jlimit (0, 127, static_cast<int> (std::lround ((bend - 8192) / (8192.0 / range) + note))));
    }
    if (pitches.empty())
        return {};
    // The sources were appended one after another, so the joined list is not in pitch order until
    // this sort.
    std::sort (pitches.begin(), pitches.end());
    const auto key = syncScaleSnapToProcessor();
    return buildChordReadout (pitches, [key] (int p) { return noteNameInKey (key, p, 0); });
}

juce::String PianoRollEditor::updateChordReadout()
{
    if (! playing.load())
        return {};
    // Read once, so every note is tested against the same moment even if the playhead moves
    // meanwhile.
    const double t = playheadBeat.load();
    std::vector<int> pitches;
    for (const auto& n : noteCache)
        if (n.start <= t && t < n.start + n.len)
            pitches.push_back (n.nn);
    if (pitches.empty())
        return {};
    std::sort (pitches.begin(), pitches.end());
    const auto key = syncScaleSnapToProcessor();
    return buildChordReadout (pitches, [key] (int p) { return noteNameInKey (key, p, 0); });
}

// Resets opacity and offset as well as the text, so a new banner replaces one that is still fading
// and starts its fade from the beginning.
void PianoRollEditor::showBanner (const juce::String& title, const juce::String& body)
{
    canvas.bannerTitle = title;
    canvas.bannerText = body;
    canvas.bannerVisible = true;
    canvas.bannerAlpha = 1.0f;
    canvas.bannerYOffset = 0.0f;
    repaint();
}

void PianoRollEditor::showStuckNotesBanner() { showBanner ("Stuck notes detected", "Press ESC to kill all notes"); }

void PianoRollEditor::showMaxPolyphonyBanner()
{
    showBanner ("Max polyphony reached (15 voices)", "Some notes may be cut off -- reduce overlapping notes at the playhead");
}

void PianoRollEditor::showOutputDisabledBanner()
{
    showBanner ("Output is disabled", "Click AUTO or TRIGGER to turn it back on");
}

void PianoRollEditor::showStoppedDawBanner()
{
    showBanner ("Stopped your DAW", "Space is set to PLUGIN - press Space again to play Tonquill");
}

// Returns how far to raise the banner, where a larger value means higher up. Without an open help
// strip in the way this is just the animated offset.
float PianoRollEditor::centreBannerLift() const
{
    const float s = uiScale();
    const juce::Point<float> size (static_cast<float> (getWidth()), getHeightF());
    float lift = canvas.bannerYOffset;
    if (! helpStripOpen || helpStripRect.isEmpty())
        return lift;
    const auto card = centreBannerCard (size, lift, 0.0f, s);
    const float gap = 6.0f * s;
    if (card.getBottom() <= helpStripRect.getY() - gap || card.getY() >= helpStripRect.getBottom() + gap)
        return lift;
    // Above the strip where the tool row leaves room, else below it (where neither has room,
    // the banner is drawn on one line above the strip: placeCentreBanner).
    const float up = card.getBottom() - (helpStripRect.getY() - gap);
    const float room = card.getY() - (getRollContentArea().getY() + gap);
    // With a gap of 6, a card from 180 to 230 and a strip from 200 to 240, up is 36. If the
    // content starts at 100, room is 74 and the card rises to 144 to 194. If it starts at 150,
    // room is only 24, and the card goes down by 66 instead, provided that fits the height.
    if (up <= room)
        return lift + up;
    const float down = helpStripRect.getBottom() + gap - card.getY();
    if (card.getBottom() + down <= getHeightF())
        return lift - down;
    return lift;
}

// Moves the banner one step. From full opacity it takes 182 steps of 0.0055 to vanish, in which
// the offset grows by about 73 pixels.
void PianoRollEditor::tickFadeAnimation()
{
    if (! canvas.bannerVisible)
        return;
    // Only the banner's rows, where it was and where it goes: the rest of the roll is unchanged.
    const juce::Point<float> size (static_cast<float> (getWidth()), getHeightF());
    // Taken before the offset changes, since the old rows must be repainted too or the banner
    // would leave a trail.
    const auto before = centreBannerBand (size, centreBannerLift(), uiScale());
    canvas.bannerYOffset += 0.4f;
    canvas.bannerAlpha -= 0.0055f;
    if (canvas.bannerAlpha <= 0.0f)
    {
        canvas.bannerAlpha = 0.0f;
        // The repaint below still runs on this last step, which erases the banner's final image.
        canvas.bannerVisible = false;
    }
    if (helpStripOpen)
        repaint();  // (the banner may lie on one line above the strip)
    else
        repaint (before.getUnion (centreBannerBand (size, centreBannerLift(), uiScale())));
}

} // namespace tq
