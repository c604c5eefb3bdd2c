#pragma once

// Files for the voice file tests, made by sox or written here, a player loaded from them, and a
// message loop that runs the posted completions.

#include "voice/files/VoiceFilePlayer.h"

#include "voice/VoiceSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tq::testvoice
{

// sox writes a file: format options before the output, effects ({"synth", ...}) after it.
inline juce::File soxFile(const test::TempFolder& dir, const juce::String& name, const juce::StringArray& format,
                          const juce::StringArray& effect)
{
    const juce::File f = dir.child(name);
    juce::StringArray args { "sox", "-V1", "-n" };
    args.addArray(format);
    args.add(f.getFullPathName());
    args.addArray(effect);
    bool ok = false;
    runTool(args, &ok);
    EXPECT_TRUE(ok) << args.joinIntoString(" ");
    return f;
}

// A mono float WAV at 44.1 kHz whose sample i holds value(i).
inline juce::File writtenWav(const test::TempFolder& dir, const juce::String& name, int length,
                             const std::function<float(int)>& value)
{
    const juce::File f = dir.child(name);
    juce::AudioBuffer<float> buffer(1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample(0, i, value(i));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(f), 44100.0, 1, 32, {}, 0));
    EXPECT_NE(writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(buffer, 0, length);
    return f;
}

inline void loadInto(VoiceFilePlayer& p, const juce::File& f, double rate = 44100.0)
{
    juce::String message;
    ASSERT_TRUE(decodeVoiceAudioFile(p, f, rate, message)) << message;
}

// Runs posted calls on the message thread (the caller) until done() holds; false after the timeout.
inline bool runMessagesUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// The test thread as the message thread while it exists.
struct MessageLoop
{
    MessageLoop() { juce::MessageManager::getInstance(); }
    ~MessageLoop() { juce::MessageManager::deleteInstance(); }
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Runs posted calls until done() holds; false after the timeout.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000) { return runMessagesUntil(done, timeoutMs); }
};

}  // namespace tq::testvoice
