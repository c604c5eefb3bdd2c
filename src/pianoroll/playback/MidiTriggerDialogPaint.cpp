// The trigger dialog's drawing: frame and header, the global switches, the cue rows, the MOD
// MATRIX with its routes, and the footer. Every paint stores the hit areas it drew.

#include "pianoroll/playback/MidiTriggerDialog.h"

#include "app/PanelGradient.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/chrome/RollRuler.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr const char* kPopOutIcon = "M21 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h6 M21 3 12 12 M15 3h6v6";
constexpr const char* kDockIcon = "M21 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h6 M21 3 12 12 M12 6v6h6";
const juce::Colour kRed (0xffef4444u), kGreen (0xff22c55eu);

juce::String glyph (juce::juce_wchar c) { return juce::String::charToString (c); }

// A rectangle given in units.
struct Units
{
    // Pixels per layout unit.
    float s;
    // Scales position and size alike: at s = 1.5, x = 14 and w = 100 become 21 and 150 pixels.
    juce::Rectangle<float> operator() (float x, float y, float w, float h) const { return { x * s, y * s, w * s, h * s }; }
};

// The half-pixel inset keeps the thin outline within r. An active pill uses the accent colour and
// ignores hover.
void drawPill (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool hover, juce::Colour accent)
{
    const juce::Rectangle<float> p (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f);
    // The cast selects the 8-bit withAlpha overload. A plain int would be ambiguous between that
    // one and the float version. 0x29 is 41 of 255, about 16 percent.
    g.setColour (on ? accent.withAlpha (static_cast<juce::uint8> (0x29)) : juce::Colour (hover ? 0xff19202eu : 0xff141a26u));
    g.fillRoundedRectangle (p, 4.0f);
    g.setColour (on ? accent.withAlpha (static_cast<juce::uint8> (0xa6)) : juce::Colour (hover ? 0xff33405au : 0xff243040u));
    g.drawRoundedRectangle (p, 4.0f, on ? 1.1f : 0.8f);
}

void drawPillText (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on)
{
    g.setColour (on ? juce::Colours::white : dimTextColour());
    g.setFont (makeSairaSemiBoldFont (9.5f));
    g.drawText (text, r, juce::Justification::centred, false);
}

// Pulled in by half a pixel so the stroke stays within the field it marks.
void outlineInside (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    g.setColour (c);
    g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 0.8f);
}

// Rounds only the outer corners, leaving straight inner edges where the two halves meet.
juce::Path halfPill (juce::Rectangle<float> r, bool left)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 4.0f, 4.0f, left, ! left, left, ! left);
    return p;
}

// Indexed by a cue's sync value. The length has to match the modulo 8 in pressCueRow and the 0 to
// 7 clamp in paintCueRow.
const char* const kSyncNames[8] = { "Off", "2 beat", "1 bar", "2 bar", "4 bar", "8 bar", "16 bar", "32 bar" };

} // namespace

// The order is fixed by overlap: paintHeader fills the whole background, the rows go on top, and
// paintModMatrix then fills the bottom part down to the footer. The footer text comes last because
// that fill would cover it.
void MidiTriggerDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const auto mouse = getMouseXYRelative().toFloat();
    // Counts child components as part of the dialog. Hover effects need this as well as the
    // position, since the pointer can be within the bounds while another component lies on top.
    const bool over = isMouseOver (true);
    paintHeader (g, s, mouse, over);
    paintCueRows (g, s, mouse, over);
    paintModMatrix (g, s, mouse, over);

    const Units U { s };
    // The dialog's size in layout units: 600 pixels at scale 1.5 is 400 units.
    const float Wu = static_cast<float> (getWidth()) / s, Hu = static_cast<float> (getHeight()) / s;
    g.setColour (juce::Colour (0xff64748bu));
    g.setFont (makeSairaRegularFont (9.0f));
    g.drawText ("Note-On = Start  |  Note-Off = Stop  |  Drag markers to set range", U (14, Hu - 18, Wu - 28, 14),
                juce::Justification::centred, true);
}

