#pragma once

// The voice input chain's low-pass and high-pass: RBJ designs with Q = 1/sqrt(2), shared by the
// live recorder and the offline chain of a file.

#include <cmath>

namespace tq
{

// Fills b0, b1, b2, a1 and a2 (normalised by a0) of any biquad with those float members.
template <typename Biquad>
void designVoiceInputBiquad(Biquad& q, bool highPass, double hz, double rate) noexcept
{
    const double w = 2.0 * 3.14159265358979323846 * hz / rate;
    const double c = std::cos(w), alpha = std::sin(w) / 1.4142, a0 = 1.0 + alpha;
    const double edge = highPass ? 1.0 + c : 1.0 - c;
    q.b0 = q.b2 = static_cast<float>(edge / 2.0 / a0);
    q.b1 = static_cast<float>((highPass ? -edge : edge) / a0);
    q.a1 = static_cast<float>(-2.0 * c / a0);
    q.a2 = static_cast<float>((1.0 - alpha) / a0);
}

}  // namespace tq
