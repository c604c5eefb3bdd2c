// The states panel: layout and drawing, presses, the chip menu, rename, switch and log, and
// the timer step that completes switches which landed.

#include "pianoroll/states/RollStatesPanel.h"
#include "ui/WindowMenuOptions.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/states/RollFeatureIndex.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/plugins/HostParameters.h"
#include "ui/DeferredCalls.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr juce::uint32 kQueued = 0xfff59e0b;
constexpr juce::uint32 kBox = 0xff0d1320, kBoxLine = 0xff243044, kDim = 0xff64748b, kGrey = 0xff94a3b8;

// Multiplies red, green and blue and leaves alpha alone; the factors used below are under 1, so
// they darken the play colour for the LOG button's lower edge and outline.
juce::Colour scaledRgb (juce::Colour c, float f)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * f, c.getFloatGreen() * f, c.getFloatBlue() * f, c.getFloatAlpha());
}

// Cuts `h` from the top of the box (at most what is left).
juce::Rectangle<float> cut (juce::Rectangle<float>& box, float h)
{
    return box.removeFromTop (std::min (h, box.getHeight()));
}

// Both hands are one path, running from above the centre through it to the lower right, so the
// joint at the centre is rounded. Every offset is a share of the radius, so the icon keeps its
// shape at any UI scale.
void drawClock (juce::Graphics& g, juce::Point<float> c, float r, float stroke, juce::Colour colour)
{
    g.setColour (colour);
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, stroke);
    juce::Path hands;
    hands.startNewSubPath (c.x, c.y - 0.6f * r);
    hands.lineTo (c);
    hands.lineTo (c.x + 0.45f * r, c.y + 0.3f * r);
    g.strokePath (hands, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The curve value is an offset in semitone units added to the note's own pitch, so a note without
// a curve gets 0.
double thumbnailCurveValue (const NoteData& n, double t)
{
    return n.PP.empty() ? 0.0 : evaluatePitchCurve (n.PP, t);
}

// The open panel is shown by the play colour. Otherwise the icon takes a dark or a light tone
// against the brightness of the custom colour, with 0.5 as the dividing line.
juce::Colour floatingIconColour (bool panelOpen)
{
    const auto& theme = getTheme();
    if (panelOpen)
        return theme.getPlayColour();
    const auto fallback = juce::Colour (theme.isLightSkin() ? 0xffe2e8f0 : 0xff0a0e18);
    const auto c = theme.getCustomColourOr (fallback, false);
    return juce::Colour (c.getBrightness() > 0.5f ? 0xff1e293b : 0xffb0bec5);
}
}  // namespace

