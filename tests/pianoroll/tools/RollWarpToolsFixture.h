/*
 * Prepares a roll for Free Transform tests with known settings and puts the previous settings back
 * afterwards. Tests name places by beat and pitch or by mesh node; the tools' own mapping turns
 * these into pixels, and the mouse helpers send them to the roll as events. A typical test calls
 * startOn first, then sends a gesture or keys and reads the mesh or the notes. Buttons of the
 * overlay need paintOverlay before they can be clicked.
 */
#pragma once

// A headless roll with its own transform tools, driven by synthetic mouse and key events.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/tools/RollWarpTools.h"

namespace tq::test
{

class RollWarpToolsTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The order here must match the indexes in TearDown. The settings object is a singleton,
        // so changed values would otherwise reach later tests.
        saved = { s.freeTransformSnapX2, s.freeTransformSnapY2, s.shiftScaleHintDismissed2, s.freeTransformShortcut };
        savedVoices = s.quickDetuneVoices;
        savedSpread = s.quickDetuneSpread;
        s.freeTransformSnapX2 = s.freeTransformSnapY2 = true;
        s.shiftScaleHintDismissed2 = false;
        s.freeTransformShortcut = true;
        s.quickDetuneVoices = 3;
        roll->centreViewOn (2.0, 61.0);
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.freeTransformSnapX2 = saved[0];
        s.freeTransformSnapY2 = saved[1];
        s.shiftScaleHintDismissed2 = saved[2];
        s.freeTransformShortcut = saved[3];
        s.quickDetuneVoices = savedVoices;
        s.quickDetuneSpread = savedSpread;
        RollTest::TearDown();
    }

    RollWarpTools& tools() { return *warpToolsOf (*roll); }
    WarpMesh& mesh() { return tools().getMesh(); }

    juce::Point<float> at (double beat, double pitch) { return tools().beatPitchToScreen (beat, pitch); }
    // Takes the column first and reads the node's present place, so after a drag it gives the
    // moved position. The node must exist in the mesh.
    juce::Point<float> nodeAt (int col, int row)
    {
        const auto& n = mesh().node (col, row);
        return at (n.beat, n.pitch);
    }

    static juce::ModifierKeys buttons (int extra = 0)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = buttons())
    {
        roll->mouseDown (rollMouseEvent (*roll, p.x, p.y, mods));
    }
    void dragTo (juce::Point<float> p, juce::ModifierKeys mods = buttons())
    {
        roll->mouseDrag (rollMouseEvent (*roll, p.x, p.y, mods));
    }
    void release (juce::Point<float> p, juce::ModifierKeys mods = buttons())
    {
        roll->mouseUp (rollMouseEvent (*roll, p.x, p.y, mods));
    }
    void hover (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        roll->mouseMove (rollMouseEvent (*roll, p.x, p.y, mods));
    }
    // A full gesture: press, drag in a few steps, release where it ends.
    void gesture (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = buttons())
    {
        press (from, mods);
        // Steps of a quarter; the fourth lands on the end point, so the release adds no further
        // movement.
        for (int i = 1; i <= 4; ++i)
            dragTo (from + (to - from) * (static_cast<float> (i) / 4.0f), mods);
        release (to, mods);
    }
    bool key (int code, int mods = 0, juce::juce_wchar c = 0)
    {
        return roll->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), c));
    }

    // One selected note and Free Transform started on it.
    int startOn (NoteData n)
    {
        const int id = add (std::move (n));
        // The note has to be selected before the start, because the transform is called without a
        // note of its own.
        roll->selectedNoteIds = { id };
        tools().startFreeTransform();
        return id;
    }

    // The overlay painted once, so its buttons exist for the mouse.
    juce::Image paintOverlay()
    {
        return paintSlot (PaintSlot::freeTransform);
    }

    // Position and press position are equal, which describes a pointer that has not moved since
    // the press.
    static RollPointer pointer (juce::Point<float> p, juce::ModifierKeys mods = buttons())
    {
        RollPointer r;
        r.position = r.pressPosition = p;
        r.modifiers = mods;
        return r;
    }

private:
    std::array<bool, 4> saved {};
    int savedVoices = 3;
    double savedSpread = 0.5;
};

} // namespace tq::test
