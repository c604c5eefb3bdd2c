// The record-arm panel under the "REC ARMED" chip: what a take captures (notes, the per-note
// dimensions in MPE output, controller lanes) and chips that add and arm a new lane.

#include "pianoroll/recording/RollRecordingPanels.h"

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{

// A lane the panel offers to create. The name is used for the chip label only; a press names the
// new lane from the controller number instead.
struct Suggestion
{
    const char* name;
    // Either a MIDI controller number or one of the CCAutomationLane constants for pitch bend and
    // channel pressure, so it can be compared directly with a lane's cc.
    int controller;
};
constexpr Suggestion kSuggestions[] = { { "Mod Wheel", 1 }, { "Pitch Bend", CCAutomationLane::kPitchBend },
                                        { "Aftertouch", CCAutomationLane::kChannelPressure }, { "Expression", 11 },
                                        { "Breath", 2 }, { "Sustain", 64 } };

const juce::Colour kMuted (0xFF64748B);

// Maps a dimension row to the processor's atomic and returns a reference, so the caller can store
// into it. The numbers must stay in the order of the row names built in drawRecArmPanel: 0 pitch,
// 1 pressure, 2 slide, 3 pan.
std::atomic<bool>& processorFlagOf (TonquillAudioProcessor& p, int dimension)
{
    switch (dimension)
    {
        case 0: return p.recordPitch;
        case 1: return p.recordPressure;
        case 2: return p.recordSlide;
        default: return p.recordPan;
    }
}

} // namespace

