// The large modals painted through the exact blend leave the bytes the framework's own fills
// leave, over a busy background, into ARGB and RGB images at UI scales 100 and 200.

#include "app/ExactBlend.h"
#include "pianoroll/core/RollFixture.h"
#include "support/ImageBytes.h"

#include <cstring>
#include <optional>

namespace tq::test
{
namespace
{

// Paints modals twice over the same noise, once with the framework's fills forced on and once
// through the exact blend, and requires identical pixels. The test opens a modal through its flags
// on the roll, and expectSameBytes calls paint for both variants in ARGB and RGB. UI scale and
// preferences page live in the shared AppSettings, so SetUp saves them and TearDown puts them back
// for later tests.
class RollModalExactPaintTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedScale = s.uiScale;
        savedTab = s.prefsTab2;
        roll->setSize (1300, 900);
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = savedScale;
        s.prefsTab2 = savedTab;
        RollTest::TearDown();
    }

    // A busy background, then the slot; `framework`: every fill the framework's.
    juce::Image paint (PaintSlot slot, juce::Image::PixelFormat format, bool framework)
    {
        // The fixed seed gives both paints the same background, so a differing byte can only come
        // from the slot's drawing.
        auto image = noiseImage (format, roll->getWidth(), roll->getHeight(), 99u);
        juce::Graphics g (image);
        // Held outside the if so that the guard lasts until the slot is painted; declared inside,
        // it would end before the drawing starts.
        std::optional<ScopedFrameworkFills> plain;
        if (framework)
            plain.emplace();
        // Without this check both paints could take the same path and the comparison would prove
        // nothing.
        EXPECT_EQ (exactBlendApplies (g), ! framework);
        roll->paintSlots[slot](g);
        return image;
    }

    void expectSameBytes (PaintSlot slot, const juce::String& what)
    {
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        {
            const auto expected = paint (slot, format, true), actual = paint (slot, format, false);
            const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly), a (actual, juce::Image::BitmapData::readOnly);
            int differing = 0;
            juce::Point<int> first;
            // The && counts a pixel only when its bytes differ, so first keeps the topmost, then
            // leftmost, mismatch while differing goes on counting.
            for (int y = 0; y < e.height; ++y)
                for (int x = 0; x < e.width; ++x)
                    if (std::memcmp (e.getPixelPointer (x, y), a.getPixelPointer (x, y), static_cast<size_t> (e.pixelStride)) != 0
                        && differing++ == 0)
                        first = { x, y };
            EXPECT_EQ (differing, 0) << what << (format == juce::Image::RGB ? " RGB" : " ARGB") << ", first at " << first.toString();
        }
    }

    int savedScale = 100, savedTab = 0;
};

TEST_F (RollModalExactPaintTest, PreferencesPagesTuningSnapAndScanAudioKeepTheirBytes)
{
    for (const int percent : { 100, 200 })
    {
        AppSettings::getInstance().uiScale = percent;
        const auto at = " at " + juce::String (percent) + " %";
        roll->preferencesOpen = true;
        for (int page = 0; page < 5; ++page)
        {
            // The page is chosen through the settings, not through the roll, which is why the
            // fixture has to restore it.
            AppSettings::getInstance().prefsTab2 = page;
            expectSameBytes (PaintSlot::preferencesModal, "Preferences page " + juce::String (page) + at);
        }
        roll->preferencesOpen = false;

        roll->tuningSnapOpen = true;
        roll->tuneSnapOn = true;
        expectSameBytes (PaintSlot::tuningSnapModal, "Tuning Snap" + at);
        roll->tuningSnapOpen = false;

        roll->scanConfirmOpen = true;
        roll->scanWaveform.peaks.assign (600, 0.5f);
        roll->scanWaveform.durationSeconds = 1.0;
        roll->scanWaveform.sectionEnd = 1.0;
        expectSameBytes (PaintSlot::scanConfirmModal, "Scan Audio" + at);
        roll->scanConfirmOpen = false;
    }
}

} // namespace
} // namespace tq::test
