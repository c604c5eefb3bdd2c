// The native extraction of the active scan layer: Analyze and cancel, the result callback, the
// preview notes with their bend warnings, their drawing, and Accept and Discard.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

namespace tq
{

namespace
{

// Gives whichever of the three curves is empty two equal points, at 0 and 1, so its value is
// constant over the whole note. A curve that already has points is left alone.
void addFlatEnds (NoteData& n)
{
    if (n.PressP.empty())
        n.PressP = { { 0.0, 1.0 }, { 1.0, 1.0 } };
    if (n.SlideP.empty())
        n.SlideP = { { 0.0, 0.5 }, { 1.0, 0.5 } };
    if (n.PanP.empty())
        n.PanP = { { 0.0, 0.5 }, { 1.0, 0.5 } };
}

// Cents of a bend curve at a position: linear between bends, held outside them.
double bendAt (const std::vector<ExtractedBendPoint>& bends, double t)
{
    // The list must be non-empty, since front() on an empty vector is undefined, and sorted by
    // position. keptTuningCents ensures both before it calls this.
    if (t <= bends.front().position)
        return bends.front().cents;
    for (size_t i = 1; i < bends.size(); ++i)
        if (t <= bends[i].position)
        {
            const auto& a = bends[i - 1];
            const auto& b = bends[i];
            const double span = b.position - a.position;
            // With bends at 0.2 (0 cents) and 0.6 (40 cents), t = 0.3 gives 0 + 40 * 0.1 / 0.4 =
            // 10 cents.
            return span > 0.0 ? a.cents + (b.cents - a.cents) * (t - a.position) / span : b.cents;
        }
    return bends.back().cents;
}

// Reduces a note's bends to one tuning value in cents: the median of the curve between 20% and 80%
// of the note. Slides at the start and end fall outside that window, and a short swerve inside it
// hardly moves a median.
double keptTuningCents (const ExtractedNote& note)
{
    if (note.bends.empty())
        return note.centsOffset;
    if (note.bends.size() == 1)
        return note.bends.front().cents;
    // The note is const and bendAt needs ascending positions, so a copy is sorted. The stable sort
    // keeps bends at the same position in their given order.
    auto bends = note.bends;
    std::stable_sort (bends.begin(), bends.end(), [] (const auto& a, const auto& b) { return a.position < b.position; });
    // An odd count has a true middle element, so no averaging is needed. Sample 0 lies at 0.2,
    // sample 60 at 0.5 and sample 120 at 0.8.
    std::array<double, 121> samples {};
    for (int k = 0; k <= 120; ++k)
        samples[static_cast<size_t> (k)] = bendAt (bends, 0.2 + 0.6 * k / 120.0);
    // Puts the 61st smallest value at index 60 without sorting the rest. If 70 samples are 20
    // cents and the other 51 are lower, the result is 20.
    std::nth_element (samples.begin(), samples.begin() + 60, samples.end());
    return samples[60];
}

} // namespace

// Replaces the contents of both output vectors. Mode 2 keeps each note's bends as a pitch curve,
// mode 1 folds them into one offset in `mp`, and other modes leave the note at its plain pitch.
// Output notes match the result's notes one for one and in order.
void buildExtractionPreview (const ExtractionResult& result, int mode, int bendRange, std::vector<NoteData>& notes,
                             std::vector<juce::String>& warnings)
{
    notes.clear();
    warnings.clear();
    // The range is in semitones. Zero or a negative range counts as 1.
    const double limit = std::max (bendRange, 1);
    notes.reserve (result.notes.size());
    for (size_t i = 0; i < result.notes.size(); ++i)
    {
        const auto& e = result.notes[i];
        NoteData n;
        n.nn = juce::jlimit (0, 127, static_cast<int> (e.pitch));
        n.start = e.startBeat;
        // A note of zero or negative length still gets a small positive one.
        n.len = std::max (0.001, e.lengthBeats);
        // In MIDI a note-on with velocity 0 means note-off, so the lowest value is 1.
        n.vel = juce::jlimit (1, 127, static_cast<int> (e.velocity));
        // A note without bends takes the flat branch even in mode 2, so front() and back() below
        // have a point to read.
        if (mode == 2 && ! e.bends.empty())
        {
            n.PP.reserve (e.bends.size() + 2);
            for (const auto& b : e.bends)
            {
                PitchPoint point;
                point.t = juce::jlimit (0.0, 1.0, b.position);
                // Cents become semitones: 150 cents is 1.5.
                point.p = b.cents / 100.0;
                n.PP.push_back (point);
            }
            // Sorting follows the clamping, so several points pushed onto 0 or 1 stay in the order
            // they were extracted.
            std::stable_sort (n.PP.begin(), n.PP.end(), [] (const auto& a, const auto& b) { return a.t < b.t; });
            // The curve has to cover the whole note from 0 to 1, so the first pitch is held back
            // to the start. The point is copied before the insert, which moves the vector's
            // elements.
            if (n.PP.front().t > 0.0)
            {
                auto first = n.PP.front();
                first.t = 0.0;
                n.PP.insert (n.PP.begin(), first);
            }
            if (n.PP.back().t < 1.0)
            {
                auto last = n.PP.back();
                last.t = 1.0;
                n.PP.push_back (last);
            }
            double largest = 0.0;
            for (const auto& point : n.PP)
                largest = std::max (largest, std::abs (point.p));
            // The small tolerance keeps rounding in the division by 100 from flagging a bend
            // exactly at the limit. With a range of 48, a bend of 4800 cents passes and one of
            // 4900 is reported. The warning counts notes from 1 and leaves the curve unchanged.
            if (largest > limit + 1.0e-9)
                warnings.push_back ("note " + juce::String (static_cast<int> (i) + 1) + " bends "
                                    + juce::String (static_cast<juce::int64> (std::llround (largest * 100.0)))
                                    + " cents, beyond the receiver's "
                                    + juce::String (static_cast<juce::int64> (std::llround (limit * 100.0)))
                                    + " - kept as extracted; split it or raise the bend range");
        }
        else
        {
            // Exactly two points mark a straight line here: drawExtractPreview treats more than
            // two as a bend.
            PitchPoint a, b;
            b.t = 1.0;
            n.PP = { a, b };
        }
        // A tuning of 30 cents is stored as 0.3, which the drawing adds to `nn`.
        if (mode == 1)
            n.mp = keptTuningCents (e) / 100.0;
        addFlatEnds (n);
        notes.push_back (std::move (n));
    }
    for (const auto& w : result.warnings)
        warnings.push_back (juce::String (w));
}

// Works as a toggle: when idle it starts a job, and while one is running it asks for cancellation.
void PianoRollEditor::startScanAnalysis()
{
    auto* analyzer = getActiveSpectralAnalyzer();
    if (scanLayers == nullptr || analyzer == nullptr)
        return;
    auto& x = scanPreview;
    if (x.job == nullptr)
        x.job = std::make_unique<ExtractJob>();
    // `busy` stays set until the result arrives in takeExtractionResult or the preview is
    // discarded, so a further press only repeats the cancel. This test precedes the engine choice,
    // so a running job can be cancelled after the engine was switched.
    if (x.busy)
    {
        x.job->cancelAll();
        x.status = "Cancelling...";
        repaint();
        return;
    }
    if (x.engine == 1)
    {
        startOrCancelExtraction();
        return;
    }
    const auto snapshot = analyzer->getShownOrLatestAnalysis();
    const auto source = snapshot != nullptr ? snapshot->source : nullptr;
    if (source == nullptr || source->samples == nullptr || source->samples->empty())
    {
        x.status = "Scan a file first.";
        repaint();
        return;
    }
    ExtractRequest request;
    // The audio and the generation number come from the same snapshot. takeExtractionResult
    // compares that number later to tell whether the layer still shows this audio.
    request.source = source;
    request.snapshotGeneration = snapshot->generation;
    request.layerId = scanLayers->activeLayerId;
    // Accept inserts only into this same sequence, and only while its revision is still this one.
    request.targetSequence = sequence;
    request.sequenceRevision = sequence->getRevision();
    const auto total = static_cast<std::int64_t> (source->samples->size());
    request.startSample = 0;
    request.sampleCount = total;
    const double rate = source->sampleRate;
    // A selection shorter than a millionth of a beat counts as none, and the whole file is
    // analyzed.
    const bool selection = timeSelectionActive && timeSelectionEnd - timeSelectionStart > 1.0e-6;
    if (selection)
    {
        const double tempo = source->projectTempo > 0.0 ? source->projectTempo : 120.0;
        const double origin = source->baseBeat();
        const auto sampleAt = [&] (double beat)
        { return juce::jlimit<std::int64_t> (0, total, std::llround ((beat - origin) * 60.0 / tempo * rate)); };
        const auto s = sampleAt (timeSelectionStart), e = sampleAt (timeSelectionEnd);
        // A selection wholly outside the audio has both ends clamped to the same sample, so its
        // length of 0 is refused here too. At 48000 Hz the minimum is 2400 samples.
        if (e - s < static_cast<std::int64_t> (rate * 0.05))
        {
            x.status = "The time selection is outside the audio or shorter than 50 ms - clear it or select more.";
            repaint();
            return;
        }
        request.startSample = s;
        request.sampleCount = e - s;
    }
    // The generation must be set before the submit, because takeExtractionResult accepts only a
    // result that carries the current one.
    x.job->setContext (x.generation);
    x.busy = true;
    x.status = juce::String (selection ? "Analyzing the selection, " : "Analyzing ")
               + juce::String (static_cast<double> (request.sampleCount) / std::max (rate, 1.0), 1) + " s...";
    // The editor can be deleted while the job runs. The pointer then turns null and the callback
    // drops the result.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    x.latestJobId = x.job->submit (std::move (request), [safe] (ExtractionResultPtr result)
    {
        if (safe != nullptr)
            safe->takeExtractionResult (std::move (result));
    });
    repaint();
}