// Builds the rows from the current arm state, lays them out, and records a hit rectangle for each
// control while painting it. pressRecArmPanel works from those rectangles, so what can be clicked
// is what the last paint showed.
void RollRecordingPanels::drawRecArmPanel (juce::Graphics& g)
{
    auto& R = *this;
    // Everything a press or hover test reads is emptied before the early return, so a closed panel
    // leaves no stale targets behind.
    R.recArmHits.clear();
    R.recArmRows.clear();
    R.recArmSuggestions.clear();
    R.recArmCloseBounds = {};
    roll.recArmPanelRect = {};
    roll.hover.regions.recArmRows.clear();
    const auto chip = roll.canvas.recArmPillRect;
    if (chip.isEmpty() || ! roll.recArmOpen)
        return;

    const float s = roll.uiScale();
    const auto accent = getTheme().getAccentColour();
    // Without a processor the mode falls back to 0, which shows the MPE rows.
    const int outputMode = roll.processor != nullptr ? roll.processor->midiOutputMode.load() : 0;

    // the rows
    auto& rows = R.recArmRows;
    rows.push_back ({ "Notes", recordNotes ? (outputMode == 0 ? "MPE" : "Pitch wheel") : "overdub - no notes", recordNotes, false,
                      true, false, RollRecArmHit::notes, 0 });
    // Hiding the dimension rows does not change their flags; they return with the same ticks once
    // notes are armed again in mode 0.
    if (outputMode == 0 && recordNotes)
    {
        const char* const names[] = { "Pitch bend", "Pressure", "Slide (CC74)", "Pan (CC10)" };
        // Pitch bend has its own member flag, while dimensions 1 to 3 live in roll.expr.recArmed.
        // The press handler makes the same split.
        for (int i = 0; i < 4; ++i)
            rows.push_back ({ names[i], {}, i == 0 ? recordPitchBend : roll.expr.recArmed[static_cast<size_t> (i)], true, true, false,
                              RollRecArmHit::expression, i });
    }
    rows.push_back ({ "CC LANES", {}, false, false, false, true, -1, 0 });
    for (const auto& lane : roll.ccLaneCache)
    {
        // Lanes at or below this base are listed but not clickable, so they get no hit rectangle
        // and cannot be armed from here.
        if (lane.cc <= CCAutomationLane::kHostParameterBase)
        {
            rows.push_back ({ lane.name.empty() ? juce::String ("Parameter") : juce::String (lane.name),
                              "not recordable - map it to a CC", false, false, false, false, -1, lane.id });
            continue;
        }
        // Looked up with find because operator[] would insert an entry for each lane merely by
        // painting it. A lane with no entry counts as not armed.
        const auto armed = roll.expr.ccLaneRecArmed.find (lane.id);
        rows.push_back ({ lane.name.empty() ? "CC " + juce::String (lane.cc) : juce::String (lane.name), {},
                          armed != roll.expr.ccLaneRecArmed.end() && armed->second, false, true, false, RollRecArmHit::lane,
                          lane.id });
    }
    if (roll.ccLaneCache.empty())
        rows.push_back ({ "No CC lanes yet", {}, false, false, false, false, -1, 0 });

    std::vector<Suggestion> chips;
    // A suggestion disappears as soon as a lane with the same controller exists, which keeps the
    // chips from adding a duplicate.
    for (const auto& sug : kSuggestions)
        if (std::none_of (roll.ccLaneCache.begin(), roll.ccLaneCache.end(), [&sug] (const CCAutomationLane& l) { return l.cc == sug.controller; }))
            chips.push_back (sug);
    // Two chips per row, rounded up: five chips give (5 + 1) / 2 = 3 rows, and none give 0.
    const int chipRows = (static_cast<int> (chips.size()) + 1) / 2;

    // placement
    const float w = 250.0f * s, rowH = 20.0f * s, titleH = 22.0f * s, margin = 12.0f * s;
    // At scale 1 with MPE notes armed and no lanes there are 7 rows and 6 chips: 140 + 22 + 12 +
    // (60 + 15) + 15 + 12 = 276. A new block drawn below must be added here too.
    const float h = static_cast<float> (rows.size()) * rowH + titleH + margin + (chips.empty() ? 0.0f : chipRows * rowH + 15.0f * s)
                    + 15.0f * s + margin;
    const float leftLimit = static_cast<float> (roll.keyboardWidth) + 4.0f;
    // Right-aligns the panel with the chip, but keeps it 4 pixels inside the roll and clear of the
    // keyboard. With a left limit of 64, a roll 1000 wide and scale 1, a chip ending at 900 gives
    // x = 650, and one ending at 1000 gives 746 instead of 750. In a very narrow roll the left
    // limit wins.
    const float x = leftLimit > chip.getRight() - w
                        ? leftLimit
                        : std::min (std::max (static_cast<float> (roll.getWidth()) - w - 4.0f, leftLimit), chip.getRight() - w);
    const juce::Rectangle<float> panel (x, chip.getBottom() + 6.0f, w, h);
    roll.recArmPanelRect = panel;
    const auto mouse = roll.settingsModals.mouse;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, panel.getY(), juce::Colour (0xF2060A12), 0.0f,
                                             panel.getBottom(), false));
    g.fillRect (panel);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRect (panel, 1.0f);

    g.setFont (makeJuraSemiBoldFont (12.0f));
    g.setColour (juce::Colours::white);
    const juce::Rectangle<float> title (x + margin, panel.getY() + 7.0f * s, w - 2.0f * margin - 16.0f * s, 15.0f * s);
    g.drawText ("Armed for recording", title.toNearestInt(), juce::Justification::centredLeft, true);
    // The click target is 14 units square, larger than the 8 unit cross drawn inside it.
    R.recArmCloseBounds = { panel.getRight() - margin - 14.0f * s, title.getCentreY() - 7.0f * s, 14.0f * s, 14.0f * s };
    {
        const auto c = R.recArmCloseBounds.reduced (3.0f * s);
        g.setColour (R.recArmCloseBounds.contains (mouse) ? juce::Colour (0xFFEF4444) : kMuted);
        g.drawLine (c.getX(), c.getY(), c.getRight(), c.getBottom(), 1.5f * s);
        g.drawLine (c.getRight(), c.getY(), c.getX(), c.getBottom(), 1.5f * s);
    }

    float y = panel.getY() + titleH + 6.0f * s;
    for (const auto& row : rows)
    {
        const juce::Rectangle<float> r (x, y, w, rowH);
        // Advanced before the header branch, since its continue would otherwise leave the next row
        // on top of the header.
        y += rowH;
        if (row.header)
        {
            g.setFont (makeJuraSemiBoldFont (9.0f));
            g.setColour (kMuted);
            g.drawText (row.label, juce::Rectangle<float> (x + margin, r.getY(), w - 2.0f * margin, rowH).toNearestInt(),
                        juce::Justification::centredLeft, true);
            continue;
        }
        const float boxX = x + margin + (row.indented ? 14.0f * s : 0.0f);
        const juce::Rectangle<float> box (boxX, r.getCentreY() - 6.0f * s, 12.0f * s, 12.0f * s);
        // Three box states: ticked when armed, faintly filled when it can be armed, and a dim
        // outline alone when the row cannot be clicked.
        if (row.clickable && row.armed)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.fillRoundedRectangle (box, 2.0f * s);
            g.setColour (accent);
            g.drawRoundedRectangle (box, 2.0f * s, 1.0f);
            juce::Path tick;
            tick.startNewSubPath (box.getX() + 2.5f * s, box.getCentreY());
            tick.lineTo (box.getX() + 5.0f * s, box.getBottom() - 3.0f * s);
            tick.lineTo (box.getRight() - 2.5f * s, box.getY() + 3.0f * s);
            g.strokePath (tick, juce::PathStrokeType (1.5f * s));
        }
        else if (row.clickable)
        {
            // The uint8 cast selects the 0 to 255 alpha overload, so 20 means about 8 percent
            // opacity.
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (20)));
            g.fillRoundedRectangle (box, 2.0f * s);
            g.setColour (kMuted);
            g.drawRoundedRectangle (box, 2.0f * s, 1.0f);
        }
        else
        {
            g.setColour (juce::Colour (0xFF3D4757));
            g.drawRoundedRectangle (box, 2.0f * s, 1.0f);
        }
        g.setFont (makeJuraMediumFont (11.0f));
        g.setColour (! row.clickable ? juce::Colour (0xFF6B7686) : row.armed ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        const float labelX = box.getRight() + 7.0f * s;
        g.drawText (row.label, juce::Rectangle<float> (labelX, r.getY(), x + w - margin - labelX, rowH).toNearestInt(),
                    juce::Justification::centredLeft, true);
        if (row.subLabel.isNotEmpty())
        {
            g.setFont (makeJuraMediumFont (9.0f));
            g.setColour (kMuted);
            // Shares the label's rectangle but is right-aligned, so the two texts sit at opposite
            // ends of the row.
            g.drawText (row.subLabel, juce::Rectangle<float> (labelX, r.getY(), x + w - margin - labelX, rowH).toNearestInt(),
                        juce::Justification::centredRight, true);
        }
        if (row.clickable)
        {
            // Inset 6 units on both sides of the 250 unit panel, hence 238.
            const juce::Rectangle<float> hit (x + 6.0f * s, r.getY(), 238.0f * s, rowH);
            // The row's kind tells the press handler how to read the id: a dimension for
            // expression rows, a lane id for lane rows.
            R.recArmHits.push_back ({ hit, row.kind, row.id, true });
            roll.hover.regions.recArmRows.push_back (hit);
        }
    }

    if (! chips.empty())
    {
        g.setFont (makeJuraSemiBoldFont (9.0f));
        g.setColour (kMuted);
        g.drawText ("ADD + ARM A LANE", juce::Rectangle<float> (x + margin, y, w - 2.0f * margin, 15.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
        y += 15.0f * s;
        // The panel width less two margins and a 6 unit gap, halved: (250 - 24 - 6) / 2 = 110 at
        // scale 1.
        const float chipW = (w - 24.0f * s - 6.0f * s) / 2.0f;
        for (size_t i = 0; i < chips.size(); ++i)
        {
            // Fills left to right, then down: chip 3 lands in the right column of the second row.
            const juce::Rectangle<float> c (x + margin + (i % 2 == 0 ? 0.0f : chipW + 6.0f * s),
                                            y + static_cast<float> (i / 2) * rowH, chipW, rowH - 3.0f * s);
            g.setColour (juce::Colour (0x14FFFFFF));
            g.fillRoundedRectangle (c, 3.0f * s);
            g.setColour (juce::Colour (0xFF475569));
            g.drawRoundedRectangle (c, 3.0f * s, 1.0f);
            const auto label = juce::String ("+ ") + chips[i].name;
            g.setFont (makeJuraMediumFont (10.0f));
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (230)));
            g.drawText (label, c.toNearestInt(), juce::Justification::centred, true);
            R.recArmSuggestions.add (label);
            // For a suggestion the id carries the controller number, because no lane exists yet.
            R.recArmHits.push_back ({ c, RollRecArmHit::suggestion, chips[i].controller, true });
            roll.hover.regions.recArmRows.push_back (c);
        }
        y += static_cast<float> (chipRows) * rowH;
    }
    g.setFont (makeJuraMediumFont (9.0f));
    g.setColour (kMuted);
    g.drawText ("Right-click the chip: capture + reduction settings",
                juce::Rectangle<float> (x + margin, y, w - 2.0f * margin, 15.0f * s).toNearestInt(), juce::Justification::centredLeft,
                true);
}

