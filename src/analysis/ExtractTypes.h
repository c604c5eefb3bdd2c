#pragma once

// The native note extractor's records: what the roll asks for, the pitch evidence of the
// analysed audio, and the immutable result with its notes and bends.

#include "analysis/SpectralTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq
{

class NoteSequence;

constexpr std::int64_t kExtractMaxSamples = 57600000;  // 20 minutes at 48 kHz

struct ExtractRequest
{
    std::uint64_t context = 0;  // overwritten by ExtractJob::submit
    std::uint64_t jobId = 0;    // filled by ExtractJob::submit
    std::shared_ptr<const SpectralSourceContext> source;
    std::int32_t snapshotGeneration = 0;
    std::int32_t layerId = -1;
    NoteSequence* targetSequence = nullptr;
    std::int64_t sequenceRevision = -1;
    std::int64_t startSample = 0;
    std::int64_t sampleCount = 0;
    std::string backend = "native-yin/1";
    double minHz = 30.0;
    double maxHz = 4200.0;
    double sensitivity = 0.5;
    double minNoteMs = 40.0;
    double gapMs = 30.0;
    double glideCents = 120.0;

    // Equal for the result cache (the caller's context, id and target are not compared).
    bool sameWork (const ExtractRequest& o) const noexcept;
};

struct ExtractedBendPoint
{
    double position = 0.0;  // 0..1 of the note's length
    double cents = 0.0;     // relative to the note number
    double confidence = 0.0;
};

struct ExtractedNote
{
    std::int32_t pitch = 60;
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    std::int32_t velocity = 100;
    double confidence = 1.0;
    double centsOffset = 0.0;
    std::vector<ExtractedBendPoint> bends;
};

namespace ExtractStatus
{
constexpr std::int32_t notRun = 0, notesFound = 1, noNotes = 2, cancelled = 3, superseded = 4, failed = 5;
}

struct ExtractionResult
{
    std::uint64_t context = 0, jobId = 0;
    std::int32_t snapshotGeneration = 0, layerId = -1;
    NoteSequence* targetSequence = nullptr;
    std::int64_t sequenceRevision = -1;
    std::int64_t startSample = 0, sampleCount = 0;
    std::string requestedBackend;
    double minHz = 0.0, maxHz = 0.0, sensitivity = 0.0, minNoteMs = 0.0, gapMs = 0.0, glideCents = 0.0;
    std::string analyserId;
    std::int32_t status = ExtractStatus::notRun;
    std::string message;
    std::vector<ExtractedNote> notes;
    std::vector<std::string> warnings;
    double analysisMs = 0.0;
    double noteBuildingMs = 0.0;
};

using ExtractionResultPtr = std::shared_ptr<const ExtractionResult>;

// One analysis frame of the pitch evidence.
struct EvidenceFrame
{
    float candidateHz[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float candidateWeight[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    std::int32_t candidateCount = 0;
    float confidence = 0.0f;
    float periodicity = 0.0f;
    float level = -120.0f;  // dB of the long window
    float onsetStrength = 0.0f;
    float flatness = 1.0f;
    float hopLevel = -120.0f;  // dB of the hop block at the window start
    bool usedShortWindow = false;
};

struct PitchEvidence
{
    std::int32_t hop = 0;
    std::int32_t window = 0;
    std::int32_t shortWindow = 0;  // 0 when there is none
    std::int32_t pitchOffset = 0;  // window / 2
    std::int32_t energyOffset = 0;
    double sampleRate = 0.0;
    std::int64_t firstWindowStart = 0;  // -window / 2
    std::int64_t sampleCount = 0;
    double lowestHz = 0.0, highestHz = 0.0;
    std::string analyserId;
    std::vector<EvidenceFrame> frames;

    // Seconds from the first analysed sample of frame k's pitch and energy instants.
    double pitchTime (int k) const noexcept
    {
        return (static_cast<double> (pitchOffset) + static_cast<double> (k) * hop + static_cast<double> (firstWindowStart)) / sampleRate;
    }
    double energyTime (int k) const noexcept
    {
        return (static_cast<double> (energyOffset) + static_cast<double> (k) * hop + static_cast<double> (firstWindowStart)) / sampleRate;
    }
};

} // namespace tq