void PianoRollEditor::takeExtractionResult (ExtractionResultPtr result)
{
    auto& x = scanPreview;
    // Only the newest job of the current generation counts. Anything older returns before it can
    // clear `busy` or overwrite the status of a later run.
    if (result == nullptr || result->context != x.generation || result->jobId != x.latestJobId)
        return;
    x.busy = false;
    const auto dropPreview = [&x]
    {
        x.result.reset();
        x.notes.clear();
        x.warnings.clear();
    };
    const int status = result->status;
    // Notes, or their absence, only mean something for the audio they came from, so the active
    // layer and its snapshot must still match the request. The other outcomes don't depend on the
    // layer and skip this check.
    if (status == ExtractStatus::notesFound || status == ExtractStatus::noNotes)
    {
        const int activeId = scanLayers != nullptr ? scanLayers->activeLayerId : -1;
        auto* analyzer = getActiveSpectralAnalyzer();
        const auto snapshot = analyzer != nullptr ? analyzer->getShownOrLatestAnalysis() : nullptr;
        if (activeId != result->layerId || snapshot == nullptr || snapshot->generation != result->snapshotGeneration)
        {
            dropPreview();
            x.status = "The layer changed while analyzing - analyze again.";
            repaint();
            return;
        }
    }
    switch (status)
    {
        case ExtractStatus::notesFound:
            // The result has to be stored before the rebuild, which reads it from there.
            x.result = result;
            x.layerId = result->layerId;
            x.snapshotRevision = result->snapshotGeneration;
            rebuildExtractionPreview();
            x.status = juce::String (static_cast<int> (result->notes.size())) + " notes previewed ("
                       + juce::String (result->analysisMs + result->noteBuildingMs) + " ms). Accept inserts them.";
            break;
        case ExtractStatus::noNotes:
            dropPreview();
            x.status = "No notes found in this layer.";
            break;
        // Cancelling leaves an earlier preview in place, while a failure or an empty result
        // removes it.
        case ExtractStatus::cancelled: x.status = "Cancelled."; break;
        case ExtractStatus::superseded: return;
        case ExtractStatus::failed:
            dropPreview();
            x.status = "Failed: " + juce::String (result->message);
            break;
        default: break;
    }
    repaint();
}

