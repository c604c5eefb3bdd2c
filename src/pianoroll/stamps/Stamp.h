#pragma once

// A pattern stamp: a short group of notes with their pitch and expression curves, taken from
// the roll and stamped back into any sketch; and its ".tqkstamp" file (one JSON object on one
// line).

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

struct StampNote
{
    double beatOffset = 0.0;   // start relative to the stamp's earliest note
    int pitchOffset = 0;       // note number relative to the stamp's lowest note
    double microPitch = 0.0;   // the note's fine pitch ("mp")
    double lengthBeats = 1.0;
    int velocity = 100;
    PitchPointList pitchPoints;
    CCPointList pressure, slide, pan;
};

struct Stamp
{
    juce::String name;
    juce::StringArray tags;
    std::vector<StampNote> notes;
    double totalBeats = 0.0;
    int pitchSpan = 0;
    int noteCount = 0;
    juce::String createdDate;
    juce::Image thumbnail;
    bool thumbnailDirty = true;
    juce::File file;
    bool isFactory = false;

    // Recomputes noteCount, totalBeats and pitchSpan from the notes; marks the thumbnail dirty
    // when there are notes.
    void updateSummary();
    // The notes with their earliest start at offset 0 and their lowest note at 0; LFO regions
    // are baked into the curves they shape. Empty name, no tags.
    static Stamp fromNotes (const std::vector<NoteData>& source);
    // Renders `thumbnail` at width x height in the accent colour and clears thumbnailDirty.
    void renderThumbnail (int width, int height);
};

// Replaces the points of `curve` covered by each region of the given kind (0 pressure,
// 1 slide, 2 pan) with the region's rendered points; the result is sorted by time.
void bakeExpressionLfos (CCPointList& curve, const std::vector<ExprLfo>& regions, int kind);
// The same for the pitch curve and its pitch-LFO regions.
void bakePitchLfos (PitchPointList& points, const std::vector<NoteLfo>& regions);

// The local time with milliseconds and its UTC offset, e.g. "2026-12-28T07:04:05.250+01:00".
juce::String formatStampDate (const juce::Time& time);

// The file text of a stamp (one line, no byte-order mark) and its reading. A root that is no
// object or a missing or empty "notes" array gives a stamp without notes.
juce::String stampToJson (const Stamp& stamp);
Stamp stampFromJson (const juce::String& text, const juce::String& fallbackName);

} // namespace tq