// Scales the notes to fill the image with a 2 pixel margin. For a single note at pitch 60 in an
// image 18 high, the pitch range is raised to 4, the stroke is 14 / 4 = 3.5 thick and the note's
// centre lies at 16 - (0.5 / 4) * 14 = 14.25, near the bottom.
void renderStateThumbnail (juce::Image& image, NoteView notes, double spanBeats, juce::Colour colour)
{
    const float W = static_cast<float> (image.getWidth()), H = static_cast<float> (image.getHeight());
    image.clear (image.getBounds());
    juce::Graphics g (image);
    // The lower bound keeps the divisions by the span valid for an empty list, whose span is 0.
    const double span = std::max (spanBeats, 0.25);
    double low = 60.0, high = 60.0;
    // The first pitch taken replaces the 60 in both limits; without this flag every thumbnail
    // would stretch its range to include pitch 60.
    bool first = true;
    for (const auto& n : notes)
    {
        const auto take = [&] (double p)
        {
            low = first ? p : std::min (low, p);
            high = first ? p : std::max (high, p);
            first = false;
        };
        // A curved note counts with 49 samples along its curve, so that a bend above or below the
        // written pitch widens the range and is not drawn outside the picture.
        if (n.PP.empty())
            take (n.nn);
        else
            for (int i = 0; i <= 48; ++i)
                take (n.nn + thumbnailCurveValue (n, i / 48.0));
    }
    const double R = std::max (high - low + 1.0, 4.0);
    // The stroke is as thick as one semitone row within 1.5 to 4 pixels. Pitches 48 to 72 give 25
    // rows, and at height 18 that would be 0.56 pixels, so 1.5 is used.
    const float r = juce::jlimit (1.5f, 4.0f, static_cast<float> ((H - 4.0f) / R));
    const auto yOf = [&] (double pitch) { return (H - 4.0f) + 2.0f - static_cast<float> ((pitch - low + 0.5) / R) * (H - 4.0f); };
    for (const auto& n : notes)
    {
        const float x = static_cast<float> (n.start / span) * (W - 4.0f) + 2.0f;
        // With a span of 4 beats and a width of 56, a note at beat 1 lasting half a beat starts at
        // x = 15 and is 6.5 wide. The minimum of 1.5 keeps very short notes visible.
        const float bw = std::max (static_cast<float> (n.len / span) * (W - 4.0f), 1.5f);
        if (n.PP.empty())
        {
            g.setColour (colour.withAlpha (0.9f));
            g.fillRect (x, yOf (n.nn) - r / 2.0f, bw, r);
            continue;
        }
        // About one line segment for every two pixels and at least four: a note 40 pixels wide
        // gets 20 segments, a tiny one still shows its bend.
        const int k = std::max (4, static_cast<int> (std::floor (0.5f * bw)));
        juce::Path line;
        for (int i = 0; i <= k; ++i)
        {
            const double t = static_cast<double> (i) / k;
            const juce::Point<float> p (x + static_cast<float> (t) * bw, yOf (n.nn + thumbnailCurveValue (n, t)));
            i == 0 ? line.startNewSubPath (p) : line.lineTo (p);
        }
        g.setColour (colour.withAlpha (0.95f));
        g.strokePath (line, juce::PathStrokeType (r, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// ---- install ---------------------------------------------------------------------------------

RollStatesPanel::RollStatesPanel (PianoRollEditor& r) : roll (r) { rememberRollFeature (roll, RollFeatureKind::statesPanel, this); }

// Passing this object lets the index keep the entry if another panel has since registered for the
// same roll.
RollStatesPanel::~RollStatesPanel()
{
    forgetRollFeature (roll, RollFeatureKind::statesPanel, this);
}

// The index stores plain void pointers. The cast back is valid because the constructor registers a
// RollStatesPanel pointer under this kind, and nothing else may be registered under it. Null when
// the roll has no panel.
RollStatesPanel* RollStatesPanel::of (const PianoRollEditor& roll)
{
    return static_cast<RollStatesPanel*> (findRollFeature (roll, RollFeatureKind::statesPanel));
}

// The hooks share ownership of the panel: it lives as long as one of the lambdas that captured it,
// and its destructor then takes it out of the index. The last hook captures just the roll, as it
// needs nothing from the panel.
void RollStatesPanel::installInto (PianoRollEditor& roll)
{
    auto panel = std::make_shared<RollStatesPanel> (roll);
    roll.paintSlots.fill (PaintSlot::statesHeaderBox, [panel] (juce::Graphics& g) { panel->drawStatesButton (g); });
    roll.paintSlots.fill (PaintSlot::statesPanel, [panel] (juce::Graphics& g) { panel->drawStatesPanel (g); });
    roll.commandHooks.statesPanelMouseDown = [panel, &roll] (juce::Point<float> at)
    {
        // A call made without a mouse event at hand counts as a single press of the left button.
        const auto* e = roll.pressEvent;
        return panel->statesPanelMouseDown (at, e != nullptr ? e->mods : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                            e != nullptr ? e->getNumberOfClicks() : 1);
    };
    roll.timerHooks.stateSwitchNoticeStep = [panel] { panel->tickStates(); };
    roll.timerHooks.stateSwitchQueued = [&roll] { return roll.sequence != nullptr && roll.sequence->getQueuedStateId() != 0; };
}

// ---- drawing ---------------------------------------------------------------------------------

float RollStatesPanel::stateParamValue() const
{
    // Without a processor or parameter the value is 0, so callers need no null check of their own.
    const auto* p = roll.processor != nullptr ? roll.processor->getStateSelectParameter() : nullptr;
    return p != nullptr ? p->get() : 0.0f;
}

void RollStatesPanel::drawStatesButton (juce::Graphics& g)
{
    const auto r = roll.canvas.statesButtonRect;
    if (r.isEmpty())
        return;
    const auto& theme = getTheme();
    const auto custom = theme.getCustomColourOr (juce::Colour (0xff0a0e18), false);
    g.setGradientFill (juce::ColourGradient (custom, r.getX(), r.getY(), theme.getDimmedCustomColour (juce::Colour (0xff050810)),
                                             r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 2.5f);
    g.setColour (juce::Colour (custom.getBrightness() > 0.5f ? 0x10000000u : 0x15ffffffu));
    g.fillRect (r.getX() + 2.5f, r.getY(), r.getWidth() - 5.0f, 1.0f);
    g.setColour (theme.getMutedCustomColour (juce::Colour (0xff475569)));
    g.drawRoundedRectangle (r, 2.5f, 1.0f);
    const float s = roll.uiScale();
    drawClock (g, r.getCentre(), 6.5f * s, 1.6f * s, floatingIconColour (roll.statesPanelOpen));
}

// Chooses the line under the header and writes its colour in every case. A queued switch goes
// before automation, and an open tool preview goes before the other wordings of when it lands.
// With "B" queued during playback, no preview, automation on row 2 and timing 1, the text is
// "Switching to B at the next bar".
juce::String RollStatesPanel::statusLine (const NoteSequence::StateList& states, juce::Colour& colour) const
{
    const auto* seq = roll.sequence;
    const int queued = seq->getQueuedStateId();
    const bool withProcessor = roll.processor != nullptr;
    const int picked = withProcessor ? stateParamToIndex (stateParamValue()) : 0;
    colour = juce::Colour (kGrey);
    if (queued != 0)
    {
        juce::String name;
        for (const auto& st : states)
            if (st.id == queued)
                name = juce::String (st.name);
        colour = juce::Colour (kQueued);
        juce::String suffix = " at the next loop";
        if (const auto preview = openToolPreviewName (roll); preview.isNotEmpty())
            suffix = heldSuffix (preview);
        else if (! roll.isPlaying())
            suffix = " when playback starts";
        else if (picked >= 1)
        {
            // The processor needs no check here: an index of 1 or more is read above only when
            // there is one.
            const int timing = roll.processor->block.stateAutoTiming.load();
            suffix = timing == 0 ? " now" : (timing == 1 ? " at the next bar" : " at the next loop");
        }
        return "Switching to " + name + suffix;
    }
    if (picked >= 1)
        return "DAW automation: State " + juce::String (picked) + " (the numbers below)";
    return "Click a state to switch";
}

// Lays out the panel from top to bottom and draws it in the same pass. The rectangles it stores on
// the way (close, LOG, help, timing buttons, chips) are what statesPanelMouseDown and
// beginStateRename test later, so a part that moves in the drawing moves for the mouse too.
void RollStatesPanel::drawStatesPanel (juce::Graphics& g)
{
    // Emptied before each pass, as drawChip appends one entry per row; otherwise chips of deleted
    // states would still take presses.
    stateChips.clear();
    const float s = roll.uiScale();
    // The pointer is kept in a local for the whole pass because the reference below looks into the
    // list it holds; an empty static list stands in when there is none.
    const auto statesPtr = roll.sequence->getStates();
    static const NoteSequence::StateList none;
    const auto& states = statesPtr != nullptr ? *statesPtr : none;
    const int n = static_cast<int> (states.size());
    const float w = 300.0f * s;
    // Adds up the blocks cut below: 74 down to the rows (top margin, header, status line, DAW row
    // and gaps), 28 per row, then 6 + 12 + 10 for the gap, footer and bottom margin. The help
    // block takes 72 plus a gap of 6. Three states at scale 1 give 186, or 264 with help open. A
    // block that changes its height must change this sum as well.
    const float h = (static_cast<float> (std::max (n, 1)) * 28.0f + (helpOpen ? 78.0f : 0.0f) + 22.0f + 52.0f + 6.0f + 12.0f + 10.0f) * s;
    const auto content = roll.getRollContentArea();
    const float right = static_cast<float> (roll.getSidePanelArea().getRight()) - 8.0f * s;
    // The panel sits 10 units above the bottom bars, but its top stays within the content area. In
    // a roll too short for it, the header with its buttons remains visible and the lower end runs
    // over the bars.
    const float top = std::max (roll.getBottomBarsTop() - 10.0f * s - h, content.getY() + 8.0f * s);
    const juce::Rectangle<float> panel (right - w, top, w, h);
    roll.statesPanelRect = panel;

    // frame
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (panel.getX() - 1.5f, panel.getY() + 0.5f, w + 3.0f, h + 3.0f, 7.0f * s);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf80e1220), panel.getX(), panel.getY(), juce::Colour (0xf8060a12),
                                             panel.getX(), panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 6.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (panel.reduced (0.5f), 6.0f * s, 1.0f);

    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();
    const auto play = theme.getPlayColour();
    // What is left of this box shrinks with every cut, so the order of the blocks below is their
    // order on screen.
    auto box = panel.withTrimmedLeft (12.0f * s).withTrimmedRight (12.0f * s).withTrimmedTop (10.0f * s).withTrimmedBottom (10.0f * s);
    const float contentLeft = box.getX(), contentWidth = box.getWidth();

    // header
    auto header = cut (box, 18.0f * s);
    // The header is taken apart from both ends: close button, gap and LOG button from the right,
    // icon from the left. The title gets what remains.
    closeRect = header.removeFromRight (18.0f * s);
    g.setColour (juce::Colour (kGrey));
    g.setFont (makeJuraSemiBoldFont (13.0f));
    g.drawText ("x", closeRect, juce::Justification::centred, false);
    header.removeFromRight (6.0f * s);
    logRect = header.removeFromRight (std::min (64.0f * s, header.getWidth()));
    const auto iconSlot = header.removeFromLeft (16.0f * s);
    drawClock (g, iconSlot.getCentre(), 6.0f * s, 1.5f * s, accent);
    header.removeFromLeft (5.0f * s);
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText ("STATES", header, juce::Justification::centredLeft, false);

    {
        const auto b = logRect.reduced (0.5f);
        juce::Path tab;
        const float cr = 4.0f, cc = 6.0f;
        tab.startNewSubPath (b.getX() + cr, b.getY());
        tab.lineTo (b.getRight() - cc, b.getY());
        tab.lineTo (b.getRight(), b.getY() + cc);
        tab.lineTo (b.getRight(), b.getBottom() - cr);
        tab.quadraticTo (b.getRight(), b.getBottom(), b.getRight() - cr, b.getBottom());
        tab.lineTo (b.getX() + cc, b.getBottom());
        tab.lineTo (b.getX(), b.getBottom() - cc);
        tab.lineTo (b.getX(), b.getY() + cr);
        tab.quadraticTo (b.getX(), b.getY(), b.getX() + cr, b.getY());
        tab.closeSubPath();
        // At eight states the button only looks disabled. A press on it still reaches logState,
        // which answers with a tip saying that the states are full.
        const bool full = n >= 8;
        g.setGradientFill (juce::ColourGradient (full ? juce::Colour (0xe0101820) : play, b.getX(), b.getY(),
                                                 full ? juce::Colour (0xf0040810) : scaledRgb (play, 0.78125f), b.getX(),
                                                 b.getBottom(), false));
        g.fillPath (tab);
        g.setColour (full ? juce::Colour (0xff2a3444) : scaledRgb (play, 0.6896551f));
        g.strokePath (tab, juce::PathStrokeType (0.8f));
        g.setColour (full ? juce::Colour (0xff475569) : juce::Colour (play.getBrightness() > 0.55f ? 0xff0a0e1au : 0xffffffffu));
        g.setFont (makeSairaSemiBoldFont (9.5f));
        g.drawText ("+ LOG", logRect, juce::Justification::centred, false);
    }

    // status line
    cut (box, 4.0f * s);
    {
        juce::Colour colour;
        const auto text = statusLine (states, colour);
        g.setColour (colour);
        g.setFont (makeJuraMediumFont (10.5f));
        g.drawText (text, cut (box, 14.0f * s), juce::Justification::centredLeft, true);
    }

    // DAW row
    cut (box, 6.0f * s);
    {
        auto row = cut (box, 16.0f * s);
        const auto label = row.removeFromLeft (std::min (row.getWidth(), 70.0f * s));
        g.setColour (juce::Colour (kGrey));
        g.setFont (makeJuraMediumFont (10.0f));
        g.drawText ("DAW switch", label, juce::Justification::centredLeft, false);
        const auto slot = row.removeFromRight (16.0f * s);
        // The roll must be under the mouse first, because the relative position is also reported
        // when the pointer is outside it or over another component.
        helpHovered = roll.isMouseOver() && slot.contains (roll.getMouseXYRelative().toFloat());
        helpRect = slot;
        const auto helpColour = (helpHovered || helpOpen) ? accent : juce::Colour (0xff475569);
        const auto circle = juce::Rectangle<float> (14.0f * s, 14.0f * s).withCentre (slot.getCentre()).reduced (0.5f);
        g.setColour (helpColour);
        g.drawEllipse (circle, 1.2f * s);
        g.setFont (makeJuraSemiBoldFont (9.5f));
        g.drawText ("?", circle, juce::Justification::centred, false);
        row.removeFromRight (4.0f * s);
        const float w3 = row.getWidth() / 3.0f;
        // Shows "Instant" as chosen when there is no processor; presses on the three buttons are
        // then ignored.
        const int timing = roll.processor != nullptr ? roll.processor->block.stateAutoTiming.load() : 0;
        static const char* labels[] = { "Instant", "Next bar", "Next loop" };
        for (int i = 0; i < 3; ++i)
        {
            // The three cells share the row evenly with a gap of one unit on either side of each
            // button. At scale 1 the row is 276 wide; less the label (70), help slot (16) and gap
            // (4), 186 remain, so each cell is 62 and each button 60 wide.
            const juce::Rectangle<float> b (label.getRight() + static_cast<float> (i) * w3 + s, row.getY(), w3 - 2.0f * s, row.getHeight());
            timingRects[static_cast<size_t> (i)] = b;
            const bool on = i == timing;
            g.setColour (on ? accent.withAlpha (0.22f) : juce::Colour (kBox));
            g.fillRoundedRectangle (b, 3.0f * s);
            g.setColour (on ? accent.withAlpha (0.9f) : juce::Colour (kBoxLine));
            g.drawRoundedRectangle (b.reduced (0.5f), 3.0f * s, 1.0f);
            g.setColour (on ? juce::Colours::white : juce::Colour (kGrey));
            g.setFont (on ? makeJuraSemiBoldFont (9.5f) : makeJuraMediumFont (9.5f));
            g.drawText (labels[i], b, juce::Justification::centred, false);
        }
    }
    cut (box, 6.0f * s);

    if (helpOpen)
    {
        const auto help = cut (box, 72.0f * s);
        g.setColour (juce::Colour (kBox));
        g.fillRoundedRectangle (help, 4.0f * s);
        g.setColour (juce::Colour (kBoxLine));
        g.drawRoundedRectangle (help.reduced (0.5f), 4.0f * s, 1.0f);
        g.setColour (juce::Colour (0xffcbd5e1));
        g.setFont (makeJuraMediumFont (10.0f));
        g.drawFittedText ("Switch states from your DAW: automate Tonquill's \"State\" parameter. Its value picks a row - Off, then 1, 2, "
                          "3... (the numbers on the left). The dot on the rail shows where the automation is; the ticks are where it "
                          "switches. DAW switch sets when a change lands. Clicking a state yourself waits for the loop.",
                          help.reduced (8.0f * s, 6.0f * s).toNearestInt(), juce::Justification::topLeft, 7, 1.0f);
        cut (box, 6.0f * s);
    }

    // The rail and the chips both start here and step by 28 units, which is what keeps the ticks
    // on the borders between rows.
    const float rowsTop = box.getY();
    if (n == 0)
    {
        const auto rowBox = cut (box, 28.0f * s);
        const juce::Rectangle<float> empty (contentLeft, rowBox.getY() + 2.0f * s, contentWidth, 24.0f * s);
        g.setColour (juce::Colour (kBox));
        g.fillRoundedRectangle (empty, 4.0f * s);
        g.setColour (juce::Colour (kDim));
        g.setFont (makeJuraMediumFont (10.5f));
        g.drawText ("No states yet  -  + LOG saves this sketch as A", empty.reduced (8.0f * s, 0.0f), juce::Justification::centredLeft, true);
    }
    else
    {
        drawRail (g, contentLeft, rowsTop, n, accent);
        const int currentId = roll.sequence->getCurrentStateId();
        const int queuedId = roll.sequence->getQueuedStateId();
        const int picked = roll.processor != nullptr ? stateParamToIndex (stateParamValue()) : 0;
        for (int i = 0; i < n; ++i)
        {
            const auto rowBox = cut (box, 28.0f * s);
            const juce::Rectangle<float> chip (contentLeft + 12.0f * s, rowBox.getY() + 2.0f * s, contentWidth - 12.0f * s, 24.0f * s);
            drawChip (g, states[static_cast<size_t> (i)], i + 1, chip, currentId, queuedId, picked, accent);
        }
    }
    // drop thumbnails of lists no state holds any more
    for (auto it = thumbCache.begin(); it != thumbCache.end();)
    {
        // The cache is keyed by the bare address of a note list. An entry whose list is gone must
        // not stay, both to free its image and because a later list could be given the same
        // address and would then show the old picture.
        const bool held = std::any_of (states.begin(), states.end(), [&] (const auto& st) { return st.notes.get() == it->first; });
        it = held ? std::next (it) : thumbCache.erase (it);
    }

    // What the roll's hover handling points at.
    auto& regions = roll.hover.regions;
    regions.statesDawRow = helpRect;
    regions.statesTimingButtons.assign (timingRects.begin(), timingRects.end());
    // The close and LOG buttons come first, so the chip of row i (counted from 0) is at index i +
    // 2 of this list.
    regions.statesChips = { closeRect, logRect };
    for (const auto& chip : stateChips)
        regions.statesChips.push_back (chip.bounds());

    cut (box, 6.0f * s);
    g.setColour (juce::Colour (kDim));
    g.setFont (makeJuraMediumFont (9.5f));
    g.drawText ("Double-click renames  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  right-click: keep / delete",
                juce::Rectangle<float> (contentLeft, box.getY(), contentWidth, std::max (box.getHeight(), 12.0f * s)),
                juce::Justification::centredLeft, true);
}

// Draws a vertical line with n + 1 ticks, one at each row border, and a dot at the parameter's
// current value. Without a processor there is no value to show and the dot is left out.
void RollStatesPanel::drawRail (juce::Graphics& g, float left, float rowsTop, int n, juce::Colour accent)
{
    const float s = roll.uiScale();
    const float cx = left + 5.0f * s;
    const float rowsBottom = rowsTop + static_cast<float> (n) * 28.0f * s;
    g.setColour (juce::Colour (kBoxLine));
    g.fillRect (cx - 0.75f * s, rowsTop, 1.5f * s, rowsBottom - rowsTop);
    g.setColour (juce::Colour (0xff475569));
    for (int j = 0; j <= n; ++j)
        g.fillRect (cx - 3.5f * s, rowsTop + static_cast<float> (j) * 28.0f * s - 0.5f, 7.0f * s, 1.0f);
    if (roll.processor == nullptr)
        return;
    const float v = stateParamValue();
    // Remembered so that tickStates can tell when the dot has moved since it was last drawn and
    // the panel needs painting again.
    lastStateParamValue = v;
    // The value covers eight rows whatever the list's length, and the half row shift puts
    // multiples of 1/8 at row centres. At scale 1, 0.25 gives (2 - 0.5) * 28 = 42, the middle of
    // row 2. Zero would give -14 and is held at -5, just above the first tick; values past the
    // last row stop 5 below it.
    const float y = juce::jlimit (rowsTop - 5.0f * s, rowsBottom + 5.0f * s, rowsTop + (v * 8.0f - 0.5f) * 28.0f * s);
    const float halo = 7.0f * s + 2.0f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (cx - halo / 2.0f, y - halo / 2.0f, halo, halo);
    const int picked = stateParamToIndex (v);
    // Grey when the automation picks no row or a row beyond the end of the list.
    g.setColour (picked >= 1 && picked <= n ? accent : juce::Colour (kDim));
    g.fillEllipse (cx - 3.5f * s, y - 3.5f * s, 7.0f * s, 7.0f * s);
}

// Returns a cached picture, drawn again only when needed. The current state is drawn from the
// roll's live notes, which edits may have taken beyond the list stored in the state, so it has its
// own image tied to the cache version. Other states use their stored list, found by its address.
// The reference points into a cache that the panel prunes after drawing the rows, so it is for
// immediate use.
const juce::Image& RollStatesPanel::thumbFor (const NoteSequence::SequenceState& st, bool current, juce::Rectangle<float> box,
                                              juce::Colour accent)
{
    // At least one pixel each way, so that a chip squeezed to no width still gets a valid image.
    const int w = std::max (1, static_cast<int> (std::floor (box.getWidth())));
    const int h = std::max (1, static_cast<int> (std::floor (box.getHeight())));
    const auto spanOf = [] (NoteView notes)
    {
        // The span runs from beat 0 to the latest note end, so leading silence shows as a gap on
        // the left and the last note reaches the right margin.
        double span = 0.0;
        for (const auto& n : notes)
            span = std::max (span, n.start + n.len);
        return span;
    };
    if (current)
    {
        const auto version = roll.cacheVersion;  // the notes shown, of whichever pattern
        if (! currentThumb.image.isValid() || currentThumbVersion != version || currentThumb.width != w)
        {
            currentThumb.image = juce::Image (juce::Image::ARGB, w, h, true);
            renderStateThumbnail (currentThumb.image, roll.noteCache.get(), spanOf (roll.noteCache.get()), accent);
            currentThumb.width = w;
            currentThumbVersion = version;
        }
        return currentThumb.image;
    }
    auto& t = thumbCache[st.notes.get()];
    if (! t.image.isValid() || t.width != w)
    {
        static const NoteList none;
        const NoteList& notes = st.notes != nullptr ? *st.notes : none;
        t.image = juce::Image (juce::Image::ARGB, w, h, true);
        renderStateThumbnail (t.image, notes, spanOf (notes), accent);
        t.width = w;
    }
    return t.image;
}

// Draws one row: number, thumbnail, name and note count. The row number starts at 1 to match the
// automation index, while the id identifies the state whatever its place in the list.
void RollStatesPanel::drawChip (juce::Graphics& g, const NoteSequence::SequenceState& st, int row, juce::Rectangle<float> chip,
                                int currentId, int queuedId, int pickedIndex, juce::Colour accent)
{
    const float s = roll.uiScale();
    // Kept under the id and not the row, so that menu, rename and switch act on the state drawn
    // here even if the list has changed by then.
    stateChips.push_back ({ st.id, chip.getX(), chip.getY(), chip.getWidth(), chip.getHeight() });
    const bool current = st.id == currentId, queued = st.id == queuedId;
    g.setColour (current ? accent.withAlpha (0.18f) : juce::Colour (kBox));
    g.fillRoundedRectangle (chip, 4.0f * s);
    // A queued state's border wins over the current state's and is thicker, so it stands out when
    // a chip is both.
    g.setColour (queued ? juce::Colour (kQueued) : (current ? accent.withAlpha (0.85f) : juce::Colour (kBoxLine)));
    g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f * s, queued ? 1.5f : 1.0f);

    const juce::Rectangle<float> number (chip.getX() + 6.0f * s, chip.getY() + 3.0f * s, 12.0f * s, chip.getHeight() - 6.0f * s);
    g.setColour (row == pickedIndex ? accent : juce::Colour (kDim));
    g.setFont (makeSairaSemiBoldFont (9.5f));
    g.drawText (juce::String (row), number, juce::Justification::centredLeft, false);

    const float thumbX = number.getRight() + 2.0f * s;
    const juce::Rectangle<float> thumb (thumbX, number.getY(), std::min (56.0f * s, std::max (0.0f, chip.getRight() - thumbX)), number.getHeight());
    g.setColour (juce::Colour (0xff0d1117));
    g.fillRoundedRectangle (thumb, 2.0f * s);
    const auto& image = thumbFor (st, current, thumb, accent);
    // Images are drawn with the context's current opacity, so it is set to full before the
    // thumbnail.
    g.setOpacity (1.0f);
    g.drawImageAt (image, juce::roundToInt (thumb.getX()), juce::roundToInt (thumb.getY()));

    const float nameX = thumb.getRight() + 8.0f * s;
    // Leaves 44 units on the right for the note count; the width is held at 0 when a narrow chip
    // has no room for a name.
    const juce::Rectangle<float> name (nameX, chip.getY(), std::max (0.0f, chip.getRight() - 44.0f * s - nameX), chip.getHeight());
    if (current)
    {
        g.setColour (juce::Colours::white);
        g.setFont (makeJuraSemiBoldFont (11.0f));
        g.drawText (juce::String (st.name) + "  (editing)", name, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (juce::Colour (queued ? kQueued : 0xffcbd5e1));
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText (juce::String (st.name), name, juce::Justification::centredLeft, true);
    }
    // For the current state the count follows the live notes, like its thumbnail, so both change
    // while the user edits.
    const int count = current ? static_cast<int> (roll.noteCache.size()) : (st.notes != nullptr ? static_cast<int> (st.notes->size()) : 0);
    const juce::Rectangle<float> countBox (chip.getRight() - 44.0f * s, chip.getY(), 44.0f * s - 6.0f * s, chip.getHeight());
    g.setColour (juce::Colour (kDim));
    g.setFont (makeJuraMediumFont (9.5f));
    g.drawText (juce::String (count) + " n", countBox, juce::Justification::centredRight, false);
}

// ---- presses ---------------------------------------------------------------------------------

bool RollStatesPanel::statesPanelMouseDown (juce::Point<float> at, juce::ModifierKeys mods, int clickCount)
{
    const auto panel = roll.statesPanelRect;
    if (! roll.statesPanelOpen || panel.isEmpty() || ! panel.contains (at))
        return false;
    // Any press inside the panel accepts an open rename first, before the press itself can switch
    // states or open another field.
    if (renameEditor != nullptr)
        commitStateRename (true);
    if (closeRect.contains (at))
    {
        roll.statesPanelOpen = false;
        roll.repaint();
        return true;
    }
    if (helpRect.contains (at))
    {
        helpOpen = ! helpOpen;
        roll.repaint();
        return true;
    }
    for (int i = 0; i < 3; ++i)
    {
        // Without a processor there is nowhere to store the timing, so the buttons do nothing and
        // the press goes on to the tests below.
        if (! timingRects[static_cast<size_t> (i)].contains (at) || roll.processor == nullptr)
            continue;
        // The number stored is the button's position: 0 instant, 1 next bar, 2 next loop. The
        // labels, the hints and statusLine rely on the same order.
        roll.processor->block.stateAutoTiming.store (i);
        static const char* hints[] = { "DAW switches land instantly (notes in progress are picked up)",
                                       "DAW switches land on the next bar line", "DAW switches land at the next loop" };
        roll.showHint (hints[i], 2200);
        roll.repaint();
        return true;
    }
    if (! logRect.isEmpty() && logRect.contains (at))
    {
        // A right press on the button is used up without logging anything.
        if (! mods.isRightButtonDown())
            logState ({});
        return true;
    }
    for (const auto& chip : stateChips)
    {
        if (! chip.bounds().contains (at))
            continue;
        // A double-click arrives here twice: its first press already asks for the switch, and the
        // second opens the name field.
        if (mods.isRightButtonDown())
            showStateChipMenu (chip.id);
        else if (clickCount < 2)
            switchStateFromPanel (chip.id, true);
        else
            beginStateRename (chip.id);
        break;
    }
    return true;
}

void RollStatesPanel::showStateChipMenu (int stateId)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Switch now");
    menu.addItem (2, "Rename...");
    menu.addItem (3, "Keep this one (drop the others)");
    menu.addSeparator();
    menu.addItem (4, "Delete");
    // The menu answers later, when the roll may no longer exist. The callback therefore holds a
    // safe pointer to the roll and looks up the panel anew instead of capturing this object.
    // Result 0 means that the menu was dismissed.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    showWindowMenu (menu, windowMenuOptionsAtMouse (roll), [safe, stateId] (int result)
    {
        if (safe == nullptr || result == 0)
            return;
        if (auto* panel = RollStatesPanel::of (*safe))
            panel->applyChipMenuResult (stateId, result);
    });
}

// The numbers are the item ids given in showStateChipMenu, and the two lists must be changed
// together.
void RollStatesPanel::applyChipMenuResult (int stateId, int result)
{
    switch (result)
    {
        // Passing false skips the queue, so this item switches at once even during playback, while
        // a click on the chip waits.
        case 1: switchStateFromPanel (stateId, false); break;
        case 2: beginStateRename (stateId); break;
        case 3:
            // Keeping switches to the state or stores the live notes into it: not over a preview.
            if (const auto blocker = roll.getModalBlockerMessage(); blocker.isNotEmpty())
                pausedTip (blocker);
            else if (roll.sequence->keepOnlyState (stateId))
                refreshAfterStateChange();
            break;
        case 4:
            if (roll.sequence->deleteState (stateId))
                refreshAfterStateChange();
            break;
        default: break;
    }
}

// Puts a text field over the chip. It needs the chip's rectangle from the last paint, so nothing
// opens for a state that was not drawn. A field still open at this point is closed without
// applying its text.
void RollStatesPanel::beginStateRename (int stateId)
{
    if (renameEditor != nullptr)
        commitStateRename (false);
    const auto chip = std::find_if (stateChips.begin(), stateChips.end(), [stateId] (const StateChipRect& c) { return c.id == stateId; });
    if (chip == stateChips.end() || chip->bounds().isEmpty())
        return;
    juce::String name;
    if (const auto states = roll.sequence->getStates())
        for (const auto& st : *states)
            if (st.id == stateId)
                name = juce::String (st.name);
    renameId = stateId;
    const float s = roll.uiScale();
    const auto accent = getTheme().getAccentColour();
    auto editor = std::make_unique<juce::TextEditor> ("stateRename");
    editor->setMultiLine (false);
    // Limits what can be typed to 24 characters.
    editor->setInputRestrictions (24);
    editor->setFont (makeJuraSemiBoldFont (11.0f));
    editor->setIndents (4, 1);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d1117));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xfff1f5f9));
    editor->setColour (juce::TextEditor::outlineColourId, accent);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor->setText (name, false);
    editor->selectAll();
    // Return and leaving the field accept the name, Escape discards it. All three go through
    // commitStateRename, which copes with being called more than once for the same field.
    editor->onReturnKey = [this] { commitStateRename (true); };
    editor->onEscapeKey = [this] { commitStateRename (false); };
    editor->onFocusLost = [this] { commitStateRename (true); };
    const int x = juce::roundToInt (chip->x + 70.0f * s);
    // The field starts 70 scaled units into the chip and ends 50 pixels before its right edge,
    // leaving the note count free. A chip at x = 100 with width 264 gives, at scale 1, a field
    // from 170 to 314.
    editor->setBounds (x, juce::roundToInt (chip->y + 2.0f), std::max (0, juce::roundToInt (chip->x + chip->width) - x - 50),
                       std::max (0, juce::roundToInt (chip->height - 4.0f)));
    roll.addAndMakeVisible (*editor);
    renameEditor = std::move (editor);
    // Only a component that is on screen can take the keyboard focus.
    if (renameEditor->isShowing())
        renameEditor->grabKeyboardFocus();
}

