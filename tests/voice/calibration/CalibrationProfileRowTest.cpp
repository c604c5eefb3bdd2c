// The CAL tab's profile name box and DEL: their place under the profile row at three scales,
// their look, and clicks through a real window: DEL asks, Cancel keeps the profile, Delete
// removes its file and the list entry; a typical voice cannot be deleted; the name typed in
// the box is the name SAVE AS proposes.

#include "CalibrationPanelRig.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "ui/ConfirmDialog.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The CAL tab after its first tick.
struct ProfileRowPanel : testcal::CalPanel
{
    void openAfterTick (float scale = 1.0f)
    {
        open (scale);
        p->tickHooks.calibrationCapture();
    }
    CalWidgets& cal() { return p->cal; }
};

// Pixels of the area whose colour passes the test.
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

bool reddish (juce::Colour c) { return c.getRed() > 90 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue(); }
bool lightText (juce::Colour c) { return c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() > 120; }

TEST (CalibrationProfileRow, NameBoxAndDelSitUnderTheProfileRowInsideThePage)
{
    for (const float scale : { 0.75f, 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        ProfileRowPanel c;
        c.addLibraryFiles ({ "Take.tvc" });
        c.host.state.voiceProfile.name = "Take";
        c.openAfterTick (scale);
        auto& cal = c.cal();
        const auto& L = c.p->layoutState;
        auto& name = cal.calProfileNameEditor;
        auto& del = cal.calProfileDeleteButton;
        ASSERT_TRUE (name.isVisible());
        ASSERT_TRUE (del.isVisible());
        EXPECT_EQ (name.getText(), "Take");
        EXPECT_TRUE (del.isEnabled()) << "the library entry in use can be deleted";

        // Under the calibration box it fills, DEL beside it, both on the page and clear of every neighbour.
        EXPECT_EQ (name.getX(), cal.calProfileBox.getX());
        EXPECT_EQ (name.getWidth(), cal.calProfileBox.getWidth());
        EXPECT_GE (name.getY(), cal.calProfileBox.getBottom());
        EXPECT_EQ (del.getY(), name.getY());
        EXPECT_EQ (del.getHeight(), name.getHeight());
        EXPECT_GT (del.getX(), name.getRight());
        const auto sizeField = c.page().bodySizeEditor.getBounds();
        for (auto* control : { static_cast<juce::Component*> (&name), static_cast<juce::Component*> (&del) })
        {
            const auto b = control->getBounds();
            EXPECT_FALSE (b.isEmpty());
            EXPECT_TRUE (L.tabPageArea.contains (b)) << b.toString() << " in " << L.tabPageArea.toString();
            for (const auto& other : { cal.calProfileBox.getBounds(), cal.profileSaveAsButton.getBounds(),
                                       cal.profileScanButton.getBounds(), cal.resetButton.getBounds(), sizeField,
                                       L.bodySizeLabelArea })
                EXPECT_FALSE (b.intersects (other)) << b.toString() << " over " << other.toString();
        }
        EXPECT_GE (sizeField.getY(), name.getBottom()) << "the body size stays under the profile rows";
        EXPECT_LE (L.calCardAreas[2].getBottom(), cal.calProfileBox.getY());

        // Drawn: DEL in RESET's red, the name in light text on the field.
        const auto shot = testpanel::shotOf (*c.p);
        EXPECT_GT (countPixels (shot, del.getBounds(), reddish), 10);
        EXPECT_GT (countPixels (shot, name.getBounds().reduced (2), lightText), 10);

        // Other tabs leave them out.
        c.p->setVoiceTab (VoiceSettingsComponent::tabOut);
        EXPECT_FALSE (name.isVisible());
        EXPECT_FALSE (del.isVisible());
        EXPECT_TRUE (name.getBounds().isEmpty());
        EXPECT_TRUE (del.getBounds().isEmpty());
    }
}

TEST (CalibrationProfileRow, TheNameTypedInTheBoxIsTheNameSaveAsProposes)
{
    ProfileRowPanel c;
    c.host.state.voiceProfile.name = "Adult male";
    c.openAfterTick();
    auto& page = c.page();
    auto& name = c.cal().calProfileNameEditor;
    EXPECT_EQ (page.proposedProfileName(), "Adult male");
    name.setText ("  Evening voice ");
    EXPECT_EQ (page.proposedProfileName(), "Evening voice");
    name.setText ("");
    EXPECT_EQ (page.proposedProfileName(), "Adult male");
    c.host.state.voiceProfile.name = "";
    EXPECT_TRUE (page.proposedProfileName().startsWith ("Voice "));

    // Saving under the chosen name shows it in the box.
    page.onProfileSaveChosen (c.root.child ("Evening voice.tvc"));
    EXPECT_TRUE (c.library().getChildFile ("Evening voice.tvc").existsAsFile());
    EXPECT_EQ (name.getText(), "Evening voice");
}

class CalibrationProfileRowWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        c.addLibraryFiles ({ "Take.tvc", "Voice 2.tvc" });
        c.host.state.voiceProfile.name = "Take";
        c.openAfterTick();
        c.p->setTopLeftPosition (40, 40);
        c.p->addToDesktop (0);
        c.p->setVisible (true);
        ASSERT_TRUE (test::settleUntil ([&] { return c.p->getPeer() != nullptr && c.p->isShowing(); }));
        // The panel asks its window for the page's height; this window is the panel itself, so
        // the test gives it the whole height back once those requests are through.
        test::settleUntil ([] { return false; }, 200);
        c.p->setSize (c.p->getWidth(), c.p->sc (850.0f));
        test::settleUntil ([] { return false; }, 200);
        ASSERT_FALSE (c.cal().calProfileDeleteButton.getBounds().isEmpty()) << "panel height " << c.p->getHeight();
    }

    void TearDown() override
    {
        if (c.p != nullptr && c.p->isOnDesktop())
            c.p->removeFromDesktop();
    }

    void clickAt (juce::Point<float> at)
    {
        testpanel::clickThroughPeer (*c.p, at);
        test::settleUntil ([] { return false; }, 50);
    }
    void click (juce::Component& target) { clickAt (c.p->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat()); }

    ConfirmDialog* question() { return dynamic_cast<ConfirmDialog*> (c.page().deleteQuestion()); }

    test::ForgivingXErrors forgiving;
    ProfileRowPanel c;
};