// Fills the entire dialog, not just the top strip, so it has to run before the other paint steps.
// It also stores the areas of the header buttons and the global switches.
void MidiTriggerDialog::paintHeader (juce::Graphics& g, float s, juce::Point<float> mouse, bool over)
{
    const Units U { s };
    const auto accent = getTheme().getAccentColour();
    const float W = static_cast<float> (getWidth());
    const float Wu = W / s;
    const auto bounds = getLocalBounds().toFloat();

    fillVerticalGradientRoundedRect (g, bounds, 2.0f, juce::Colour (0xff11161fu), juce::Colour (0xff0a0d15u));
    g.setColour (juce::Colour (0xff2a3548u));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
    g.setColour (juce::Colour (0x10ffffffu));
    // The highlight stops 2 pixels short of each side. The max keeps its width from going negative
    // in a very narrow window.
    g.fillRect (juce::Rectangle<float> (2.0f, 0.0f, std::max (0.0f, W - 4.0f), 1.0f));

    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (16.0f));
    g.drawText ("MIDI Trigger Setup", U (14, 10, Wu - 56, 24), juce::Justification::centredLeft, true);
    if (! poppedOut)
    {
        // A grip of three columns by two rows, centred in the header. It appears only while
        // docked, which is also when mouseDown lets the header be dragged.
        g.setColour (juce::Colour (0x28ffffffu));
        for (int i = -1; i <= 1; ++i)
            for (int j = 0; j <= 1; ++j)
                g.fillEllipse (U (Wu / 2.0f + (7.0f * i - 1.0f), 12.0f + 5.0f * j, 2.5f, 2.5f));
    }
    // Stored before the buttons are drawn, so the hover test and the next press use the rectangle
    // that is on screen.
    hits.close = U (Wu - 38, 10, 24, 24);
    hits.popOut = U (Wu - 66, 10, 24, 24);
    drawCloseButton (g, hits.close, over && hits.close.contains (mouse));
    drawIconButton (g, poppedOut ? kDockIcon : kPopOutIcon, hits.popOut, over && hits.popOut.contains (mouse));

    g.setColour (juce::Colour (0xff94a3b8u));
    g.setFont (makeSairaRegularFont (11.0f));
    g.drawText ("Loop While Held", U (14, 36, 130, 22), juce::Justification::centredLeft, true);
    hits.loopSwitch = U (144, 37, 46, 20);
    // The first switch starts at 144 and is 46 wide; with a 14-unit gap the second label starts at
    // 204 and its switch at 284.
    const float tieX = 144.0f + 46.0f + 14.0f;
    g.setColour (juce::Colour (0xff94a3b8u));
    g.drawText ("Tie At Loop", U (tieX, 36, 80, 22), juce::Justification::centredLeft, true);
    hits.tieSwitch = U (tieX + 80.0f, 37, 46, 20);
    for (const auto& [r, on] : { std::pair { hits.loopSwitch, triggerLoopWhileHeld }, std::pair { hits.tieSwitch, triggerTieAtLoop } })
    {
        drawPill (g, r, on, over && r.contains (mouse), accent);
        drawPillText (g, r, on ? "ON" : "OFF", on);
    }
    hits.monoPoly = U (Wu - 114, 37, 100, 20);
    // Without a processor the pill shows MONO, and mouseDown ignores presses on it.
    const bool poly = processor != nullptr && processor->block.triggerPolyMode.load() == 1;
    // Each half is 50 of the 100 units, so the visible seam falls on the centre that mouseDown
    // compares against.
    const auto mono = hits.monoPoly.withWidth (50.0f * s), polyHalf = mono.withX (mono.getRight());
    drawPill (g, mono, ! poly, over && mono.contains (mouse), accent);
    drawPill (g, polyHalf, poly, over && polyHalf.contains (mouse), accent);
    drawPillText (g, mono, "MONO", ! poly);
    drawPillText (g, polyHalf, "POLY", poly);

    g.setColour (dimTextColour());
    g.setFont (makeSairaRegularFont (9.0f));
    g.drawText ("TRIGGERS", U (14, 60, Wu - 28, 12), juce::Justification::centredLeft, true);
}

