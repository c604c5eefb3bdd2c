// The Link panel: placement and drawing, presses of the panel and of the synth swap
// confirmation, the own rename, the hint and the timer's exchange with the link source.

#include "pianoroll/link/RollLinkPanel.h"

#include "app/ExactBlend.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/states/RollFeatureIndex.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace tq
{

namespace
{
// The name in the own row is measured with the same kerned font it is drawn with, so the badge
// after it lines up with the end of the text.
juce::Font kerned (juce::Font f)
{
    return f.withExtraKerningFactor (0.01f);
}

void text (juce::Graphics& g, const juce::String& t, juce::Colour c, const juce::Font& f, juce::Rectangle<float> r,
           juce::Justification j)
{
    g.setColour (c);
    g.setFont (f);
    g.drawText (t, r, j, true);
}

// An eye on a 24-unit grid scaled into the box; closed: a lid with four lashes.
void drawEye (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, bool open)
{
    // One grid unit in pixels, taken from the shorter side so the eye is never stretched. A box 18
    // wide and high gives 0.75, and the stroke below then comes to 1.6 * 0.75 * 1.2 = 1.44 px.
    const float u = std::min (box.getWidth(), box.getHeight()) / 24.0f;
    const auto at = [&] (float x, float y) { return juce::Point<float> (box.getX() + x * u, box.getY() + y * u); };
    juce::Path p;
    if (open)
    {
        p.startNewSubPath (at (2, 12));
        p.quadraticTo (at (12, 3), at (22, 12));
        p.quadraticTo (at (12, 21), at (2, 12));
        p.closeSubPath();
        p.addEllipse (box.getX() + 9.0f * u, box.getY() + 9.0f * u, 6.0f * u, 6.0f * u);
    }
    else
    {
        p.startNewSubPath (at (2, 10));
        p.quadraticTo (at (12, 18), at (22, 10));
        for (const float x : { 6.0f, 10.0f, 14.0f, 18.0f })
        {
            p.startNewSubPath (at (x, 13.5f));
            // A lash leans away from the centre of the lid by a fifth of its distance from x = 12:
            // the one at 6 ends at 4.8, the one at 18 ends at 19.2.
            p.lineTo (at (x + (x - 12.0f) * 0.2f, 17.0f));
        }
    }
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (1.6f * u * 1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Points into the peer note it is given, so the result is valid only while that note stays in
// place.
const NoteData* noteOf (const LinkPeerNote& n) { return &n.note; }
}  // namespace

// Fits the notes into the box in two passes: the first finds the time and pitch range, the second
// draws plain notes as bars and notes with pitch points as sampled curves. The peer thumbnails and
// the drag card share it. An empty list must leave first, since the range starts from the front
// note.
void drawLinkNoteMiniature (juce::Graphics& g, const NoteList& notes, juce::Rectangle<float> box, juce::Colour colour, float minStroke)
{
    if (notes.empty())
        return;
    double t0 = notes.front().start, t1 = notes.front().getEnd(), lo = notes.front().nn, hi = notes.front().nn;
    for (const auto& n : notes)
    {
        t0 = std::min (t0, n.start);
        t1 = std::max (t1, n.getEnd());
        lo = std::min (lo, static_cast<double> (n.nn));
        hi = std::max (hi, static_cast<double> (n.nn));
        // Pitch points widen the range too, otherwise a bend above the highest note or below the
        // lowest would run out of the box.
        for (const auto& pt : n.PP)
        {
            lo = std::min (lo, n.nn + pt.p);
            hi = std::max (hi, n.nn + pt.p);
        }
    }
    // The floor keeps the division in xOf finite when all notes together have no length.
    const double span = std::max (t1 - t0, 1.0e-6);
    // One row more than the pitch distance, because yOf gives the top of a row and the lowest note
    // still needs its own row below that. Notes at 60 and 64 give 5 rows. A single pitch gives 2,
    // so in a box 28 high its row is 14 high and the bar 11.2.
    const double rows = std::max (hi - lo, 1.0) + 1.0;
    const float rowH = box.getHeight() / static_cast<float> (rows);
    const auto xOf = [&] (double t) { return box.getX() + static_cast<float> ((t - t0) / span) * box.getWidth(); };
    const auto yOf = [&] (double p) { return box.getY() + static_cast<float> ((hi - p) / rows) * box.getHeight(); };
    g.setColour (colour);
    for (const auto& n : notes)
    {
        const float x = xOf (n.start), w = std::max (1.0f, xOf (n.getEnd()) - x);
        if (n.PP.empty())
        {
            g.fillRect (x, yOf (n.nn), w, std::max (1.0f, rowH * 0.8f));
            continue;
        }
        // About one sample per two pixels, at least eight: a note 68 px wide gets 34 segments, and
        // one of 4 px still gets 8, so its bend stays visible.
        const int segments = std::max (8, static_cast<int> (w / 2.0f));
        juce::Path line;
        for (int i = 0; i <= segments; ++i)
        {
            const double f = static_cast<double> (i) / segments;
            // The phase runs from 0 to 1 over the note. Adding 0.4 of a row puts the curve on the
            // middle line of where a plain bar, 0.8 of a row high, would lie.
            const juce::Point<float> q (x + static_cast<float> (f) * w, yOf (n.nn + n.getPitchOffsetAtPhase (f)) + rowH * 0.4f);
            i == 0 ? line.startNewSubPath (q) : line.lineTo (q);
        }
        g.strokePath (line, juce::PathStrokeType (std::max (minStroke, rowH * 0.5f)));
    }
}

// ---- install ---------------------------------------------------------------------------------

RollLinkPanel::RollLinkPanel (PianoRollEditor& r) : roll (r) { rememberRollFeature (roll, RollFeatureKind::linkPanel, this); }

RollLinkPanel::~RollLinkPanel()
{
    // of() hands out the bare pointer kept in the feature index, so the entry has to go before the
    // panel does.
    forgetRollFeature (roll, RollFeatureKind::linkPanel, this);
}

RollLinkPanel* RollLinkPanel::of (const PianoRollEditor& roll)
{
    // The cast has no runtime check. It holds because the constructor registers a RollLinkPanel
    // under this same kind, and no other type may be stored under it.
    return static_cast<RollLinkPanel*> (findRollFeature (roll, RollFeatureKind::linkPanel));
}

// Wires a new panel into the roll. The shared pointer copied into the paint, drag, rename and
// timer hooks is what owns the panel, as nothing else here holds it once this function returns.
void RollLinkPanel::installInto (PianoRollEditor& roll)
{
    auto panel = std::make_shared<RollLinkPanel> (roll);
    auto* raw = panel.get();  // every hook below keeps the panel alive through `panel`
    roll.paintSlots.fill (PaintSlot::linkPanel, [panel] (juce::Graphics& g) { panel->drawLinkPanel (g); });
    roll.paintSlots.fill (PaintSlot::linkedGhostNotes, [panel] (juce::Graphics& g) { panel->drawLinkedGhostNotes (g); });
    roll.paintSlots.fill (PaintSlot::linkDragPreview, [panel] (juce::Graphics& g) { panel->drawLinkDragPreview (g); });
    // A bare pointer without ownership: it is good only as long as one of the hooks that capture
    // `panel` is still in place.
    roll.releaseSeams.linkMerge = raw;
    // Captures the roll alone. This callback is stored in the panel itself, so capturing `panel`
    // here would make the panel own itself and never be destroyed.
    raw->onHostedEditorClose = [&roll]
    {
        if (roll.onCloseHostedEditor)
            roll.onCloseHostedEditor();
    };
    roll.panelDrags.serve (RollPanelDrag::linkDragPreview, [panel] (const RollPointer& p)
                           { return panel->dragTo (p.position) ? RollDragResult::done : RollDragResult::pass; });
    roll.commitInstanceRename = [panel] (const juce::String& t) { panel->commitInstanceRename (t); };
    roll.countOtherInstances = [&roll]
    { return roll.processor != nullptr ? InstanceLinkRegistry::getInstance().countOthers (roll.processor) : 0; };
    // Run right before the ghost phase: the own notes are outlined in the source's colour.
    roll.linkedPeerNumber = [&roll]
    {
        // Cleared before anything else, so each early return of 0 also leaves a fully transparent
        // tint instead of the colour of a former source.
        roll.linkTint = juce::Colour (0x00000000);
        auto* source = roll.processor != nullptr ? roll.processor->getLinkNotesSource() : nullptr;
        if (source == nullptr)
            return 0;
        const auto peers = InstanceLinkRegistry::getInstance().getPeers (roll.processor);
        for (size_t i = 0; i < peers.size(); ++i)
            if (peers[i].instance == source)
            {
                roll.linkTint = juce::Colour (peers[i].colour);
                // The number is the source's place in the peer list counted from 1, with 0 kept
                // for "no source". The list includes the own instance, so a source at index 2
                // gives 3 even when one of the entries before it is the own one.
                return static_cast<int> (i) + 1;
            }
        return 0;
    };
    roll.status.linkSwapActive = [&roll] { return roll.processor != nullptr && roll.processor->getLinkNotesSource() != nullptr; };
    roll.timerHooks.linkSwapStep = [panel] { panel->linkSwapStep(); };
}

// Gives null outside the plugin build, which is how the panel switches itself off: drawing,
// presses, rename and the timer step all test this result first. drawPeerRow does not test it
// again and relies on drawLinkPanel having done so.
TonquillAudioProcessor* RollLinkPanel::processor() const
{
    return roll.isPluginBuild() ? roll.processor : nullptr;
}

// ---- view set --------------------------------------------------------------------------------

void RollLinkPanel::refreshLinkPeersCache()
{
    // Asks the registry for the hidden set on the first call and after that only when the number
    // of other instances differs from the last one seen, so it is cheap enough to run on each
    // paint.
    auto* p = processor();
    if (p == nullptr)
        return;
    auto& registry = InstanceLinkRegistry::getInstance();
    const int others = registry.countOthers (p);
    if (viewSynced && others == othersCount)
        return;
    viewSynced = true;
    othersCount = others;
    hiddenPeers = registry.syncViewState (p);
}

void RollLinkPanel::toggleHidden (LinkInstance who)
{
    // Brings the set up to date before it is edited. If the sync came after the edit, it could
    // replace hiddenPeers and drop the toggle.
    refreshLinkPeersCache();
    // erase returns how many entries it removed, so 0 means the instance was visible and is now
    // hidden. With A hidden, toggling A leaves the set empty, while toggling B leaves A and B
    // hidden.
    if (hiddenPeers.erase (who) == 0)
        hiddenPeers.insert (who);
    InstanceLinkRegistry::getInstance().storeHiddenPeers (processor(), hiddenPeers);
    roll.repaint();
}

// Puts a message at full strength into the timer state, from which drawLinkPanel paints the strip
// under the panel. A new message replaces the one before it.
void RollLinkPanel::showHint (const juce::String& t)
{
    roll.timerState.linkNotice = t;
    roll.timerState.linkNoticeLevel = 1.0f;
    // A timer that already runs keeps its interval; only a stopped one is started, at 33 ms.
    if (! roll.isTimerRunning())
        roll.startTimer (33);
    roll.repaint();
}

// ---- drawing ---------------------------------------------------------------------------------

juce::Rectangle<float> RollLinkPanel::panelBoundsFor (const PianoRollEditor& roll, int instances, juce::Point<float> offset)
{
    const float s = roll.uiScale();
    // The count includes the own instance. The first peer row starts 80 px down and each takes 60,
    // so three instances give 96 + 120 = 216: the second peer row ends at 196 and 20 px stay free
    // below it. Alone, the fixed 136 leaves space for the "no other instances" text.
    const float h = instances >= 2 ? 96.0f + 60.0f * static_cast<float> (instances - 1) : 136.0f;
    const float top = roll.getRollContentArea().getY();
    const float maxX = static_cast<float> (roll.getSidePanelArea().getRight()) - 300.0f;
    // The resting place is near the right edge, shifted by the dragged offset and then held inside
    // the roll. jlimit needs its lower bound not above its upper one, so the inner max covers a
    // window narrower than the panel. The vertical line below does the same for a low window.
    const float x = juce::jlimit (0.0f, std::max (0.0f, maxX), static_cast<float> (roll.getWidth()) - 316.0f - 52.0f * s + offset.x);
    const float y = juce::jlimit (top, std::max (static_cast<float> (roll.getHeight()) - h, top), top + 8.0f + offset.y);
    return { x, y, 300.0f, h };
}

void RollLinkPanel::drawLinkPanel (juce::Graphics& g)
{
    auto* p = processor();
    // The hit areas are emptied before the processor test and rebuilt by each paint, so pressPanel
    // works on the rows as last drawn and finds none once the panel has no processor.
    rowButtons.clear();
    selfEyeBounds = {};
    auto& regions = roll.hover.regions;
    regions.linkInstanceButtons.clear();
    regions.linkInstanceBoxes.clear();
    if (p == nullptr)
        return;
    auto& registry = InstanceLinkRegistry::getInstance();
    refreshLinkPeersCache();
    const auto peers = registry.getPeers (p);
    const auto panel = panelBoundsFor (roll, static_cast<int> (peers.size()), panelOffset);
    roll.linkPanelRect = panel;
    const float x = panel.getX(), y = panel.getY();
    const auto accent = getTheme().getAccentColour();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf2141418), x, y, juce::Colour (0xf20a0a0e), x, panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (panel.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (x + 4.0f, y, 292.0f, 1.0f);
    text (g, "Tonquill Link", juce::Colours::white, kerned (makeJuraSemiBoldFont (15.0f)), { x + 16.0f, y + 12.0f, 230.0f, 22.0f },
          juce::Justification::centredLeft);
    closeBounds = { x + 262.0f, y + 12.0f, 24.0f, 22.0f };
    regions.linkHeaderButton = closeBounds;
    text (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x95")), juce::Colour (0xff64748b), kerned (makeJuraSemiBoldFont (14.0f)),
          closeBounds, juce::Justification::centred);

    // own row
    const LinkPeerInfo* self = nullptr;
    // The own entry may be absent from the list. self then stays null, and the row falls back to a
    // fixed colour, an empty name and a count of 0.
    for (const auto& peer : peers)
        if (peer.isSelf)
            self = &peer;
    selfRowBounds = { x + 10.0f, y + 44.0f, 280.0f, 32.0f };
    regions.linkNameBox = selfRowBounds;
    const bool linked = p->getLinkNotesSource() != nullptr;
    const auto ownColour = juce::Colour (self != nullptr ? self->colour : 0xff6366f1);
    g.setColour (accent.withAlpha (0.08f));
    g.fillRoundedRectangle (selfRowBounds, 4.0f);
    // The strong outline marks whose notes are being edited. While linked, drawPeerRow gives it to
    // the source's row, so the own row gets the thin, pale one.
    g.setColour (accent.withAlpha (linked ? 0.2f : 0.7f));
    g.drawRoundedRectangle (selfRowBounds, 4.0f, linked ? 0.5f : 1.5f);
    float cx = selfRowBounds.getX() + 10.0f;
    // The own eye exists only while linked, because only then are the own saved notes drawn as
    // ghosts that could be hidden. Otherwise selfEyeBounds stays empty and pressPanel skips it.
    // The dot and the name move 18 px right to make space.
    if (linked)
    {
        selfEyeBounds = { selfRowBounds.getX() + 6.0f, selfRowBounds.getY() + 4.0f, 18.0f, 18.0f };
        const bool hidden = hiddenPeers.count (p) != 0;
        drawEye (g, selfEyeBounds, hidden ? juce::Colour (0xff475569) : ownColour, ! hidden);
        cx += 18.0f;
    }
    g.setColour (ownColour);
    g.fillEllipse (cx, selfRowBounds.getY() + 12.0f, 8.0f, 8.0f);
    const auto name = self != nullptr ? self->name : juce::String();
    regions.linkInstanceName = name;
    const auto nameFont = kerned (makeJuraSemiBoldFont (12.0f));
    text (g, name, juce::Colours::white, nameFont, { cx + 14.0f, selfRowBounds.getY() + 4.0f, 200.0f, 16.0f }, juce::Justification::centredLeft);
    // The badge follows the end of the name, capped at the 200 px the name is drawn in. A name 80
    // px wide puts it at cx + 100; a longer one that gets cut off puts it at cx + 220 at most.
    const float badgeX = cx + 14.0f + std::min (200.0f, nameFont.getStringWidthFloat (name)) + 6.0f;
    const juce::Rectangle<float> badge (badgeX, selfRowBounds.getY() + 5.0f, 30.0f, 14.0f);
    g.setColour (accent.withAlpha (0.25f));
    g.fillRoundedRectangle (badge, 3.0f);
    text (g, "YOU", accent, kerned (makeJuraSemiBoldFont (8.0f)), badge, juce::Justification::centred);
    text (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x8e")), juce::Colour (0xff64748b), kerned (makeJuraMediumFont (11.0f)),
          { selfRowBounds.getRight() - 24.0f, selfRowBounds.getY() + 8.0f, 18.0f, 16.0f }, juce::Justification::centred);
    text (g, juce::String (self != nullptr ? self->noteCount : 0) + " notes", juce::Colour (0xff94a3b8), kerned (makeJuraMediumFont (9.0f)),
          { selfRowBounds.getRight() - 26.0f - 44.0f, selfRowBounds.getY() + 8.0f, 44.0f, 16.0f }, juce::Justification::centredRight);

    if (peers.size() <= 1)
        text (g, "No other instances open.", juce::Colour (0xff94a3b8), kerned (makeJuraMediumFont (12.0f)),
              { x + 16.0f, y + 84.0f, 268.0f, 40.0f }, juce::Justification::centredLeft);

    // Counts the rows drawn and not the list position, so skipping the own entry leaves no gap
    // wherever it stands in the list.
    int k = 0;
    for (const auto& peer : peers)
    {
        if (peer.isSelf)
            continue;
        drawPeerRow (g, peer, { x + 10.0f, y + 80.0f + 60.0f * static_cast<float> (k), 280.0f, 56.0f }, accent.getARGB());
        ++k;
    }

    // The strip lies below the panel and shows only when there are other instances. The level
    // scales its opacity: at 0.5 the background alpha is 112 instead of 224, and the clamp keeps
    // the cast to eight bits in range.
    const auto& ts = roll.timerState;
    if (ts.linkNoticeLevel > 0.0f && ts.linkNotice.isNotEmpty() && peers.size() > 1)
    {
        const float a = ts.linkNoticeLevel;
        const juce::Rectangle<float> strip (x + 12.0f, panel.getBottom() + 4.0f, 276.0f, 26.0f);
        g.setColour (juce::Colour (static_cast<juce::uint8> (0x18), static_cast<juce::uint8> (0x18), static_cast<juce::uint8> (0x18), static_cast<juce::uint8> (std::min (255.0f, 224.0f * std::min (a, 1.0f)))));
        g.fillRoundedRectangle (strip, 4.0f);
        g.setColour (juce::Colour (0xffef4444).withAlpha (a * 0.5f));
        g.drawRoundedRectangle (strip, 4.0f, 0.5f);
        text (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x9a\xa0 ")) + ts.linkNotice, juce::Colour (0xfffca5a5).withAlpha (a),
              kerned (makeJuraSemiBoldFont (10.0f)), { x + 20.0f, strip.getY(), 260.0f, 26.0f }, juce::Justification::centredLeft);
    }
}

// Paints one peer and, from the same numbers, records the rectangles that pressPanel tests later,
// so a change of layout here moves the press areas with it. Source of the notes and partner of the
// synth are separate states, and one row can show both as active.
void RollLinkPanel::drawPeerRow (juce::Graphics& g, const LinkPeerInfo& peer, juce::Rectangle<float> row, Argb accentArgb)
{
    auto* p = processor();
    const auto accent = juce::Colour (accentArgb);
    const auto colour = juce::Colour (peer.colour);
    const bool hidden = hiddenPeers.count (peer.instance) != 0;
    const bool isSource = p->getLinkNotesSource() == peer.instance;
    const bool isPartner = p->getLinkSynthPartner() == peer.instance;
    g.setColour (juce::Colour (0x0affffff));
    g.fillRoundedRectangle (row, 4.0f);
    g.setColour (isSource ? accent.withAlpha (0.7f) : juce::Colour (0x08ffffff));
    g.drawRoundedRectangle (row, 4.0f, isSource ? 1.5f : 0.5f);
    drawEye (g, { row.getX() + 6.0f, row.getY() + 8.0f, 16.0f, 16.0f }, hidden ? juce::Colour (0xff475569) : colour, ! hidden);
    g.setColour (colour.withMultipliedAlpha (hidden ? 0.3f : 1.0f));
    g.fillEllipse (row.getX() + 32.0f, row.getY() + 10.0f, 8.0f, 8.0f);
    text (g, peer.name, hidden ? juce::Colour (0xff64748b) : juce::Colours::white, kerned (makeJuraSemiBoldFont (12.0f)),
          { row.getX() + 46.0f, row.getY() + 6.0f, 150.0f, 16.0f }, juce::Justification::centredLeft);
    text (g, juce::String (peer.noteCount) + " notes", juce::Colour (0xff94a3b8), kerned (makeJuraMediumFont (10.0f)),
          { row.getX() + 46.0f, row.getY() + 22.0f, 80.0f, 12.0f }, juce::Justification::centredLeft);

    // Name and colour are copied along with the rectangles, so starting a drag from this row can
    // fill the drag card without looking the peer up again.
    RowButtons rb;
    rb.instance = peer.instance;
    rb.name = peer.name;
    rb.colour = peer.colour;
    rb.row = row;
    rb.midi = { row.getX() + 46.0f, row.getY() + 36.0f, 52.0f, 18.0f };
    rb.synth = { row.getX() + 104.0f, row.getY() + 36.0f, 58.0f, 18.0f };
    rb.thumbnail = { row.getX() + 200.0f, row.getY() + 6.0f, 68.0f, 28.0f };
    const auto button = [&] (juce::Rectangle<float> b, const juce::String& label, bool active)
    {
        g.setColour (active ? colour.withAlpha (0.25f) : juce::Colour (0x15ffffff));
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (active ? colour.withAlpha (0.5f) : juce::Colour (0x18ffffff));
        g.drawRoundedRectangle (b, 3.0f, 0.5f);
        text (g, label, active ? juce::Colours::white : juce::Colour (0xffb0bec5), kerned (makeJuraSemiBoldFont (9.0f)), b,
              juce::Justification::centred);
    };
    button (rb.midi, juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaa MIDI")), isSource);
    button (rb.synth, juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xab SYNTH")), isPartner);
    g.setColour (juce::Colour (0xff0a0a0e));
    g.fillRoundedRectangle (rb.thumbnail, 3.0f);
    g.setColour (juce::Colour (0x10ffffff));
    g.drawRoundedRectangle (rb.thumbnail, 3.0f, 0.5f);
    drawThumbnail (g, peer.instance, rb.thumbnail, colour, hidden);

    auto& regions = roll.hover.regions;
    regions.linkInstanceButtons.push_back ({ row.getX() + 20.0f, row.getY() + 20.0f, 20.0f, 16.0f });
    regions.linkInstanceBoxes.push_back (rb.thumbnail.withHeight (44.0f));
    rowButtons.push_back (rb);
}

void RollLinkPanel::drawThumbnail (juce::Graphics& g, LinkInstance who, juce::Rectangle<float> box, juce::Colour colour, bool hidden)
{
    // The empty set passed as hidden peers asks for the notes of all of them, so a hidden peer
    // keeps its thumbnail, only fainter. The notes are then picked by instance, as names need not
    // be unique.
    NoteList notes;
    for (const auto& n : InstanceLinkRegistry::getInstance().getPeerNotes (processor(), {}))
        if (n.instance == who)
            notes.push_back (n.note);
    // The clip keeps thick strokes from spilling out of the thumbnail, and the saved state lifts
    // it again on return so the next row is not cut.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (box.getSmallestIntegerContainer());
    drawLinkNoteMiniature (g, notes, box, colour.withAlpha (hidden ? 0.25f : 0.7f), 1.2f);
}

void RollLinkPanel::drawLinkDragPreview (juce::Graphics& g)
{
    // No notes means no card, which covers both the time without a drag and a drag that began on a
    // peer without notes.
    if (drag.notes.empty())
        return;
    const juce::Rectangle<float> card (drag.position.x + 12.0f, drag.position.y - 30.0f, 100.0f, 60.0f);
    g.setColour (juce::Colour (0xdd0f172a));
    g.fillRoundedRectangle (card, 6.0f);
    const auto colour = juce::Colour (drag.sourceColour);
    // The cast picks the overload of withAlpha that takes 0 to 255; the float one takes 0 to 1. A
    // bare int literal would be ambiguous between the two.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x99)));
    g.drawRoundedRectangle (card, 6.0f, 1.5f);
    drawLinkNoteMiniature (g, drag.notes, { card.getX() + 4.0f, card.getY() + 4.0f, 92.0f, 38.0f },
                           colour.withAlpha (static_cast<juce::uint8> (0xbf)), 1.5f);
    text (g, "+ MERGE " + juce::String (static_cast<int> (drag.notes.size())) + " notes",
          juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)), kerned (makeJuraSemiBoldFont (9.0f)),
          { card.getX(), card.getBottom() - 14.0f, 100.0f, 12.0f }, juce::Justification::centred);
}

// ---- ghost notes -----------------------------------------------------------------------------

void RollLinkPanel::drawLinkedGhostNotes (juce::Graphics& g)
{
    auto* p = processor();
    if (p == nullptr)
        return;
    refreshLinkPeersCache();
    auto& registry = InstanceLinkRegistry::getInstance();
    // The own saved notes become ghosts only while another instance's notes are being edited and
    // the own eye is open.
    const bool ownShown = p->getLinkNotesSource() != nullptr && hiddenPeers.count (p) == 0;
    const auto area = roll.getRollContentArea();
    const auto bounds = area.getSmallestIntegerContainer();
    const double firstBeat = roll.getViewStartBeat();
    const double lastBeat = firstBeat + area.getWidth() / std::max (1.0e-6f, roll.getPixelsPerBeat());
    const float rowH = roll.getRowHeight();
    // The picture is made in physical pixels, so at a scale of 2 an area 400 wide gets a picture
    // 800 wide and stays sharp.
    const float pixelScale = std::max (1.0f, roll.physicalPixelScale);

    // The ghosts are drawn into a picture of the note grid, drawn again only when a ghost or the
    // view changed.
    std::uint64_t key = 1469598103934665603ull;
    // Folds the raw bits of one number into the key. The multiplication makes the order count, so
    // the values have to be mixed in the same sequence on each paint. memcpy reads the bits
    // without breaking the aliasing rules.
    const auto mix = [&key] (double v)
    {
        std::uint64_t bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        key = (key ^ bits) * 1099511628211ull;
    };
    // Everything that decides where a ghost lands goes in. A new view value used by drawGhosts has
    // to be added here, or the old picture would stay up after it changes. Two pitches are mixed
    // so that both a shift and a change of vertical scale are noticed.
    for (const double v : { firstBeat, static_cast<double> (roll.getPixelsPerBeat()), static_cast<double> (rowH),
                            static_cast<double> (roll.beatToX (0.0)), static_cast<double> (roll.pitchToY (0.0)),
                            static_cast<double> (roll.pitchToY (64.0)), static_cast<double> (area.getX()), static_cast<double> (area.getY()),
                            static_cast<double> (area.getWidth()), static_cast<double> (area.getHeight()),
                            static_cast<double> (pixelScale), static_cast<double> (roll.noteWidthFactor) })
        mix (v);
    const int w = juce::roundToInt (static_cast<float> (bounds.getWidth()) * pixelScale);
    const int h = juce::roundToInt (static_cast<float> (bounds.getHeight()) * pixelScale);

    // While neither a shown peer's notes nor the view changed, the notes are not fetched again
    // (the own saved notes are, while shown).
    auto stamp = registry.getPeerNotesStamp (p, hiddenPeers);
    // The quick way out. ghostsOwn remembers whether the last pass included the own notes: when
    // they have just been hidden, the picture still holds them, so one more full pass is needed
    // even though view and stamp match.
    if (! ownShown && ! ghostsOwn && key == ghostViewKey && stamp == ghostStamp && ghostPicture.getWidth() == w
        && ghostPicture.getHeight() == h)
    {
        // The last pass may have found no ghosts at all, and the picture then still holds older
        // content that must not appear.
        if (ghostsShown)
            blitGhostPicture (g, bounds);
        return;
    }
    // Stored while the key covers the view alone. The loop over the ghosts goes on mixing into the
    // same variable, and that longer key is compared with ghostKey further down.
    ghostViewKey = key;
    ghostStamp = std::move (stamp);
    // Set back to true only at the end, so the return for an empty ghost list leaves it false for
    // the quick way out of the next paint.
    ghostsShown = false;
    ghostsOwn = ownShown;

    auto ghosts = registry.getPeerNotes (p, hiddenPeers);
    if (ownShown)
    {
        const auto own = juce::Colour (registry.getInstanceColour (p));
        // The own notes keep their hue but drop to a saturation of 0.3, which sets them apart from
        // the peers' ghosts.
        const auto faded = juce::Colour::fromHSV (own.getHue(), 0.3f, own.getBrightness(), own.getFloatAlpha());
        for (const auto& n : p->getLinkSavedNotes())
            ghosts.push_back ({ n, faded.getARGB(), {}, p });
    }
    if (ghosts.empty() || bounds.isEmpty())
        return;
    for (const auto& ghost : ghosts)
    {
        const auto& n = ghost.note;
        for (const double v : { static_cast<double> (ghost.colour), n.start, n.len, n.getExactPitch(), static_cast<double> (n.LFO.size()) })
            mix (v);
        for (const auto& pt : n.PP)
        {
            mix (pt.t);
            mix (pt.p);
            // The four handle values go in as one weighted sum, so moving a value from one handle
            // to another counts as a change: 1 in hix adds 1, the same 1 in hiy adds 3.
            mix (pt.hix + pt.hiy * 3.0 + pt.hox * 5.0 + pt.hoy * 7.0);
        }
    }
    // Reaching this point means the notes were fetched, not that they differ. The drawing itself
    // is repeated only for a new size or a new key, which matters while the own notes are shown,
    // as the fetch then happens on each paint.
    if (! ghostPicture.isValid() || ghostPicture.getWidth() != w || ghostPicture.getHeight() != h || key != ghostKey)
    {
        // A picture of the right size is wiped and used again; a new one is allocated only when
        // the size changes. Without the wipe the old ghosts would show through, since drawing
        // blends on top.
        if (! ghostPicture.isValid() || ghostPicture.getWidth() != w || ghostPicture.getHeight() != h)
            ghostPicture = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        else
            ghostPicture.clear (ghostPicture.getBounds());
        ghostKey = key;
        ++ghostPictureDraws;
        {
            // The inner block ends this Graphics before findGhostTiles reads the pixels.
            juce::Graphics pg (ghostPicture);
            // The shift comes before the scaling, so the area's corner lands on pixel 0 at any
            // scale. With the area at x = 50 and a scale of 2, a point at x = 60 goes to 10 and
            // then to 20.
            pg.addTransform (juce::AffineTransform::translation (static_cast<float> (-bounds.getX()), static_cast<float> (-bounds.getY()))
                                 .scaled (pixelScale));
            drawGhosts (pg, ghosts, area, firstBeat, lastBeat, rowH);
        }
        // The tiles are used only when picture and area match pixel for pixel, so for a scaled
        // picture the search is skipped.
        if (w == bounds.getWidth() && h == bounds.getHeight())
            findGhostTiles (bounds.getPosition());
    }
    ghostsShown = true;
    blitGhostPicture (g, bounds);
}

void RollLinkPanel::findGhostTiles (juce::Point<int> origin)
{
    // The tiles of the picture that hold a pixel, as rows of runs in roll coordinates.
    constexpr int tile = 32;
    ghostTiles.clear();
    const juce::Image::BitmapData data (ghostPicture, juce::Image::BitmapData::readOnly);
    for (int ty = 0; ty < data.height; ty += tile)
    {
        // The last row of tiles can be lower than the rest: a picture 100 high gives rows of 32,
        // 32, 32 and 4.
        const int th = std::min (tile, data.height - ty);
        int runStart = -1;
        for (int tx = 0; tx <= data.width; tx += tile)
        {
            bool drawn = false;
            if (tx < data.width)
            {
                const int tw = std::min (tile, data.width - tx);
                for (int y = ty; y < ty + th && ! drawn; ++y)
                {
                    // A pixel of this image type is four bytes with the colour premultiplied by
                    // alpha, so a fully transparent one reads as 0 and a single comparison is
                    // enough. The loop stops at the first line that holds something.
                    const auto* line = reinterpret_cast<const std::uint32_t*> (data.getPixelPointer (tx, y));
                    drawn = std::any_of (line, line + tw, [] (std::uint32_t argb) { return argb != 0; });
                }
            }
            if (drawn && runStart < 0)
                runStart = tx;
            if (! drawn && runStart >= 0)
            {
                // Runs of one row are parted by at least one empty tile, and rows do not overlap,
                // so the list needs no merging. With the origin at x = 50, tiles 1 and 2 drawn and
                // tile 3 empty, the run goes from 32 to 96 and is added as x = 82 with a width of
                // 64.
                ghostTiles.addWithoutMerging ({ origin.x + runStart, origin.y + ty, std::min (tx, data.width) - runStart, th });
                runStart = -1;
            }
        }
    }
}

void RollLinkPanel::blitGhostPicture (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // At one picture pixel per screen pixel the picture goes on unscaled, and the pixels outside
    // its drawn tiles would leave the roll as it is: only the tiles are blended.
    const bool unscaled = ghostPicture.getWidth() == bounds.getWidth() && ghostPicture.getHeight() == bounds.getHeight()
                       && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    if (! unscaled)
    {
        g.drawImage (ghostPicture, bounds.toFloat());
        return;
    }
    if (ghostTiles.isEmpty())
        return;
    juce::Graphics::ScopedSaveState save (g);
    // reduceClipRegion returns false when nothing of the tiles lies in the part being repainted,
    // and the blend is then skipped.
    if (g.reduceClipRegion (ghostTiles))
        exactDrawImageAt (g, ghostPicture, bounds.getX(), bounds.getY());
}

void RollLinkPanel::drawGhosts (juce::Graphics& g, const std::vector<LinkPeerNote>& ghosts, juce::Rectangle<float> area,
                                double firstBeat, double lastBeat, float rowH)
{
    // The body follows the row height and the roll's note width but stays at least 1.5 px wide, so
    // it can still be seen when zoomed far out.
    const float thickness = std::max (1.5f, rowH * roll.noteWidthFactor);
    // The curves of one colour go out in one path: the body (black at alpha 20 under the colour
    // at alpha 56, as one blended fill) and the 1 px line at alpha 31.
    std::map<Argb, juce::Path> curves;
    for (const auto& ghost : ghosts)
    {
        const auto& n = *noteOf (ghost);
        if (n.getEnd() < firstBeat || n.start > lastBeat)
            continue;
        const auto colour = juce::Colour (ghost.colour);
        const float x0 = roll.beatToX (n.start), x1 = roll.beatToX (n.getEnd());
        const float y = roll.pitchToY (n.getExactPitch());
        if (! n.PP.empty())
        {
            // The curve starts at the first pitch point, which need not lie at the note's start,
            // and is inset by 1 px at both ends. Less than 1 px left is not drawn.
            const float from = roll.beatToX (n.start + n.PP.front().t * n.len) + 1.0f, to = x1 - 1.0f;
            if (to - from < 1.0f)
                continue;
            // One step per 6 px, at least 12: a curve 300 px long gets 50 steps.
            const int steps = std::max (12, static_cast<int> ((to - from) / 6.0f));
            auto& curve = curves[ghost.colour];
            for (int i = 0; i <= steps; ++i)
            {
                const float px = from + (to - from) * static_cast<float> (i) / static_cast<float> (steps);
                // The phase is measured from the note's start and not from the curve's, because
                // getPitchOffsetAtPhase covers the whole note. The clamp takes up rounding at the
                // ends, and the floor avoids a division by zero.
                const double phase = juce::jlimit (0.0, 1.0, static_cast<double> ((px - x0) / std::max (1.0e-6f, x1 - x0)));
                const float py = y + rowH * 0.5f + roll.pitchSpanToPixels (n.getExactPitch(), n.getPitchOffsetAtPhase (phase));
                i == 0 ? curve.startNewSubPath (px, py) : curve.lineTo (px, py);
            }
            continue;
        }
        // Only plain bars are dropped by height. For a curve the base pitch says too little, since
        // a bend can reach into view from a note outside it.
        if (y + rowH < area.getY() || y > area.getBottom())
            continue;
        const juce::Rectangle<float> bar (x0, y + 1.0f, x1 - x0, rowH - 2.0f);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (46)));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (89)));
        g.drawRoundedRectangle (bar, 2.0f, 0.8f);
    }
    // Two layers become one fill. The joint alpha is 1 - (235/255) * (199/255), about 0.281. Black
    // adds no colour, so each channel keeps the share over / both, about 0.782, which gives the
    // same pixels as painting black first and the colour on top.
    constexpr float under = 20.0f / 255.0f, over = 56.0f / 255.0f;
    constexpr float both = 1.0f - (1.0f - under) * (1.0f - over);
    for (const auto& [argb, curve] : curves)
    {
        const auto colour = juce::Colour (argb);
        const auto body = juce::Colour::fromFloatRGBA (colour.getFloatRed() * over / both, colour.getFloatGreen() * over / both,
                                                       colour.getFloatBlue() * over / both, both);
        g.setColour (body);
        g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (31)));
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
}

