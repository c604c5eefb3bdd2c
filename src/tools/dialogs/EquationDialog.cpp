/*
 * Keeps one EquationGen::Settings in step with the equation editor, the number fields, the sliders
 * and the painted chips. An input handler writes settings first; then, as the case needs,
 * syncRangeFields copies them back into the widgets, recompile redoes the layout, and
 * notifySettingsChanged hands them to the owner. recompile stores the painted areas in hits, which
 * paint and mouseDown both read, so a chip is pressed exactly where it is drawn. Layout numbers
 * are UI units, multiplied by uiScale() only when they become bounds. The plot draws whatever
 * previewNotes holds at that moment, so a fresh curve appears only after the owner has replaced
 * them.
 */
#include "tools/dialogs/EquationDialog.h"

#include "app/PanelGradient.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "tools/equation/EquationProgram.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

const juce::Colour kGreen { 0xff22c55e };
const juce::Colour kGrey { 0xff94a3b8 };
const juce::Colour kDim { 0xff64748b };

// Step lengths in beats, matched by index to kStepNames and to hits.steps: a click on chip 1
// stores 0.5 and the chip reads "1/8". Reorder or extend all three together.
const double kStepBeats[] = { 1.0, 0.5, 0.25, 0.125 };
const char* const kStepNames[] = { "1/4", "1/8", "1/16", "1/32" };
// The index is the value stored in settings.snapMode: 0 is Off, 1 Semitone, 2 Scale / grid. The
// Glide and Notes branches of mouseDown rely on 0 and 1 by number.
const char* const kSnapNames[] = { "Off", "Semitone", "Scale / grid" };

const char* const kHelp =
    "One statement per line:  K(d) = 4.7e^(-12d) - 2.2   u = x mod 4   c = (0, 7, 12)  (c[i] wraps)   y = ...   "
    "Piecewise: { a if cond, b otherwise } - no otherwise = silence.  defined for cond.  sin cos tan abs sqrt log exp "
    "floor ceil round min max mod clamp, pi e, |x|, a b c d = sliders";

float uiScale()
{
    return getUiScaleFactor();
}

// Screens characters only and does not parse: a half-typed "-" or "1e" passes too. Empty text
// fails, so clearing a field leaves its setting as it was.
bool isNumericText (const juce::String& t)
{
    return t.isNotEmpty() && t.containsOnly ("0123456789.-+eE ");
}

// Takes a size in pixels, so callers multiply by uiScale() themselves.
juce::Font monospaced (float size, int style)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), size, style);
}

// Chip width in UI units: the measured text width divided by the scale, plus 16 units of padding.
// At scale 1.5 a name 60 pixels wide gives 60 / 1.5 + 16 = 56. recompile multiplies the scale back
// in.
float chipWidthUnits (const juce::String& name)
{
    return makeSairaRegularFont (10.5f).getStringWidthFloat (name) / uiScale() + 16.0f;
}

// Sends no change message, so writing a setting into its field cannot come back through
// textEditorTextChanged and replace the stored value with its rounded text. Equal text is left
// alone, which keeps the caret and selection in place.
void setTextQuietly (juce::TextEditor& editor, const juce::String& text)
{
    if (editor.getText() != text)
        editor.setText (text, false);
}

} // namespace

// ---- NumberEditor ----

bool EquationDialog::NumberEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown())
    {
        if (onSpace)
            onSpace();
        // The plain space is consumed even when onSpace is unset, so it never reaches the base
        // editor. With a modifier held, the key goes on to TextEditor.
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}

// Catches spaces that arrive as text instead of a key press, such as a paste. Pasting "1 2"
// inserts "12", while a lone space inserts nothing and fires onSpace.
void EquationDialog::NumberEditor::insertTextAtCaret (const juce::String& text)
{
    if (text == " ")
    {
        if (onSpace)
            onSpace();
        return;
    }
    juce::TextEditor::insertTextAtCaret (text.removeCharacters (" "));
}

// ---- EquationDialog ----

