#pragma once

// A roll built headless on its own sequence, at the size the view tests use.

#include "app/AppSettings.h"
#include "files/NoteFixtures.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace tq::test
{

class RollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = AppSettings::getInstance();
        savedAutoExpand = s.autoExpandTimeline;
        savedBeforeBarOne = s.viewBeforeBarOne;
        savedFollow = s.transposeFollow;
        savedKeyWidth = s.pianoKeyUserWidth;
        savedStampKey = s.stampAuditionKey;
        // A processor made by an earlier test marks the settings as a plug-in's, which changes
        // the UI scale every later roll reads.
        savedPluginContext = std::exchange (s.pluginContext, false);
        roll = std::make_unique<PianoRollEditor> (seq);
        roll->setSize (1046, 600);
    }

    void TearDown() override
    {
        roll.reset();
        auto& s = AppSettings::getInstance();
        s.autoExpandTimeline = savedAutoExpand;
        s.viewBeforeBarOne = savedBeforeBarOne;
        s.transposeFollow = savedFollow;
        s.pianoKeyUserWidth = savedKeyWidth;
        s.stampAuditionKey = savedStampKey;
        s.pluginContext = savedPluginContext;
    }

    // The "drawNotes" phase painted into a clear image of the roll's size.
    juce::Image paintNotes()
    {
        roll->refreshNoteCache();
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::notes](g);
        return image;
    }

    // Adds the note to the sequence and refreshes the cache; returns its id.
    int add (NoteData n)
    {
        const int id = seq.addNoteCopy (std::move (n));
        roll->refreshNoteCache();
        return id;
    }

    static NoteData curve (int nn, double start, double len, PitchPointList points)
    {
        auto n = makeNote (nn, start, len);
        n.PP = std::move (points);
        return n;
    }

    NoteData cached (int id) const
    {
        for (const auto& n : roll->noteCache)
            if (n.id == id)
                return n;
        ADD_FAILURE() << "note " << id << " not cached";
        return {};
    }

    // One slot of the phase table painted into a transparent image of the roll's size.
    juce::Image paintSlot (PaintSlot slot)
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintSlots[slot](g);
        return image;
    }

    static juce::Colour pixelAt (const juce::Image& img, float x, float y)
    {
        return img.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
    }

    NoteSequence seq;
    std::unique_ptr<PianoRollEditor> roll;

private:
    bool savedAutoExpand = false, savedBeforeBarOne = true, savedPluginContext = false;
    int savedFollow = 1, savedKeyWidth = 0;
    juce::String savedStampKey;
};

} // namespace tq::test