// Closes the field and, if asked, stores its trimmed text; an empty name leaves the old one in
// place. It returns at once when no field is open.
void RollStatesPanel::commitStateRename (bool apply)
{
    if (renameEditor == nullptr)
        return;
    // Removing a focused field can make it lose focus and call back into this method. Taking it
    // out of the member and clearing its callback first means that a nested call finds nothing to
    // do and Escape cannot turn into an accept.
    auto closing = std::move (renameEditor);
    closing->onFocusLost = nullptr;
    const auto text = closing->getText().trim();
    roll.removeChildComponent (closing.get());
    // Clears the member before the list is touched, leaving no state marked as being renamed.
    const int id = std::exchange (renameId, -1);
    if (apply && id > 0 && text.isNotEmpty())
    {
        auto& seq = *roll.sequence;
        if (const auto states = seq.getStates())
        {
            auto copy = *states;
            for (auto& st : copy)
                if (st.id == id)
                    st.name = text.toStdString();
            // The list is replaced whole; a switch waiting for the loop stays queued.
            const int queued = seq.getQueuedStateId();
            seq.setStatesFromList (std::move (copy), seq.getCurrentStateId(), seq.getNextStateId());
            if (queued != 0)
                seq.queueState (queued);
        }
    }
    roll.repaint();
    // Deleted once the current callback (possibly the field's own) has returned.
    deleteComponentLater (std::move (closing));
}

