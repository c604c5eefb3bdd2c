// MIDI import: a 20,000-note MPE file with per-note bends, pressure and slide (about 400,000
// events) parsed and converted into notes, and the notes appended to a sequence in one update.

#include "files/MidiImport.h"
#include "model/NoteSequence.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// Times the two halves of a MIDI import separately, both fed by one synthetic file held in memory.
// mpeFileBytes builds that file on its first call and hands out the same bytes afterwards, so
// neither benchmark touches the disk or times the building. The first benchmark repeats reading
// and conversion; the second converts once up front and repeats only the installation into an
// empty sequence.
constexpr int kNotes = 20000;

// Notes every quarter beat, one beat long, rotating over member channels 2..16; each carries
// six bends, six pressures and six slides between its note-on and note-off.
const juce::MemoryBlock& mpeFileBytes()
{
    static const juce::MemoryBlock bytes = [] {
        constexpr int tpb = 480;
        juce::MidiMessageSequence seq;
        seq.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
        // Controllers 101 and 100 at 0 select the pitch bend range, controller 6 sets it to 48
        // semitones, and 127 on both deselects it. The order matters: a data entry applies to
        // whichever parameter is selected at that moment.
        for (int ch = 2; ch <= 16; ++ch)
            for (const auto& [cc, v] : { std::pair { 101, 0 }, { 100, 0 }, { 6, 48 }, { 101, 127 }, { 100, 127 } })
                seq.addEvent(juce::MidiMessage::controllerEvent(ch, cc, v), 0.0);
        for (int i = 0; i < kNotes; ++i)
        {
            // Fifteen channels are enough to keep notes apart: a channel comes round again after
            // 15 * 120 = 1800 ticks, while its previous note lasted 480.
            const int ch = 2 + i % 15;
            const double start = i * tpb / 4.0;
            seq.addEvent(juce::MidiMessage::noteOn(ch, 36 + i % 48, std::uint8_t(64 + i % 63)), start);
            for (int k = 1; k <= 6; ++k)
            {
                const double t = start + k * tpb / 7.0;
                // The swing of 2000 around the centre 8192 stays inside the 14-bit range and, at
                // 48 semitones, bends by up to about 11.7.
                seq.addEvent(juce::MidiMessage::pitchWheel(ch, 8192 + int(2000 * std::sin(i + k))), t);
                seq.addEvent(juce::MidiMessage::channelPressureChange(ch, (i * 7 + k * 13) % 128), t);
                seq.addEvent(juce::MidiMessage::controllerEvent(ch, 74, (i * 5 + k * 11) % 128), t);
            }
            seq.addEvent(juce::MidiMessage::noteOff(ch, 36 + i % 48), start + tpb);
        }
        seq.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote(tpb);
        file.addTrack(seq);
        juce::MemoryOutputStream out;
        file.writeTo(out);
        return out.getMemoryBlock();
    }();
    return bytes;
}

void BM_ImportMpeFile(benchmark::State& state)
{
    const auto& bytes = mpeFileBytes();
    std::size_t notes = 0;
    for (auto _ : state)
    {
        juce::MemoryInputStream in(bytes, false);
        const auto read = tq::readMidiFileInSeconds(in);
        const auto result = tq::importNotesFromMidi(read->file, read->bpm);
        notes = result.notes.size();
        benchmark::DoNotOptimize(result.notes.data());
    }
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["bytes"] = static_cast<double>(bytes.getSize());
}
BENCHMARK(BM_ImportMpeFile)->Unit(benchmark::kMillisecond);

void BM_AppendImportedNotesInOneUpdate(benchmark::State& state)
{
    juce::MemoryInputStream in(mpeFileBytes(), false);
    const auto read = tq::readMidiFileInSeconds(in);
    const auto notes = tq::importNotesFromMidi(read->file, read->bpm).notes;
    for (auto _ : state)
    {
        // Creating and destroying the sequence stays outside the timing, and a fresh one keeps
        // earlier iterations' notes out of the measurement.
        state.PauseTiming();
        auto seq = std::make_unique<tq::NoteSequence>();
        state.ResumeTiming();
        tq::installImportedNotes(*seq, notes, tq::NoteInstall::replace);
        benchmark::DoNotOptimize(seq->getRevision());
        state.PauseTiming();
        seq.reset();
        state.ResumeTiming();
    }
    state.counters["notes"] = static_cast<double>(notes.size());
}
BENCHMARK(BM_AppendImportedNotesInOneUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
