// The panels and their shell as the editor holds them: tabs reach the editor's choice, the
// shell's buttons fire, a floated panel comes back, and the host tears down cleanly.

#include "instruments/panels/BuiltInPanelsHost.h"
#include "instruments/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

class PanelsHostTest : public test::PanelTest
{
};

TEST_F(PanelsHostTest, TabsAndShellButtonsReachTheirCallbacks)
{
    BuiltInSynth synth;
    BuiltInSampler sampler;
    SoundFontPlayer player;
    auto host = std::make_unique<BuiltInPanelsHost>();
    host->setEngines(&synth, &sampler, &player);
    int chosen = -1, floats = 0;
    host->setOnChooseInstrument([&](int k) { chosen = k; });
    host->getShell().onFloat = [&] { ++floats; };
    host->setBounds(0, 0, 1200, 900);
    host->showSamplerTab();
    EXPECT_EQ(host->getSelectedTab(), 1);
    EXPECT_TRUE(host->getSamplerPanel().isVisible());
    EXPECT_EQ(host->getShell().getBounds(), host->getLocalBounds());

    // The sampler panel's SYNTH tab asks for kind 0.
    auto& panel = host->getSamplerPanel();
    (void) test::paintComponent(panel);
    const auto tab = panel.toComponent(panel.getTabBounds(0).getCentre());
    panel.mouseDown(test::panelMouse(panel, tab));
    EXPECT_EQ(chosen, 0);

    (void) test::paintComponent(host->getShell());
    host->getShell().mouseDown(test::panelMouse(host->getShell(), host->getShell().getFloatButtonBounds().getCentre()));
    EXPECT_EQ(floats, 1);

    // Floated into another window and destroyed while there: no dangling child.
    juce::Component window;
    window.addAndMakeVisible(*host->getPanel(1));
    host->setDetached(true);
    host.reset();
    EXPECT_EQ(window.getNumChildComponents(), 0);
}

}  // namespace
}  // namespace tq