EquationDialog::EquationDialog (const EquationGen::Settings& start)
    : settings (start)
{
    setName ("Equation");
    equationEditor = makeEditor (true, false);
    equationEditor->addKeyListener (this);
    for (int f = 0; f < numFields; ++f)
    {
        // The centre field is a plain editor because it takes whatever parsePitch understands, not
        // just numbers, so spaces must stay typable in it.
        const bool number = f != centreField;
        fields[(size_t) f] = makeEditor (false, number);
        if (number)
            fields[(size_t) f]->addKeyListener (this);
    }

    for (size_t k = 0; k < sliders.size(); ++k)
    {
        auto& s = sliders[k];
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::TextBoxRight, false, static_cast<int> (44 * uiScale()), static_cast<int> (16 * uiScale()));
        s.setRange (-10.0, 10.0, 0.01);
        s.setColour (juce::Slider::trackColourId, juce::Colour (0xcc22c55e));
        s.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff1e293b));
        s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe2e8f0));
        s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff243044));
        s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff0a0e18));
        // The index k ties a slider to its coefficient. The same a, b, c, d order is used by
        // values in syncRangeFields, by slidersShown in recompile and by letters in paint, and all
        // four must agree. The text is unchanged by a slider, so no recompile is needed.
        s.onValueChange = [this, k]
        {
            double* target[] = { &settings.a, &settings.b, &settings.c, &settings.d };
            *target[k] = sliders[k].getValue();
            notifySettingsChanged();
        };
        s.onDragStart = [this]
        {
            if (onReturnFocus)
                onReturnFocus();
        };
        // Added hidden: recompile shows a slider only when the compiled text uses its letter.
        addChildComponent (s);
    }

    const auto button = [this] (GlowButton& b, const char* text, juce::Colour accent, std::function<void()> click)
    {
        b.setText (text);
        b.setAccentColour (accent);
        b.onClick = std::move (click);
        addAndMakeVisible (b);
    };
    button (placeButton, "Place", kGreen, [this] { if (onPlace) onPlace(); });
    placeButton.lit = true;
    button (cancelButton, "Cancel", juce::Colour (0xff64748b), [this] { if (onClose) onClose(); });
    button (playButton, "Play", kGreen, [this] { if (onPlayToggle) onPlayToggle(); });

    // Both calls dereference the editors, so they have to come after the loops above. The owner's
    // hooks are not set yet: the centre shows as a plain number and beatsPerBar is still 4. An
    // owner that sets formatPitch or beatsPerBar later must call syncRangeFields again to see them
    // in the fields.
    syncRangeFields();
    recompile();
    startTimer (100);
}

// The editors are destroyed only after this body, so the dialog first takes itself off their key
// listener lists. Removing it from the centre field, where it was never added, does nothing.
EquationDialog::~EquationDialog()
{
    stopTimer();
    equationEditor->removeKeyListener (this);
    for (auto& f : fields)
        f->removeKeyListener (this);
}

// Builds the editor, makes the dialog its listener and adds it as a visible child. The caller
// keeps ownership. Text is filled in later by syncRangeFields, so no change message arrives while
// the members are still being set up.
std::unique_ptr<juce::TextEditor> EquationDialog::makeEditor (bool equation, bool number)
{
    std::unique_ptr<juce::TextEditor> e;
    if (number)
    {
        auto n = std::make_unique<NumberEditor>();
        n->onSpace = [this] { if (onSpaceKey) onSpaceKey(); };
        e = std::move (n);
    }
    else
    {
        e = std::make_unique<juce::TextEditor>();
    }
    e->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0a0e18));
    e->setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    e->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff243044));
    e->setColour (juce::TextEditor::focusedOutlineColourId, kGreen);
    e->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4c22c55e));
    if (equation)
    {
        e->setMultiLine (true, true);
        e->setReturnKeyStartsNewLine (true);
        e->setJustification (juce::Justification::topLeft);
        e->setFont (monospaced (14.0f * uiScale(), juce::Font::plain));
        e->setTextToShowWhenEmpty ("y = sin(x)", juce::Colour (0xff475569));
        // Focusing a number field selects its content so that typing replaces it; in the equation
        // that would wipe the whole text with one key.
        e->setSelectAllWhenFocused (false);
    }
    else
    {
        e->setMultiLine (false);
        e->setJustification (juce::Justification::centredLeft);
        e->setFont (makeSairaRegularFont (12.0f));
        e->setSelectAllWhenFocused (true);
    }
    e->addListener (this);
    addAndMakeVisible (*e);
    return e;
}

// Formats to three decimals, then strips zeros and a bare point: 16.0 goes "16.000", "16.", "16".
// The check for a point keeps zeros of a text without one.
juce::String EquationDialog::formatFieldNumber (double value)
{
    auto t = juce::String (value, 3);
    if (t.containsChar ('.'))
    {
        while (t.endsWithChar ('0'))
            t = t.dropLastCharacters (1);
        if (t.endsWithChar ('.'))
            t = t.dropLastCharacters (1);
    }
    // A tiny negative such as -0.0001 rounds to "-0.000" and is trimmed to "-0", hence this last
    // step.
    if (t == "-0")
        t = "0";
    return t;
}

