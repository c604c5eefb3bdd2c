/*
 * Drives the editor on top of a real processor and a real voice bus, with no window on screen. The
 * tests act on a control, on the processor or on the bus, then compare what the editor shows with
 * what the processor holds. Most of them call timerCallback themselves, so that each call stands
 * for one tick of the status display. The reader and a second bus play the other parties, which
 * the status line tells apart.
 */
#include "AudioSendTestSupport.h"
#include "audiosend/VoiceSendEditor.h"
#include "audiosend/VoiceSendProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

using namespace tq;

class VoiceSendEditorTest : public ::testing::Test
{
protected:
    VoiceSendEditorTest()
    {
        // The blocks sent below hold 128 samples, well inside the 256 prepared here.
        processor.prepareToPlay (48000.0, 256);
        editor = std::make_unique<VoiceSendEditor> (processor);
    }

    // Both channels get the same level, so their average, which is what is sent, equals that
    // level.
    void sendBlock (float level = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, 128);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), level, 128);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // The samples are thrown away: the read matters only as a sign of life, which the editor's
    // status looks for.
    void readSome()
    {
        float out[64];
        reader.read (out, 64);
    }

    // Members are built from top to bottom and destroyed in reverse. The lock comes first, so that
    // the buses are fresh before the processor opens one and are removed after it has gone. JUCE
    // must be up before the processor and the editor, and the editor must go before the processor
    // it was built on.
    test::RealBusesLock lock;
    juce::ScopedJuceInitialiser_GUI juce;
    VoiceSendProcessor processor;
    std::unique_ptr<VoiceSendEditor> editor;
    VoiceBusReader reader;
};

TEST_F (VoiceSendEditorTest, LaysOutTheFixedPanel)
{
    EXPECT_EQ (editor->getWidth(), 320);
    EXPECT_EQ (editor->getHeight(), 200);
    EXPECT_EQ (editor->getBusChooser().getBounds(), juce::Rectangle<int> (20, 50, 104, 24));
    EXPECT_EQ (editor->getSendSwitch().getBounds(), juce::Rectangle<int> (132, 50, 84, 24));
    // The lower row runs from margin to margin: the knob ends at 72, the meter covers 84 to 242,
    // and the readout covers 248 to 300, which leaves 20 of the 320 pixels.
    EXPECT_EQ (editor->getTrimKnob().getBounds(), juce::Rectangle<int> (20, 86, 52, 50));
    EXPECT_EQ (editor->getMeterBounds(), juce::Rectangle<float> (84.0f, 105.0f, 158.0f, 12.0f));
    EXPECT_EQ (editor->getReadoutBounds(), juce::Rectangle<int> (248, 86, 52, 50));

    editor->setSize (30, 30);  // squeezed: nothing negative, paint still works
    EXPECT_GE (editor->getMeterBounds().getWidth(), 0.0f);
    EXPECT_GE (editor->getTrimKnob().getWidth(), 0);
    editor->createComponentSnapshot (editor->getLocalBounds());
}

TEST_F (VoiceSendEditorTest, ControlsStartFromTheProcessorAndWriteToIt)
{
    EXPECT_EQ (editor->getBusChooser().getNumItems(), 8);
    EXPECT_EQ (editor->getBusChooser().getItemText (7), "Bus H");
    EXPECT_EQ (editor->getBusChooser().getSelectedId(), 1);
    EXPECT_EQ (editor->getSendSwitch().getButtonText(), "SENDING");
    EXPECT_TRUE (editor->getSendSwitch().getToggleState());
    EXPECT_EQ (editor->getTrimKnob().getMinimum(), -12.0);
    EXPECT_EQ (editor->getTrimKnob().getMaximum(), 24.0);
    EXPECT_EQ (editor->getTrimKnob().getInterval(), 0.5);
    EXPECT_EQ (editor->getTrimKnob().getTextFromValue (3.0), "3.0 dB");
    EXPECT_EQ (editor->getStatusText(), "Starting...");

    // Item ids start at 1, because JUCE keeps 0 for "nothing selected", so id 4 is bus index 3.
    editor->getBusChooser().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.getBusIndex(), 3);
    // triggerClick only posts a message, so the loop has to run before the switch has acted.
    editor->getSendSwitch().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (processor.isSendEnabled());
    editor->getTrimKnob().setValue (7.5, juce::sendNotificationSync);
    EXPECT_EQ (processor.getGainDb(), 7.5f);
}

TEST_F (VoiceSendEditorTest, DoubleClickResetsTheTrim)
{
    auto& knob = editor->getTrimKnob();
    knob.setValue (10.0, juce::sendNotificationSync);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &knob, &knob, now, { 10.0f, 10.0f }, now, 2, false);
    knob.mouseDoubleClick (click);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (processor.getGainDb(), 0.0f);
}

