#pragma once

// Powers at several frequencies of one stretch, read two to a vector register and several such
// pairs in one pass over the stretch. Each lane makes exactly the sums it makes read alone (the
// same operations in the same order, rounded alike): the scans' notes depend on these readings to
// the last bit.

#include <algorithm>
#include <cmath>

namespace tq
{
namespace lanes
{

// (two doubles a vector; the compiler's vector operations act lane by lane)
typedef double Pair __attribute__ ((vector_size (16)));

inline Pair pairOf (double a, double b) noexcept
{
    Pair p = { a, b };
    return p;
}

// Goertzel's recurrence, s0 = x + c s1 - s2 over the stretch, for `P` pairs of coefficients; the
// power s1 s1 + s2 s2 - c s1 s2 at each.
template <int P>
inline void goertzelPairs (const double* x, int size, const double* cs, double* power) noexcept
{
    Pair c[P], s1[P], s2[P];
    for (int p = 0; p < P; ++p)
    {
        c[p] = pairOf (cs[2 * p], cs[2 * p + 1]);
        s1[p] = s2[p] = pairOf (0.0, 0.0);
    }
    for (int i = 0; i < size; ++i)
    {
        const Pair v = pairOf (x[i], x[i]);
        for (int p = 0; p < P; ++p)
        {
            const Pair s0 = v + c[p] * s1[p] - s2[p];
            s2[p] = s1[p];
            s1[p] = s0;
        }
    }
    for (int p = 0; p < P; ++p)
    {
        const Pair e = s1[p] * s1[p] + s2[p] * s2[p] - c[p] * s1[p] * s2[p];
        power[2 * p] = e[0];
        power[2 * p + 1] = e[1];
    }
}

// Goertzel's powers at more than ten coefficients with four to a vector register, where the
// processor has such registers (the same operations lane by lane, no fused multiply-add); false,
// reading nothing, where it has not.
bool wideGoertzelPowers (const double* x, int size, const double* cs, int count, double* power) noexcept;

// Goertzel's powers at each of `count` coefficients (2 cos of each frequency's step) over x.
inline void goertzelPowers (const double* x, int size, const double* cs, int count, double* power) noexcept
{
    // (more than five pairs take two passes here: wider registers read them in one)
    if (count > 10 && wideGoertzelPowers (x, size, cs, count, power))
        return;
    // (up to five pairs a pass: enough recurrences side by side to fill the time each step
    // waits on the one before, few enough to stay in the registers)
    int k = 0;
    for (int pairs = count / 2; pairs > 0;)
    {
        const int take = pairs <= 5 ? pairs : (pairs <= 10 ? (pairs + 1) / 2 : 5);
        switch (take)
        {
            case 1: goertzelPairs<1> (x, size, cs + k, power + k); break;
            case 2: goertzelPairs<2> (x, size, cs + k, power + k); break;
            case 3: goertzelPairs<3> (x, size, cs + k, power + k); break;
            case 4: goertzelPairs<4> (x, size, cs + k, power + k); break;
            default: goertzelPairs<5> (x, size, cs + k, power + k); break;
        }
        k += 2 * take;
        pairs -= take;
    }
    if (k < count)
    {
        const double last[2] = { cs[k], cs[k] };
        double both[2];
        goertzelPairs<1> (x, size, last, both);
        power[k] = both[0];
    }
}

// One DFT bin a lane, its phase turned on by a rotation a sample (re += x c, im -= x s, then
// (c, s) turned by the step's cos and sin), for `P` pairs of frequencies given as their steps'
// cos and sin; the power re re + im im at each.
template <int P>
inline void rotationPairs (const double* x, int size, const double* cw, const double* sw, double* power) noexcept
{
    Pair c[P], s[P], re[P], im[P], rc[P], rs[P];
    for (int p = 0; p < P; ++p)
    {
        rc[p] = pairOf (cw[2 * p], cw[2 * p + 1]);
        rs[p] = pairOf (sw[2 * p], sw[2 * p + 1]);
        c[p] = pairOf (1.0, 1.0);
        s[p] = re[p] = im[p] = pairOf (0.0, 0.0);
    }
    for (int i = 0; i < size; ++i)
    {
        const Pair v = pairOf (x[i], x[i]);
        for (int p = 0; p < P; ++p)
        {
            re[p] += v * c[p];
            im[p] -= v * s[p];
            const Pair nc = c[p] * rc[p] - s[p] * rs[p];
            s[p] = s[p] * rc[p] + c[p] * rs[p];
            c[p] = nc;
        }
    }
    for (int p = 0; p < P; ++p)
    {
        const Pair e = re[p] * re[p] + im[p] * im[p];
        power[2 * p] = e[0];
        power[2 * p + 1] = e[1];
    }
}

// Each of `count` frequencies' rotations (cos, -sin of its phase at each sample, as the
// recurrence above turns them), kept for at least `size` samples while a `RotationsScope` lives
// on this thread, into `turns` (valid until the next call); false without a scope.
bool keptRotations (const double* cw, const double* sw, int count, int size, const Pair** turns);

// The powers re re + im im of `L` lanes read against their kept rotations: (re, im) += x (cos,
// -sin) a sample, the same sums the recurrence makes.
template <int L>
inline void keptPowers (const double* x, int size, const Pair* const* turns, double* power) noexcept
{
    Pair sum[L];
    for (int l = 0; l < L; ++l)
        sum[l] = pairOf (0.0, 0.0);
    for (int i = 0; i < size; ++i)
    {
        const Pair v = pairOf (x[i], x[i]);
        for (int l = 0; l < L; ++l)
            sum[l] += v * turns[l][i];
    }
    for (int l = 0; l < L; ++l)
        power[l] = sum[l][0] * sum[l][0] + sum[l][1] * sum[l][1];
}

// The rotations' powers at each of `count` frequencies (steps' cos and sin) over x, up to 16.
inline void rotationPowers (const double* x, int size, const double* cw, const double* sw, int count, double* power)
{
    // (an odd lane out read beside a copy of itself: a pass costs the time each step waits on
    // the one before, however few its lanes)
    constexpr int kMost = 16;
    double c[kMost], s[kMost], out[kMost];
    const int n = std::clamp (count, 0, kMost), even = n + n % 2;
    const Pair* turns[kMost];
    if (n > 0 && size > 0 && keptRotations (cw, sw, n, size, turns))
    {
        for (int k = 0; k < n;)
        {
            const int lanes = std::min (n - k, 4);
            switch (lanes)
            {
                case 1: keptPowers<1> (x, size, turns + k, power + k); break;
                case 2: keptPowers<2> (x, size, turns + k, power + k); break;
                case 3: keptPowers<3> (x, size, turns + k, power + k); break;
                default: keptPowers<4> (x, size, turns + k, power + k); break;
            }
            k += lanes;
        }
        return;
    }
    for (int l = 0; l < even; ++l)
    {
        c[l] = cw[std::min (l, n - 1)];
        s[l] = sw[std::min (l, n - 1)];
    }
    for (int k = 0; k < even;)
    {
        const int pairs = std::min ((even - k) / 2, 4);
        switch (pairs)
        {
            case 1: rotationPairs<1> (x, size, c + k, s + k, out + k); break;
            case 2: rotationPairs<2> (x, size, c + k, s + k, out + k); break;
            case 3: rotationPairs<3> (x, size, c + k, s + k, out + k); break;
            default: rotationPairs<4> (x, size, c + k, s + k, out + k); break;
        }
        k += 2 * pairs;
    }
    std::copy (out, out + n, power);
}

} // namespace lanes

// While one lives, the powers at a frequency (`powersAtHz`) read on this thread keep its
// rotations and read each stretch against them (a scan reads the same keys' partials again and
// again); they go with it. Every power the same to the bit.
class RotationsScope
{
public:
    RotationsScope();
    ~RotationsScope();
    RotationsScope (const RotationsScope&) = delete;
    RotationsScope& operator= (const RotationsScope&) = delete;

    struct Kept;

private:
    friend bool lanes::keptRotations (const double*, const double*, int, int, const lanes::Pair**);
    Kept* kept;
    RotationsScope* outer;
};

} // namespace tq