void RollStatesPanel::pausedTip (const juce::String& blocker)
{
    roll.showHeaderTip ("States are paused", blocker);
}

juce::String RollStatesPanel::heldSuffix (const juce::String& preview)
{
    return " once " + preview + " is applied or cancelled";
}

// Switches to a state at once or, for a click during playback, queues it. True means that the
// state is current, queued or just switched to; false means that a modal tool blocked it or the
// sequence refused.
bool RollStatesPanel::switchStateFromPanel (int stateId, bool userClick)
{
    auto& seq = *roll.sequence;
    // A press on the current state is ignored only when nothing is queued. With another switch
    // waiting, it goes on as a request of its own.
    if (stateId == seq.getCurrentStateId() && seq.getQueuedStateId() == 0)
        return true;
    if (const auto blocker = roll.getModalBlockerMessage(); blocker.isNotEmpty())
    {
        pausedTip (blocker);
        return false;
    }
    auto* p = roll.processor;
    // Queueing is for clicks while the pattern itself plays, not the playlist or an audition. If
    // the sequence will not queue the state, the code goes on to the direct switch below.
    if (userClick && roll.isPlaying() && p != nullptr && ! p->playlistActive.load() && ! p->auditionActive.load())
    {
        p->clearHostStateToken();
        if (seq.queueState (stateId))
        {
            roll.repaint();
            return true;
        }
    }
    bool switched = false;
    {
        // The braces end the lock right after the switch, so the mutex is not held during the
        // refresh and the hints.
        const std::lock_guard<std::mutex> lock (seq.getMutex());
        switched = seq.switchToState (stateId);
    }
    if (switched)
    {
        refreshAfterStateChange();
        hintKeptNotes();
        return true;
    }
    const auto states = seq.getStates();
    // Current id 0 means that the live notes belong to no state, and with eight states there is no
    // place to keep them. This is the one refusal explained to the user.
    if (seq.getCurrentStateId() == 0 && states != nullptr && states->size() >= 8)
        roll.showHeaderTip ("States are full", "Your current notes would have nowhere to go - delete a state first.");
    return false;
}

