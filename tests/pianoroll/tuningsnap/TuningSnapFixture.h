/*
 * Gives each test a controller bound by pointer to plain members, so a test sets a value directly
 * and reads the same member to see what the controller wrote. SetUp() calls make(), which fills
 * the binding and hands it over; use() then picks a tuning, add() puts notes into the sequence,
 * and note() and values() look them up by id. The bound members have to outlive the controller.
 */
#pragma once

// A Tuning Snap controller over its own sequence and values, without a roll.

#include "files/NoteFixtures.h"
#include "model/NoteSequence.h"
#include "pianoroll/tuningsnap/TuningSnapController.h"
#include "support/PointBuilders.h"
#include "tuning/TuningLibrary.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{

// Indices of the combined tuning list.
inline constexpr int kFiveLimitMajor = 0, kEdo12 = 5, kEdo19 = 7, kEdo24 = 9, kWerckmeister = 14;

// A client whose master the test plays.
struct StandInMts : MtsEspClient
{
    bool master = false;
    std::optional<juce::String> name;
    double offsets[128] {};

    bool hasMaster() const override { return master; }
    std::optional<juce::String> getMasterScaleName() const override { return name; }
    double getRetuningSemitones (int note) const override { return offsets[note]; }
};

class TuningSnapTest : public ::testing::Test
{
protected:
    void SetUp() override { make(); }

    // Calling it again replaces the controller but keeps the current values, since none of the
    // members is reset here.
    void make()
    {
        TuningSnapBinding b;
        b.sequence = &seq;
        b.snapOn = &snapOn;
        b.tuningId = &tuningId;
        b.referenceHz = &referenceHz;
        b.rootSource = &rootSource;
        b.edoDivisions = &edo;
        b.oldTuningCount = &oldCount;
        b.view = &view;
        b.rows = &rows;
        b.selectedNotes = &selected;
        b.focusedNote = &focused;
        b.selectedPoints = &points;
        b.selectedSegments = &segments;
        b.scaleHighlight = &scaleOn;
        b.scaleRoot = &scaleRoot;
        b.scaleMode = &scaleMode;
        b.scaleFlats = &scaleFlats;
        b.modalOpen = &modalOpen;
        b.showHint = [this] (const juce::String& text, int) { hints.add (text); };
        b.makeMtsClient = [this]() -> std::unique_ptr<MtsEspClient>
        {
            if (makeClient)
                return makeClient();
            auto client = std::make_unique<StandInMts>();
            mts = client.get();
            return client;
        };
        controller = std::make_unique<TuningSnapController> (std::move (b));
    }

    // Snap on with a tuning of the combined list on a grid.
    void use (int id, int divisions = 12)
    {
        // The binding holds addresses, so plain assignments reach the controller. The refresh
        // comes last so that it runs with the new id. Leaving out divisions puts edo back to 12.
        snapOn = true;
        tuningId = id;
        edo = divisions;
        controller->refreshMtsEspStatus();
    }

    int add (int nn, double start, double len, PitchPointList curve = {}, double fine = 0.0)
    {
        auto n = makeNote (nn, start, len);
        n.PP = std::move (curve);
        n.mp = fine;
        return seq.addNoteCopy (n);
    }

    // Returns a copy, so fetch the note again after an edit. An unknown id fails the test without
    // stopping it and gives a default note.
    NoteData note (int id) const
    {
        for (const auto& n : seq.getNotes())
            if (n.id == id)
                return n;
        ADD_FAILURE() << "no note " << id;
        return {};
    }

    std::vector<double> values (int id) const
    {
        std::vector<double> v;
        for (const auto& p : note (id).PP)
            v.push_back (p.p);
        return v;
    }

    NoteSequence seq;
    bool snapOn = false;
    int tuningId = 0;
    double referenceHz = 440.0;
    int rootSource = 0;
    int edo = 12;
    int oldCount = 0;
    RollTuningView view;
    RollTuningState rows;
    std::set<int> selected;
    int focused = -1;
    std::set<std::pair<int, int>> points, segments;
    bool scaleOn = false;
    int scaleRoot = 0, scaleMode = 0;
    bool scaleFlats = false;
    bool modalOpen = false;
    juce::StringArray hints;
    StandInMts* mts = nullptr;
    std::function<std::unique_ptr<MtsEspClient>()> makeClient;
    // Declared last and so destroyed first, while the members its binding points to still exist.
    std::unique_ptr<TuningSnapController> controller;
};

} // namespace tq::test
