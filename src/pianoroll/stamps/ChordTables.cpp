/*
 * Supplies the fixed chord tables and the pure calculations around them: names by index, the
 * inversion of an interval list and the row count of wrapped pills. The only lasting data are
 * static tables, built on first use and returned by reference, so a reference to a family stays
 * valid for the whole run. An index out of range falls back to "Single" or "Root" instead of
 * failing.
 */
#include "pianoroll/stamps/ChordTables.h"

#include <algorithm>
#include <array>

namespace tq
{

juce::String chordFamilyName (int family)
{
    static const char* const names[] = { "Single", "Intervals", "Triads", "7ths", "Extended", "Special", "Custom" };
    return family >= 0 && family < kChordFamilyCount ? names[family] : names[0];
}

const ChordFamily& builtInChordFamily (int family)
{
    static const std::array<ChordFamily, 6> tables = {
        ChordFamily { { "Single", { 0 } } },
        ChordFamily { { "Power", { 0, 7 } }, { "Octave", { 0, 12 } } },
        ChordFamily { { "Major", { 0, 4, 7 } }, { "Minor", { 0, 3, 7 } }, { "Dim", { 0, 3, 6 } },
                      { "Aug", { 0, 4, 8 } }, { "Sus2", { 0, 2, 7 } }, { "Sus4", { 0, 5, 7 } } },
        ChordFamily { { "Dom7", { 0, 4, 7, 10 } }, { "Maj7", { 0, 4, 7, 11 } }, { "Min7", { 0, 3, 7, 10 } },
                      { "m7b5", { 0, 3, 6, 10 } }, { "Dim7", { 0, 3, 6, 9 } }, { "MinMaj7", { 0, 3, 7, 11 } },
                      { "Aug7", { 0, 4, 8, 10 } }, { "Maj6", { 0, 4, 7, 9 } }, { "Min6", { 0, 3, 7, 9 } } },
        ChordFamily { { "Add9", { 0, 4, 7, 14 } }, { "Maj9", { 0, 4, 7, 11, 14 } }, { "Min9", { 0, 3, 7, 10, 14 } },
                      { "Dom9", { 0, 4, 7, 10, 14 } }, { "7#9", { 0, 4, 7, 10, 15 } }, { "Add11", { 0, 4, 7, 17 } },
                      { "Maj11", { 0, 4, 7, 11, 14, 17 } }, { "Min11", { 0, 3, 7, 10, 14, 17 } },
                      { "Dom13", { 0, 4, 7, 10, 14, 21 } }, { "Min13", { 0, 3, 7, 10, 14, 21 } } },
        ChordFamily { { "Quartal", { 0, 5, 10 } }, { "Quintal", { 0, 7, 14 } }, { "Cluster", { 0, 2, 4 } },
                      { "So What", { 0, 5, 10, 15, 19 } } },
    };
    // The Custom index 6 also lands on the Single table here, so a caller that wants the user's
    // chords has to branch first, as ChordVoicing::familyTable does.
    return family >= 1 && family <= 5 ? tables[static_cast<size_t> (family)] : tables[0];
}

juce::String inversionName (int inversion)
{
    switch (inversion)
    {
        case 1: return "1st Inv";
        case 2: return "2nd Inv";
        case 3: return "3rd Inv";
        default: return "Root";
    }
}

std::vector<int> applyChordInversion (const std::vector<int>& intervals, int inversions)
{
    auto out = intervals;
    if (out.size() < 2 || inversions <= 0)
        return out;
    // At least one tone stays unraised: a triad asked for inversion 3 gets 2.
    const int n = std::min (inversions, static_cast<int> (out.size()) - 1);
    for (int i = 0; i < n; ++i)
    {
        // The sort brings the next lowest tone to the front for the next pass. One inversion of {
        // 0, 4, 7 } gives { 4, 7, 12 }, and the octave drop below makes it { -8, -5, 0 }.
        out.front() += 12;
        std::sort (out.begin(), out.end());
    }
    for (auto& v : out)
        v -= 12;
    return out;
}

int countWrappedRows (const std::vector<float>& widths, float gap, float wrapWidth)
{
    int rows = 1;
    float sum = 0.0f;
    for (float w : widths)
    {
        // The sum holds a gap after each earlier pill but none for the new one. Widths 40, 40, 40
        // with gap 5 and wrap width 90 need two rows, as 90 + 40 is too wide. A pill wider than
        // the whole row does not leave an empty row before it, because it wraps only behind
        // another pill.
        if (sum > 0.0f && sum + w > wrapWidth)
        {
            ++rows;
            sum = 0.0f;
        }
        sum += w + gap;
    }
    return rows;
}

} // namespace tq