// Returns true when the press was used up. The panel is tested before the chip, and a press
// outside both returns false and leaves the panel open.
bool RollRecordingPanels::pressRecArmPanel (const RollPointer& p)
{
    const auto at = p.position;
    auto& R = *this;
    if (roll.recArmOpen && ! roll.recArmPanelRect.isEmpty() && roll.recArmPanelRect.contains (at))
    {
        if (R.recArmCloseBounds.contains (at))
        {
            roll.recArmOpen = false;
            roll.repaint();
            return true;
        }
        const auto hit = std::find_if (R.recArmHits.begin(), R.recArmHits.end(),
                                       [at] (const RollRecArmHit& h) { return h.clickable && h.rect.contains (at); });
        // A press on a header, a disabled row or blank space is still consumed, so it does not
        // fall through to the roll beneath the panel.
        if (hit == R.recArmHits.end())
        {
            roll.repaint();
            return true;
        }
        switch (hit->kind)
        {
            case RollRecArmHit::notes:
                recordNotes = ! recordNotes;
                // The member drives the drawing and the atomic passes the choice to the processor,
                // so both must change together.
                if (roll.processor != nullptr)
                    roll.processor->noteRecordingArmed.store (recordNotes);
                break;
            case RollRecArmHit::expression:
            {
                // The clamp keeps the array index within 1 to 3; id 0 never reaches it.
                bool& flag = hit->id == 0 ? recordPitchBend : roll.expr.recArmed[static_cast<size_t> (juce::jlimit (1, 3, hit->id))];
                flag = ! flag;
                if (roll.processor != nullptr)
                    processorFlagOf (*roll.processor, hit->id).store (flag);
                break;
            }
            case RollRecArmHit::lane:
                if (hit->id >= 0)
                {
                    // operator[] creates a missing entry as false, so the first press on a lane
                    // arms it.
                    auto& flag = roll.expr.ccLaneRecArmed[hit->id];
                    flag = ! flag;
                }
                break;
            case RollRecArmHit::suggestion:
            {
                const int controller = hit->id;
                const std::string name = controller == CCAutomationLane::kPitchBend        ? "Pitch Bend"
                                         : controller == CCAutomationLane::kChannelPressure ? "Aftertouch"
                                                                                            : ccControllerName (controller);
                // The returned id keys both the arm map and the lane selection below, so the lane
                // has to be added first.
                const int laneId = roll.sequence->addCCLane (controller, name);
                // Refreshed before the repaint so the next paint lists the new lane and drops its
                // chip.
                roll.refreshCCLaneCache();
                roll.expr.ccLaneRecArmed[laneId] = true;
                roll.expressionLaneTab = kExpressionController;
                roll.expressionCcLaneId = laneId;
                // The opening animation starts only if the expression panel was closed; an open
                // one just switches to the new lane.
                if (! roll.expressionPanelOpen)
                {
                    roll.expressionPanelOpen = true;
                    roll.beginExpressionPanelAnimation();
                }
                break;
            }
            default: break;
        }
        roll.repaint();
        return true;
    }
    if (! roll.canvas.recArmPillRect.isEmpty() && roll.canvas.recArmPillRect.contains (at))
    {
        // A right press opens the recording settings and leaves the arm panel as it was; other
        // presses toggle the panel.
        if (p.modifiers.isRightButtonDown())
            roll.showMpeRecordModal();
        else
            roll.recArmOpen = ! roll.recArmOpen;
        roll.repaint();
        return true;
    }
    return false;
}

} // namespace tq
