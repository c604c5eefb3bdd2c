// Feeds arbitrary bytes to the readers of the user library files (chop and LFO presets,
// shapes and waveforms) and to the chop rhythm reader. None may crash, and what they read
// must keep the clamps the dialogs rely on.

#include "FuzzInput.h"
#include "tools/generators/ChopPresetFile.h"
#include "tools/generators/ChopRhythmList.h"
#include "tools/timing/CurvePointJson.h"
#include "tools/timing/LfoPresetFile.h"
#include "tools/timing/LibraryFile.h"
#include "tools/timing/SavedShapeFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

// The trap ends the process, which the fuzzer reports as a crash together with the input that
// caused it.
void check (bool ok)
{
    if (! ok)
        __builtin_trap();
}

// An empty list passes, so callers that need points test the size separately.
bool finitePoints (const tq::CCPointList& points)
{
    for (const auto& p : points)
        if (! std::isfinite (p.t) || ! std::isfinite (p.v) || ! std::isfinite (p.hix) || ! std::isfinite (p.hiy)
            || ! std::isfinite (p.hox) || ! std::isfinite (p.hoy))
            return false;
    return true;
}

void readTexts (const juce::String& text)
{
    // The three readers are tried independently on the same text, so one input can pass through
    // more than one of them.
    if (const auto chop = tq::parseChopPreset (text))
    {
        check (chop->mode >= 0 && chop->mode <= 1);
        check (chop->slices >= 2 && chop->slices <= 256);
        // NaN fails both comparisons, so these range checks also prove the value is a number.
        check (chop->gap >= 0.0 && chop->gap <= 0.99);
        check (chop->rate >= 0.1 && chop->rate <= 8.0);
        check (chop->speedEnv.size() >= 2 && chop->gapEnv.size() >= 2 && chop->velocityEnv.size() >= 2);
        check (finitePoints (chop->speedEnv) && finitePoints (chop->gapEnv) && finitePoints (chop->velocityEnv));
    }
    if (const auto lfo = tq::parseLfoPreset (text))
    {
        // Cycles and depth need only be finite here; no range is asserted. The shape may be empty,
        // unlike the two envelopes.
        check (std::isfinite (lfo->cycles) && std::isfinite (lfo->depth));
        check (lfo->speedAnchor >= 0 && lfo->speedAnchor <= 2);
        check (! lfo->depthEnv.empty() && ! lfo->speedEnv.empty() && finitePoints (lfo->shape));
    }
    if (const auto object = tq::parseLibraryText (text))
    {
        // The points are checked before the conversion, so a non-finite value from the reader
        // stops here and is not mistaken for a conversion error.
        const auto points = tq::varToCurvePoints (object->getProperty ("points"));
        check (finitePoints (points));
        const auto loaded = tq::convertShapeForCurve (points, tq::libraryBool (*object, "range01", false),
                                                      tq::LfoCurveTab::depth, { 0.0, 1.0 });
        for (const auto& p : loaded)
            check (p.v >= 0.0 && p.v <= 1.0);
        // what is written again reads again
        check (tq::parseLibraryText (tq::libraryFileText (tq::shapeFileToVar (points, false))) != nullptr);
    }
}

// Takes the raw bytes, since MIDI is binary and decoding it as text would alter it. The stream
// does not copy them, so they must outlive it.
void readRhythm (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    juce::MidiFile midi;
    if (! midi.readFrom (in))
        return;
    const auto rhythm = tq::readRhythmFromMidi (midi);
    // Lengths of 4, 8 or 12 beats pass; 6 fails because the remainder is 2. NaN and infinity fail
    // too.
    check (rhythm.lengthBeats >= 4.0 && std::fmod (rhythm.lengthBeats, 4.0) == 0.0);
    for (size_t i = 0; i < rhythm.hits.size(); ++i)
    {
        check (std::isfinite (rhythm.hits[i].onset) && std::isfinite (rhythm.hits[i].end));
        // Equal onsets are allowed, as in a chord; only a step backwards fails.
        if (i > 0)
            check (rhythm.hits[i - 1].onset <= rhythm.hits[i].onset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Returning 0 skips inputs above 65536 bytes without reporting a failure.
    if (size > (1u << 16))
        return 0;
    readTexts (tq::fuzz::fileText (data, size));
    readRhythm (data, size);
    return 0;
}
