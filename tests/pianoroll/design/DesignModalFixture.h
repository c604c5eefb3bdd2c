/*
 * Starts each test with the roll's Design modal open over empty per-theme grid settings and an
 * empty list of saved themes, and undoes the test's changes to skins and appearance settings. A
 * test paints first, because the rectangles read through the hits come from painting, then hands
 * one of them to a press helper and reads the roll or the theme. A derived fixture that overrides
 * SetUp calls this one first, and in TearDown calls it last.
 */
#pragma once

// The settings-modal fixture with the Design modal open on the first skin: the theme store,
// the saved themes and the settings the modal writes are put back afterwards.

#include "pianoroll/modals/settings/SettingsModalFixture.h"

#include "pianoroll/design/ThemeLibrary.h"

namespace tq::test
{

class DesignModalTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        auto& theme = getTheme();
        // The full list is copied, not just the index, because a test may edit or add skins.
        savedSkins = theme.skins;
        savedCurrent = theme.current;
        savedTone = theme.gridTone;
        auto& s = AppSettings::getInstance();
        savedOpacities = s.themeGridOpacity;
        savedTones = s.themeGridTone;
        // The order of the fields must match the std::tie in TearDown, which assigns them back by
        // position.
        savedShading = { s.noteShading, s.bentNoteShading, s.noteShadingDepth, s.realisticPianoKeys };
        savedPlayhead = { s.playheadImageFile, s.playheadImageSize, s.playheadImageAnchorX, s.playheadImageAnchorY,
                          s.playheadImageTint };
        // Emptied before loadThemeGridSettings below, so that it finds no values kept for a theme.
        s.themeGridOpacity.clear();
        s.themeGridTone.clear();
        theme.setSkinIndex (0);
        getSavedThemes().clear();
        ThemeLibrary::getThemesFolder().deleteRecursively();
        roll->loadThemeGridSettings();
        roll->designModalOpen = true;
    }

    void TearDown() override
    {
        // The editor is closed first, so that nothing it does on closing can land on the restored
        // values.
        roll->closeInlineTextEditor (false);
        auto& theme = getTheme();
        theme.skins = savedSkins;
        theme.current = savedCurrent;
        theme.gridTone = savedTone;
        auto& s = AppSettings::getInstance();
        s.themeGridOpacity = savedOpacities;
        s.themeGridTone = savedTones;
        std::tie (s.noteShading, s.bentNoteShading, s.noteShadingDepth, s.realisticPianoKeys) = savedShading;
        std::tie (s.playheadImageFile, s.playheadImageSize, s.playheadImageAnchorX, s.playheadImageAnchorY,
                  s.playheadImageTint) = savedPlayhead;
        getSavedThemes().clear();
        SettingsModalTest::TearDown();
    }

    // The modal painted until its measured height settles.
    juce::Image paintDesign()
    {
        juce::Image image;
        for (int i = 0; i < 3; ++i)
            image = paintSlot (PaintSlot::designModal);
        return image;
    }

    const RollDesignHits& hits() const { return roll->design.hits; }

    void press (const juce::Rectangle<float>& r)
    {
        // A failed ASSERT leaves this helper but not the calling test, which carries on without
        // the press.
        ASSERT_FALSE (r.isEmpty());
        pressAt (r.getCentre());
    }
    // A press at a fraction of a slider's width, on its track line.
    void pressSlider (const juce::Rectangle<float>& r, float fraction)
    {
        ASSERT_FALSE (r.isEmpty());
        // The right edge does not belong to a rectangle, so a fraction of 1 is held 0.01 inside
        // it: a slider from 100 to 300 is pressed at 299.99.
        pressAt ({ std::min (r.getX() + r.getWidth() * fraction, r.getRight() - 0.01f), r.getCentreY() });
    }

    std::vector<Skin> savedSkins;
    int savedCurrent = 0;
    float savedTone = 0.0f;
    std::map<juce::String, float> savedOpacities, savedTones;
    std::tuple<int, int, float, bool> savedShading;
    std::tuple<juce::String, float, float, float, bool> savedPlayhead;
};

} // namespace tq::test