// Settles the scroll limit and the viewport first, because the row positions, the clip and the
// hover tests below depend on them.
void MidiTriggerDialog::paintCueRows (juce::Graphics& g, float s, juce::Point<float> mouse, bool over)
{
    const Units U { s };
    const auto accent = getTheme().getAccentColour();
    const float Wu = static_cast<float> (getWidth()) / s, Hu = static_cast<float> (getHeight()) / s;
    // The list gets what remains after the 74-unit top part, the matrix and 24 units at the
    // bottom. With a height of 500 and a matrix of 100, V is 302. It stops at zero when the window
    // is too short.
    const float V = std::max (0.0f, Hu - modMatrixHeight() - 24.0f - 74.0f);
    // Each row takes 60 units plus a 2-unit gap, and 32 more hold the add button. Five cues need
    // 342 units, so a viewport of 302 can scroll by 40.
    const float content = 62.0f * static_cast<float> (cues.size()) + 32.0f;
    const float maxScroll = std::max (0.0f, (content - V) * s);
    // The wheel handler sets no upper limit, and deleting a cue or resizing can shrink the range,
    // so the offset is brought back here before it is used.
    listScroll = std::clamp (listScroll, 0.0f, maxScroll);
    hits.listViewport = U (14, 74, Wu - 28, V);

    std::vector<int> playing;
    // Gathers the cue indices of the active slots once per paint. An index may occur twice without
    // harm, because the rows only ask whether theirs is present.
    if (processor != nullptr)
        for (const auto& slot : processor->publishedTriggerSlots)
            if (slot.active.load())
                playing.push_back (slot.cueIndex.load());

    // listScroll is kept in pixels while the layout is in units, hence the division.
    const float top0 = 74.0f - listScroll / s;
    // Must come before the loop, since paintCueRow writes into its entry by index.
    hits.rows.resize (cues.size());
    {
        juce::Graphics::ScopedSaveState clip (g);
        // Scrolled rows can reach above and below the viewport; the clip keeps them off the header
        // and the matrix.
        g.reduceClipRegion (hits.listViewport.toNearestIntEdges());
        for (size_t i = 0; i < cues.size(); ++i)
        {
            const float top = top0 + 62.0f * static_cast<float> (i);
            const auto row = U (14, top, Wu - 28, 60);
            // The pointer must be within the viewport too, or the clipped part of a row would
            // still light it up.
            paintCueRow (g, s, static_cast<int> (i), top, over && row.contains (mouse) && hits.listViewport.contains (mouse), playing);
        }

        const float addTop = top0 + 62.0f * static_cast<float> (cues.size()) + 2.0f;
        if (cues.size() < static_cast<size_t> (kMaxCues))
        {
            const auto r = U (14.0f + (Wu - 28.0f - 112.0f) / 2.0f, addTop, 112, 24);
            hits.addTrigger = r;
            const bool hot = over && r.contains (mouse) && hits.listViewport.contains (mouse);
            // The gradient runs over 28 units while the button is 24 high, so its lower edge does
            // not quite reach the end colour.
            g.setGradientFill (juce::ColourGradient::vertical (accent.withAlpha (hot ? 0.2f : 0.12f), r.getY(),
                                                               accent.withAlpha (hot ? 0.1f : 0.06f), r.getY() + 28.0f * s));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (accent.withAlpha (hot ? 0.8f : 0.5f));
            g.drawRoundedRectangle (r, 4.0f, hot ? 1.1f : 0.8f);
            g.setColour (accent);
            g.setFont (makeSairaSemiBoldFont (11.0f));
            g.drawText ("+ Add Trigger", r, juce::Justification::centred, false);
        }
        else
        {
            // An empty area makes holds() refuse presses where the button stood before the cue
            // limit was reached.
            hits.addTrigger = {};
        }
    }

    // Cleared on each paint, so no old fade area remains once the list fits or is scrolled to its
    // end.
    hits.bottomFade = {};
    // The one-pixel margin hides the fade at the end of the list even if rounding leaves the
    // offset slightly short of the maximum.
    if (maxScroll > 0.0f && listScroll < maxScroll - 1.0f)
    {
        const auto fade = U (14, 74 + V - 16, Wu - 28, 16);
        hits.bottomFade = fade;
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x000a0e18u), fade.getY(), juce::Colour (0xff0a0e18u), fade.getBottom()));
        g.fillRect (fade);
    }
}