// Stores the current notes as a new state and returns its id, or 0 when a modal tool blocks it or
// the pattern already has eight. The LOG button passes an empty name, so the hint reads the final
// name back from the list.
int RollStatesPanel::logState (const juce::String& name)
{
    if (const auto blocker = roll.getModalBlockerMessage(); blocker.isNotEmpty())
    {
        pausedTip (blocker);
        return 0;
    }
    auto& seq = *roll.sequence;
    const int id = seq.addState (name.toStdString());
    if (id == 0)
    {
        roll.showHeaderTip ("States are full", "8 per pattern - delete one first.");
        return 0;
    }
    if (const auto states = seq.getStates())
        for (const auto& st : *states)
            if (st.id == id)
                roll.showHint ("Logged state " + juce::String (st.name) + "  -  keep editing, click a chip to A/B", 2500);
    roll.repaint();
    return id;
}

// A nonzero id names the state that took in notes which belonged to none before a switch. Call
// this after the switch, when the list already holds that state.
void RollStatesPanel::hintKeptNotes()
{
    const auto& seq = *roll.sequence;
    if (const int autoId = seq.getAutoStateId(); autoId != 0)
        if (const auto states = seq.getStates())
            for (const auto& st : *states)
                if (st.id == autoId)
                    roll.showHint ("Your notes were kept as state " + juce::String (st.name) + " before switching", 3000);
}