// Call this after settings change by anything other than typing in the field concerned. It is not
// called while a field is being typed in, because it would rewrite a half-typed number.
void EquationDialog::syncRangeFields()
{
    setTextQuietly (*equationEditor, settings.text);
    // Beats become bars here and textEditorTextChanged turns them back. With 4 beats per bar,
    // startBeat 8 shows as 8 / 4 + 1 = bar 3. The lower bound keeps a zero beatsPerBar from
    // dividing by zero.
    const double bar = std::max (beatsPerBar, 1e-9);
    setTextQuietly (*fields[startBarField], formatFieldNumber (settings.startBeat / bar + 1.0));
    setTextQuietly (*fields[lengthField], formatFieldNumber (settings.lengthBeats / bar));
    // One field serves two settings: it shows pitchSpan while fitting to a span and semitonesPerY
    // otherwise. Toggling spanFit therefore has to be followed by a sync.
    setTextQuietly (*fields[pitchField], formatFieldNumber (settings.spanFit ? settings.pitchSpan : settings.semitonesPerY));
    setTextQuietly (*fields[centreField], formatPitch ? formatPitch (settings.centrePitch) : formatFieldNumber (settings.centrePitch));
    setTextQuietly (*fields[xFromField], formatFieldNumber (settings.xFrom));
    setTextQuietly (*fields[xToField], formatFieldNumber (settings.xTo));
    setTextQuietly (*fields[unitField], formatFieldNumber (settings.semitonesPerY));
    setTextQuietly (*fields[breakField], formatFieldNumber (settings.breakAtJumps));
    setTextQuietly (*fields[clipField], formatFieldNumber (settings.clipPastSpan));
    const double values[] = { settings.a, settings.b, settings.c, settings.d };
    for (size_t k = 0; k < sliders.size(); ++k)
        sliders[k].setValue (values[k], juce::dontSendNotification);
}

// Counts line breaks in settings.text, not in the editor, so settings.text must be updated first.
// One line still gets the two-line minimum, 2 * 18 + 12 = 48; three lines give 66; seven or more
// stay at 138.
float EquationDialog::getEditorHeight() const
{
    const int lines = 1 + static_cast<int> (std::count (settings.text.begin(), settings.text.end(), '\n'));
    return static_cast<float> (std::clamp (lines, 2, 7) * 18 + 12);
}

// Flows the chips left to right, 5 units apart, in rows 23 units high. The result has one entry
// per example in the same order, which lets mouseDown and paint use a chip's index as the
// example's index.
std::vector<juce::Rectangle<float>> EquationDialog::layoutExampleChips (float x, float y, float width) const
{
    // In UI units from (x, y); the caller scales.
    std::vector<juce::Rectangle<float>> chips;
    float cx = 0.0f, cy = 0.0f;
    for (const auto& ex : getEquationExamples())
    {
        const float w = chipWidthUnits (ex.name);
        // The cx test stops a name wider than the panel from wrapping off an already empty row.
        // With width 100 and chips of 40 and 60, the second would end at 45 + 60 = 105 and so
        // starts the next row.
        if (! chips.empty() && cx > 0.0f && cx + w > width)
        {
            cx = 0.0f;
            cy += 23.0f;
        }
        chips.emplace_back (x + cx, y + cy, w, 18.0f);
        cx += w + 5.0f;
    }
    return chips;
}

float EquationDialog::getExamplesHeight() const
{
    // Before the dialog has a size, a width of 460 units is assumed so that an owner can ask for
    // the height first. The 28 is the two side margins, the same width recompile uses for the
    // chips.
    const float width = (getWidth() > 0 ? static_cast<float> (getWidth()) / uiScale() : 460.0f) - 28.0f;
    const auto chips = layoutExampleChips (0.0f, 0.0f, width);
    // The last chip is in the lowest row, so its top plus one chip height is the total: two rows
    // give 23 + 18 = 41.
    return chips.empty() ? 18.0f : chips.back().getY() + 18.0f;
}

void EquationDialog::notifySettingsChanged()
{
    repaint();
    if (onSettingsChanged)
        onSettingsChanged (settings);
}