// Stores the row's hit areas first and then draws it from those same rectangles, so what is seen
// and what can be pressed stay together. top is in units and already includes the scroll offset.
void MidiTriggerDialog::paintCueRow (juce::Graphics& g, float s, int i, float top, bool hovered, const std::vector<int>& playing)
{
    const Units U { s };
    const auto accent = getTheme().getAccentColour();
    const float Wu = static_cast<float> (getWidth()) / s;
    const auto& cue = cues[static_cast<size_t> (i)];
    auto& h = hits.rows[static_cast<size_t> (i)];
    // An any-key cue has no OCT box, so the fields after the key move 30 units to the left.
    const float x0 = cue.anyKey ? 102.0f : 132.0f;
    h.row = U (14, top, Wu - 28, 60);
    h.mute = U (24, top + 7, 16, 16);
    h.name = U (46, top + 3, 180, 24);
    h.learn = U (Wu - 134, top + 4, 60, 22);
    h.remove = U (Wu - 56, top + 5, 22, 20);
    h.note = U (22, top + 38, 74, 20);
    // Left empty for an any-key cue. pressCueRow tests this area with a margin of 4, which holds()
    // ignores for an empty rectangle.
    h.oct = cue.anyKey ? juce::Rectangle<float>() : U (107, top + 41, 18, 18);
    h.start = U (x0, top + 38, 66, 20);
    h.end = U (x0 + 72, top + 38, 66, 20);
    h.loopBack = U (x0 + 144, top + 38, 66, 20);
    h.sync = U (x0 + 216, top + 38, 50, 20);
    // Comes after the areas are stored, so a row out of view skips the drawing but does not keep
    // positions from an earlier scroll offset.
    if (! h.row.intersects (hits.listViewport))
        return;

    const bool isPlaying = std::find (playing.begin(), playing.end(), i) != playing.end();
    const bool learning = learnCueIndex == i;
    const bool emphasis = selectedRow == i || learning || isPlaying;
    const auto palette = getTriggerCueColour (cue.colorIndex);
    // Empty when the row is neither learning nor playing. Learning wins if both are true, so the
    // row turns red.
    std::optional<juce::Colour> marker;
    if (learning)
        marker = kRed;
    else if (isPlaying)
        marker = palette;

    const bool lit = hovered || emphasis;
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (lit ? 0xff19202eu : 0xff141a26u), h.row.getY(),
                                                       juce::Colour (lit ? 0xff121722u : 0xff0f141du), h.row.getBottom()));
    g.fillRoundedRectangle (h.row, 5.0f);
    // Precedence runs from the learning or playing colour to the accent for a selected row, then
    // hover, then the plain outline.
    g.setColour (marker ? marker->withAlpha (0.55f) : emphasis ? accent.withAlpha (0.45f) : juce::Colour (hovered ? 0xff33405au : 0xff243040u));
    g.drawRoundedRectangle (h.row, 5.0f, emphasis ? 1.2f : 1.0f);

    g.setColour (cue.enabled ? palette : juce::Colour (0xff475569u));
    g.fillEllipse (h.mute);
    if (cue.enabled)
    {
        g.setColour (juce::Colours::white);
        g.setFont (makeSairaSemiBoldFont (10.0f));
        g.drawText (glyph (0x2713), h.mute, juce::Justification::centred, false);
    }

    g.setColour (isPlaying ? palette : cue.enabled ? juce::Colours::white : juce::Colour (0xff94a3b8u));
    g.setFont (makeSairaSemiBoldFont (12.0f));
    // An unnamed cue is shown by position counted from one, so index 0 reads "Trigger 1". The name
    // itself stays empty.
    g.drawText (cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (i + 1), h.name, juce::Justification::centredLeft, true);

    // A tinted box with its outline and a centred word.
    const auto badge = [&g] (juce::Rectangle<float> r, juce::Colour c, float fill, float outline, float corner, float width,
                             const char* text, float size)
    {
        g.setColour (c.withAlpha (fill));
        g.fillRoundedRectangle (r, corner);
        g.setColour (c.withAlpha (outline));
        g.drawRoundedRectangle (r, corner, width);
        g.setColour (c);
        g.setFont (makeSairaSemiBoldFont (size));
        g.drawText (text, r, juce::Justification::centred, false);
    };
    // While the row is waiting for a key, this badge takes the place of an earlier "Learned" note.
    if (learning)
        badge (h.learn, kRed, 0.15f, 0.5f, 3.0f, 0.8f, "WAITING", 10.0f);
    else if (learnedRow == i)
    {
        g.setColour (kGreen);
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.drawText ("Learned", h.learn, juce::Justification::centred, false);
    }

    g.setColour (kRed.withAlpha (0.5f));
    g.setFont (makeSairaSemiBoldFont (14.0f));
    g.drawText (glyph (0x2715), h.remove, juce::Justification::centred, false);

    // Places small text 27 units below the row's top, just above the fields that start at 38.
    const auto caption = [&] (const juce::String& text, float x, float w, juce::Colour c, bool regular)
    {
        g.setColour (c);
        g.setFont (regular ? makeSairaRegularFont (10.0f) : makeSairaSemiBoldFont (8.5f));
        g.drawText (text, U (x, top + 27, w, 10), juce::Justification::centredLeft, false);
    };
    caption ("KEY", 22, 74, dimTextColour(), false);

    if (learning)
    {
        // A pulse between 0 and 1 that repeats about every 1047 milliseconds (2 pi / 0.006). The
        // modulo keeps the counter small enough for a float to hold each millisecond exactly.
        const float p = 0.5f + 0.5f * std::sin (0.006f * static_cast<float> (juce::Time::getMillisecondCounter() % 1000000u));
        // The pulse moves the fill between 0.1 and 0.2 opacity and the outline between 0.5 and
        // 0.9.
        badge (h.note, kRed, 0.1f + 0.1f * p, 0.5f + 0.4f * p, 4.0f, 1.2f, "LISTENING...", 9.5f);
    }
    else if (cue.anyKey)
        badge (h.note, palette, 0.12f, 0.5f, 4.0f, 0.8f, "ANY KEY", 11.0f);
    else
    {
        drawDarkField (g, h.note, juce::Colour());
        if (cue.enabled)
            outlineInside (g, h.note, palette.withAlpha (0.45f));
        const ScaleInfo key = processor != nullptr ? processor->keyInfo : ScaleInfo {};
        // Limits the number to the MIDI range before it is turned into a name. The stored cue is
        // not changed.
        const int note = std::clamp (cue.note, 0, 127);
        g.setColour (cue.enabled ? juce::Colours::white : juce::Colour (0xff94a3b8u));
        g.setFont (makeSairaSemiBoldFont (12.0f));
        // With all octaves on, just the pitch class is named: note 61 is passed as 1, since 61 %
        // 12 = 1.
        g.drawText (cue.allOctaves ? noteNameInKeyShort (key, note % 12) : noteNameInKey (key, note, 0), h.note,
                    juce::Justification::centred, false);
    }

    if (! cue.anyKey)
    {
        g.setColour (juce::Colour (0xff64748bu));
        g.setFont (makeSairaRegularFont (10.0f));
        g.drawText ("OCT", U (102, top + 27, 24, 10), juce::Justification::centred, false);
        // Asks for the pointer again because this method receives only the row's hover state, not
        // the position.
        drawPanelFrame (g, h.oct, cue.allOctaves, h.oct.contains (getMouseXYRelative().toFloat()) && isMouseOver (true));
        if (cue.allOctaves)
        {
            g.setColour (accent);
            g.setFont (makeSairaSemiBoldFont (12.0f));
            g.drawText (glyph (0x2713), h.oct, juce::Justification::centred, false);
        }
    }

    // set adds an accent outline, which marks a value that differs from the field's default.
    const auto box = [&] (juce::Rectangle<float> r, const juce::String& text, juce::Colour c, bool set)
    {
        drawDarkField (g, r, juce::Colour());
        if (set)
            outlineInside (g, r, accent.withAlpha (0.35f));
        g.setColour (c);
        g.setFont (makeSairaRegularFont (11.0f));
        g.drawText (text, r, juce::Justification::centred, false);
    };
    caption ("START", x0, 66, dimTextColour(), false);
    box (h.start, formatBarBeat (cue.beat), lightTextColour(), false);
    caption ("END", x0 + 72, 66, dimTextColour(), false);
    // A negative end means the cue has no end of its own. Beat 0 is a real position, so the test
    // is for less than zero.
    box (h.end, cue.endBeat < 0.0 ? juce::String ("Loop End") : formatBarBeat (cue.endBeat), lightTextColour(), false);
    // Here too a negative value means unset and shows "Auto", while 0 counts as a chosen beat.
    const bool backSet = cue.loopBack >= 0.0;
    caption ("LOOP BACK", x0 + 144, 66, backSet ? accent : juce::Colour (0xff475569u), true);
    box (h.loopBack, backSet ? formatBarBeat (cue.loopBack) : juce::String ("Auto"),
         backSet ? juce::Colours::white.withAlpha (0.85f) : juce::Colour (0xff64748bu), backSet);
    // Keeps the index within the eight names even if the stored value lies outside them.
    const int sync = std::clamp (static_cast<int> (cue.sync), 0, 7);
    caption ("SYNC", x0 + 216, 50, sync != 0 ? accent : juce::Colour (0xff475569u), true);
    box (h.sync, kSyncNames[sync], sync != 0 ? lightTextColour() : juce::Colour (0xff94a3b8u), sync != 0);
}

