// Every deliverable reports the project's one version: the two VST3 bundles and the CLAP
// build to their hosts, the standalone's self-check and the version text the editor shows.

#include "ScratchHome.h"

#include <memory>

#include "ClapTestHost.h"

#include "app/VersionText.h"
#include "processor/core/SelfTest.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <utility>
#include <vector>

#if ! defined(TQ_PROJECT_VERSION) || ! defined(TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE) \
    || ! defined(TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE) || ! defined(TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE)
#error "the build passes the project's version and the bundles' paths"
#endif

namespace
{

using tq::test::ScratchHome;

// Keeps the environment redirected for the whole test body. gtest runs the constructor, SetUp, the
// body, TearDown and then the destructor, so the variables go back while the JUCE initialiser
// member is still alive.
class OneVersion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-ins keep their own copy of our folders layer: keep them off the real ones.
        scratchHome = std::make_unique<ScratchHome> ("tq-version-home");
        // A fatal failure here skips the test body, so no bundle is loaded without a scratch
        // folder; TearDown still runs and puts the variables back.
        ASSERT_TRUE (scratchHome->ok());
    }

    void TearDown() override
    {
        scratchHome.reset();
    }

    // Scans the bundle as a host does. No description, or several, gives a text that matches no
    // version, so the caller's comparison fails and shows it.
    static juce::String vst3Version (const char* bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle);
        return types.size() == 1 ? types[0]->version : juce::String ("(no description)");
    }

    std::unique_ptr<ScratchHome> scratchHome;
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (OneVersion, EveryDeliverableReportsTheProjectVersion)
{
    const juce::String project (TQ_PROJECT_VERSION);
    // Without this, an empty project version would equal an empty one from a deliverable.
    ASSERT_TRUE (project.isNotEmpty());

    EXPECT_EQ (juce::String (tq::kVersionText), project) << "the editor, the sketch files and the update check";

    tq::TonquillAudioProcessor processor;
    const auto report = tq::runSelfTestChecks (processor);
    ASSERT_FALSE (report.lines.isEmpty());
    // The version check has to stay the report's first line; for a project at 1.2.3 it reads "PASS
    // version - 1.2.3".
    EXPECT_EQ (report.lines[0], "PASS version - " + project) << "the standalone's self-check";

    EXPECT_EQ (vst3Version (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE), project) << "the instrument's VST3";
    EXPECT_EQ (vst3Version (TQ_VST3_TQ_AUDIO_SEND_VST3_BUNDLE), project) << "the Audio Send's VST3";

    tq::test::ClapModule clap (TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE);
    ASSERT_TRUE (clap.isLoaded()) << clap.error;
    // The descriptor lives in the loaded library, so clap has to outlive each use of d.
    const auto* d = clap.getFactory()->get_plugin_descriptor (clap.getFactory(), 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (juce::String (d->version), project) << "the instrument's CLAP";
}

} // namespace