// Runs on the roll's timer and does its work in a fixed order: follow the automation dot, hold or
// release the processor's switch, wait while a preview is open, then apply a switch that has
// landed.
void RollStatesPanel::tickStates()
{
    auto* p = roll.processor;
    // The small threshold avoids repaints for changes too slight to see. The margin of 4 pixels
    // takes in the shadow, which reaches 3.5 below the panel.
    if (roll.statesPanelOpen && p != nullptr && std::abs (stateParamValue() - lastStateParamValue) > 1.0e-4f)
        roll.repaint (roll.statesPanelRect.expanded (4.0f).getSmallestIntegerContainer());
    auto& seq = *roll.sequence;
    // A queued switch waits while a tool dialog previews: it would keep the preview in the state
    // it leaves, and the dialog's Cancel or Apply would land on the state it brings. The
    // processor does not arm it meanwhile (the preview is what plays); one that landed before
    // is applied once the preview is gone.
    // (It is held only while a switch is queued: the timer runs then, so a later tick lets go.)
    const auto preview = openToolPreviewName (roll);
    const int queued = seq.getQueuedStateId();
    if (p != nullptr)
    {
        if (preview.isNotEmpty() && queued != 0)
            p->block.holdStateSwitch();  // (each opener settled a switch the block took)
        else
            p->block.releaseStateSwitch();
    }
    if (preview.isNotEmpty())
    {
        // The hint appears once for each pair of queued state and preview; without the remembered
        // pair it would be shown again on every tick.
        if (queued != 0 && (queued != heldSwitchId || preview != heldSwitchPreview))
        {
            if (const auto states = seq.getStates())
                for (const auto& st : *states)
                    if (st.id == queued)
                        roll.showHint ("Switching to " + juce::String (st.name) + heldSuffix (preview), 3000);
            if (roll.statesPanelOpen)
                roll.repaint (roll.statesPanelRect.expanded (4.0f).getSmallestIntegerContainer());
        }
        heldSwitchId = queued;
        heldSwitchPreview = preview;
        // Returning here leaves queuedStateReached untouched, so a switch that landed before the
        // preview is picked up by the first tick after it closes.
        return;
    }
    // The status line still says that the switch waits for the tool, so the panel is painted once
    // more when that ends.
    if (heldSwitchId != 0 && roll.statesPanelOpen)
        roll.repaint (roll.statesPanelRect.expanded (4.0f).getSmallestIntegerContainer());
    heldSwitchId = 0;
    heldSwitchPreview.clear();
    // Reading and clearing the flag in one atomic step handles each landing once, even if the
    // other side sets it again at that moment.
    if (p != nullptr && p->queuedStateReached.exchange (false))
    {
        if (seq.applyQueuedState())
        {
            refreshAfterStateChange();
            hintKeptNotes();
        }
    }
    else if (seq.getQueuedStateId() != 0 && ! roll.isPlaying())
    {
        if (seq.applyQueuedState())
            refreshAfterStateChange();
    }
}

