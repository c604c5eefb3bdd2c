// The LFO Generator panel over the user library in redirected folders: a preset saved through
// "Save" fills the presets box and loads back; "+" saves the active curve as the next shape;
// a menu result loads a saved shape into the active curve; and, on a display, the real Saved
// menu with a release on a row's delete zone.

#include "tools/LibraryFakes.h"
#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/LFODialog.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/PrivateDisplayChild.h"
#include "support/SettleUntil.h"
#include "tools/timing/LfoGeneratorSettings.h"
#include "voice/engine/LfoExpansion.h"

#include <cstdlib>

namespace tq
{
namespace
{

using test::mouseAt;

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void click (juce::Component& c)
{
    c.mouseUp (mouseAt (c, c.getLocalBounds().getCentre().toFloat(), {}));
}

// No trash under this HOME: a deleted shape is removed for good, never left in the user's trash.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home) : saved (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv ("HOME", saved.toRawUTF8(), 1); }

private:
    juce::String saved;
};

class LfoDialogLibrary : public test::LibraryFolders
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<LFODialog> (&prompts);
        dialog->setSize (getLfoDialogWidth(), getLfoDialogHeight());
        pump (20);
    }
    void TearDown() override { dialog.reset(); }

    juce::ScopedJuceInitialiser_GUI gui;
    test::FakePrompts prompts;
    std::unique_ptr<LFODialog> dialog;
};

TEST_F (LfoDialogLibrary, SavedPresetFillsTheBoxAndLoadsBack)
{
    EXPECT_EQ (dialog->presetBox.getNumItems(), 0);
    dialog->cyclesSlider.setValue (6.0, juce::sendNotificationSync);
    dialog->depthSlider.setValue (3.0, juce::sendNotificationSync);
    click (dialog->shapeButtons[3]);
    click (dialog->saveButton);
    ASSERT_EQ (prompts.choosers.size(), 1u);
    EXPECT_EQ (prompts.choosers[0].request.pattern, "*.tqlfop");
    prompts.choose (libraryFolder ("LFO Presets").getChildFile ("Wobble"));
    ASSERT_TRUE (libraryFolder ("LFO Presets").getChildFile ("Wobble.tqlfop").existsAsFile());
    ASSERT_EQ (dialog->presetBox.getNumItems(), 1);
    EXPECT_EQ (dialog->presetBox.getItemText (0), "Wobble");
    EXPECT_EQ (dialog->presetBox.getItemId (0), 100);
    EXPECT_EQ (dialog->nextPresetId, 101);

    click (dialog->shapeButtons[0]);
    dialog->cyclesSlider.setValue (4.0, juce::sendNotificationSync);
    dialog->depthSlider.setValue (2.0, juce::sendNotificationSync);
    int previews = 0;
    dialog->onPreview = [&previews] (CCPointList) { ++previews; };
    dialog->presetBox.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (dialog->cyclesSlider.getValue(), 6.0);
    EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), 3.0);
    EXPECT_TRUE (test::samePoints (dialog->shapeCanvas.points, lfoButtonShape (3)));
    EXPECT_GE (previews, 1);
    EXPECT_TRUE (prompts.warnings.empty());
}

TEST_F (LfoDialogLibrary, PlusSavesTheActiveCurveAsTheNextShape)
{
    click (dialog->addShapeButton);
    dialog->setActiveTab (1);
    click (dialog->envelopeButtons[3]);
    click (dialog->addShapeButton);
    EXPECT_TRUE (libraryFolder ("Shapes").getChildFile ("Shape 01.tqshape").existsAsFile());
    EXPECT_TRUE (libraryFolder ("Shapes").getChildFile ("Depth 01.tqshape").existsAsFile());

    // a menu result loads the entry into the active curve: the sine on the Depth curve, made 0..1
    const auto entries = listSavedShapes (getShapesFolder());
    ASSERT_EQ (entries.size(), 2u);
    const int sine = entries[0].name == "Shape 01" ? 0 : 1;
    dialog->handleShapeMenuResult (sine + 1, entries, false);
    ASSERT_EQ (dialog->depthCanvas.points.size(), makeDefaultSineShape().size());
    EXPECT_DOUBLE_EQ (dialog->depthCanvas.points[1].v, 1.0);
    EXPECT_DOUBLE_EQ (dialog->depthCanvas.points[3].v, 0.0);
    EXPECT_TRUE (dialog->shapeButtons[0].selected);  // a Depth load leaves the built-in shape lit

    // the triangle envelope (0..1) on the Shape curve: made -1..1, and no built-in shape lit
    dialog->setActiveTab (0);
    dialog->handleShapeMenuResult (2 - sine, entries, false);
    ASSERT_EQ (dialog->shapeCanvas.points.size(), 3u);
    EXPECT_DOUBLE_EQ (dialog->shapeCanvas.points[0].v, -1.0);
    EXPECT_DOUBLE_EQ (dialog->shapeCanvas.points[1].v, 1.0);
    EXPECT_FALSE (dialog->shapeButtons[0].selected);
}

// Finds the first component of type T inside any window on the desktop.
template <typename T>
T* findOnDesktop()
{
    std::function<T* (juce::Component&)> search = [&search] (juce::Component& c) -> T* {
        if (auto* t = dynamic_cast<T*> (&c))
            return t;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = search (*desktop.getComponent (i)))
            return found;
    return nullptr;
}

// The menu must keep the focus: the framework closes it when another program's window takes it.
TEST_F (LfoDialogLibrary, RealSavedMenuDeletesFromARowsDeleteZone)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    TQ_RUN_ON_A_PRIVATE_DISPLAY();
    test::ForgivingXErrors forgiving;
    test::PausedLeakCheck leaks;
    ScopedHome home (root.child ("home"));
    click (dialog->addShapeButton);
    const auto shapeFile = libraryFolder ("Shapes").getChildFile ("Shape 01.tqshape");
    ASSERT_TRUE (shapeFile.existsAsFile());
    const auto curveBefore = dialog->shapeCanvas.points;

    dialog->setTopLeftPosition (100, 100);
    dialog->addToDesktop (0);
    dialog->setVisible (true);
    pump (100);
    click (dialog->savedButton);
    SavedShapeRow* row = nullptr;
    test::settleUntil ([&row] { return (row = findOnDesktop<SavedShapeRow>()) != nullptr; });
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->name, "Shape 01");
    EXPECT_TRUE (row->thumbnail.isValid());

    const juce::Point<float> inZone (static_cast<float> (row->getWidth() - 5), row->getHeight() / 2.0f);
    row->mouseMove (mouseAt (*row, inZone, {}));
    EXPECT_TRUE (row->deleteHover);
    row->mouseUp (mouseAt (*row, inZone, {}));
    // the menu closes, the file goes, and the menu shows again without the row
    const bool reopened = test::settleUntil ([] {
        return juce::Desktop::getInstance().getNumComponents() > 1 && findOnDesktop<SavedShapeRow>() == nullptr;
    });
    EXPECT_FALSE (shapeFile.existsAsFile());
    EXPECT_TRUE (reopened);
    EXPECT_TRUE (test::samePoints (dialog->shapeCanvas.points, curveBefore));  // the deleted row was not loaded

    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
    dialog->removeFromDesktop();
}

} // namespace
} // namespace tq
