// The Design modal's LAYOUT tab (grid, note, point and playhead sliders, shading rows) and the
// OPTIONS tab's switches, drawn and pressed.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/design/RollDesignRows.h"

#include <cmath>

namespace tq
{

namespace
{
// An empty rectangle contains no point, so a control that was not drawn cannot be pressed.
bool inRect (const juce::Rectangle<float>& r, const RollPointer& p) { return r.contains (p.position); }
} // namespace

// Each row drawn here also leaves its rectangle in design.hits, which pressDesignLayoutTab tests,
// and in designControls. The row cursor r.y has to move past everything drawn, because
// drawDesignModal takes the tab's height from how far it travelled.
void PianoRollEditor::drawDesignLayoutTab (DesignRows& r)
{
    auto& hits = design.hits;
    auto& controls = hover.regions.designControls;
    const auto& settings = AppSettings::getInstance();
    const auto& theme = getTheme();
    const float s = r.s;

    drawDesignHeading (r, "LAYOUT");
    r.y += 18.0f * s;

    // Two equal columns with a gap of 12 units: at scale 1 and a width of 440, each is 214 wide
    // and the right one starts at 226.
    const float n = (r.w - 12.0f * s) / 2.0f, right = r.x + n + 12.0f * s;
    const float f = noteWidthFactor, tone = theme.gridTone;
    // The rectangle is stored under the enum's number, which the press handler casts back to the
    // enum, so array and enum must stay in step.
    const auto slider = [&] (RollDesignSlider which, float x, float y, const juce::String& label, float position,
                             const juce::String& value)
    {
        const auto hit = drawDesignSliderRow (r, x, y, n, label, position, value);
        hits.sliders[static_cast<size_t> (which)] = hit;
        controls.push_back (hit);
    };
    // The six sliders are placed from this fixed top, and r.y moves once for all three rows
    // afterwards.
    const float y0 = r.y;
    slider (RollDesignSlider::gridOpacity, r.x, y0, "Grid Opacity (" + theme.getCurrentSkin().name + ")", uiGridOp,
            designPercentText (uiGridOp));
    // Thickness grows with the square of the position, so the root undoes it: a factor of 0.515
    // gives 0.495 / 1.98 = 0.25 and a thumb at 0.5. The inner max keeps the root's argument from
    // going negative.
    slider (RollDesignSlider::noteThickness, right, y0, "Note Thickness",
            juce::jlimit (0.0f, 1.0f, std::sqrt (std::max (0.0f, (f - 0.02f) / 1.98f))),
            designNoteThicknessText (f, getRowHeight()));
    slider (RollDesignSlider::pointSize, r.x, y0 + 28.0f * s, "Point Size", pitchPointSize / 24.0f,
            designPointSizeText (pitchPointSize));
    slider (RollDesignSlider::playheadOpacity, right, y0 + 28.0f * s, "Playhead Opacity", playheadOpacity,
            designPercentText (playheadOpacity));
    // Maps thicknesses 1 to 5 onto 0 to 1, so 3 sits in the middle.
    slider (RollDesignSlider::playheadSize, r.x, y0 + 56.0f * s, "Playhead Size", (playheadThickness - 1.0f) / 4.0f,
            designPlayheadSizeText (playheadThickness));
    // Tone runs from -1 to 1, which puts a neutral 0 at the centre.
    slider (RollDesignSlider::gridTone, right, y0 + 56.0f * s, "Grid Tone", (tone + 1.0f) / 2.0f, designGridToneText (tone));
    r.y += 3.0f * 28.0f * s;

    // The row gets a bare pointer to the hit array, so the array needs an entry for each label. A
    // segment's index is also the value saved when it is pressed.
    drawDesignOptionRow (r, "Note Shading", { "Crisp", "Edges", "Outline", "Soft" }, settings.noteShading, hits.shading.data());
    drawDesignOptionRow (r, "MPE Notes", { "Bevel", "Crisp", "Soft" }, settings.bentNoteShading, hits.mpeShading.data());
    for (const auto& seg : hits.shading)
        controls.push_back (seg);
    for (const auto& seg : hits.mpeShading)
        controls.push_back (seg);

    const float depth = settings.noteShadingDepth;
    // Depth spans 0 to 2, so a depth of 1 shows as half way.
    const auto hit = drawDesignSliderRow (r, r.x, r.y, r.w, "Shading Depth", depth / 2.0f, designShadingDepthText (depth));
    hits.sliders[static_cast<size_t> (RollDesignSlider::shadingDepth)] = hit;
    controls.push_back (hit);
    r.y += 28.0f * s;
}

void PianoRollEditor::drawDesignOptionsTab (DesignRows& r)
{
    auto& hits = design.hits;
    const float s = r.s;
    drawDesignHeading (r, "OPTIONS");
    r.y += 18.0f * s;
    // The index ties each switch to its row: changing the order here changes which switch a hit on
    // that index stands for.
    hits.toggles[0] = drawDesignToggleRow (r, "Clean UI", "Hide labels & baselines", uiClean);
    hits.toggles[1] = drawDesignToggleRow (r, "Flat Background", "Uniform row colors", flatBackground);
    hits.toggles[2] = drawDesignToggleRow (r, "Realistic Keys", "White & black piano keyboard",
                                           AppSettings::getInstance().realisticPianoKeys);
    for (const auto& t : hits.toggles)
        hover.regions.designControls.push_back (t);
    r.y += 6.0f * s;
    drawCustomPlayheadSection (r);
}

// Works on the rectangles of the last paint and returns true once one takes the press.
// drawDesignModal empties them before each paint, so rows of a tab that is not showing cannot
// match.
bool PianoRollEditor::pressDesignLayoutTab (const RollPointer& p)
{
    auto& hits = design.hits;
    auto& settings = AppSettings::getInstance();
    auto& ps = panelSliders;
    for (int i = 0; i < 4; ++i)
        if (inRect (hits.shading[static_cast<size_t> (i)], p))
        {
            settings.set (&AppSettings::noteShading, juce::jlimit (0, 3, i));
            repaint();
            return true;
        }
    for (int i = 0; i < 3; ++i)
        if (inRect (hits.mpeShading[static_cast<size_t> (i)], p))
        {
            settings.set (&AppSettings::bentNoteShading, juce::jlimit (0, 2, i));
            repaint();
            return true;
        }
    for (int k = 0; k < static_cast<int> (hits.sliders.size()); ++k)
    {
        const auto& rect = hits.sliders[static_cast<size_t> (k)];
        if (! inRect (rect, p))
            continue;
        const auto which = static_cast<RollDesignSlider> (k);
        // The value jumps to the pressed spot. designSliderValue has to be the inverse of the
        // position formulas in drawDesignLayoutTab, or the thumb would not land under the pointer.
        const float v = designSliderValue (which, sliderFraction (rect, p.position.x));
        // Index and track are copied out because design.hits is rebuilt with each paint.
        ps.designSlider = k;
        ps.designSliderRect = rect;
        switch (which)
        {
            // Opacity is kept twice, live in uiGridOp and in the settings under the current skin's
            // name. This case and shading depth each raise a changed flag; the other sliders raise
            // none here.
            case RollDesignSlider::gridOpacity:
                uiGridOp = v;
                settings.setGridOpacity (getTheme().getCurrentSkin().name, v);
                ps.gridOpacityChanged = true;
                break;
            case RollDesignSlider::shadingDepth:
                settings.setNoteShadingDepth (v, false);
                ps.settingsSliderChanged = true;
                break;
            case RollDesignSlider::gridTone: getTheme().setGridTone (v); break;
            case RollDesignSlider::noteThickness: noteWidthFactor = v; break;
            case RollDesignSlider::pointSize: pitchPointSize = v; break;
            case RollDesignSlider::playheadOpacity: playheadOpacity = v; break;
            case RollDesignSlider::playheadSize: playheadThickness = v; break;
            default: break;
        }
        repaint();
        return true;
    }
    return false;
}

} // namespace tq