// Draws the header line in both states and the routes only when open. The areas are rebuilt from
// nothing, so a closed matrix leaves none to press.
void MidiTriggerDialog::paintModMatrix (juce::Graphics& g, float s, juce::Point<float> mouse, bool over)
{
    const Units U { s };
    const auto accent = getTheme().getAccentColour();
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const float Wu = W / s, Hu = H / s;
    // Top of the matrix in units, with 20 units kept below it for the footer. mouseWheelMove
    // repeats this formula to tell which list to scroll.
    const float Y = Hu - modMatrixHeight() - 20.0f;

    {
        // Only the bottom corners are rounded: the top ones lie above the clip.
        const auto area = juce::Rectangle<float> (1.0f, (Y - 4.0f) * s, W - 2.0f, H - 1.0f - (Y - 4.0f) * s);
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        // withTop keeps the bottom edge and raises the top by 5 pixels, the corner radius, which
        // is enough to push the upper curves out of the clip.
        fillVerticalGradientRoundedRect (g, area.withTop (area.getY() - 5.0f), 5.0f, juce::Colour (0xf5080c16u), juce::Colour (0xf5050910u));
    }
    g.setColour (juce::Colour (0xff1e293bu));
    g.fillRect (juce::Rectangle<float> (14.0f * s, Y * s, (Wu - 28.0f) * s, 1.0f));

    const bool open = isModMatrixOpen();
    // Stored even when closed, because this line is what opens the matrix again.
    hits.modHeader = U (14, Y + 2, Wu - 28, 18);
    g.setColour (juce::Colour (over && hits.modHeader.contains (mouse) ? 0xffcbd5e1u : 0xff94a3b8u));
    g.setFont (makeSairaSemiBoldFont (10.0f));
    g.drawText (glyph (open ? 0x25bc : 0x25b6) + "  MOD MATRIX", U (14, Y + 2, Wu - 28, 16), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff475569u));
    g.setFont (makeSairaRegularFont (9.0f));
    g.drawText ("All Triggers", U (Wu - 14 - 80, Y + 2, 80, 16), juce::Justification::centredRight, false);

    // Done before the early return, so collapsing the matrix also drops the areas of the routes it
    // showed.
    hits.routes.clear();
    hits.addRoute = {};
    hits.routeBand = {};
    if (! open)
        return;
    auto& list = *routes();
    const int count = static_cast<int> (list.size());
    hits.addRoute = U (14, Y + 22, 80, 18);
    {
        // At the limit the button is drawn dark and without hover, but its area stays set and a
        // press still reaches addRoute().
        const bool enabled = count < kMaxRoutes, hot = enabled && over && hits.addRoute.contains (mouse);
        g.setColour (juce::Colour (! enabled ? 0xff0a0d14u : hot ? 0xff1a2334u : 0xff141a26u));
        g.fillRoundedRectangle (hits.addRoute, 4.0f);
        g.setColour (! enabled ? juce::Colour (0xff1e293bu) : hot ? accent.withAlpha (0.55f) : juce::Colour (0xff33405au));
        g.drawRoundedRectangle (hits.addRoute, 4.0f, hot ? 1.0f : 0.7f);
        g.setColour (! enabled ? juce::Colour (0xff334155u) : hot ? accent : juce::Colour (0xff94a3b8u));
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.drawText ("+ Add Route", hits.addRoute, juce::Justification::centred, false);
    }

    const float R0 = Y + 44.0f;
    // The band shrinks to fit a few routes and stops at 130 units: two routes give 68, four or
    // more give 130.
    const float visible = std::min (130.0f, 34.0f * static_cast<float> (count));
    const float contentPx = 34.0f * static_cast<float> (count) * s;
    // Removing a route can shorten the list below the current offset, so the offset is limited
    // again before the rows are placed.
    routeScroll = std::clamp (routeScroll, 0.0f, std::max (0.0f, contentPx - 130.0f * s));
    hits.routeBand = U (0, R0, Wu, visible);
    // Each entry starts out empty, so a route skipped below has nothing to press. The cue rows
    // work differently and store their areas even out of view.
    hits.routes.assign (list.size(), TriggerRouteHits {});
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (hits.routeBand.toNearestIntEdges());
        for (int i = 0; i < count; ++i)
        {
            const float r = R0 + 34.0f * static_cast<float> (i) - routeScroll / s;
            // Skips routes wholly outside the band. Scrolled by 34 units, the first one ends
            // exactly at R0 and is left out.
            if (r + 34.0f <= R0 || r >= R0 + visible)
                continue;
            paintRoute (g, s, i, r, mouse, over);
        }
    }
    // Beyond this threshold c is greater than v, so the division for the thumb position cannot be
    // by zero.
    if (contentPx > 130.0f * s)
    {
        const float v = 130.0f, c = 34.0f * static_cast<float> (count);
        // The thumb is to the track as the window is to the content. Eight routes make 272 units,
        // which gives a thumb of about 62 in a track of 130.
        const float thumb = v * v / c;
        // Maps the scroll range c - v onto the free travel v - thumb, so the thumb touches the
        // bottom exactly at full scroll.
        const float thumbTop = R0 + (routeScroll / s) / (c - v) * (v - thumb);
        g.setColour (juce::Colour (0xff475569u).withAlpha (0.5f));
        g.fillRoundedRectangle (U (Wu - 17, thumbTop, 3, thumb), 1.5f);
    }
}