// Works from the stored result, so a new note mode or bend range can be applied without analyzing
// again. The bend range is 48 when there is no processor.
void PianoRollEditor::rebuildExtractionPreview()
{
    auto& x = scanPreview;
    x.notes.clear();
    x.warnings.clear();
    if (x.result == nullptr)
        return;
    x.bendRange = processor != nullptr ? processor->mpePitchBendRange.load() : 48;
    buildExtractionPreview (*x.result, x.notesMode, x.bendRange, x.notes, x.warnings);
}

// Checks that sketch and layer are still the ones analyzed, then inserts the preview as one undo
// step and selects the new notes. A refusal changes only the status and keeps the preview.
void PianoRollEditor::acceptExtractionPreview()
{
    auto& x = scanPreview;
    if (x.result == nullptr || x.notes.empty())
        return;
    if (x.result->status != ExtractStatus::notesFound || x.result->targetSequence != sequence
        || x.result->sequenceRevision != sequence->getRevision())
    {
        x.status = "The sketch changed since this preview - analyze again.";
        repaint();
        return;
    }
    // The layer was checked when the result arrived, but it may have changed while the preview was
    // on screen.
    const int activeId = scanLayers != nullptr ? scanLayers->activeLayerId : -1;
    auto* analyzer = getActiveSpectralAnalyzer();
    const auto snapshot = analyzer != nullptr ? analyzer->getShownOrLatestAnalysis() : nullptr;
    if (activeId != x.layerId || snapshot == nullptr || snapshot->generation != x.snapshotRevision)
    {
        x.status = "The layer changed since this preview - analyze again.";
        repaint();
        return;
    }
    // The undo state is taken before the first note goes in, so it holds the sketch without any of
    // them.
    sequence->pushUndo();
    selectedNoteIds.clear();
    focusedNoteId = -1;
    selectedPoints.clear();
    selectedSegments.clear();
    // Every path through the loop must reach endUpdate, so a refused note is skipped with
    // `continue` rather than a return.
    sequence->beginUpdate();
    for (const auto& note : x.notes)
    {
        const int id = sequence->addNoteCopy (note);
        if (id < 0)
            continue;
        selectedNoteIds.insert (id);
        // The first note inserted gets the focus; later ones find it already set.
        if (focusedNoteId < 0)
            focusedNoteId = id;
    }
    sequence->endUpdate();
    // Read before the notes are cleared, for the status text.
    const int count = static_cast<int> (x.notes.size());
    x.result.reset();
    x.notes.clear();
    x.warnings.clear();
    x.status = "Inserted " + juce::String (count) + " notes (Ctrl+Z undoes all of them).";
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::discardExtractionPreview()
{
    auto& x = scanPreview;
    // Raising the generation makes takeExtractionResult ignore a result already on its way, so
    // `busy` can be cleared at once without waiting for the job to stop.
    ++x.generation;
    if (x.job != nullptr)
    {
        x.job->setContext (x.generation);
        x.job->cancelAll();
    }
    x.busy = false;
    x.result.reset();
    x.notes.clear();
    x.warnings.clear();
    x.status = {};
    repaint();
}

void PianoRollEditor::drawExtractPreview (juce::Graphics& g)
{
    const auto& notes = scanPreview.notes;
    if (notes.empty())
        return;
    const float s = uiScale();
    // At zoom 1 all 128 keys share the height below the header. At zoom 2, 1280 pixels are shared
    // by 64 rows of 20 pixels.
    const float rowH = (getHeight() - headerHeight) / (128.0f / zoomY);
    const auto accent = getTheme().getAccentColour();
    const auto fill = accent.withAlpha (static_cast<juce::uint8> (0x47));
    const auto outline = accent.withAlpha (static_cast<juce::uint8> (0xd9));
    const auto curve = juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xd9));
    for (const auto& n : notes)
    {
        const float left = beatToX (n.start), right = beatToX (n.start + n.len);
        // Notes wholly behind the keyboard or past the right edge are skipped.
        if (right < static_cast<float> (keyboardWidth) || left > static_cast<float> (getWidth()))
            continue;
        // Includes the tuning offset, so a detuned note sits off its row by that fraction.
        const float rowTop = pitchToY (n.nn + n.mp);
        // Very short notes keep a width of two units so that they stay visible.
        const juce::Rectangle<float> box (left, rowTop + s, std::max (right - left, 2.0f * s), rowH - 2.0f * s);
        g.setColour (fill);
        g.fillRoundedRectangle (box, 3.0f * s);
        g.setColour (outline);
        g.drawRoundedRectangle (box.reduced (s * 0.5f), 3.0f * s, 1.2f * s);
        const bool bent = n.PP.size() > 2
                          || std::any_of (n.PP.begin(), n.PP.end(), [] (const PitchPoint& p) { return std::abs (p.p) > 1.0e-6; });
        if (! bent)
            continue;
        juce::Path path;
        const float mid = rowTop + rowH * 0.5f;
        for (size_t i = 0; i < n.PP.size(); ++i)
        {
            // One semitone is one row, and y grows downwards, so a bend of +0.5 lies half a row
            // above the middle.
            const juce::Point<float> at (left + static_cast<float> (n.PP[i].t) * box.getWidth(),
                                         mid - static_cast<float> (n.PP[i].p) * rowH);
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        g.setColour (curve);
        g.strokePath (path, juce::PathStrokeType (1.5f * s));
    }
}

} // namespace tq
