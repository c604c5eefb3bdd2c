/*
 * Lets tests change the one shared AppSettings instance: SetUp copies the values into tuples and
 * TearDown assigns them back. In between, a test usually paints a slot, which also lays out the
 * modal, then sends pointer events to the rectangles found there and checks pixels, settings or
 * the file. TearDown here restores only the values in memory and does not save them to the file. A
 * setting that a new test changes must be added to the tuples, or it leaks into later tests.
 */
#pragma once

// The press fixture with the settings the modals write saved and put back, painting of one
// paint slot into an image, and the settings file read back by python3's json module.

#include "pianoroll/input/press/RollPressFixture.h"
#include "support/PythonWith.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/modals/kit/RollModalKit.h"

namespace tq::test
{

class SettingsModalTest : public RollPressTest
{
protected:
    // The values are saved before the scale and tab are set below, so TearDown brings back what
    // was there before the test. A derived SetUp has to call this one first.
    void SetUp() override
    {
        RollPressTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The order must match the tie in TearDown. All members have the same type, so two swapped
        // names would still compile and restore each other's values.
        saved = { s.uiScale, s.prefsTab2, s.rightClickMode, s.rightClickPointsMode, s.transposeFollow, s.autosaveIntervalMin,
                  s.autosaveKeep };
        savedBools = { s.navBarVisible, s.showStatusHints, s.useSoftwareRenderer, s.usageTelemetryEnabled, s.holdEraseHover,
                       s.gamepadEnabled, s.freeTransformShortcut, s.showLfoGenesis, s.hideGhostsDuringPlayback,
                       s.showStopLine2, s.showStartLine, s.noteStrikeAnim, s.showChordReadout, s.deleteAnimation,
                       s.headerScopeShown, s.pitchLabelsCents, s.autosaveEnabled, s.autosaveNextToSketch,
                       s.auditionWhilePlaying, s.showQuickStartOnOpen, s.clapNoteExpressions };
        savedSpeeds = { s.trackpadScrollSpeed, s.mouseWheelSpeed, s.middleDragZoomSpeed };
        s.uiScale = 100;
        s.prefsTab2 = 0;
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        // std::tie builds a tuple of references, so the assignment writes straight into the
        // settings.
        std::tie (s.uiScale, s.prefsTab2, s.rightClickMode, s.rightClickPointsMode, s.transposeFollow, s.autosaveIntervalMin,
                  s.autosaveKeep) = saved;
        std::tie (s.navBarVisible, s.showStatusHints, s.useSoftwareRenderer, s.usageTelemetryEnabled, s.holdEraseHover,
                  s.gamepadEnabled, s.freeTransformShortcut, s.showLfoGenesis, s.hideGhostsDuringPlayback, s.showStopLine2,
                  s.showStartLine, s.noteStrikeAnim, s.showChordReadout, s.deleteAnimation, s.headerScopeShown,
                  s.pitchLabelsCents, s.autosaveEnabled, s.autosaveNextToSketch, s.auditionWhilePlaying,
                  s.showQuickStartOnOpen, s.clapNoteExpressions) = savedBools;
        std::tie (s.trackpadScrollSpeed, s.mouseWheelSpeed, s.middleDragZoomSpeed) = savedSpeeds;
        // The base comes last, mirroring SetUp.
        RollPressTest::TearDown();
    }

    // Changes the setting only; layouts and images follow with the next paint.
    static void setScale (int percent) { AppSettings::getInstance().uiScale = percent; }

    // One paint slot drawn over an opaque background of the roll's size.
    juce::Image paintSlot (PaintSlot slot, juce::Colour background = juce::Colours::black)
    {
        // A software image, cleared at the start, whose pixels can be read back directly.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        // Calls the slot's painter on its own, so nothing from the other slots is in the image.
        roll->paintSlots[slot](g);
        return image;
    }

    static juce::Colour at (const juce::Image& image, juce::Point<float> p)
    {
        // Rounds to the nearest pixel. JUCE returns transparent black for a point outside the
        // image, which a comparison with a dark colour could mistake for a hit.
        return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
    }

    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        // The channels are bytes but are promoted to int before subtracting, so a negative
        // difference is not wrapped. Alpha is not compared.
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    void dragTo (juce::Point<float> from, juce::Point<float> to)
    {
        // The event carries both the current point and the place of the press, as a real drag
        // does.
        auto p = pointer (to);
        p.pressPosition = from;
        roll->dragAt (p);
    }
    void releaseAt (juce::Point<float> at) { roll->releaseAt (pointer (at)); }

    // The value of a key in the settings file, read by python3's json module ("" without python3).
    static juce::String settingsFileValue (const juce::String& key)
    {
        const auto python = findPythonWith ("json");
        if (python.isEmpty())
            return {};
        juce::ChildProcess p;
        const auto file = AppSettings::getInstance().getFile().getFullPathName();
        // File and key are separate arguments, so they need no quoting. The value comes back as
        // JSON: 3 as 3, a string with its quotes. For a missing key python prints a traceback,
        // which JUCE collects along with the output by default, so the result is then not empty.
        if (! p.start (juce::StringArray { python, "-c",
                                           "import json,sys; v=json.load(open(sys.argv[1]))[sys.argv[2]]; "
                                           "print(json.dumps(v))",
                                           file, key }))
            return {};
        return p.readAllProcessOutput().trim();
    }

    // The roll's children with that name (the modals' fields).
    int childrenNamed (const juce::String& name) const
    {
        // Counts direct children only, not components nested deeper.
        int n = 0;
        for (auto* c : roll->getChildren())
            n += c->getName() == name ? 1 : 0;
        return n;
    }

    // Element order is that of the lists in SetUp and TearDown; the three change together.
    std::tuple<int, int, int, int, int, int, int> saved;
    std::tuple<bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool,
               bool, bool>
        savedBools;
    std::tuple<float, float, float> savedSpeeds;
};

} // namespace tq::test
