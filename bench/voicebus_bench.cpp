// Costs of the voice bus on the audio threads of the sender and the instrument.

#include "platform/SharedMemory.h"
#include "platform/VoiceBus.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <vector>

namespace
{

// The process id keeps two bench runs at the same time apart, while within one process the name
// stays the same, so opening and removing address the same segment.
juce::String benchBusName()
{
    return "tqbench_bus_" + juce::String (::getpid());
}

void BM_VoiceBusWriteBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    tq::VoiceBus writer;
    writer.openNamed (benchBusName(), 0);
    // Allocated before the loop, so the timing holds no heap work.
    std::vector<float> block (static_cast<size_t> (blockSize), 0.25f);

    for (auto _ : state)
        writer.writeBlock (block.data(), blockSize, 48000.0);

    // An item is one sample: 1000 iterations of 256 count as 256000.
    state.SetItemsProcessed (state.iterations() * blockSize);
    writer.close();
    tq::platform::SharedMemory::remove (benchBusName());
}
BENCHMARK (BM_VoiceBusWriteBlock)->Arg (64)->Arg (256)->Arg (1024);

void BM_VoiceBusWriteAndReadBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    tq::VoiceBus writer;
    tq::VoiceBusReader reader;
    writer.openNamed (benchBusName(), 0);
    reader.openNamed (benchBusName(), 0);
    std::vector<float> block (static_cast<size_t> (blockSize), 0.25f), out (block.size());

    for (auto _ : state)
    {
        // Both ends run on this one thread, so the result is the sum of a write and a read of
        // equal length, without contention between threads.
        writer.writeBlock (block.data(), blockSize, 48000.0);
        benchmark::DoNotOptimize (reader.read (out.data(), blockSize));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    reader.close();
    writer.close();
    tq::platform::SharedMemory::remove (benchBusName());
}
BENCHMARK (BM_VoiceBusWriteAndReadBlock)->Arg (256);

} // namespace
