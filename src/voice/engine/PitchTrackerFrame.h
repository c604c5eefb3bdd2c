#pragma once

// The analysis record: one per hop of voice input, written by VoiceAnalyser and copied by its
// consumers (tracker, calibration, take log, offline analysis).

#include <cstddef>
#include <cstdint>

namespace tq
{

struct PitchTracker
{
    // Fields that were not measured hold -1 (positions, formants, vowel) or 0 (pitch).
    struct Frame
    {
        std::int64_t samplePos = 0;  // index of the window's first sample; add 1024 for its end
        float pitch = 0.0f;          // fractional MIDI note, 69 = 440 Hz; 0 = none
        float clarity = 0.0f;        // pitch correlation at the chosen lag, 0..1
        float rms = 0.0f;            // over the newest level window, linear
        float peak = 0.0f;           // largest magnitude among those samples
        std::int32_t peakIndex = 0;  // window index of that sample, 0..1023
        float jaw = -1.0f;           // smoothed F1 position 0..1; -1 = not updated this frame
        float tongue = -1.0f;        // smoothed F2 position 0..1; -1 = not updated
        float brightness = 0.0f;     // spectral centroid position 0..1
        float noise = 0.0f;          // share of the spectrum at 5 kHz and above
        float growl = 0.0f;          // octave-ambiguity strength 0..1
        float reso = -1.0f;          // formant prominence 0..1; -1 = no formant
        float punch = 0.0f;          // onset strength, only on the frame an onset ends
        float punchCentroidHz = 0.0f;
        float clip = 0.0f;           // clipping amount 0..1
        float f1Hz = -1.0f, f2Hz = -1.0f;
        float shape[16] = {};        // unit-length band vector of the window's envelope
        bool shapeValid = false;
        float lateShape[16] = {};    // the same for the newest 512 samples
        bool lateShapeValid = false;
        float lateCentroid = 0.5f;   // 0 = 150 Hz, 1 = 3000 Hz
        std::int32_t vowel = -1;     // 0 OO, 1 OH, 2 AH, 3 EH, 4 EE
        float vowelTongue = -1.0f, vowelJaw = -1.0f;
        float vowelMargin = 0.0f;
        float vowelConfidence = 0.0f;
        float vowelStability = 0.0f;
    };
};

// The take code reads frames as records of 60 32-bit words at these offsets.
static_assert(sizeof(PitchTracker::Frame) == 240, "a frame is 60 words");
static_assert(offsetof(PitchTracker::Frame, samplePos) == 0 * 4);
static_assert(offsetof(PitchTracker::Frame, pitch) == 2 * 4);
static_assert(offsetof(PitchTracker::Frame, clarity) == 3 * 4);
static_assert(offsetof(PitchTracker::Frame, rms) == 4 * 4);
static_assert(offsetof(PitchTracker::Frame, peak) == 5 * 4);
static_assert(offsetof(PitchTracker::Frame, peakIndex) == 6 * 4);
static_assert(offsetof(PitchTracker::Frame, jaw) == 7 * 4);
static_assert(offsetof(PitchTracker::Frame, tongue) == 8 * 4);
static_assert(offsetof(PitchTracker::Frame, brightness) == 9 * 4);
static_assert(offsetof(PitchTracker::Frame, noise) == 10 * 4);
static_assert(offsetof(PitchTracker::Frame, growl) == 11 * 4);
static_assert(offsetof(PitchTracker::Frame, reso) == 12 * 4);
static_assert(offsetof(PitchTracker::Frame, punch) == 13 * 4);
static_assert(offsetof(PitchTracker::Frame, punchCentroidHz) == 14 * 4);
static_assert(offsetof(PitchTracker::Frame, clip) == 15 * 4);
static_assert(offsetof(PitchTracker::Frame, f1Hz) == 16 * 4);
static_assert(offsetof(PitchTracker::Frame, f2Hz) == 17 * 4);
static_assert(offsetof(PitchTracker::Frame, shape) == 18 * 4);
static_assert(offsetof(PitchTracker::Frame, shapeValid) == 34 * 4);
static_assert(offsetof(PitchTracker::Frame, lateShape) == 35 * 4);
static_assert(offsetof(PitchTracker::Frame, lateShapeValid) == 51 * 4);
static_assert(offsetof(PitchTracker::Frame, lateCentroid) == 52 * 4);
static_assert(offsetof(PitchTracker::Frame, vowel) == 53 * 4);
static_assert(offsetof(PitchTracker::Frame, vowelTongue) == 54 * 4);
static_assert(offsetof(PitchTracker::Frame, vowelJaw) == 55 * 4);
static_assert(offsetof(PitchTracker::Frame, vowelMargin) == 56 * 4);
static_assert(offsetof(PitchTracker::Frame, vowelConfidence) == 57 * 4);
static_assert(offsetof(PitchTracker::Frame, vowelStability) == 58 * 4);

}  // namespace tq