// Called for routes at least partly inside the band, after the list of areas has been sized. r is
// the route's top in units, scroll included.
void MidiTriggerDialog::paintRoute (juce::Graphics& g, float s, int i, float r, juce::Point<float> mouse, bool over)
{
    const Units U { s };
    const auto accent = getTheme().getAccentColour();
    const float Wu = static_cast<float> (getWidth()) / s;
    auto& route = (*routes())[static_cast<size_t> (i)];
    auto& h = hits.routes[static_cast<size_t> (i)];
    // A route cut off by the band must not light up in its hidden part, and mouseDown applies the
    // same limit to presses.
    const bool inBand = hits.routeBand.contains (mouse) && over;
    const auto hot = [&] (juce::Rectangle<float> a) { return inBand && a.contains (mouse); };

    h.source = U (14, r + 3, 138, 28);
    h.target = U (172, r + 3, 90, 28);
    h.curve = U (268, r + 4, 38, 26);
    h.mode = U (312, r + 5, 84, 24);
    // The room left for the slider, ending 4 units before the remove button. A width of 500 leaves
    // 60 and the slider takes its full 52; 480 leaves 40 and it shrinks; 460 leaves 20 and it is
    // dropped.
    const float restRoom = (Wu - 14.0f) - 402.0f - 24.0f;
    h.rest = restRoom > 24.0f ? U (402, r + 5, std::min (52.0f, restRoom), 24) : juce::Rectangle<float>();
    h.remove = U (Wu - 34, r + 4, 20, 26);

    const auto selector = [&] (juce::Rectangle<float> box, const juce::String& text, juce::Colour textColour, bool centred)
    {
        const bool on = hot (box);
        g.setColour (juce::Colour (on ? 0xff1e293bu : 0xff141a26u));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (on ? accent.withAlpha (0.45f) : juce::Colour (0xff33405au));
        g.drawRoundedRectangle (box, 4.0f, on ? 1.0f : 0.7f);
        g.setColour (textColour);
        g.setFont (makeSairaRegularFont (11.0f));
        if (centred)
            g.drawText (text, box.reduced (6.0f * s, 0.0f), juce::Justification::centred, true);
        else
            g.drawText (text, box.withTrimmedLeft (8.0f * s), juce::Justification::centredLeft, true);
    };
    const juce::Colour dim (0xff64748bu);
    selector (h.source, getRouteSourceName (route) + "  " + glyph (0x25be), route.enabled ? juce::Colours::white : dim, false);
    g.setColour (juce::Colour (0xff475569u));
    g.setFont (makeSairaRegularFont (13.0f));
    g.drawText (glyph (0x2192), U (152, r, 20, 34), juce::Justification::centred, false);
    selector (h.target, getRouteTargetName (route) + " " + glyph (0x25be), route.enabled ? accent : dim, true);

    // Runs before the curve is read below and takes the route by mutable reference, so this call
    // may not move after the drawing.
    ensureDefaultCurve (route);
    const bool curveHot = hot (h.curve);
    g.setColour (juce::Colour (curveHot ? 0xff1a2030u : 0xff0a0e16u));
    g.fillRoundedRectangle (h.curve, 3.0f);
    g.setColour (juce::Colour (0xff334155u));
    g.drawRoundedRectangle (h.curve, 3.0f, 0.6f);
    // The box is 26 units high: 2 stay free at the bottom and the curve may rise by 22, which
    // leaves 2 at the top.
    const float base = h.curve.getBottom() - 2.0f * s, rise = 22.0f * s;
    // Values outside 0 to 1 are flattened so the line stays in its box. The line and the live dot
    // share this function, which keeps the dot on the curve.
    const auto yAt = [&] (double x) { return base - rise * static_cast<float> (std::clamp (evaluatePointCurveLinear (route.curve, x), 0.0, 1.0)); };
    if (route.curve.size() >= 2)
    {
        // One sample per pixel column, so 38 at scale 1 and 57 at scale 1.5.
        const int n = static_cast<int> (38.0f * s);
        juce::Path line;
        for (int k = 0; k < n; ++k)
        {
            const float x = h.curve.getX() + static_cast<float> (k);
            // Dividing by n - 1 makes the last sample land on exactly 1. The check avoids a
            // division by zero when there is a single column.
            const float y = yAt (n > 1 ? static_cast<double> (k) / (n - 1) : 0.0);
            if (k == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        g.setColour (route.enabled ? accent : dim);
        g.strokePath (line, juce::PathStrokeType (1.4f));
    }
    if (route.enabled)
    {
        const double live = std::clamp (getRouteLiveInput (i), 0.0, 1.0);
        // Uses the same span of columns as the line, from the first to the last. At scale 1 an
        // input of 0.5 sits 18.5 pixels in.
        const float x = h.curve.getX() + (38.0f * s - 1.0f) * static_cast<float> (live);
        g.setColour (kGreen);
        g.fillEllipse (x - 3.0f * s, yAt (live) - 3.0f * s, 6.0f * s, 6.0f * s);
    }

    // The halves meet in the middle of the 84 units, where pressRoute decides between override and
    // add.
    const auto left = h.mode.withWidth (42.0f * s), right = left.withX (left.getRight());
    const auto half = [&] (juce::Rectangle<float> a, bool isLeft, bool active, juce::Colour c, const char* text)
    {
        const auto path = halfPill (a, isLeft);
        g.setColour (active ? c.withAlpha (0.25f) : juce::Colour (0xff0e1220u));
        g.fillPath (path);
        g.setColour (active ? c.withAlpha (0.5f) : juce::Colour (0xff334155u));
        g.strokePath (path, juce::PathStrokeType (0.6f));
        g.setColour (active ? c : dim);
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.drawText (text, a, juce::Justification::centred, false);
    };
    // Both halves read the same flag, one of them inverted, so exactly one is lit.
    half (left, true, route.override, accent, "Ovr");
    half (right, false, ! route.override, kGreen, "Add");
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (juce::Rectangle<float> (left.getRight() - 0.5f, h.mode.getY() + 2.0f, 1.0f, h.mode.getHeight() - 4.0f));

    if (! h.rest.isEmpty())
    {
        // The visible bar is 5 units high inside a 24-unit area, so the pointer has more height to
        // grab than is drawn.
        const auto track = h.rest.withSizeKeepingCentre (h.rest.getWidth(), 5.0f * s);
        g.setColour (juce::Colour (0xff1a2030u));
        g.fillRoundedRectangle (track, 2.5f * s);
        const float a = static_cast<float> (std::clamp (route.anchor, 0.0, 1.0));
        g.setColour (kGreen.withAlpha (0.3f));
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * a), 2.5f * s);
        g.setColour (juce::Colour (0xff334155u));
        // Ticks mark the start, middle and end. The width is reduced by 1 so the last one-pixel
        // tick stays inside the bar.
        for (const float t : { 0.0f, 0.5f, 1.0f })
            g.fillRect (juce::Rectangle<float> (track.getX() + (track.getWidth() - 1.0f) * t, track.getY() - 2.0f * s, 1.0f,
                                                track.getHeight() + 4.0f * s));
        g.setColour (kGreen);
        // Centred on the end of the green fill. At 0 or 1 half of the handle, 3 units, reaches
        // past the bar.
        g.fillRect (juce::Rectangle<float> (6.0f * s, 9.0f * s).withCentre ({ track.getX() + track.getWidth() * a, track.getCentreY() }));
    }

    g.setColour (hot (h.remove) ? kRed : juce::Colour (0xff475569u));
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText (glyph (0x2715), h.remove, juce::Justification::centred, false);
}

} // namespace tq