// Reads only settings and the current width and never resizes the dialog itself, so resized can
// call it without recursion. It does not tell the owner anything; callers whose change alters the
// needed height follow it with onLayoutChanged.
void EquationDialog::recompile()
{
    const auto program = compileEquation (settings.text);
    // Text that does not compile, or has no main root, hides all the sliders until it compiles
    // again. Their coefficients stay in settings.
    const bool ok = program.error.empty() && program.mainRoot >= 0;
    slidersShown = { ok && program.usesA, ok && program.usesB, ok && program.usesC, ok && program.usesD };

    const float s = uiScale();
    const float W = static_cast<float> (getWidth()) / s;  // in units
    const auto R = [s] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * s, y * s, w * s, h * s); };
    const auto place = [] (juce::Component& c, juce::Rectangle<float> r) { c.setBounds (r.toNearestInt()); };

    hits.title = R (14, 10, W - 48, 22);
    hits.close = R (W - 32, 10, 18, 22);
    const float editorH = getEditorHeight();
    place (*equationEditor, R (14, 38, W - 28, editorH));
    const float statusY = 38 + editorH + 4;
    hits.status = R (14, statusY, W - 28, 14);
    const float examplesY = statusY + 20;
    const float examplesH = getExamplesHeight();
    hits.examples = R (14, examplesY, W - 28, examplesH);

    float y = examplesY + examplesH + 8;
    // A hidden slider takes no row, so everything below moves up. If only a and c are used, c sits
    // directly under a and the plot starts 44 + 6 units below y.
    for (size_t k = 0; k < sliders.size(); ++k)
    {
        sliders[k].setVisible (slidersShown[k]);
        if (slidersShown[k])
        {
            place (sliders[k], R (32, y, W - 46, 22));
            y += 22;
        }
    }
    const float plotY = y + 6;
    hits.plot = R (14, plotY, W - 28, 110);
    const float modeY = plotY + 118;
    hits.modeRow = R (14, modeY, W - 28, 20);
    hits.glide = R (14, modeY, 64, 20);
    hits.notes = R (82, modeY, 64, 20);
    hits.beatsOctaves = R (W - 132, modeY, 118, 20);
    // The caption fills the gap between the Notes chip and the right-aligned chip. At W = 460 it
    // is 292 - 124 = 168 wide and ends at 322, six units before 328. The bounds at 0 keep a narrow
    // panel from giving a negative width.
    hits.modeText = R (154, modeY, std::max (0.0f, std::max (0.0f, W - 168) - 124), 20);

    const float fieldY = modeY + 42;
    // Four equal columns: 52 is two margins of 14 plus three gaps of 8. At W = 460 each is 102
    // wide and column 1 starts at 14 + 110 = 124.
    const float F = (W - 52) / 4;
    const auto column = [&] (int k, float top, float h) { return R (14 + static_cast<float> (k) * (F + 8), top, F, h); };
    place (*fields[startBarField], column (0, fieldY, 26));
    place (*fields[lengthField], column (1, fieldY, 26));
    place (*fields[pitchField], column (2, fieldY, 26));
    place (*fields[centreField], column (3, fieldY, 26));

    const float moreY = fieldY + 40;
    hits.more = R (14, moreY, 80, 28);
    place (playButton, R (W - 300, moreY, 90, 28));
    place (cancelButton, R (W - 204, moreY, 90, 28));
    place (placeButton, R (W - 108, moreY, 94, 28));

    // This section is laid out even while More is closed. The fields are then hidden below, but
    // the painted areas in hits remain, so mouseDown and paint must check moreOpen before using
    // them.
    const float rowA = moreY + 60, mapY = rowA + 26, stepY = mapY + 26, snapY = stepY + 26;
    place (*fields[xFromField], column (0, rowA, 24));
    place (*fields[xToField], column (1, rowA, 24));
    place (*fields[breakField], column (2, rowA, 24));
    place (*fields[clipField], column (3, rowA, 24));
    hits.mappingCaption = R (14, mapY, 90, 20);
    hits.spanFit = R (104, mapY, 80, 20);
    hits.perY = R (188, mapY, 80, 20);
    place (*fields[unitField], R (276, mapY, W - 290, 20));
    hits.stepCaption = R (14, stepY, 90, 20);
    for (size_t i = 0; i < hits.steps.size(); ++i)
        hits.steps[i] = R (104 + 50 * static_cast<float> (i), stepY, 46, 20);
    hits.snapCaption = R (14, snapY, 90, 20);
    for (size_t i = 0; i < hits.snaps.size(); ++i)
        hits.snaps[i] = R (104 + 82 * static_cast<float> (i), snapY, 78, 20);
    hits.help = R (14, snapY + 30, W - 28, 36);

    for (auto f : { xFromField, xToField, breakField, clipField })
        fields[(size_t) f]->setVisible (moreOpen);
    // With a span fit the 1 y value has no effect on the mapping chosen, so its field shows only
    // when the other mapping chip is lit.
    fields[unitField]->setVisible (moreOpen && ! settings.spanFit);

    // The chips come back in UI units and are scaled in place, so from here on hits holds pixels
    // only, like the mouse position it is compared with.
    hits.exampleChips = layoutExampleChips (14, examplesY, W - 28);
    for (auto& r : hits.exampleChips)
        r = R (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    repaint();
}

void EquationDialog::resized()
{
    recompile();
}

juce::String EquationDialog::getStatusText() const
{
    if (previewMessage.isNotEmpty())
        return previewMessage;
    const auto n = previewNotes.size();
    juce::String t = juce::String (static_cast<int> (n)) + (n == 1 ? " note" : " notes");
    // In Glide more than one note means the curve was split, which the line explains. In Notes
    // mode several notes are normal.
    if (! settings.notesMode && n > 1)
        t << "  -  breaks where the curve jumps or leaves the window";
    return t;
}

