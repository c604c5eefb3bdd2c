// The note pass: which cached notes are drawn, in which order and with which emphasis; and where
// a note's expression points sit for the mouse handlers.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollPaintStart.h"

#include "app/UiStyle.h"
#include "pianoroll/paint/notes/RollNoteBands.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tq
{

ExpressionPointView PianoRollEditor::getExpressionPointView() const
{
    ExpressionPointView v;
    v.keyboardWidth = static_cast<float> (keyboardWidth);
    v.ppb = getPixelsPerBeat();
    v.viewStartBeat = viewStartBeat;
    v.headerHeight = static_cast<float> (headerHeight);
    v.rowH = getRowHeight();
    v.scrollRows = scrollRows;
    v.tuningRows = areRowsFolded();
    v.pitchToY = [this] (double pitch) { return pitchToY (pitch); };
    return v;
}

ExpressionPointHit PianoRollEditor::hitTestPressureCurvePoint (float x, float y) const
{
    return hitTestExpressionPoints (noteCache, 0, getExpressionPointView(), x, y);
}

ExpressionPointHit PianoRollEditor::hitTestSlideCurvePoint (float x, float y) const
{
    return hitTestExpressionPoints (noteCache, 1, getExpressionPointView(), x, y);
}

ExpressionPointHit PianoRollEditor::hitTestPanCurvePoint (float x, float y) const
{
    return hitTestExpressionPoints (noteCache, 2, getExpressionPointView(), x, y);
}

BasePitchDashes::BasePitchDashes (const PianoRollEditor& roll, juce::Rectangle<float> area)
    : content (area), rowH (roll.getRowHeight()), ppb (roll.getPixelsPerBeat())
{
}

float BasePitchDashes::rowOf (const PianoRollEditor& roll, const NoteData& n) const
{
    return std::floor (roll.pitchToY (n.getExactPitch()) + rowH * 0.5f);
}

void BasePitchDashes::draw (const PianoRollEditor& roll, juce::Graphics& g, const NoteData& n) const
{
    if (n.ghosted || n.PP.empty())
        return;
    const float x = roll.beatToX (n.start), w = ppb * static_cast<float> (n.len);
    const float y = rowOf (roll, n);
    if (! std::isfinite (x) || ! (w > 0.0f) || ! std::isfinite (y) || x + w < content.getX() || x > content.getRight())
        return;
    const double t0 = std::clamp (std::isfinite (n.PP.front().t) ? n.PP.front().t : 0.0, 0.0, 1.0);
    const float from = x + w * static_cast<float> (t0), to = x + w;
    // Dashes 4 px long every 8 px from the curve start; only the visible ones.
    const float first = from + 8.0f * std::max (0.0f, std::floor ((content.getX() - from) / 8.0f));
    for (float d = first; d < to && d <= content.getRight(); d += 8.0f)
        g.fillRect (d, y, std::min (4.0f, to - d), 1.0f);
}

void PianoRollEditor::drawBasePitchDashes (juce::Graphics& g, juce::Rectangle<float> content)
{
    const BasePitchDashes dashes (*this, content);
    g.setColour (BasePitchDashes::colour());
    for (const auto& n : noteCache)
        dashes.draw (*this, g, n);
}

void PianoRollEditor::renderNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip)
{
    const float rowH = getRowHeight();
    const float ppb = getPixelsPerBeat();
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (clip.toNearestIntEdges());

    auto& deferral = noteLayer.deferral;
    deferral.builtThisPaint = 0;
    deferral.imagesMs = 0.0;
    deferral.helped = false;
    deferral.evictionsAtStart = noteSprites.evictions;
    deferral.waiting.clear();

    // Lists: visible notes, split by emphasis; plain notes are also culled vertically. Only the
    // notes whose drawing may reach the clip (a repaint of part of the roll, the rows in view).
    passUnselected.clear();
    passSelected.clear();
    passSolo.clear();
    passMarked.clear();
    const auto wide = clip.expanded (24.0f);
    const auto shown = g.getClipBounds().toFloat();
    const float marks = pointMarkReach (*this, getNoteMarkerMetrics());
    for (const auto& n : noteCache)
    {
        const float x = beatToX (n.start);
        const float w = ppb * static_cast<float> (n.len);
        if (! std::isfinite (x) || ! std::isfinite (w))
            continue;
        if (x + w < content.getX() || x > content.getRight())
            continue;
        const bool generatorHere = pointMarks.lfoGenerator.open && pointMarks.lfoGenerator.noteId == n.id;
        if (! generatorHere && ! noteReach (*this, n, rowH, marks).touches (shown))
            continue;
        passMarked.push_back (&n);
        if (x + w < wide.getX() || x > wide.getRight())
            continue;
        if (n.PP.empty() && n.LFO.empty())
        {
            const float y = pitchToY (n.getExactPitch());
            if (! std::isfinite (y) || y < wide.getY() - 8.0f * rowH || y > wide.getBottom() + 8.0f * rowH)
                continue;
        }
        const bool sel = n.id == focusedNoteId || selectedNoteIds.count (n.id) > 0;
        (sel ? passSelected : passUnselected).push_back (&n);
    }

    // Solo: soloed notes leave both lists and are drawn last, the rest dimmed.
    const bool soloActive = std::any_of (noteCache.begin(), noteCache.end(), [] (const NoteData& n) { return n.solo; });
    if (soloActive)
    {
        for (auto* list : { &passUnselected, &passSelected })
        {
            for (auto* n : *list)
                if (n->solo)
                    passSolo.push_back (n);
            list->erase (std::remove_if (list->begin(), list->end(), [] (const NoteData* n) { return n->solo; }), list->end());
        }
    }
    computeSelectionSignature();
    // With many notes in view, missing note images are drawn within the paint's budget and the
    // rest stand in (RollNoteSprites).
    deferral.active = passUnselected.size() + passSelected.size() + passSolo.size() >= deferral.minNotes;
    // Many images are missing after a new view or while stand-ins wait: helpers draw them.
    bool helped = false;
    if (deferral.active)
    {
        // One view key for every note of this paint.
        const auto view = noteSpriteViewKey();
        const bool newView = view != noteSprites.view;
        if (newView)
        {
            noteSprites.clear();
            noteSprites.view = view;
        }
        helped = newView || deferral.lastWaiting > 0;
    }
    // Mono-bend output plays one bend: show where it differs from each note's own curve.
    const bool monoBend = processor != nullptr && processor->midiOutputMode.load() == 1
                          && std::any_of (noteCache.begin(), noteCache.end(), [] (const NoteData& n) { return ! n.ghosted && ! n.PP.empty(); });
    // When nothing is drawn between the bodies and the point markers, their images are blended
    // in one pass. The blits are gathered before the helpers start (they read whether their
    // drawing is gathered); the helpers draw into images of their own, so they start before the
    // dashes, which only read the notes.
    const bool nothingBetween = ! soloActive && passSelected.empty() && notePass.stackedUnderIds.empty()
                                && notePass.stackedOverIds.empty() && editDialogs.equationDialog == nullptr
                                && ! pointMarks.pointsHidden;
    const bool markersJoin = noteLayer.blits.joinMarkers && nothingBetween;
    // Bodies and markers drawn directly then share one run of bands, unless turned down below.
    bool markersAfterBodies = nothingBetween;
    std::optional<SpriteBlits::Scope> gathered (std::in_place, noteLayer.blits, g);
    std::optional<NoteSpriteHelpers> helpers;
    if (helped && ! monoBend)
        helpers.emplace (*this, g, passUnselected);
    if (helpers && ! helpers->running())
        helpers.reset();
    deferral.helped = helpers.has_value();

    // Nothing drawn between the dashes, the bodies and the markers either: all in one run (the
    // dashes first when they don't fit the bands), which starts from the colour the dashes leave.
    const bool joinDashes = ! helpers && markersAfterBodies && ! monoBend;
    bool dashesDrawn = uiClean;
    if (! dashesDrawn && ! (joinDashes && dashesFitBands (g)))
    {
        // A later piece of a layer built in pieces: the first drew them.
        if (! noteLayer.pieces.continuing())
            drawBasePitchDashes (g, content);
        dashesDrawn = true;
    }
    if (! uiClean)
        g.setColour (BasePitchDashes::colour());
    const BasePitchDashes dashes (*this, content);
    const bool oneRun = joinDashes
                        && drawNoteBodiesAndPointsInBands (*this, g, passUnselected, passMarked, getNoteMarkerMetrics(), soloActive,
                                                           dashesDrawn ? nullptr : &dashes);
    if (! dashesDrawn && ! oneRun)
        drawBasePitchDashes (g, content);

    if (monoBend)
    {
        for (const auto& n : noteCache)
            if (! n.ghosted)
                drawMonoBendGlide (g, n);
        if (helped)
            helpers.emplace (*this, g, passUnselected);
        if (helpers && ! helpers->running())
            helpers.reset();
        deferral.helped = deferral.helped || helpers.has_value();
    }

    if (soloActive)
        g.beginTransparencyLayer (0.28f);

    if (helpers)
    {
        for (size_t i = 0; i < passUnselected.size(); ++i)
            helpers->drawBody (g, i);
        helpers->finish();
        markersAfterBodies = false;
    }
    else if (! oneRun && ! (markersAfterBodies && drawNoteBodiesAndPointsInBands (*this, g, passUnselected, passMarked, getNoteMarkerMetrics(), soloActive)))
    {
        drawNoteBodiesInBands (*this, g, passUnselected, false);
        markersAfterBodies = false;
    }
    helpers.reset();
    if (! markersJoin)
        gathered.reset();

    if (! passSelected.empty())
    {
        passPitchMap.clear();
        for (auto* list : { &passUnselected, &passSelected })
            for (const auto* n : *list)
            {
                auto& spans = passPitchMap[static_cast<int> (std::lround (n->getExactPitch() * 100.0))];
                spans.starts.push_back (n->start);
                spans.ends.push_back (n->getEnd());
            }
        for (auto& [key, spans] : passPitchMap)
        {
            std::sort (spans.starts.begin(), spans.starts.end());
            std::sort (spans.ends.begin(), spans.ends.end());
        }
        selectionPitchMap = &passPitchMap;
        drawNoteBodiesInBands (*this, g, passSelected, true);
        selectionPitchMap = nullptr;
    }

    if (! notePass.stackedUnderIds.empty() || ! notePass.stackedOverIds.empty())
        for (auto* list : { &passUnselected, &passSelected })
            for (const auto* n : *list)
                drawStackedNoteMarks (g, *n);

    if (soloActive)
        g.endTransparencyLayer();

    drawEquationPreview (g);

    // Soloed notes: amber glow rings, the note, then an outline.
    const juce::Colour amber (0xFFFACC15);
    for (const auto* n : passSolo)
    {
        const juce::Rectangle<float> body (beatToX (n->start), pitchToY (n->getExactPitch()),
                                           ppb * static_cast<float> (n->len), rowH);
        if (! (n->len > 0.0) || ! std::isfinite (body.getX()) || ! std::isfinite (body.getY()))
            continue;
        for (int ring = 4; ring >= 1; --ring)
        {
            g.setColour (amber.withAlpha (0.08f + static_cast<float> (4 - ring) * 0.04f));
            g.fillRoundedRectangle (body.expanded (3.0f * static_cast<float> (ring)), 3.0f * static_cast<float> (ring) + 4.0f);
        }
        drawNoteBody (g, *n, n->id == focusedNoteId || selectedNoteIds.count (n->id) > 0);
        g.setColour (amber.withAlpha (0.9f));
        g.drawRoundedRectangle (body.expanded (1.0f), 4.0f, 1.5f);
    }

    deferral.active = false;
    deferral.lastWaiting = static_cast<int> (deferral.waiting.size());

    if (! pointMarks.pointsHidden)
    {
        const auto metrics = getNoteMarkerMetrics();
        g.setFont (makeJuraMediumFont (9.0f * uiScale()));
        if (! gathered)
            gathered.emplace (noteLayer.blits, g);
        if (! markersAfterBodies)
            drawPitchPointsInBands (*this, g, passMarked, metrics, soloActive);
    }
    gathered.reset();
    if (noteSprites.evictions != deferral.evictionsAtStart)
        deferral.crowded = true;
    else if (deferral.crowded)
        deferral.crowded = noteImageBytesBound (*this, passUnselected) + noteImageBytesBound (*this, passSelected)
                           > noteSprites.maxBytes / 2;
}

