// The built "Tonquill.vst3" bundle, loaded the way a host loads it: its description, buses,
// parameters, a few processed blocks with notes, and its state, saved under a tool preview too.

#include "ScratchHome.h"

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "app/VersionText.h"
#include "platform/NativeWindows.h"
#include "support/DisplayRequirement.h"
#include "support/PrivateDisplayChild.h"

#include <algorithm>
#include <dlfcn.h>
#include <set>
#include <utility>
#include <vector>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestWindow.h"
#include "support/XTestInput.h"

#include <cstdlib>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

using tq::test::ScratchHome;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class InstrumentVst3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in keeps its own copy of our folders layer: point the user folders of
        // this process at a scratch folder so nothing touches the real ones.
        scratchHome = std::make_unique<ScratchHome> ("tq-vst3-home");
        ASSERT_TRUE (scratchHome->ok());

        const juce::File bundle (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
        format.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1);
    }

    void TearDown() override
    {
        scratchHome.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<ScratchHome> scratchHome;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

TEST_F (InstrumentVst3Test, DescribesAnInstrumentWithMidiInAndOut)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Tonquill");
    EXPECT_EQ (d.manufacturerName, "Tonquill");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.version, tq::kVersionText) << "the host's scanner sees the version the editor shows";

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());

    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    ASSERT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Voice Sidechain");
    EXPECT_FALSE (instance->getBus (true, 0)->isEnabled());
}

// The VST3 wrapper appends its own MIDI-controller parameters after ours (VST3 has no
// controller events); the instrument's 131 come first, in their order.
TEST_F (InstrumentVst3Test, Exposes131ParametersInTheirOrder)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 131);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (params[i]->getName (100), "Param " + juce::String (i + 1)) << i;
    EXPECT_EQ (params[130]->getName (100), "State");
}

TEST_F (InstrumentVst3Test, ProcessesBlocksWithNotesAndKeepsItsState)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    instance->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < 8; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        if (b == 6)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    instance->releaseResources();

    juce::MemoryBlock first;
    instance->getStateInformation (first);
    ASSERT_GT (first.getSize(), 0u);

    auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (first, again);
}

// A host keeps a forgiving X error handler (JUCE installs one only in a standalone program):
// under Xvfb without a window manager some window-manager atoms are missing.
void installForgivingXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<Handler (*) (Handler)> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

// A host's window holding the plug-in's editor, as a host embeds it; `host` is 0 when the
// window has no peer, `child` when the editor's own window never appeared inside it.
struct HostWindow
{
    bool forgiving = (installForgivingXErrors(), true);  // before the window's first X request
    juce::DocumentWindow window { "host", juce::Colours::black, 0 };
    tq::platform::NativeWindowHandle host = 0, child = 0;

    explicit HostWindow (juce::AudioProcessorEditor& editor)
    {
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (&editor, true);
        window.setTopLeftPosition (30, 30);
        window.setVisible (true);
        if (window.getPeer() == nullptr)
            return;
        host = reinterpret_cast<tq::platform::NativeWindowHandle> (window.getPeer()->getNativeHandle());
        // Waits are long and end early: a loaded machine maps and paints windows late.
        for (int i = 0; i < 500 && child == 0; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            const auto at = editor.getScreenPosition();
            child = tq::platform::findDescendantWindowNear (host, at.x, at.y, 2);
        }
    }
};

TEST_F (InstrumentVst3Test, OpensTheTonquillEditorInAHostWindow)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GE (editor->getWidth(), 320);
    EXPECT_GE (editor->getHeight(), 240);

    HostWindow embedding (*editor);
    auto& window = embedding.window;
    ASSERT_NE (embedding.host, 0u);
    const auto host = embedding.host, child = embedding.child;
    EXPECT_NE (child, 0u) << "the plug-in's window sits inside the host's";
    EXPECT_TRUE (editor->isShowing());

    // The roll is drawn below the header: its rows and grid lines give the lower half of the
    // window many colours (an empty or unpainted window has one or two).
    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    std::set<std::uint32_t> colours;
    for (int attempt = 0; attempt < 100 && colours.size() <= 3u; ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        const auto picture = x.grab (static_cast<Window> (host));
        ASSERT_TRUE (picture.has_value());
        colours.clear();
        for (int y = picture->height / 2; y < picture->height; y += 3)
            for (int x0 = picture->width / 4; x0 < picture->width; x0 += 3)
                colours.insert (picture->at (x0, y));
    }
    EXPECT_GT (colours.size(), 3u) << "the roll's rows and lines in the lower half";

    // The host resizes its window (its corner grip or the window manager): the plug-in's own
    // window inside it follows.
    tq::test::XTestInput input (x);
    ASSERT_TRUE (input.ok());
    const auto before = input.screenBoundsOf (static_cast<Window> (child));
    const juce::Point<int> asked (std::max (700, before.getWidth() - 300), std::max (480, before.getHeight() - 200));
    window.setSize (asked.x, asked.y);
    juce::Rectangle<int> now;
    const auto followed = [&] { return now.getWidth() == editor->getWidth() && now.getHeight() == editor->getHeight(); };
    for (int i = 0; i < 250 && ! followed(); ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        now = input.screenBoundsOf (static_cast<Window> (child));
    }
    EXPECT_LT (editor->getWidth(), before.getWidth()) << "the host's view took the new size";
    EXPECT_TRUE (followed()) << now.toString() << " in a view of " << editor->getBounds().toString() << ", from "
                             << before.toString();
    window.clearContentComponent();
    editor.reset();
}


