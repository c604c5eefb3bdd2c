/*
 * Turns a juce::MidiBuffer into a list of plain values that tests can compare with == and print on
 * failure, and builds expected messages in the same form. events() makes the list, onChannel()
 * narrows it, and the replay helpers walk it in order to work out what a receiver would hold. The
 * accessors index the raw bytes without a length check, so they rely on channel messages that
 * start with a status byte.
 */
#pragma once

// Helpers for the engine tests: MIDI events as comparable values and note builders.

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <ostream>
#include <vector>

namespace tq::test
{

// Equality needs the same sample position and the same bytes, so a message that moves by one
// sample counts as a difference.
struct Ev
{
    int sample = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const Ev& o) const { return sample == o.sample && bytes == o.bytes; }
    int channel() const { return (bytes[0] & 0x0f) + 1; }
    int kind() const { return bytes[0] & 0xf0; }
    bool isBend() const { return kind() == 0xe0; }
    // The low seven bits come first: data bytes 85 and 64 give 85 + 64 * 128 = 8277.
    int bendValue() const { return bytes[1] | (bytes[2] << 7); }
    bool isNoteOn() const { return kind() == 0x90 && bytes[2] > 0; }
    // A note-on with velocity 0 ends a note in MIDI, so it counts here and is excluded from
    // isNoteOn().
    bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && bytes[2] == 0); }
    bool isController(int n) const { return kind() == 0xb0 && bytes[1] == n; }
};

inline std::ostream& operator<<(std::ostream& os, const Ev& e)
{
    os << "@" << e.sample << "[";
    for (size_t i = 0; i < e.bytes.size(); ++i)
        os << (i ? " " : "") << std::hex << int(e.bytes[i]) << std::dec;
    return os << "]";
}

inline std::vector<Ev> events(const juce::MidiBuffer& midi)
{
    std::vector<Ev> out;
    for (const auto m : midi)
        out.push_back({m.samplePosition, std::vector<std::uint8_t>(m.data, m.data + m.numBytes)});
    return out;
}

inline std::vector<Ev> onChannel(const std::vector<Ev>& evs, int channel)
{
    std::vector<Ev> out;
    for (const auto& e : evs)
        if (e.channel() == channel)
            out.push_back(e);
    return out;
}

// Expects ch in 1..16. Nothing is masked, so 17 would spill into the kind: 0x80 | 16 is 0x90, a
// note-on.
inline std::uint8_t st(int kind, int ch) { return static_cast<std::uint8_t>(kind | (ch - 1)); }
inline Ev cc(int s, int ch, int n, int v) { return {s, {st(0xb0, ch), std::uint8_t(n), std::uint8_t(v)}}; }
inline Ev bend(int s, int ch, int v) { return {s, {st(0xe0, ch), std::uint8_t(v & 0x7f), std::uint8_t(v >> 7)}}; }
inline Ev pressure(int s, int ch, int v) { return {s, {st(0xd0, ch), std::uint8_t(v)}}; }
inline Ev on(int s, int ch, int n, int v) { return {s, {st(0x90, ch), std::uint8_t(n), std::uint8_t(v)}}; }
inline Ev off(int s, int ch, int n, int v = 0) { return {s, {st(0x80, ch), std::uint8_t(n), std::uint8_t(v)}}; }

// The RPN 0 group with the null RPN, as the engine sends it at sample 0.
inline std::vector<Ev> sensitivity(int ch, int semis)
{
    // Controllers 101 and 100 must select the parameter before 6 and 38 set its value. The closing
    // 127 pair deselects it, so later data entry cannot change the range.
    return {cc(0, ch, 101, 0), cc(0, ch, 100, 0), cc(0, ch, 6, semis), cc(0, ch, 38, 0), cc(0, ch, 101, 127),
            cc(0, ch, 100, 127)};
}

inline void append(std::vector<Ev>& to, const std::vector<Ev>& more) { to.insert(to.end(), more.begin(), more.end()); }

inline NoteData makeNote(int id, int nn, double start, double len, int vel = 100)
{
    NoteData n;
    n.id = id;
    n.nn = nn;
    n.start = start;
    n.len = len;
    n.vel = vel;
    return n;
}

// The pitch-bend value a receiver holds on `channel` just before the first note-on of
// `note` there (8192 when nothing was sent).
inline int bendAtNoteOn(const std::vector<Ev>& evs, int channel, int note)
{
    int value = 8192;
    for (const auto& e : evs)
    {
        if (e.channel() != channel)
            continue;
        if (e.isBend())
            value = e.bendValue();
        if (e.isNoteOn() && e.bytes[1] == note)
            return value;
    }
    // No matching note-on was found; -1 lies outside the bend range 0..16383.
    return -1;
}

}  // namespace tq::test

namespace tq::test
{
// The (channel, note) pairs a receiver holds after playing `evs` on top of `held`.
inline std::vector<std::pair<int, int>> soundingAfter(const std::vector<Ev>& evs,
                                                      std::vector<std::pair<int, int>> held = {})
{
    for (const auto& e : evs)
    {
        if (e.isNoteOn())
            held.emplace_back(e.channel(), e.bytes[1]);
        else if (e.isNoteOff())
            for (auto it = held.begin(); it != held.end(); ++it)
                if (*it == std::make_pair(e.channel(), int(e.bytes[1])))
                {
                    // Only one pair goes per note-off, so a note started twice needs two note-offs
                    // to disappear.
                    held.erase(it);
                    break;
                }
    }
    // Sorted so that the result does not depend on the order in which notes began.
    std::sort(held.begin(), held.end());
    return held;
}
}  // namespace tq::test