void PianoRollEditor::drawNotes (juce::Graphics& g)
{
    const float rowH = getRowHeight();
    const float ppb = getPixelsPerBeat();
    if (! (rowH >= 1.0f) || ! (ppb > 0.0f))
        return;

    auto& deferral = noteLayer.deferral;
    deferral.paintTicks = rollPaintStartTicks() != 0 ? rollPaintStartTicks() : juce::Time::getHighResolutionTicks();
    deferral.imagesEndTicks = 0;
    const auto content = getRollContentArea();
    const auto clip = noteLayerArea (content, getHeightF());
    if (clip.isEmpty())
        return;

    std::optional<juce::Graphics::ScopedSaveState> save (std::in_place, g);
    g.reduceClipRegion (clip.toNearestIntEdges());
    // While the reveal clip follows the playhead the layer is drawn directly.
    const bool revealing = clipToRevealedArea (g);
    drawNoteLayer (g, content, clip, revealing);

    drawEditFlash (g, 0);
    drawLfoTags (g);
    drawQuantizePreviewOutlines (g);
    drawLiveTakes (g);

    // Chop-range curves over everything, with the same clip.
    save.reset();
    juce::Graphics::ScopedSaveState chopState (g);
    g.reduceClipRegion (clip.toNearestIntEdges());
    clipToRevealedArea (g);
    drawChopRangeCurves (g);

    // Within the roll's paint its end takes the tail.
    if (rollPaintStartTicks() == 0)
        noteDeferralTail (deferral);
}

