#include "pianoroll/chrome/RollHintTexts.h"

namespace tq::hints
{

// In the order the scan panel hover walks them; `fixed` controls sit outside the scrolling
// viewport. Row 0's body is the layer-loudest variant (scanLevelCurveFrameBody is the other).
const std::array<ScanTip, 36> scanTips { {
    { "Level curve", "x = dB below the layer's loudest, y = how strongly it draws, painted in the layer's colours.", "TIP: Click to add a point, drag one out of the box to remove it.", false },
    { "Colour strip", "The gradient along the level axis. Click a stop to pick its colour, drag to move it, right-click to remove; click the strip to add one.", "TIP: The first click keeps the preset's colours.", false },
    { "Simple curve", "Threshold and Brightness sliders shape the curve.", "TIP: This is the way back from a custom curve.", false },
    { "Custom curve", "Edit the curve by its points; the sliders hide.", "TIP: Starts from the current slider curve, nothing changes until you drag.", false },
    { "Fine view", "Draws the visible window from the scan's peak records at screen resolution - thin lines at their exact pitch.", "TIP: Off shows the coarser grid image.", false },
    { "Visible range", "Clips what the layer shows on the keyboard. Display only - not an extraction band.", "TIP: Full range = 0 / 0.", false },
    { "Advanced detail", "Line width, noise suppression and ridge smoothing - representation controls a level curve cannot express.", "TIP: MODIFIED means one of them is off its default.", false },
    { "Reset detail", "Puts line width, noise suppression, ridge smoothing and the hidden knee back to their defaults.", "TIP: Only these four change.", false },
    { "Scan behind notes", "The heatmap draws under your notes.", "TIP: Roll-wide view setting.", false },
    { "Scan above notes", "The heatmap draws over your notes, for tracing against dense material.", "TIP: Roll-wide view setting.", false },
    { "Dim unselected notes", "Unselected notes recede while a scan is loaded. Visual only - nothing is ghosted or muted.", "TIP: Select a note to bring it forward.", false },
    { "Stretch to BPM", "Fits this layer to the project tempo from its source BPM: the picture is re-placed and the monitor audio is time-stretched (pitch kept). Follows tempo changes. Off keeps the number but stops applying it.", "TIP: Per layer.", false },
    { "Snap anchor", "The grab tab at the scan's start snaps to the grid while you drag it.", "TIP: Hold Alt for the finer step.", false },
    { "Octave", "Shifts the display by octaves - playback and your notes are untouched.", "TIP: Use it when a bass scan reads an octave off.", false },
    { "Octave", "Shifts the display by octaves - playback and your notes are untouched.", "TIP: Use it when a bass scan reads an octave off.", false },
    { "Monitor: audio", "You hear the scanned reference audio alone.", "TIP: Reference level sets its volume.", true },
    { "Monitor: synth", "You hear Tonquill's own output alone.", "TIP: Both stacks them for an A/B.", true },
    { "Monitor: both", "Reference audio and Tonquill's output together.", "TIP: Balance with Reference level.", true },
    { "Reference level", "Volume of the scanned reference audio while monitoring.", "TIP: Not a master mix.", true },
    { "Trace", "Pitch-point drags snap onto the scan's ridges.", "TIP: Smoothing and Quantize shape the snap.", true },
    { "Compare layers", "Flips the top two scan layers and follows the newly visible one - LOOK, trace and monitoring follow it too.", "TIP: Needs two layers.", true },
    { "FFT size", "Longer windows resolve pitch, shorter ones resolve time. Blend combines several.", "TIP: 1024 is the default; 4096 for chords, 512 for fast runs.", true },
    { "Clear scan", "Removes every scan layer and its audio. The notes in the sketch are untouched.", "TIP: One layer goes with the x on its row.", true },
    { "Layers", "The scanned files: active layer, visibility, solo, colour, opacity, remove.", "TIP: Up to 8 layers; A|B flips the top two.", true },
    { "Look", "How the picture reads: level reference, the level curve and colour strip, detail.", "TIP: Drag the curve points; right-click a stop to remove it.", true },
    { "Notes", "Where the scan sits against the notes, dimming, and the trace shaping sliders.", "TIP: Trace on/off lives in the bar below.", true },
    { "Align", "Tempo, tuning and placement of the active layer: source BPM, stretch, anchor snap, octave.", "TIP: Drag the tab on the scan's top pitch to move it in time.", true },
    { "Extract", "Audio to MIDI with the new engine: analyze the active layer, preview the notes on the roll, accept them in one step.", "TIP: The classic extractor stays on the Scan tab.", true },
    { "Straight", "Plain integer notes - no bends, no expression.", "TIP: Change this after analyzing; it never re-analyses.", false },
    { "Keep tuning", "Each straight note keeps one micro-pitch from its stable middle (JI and drift survive).", "TIP: Pitch points stay flat.", false },
    { "Bent", "The pitch trajectory becomes pitch points: glides, vibrato, scoops. Bends beyond the receiver's range are kept and flagged.", "TIP: Warnings show under this row.", false },
    { "Native", "The new engine: pitch evidence + note segmenter, previewed on the roll before anything enters the sketch.", "TIP: Best on a dry, single-voice source.", false },
    { "Classic", "The previous grid extractor: reads the heatmap on screen and inserts notes straight away, cleaned like a voice take.", "TIP: Undo reverts the whole insertion.", false },
    { "Analyze", "Runs the new engine on the whole active layer in the background; a newer request replaces an older one.", "TIP: Click again to cancel.", false },
    { "Accept", "Inserts the previewed notes into the sketch as one undo step, if the sketch has not changed since the preview.", "TIP: Ctrl+Z removes all of them.", false },
    { "Discard", "Drops the preview and cancels any analysis still running.", "TIP: Nothing in the sketch changes.", false },
} };

} // namespace tq::hints