// ---- presses ---------------------------------------------------------------------------------

bool RollLinkPanel::pressSwapConfirm (const RollPointer& ptr)
{
    // While the confirmation is open it takes every press, also those beside it. A press on the
    // card but off both buttons changes nothing, and one outside the card counts as cancel.
    auto& c = roll.linkSwap;
    auto* p = processor();
    if (! c.open || p == nullptr)
        return false;
    const auto at = ptr.position;
    if (c.confirmRect.contains (at))
    {
        // Runs before the synth is swapped or restored, so the hosted editor is told to close
        // while its synth is still in place.
        if (onHostedEditorClose)
            onHostedEditorClose();
        auto& registry = InstanceLinkRegistry::getInstance();
        // The partner was noted when the card opened and may have gone since, so the pointer is
        // used only if the registry still lists it. If it is gone, a swap does nothing but close
        // the card, while a restore needs no partner.
        auto* partner = registry.isRegistered (swapPartner)
                            ? const_cast<TonquillAudioProcessor*> (static_cast<const TonquillAudioProcessor*> (swapPartner))
                            : nullptr;
        if (c.restore)
            p->restoreOwnSynth();
        else if (partner != nullptr)
        {
            p->linkSynthFrom (*partner);
            // exchange reads the refusal and clears it in one step, so it is reported once. The
            // other notice is asked for only when there was no refusal.
            if (p->linkRefused.exchange (false))
                showHint (c.peerName + " is already using your synth");
            else if (const auto notice = p->takeLinkNotice(); notice.isNotEmpty())
                showHint (notice);
        }
        c.open = false;
    }
    else if (c.cancelRect.contains (at) || ! c.cardRect.contains (at))
        c.open = false;
    roll.repaint();
    return true;
}