juce::String EquationDialog::getSubtitle() const
{
    return juce::String (settings.beatsOctaves ? "x = beats from the start, 1 y = an octave" : "x runs across the bars, y is pitch")
           + "  -  Cmd/Ctrl+Enter: place" + getToolRegistry().keySuffix (actionEquation);
}

// ---- edits ----

void EquationDialog::textEditorTextChanged (juce::TextEditor& editor)
{
    const auto text = editor.getText().trim();
    const bool numeric = isNumericText (text);
    const double v = numeric ? xmlvalues::parseDouble (text, xmlvalues::NonFinite::kept) : 0.0;
    const auto field = [this, &editor] (Field f) { return &editor == fields[(size_t) f].get(); };

    if (&editor == equationEditor.get())
    {
        // These are taken before settings.text changes, so the owner is asked to resize only when
        // a slider row or the editor height differs. Typing within a line usually changes neither;
        // a third line takes the editor from 48 to 66.
        const auto shownBefore = slidersShown;
        const float heightBefore = getEditorHeight();
        settings.text = text.toStdString();
        recompile();
        if (shownBefore != slidersShown || heightBefore != getEditorHeight())
            if (onLayoutChanged)
                onLayoutChanged();
    }
    else if (field (startBarField))
    {
        // Bars count from 1, so 3 gives (3 - 1) * 4 = beat 8 in a four-beat bar, and anything
        // below 1 is dropped.
        if (numeric && v >= 1.0)
            settings.startBeat = (v - 1.0) * beatsPerBar;
    }
    else if (field (lengthField))
    {
        if (numeric && v > 0.0)
            settings.lengthBeats = v * beatsPerBar;
    }
    else if (field (pitchField))
    {
        // Zero is refused but negative values are taken. While "0.5" is typed, "0" and "0." leave
        // the old value in force until the 5 arrives.
        if (numeric && v != 0.0)
            (settings.spanFit ? settings.pitchSpan : settings.semitonesPerY) = v;
    }
    else if (field (centreField))
    {
        // The owner's parser goes first; a negative result, or no parser, falls back to reading
        // the text as a plain number. The fallback's character set has no minus sign, so "-5"
        // stays rejected.
        double pitch = parsePitch ? parsePitch (text) : -1.0;
        if (pitch < 0.0 && text.containsOnly ("0123456789."))
            pitch = xmlvalues::parseDouble (text, xmlvalues::NonFinite::kept);
        // Accepts the MIDI note range only; a rejected entry keeps the previous centre.
        if (pitch >= 0.0 && pitch <= 127.0)
            settings.centrePitch = pitch;
    }
    else if (field (xFromField) || field (xToField))
    {
        if (numeric)
            (field (xFromField) ? settings.xFrom : settings.xTo) = v;
    }
    else if (field (unitField))
    {
        if (numeric && v != 0.0)
            settings.semitonesPerY = v;
    }
    else if (field (breakField) || field (clipField))
    {
        if (numeric)
            (field (breakField) ? settings.breakAtJumps : settings.clipPastSpan) = std::max (0.0, v);
    }
    // Runs after a refused entry as well, so the owner may receive settings equal to the last
    // ones.
    notifySettingsChanged();
}

void EquationDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // In the equation, Return belongs to the text as a new line. Elsewhere it commits: the fields
    // are rewritten from settings, so a refused entry such as start bar 0 turns back into the last
    // accepted bar.
    if (&editor == equationEditor.get())
        return;
    syncRangeFields();
    if (onReturnFocus)
        onReturnFocus();
}

void EquationDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (onClose)
        onClose();
}

// JUCE asks key listeners before the focused editor handles a key, so returning true here keeps
// Cmd+Return (Ctrl+Return off the Mac) from also adding a line to the equation.
bool EquationDialog::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCommandDown())
    {
        if (onPlace)
            onPlace();
        return true;
    }
    return false;
}

// Polls the owner ten times a second, since playback can start or stop without the Play button.
// Comparing with lastPlaying limits the repaint to real changes.
void EquationDialog::timerCallback()
{
    if (! isPlaying)
        return;
    const bool playing = isPlaying();
    if (playing == lastPlaying)
        return;
    lastPlaying = playing;
    playButton.setText (playing ? "Stop" : "Play");
    playButton.repaint();
}

// ---- mouse ----

void EquationDialog::syncAndNotify()
{
    syncRangeFields();
    recompile();
    notifySettingsChanged();
}

