// The MPE check's engine: configuration, the plain note, the foreign and own bends, pressure
// and slide, each measured with the voice analyser on the rendered mono mix.

#include "editor/midi/MpeCheckEngine.h"

#include "voice/engine/VoiceAnalyser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{
namespace
{
// The note and the foreign bend use different member channels, so a bend on channel 2 should leave
// the note on channel 3 alone when the synth treats channels separately.
constexpr int kManagerChannel = 1, kNoteChannel = 3, kForeignChannel = 2, kTestNote = 57;

// Sorts the caller's vector in place and needs at least one element. With an even count it takes
// the upper middle value: for 1, 2, 3, 4 that is index 2, giving 3.
double medianOf (std::vector<double>& v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
}

// The buffer has at least two channels even for a mono plug-in, because render reads channels 0
// and 1 unconditionally.
MpeCheck::MpeCheck (juce::AudioPluginInstance& inst, double rate)
    : instance (inst), sampleRate (rate),
      channels (juce::jmax (2, inst.getTotalNumInputChannels(), inst.getTotalNumOutputChannels())),
      buffer (channels, kBlockSize)
{
    buffer.clear();
}

int MpeCheck::blocksFor (double rate, double milliseconds)
{
    // Rounds up to whole blocks: 60 ms at 48000 Hz is 2880 samples, or 5.625 blocks, so 6 are
    // rendered.
    return juce::jmax (1, static_cast<int> (std::ceil (rate * milliseconds / 1000.0 / kBlockSize)));
}

void MpeCheck::sendBendRangeRpn (int channel, int parameter, int value)
{
    const int ch = juce::jlimit (1, 16, channel);
    // All events sit at sample 0, so their effect depends on the order they are added in: select
    // the parameter, write its value, then deselect it.
    const auto cc = [this, ch] (int number, int v) { midi.addEvent (juce::MidiMessage::controllerEvent (ch, number, v), 0); };
    cc (101, (parameter >> 7) & 0x7f);
    cc (100, parameter & 0x7f);
    cc (6, value & 0x7f);
    cc (38, 0);
    // Selecting 127/127 is the null parameter; without it a later data entry on this channel would
    // still change the parameter just set.
    cc (101, 127);
    cc (100, 127);
}

void MpeCheck::render (double milliseconds, bool collect)
{
    const int blocks = blocksFor (sampleRate, milliseconds);
    for (int b = 0; b < blocks; ++b)
    {
        // A plug-in with an input bus must not hear the previous block.
        buffer.clear();
        instance.processBlock (buffer, midi);
        // Queued events must reach the first block only; left in place, a note-on would sound
        // again in every block of the render.
        midi.clear();
        ++blocksRendered;
        if (collect)
        {
            const float* l = buffer.getReadPointer (0);
            const float* r = buffer.getReadPointer (1);
            for (int i = 0; i < kBlockSize; ++i)
                collected.push_back ((l[i] + r[i]) * 0.5f);
        }
    }
}

// Rendering moves the synth forward, so each call measures the audio that follows the previous
// render, with whatever notes and controllers are still held.
MpeCheck::Measurement MpeCheck::measureNote (double milliseconds)
{
    collected.clear();
    render (milliseconds, true);
    Measurement m;
    double sum = 0.0;
    for (const float x : collected)
        sum += static_cast<double> (x) * x;
    m.rms = static_cast<float> (std::sqrt (sum / static_cast<double> (juce::jmax<size_t> (1, collected.size()))));

    VoiceAnalyser analyser;
    analyser.prepare (sampleRate, 256);
    std::vector<double> pitches, brightness;
    VoiceAnalyser::Frame frame;
    for (const float x : collected)
    {
        if (! analyser.pushSample (x, frame))
            continue;
        // Near-silent frames count for neither median. Pitch also needs a clarity of 0.8, while
        // brightness is kept for unpitched sound too.
        if (frame.rms > 0.0001f)
        {
            if (frame.pitch > 0.0f && frame.clarity >= 0.8f)
                pitches.push_back (frame.pitch);
            brightness.push_back (frame.brightness);
        }
    }
    // With fewer than four clear frames pitch stays 0 and hasPitch false, so callers test hasPitch
    // before comparing pitches.
    if (pitches.size() >= 4)
    {
        m.pitch = medianOf (pitches);
        m.hasPitch = true;
    }
    if (! brightness.empty())
        m.brightness = static_cast<float> (medianOf (brightness));
    return m;
}

int estimateBendRange (double measured, int sentRange, double t)
{
    // The wheel was moved by t / sentRange of its full scale, so dividing by that share gives the
    // full range. With 48 sent, t = 12 and 3 semitones measured, x is 3 * 48 / 12 = 12.
    const double x = std::abs (measured) * sentRange / t;
    double estimate = std::round (x);
    double best = -1.0;
    for (const int common : { 1, 2, 3, 4, 5, 7, 12, 24, 36, 48, 60, 72, 96 })
    {
        const double distance = std::abs (x - common);
        // The tolerance is 0.6 up to a range of 10 and 6 % above it: 46 is within 2.88 of 48 and
        // snaps to it, while 20 is too far from 24 and stays 20. On a tie the smaller range wins.
        if (distance <= std::max (0.6, 0.06 * common) && (best < 0.0 || distance < best))
        {
            best = distance;
            estimate = common;
        }
    }
    return estimate < 1.0 ? 0 : static_cast<int> (estimate);
}

bool soundReacts (const MpeCheck::Measurement& on, const MpeCheck::Measurement& off)
{
    // Two almost silent measurements would otherwise be compared by a ratio that says nothing
    // about the controller.
    if (on.rms < 0.00001f && off.rms < 0.00001f)
        return false;
    const float ratio = (on.rms + 0.000001f) / (off.rms + 0.000001f);
    // The level limits are roughly reciprocal (1 / 1.15 is about 0.87), so getting louder and
    // getting softer count alike. A change of tone at equal level is caught by brightness.
    return ratio > 1.15f || ratio < 0.87f || std::abs (on.brightness - off.brightness) > 0.04f;
}

// A single held note serves every measurement, so each bend is returned to centre and rendered
// before the next step. The pressure and slide steps need sound but no clear pitch.
MpeCheckResult runMpeCheck (juce::AudioPluginInstance& instance, double sampleRate, int bendRange)
{
    MpeCheckResult result;
    result.sentRange = juce::jlimit (1, 96, bendRange);
    MpeCheck check (instance, sampleRate);
    auto& midi = check.midi;
    const auto bend = [&midi] (int channel, int value) { midi.addEvent (juce::MidiMessage::pitchWheel (channel, value), 0); };

    // Parameter 6 on channel 1 announces a lower zone with 15 member channels. It goes before the
    // bend ranges because the MPE specification has a receiver reset those when it gets this
    // message.
    check.sendBendRangeRpn (kManagerChannel, 6, 15);
    for (int ch = 2; ch <= 16; ++ch)
    {
        check.sendBendRangeRpn (ch, 0, result.sentRange);
        bend (ch, 8192);
    }
    check.render (60, false);

    midi.addEvent (juce::MidiMessage::noteOn (kNoteChannel, kTestNote, static_cast<juce::uint8> (100)), 0);
    // The attack is rendered but not collected, so the reference measurement starts 250 ms into
    // the note.
    check.render (250, false);
    const auto a = check.measureNote (300);
    result.madeSound = a.rms > 0.0002f;
    result.hasClearPitch = a.hasPitch;

    if (! result.madeSound)
    {
        midi.addEvent (juce::MidiMessage::allNotesOff (kNoteChannel), 0);
        // Events are delivered only by a render, so the note is released here before the early
        // return.
        check.render (50, false);
        return result;
    }

    if (result.hasClearPitch)
    {
        bend (kForeignChannel, 16383);
        check.render (120, false);
        const auto b = check.measureNote (250);
        bend (kForeignChannel, 8192);
        check.render (150, false);
        // Without a clear pitch during the bend, bendTested stays false, and mpeOn = false then
        // means unknown rather than off.
        if (b.hasPitch)
        {
            result.bendTested = true;
            result.mpeOn = std::abs (b.pitch - a.pitch) < 0.3;
        }

        // The own bend is at most an octave. For a sent range of 48, t is 12 and the wheel goes to
        // 8192 + 2048 = 10240; for a range of 2 it goes to the top, 16383.
        const double t = std::min (result.sentRange, 12);
        const int v = juce::jlimit (0, 16383, 8192 + static_cast<int> (std::lround (t * 8191.0 / result.sentRange)));
        bend (kNoteChannel, v);
        check.render (150, false);
        const auto c = check.measureNote (250);
        bend (kNoteChannel, 8192);
        check.render (150, false);
        if (c.hasPitch)
        {
            result.bendRangeMeasured = true;
            result.measuredPitchChange = c.pitch - a.pitch;
            // A synth that kept a range of 2 when 48 was sent moves only 0.5 instead of 12
            // semitones; the estimate is then 0.5 * 48 / 12 = 2.
            result.rangesMatch = std::abs (result.measuredPitchChange - t) < 0.5;
            result.synthRange = result.rangesMatch ? result.sentRange : estimateBendRange (result.measuredPitchChange, result.sentRange, t);
        }
    }

    // The zero is sent explicitly so that "off" is a known state, and 120 ms pass before it is
    // measured.
    midi.addEvent (juce::MidiMessage::channelPressureChange (kNoteChannel, 0), 0);
    check.render (120, false);
    const auto p0 = check.measureNote (200);
    midi.addEvent (juce::MidiMessage::channelPressureChange (kNoteChannel, 127), 0);
    check.render (150, false);
    const auto p1 = check.measureNote (200);
    result.pressureTested = true;
    result.pressureChangesSound = soundReacts (p1, p0);
    // Pressure goes back to zero in the same block as the slide's zero, so both slide measurements
    // are taken without it.
    midi.addEvent (juce::MidiMessage::channelPressureChange (kNoteChannel, 0), 0);

    midi.addEvent (juce::MidiMessage::controllerEvent (kNoteChannel, 74, 0), 0);
    check.render (120, false);
    const auto s0 = check.measureNote (200);
    midi.addEvent (juce::MidiMessage::controllerEvent (kNoteChannel, 74, 127), 0);
    check.render (150, false);
    const auto s1 = check.measureNote (200);
    result.slideTested = true;
    result.slideChangesSound = soundReacts (s1, s0);

    midi.addEvent (juce::MidiMessage::noteOff (kNoteChannel, kTestNote, static_cast<juce::uint8> (0)), 0);
    midi.addEvent (juce::MidiMessage::allNotesOff (kNoteChannel), 0);
    check.render (60, false);
    return result;
}

} // namespace tq