bool RollLinkPanel::pressPanel (const RollPointer& ptr)
{
    auto* p = processor();
    if (! roll.linkPanelOpen || p == nullptr)
        return false;
    const auto at = ptr.position;
    const auto panel = roll.linkPanelRect;
    // Comes before the test of the position, so a press beside the open panel also ends an earlier
    // header drag, which nothing here resets on release.
    panelDragging = false;
    if (panel.isEmpty() || ! panel.contains (at))
        return false;
    // The close button lies inside the 40 px header strip and has to be tested before it, or the
    // press would start a drag.
    if (closeBounds.contains (at))
    {
        roll.linkPanelOpen = false;
        roll.repaint();
        return true;
    }
    if (at.y < panel.getY() + 40.0f)
    {
        panelDragging = true;
        // Holds the pointer position minus the offset, so the panel does not jump when grabbed.
        // Pressed at (500, 20) with no offset and moved to (480, 50), dragTo gets an offset of
        // (-20, 30).
        panelGrab = at - panelOffset;
        return true;
    }
    auto& registry = InstanceLinkRegistry::getInstance();
    const auto asProcessor = [&registry] (LinkInstance who)
    {
        // An instance from the last paint may have closed since, so its pointer is turned back
        // into a processor only while it is registered. Callers have to expect null.
        return registry.isRegistered (who) ? const_cast<TonquillAudioProcessor*> (static_cast<const TonquillAudioProcessor*> (who))
                                           : nullptr;
    };
    for (const auto& rb : rowButtons)
    {
        if (rb.midi.contains (at))
        {
            // A press on the current source unlinks it; any other row becomes the source, unless
            // its instance has gone or the link is refused. The note cache is renewed in each
            // case, since the notes shown may now be others.
            if (p->getLinkNotesSource() == rb.instance)
                p->unlinkNotes();
            else if (auto* source = asProcessor (rb.instance))
            {
                p->linkNotesFrom (*source);
                if (p->linkRefused.exchange (false))
                    showHint (registry.getInstanceName (rb.instance) + " is already using your MIDI");
            }
            roll.refreshNoteCache();
            roll.repaint();
            return true;
        }
        if (rb.synth.contains (at))
        {
            // Only opens the confirmation. Whether it will swap or restore is fixed now, by
            // whether this row is already the partner, and pressSwapConfirm carries it out.
            auto& c = roll.linkSwap;
            c.open = true;
            c.restore = p->getLinkSynthPartner() == rb.instance;
            c.peerName = registry.getInstanceName (rb.instance);
            swapPartner = rb.instance;
            roll.repaint();
            return true;
        }
    }
    if (! selfEyeBounds.isEmpty() && selfEyeBounds.contains (at))
    {
        toggleHidden (p);
        return true;
    }
    for (const auto& rb : rowButtons)
    {
        if (rb.thumbnail.contains (at))
        {
            // The notes are copied at the press, so the card and the drop do not depend on what
            // the peer does during the drag. The panel closes to clear the roll as the place to
            // drop on.
            roll.linkDragActive = true;
            drag.source = rb.instance;
            drag.sourceName = rb.name;
            drag.sourceColour = rb.colour;
            drag.position = at;
            drag.notes.clear();
            // Collected by instance: two instances may carry the same Link name.
            for (const auto& n : registry.getPeerNotes (p, {}))
                if (n.instance == rb.instance)
                    drag.notes.push_back (n.note);
            roll.linkPanelOpen = false;
            roll.repaint();
            return true;
        }
        // The eye, dot and name together act as the visibility switch. The area ends 196 px into
        // the row and 34 px down, short of the thumbnail at 200 and the two buttons at 36.
        if (juce::Rectangle<float> (rb.row.getX() + 2.0f, rb.row.getY(), 194.0f, 34.0f).contains (at))
        {
            toggleHidden (rb.instance);
            return true;
        }
    }
    // A press on an empty part of the panel still counts as handled, so it does not go on to the
    // notes beneath.
    return true;
}