void EquationDialog::chooseExample (size_t index)
{
    // snapChosen goes along so that the example code knows whether the user has picked a snap.
    applyEquationExample (settings, getEquationExamples()[index], snapChosen);
    syncRangeFields();
    recompile();
    notifySettingsChanged();
    // Unconditional, because a new text can change both the editor's line count and the set of
    // sliders.
    if (onLayoutChanged)
        onLayoutChanged();
}

// Tests the areas in turn and returns at the first hit. Focus is handed back first, whatever was
// pressed, so a click on the panel leaves the text fields.
void EquationDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (onReturnFocus)
        onReturnFocus();
    if (hits.close.contains (p))
    {
        if (onClose)
            onClose();
        // Leave at once: the owner deletes the panel, so no member may be used after onClose.
        return;
    }
    if (hits.title.contains (p))
    {
        // mouseDrag obeys this flag, so a drag that begins on a chip or the plot does not move the
        // panel.
        dragging = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    for (size_t i = 0; i < hits.exampleChips.size(); ++i)
        if (hits.exampleChips[i].contains (p))
        {
            chooseExample (i);
            // chooseExample rebuilds hits.exampleChips through recompile, so the loop must not
            // continue over it.
            return;
        }
    if (hits.glide.contains (p))
    {
        settings.notesMode = false;
        // Until the user picks a snap, it follows the mode: Notes turns Off into Semitone and
        // Glide turns Semitone back into Off. Once a snap chip has been pressed, snapChosen is
        // true and switching modes leaves the snap alone.
        if (! snapChosen && settings.snapMode == 1)
            settings.snapMode = 0;
        notifySettingsChanged();
        return;
    }
    if (hits.notes.contains (p))
    {
        settings.notesMode = true;
        if (! snapChosen && settings.snapMode == 0)
            settings.snapMode = 1;
        syncAndNotify();
        return;
    }
    if (hits.beatsOctaves.contains (p))
    {
        // The exact opposite of the condition that lights this chip in paint, so a press on an
        // unlit chip turns it on. That includes the case where beatsOctaves is still set but "Span
        // (fit)" was pressed since.
        if (! settings.beatsOctaves || settings.spanFit)
        {
            settings.semitonesPerY = 12.0;
            settings.beatsOctaves = true;
            settings.spanFit = false;
            settings.xFrom = 0.0;
            // Raises the clip margin to at least 60 semitones, five octaves: 24 becomes 60, 72
            // stays 72.
            settings.clipPastSpan = std::max (60.0, settings.clipPastSpan);
        }
        else
        {
            // Switching off restores only the two flags; semitonesPerY, xFrom and clipPastSpan
            // keep the values set when it was switched on.
            settings.beatsOctaves = false;
            settings.spanFit = true;
        }
        syncAndNotify();
        return;
    }
    if (hits.more.contains (p))
    {
        moreOpen = ! moreOpen;
        recompile();
        if (onLayoutChanged)
            onLayoutChanged();
        return;
    }
    // The areas below keep their positions while the section is closed, and without this check a
    // click there would change settings unseen.
    if (! moreOpen)
        return;
    if (hits.spanFit.contains (p) || hits.perY.contains (p))
    {
        settings.spanFit = hits.spanFit.contains (p);
        syncAndNotify();
        return;
    }
    for (size_t i = 0; i < hits.steps.size(); ++i)
        if (hits.steps[i].contains (p))
        {
            settings.stepBeats = kStepBeats[i];
            notifySettingsChanged();
            return;
        }
    for (size_t i = 0; i < hits.snaps.size(); ++i)
        if (hits.snaps[i].contains (p))
        {
            settings.snapMode = static_cast<int> (i);
            // Marks the snap as the user's own choice, which ends the automatic change between Off
            // and Semitone.
            snapChosen = true;
            notifySettingsChanged();
            return;
        }
}

void EquationDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void EquationDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void EquationDialog::mouseMove (const juce::MouseEvent& e)
{
    mouse = e.position;
    repaint();
}

void EquationDialog::mouseExit (const juce::MouseEvent&)
{
    // A point outside every area, so nothing stays highlighted after the pointer leaves.
    mouse = { -1.0f, -1.0f };
    repaint();
}

// ---- paint ----

void EquationDialog::drawChip (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool selected) const
{
    const float s = uiScale();
    const bool hovered = r.contains (mouse);
    g.setColour (selected ? juce::Colour (0x2e22c55e) : juce::Colour (0xff0d1320));
    g.fillRoundedRectangle (r, 3.0f * s);
    g.setColour (selected ? juce::Colour (0xe622c55e) : hovered ? juce::Colour (0xff475569) : juce::Colour (0xff243044));
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f * s, 1.0f);
    g.setColour (selected ? juce::Colours::white : kGrey);
    g.setFont (selected ? makeSairaSemiBoldFont (10.5f) : makeSairaRegularFont (10.5f));
    g.drawText (text, r, juce::Justification::centred, false);
}