TEST_F (CalibrationProfileRowWindow, DelAsksThenDeletesTheChosenLibraryProfile)
{
    auto& del = c.cal().calProfileDeleteButton;
    auto& box = c.cal().calProfileBox;
    const auto take = c.library().getChildFile ("Take.tvc");
    ASSERT_EQ (box.getSelectedId(), 100);

    // Cancel keeps it.
    click (del);
    auto* q = question();
    ASSERT_NE (q, nullptr) << "DEL asks first";
    EXPECT_TRUE (q->isVisible());
    EXPECT_TRUE (q->message.contains ("\"Take\""));
    clickAt (q->getCancelButtonBounds().getCentre() + q->getPosition().toFloat());
    EXPECT_EQ (question(), nullptr);
    EXPECT_TRUE (take.existsAsFile());

    // Delete removes the file and its entry; the profile in use stays, unselected, with its name in the box.
    click (del);
    q = question();
    ASSERT_NE (q, nullptr);
    clickAt (q->getConfirmButtonBounds().getCentre() + q->getPosition().toFloat());
    EXPECT_FALSE (take.existsAsFile());
    EXPECT_TRUE (c.library().getChildFile ("Voice 2.tvc").existsAsFile());
    EXPECT_EQ (c.page().calProfileNames, juce::StringArray ({ "Voice 2" }));
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (c.cal().calProfileNameEditor.getText(), "Take");
    EXPECT_FALSE (del.isEnabled());

    // A typical voice cannot be deleted: DEL is off and a click asks nothing.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (del.isEnabled());
    click (del);
    EXPECT_EQ (question(), nullptr);
    box.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (c.host.state.voiceProfile.name, "Voice 2");
    EXPECT_TRUE (del.isEnabled());
}

TEST_F (CalibrationProfileRowWindow, AProfileThatCannotBeDeletedSaysSo)
{
    // The file went away behind the panel's back (as by hand): the list is re-read and a tip names it.
    ASSERT_TRUE (c.library().getChildFile ("Take.tvc").deleteFile());
    click (c.cal().calProfileDeleteButton);
    auto* q = question();
    ASSERT_NE (q, nullptr);
    clickAt (q->getConfirmButtonBounds().getCentre() + q->getPosition().toFloat());
    EXPECT_EQ (c.host.title, "Could not delete profile");
    EXPECT_TRUE (c.host.text.endsWith ("Voice Profiles/Take.tvc"));
    EXPECT_EQ (c.page().calProfileNames, juce::StringArray ({ "Voice 2" }));
}

} // namespace
} // namespace tq