// Called before a tool opens its preview. The hold is asked for last in the condition, so it is
// placed only when a switch is actually queued; if it succeeds, the switch stays queued and
// tickStates releases it later.
void RollStatesPanel::settleSwitchBeforePreview()
{
    auto* p = roll.processor;
    if (p == nullptr || roll.sequence == nullptr || roll.sequence->getQueuedStateId() == 0 || p->block.holdStateSwitch())
        return;
    // The block plays the queued state already: the roll follows before the tool opens on it.
    p->queuedStateReached.exchange (false);
    if (roll.sequence->applyQueuedState())
    {
        refreshAfterStateChange();
        hintKeptNotes();
    }
}

// The order matters: a switch that already plays is settled first, so that the notes kept for the
// tool are those of the state it opens on.
void settleStateSwitchBeforePreview (PianoRollEditor& roll)
{
    if (auto* panel = RollStatesPanel::of (roll))
        panel->settleSwitchBeforePreview();
    keepNotesBeforeToolPreview (roll);
}

// Brings the roll in line with the notes now in the sequence. The note cache must be refreshed
// before the ids are collected, as they decide which selections survive. With notes 3 and 7
// selected and a new state holding 3 and 5, note 3 stays selected and 7 is dropped.
void RollStatesPanel::refreshAfterStateChange()
{
    roll.syncGrooveFromSequence();
    roll.refreshNoteCache();
    std::set<int> ids;
    for (const auto& n : roll.noteCache)
        ids.insert (n.id);
    const auto gone = [&ids] (int id) { return ids.count (id) == 0; };
    // Erasing returns the next iterator, so the loop advances in only one of the two branches.
    for (auto it = roll.selectedNoteIds.begin(); it != roll.selectedNoteIds.end();)
        it = gone (*it) ? roll.selectedNoteIds.erase (it) : std::next (it);
    // Points and segments are keyed by pairs that begin with the note id, so all entries of a
    // vanished note go with it.
    for (auto* set : { &roll.selectedPoints, &roll.selectedSegments })
        for (auto it = set->begin(); it != set->end();)
            it = gone (it->first) ? set->erase (it) : std::next (it);
    // -1 stands for no focused note.
    if (roll.focusedNoteId >= 0 && gone (roll.focusedNoteId))
        roll.focusedNoteId = -1;
    roll.repaint();
}

} // namespace tq