// Takes visibility and position from the field itself, so labels follow recompile. The label sits
// in the 14 units above the field, and the layout must keep that strip free above labelled rows.
void EquationDialog::drawFieldLabel (juce::Graphics& g, Field f, const juce::String& text) const
{
    const auto& field = *fields[(size_t) f];
    if (! field.isVisible())
        return;
    const float s = uiScale();
    const auto b = field.getBounds().toFloat();
    g.setColour (kDim);
    g.setFont (makeSairaRegularFont (10.0f));
    g.drawText (text, juce::Rectangle<float> (b.getX(), b.getY() - 14.0f * s, b.getWidth(), 13.0f * s),
                juce::Justification::bottomLeft, false);
}

void EquationDialog::paintPlot (juce::Graphics& g) const
{
    const float s = uiScale();
    const auto& plot = hits.plot;
    g.setColour (juce::Colour (0xff12161d));
    g.fillRoundedRectangle (plot, 4.0f * s);
    g.setColour (juce::Colour (0xff1f2630));
    for (int i = 1; i <= 3; ++i)
        g.fillRect (plot.getX(), plot.getY() + std::floor (plot.getHeight() * static_cast<float> (i) / 4.0f), plot.getWidth(), 1.0f);
    if (previewNotes.empty())
        return;

    double t0 = previewNotes.front().start, t1 = t0;
    // Start values beyond any real pitch, so the first note replaces both. The list is known to be
    // non-empty here, and each note contributes at least one height.
    double p0 = 1e300, p1 = -1e300;
    for (const auto& n : previewNotes)
    {
        t0 = std::min (t0, n.start);
        t1 = std::max (t1, n.start + n.len);
        const double base = n.nn + n.mp;
        if (n.PP.empty())
        {
            p0 = std::min (p0, base);
            p1 = std::max (p1, base);
        }
        for (const auto& pt : n.PP)
        {
            p0 = std::min (p0, base + pt.p);
            p1 = std::max (p1, base + pt.p);
        }
    }
    // Widens a nearly flat range: a single height of 60 becomes 59.5 to 60.5 and is drawn in the
    // middle. It also keeps the division in yAt away from zero.
    if (p1 - p0 < 1.0)
    {
        p0 -= 0.5;
        p1 += 0.5;
    }
    const auto inner = plot.reduced (8.0f * s);
    // Maps time and pitch into the inset area. y is measured up from the bottom because screen
    // coordinates grow downwards. The 1e-9 covers notes whose total length is zero.
    const auto xAt = [&] (double t) { return inner.getX() + static_cast<float> ((t - t0) / std::max (t1 - t0, 1e-9)) * inner.getWidth(); };
    const auto yAt = [&] (double p) { return inner.getBottom() - static_cast<float> ((p - p0) / (p1 - p0)) * inner.getHeight(); };

    // A note narrower than the line is drawn as the line's footprint, a bar over its pitch range:
    // dense previews then fill a few thousand bars instead of stroking as many tiny lines.
    const float width = 2.2f * s;
    juce::Path path;
    juce::RectangleList<float> bars;
    for (const auto& n : previewNotes)
    {
        const double base = n.nn + n.mp;
        const float x0 = xAt (n.start), x1 = xAt (n.start + n.len);
        if (x1 - x0 < width)
        {
            // These are screen positions, so lo ends up as the upper edge, the highest pitch.
            float lo = yAt (base), hi = lo;
            for (const auto& pt : n.PP)
            {
                lo = std::min (lo, yAt (base + pt.p));
                hi = std::max (hi, yAt (base + pt.p));
            }
            // Half a line width is added on every side. At scale 1 a note 1 pixel wide becomes a
            // bar 1 + 2.2 = 3.2 wide, so even a zero-length note stays visible.
            bars.addWithoutMerging ({ x0 - width * 0.5f, lo - width * 0.5f, std::max (x1 - x0, 0.0f) + width, hi - lo + width });
            continue;
        }
        if (n.PP.empty())
        {
            path.startNewSubPath (x0, yAt (base));
            path.lineTo (x1 - 1.0f, yAt (base));
            continue;
        }
        for (size_t i = 0; i < n.PP.size(); ++i)
        {
            const juce::Point<float> q (xAt (n.start + n.len * n.PP[i].t), yAt (base + n.PP[i].p));
            if (i == 0)
                path.startNewSubPath (q);
            else
                path.lineTo (q);
        }
    }
    g.setColour (kGreen);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRectList (bars);
}