bool RollLinkPanel::dragTo (juce::Point<float> at)
{
    // Checking that the panel is open keeps a leftover panelDragging from moving a closed panel
    // and from taking the moves of a note drag.
    if (panelDragging && roll.linkPanelOpen)
    {
        panelOffset = at - panelGrab;
        roll.repaint();
        return true;
    }
    if (roll.linkDragActive)
    {
        drag.position = at;
        roll.repaint();
        return true;
    }
    return false;
}

void RollLinkPanel::dropNotes (bool onNoteArea)
{
    // The merge has to come before the reset, as it works on a reference to drag.notes. A drop
    // elsewhere just discards the copy, and without notes the card is no longer painted.
    if (onNoteArea && ! drag.notes.empty())
        mergeLinkedNotes (drag.notes);
    drag = {};
    roll.repaint();
}

void RollLinkPanel::mergeLinkedNotes (const NoteList& notes)
{
    if (notes.empty())
        return;
    auto& seq = *roll.sequence;
    // Pushed once ahead of the loop, so the whole merge is undone in one step. The empty list has
    // returned by now and leaves no undo entry behind.
    seq.pushUndo();
    for (const auto& n : notes)
        seq.addNoteCopy (n);
    roll.refreshNoteCache();
    roll.repaint();
}

void RollLinkPanel::commitInstanceRename (const juce::String& t)
{
    auto* p = processor();
    if (p != nullptr)
    {
        // Spaces at the ends are cut, so "  Bass " becomes "Bass", and a name of spaces alone
        // falls back to the default. The registry and the processor both get the cleaned name and
        // have to stay equal.
        auto name = t.trim();
        if (name.isEmpty())
            name = "Tonquill";
        InstanceLinkRegistry::getInstance().renameInstance (p, name);
        p->instanceName = name;
    }
    roll.repaint();
}

void RollLinkPanel::linkSwapStep()
{
    auto* p = processor();
    if (p == nullptr)
        return;
    // The exchange waits while a mouse gesture runs, because refreshing the note cache would
    // change the notes under the hand. isLinkExchangeDue stands last, so it is not even asked
    // during a gesture.
    if (p->getLinkNotesSource() != nullptr && ! roll.isMouseGestureActive() && p->isLinkExchangeDue())
    {
        if (p->exchangeLinkedNotes())
        {
            roll.refreshNoteCache();
            roll.repaint();
        }
    }
    // Polled on each step, with or without a linked note source and also during a gesture, as it
    // touches no notes of the roll.
    if (const auto notice = p->pollLinkSynthSwap(); notice.isNotEmpty())
        showHint (notice);
}

} // namespace tq
