/*
 * Reads a font file's character map into sorted ranges of codes and answers lookups against them
 * by binary search. fromFontData walks from the table directory to the cmap table, then through
 * its subtables, and passes the codes found to add. A bounds-checked view guards the walk, so data
 * that ends early stops the reading where it no longer fits. Codes from several subtables go into
 * one list and may overlap, so normalise has to run before contains is used; both factory
 * functions end with it.
 */
#include "app/GlyphCoverage.h"

#include <algorithm>

namespace tq
{
namespace
{

// A big-endian view of bytes it does not own. u16 and u32 do no checking, so a has call covering
// the same bytes must come first.
struct Reader
{
    const juce::uint8* bytes;
    size_t size;

    // Written as a subtraction so that a huge offset or count can't wrap round: for a size of 100,
    // offset 96 and count 4 pass, while offset 101 fails before size - offset is worked out.
    bool has (size_t offset, size_t count) const noexcept { return offset <= size && count <= size - offset; }
    juce::uint32 u16 (size_t o) const noexcept { return (juce::uint32 (bytes[o]) << 8) | bytes[o + 1]; }
    juce::uint32 u32 (size_t o) const noexcept { return (u16 (o) << 16) | u16 (o + 2); }
};

} // namespace

void GlyphCoverage::add (juce::uint32 first, juce::uint32 last)
{
    // An inverted range is dropped here, and the format 12 code relies on that for groups left
    // with no codes.
    if (first <= last)
        ranges.emplace_back (first, last);
}

void GlyphCoverage::normalise()
{
    // Sorting by first code lets one pass merge everything, since a range can then only touch the
    // last one kept.
    std::sort (ranges.begin(), ranges.end());
    std::vector<std::pair<juce::uint32, juce::uint32>> merged;
    for (const auto& r : ranges)
    {
        // The + 1 joins neighbours as well as overlaps: 65-70 and 71-80 become 65-80. The larger
        // end is kept because a range may lie wholly inside the one before it.
        if (! merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max (merged.back().second, r.second);
        else
            merged.push_back (r);
    }
    ranges = std::move (merged);
}

GlyphCoverage GlyphCoverage::fromFontData (const void* data, size_t size)
{
    GlyphCoverage cover;
    if (data == nullptr)
        return cover;
    const Reader in { static_cast<const juce::uint8*> (data), size };
    // The directory header takes 12 bytes, with the table count at byte 4; the 16-byte entries
    // follow it, so entry 2 starts at 12 + 32 = 44.
    if (! in.has (0, 12))
        return cover;

    size_t cmap = 0;
    const auto tables = in.u16 (4);
    for (juce::uint32 i = 0; i < tables; ++i)
    {
        const size_t entry = 12 + 16 * static_cast<size_t> (i);
        if (! in.has (entry, 16))
            return cover;
        if (in.u32 (entry) == 0x636d6170)  // 'cmap'
            cmap = in.u32 (entry + 8);
    }
    // Offset 0 doubles as "no such table", as the file header lies there.
    if (cmap == 0 || ! in.has (cmap, 4))
        return cover;

    const auto subtables = in.u16 (cmap + 2);
    for (juce::uint32 i = 0; i < subtables; ++i)
    {
        const size_t entry = cmap + 4 + 8 * static_cast<size_t> (i);
        if (! in.has (entry, 8))
            break;
        const auto platform = in.u16 (entry), encoding = in.u16 (entry + 2);
        // Subtables for other encodings are skipped because their codes are not Unicode values and
        // would mark the wrong characters as covered.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
        if (! unicode)
            continue;
        // The subtable offset counts from the start of the cmap table, not from the start of the
        // file.
        const size_t s = cmap + in.u32 (entry + 4);
        if (! in.has (s, 2))
            continue;

        switch (in.u16 (s))
        {
            case 0:
                if (in.has (s + 6, 256))
                    for (juce::uint32 c = 0; c < 256; ++c)
                        if (in.bytes[s + 6 + c] != 0)
                            cover.add (c, c);
                break;

            case 4:
            {
                if (! in.has (s, 14))
                    break;
                // The file stores twice the segment count. Four parallel arrays of 16-bit values
                // follow, with 2 bytes of padding after the end codes, which is the + 2 in starts.
                const size_t segments = in.u16 (s + 6) / 2;
                const size_t ends = s + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                             rangeOffsets = deltas + 2 * segments;
                if (! in.has (rangeOffsets, 2 * segments))
                    break;
                for (size_t k = 0; k < segments; ++k)
                {
                    const auto first = in.u16 (starts + 2 * k), last = in.u16 (ends + 2 * k);
                    // A segment starting at 0xFFFF is the closing marker of the table, not a real
                    // character.
                    if (first == 0xFFFF || first > last)
                        continue;
                    const auto delta = in.u16 (deltas + 2 * k), rangeOffset = in.u16 (rangeOffsets + 2 * k);
                    // Without a range offset the glyph is (code + delta) modulo 65536. For code
                    // 65, a delta of 0xFFC0 gives glyph 1, and 0xFFBF gives glyph 0, which means
                    // missing.
                    if (rangeOffset == 0)
                    {
                        // every code maps, except the one whose delta wraps to glyph 0
                        for (juce::uint32 c = first; c <= last; ++c)
                            if (((c + delta) & 0xFFFF) != 0)
                                cover.add (c, c);
                        continue;
                    }
                    for (juce::uint32 c = first; c <= last; ++c)
                    {
                        // The range offset counts from the position of its own entry in the file,
                        // hence the 2 * k. With k = 1, an offset of 4 and the third code of the
                        // segment, the glyph is read at rangeOffsets + 2 + 4 + 4.
                        const size_t at = rangeOffsets + 2 * k + rangeOffset + 2 * (c - first);
                        if (in.has (at, 2) && in.u16 (at) != 0)
                            cover.add (c, c);
                    }
                }
                break;
            }

            case 12:
            {
                if (! in.has (s, 16))
                    break;
                const auto groups = in.u32 (s + 12);
                // The group count comes from the file and may be far too large; the check inside
                // ends the loop at the first group that doesn't fit, and the groups before it
                // still count.
                for (juce::uint32 k = 0; k < groups; ++k)
                {
                    const size_t g = s + 16 + 12 * static_cast<size_t> (k);
                    if (! in.has (g, 12))
                        break;
                    // The end is cut to the last Unicode code point, which also keeps the + 1 in
                    // normalise from overflowing for these ranges.
                    const auto first = in.u32 (g), last = std::min (in.u32 (g + 4), juce::uint32 (0x10FFFF));
                    if (in.u32 (g + 8) == 0 && first <= last)
                        cover.add (first + 1, last);  // the first code of the group maps to glyph 0
                    else
                        cover.add (first, last);
                }
                break;
            }

            default:
                break;
        }
    }
    cover.normalise();
    return cover;
}

GlyphCoverage GlyphCoverage::ofCharacters (std::initializer_list<juce::juce_wchar> characters)
{
    GlyphCoverage cover;
    for (const auto c : characters)
        cover.add (static_cast<juce::uint32> (c), static_cast<juce::uint32> (c));
    cover.normalise();
    return cover;
}

bool GlyphCoverage::contains (juce::juce_wchar c) const noexcept
{
    // Finds the first range that starts after the code; only the one before it can hold the code.
    // With 65-90 and 97-122, code 95 lands on 97, steps back to 65-90 and fails as 95 > 90.
    const auto code = static_cast<juce::uint32> (c);
    const auto it = std::upper_bound (ranges.begin(), ranges.end(), code,
                                      [] (juce::uint32 v, const auto& r) { return v < r.first; });
    return it != ranges.begin() && code <= std::prev (it)->second;
}

} // namespace tq
