/*
 * Writes the test sound for the sampler or SoundFont player into the caller's scratch folder,
 * loads it by path, and only then switches the processor to the requested kind.
 */
#pragma once

// Loads a built-in instrument into a processor for a block test: the synth as it starts, the
// sampler with a 440 Hz sine, the SoundFont player with a one-sine SoundFont rooted at A4.

#include "instruments/Sf2Builder.h"
#include "processor/core/ProcessorTestSupport.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tq::test
{

// A failed ASSERT returns from this function only, hence the void return: the kind stays unset and
// the calling test runs on.
inline void loadBuiltInInstrument(TonquillAudioProcessor& p, BuiltInInstrumentType kind, const ScratchFolder& tmp)
{
    if (kind == BuiltInInstrumentType::soundFont)
    {
        Sf2Builder b;
        b.samples.push_back(Sf2Builder::sine("s", 441, 8000, 69));
        b.instruments.push_back({ "i", { Sf2Builder::Zone{ { Sf2Builder::gen(54, 1), Sf2Builder::gen(53, 0) } } } });
        b.presets.push_back({ "p", 0, 0, { Sf2Builder::Zone{ { Sf2Builder::gen(41, 0) } } } });
        const auto bytes = b.build();
        auto file = tmp.child("sine.sf2");
        file.replaceWithData(bytes.data(), bytes.size());
        juce::String error;
        ASSERT_TRUE(p.soundFontPlayer.loadFile(file.getFullPathName(), error)) << error;
    }
    else if (kind == BuiltInInstrumentType::sampler)
    {
        auto file = tmp.child("sine.wav");
        juce::AudioBuffer<float> sine(1, 48000);
        // 48000 samples at 48000 Hz hold exactly 440 cycles, so the wave ends on a cycle boundary.
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample(0, i, 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 48000.0)));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(sine, 0, sine.getNumSamples());
        // Destroying the writer finishes the WAV header and closes the stream it owns, which must
        // happen before loadSample opens the file.
        writer.reset();
        ASSERT_TRUE(p.builtInSampler.loadSample(file.getFullPathName()));
    }
    // The synth needs no file and comes straight here.
    p.setBuiltInKind(kind);
}

}  // namespace tq::test
