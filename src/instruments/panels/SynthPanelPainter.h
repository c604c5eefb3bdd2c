/*
 * Draws the synth panel in one pass and, while drawing, records where the mouse can take hold of
 * things. A SynthPanelPainter borrows the panel, the synth and the graphics context, and paintAll
 * walks the cards in a fixed order, each handing back the height its outline needs. A running
 * count kept in the panel gives each knob its id, so drawing order decides which parameter a knob
 * shows. Knob centres, route handles, grips and the filter's boxes are written back to the panel
 * as they are drawn, so picture and hit areas come from the same numbers.
 */
#pragma once

// The synth panel's painter, shared by its paint and display files.

#include "instruments/panels/BuiltInSynthPanel.h"
#include "instruments/panels/PanelDisplay.h"
#include "instruments/panels/SynthPanelControls.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{

namespace synthpaint
{
constexpr float pi = juce::MathConstants<float>::pi;
// Angles run clockwise from twelve o'clock: 225 degrees is lower left and 495 is lower right, a
// sweep of 270. The end stays above a full turn so that start < end holds across the top; wrapped
// to 135 it would fall below the start.
constexpr float arcStart = 5.0f * pi / 4.0f, arcEnd = 11.0f * pi / 4.0f;

inline juce::Font panelFont(juce::Font (*factory)(float), float size) { return makeScaledPanelFont(factory(size)); }

// A small text's font in design units: the panel's own size, or, where the panel is drawn smaller
// than the UI scale, as large as the factory makes it on screen at that scale; never above room.
inline juce::Font smallPanelFont(juce::Font (*factory)(float), float size, float viewScale, float room)
{
    auto f = factory(size);
    const float ui = std::max(AppSettings::getInstance().getUiScale(), 0.5f);
    // A factory height of 12 at a UI scale of 1.5 gives an own size of 8. At a view scale of 1.5
    // the result stays 8, and at 1.0 it becomes 12 if room allows. The outer max makes the own
    // size the floor, and the lower bounds on both scales keep the divisions finite.
    const float own = f.getHeight() / ui;
    f.setHeight(std::max(own, std::min(f.getHeight() / std::max(viewScale, 0.001f), room)));
    return f;
}

// Uses the same clockwise-from-top angles as JUCE's arcs, so a point from here lands on the arc
// strokeArc draws with the same centre and radius.
inline juce::Point<float> onCircle(float cx, float cy, float r, float a) { return { cx + std::sin(a) * r, cy - std::cos(a) * r }; }

inline void strokeArc(juce::Graphics& g, float cx, float cy, float r, float from, float to, float width)
{
    juce::Path p;
    p.addCentredArc(cx, cy, r, r, 0.0f, from, to, true);
    // Butt caps end the stroke exactly at the two angles; round caps would make a small value read
    // larger.
    g.strokePath(p, juce::PathStrokeType(width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

inline void drawDisplayBox(juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(juce::Colour(0xff27324a));
    // One unit less in each direction moves the outline in by half a unit per side, so its stroke
    // stays inside the filled box.
    g.drawRoundedRectangle(r.withSizeKeepingCentre(r.getWidth() - 1, r.getHeight() - 1), 6.0f, 1.0f);
}

inline void drawGrip(juce::Graphics& g, juce::Rectangle<float> r, bool hot, juce::Colour hotFill)
{
    g.setColour(hot ? hotFill : juce::Colour(0x12ffffff));
    g.fillRoundedRectangle(r, 3.5f);
    drawIconPath(g, panelGripIconPath, r.reduced(2.0f), hot ? juce::Colours::white : juce::Colour(0xff8496ad), 2.4f);
}
}  // namespace synthpaint

using namespace synthpaint;

// Holds references only, so the panel, synth and graphics context must outlive it. Whatever has to
// last beyond a paint is written into p.
struct SynthPanelPainter
{
    BuiltInSynthPanel& p;
    BuiltInSynth& s;
    juce::Graphics& g;

    // A drag outranks hovering, so the active source does not change while the pointer crosses
    // other sources. A negative result means that none is active.
    int activeSource() const { return p.sourceDrag >= 0 ? p.sourceDrag : p.hoveredSource; }

    // Draws one knob and claims the next id. norm is the value's share of the sweep: 0.5 gives 225
    // + 135 = 360 degrees, straight up. Above 1 it is capped; a negative norm draws no value arc
    // and leaves the pointer at the start.
    void knob(float cx, float rowTop, const juce::String& label, const juce::String& valueText, float norm)
    {
        const float cy = rowTop + 26.0f;
        const int id = p.knobCount;
        // Only 24 centres are recorded. Any knob beyond them would still be drawn, but would share
        // id 24 and leave no centre.
        if (p.knobCount < 24)
            p.knobCentres[size_t(p.knobCount++)] = { cx, cy };
        // While one knob is dragged no other turns hot, however close the pointer comes; the hover
        // radius of 26 counts only without a drag.
        const bool hot = p.dragControl == id || (p.dragControl < 0 && p.mouse.getDistanceFrom({ cx, cy }) < 26.0f);

        drawPanelKnobBody(g, cx, cy, 39.0f, 24.0f, hot);
        g.setColour(juce::Colour(0xff10151f));
        strokeArc(g, cx, cy, 22.5f, arcStart, arcEnd, 2.6f);
        float a = arcStart;
        if (norm >= 0.0f)
        {
            a = arcStart + std::min(norm, 1.0f) * 1.5f * pi;
            if (a - arcStart > 0.001f)
            {
                g.setColour(p.accent.withAlpha(hot ? 1.0f : 0.85f));
                strokeArc(g, cx, cy, 22.5f, arcStart, a, 2.6f);
            }
        }

        const int destination = synthKnobDestination(id);
        if (destination >= 0)
            routeRings(cx, cy, a, destination);

        g.setColour(hot ? juce::Colours::white : juce::Colour(0xffdfe7f2));
        g.drawLine(juce::Line<float>(onCircle(cx, cy, 14.5f, a), onCircle(cx, cy, 20.5f, a)), 1.7f);

        // Value and label share this rectangle, so a hot knob shows its value in place of its
        // name.
        const juce::Rectangle<int> text(int(cx - 36), int(cy + 27), 72, 14);
        if (hot)
        {
            g.setColour(p.accent);
            g.setFont(panelFont(makeJuraSemiBoldFont, 10.0f));
            g.drawFittedText(valueText, text, juce::Justification::centred, 1, 0.7f);
        }
        else
        {
            g.setColour(juce::Colour(0xff8496ad));
            g.setFont(panelFont(makeSairaSemiBoldFont, 9.0f));
            g.drawFittedText(label, text, juce::Justification::centred, 1, 0.7f);
        }
    }

    void routeRings(float cx, float cy, float a, int destination)
    {
        // Up to three routes aimed at this knob get a ring, in route order, at radii 28, 31.4 and
        // 34.8. Further routes get neither ring nor handle here. The reach of each ring is
        // measured from a, the knob's own angle.
        int k = 0;
        const int active = activeSource();
        for (int i = 0; i < s.getNumModRoutes() && k < 3; ++i)
        {
            const auto& r = s.getModRoute(i);
            if (r.destination != destination)
                continue;
            const float radius = 28.0f + 3.4f * float(k++);
            float span = float(r.amount) * 1.5f * pi;
            if (destination == moddst::level)
                span *= 0.182f;
            float from, to, handle;
            // A bipolar route reaches both ways, so the sign of its amount does not show in the
            // arc, and the handle sits at the upper end. A one-way route runs from a to e: with
            // the knob straight up at 360 degrees and an amount of -0.5, e is 360 - 135 = 225, the
            // very start of the sweep.
            if (r.bipolar)
            {
                from = std::max(a - std::abs(span), arcStart);
                to = std::min(a + std::abs(span), arcEnd);
                handle = to;
            }
            else
            {
                const float e = juce::jlimit(arcStart, arcEnd, a + span);
                from = std::min(a, e);
                to = std::max(a, e);
                handle = e;
            }
            float width = 2.2f, alpha = 0.85f;
            // With no active source, disabled routes are the dim ones. Once a source is active its
            // routes stand out and the others fade, whether enabled or not.
            if (active < 0)
            {
                if (! r.enabled)
                    width = 1.2f, alpha = 0.18f;
            }
            else if (active == r.source)
                width = 3.0f, alpha = 1.0f;
            else
                width = 1.6f, alpha = 0.22f;
            const auto colour = synthSourceColour(r.source);
            g.setColour(colour.withAlpha(alpha));
            if (to > from)
                strokeArc(g, cx, cy, radius, from, to, width);
            if (r.bipolar)
            {
                const auto d = onCircle(cx, cy, radius, a);
                g.setColour(juce::Colours::white.withAlpha(juce::uint8(0xb2)));
                g.fillEllipse(d.x - 1.5f, d.y - 1.5f, 3.0f, 3.0f);
            }

            // The call must not deliver more than these 16 values. Each becomes a dot on the ring;
            // for a bipolar route 0..1 is first spread to -1..1, so 0.25 turns into -0.5 and lands
            // half a span on the far side of the knob's angle.
            double values[16];
            const int n = s.collectModSourceValues(r.source, values);
            for (int v = 0; v < n; ++v)
            {
                const double x = r.bipolar ? 2.0 * values[v] - 1.0 : values[v];
                const auto d = onCircle(cx, cy, radius, juce::jlimit(arcStart, arcEnd, float(x) * span + a));
                g.setColour(juce::Colours::white);
                g.fillEllipse(d.x - 2.0f, d.y - 2.0f, 4.0f, 4.0f);
                g.setColour(colour);
                g.drawEllipse(d.x - 2.6f, d.y - 2.6f, 5.2f, 5.2f, 1.0f);
            }

            const auto h = onCircle(cx, cy, radius, handle);
            const bool hot = p.routeDrag == i || p.mouse.getDistanceFrom(h) < 8.0f;
            const float hr = hot ? 5.5f : 4.5f;
            g.setColour(juce::Colour(0xff0d1322));
            g.fillEllipse(h.x - hr, h.y - hr, 2 * hr, 2 * hr);
            g.setColour(colour.withAlpha(hot ? 1.0f : alpha));
            g.drawEllipse(h.x - hr, h.y - hr, 2 * hr, 2 * hr, 1.6f);
            g.setColour(juce::Colours::white.withAlpha(hot ? 1.0f : 0.8f));
            g.fillEllipse(h.x - 1.5f, h.y - 1.5f, 3.0f, 3.0f);
            // Keeps the route's index, not the ring's number, because routes to other knobs are
            // skipped on the way and the two differ.
            p.routeHandles.push_back({ h.x, h.y, i, r.source });
        }
    }

    // The cards' fills, outlines, colour bars and titles depend on the layout alone, so the
    // panel keeps them in its backdrop image.
    static void paintCardBackdrops(juce::Graphics& g)
    {
        const juce::Colour green(0xff22c55e);
        // These rectangles must match the ones in paintAll, or the live contents would shift
        // against the cached image.
        drawPanelCard(g, "OSCILLATOR", 8, 44, 469, 264, green);
        drawPanelCard(g, "UNISON", 483, 44, 469, 264, green);
        drawPanelCard(g, "ENVELOPE", 8, 314, 469, 264, green);
        drawPanelCard(g, "FILTER", 483, 314, 469, 264, green);
        drawPanelCard(g, "MODULATION", 8, 584, 944, 150, juce::Colour(0xffa78bfa));
    }

    // The live part of a card's title row (the filter's switch); returns the content top.
    float cardFrame(const juce::String& title, float x, float y)
    {
        if (title == "FILTER")
        {
            // The switch is placed after the measured title, so it moves along if the title font
            // changes width.
            const float bx = x + 22 + panelCardTitleFont().getStringWidthFloat(title) + 10, by = y + 4.5f;
            const bool on = s.isFilterOn();
            g.setColour(juce::Colour(on ? 0xff22c55e : 0xff2d3a4f));
            g.fillRoundedRectangle(bx, by, 13, 13, 2.5f);
            g.setColour(juce::Colour(0xff475569));
            g.drawRoundedRectangle(bx, by, 13, 13, 2.5f, 1.0f);
            if (on)
            {
                juce::Path tick;
                tick.startNewSubPath(bx + 2.5f, by + 6.5f);
                tick.lineTo(bx + 5.2f, by + 10.0f);
                tick.lineTo(bx + 10.5f, by + 2.5f);
                g.setColour(juce::Colours::white);
                g.strokePath(tick, juce::PathStrokeType(1.5f));
            }
            // The hit area reaches 4 units past the drawn 13-unit box on every side, which makes
            // it 21 by 21.
            p.filterBox = juce::Rectangle<float>(bx, by, 13, 13).expanded(4.0f);
        }
        return y + 28.0f;
    }

    void cardOutline(float x, float y, float w, float c)
    {
        // c is the height of the content below the title row. A card with a 230-high content gets
        // an outline of 263, one less than its 264-high backdrop, and the modulation card's 116
        // gives 149 against 150. A changed content height therefore needs a changed backdrop.
        g.setColour(juce::Colour(0xff242f47));
        g.drawRoundedRectangle(x + 0.5f, y + 0.5f, std::max(w - 1, 0.0f), std::max(c + 33, 0.0f), 8.0f, 1.0f);
    }

    void card(const juce::String& title, float x, float y, float w, std::function<float(float)> content)
    {
        // The content is drawn before the outline because its return value sets the outline's
        // height.
        const float top = cardFrame(title, x, y);
        cardOutline(x, y, w, content(top));
    }

    void knobRow(float first, float step, int count, float rowTop)
    {
        for (int i = 0; i < count; ++i)
        {
            // Read afresh on each turn, since knob advances the count.
            const int id = p.knobCount;
            knob(first + step * float(i), rowTop, synthKnobLabel(id), synthKnobValueText(s, id), synthKnobNorm(s, id));
        }
    }

    // A card whose display box is 146 high with one evenly spaced row of knobs under it.
    float displayAndKnobs(float x, float top, float w, juce::Colour colour, int count, float maxStep,
                          void (SynthPanelPainter::*display)(juce::Rectangle<float>), bool graphArea)
    {
        const juce::Rectangle<float> box(x + 14, top, w - 28, 146);
        drawDisplayBox(g, box);
        (this->*display)(graphArea ? box.reduced(3.0f) : box);
        const float rowTop = top + 158;
        // Must be set before the row is drawn, because knob takes the colour of its value arc and
        // value text from p.accent.
        p.accent = colour;
        // Six oscillator knobs could have 449 / 6 = 74.8 units each, so their limit of 66 applies.
        // The first centre is then 8 + (469 - 330) / 2 = 77.5, which centres the row in the card.
        const float step = std::min((469.0f - 20.0f) / float(count), maxStep);
        knobRow(x + (469.0f - float(count - 1) * step) / 2, step, count, rowTop);
        return rowTop + 72 - top;
    }

    float oscillator(float x, float top, float w)
    {
        return displayAndKnobs(x, top, w, juce::Colour(0xff22c55e), 6, 66.0f, &SynthPanelPainter::waveform, false);
    }
    float unison(float x, float top, float w)
    {
        return displayAndKnobs(x, top, w, juce::Colour(0xff22d3ee), 4, 70.0f, &SynthPanelPainter::unisonDisplay, false);
    }
    float envelope(float x, float top, float w)
    {
        return displayAndKnobs(x, top, w, juce::Colour(0xfffbbf24), 5, 62.0f, &SynthPanelPainter::envelopeGraph, true);
    }

    float filter(float x, float top, float w)
    {
        // Thirty units shorter than the other displays, to fit the type selector below. The
        // selector ends at top + 116 + 12 + 20 = 148; with the gap of 8 the knobs could start at
        // 156, so the max further down puts them at 158, level with the rows of the other cards.
        const juce::Rectangle<float> box(x + 14, top, w - 28, std::max(146.0f - 30.0f, 44.0f));
        drawDisplayBox(g, box);
        filterDisplay(box.reduced(3.0f));
        const float sw = std::min(w - 20, 124.0f), sx = x + (w - sw) / 2, sy = box.getBottom() + 12;
        g.setColour(juce::Colour(0xff0a0f1a));
        g.fillRoundedRectangle(sx, sy, sw, 20, 6.0f);
        g.setColour(juce::Colour(0xff2c3750));
        g.drawRoundedRectangle(sx + 0.5f, sy + 0.5f, sw - 1, 19, 6.0f, 1.0f);
        g.setColour(juce::Colour(0xff8fa0b5));
        g.setFont(panelFont(makeJuraSemiBoldFont, 11.0f));
        g.drawText(juce::String::fromUTF8("\xe2\x97\x80"), juce::Rectangle<int>(int(sx), int(sy), 20, 20),
                   juce::Justification::centred, false);
        g.drawText(juce::String::fromUTF8("\xe2\x96\xb6"), juce::Rectangle<int>(int(sx + sw - 20), int(sy), 20, 20),
                   juce::Justification::centred, false);
        g.setColour(juce::Colour(0xffe2e8f0));
        g.setFont(panelFont(makeSairaSemiBoldFont, 11.0f));
        g.drawText(filterTypeName(s.getFilterType()), juce::Rectangle<int>(int(sx + 20), int(sy), int(sw - 40), 20),
                   juce::Justification::centred, false);
        // One box covers the whole selector: the two 20-wide ends and the name between them.
        p.filterTypeBox = { sx, sy, sw, 20 };

        const float rowTop = std::max(top + 158, sy + 20 + 8);
        p.accent = juce::Colour(0xff38bdf8);
        const float cx = x + 469.0f / 2;
        // Ids follow this list, not the screen: the first id sits second from the left and the
        // second at the far left.
        for (float kx : { cx - 31, cx - 93, cx + 31, cx + 93 })
        {
            const int id = p.knobCount;
            knob(kx, rowTop, synthKnobLabel(id), synthKnobValueText(s, id), synthKnobNorm(s, id));
        }
        return rowTop + 72 - top;
    }

    // The panel's smallest texts keep the UI scale's size on screen where their row has room.
    juce::Font smallFont(float size, float room) const { return smallPanelFont(makeSairaSemiBoldFont, size, p.view.scale, room); }

    void subHeading(const juce::String& text, float x)
    {
        g.setColour(juce::Colour(0xff5b6c84));
        const auto font = smallFont(8.0f, 14.0f);
        g.setFont(font);
        // The box grows with the font but stays centred on 619, so enlarged text is not clipped
        // and does not drift.
        const float h = std::max(10.0f, font.getHeight());
        g.drawText(text, juce::Rectangle<float>(x, 619 - h / 2, 160, h), juce::Justification::centredLeft, false);
    }

    float modulation()
    {
        subHeading("MACROS", 26);
        p.accent = juce::Colour(0xffec4899);
        for (int i = 0; i < 4; ++i)
        {
            // Ids carry on from the knobs of the cards painted earlier, so this row has to come
            // after them.
            const int id = p.knobCount;
            const float kx = 52.0f + 62.0f * float(i);
            knob(kx, 646, synthKnobLabel(id), synthKnobValueText(s, id), synthKnobNorm(s, id));
            const juce::Rectangle<float> grip(kx + 26, 698, 12, 12);
            p.macroGrips[i] = grip;
            // A macro's index is also its source number, which keeps its grip lit while that
            // source is dragged. The hover test reaches 3 units beyond the grip.
            const bool hot = grip.expanded(3.0f).contains(p.mouse) || p.sourceDrag == i;
            drawGrip(g, grip, hot, juce::Colour(0x59ec4899));
        }
        g.setColour(juce::Colour(0x14ffffff));
        g.fillRect(273.0f, 616.0f, 1.0f, 106.0f);
        pads();
        g.setColour(juce::Colour(0x14ffffff));
        g.fillRect(764.0f, 616.0f, 1.0f, 106.0f);
        subHeading("PORTA", 830);
        p.accent = juce::Colour(0xff8496ad);
        const int id = p.knobCount;
        knob(856, 646, synthKnobLabel(id), synthKnobValueText(s, id), synthKnobNorm(s, id));
        return 116.0f;
    }

    // The first three are handed to displayAndKnobs as member pointers, so their signatures have
    // to stay alike.
    void waveform(juce::Rectangle<float> box);
    void unisonDisplay(juce::Rectangle<float> box);
    void envelopeGraph(juce::Rectangle<float> graph);
    void filterDisplay(juce::Rectangle<float> graph);
    void pads();
    void pad(int index, juce::Rectangle<float> r, const juce::String& name, juce::Colour colour,
             const std::function<double(double)>& curve, const juce::String& text);
    void highlight();
    void cable();
    void tooltip();

    void paintAll()
    {
        // Starting from zero gives a knob the same id on every paint. The rows ask for 6 + 4 + 5 +
        // 4 + 4 + 1 = 24 knobs, exactly as many as there are centres, and swapping two cards would
        // tie their knobs to other parameters. Without the clear below, handles would pile up from
        // paint to paint.
        p.knobCount = 0;
        p.routeHandles.clear();
        drawTabStrip(g, 646, 9, 0, panelFont(makeSairaSemiBoldFont, 11.0f), p.tabRects);
        p.settingsRect = { 924, 10, 22, 22 };
        drawPanelSettingsButton(g, p.settingsRect, p.settingsRect.contains(p.mouse));
        card("OSCILLATOR", 8, 44, 469, [this](float top) { return oscillator(8, top, 469); });
        card("UNISON", 483, 44, 469, [this](float top) { return unison(483, top, 469); });
        card("ENVELOPE", 8, 314, 469, [this](float top) { return envelope(8, top, 469); });
        card("FILTER", 483, 314, 469, [this](float top) { return filter(483, top, 469); });
        cardFrame("MODULATION", 8, 584);
        cardOutline(8, 584, 944, modulation());

        g.setColour(juce::Colour(0xff54627a));
        g.setFont(smallFont(8.5f, 16.0f));
        g.drawText("Pitch bend: +/-" + juce::String(juce::roundToInt(s.getMemberBendRange()))
                       + "st  |  Drag knobs  |  Fully MPE compatible",
                   juce::Rectangle<float>(0, 738, 960, 18), juce::Justification::centred, false);
        // Painted last so that they lie over the cards, when this paint's knob centres and route
        // handles are already recorded.
        highlight();
        cable();
        tooltip();
    }
};

}  // namespace tq