TEST_F (VoiceSendEditorTest, StateLoadedWhileOpenUpdatesTheControls)
{
    const auto state = test::makeSendState (R"(bus="5" enabled="0" gainDb="40")");
    // The state counts buses from 0, so bus 5 is item id 6, and the gain of 40 is held at the
    // upper limit of 24.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    editor->timerCallback();

    EXPECT_EQ (editor->getBusChooser().getSelectedId(), 6);
    EXPECT_FALSE (editor->getSendSwitch().getToggleState());
    EXPECT_EQ (editor->getTrimKnob().getValue(), 24.0);
    EXPECT_EQ (processor.getGainDb(), 24.0f);
}

TEST_F (VoiceSendEditorTest, StatusFollowsTheReaderAndTheSendSwitch)
{
    // An open reader is not enough for "Connected": it has to read.
    ASSERT_TRUE (reader.open (0));
    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "No Tonquill on bus A");
    EXPECT_EQ (editor->getStatusColour(), juce::Colour (0xFFEAB308));

    sendBlock();
    readSome();
    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "Connected  -  48000 Hz");
    EXPECT_EQ (editor->getStatusColour(), juce::Colour (0xFF22C55E));

    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "Connected  -  48000 Hz");
    editor->timerCallback();  // three ticks without a read
    EXPECT_EQ (editor->getStatusText(), "No Tonquill on bus A");

    // The reader is active again here, so the tick shows that a paused send takes precedence over
    // a connection.
    readSome();
    processor.setSendEnabled (false);
    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "Send paused");
    EXPECT_EQ (editor->getStatusColour(), juce::Colour (0xFF555568));
}

TEST_F (VoiceSendEditorTest, SecondSenderOnTheBusShowsTheCollision)
{
    processor.setBus (2);
    VoiceBus other;
    ASSERT_TRUE (other.open (2));
    const float samples[16] {};

    sendBlock();
    // This write falls between two blocks of the processor, so the second of them meets a bus that
    // another sender has used.
    other.writeBlock (samples, 16, 48000.0);
    sendBlock();
    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "Another Tonquill Audio Send is sending on bus C - pick different buses");
    EXPECT_EQ (editor->getStatusColour(), juce::Colour (0xFFEF4444));

    editor->timerCallback();  // no new collision since the last tick
    EXPECT_EQ (editor->getStatusText(), "No Tonquill on bus C");
}

TEST_F (VoiceSendEditorTest, ForeignBlockShowsTheVersionMismatch)
{
    {
        platform::SharedMemory raw;
        VoiceBus holder;
        ASSERT_TRUE (holder.open (6));
        ASSERT_TRUE (raw.open (voicebus::busName (6), voicebus::blockBytes));
        const std::uint32_t otherMagic = 0x53564231;
        // The mark has to be changed before setBus, because a bus is judged foreign when it is
        // opened.
        std::memcpy (raw.getData(), &otherMagic, 4);
        processor.setBus (6);
    }
    ASSERT_TRUE (processor.getVoiceBus().isForeign());

    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "Reinstall Tonquill - version mismatch\n(the installer updates both plugins)");
    // A foreign block must stay unwritten, so the counter does not move.
    sendBlock();
    EXPECT_EQ (processor.getVoiceBus().getWriterCounter(), 0u);
}

TEST_F (VoiceSendEditorTest, MeterAndReadoutShowTheSentLevel)
{
    // The peak 2.0 gives 20 x log10 (2) = 6.02, shown as "6 dB". The peak 0.000001 is -120 dB and
    // reads like silence.
    struct Case { float peak; const char* text; };
    for (auto c : { Case { 0.5f, "-6 dB" }, Case { 1.0f, "0 dB" }, Case { 0.0f, "--" }, Case { 0.000001f, "--" }, Case { 2.0f, "6 dB" } })
        EXPECT_EQ (VoiceSendEditor::readoutText (VoiceSendEditor::levelDb (c.peak)), c.text) << c.peak;

    sendBlock (0.5f);
    // At scale 1.0 an image pixel is a component pixel, so row 111 is the middle of the meter,
    // which spans 105 to 117.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // Segment 2 (-18..-6 dB) is lit up to -6.02 dB; segment 3 (-6..-3 dB) stays dim.
    const auto lit = image.getPixelAt (209, 111);
    const auto dim = image.getPixelAt (228, 111);
    EXPECT_GT (lit.getGreen(), 140) << lit.toString();
    EXPECT_LT (dim.getBrightness(), 0.3f) << dim.toString();
}

} // namespace