void EquationDialog::paint (juce::Graphics& g)
{
    const float s = uiScale();
    const auto bounds = getLocalBounds().toFloat();
    const float W = bounds.getWidth();

    fillVerticalGradientRoundedRect (g, bounds, 6.0f * s, juce::Colour (0xf40e1220), juce::Colour (0xf4060a12));
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f * s, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (6.0f * s, 0.0f, std::max (0.0f, W - 12.0f * s), 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (13.0f));
    g.drawText ("EQUATION", hits.title, juce::Justification::centredLeft, false);
    g.setColour (kDim);
    g.setFont (makeSairaRegularFont (10.5f));
    g.drawText (getSubtitle(), hits.title.withTrimmedLeft (84.0f * s), juce::Justification::centredLeft, false);

    g.setColour (hits.close.contains (mouse) ? juce::Colours::white : kGrey);
    g.setFont (makeSairaSemiBoldFont (14.0f));
    g.drawText ("x", hits.close, juce::Justification::centred, false);

    g.setColour (previewMessage.isNotEmpty() ? juce::Colour (0xfff87171) : kGrey);
    g.setFont (makeSairaRegularFont (10.5f));
    g.drawText (getStatusText(), hits.status, juce::Justification::centredLeft, false);

    const auto& examples = getEquationExamples();
    // Bounded by both sizes, since the chips date from the last layout. A chip is lit only while
    // the text equals its example exactly; one edited character unlights it.
    for (size_t i = 0; i < hits.exampleChips.size() && i < examples.size(); ++i)
        drawChip (g, hits.exampleChips[i], examples[i].name, examples[i].text == settings.text);

    const char* letters[] = { "a", "b", "c", "d" };
    g.setColour (kGrey);
    g.setFont (monospaced (12.0f * s, juce::Font::bold));
    for (size_t k = 0; k < sliders.size(); ++k)
        if (slidersShown[k])
        {
            const auto b = sliders[k].getBounds().toFloat();
            g.drawText (letters[k], juce::Rectangle<float> (b.getX() - 16.0f * s, b.getY(), 12.0f * s, b.getHeight()),
                        juce::Justification::centredRight, false);
        }

    paintPlot (g);

    drawChip (g, hits.glide, "Glide", ! settings.notesMode);
    drawChip (g, hits.notes, "Notes", settings.notesMode);
    drawChip (g, hits.beatsOctaves, juce::String::fromUTF8 ("Beats \xc2\xb7 octaves"), settings.beatsOctaves && ! settings.spanFit);
    g.setColour (kDim);
    g.setFont (makeSairaRegularFont (10.0f));
    g.drawText (settings.notesMode ? "one note per step" : "one bending MPE note per piece", hits.modeText,
                juce::Justification::centredLeft, false);

    drawFieldLabel (g, startBarField, "Start bar");
    drawFieldLabel (g, lengthField, "Length (bars)");
    drawFieldLabel (g, pitchField, settings.spanFit ? "Pitch span (st)" : "1 y = (st)");
    drawFieldLabel (g, centreField, "Centre");

    g.setColour (hits.more.contains (mouse) ? juce::Colours::white : kGrey);
    g.setFont (makeSairaRegularFont (11.0f));
    g.drawText (moreOpen ? "More  ^" : "More  v", hits.more, juce::Justification::centredLeft, false);

    // Everything after this belongs to the More section, whose areas are filled in even when it is
    // closed.
    if (! moreOpen)
        return;
    drawFieldLabel (g, xFromField, "x from");
    drawFieldLabel (g, xToField, "x to");
    drawFieldLabel (g, breakField, "Break at jumps over (st)");
    drawFieldLabel (g, clipField, "Clip past span (st)");
    g.setColour (kDim);
    g.setFont (makeSairaRegularFont (10.5f));
    g.drawText ("Mapping", hits.mappingCaption, juce::Justification::centredLeft, false);
    g.drawText ("Step (Notes)", hits.stepCaption, juce::Justification::centredLeft, false);
    g.drawText ("Snap", hits.snapCaption, juce::Justification::centredLeft, false);
    drawChip (g, hits.spanFit, "Span (fit)", settings.spanFit);
    drawChip (g, hits.perY, "1 y = N st", ! settings.spanFit);
    // Compared with a tolerance because stepBeats is a double; a step that is none of the four
    // lights no chip.
    for (size_t i = 0; i < hits.steps.size(); ++i)
        drawChip (g, hits.steps[i], kStepNames[i], std::abs (settings.stepBeats - kStepBeats[i]) < 1e-9);
    for (size_t i = 0; i < hits.snaps.size(); ++i)
        drawChip (g, hits.snaps[i], kSnapNames[i], settings.snapMode == static_cast<int> (i));
    g.setColour (kDim);
    g.setFont (makeSairaRegularFont (9.5f));
    g.drawFittedText (kHelp, hits.help.toNearestInt(), juce::Justification::topLeft, 3, 1.0f);
}

} // namespace tq
