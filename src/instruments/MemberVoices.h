#pragma once

// The voice each MPE member channel (2 to 15) of a built-in instrument plays in. Channel 1's
// notes (a host's, a keyboard's) take any idle voice, so one may sit in a member channel's
// voice: that channel then trades voices with the member channel of an idle voice, and the
// channel-1 note keeps sounding. With no idle voice the member channel keeps its own voice
// (its note takes the channel-1 note's voice over).

#include <array>
#include <cstddef>

namespace tq
{

template <int Voices>
class MemberVoices
{
public:
    MemberVoices() noexcept { reset(); }

    void reset() noexcept
    {
        for (int i = 0; i < Voices; ++i)
            voice[static_cast<size_t>(i)] = i;
    }

    // The voice of member `member` (channel 2 + member). `holdsChannelOne(v)`: voice v sounds a
    // channel-1 note; `idle(v)`: voice v sounds nothing and holds no channel-1 note.
    template <typename HoldsChannelOne, typename Idle>
    int voiceFor(int member, HoldsChannelOne&& holdsChannelOne, Idle&& idle) noexcept
    {
        const int held = voice[static_cast<size_t>(member)];
        if (!holdsChannelOne(held))
            return held;
        for (int other = 0; other < Voices; ++other)
        {
            const int v = voice[static_cast<size_t>(other)];
            if (idle(v))
            {
                voice[static_cast<size_t>(other)] = held;
                voice[static_cast<size_t>(member)] = v;
                return v;
            }
        }
        return held;
    }

private:
    std::array<int, static_cast<size_t>(Voices)> voice{};
};

}  // namespace tq
