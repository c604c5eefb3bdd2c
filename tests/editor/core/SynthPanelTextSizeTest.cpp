// The synth page's smallest texts (the MODULATION card's sub-headings and pad notes, and the
// footer) in the real editor's synth page with the built-in synth: painted on screen
// never smaller than their font size at the UI scale, at 100 % and 125 % in the default window,
// at 125 % in a large one, and held within their rows in the smallest window.

#include "editor/core/EditorFixture.h"
#include "editor/core/TextCutRecorder.h"

#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <optional>

namespace tq::test
{
namespace
{

struct SizeCase
{
    int width, height, scalePercent;
};

class SynthPanelTextSize : public EditorTest, public ::testing::WithParamInterface<SizeCase>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        if (GetParam().width > 1600 || GetParam().height > 1000)
            pin.emplace (platform::PinnedScreen { GetParam().width, GetParam().height + 40 });
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& s = AppSettings::getInstance();
        s.pluginContext = false;
        s.uiScale = GetParam().scalePercent;
        s.showSynthQuickStart = false;
        processor->editorW = GetParam().width;
        processor->editorH = GetParam().height;
    }

    // The synth page with the built-in synth, painted whole with the text recorder.
    std::vector<DrawnText> paintSynthPage()
    {
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (GetParam().width, GetParam().height);
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
        e.useBuiltInSynth();
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            e.paintEntireComponent (g, true);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::Graphics g (image);
        TextCutRecorder recorder;
        e.paintEntireComponent (g, true);
        return recorder.drawn;
    }

    std::optional<platform::ScopedPinnedScreen> pin;
    ForgivingXErrors forgiving;

public:
    static std::string paramName (const ::testing::TestParamInfo<SizeCase>& info)
    {
        return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "At"
               + std::to_string (info.param.scalePercent);
    }
};

TEST_P (SynthPanelTextSize, TheSmallTextsAreNoSmallerThanTheirFontAtTheUiScale)
{
    const auto texts = paintSynthPage();
    const float ui = GetParam().scalePercent / 100.0f;
    const bool smallest = GetParam().width < 1000;
    // Each text's font factory size (Saira SemiCondensed: 1.14 times the size).
    struct Expected
    {
        const char* text;
        float size;
    };
    const Expected expected[] = {
        { "MACROS", 8.0f }, { "PORTA", 8.0f }, { "-> CUTOFF", 7.5f }, { "-> VOICE PAN", 7.5f }, { "NOT MAPPED", 7.5f },
        { "Pitch bend: ", 8.5f },
    };
    for (const auto& x : expected)
    {
        SCOPED_TRACE (x.text);
        const auto found = std::find_if (texts.begin(), texts.end(),
                                         [&x] (const DrawnText& t) { return t.text.startsWith (x.text); });
        ASSERT_NE (found, texts.end()) << "not drawn";
        const float factory = x.size * 1.14f * ui;
        if (smallest)
        {
            // The panel is far smaller than its design: the text keeps to its row, no more
            // than 16 design units high, and is drawn no smaller than the design's size.
            EXPECT_LE (found->fontHeight, 16.01f);
            EXPECT_GE (found->fontHeight, x.size * 1.14f - 0.01f);
        }
        else
        {
            EXPECT_GE (found->pixelHeight, factory * 0.98f)
                << "font " << found->fontHeight << " units, " << found->pixelHeight << " px on screen, its factory's "
                << factory << " px";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Windows, SynthPanelTextSize,
                          ::testing::Values (SizeCase { 1400, 850, 100 }, SizeCase { 1400, 850, 125 },
                                             SizeCase { 1920, 1080, 125 }, SizeCase { 750, 500, 125 }),
                          SynthPanelTextSize::paramName);

} // namespace
} // namespace tq::test
