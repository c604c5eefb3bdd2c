/*
 * Periodic input checks for the editor timer, written as free functions whose memory lies in small
 * structs the caller keeps and passes in again on the next call. The feedback check compares the
 * input ring with the output ring at a range of delays, and a paced step turns a strong match into
 * one warning. The MIDI part switches ports on through the port system and reports names and tip
 * texts for the caller to store or show. The voice bus check reads two counters and judges from
 * their movement whether the sender still runs.
 */
#include "editor/timer/VoiceInputWatch.h"

#include "platform/VoiceBus.h"

#include <cmath>

namespace tq
{

// ---- feedback -----------------------------------------------------------------------------------

std::optional<float> feedbackCorrelationPeak (const float* inputRing, const float* outputRing, std::uint32_t counter)
{
    constexpr std::uint32_t size = MeterFeeds::kScopePoints;
    // The furthest look back is j + lag = 1022 + 900 = 1922 entries, so above 1932 the unsigned
    // subtraction in the lambda can't wrap below zero. Raising the lag range or the window means
    // raising this limit too.
    if (counter <= 1932u)
        return std::nullopt;
    // Entry i back from the newest.
    const auto at = [counter] (const float* ring, std::uint32_t i) { return ring[(counter - i - 1u) % size]; };

    double inEnergy = 0.0, outEnergy = 0.0;
    for (std::uint32_t j = 0; j < 1024; ++j)
    {
        const double a = at (inputRing, j), b = at (outputRing, j);
        inEnergy += a * a;
        outEnergy += b * b;
    }
    // Near silence would make the quotient below meaningless. The negated form also turns away NaN
    // energies.
    if (! (inEnergy > 1e-4 && outEnergy > 1e-4))
        return std::nullopt;

    double peak = 0.0;
    for (std::uint32_t lag = 0; lag <= 900; lag += 3)
    {
        double dot = 0.0, e = 0.0;
        for (std::uint32_t j = 0; j < 1024; j += 2)
        {
            const double o = at (outputRing, j + lag);
            dot += static_cast<double> (at (inputRing, j)) * o;
            e += o * o;
        }
        // The dot product and e take every second entry but inEnergy took all 1024, hence the
        // half. For a constant 0.5 on both sides, inEnergy is 256 and e and dot are 128, giving
        // 128 / sqrt(128 * 128) = 1. As the half is an estimate, the peak can pass 1 slightly. The
        // absolute value lets a polarity-inverted output match too.
        if (e > 1e-9)
            peak = std::max (peak, std::abs (dot / std::sqrt (inEnergy * 0.5 * e)));
    }
    return static_cast<float> (peak);
}

bool stepFeedbackWatch (FeedbackWatch& watch, const MeterFeeds& meters)
{
    if (++watch.tickCounter < 30)
        return false;
    watch.tickCounter = 0;
    // Falls on each check, even one that yields no peak. After a warning sets 20, the twentieth
    // check from there reaches 0 and may warn again, 600 ticks later.
    if (watch.cooldown > 0)
        --watch.cooldown;
    // The acquire load keeps the ring reads that follow from being moved ahead of the counter
    // read.
    const auto counter = meters.scopeCounter.load (std::memory_order_acquire);
    const auto peak = feedbackCorrelationPeak (meters.scopeVoice.data(), meters.scopeOutput.data(), counter);
    if (! peak || *peak <= 0.72f || watch.cooldown != 0)
        return false;
    watch.cooldown = 20;
    return true;
}

// ---- MIDI inputs ----------------------------------------------------------------------------------

FirstRunMidiOutcome settleFirstRunMidiInputs (MidiPortSystem& ports, const juce::StringArray& savedNames, bool inputsChosen,
                                              juce::MidiInputCallback* callback)
{
    FirstRunMidiOutcome out;
    const auto devices = ports.inputDevices();
    // Saved names win over inputsChosen, and the result stays at its defaults, so no tip appears.
    if (! savedNames.isEmpty())
    {
        for (const auto& d : devices)
            if (savedNames.contains (d.name))
            {
                ports.setManagerInputEnabled (d.identifier, true);
                // Enabling can fail, so the state is asked again before the callback is attached.
                if (callback != nullptr && ports.isManagerInputEnabled (d.identifier))
                    ports.addManagerInputCallback (d.identifier, callback);
            }
        return out;
    }
    if (inputsChosen)
        return out;

    for (const auto& d : devices)
    {
        ports.setManagerInputEnabled (d.identifier, true);
        if (ports.isManagerInputEnabled (d.identifier))
        {
            out.enabled.add (d.name);
            if (callback != nullptr)
                ports.addManagerInputCallback (d.identifier, callback);
        }
    }
    // Set even when no port opened or none exists.
    out.markChosen = true;
    if (out.enabled.isEmpty())
    {
        if (! devices.isEmpty())
        {
            out.tipTitle = "MIDI ports are in use by another program";
            out.tipText = juce::String (devices.size())
                          + " port(s) found but none could be opened - close the DAW or standalone holding them, then enable them in MIDI Settings.";
        }
        return out;
    }
    out.tipTitle = out.enabled.size() == 1 ? "MIDI input enabled: " + out.enabled[0]
                                           : juce::String (out.enabled.size()) + " MIDI inputs enabled";
    out.tipText = "First run - your controllers are switched on. Change this any time in MIDI Settings.";
    return out;
}

juce::StringArray enabledManagerInputs (MidiPortSystem& ports)
{
    juce::StringArray names;
    for (const auto& d : ports.inputDevices())
        if (ports.isManagerInputEnabled (d.identifier))
            names.add (d.name);
    return names;
}

juce::StringArray midiPortTraceLines (MidiPortSystem& ports, const juce::String& openOutput)
{
    juce::StringArray lines;
    for (const auto& d : ports.inputDevices())
        lines.add (juce::String ("MIDI-IN ") + (ports.isManagerInputEnabled (d.identifier) ? "[ON ] " : "[off] ") + d.name);
    lines.add (openOutput.isNotEmpty() ? "MIDI-OUT " + openOutput : juce::String ("MIDI-OUT (none)"));
    return lines;
}

// ---- voice bus sender ------------------------------------------------------------------------------

bool isVoiceBusSenderAlive (VoiceBusLiveness& state, const VoiceBus* bus, double nowMs)
{
    if (! state.watching)
        return false;
    if (bus == nullptr || ! bus->isOpen())
        return true;
    const std::uint64_t sum = bus->getWriterCounter() + bus->getReaderCounter();
    // The initial lastSum of all ones makes the first real sum count as a change, which starts the
    // quiet period at nowMs.
    if (sum != state.lastSum)
    {
        state.lastSum = sum;
        state.lastChangeMs = nowMs;
        return true;
    }
    if (nowMs - state.lastChangeMs >= 2000.0)
    {
        // Latches: later counter movement goes unnoticed until watching is set again. With the
        // last change at 5000 ms, 6999 still returns true and 7000 ends the watch.
        state.watching = false;
        return false;
    }
    return true;
}

} // namespace tq