std::int64_t& rollPaintStartTicks()
{
    static std::int64_t ticks = 0;
    return ticks;
}

namespace
{
// A value read once in the paint under way (message thread), for one component or clock.
template <typename Value>
struct PaintRead
{
    std::int64_t paint = 0;
    const void* source = nullptr;
    Value value {};

    template <typename Read>
    Value get (const void* from, Read&& read)
    {
        const auto now = rollPaintStartTicks();
        if (now == 0)
            return read();
        if (paint != now || source != from)
        {
            value = read();
            paint = now;
            source = from;
        }
        return value;
    }
};

// The pointer's screen position from the last mouse event of any of the program's components:
// the event carries it, where asking the window system waits for its answer. (With a global
// listener the desktop also checks the pointer every 100 ms, in its own timer, and tells the
// listeners of a move no component saw.)
class LastPointer final : private juce::MouseListener
{
public:
    static LastPointer& get()
    {
        // Not a static object: the desktop may outlive any static.
        if (tracker == nullptr)
            tracker = new LastPointer();
        return *tracker;
    }
    static void stop()
    {
        delete tracker;
        tracker = nullptr;
    }

    std::optional<juce::Point<float>> screen() const { return seen ? std::optional (position) : std::nullopt; }

private:
    LastPointer() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
    ~LastPointer() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