// The notes of a state the plug-in gave (inside the host's own wrapping of its component's
// stream), as (key, start) sorted.
std::vector<std::pair<int, double>> notesOfState (const juce::MemoryBlock& state)
{
    std::vector<std::pair<int, double>> out;
    auto root = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    if (root != nullptr && root->hasTagName ("VST3PluginState"))
    {
        juce::MemoryBlock component;
        if (const auto* c = root->getChildByName ("IComponent"); c == nullptr || ! component.fromBase64Encoding (c->getAllSubText()))
            return out;
        root = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
    }
    if (root == nullptr)
        return out;
    if (const auto* notes = root->getChildByName ("Notes"))
        for (const auto* n : notes->getChildWithTagNameIterator ("Note"))
            out.emplace_back (n->getIntAttribute ("nn"), n->getDoubleAttribute ("start"));
    std::sort (out.begin(), out.end());
    return out;
}

// The host saves the plug-in's state while Quantize previews in its editor (Ctrl+A, Shift+Q
// typed into the plug-in's window): the state holds the notes as they were; once applied
// (Enter), the quantized ones.
TEST_F (InstrumentVst3Test, AStateSavedUnderAToolPreviewHoldsTheNotesWithoutIt)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    TQ_RUN_ON_A_PRIVATE_DISPLAY();  // the keys go to the window with the focus
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    juce::XmlElement sketch ("Tonquill");
    auto* list = sketch.createNewChildElement ("Notes");
    for (const auto& [nn, start] : std::vector<std::pair<int, double>> { { 60, 1.07 }, { 64, 2.55 }, { 67, 3.3 } })
    {
        auto* n = list->createNewChildElement ("Note");
        n->setAttribute ("nn", nn);
        n->setAttribute ("start", start);
        n->setAttribute ("len", 0.4);
    }
    juce::MemoryBlock own, given;
    juce::AudioProcessor::copyXmlToBinary (sketch, own);
    juce::XmlElement wrapped ("VST3PluginState");  // the host's wrapping of the component's stream
    wrapped.createNewChildElement ("IComponent")->addTextElement (own.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (wrapped, given);
    instance->setStateInformation (given.getData(), static_cast<int> (given.getSize()));
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    HostWindow embedding (*editor);
    ASSERT_NE (embedding.host, 0u);
    const auto child = embedding.child;
    ASSERT_NE (child, 0u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

    juce::MemoryBlock before;
    instance->getStateInformation (before);
    const auto committed = notesOfState (before);
    ASSERT_EQ (committed.size(), 3u);

    tq::test::XTestDisplay x;
    ASSERT_TRUE (x.ok());
    tq::test::XTestInput input (x);
    ASSERT_TRUE (input.ok());
    // The keys column of the roll, a third of the way down: the roll takes the keyboard.
    const auto area = input.screenBoundsOf (static_cast<Window> (child));
    input.click ({ area.getX() + 12, area.getY() + area.getHeight() * 2 / 3 });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    input.press (XK_a, { XK_Control_L });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    input.press (XK_Q, { XK_Shift_L });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (800);
    juce::MemoryBlock underPreview;
    instance->getStateInformation (underPreview);
    input.press (XK_Return);  // Apply
    juce::MessageManager::getInstance()->runDispatchLoopUntil (800);
    juce::MemoryBlock applied;
    instance->getStateInformation (applied);
    ASSERT_NE (notesOfState (applied), committed) << "Quantize did not open and apply in the plug-in's window";
    EXPECT_EQ (notesOfState (underPreview), committed) << "the state held the preview";
}

}  // namespace