    void take (const juce::MouseEvent& e)
    {
        if (e.source.isMouse())
        {
            position = e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (e.position) : e.getScreenPosition().toFloat();
            seen = true;
        }
    }
    void mouseMove (const juce::MouseEvent& e) override { take (e); }
    void mouseEnter (const juce::MouseEvent& e) override { take (e); }
    void mouseExit (const juce::MouseEvent& e) override { take (e); }
    void mouseDown (const juce::MouseEvent& e) override { take (e); }
    void mouseDrag (const juce::MouseEvent& e) override { take (e); }
    void mouseUp (const juce::MouseEvent& e) override { take (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { take (e); }

    juce::Point<float> position;
    bool seen = false;
    static inline LastPointer* tracker = nullptr;
};

std::optional<juce::Point<float>> lastPointerOver (const juce::Component& roll)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return std::nullopt;
    if (const auto screen = LastPointer::get().screen())
        return roll.getLocalPoint (nullptr, *screen);
    return std::nullopt;
}
} // namespace

void stopPointerTracking()
{
    LastPointer::stop();
}

juce::Point<int> paintMouseXY (const juce::Component& roll)
{
    static PaintRead<juce::Point<int>> memo;
    return memo.get (&roll, [&] {
        const auto last = lastPointerOver (roll);
        return last ? last->roundToInt() : roll.getMouseXYRelative();
    });
}

juce::Point<float> paintPointer (const RollClock& clock, const juce::Component& roll)
{
    static PaintRead<juce::Point<float>> memo;
    return memo.get (&roll, [&] {
        const auto last = &clock == &RollClock::system() ? lastPointerOver (roll) : std::nullopt;
        return last ? *last : clock.pointerPosition (roll);
    });
}

juce::ModifierKeys paintModifiers (const RollClock& clock)
{
    static PaintRead<juce::ModifierKeys> memo;
    return memo.get (&clock, [&] {
        // The system's keys as the window's last key or mouse event left them.
        if (&clock == &RollClock::system() && rollPaintStartTicks() != 0
            && juce::MessageManager::getInstance()->isThisTheMessageThread())
            return juce::ModifierKeys::currentModifiers;
        return clock.currentModifiers();
    });
}

// What a cold paint drew after its images ended, when they were cut short; taken high: a longer
// one counts at once, a shorter one a quarter.
void noteDeferralTail (RollNoteDeferral& d)
{
    // The paint's time beside its images, for the next paint's budget while notes stand in.
    const double paintMs = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - d.paintTicks) * 1000.0;
    d.catchUpMs = d.lastWaiting > 0 && d.paintTicks != 0 && d.imagesMs > 0.0 && ! d.helped ? std::max (0.0, paintMs - d.imagesMs) : 0.0;
    if (d.imagesEndTicks == 0 || d.lastWaiting <= 0)
        return;
    const auto after = juce::Time::getHighResolutionTicks() - d.imagesEndTicks;
    const double tail = std::clamp (juce::Time::highResolutionTicksToSeconds (after) * 1000.0, 0.0, 4.0 * d.budgetMs);
    d.tailMs = tail > d.tailMs ? tail : d.tailMs + 0.25 * (tail - d.tailMs);
    d.imagesEndTicks = 0;
}

} // namespace tq
