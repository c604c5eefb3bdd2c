// Scala scale files (.scl): comment lines starting with "!", a description line, a count
// line, then one pitch a line (cents when it holds a ".", else a ratio or an integer); the
// last pitch is the period.

#include "model/xml/StrictUtf8.h"
#include "platform/OutsideFile.h"
#include "tuning/ScalaReport.h"
#include "tuning/Tuning.h"
#include "tuning/TuningMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{
namespace
{

// The integer at the start of the text before the first space: a sign and digits, else 0.
int readCount (const juce::String& line)
{
    // Text without leading digits gives 0, which parseScala then reports as a count of 0 or less.
    const auto text = line.upToFirstOccurrenceOf (" ", false, false);
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';
    long long value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // The value is held at the int maximum, so a long run of digits cannot overflow and still
        // fails the kMaxScalaNotes test instead of wrapping to a small count.
        value = std::min<long long> (value * 10 + (p.getAndAdvance() - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int> (negative ? -value : value);
}

// Empty text gives true as well, but parseScala passes on only trimmed, non-empty lines that do
// not start with "!", so the token is never empty.
bool allDigits (const juce::String& token)
{
    for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// The pitch of one line in cents; NaN when the line cannot be read.
double readPitch (const juce::String& line)
{
    constexpr double unreadable = std::numeric_limits<double>::quiet_NaN();
    const auto token = line.upToFirstOccurrenceOf (" ", false, false)
                           .upToFirstOccurrenceOf ("\t", false, false)
                           .upToFirstOccurrenceOf ("!", false, false);
    double cents = unreadable;
    // The dot is tested first and decides the unit: "100.0" is 100 cents, while "100" is the ratio
    // 100/1, about 7972.6 cents. Only the dotted form can give a negative pitch; a signed integer
    // fails allDigits and stays unreadable.
    if (token.containsChar ('.'))
    {
        cents = tuningmath::readLeadingNumber (token);
    }
    else if (token.containsChar ('/'))
    {
        const double numerator = tuningmath::readLeadingNumber (token.upToFirstOccurrenceOf ("/", false, false));
        const double denominator = tuningmath::readLeadingNumber (token.fromFirstOccurrenceOf ("/", false, false));
        // Both parts must be positive before the logarithm, which also rules out a division by
        // zero. "3/2" gives 701.955.
        if (numerator > 0.0 && denominator > 0.0)
            cents = 1200.0 * std::log2 (numerator / denominator);
    }
    else if (allDigits (token))
    {
        const double value = tuningmath::readLeadingNumber (token);
        if (value > 0.0)
            cents = 1200.0 * std::log2 (value);
    }
    // A value no arithmetic can use (an overflowing number) counts as unreadable too.
    return std::isfinite (cents) ? cents : unreadable;
}

}  // namespace

juce::String decodeOutsideText (const char* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // The casts matter where char is signed: a byte such as 0xef would then be negative and never
    // equal the constant. The mark is dropped before the validity test and the conversion, so
    // neither sees it.
    if (size >= 3 && static_cast<unsigned char> (data[0]) == 0xef && static_cast<unsigned char> (data[1]) == 0xbb
        && static_cast<unsigned char> (data[2]) == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    // Text ends at a NUL byte.
    size = static_cast<std::size_t> (std::find (data, data + size, '\0') - data);
    if (isStrictUtf8 (data, static_cast<std::ptrdiff_t> (size)))
        return juce::String::fromUTF8 (data, static_cast<int> (size));

    // Latin-1: every byte is its own code point.
    std::string utf8;
    // No byte turns into more than two, so this one reservation is enough.
    utf8.reserve (size * 2);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto c = static_cast<unsigned char> (data[i]);
        if (c < 0x80)
        {
            utf8 += static_cast<char> (c);
        }
        else
        {
            // The top two bits go into the lead byte and the low six into the second: 0xe9 becomes
            // 0xc3 0xa9.
            utf8 += static_cast<char> (0xc0 | (c >> 6));
            utf8 += static_cast<char> (0x80 | (c & 0x3f));
        }
    }
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

Tuning Tuning::fromScalaFile (const juce::File& file, ScalaReport* report)
{
    juce::MemoryBlock bytes;
    const auto read = platform::readOutsideFile (file, kMaxScalaFileBytes, bytes);
    const auto text = read.ok() ? decodeOutsideText (static_cast<const char*> (bytes.getData()), bytes.getSize())
                                : juce::String();
    // A failed read still goes through the parser with empty text, so the caller gets a tuning
    // with its category and path set but no scale. parseScala resets the report, so the read fault
    // has to be written after it, replacing the "No description line" the empty text caused.
    auto tuning = parseScala (text, file.getFileNameWithoutExtension(), file.getFullPathName(), report);
    if (! read.ok() && report != nullptr)
    {
        if (read.fault == platform::FileReadFault::missing)
            report->problem = "File not found: " + file.getFileName();
        else if (file.isDirectory())
            report->problem = "Not a file: " + file.getFileName();
        else
        {
            // The two messages above name the file themselves; this reason is worded to follow the
            // file's name, as `refused` promises.
            report->problem = read.reason();
            report->refused = true;
        }
    }
    return tuning;
}

Tuning Tuning::parseScala (const juce::String& text, const juce::String& fallbackName, const juce::String& path,
                           ScalaReport* report)
{
    Tuning t;
    t.category = "Custom";
    t.isBuiltIn = false;
    t.sourcePath = path;
    t.rootDependent = true;
    t.numIntervals = 0;

    ScalaReport local;
    // With no report given, a local one takes the findings, so the code below needs no null
    // checks. The reset keeps a reused report from carrying over old problems.
    auto& found = report != nullptr ? *report : local;
    found = {};

    // Lines end at LF, CR or CR LF; a final line end starts no further line.
    auto unified = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
    if (unified.endsWithChar ('\n'))
        unified = unified.dropLastCharacters (1);
    juce::StringArray lines;
    if (unified.isNotEmpty())
        lines.addLines (unified);

    enum class Phase { description, count, pitches };
    auto phase = Phase::description;
    int count = 0;
    bool countRead = false;
    std::vector<double> pitches;
    int listed = 0;  // pitch lines met, read or not

    for (const auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.startsWithChar ('!'))
            continue;

        // A blank line counts as the description here and gives the fallback name, whereas the
        // later phases skip blank lines. CR LF must therefore already be a single line end, or the
        // extra blank line after a leading comment would be taken for the description.
        if (phase == Phase::description)
        {
            t.name = line.isNotEmpty() ? line : fallbackName;
            phase = Phase::count;
        }
        else if (phase == Phase::count)
        {
            if (line.isEmpty())
                continue;
            count = readCount (line);
            countRead = true;
            // Leaving here keeps the pitch lines unread; the count itself tells the checks below
            // which problem to report.
            if (count <= 0 || count > kMaxScalaNotes)
                break;
            phase = Phase::pitches;
        }
        else
        {
            // Only readable pitches use up the count. With a count of 3 and the lines "100.0",
            // "x", "200.0" and "2/1", the "x" is skipped and "2/1" still gets in; lines after that
            // are ignored.
            if (static_cast<int> (pitches.size()) >= count)
                break;
            if (line.isEmpty())
                continue;
            ++listed;
            const double cents = readPitch (line);
            if (std::isnan (cents))
                found.skippedLines.add (line);
            else
                pitches.push_back (cents);
        }
    }

    if (phase == Phase::description)
        found.problem = "No description line";
    else if (! countRead)
        found.problem = "No count line";
    else if (count <= 0)
        found.problem = "The count is 0 or less";
    else if (count > kMaxScalaNotes)
        found.problem = "declares " + juce::String (count) + " notes, more than " + juce::String (kMaxScalaNotes);
    else if (listed < count)
        found.problem = "declares " + juce::String (count) + " notes but lists " + juce::String (listed);
    else if (pitches.empty())
        found.problem = "No readable pitch line";
    // A count of 0 or less, or a list with no readable line, is a problem but not a refusal.
    // Skipped lines count as listed, so they alone never cause one.
    found.refused = countRead && (count > kMaxScalaNotes || (count > 0 && listed < count));
    // Without this, a list shorter than its count would still be turned into a scale from the
    // pitches it has.
    if (found.refused)
        pitches.clear();

    if (! pitches.empty())
    {
        // The last pitch becomes the period and leaves the list, while the implied 0 is put in
        // front: {386.314, 701.955, 1200} becomes {0, 386.314, 701.955} with period 1200. A period
        // of 1 cent or less falls back to an octave. The number of intervals follows the pitches
        // read, not the declared count.
        t.periodCents = pitches.back() > 1.0 ? pitches.back() : 1200.0;
        t.scaleCents.push_back (0.0);
        t.scaleCents.insert (t.scaleCents.end(), pitches.begin(), pitches.end() - 1);
        t.numIntervals = static_cast<int> (t.scaleCents.size());
    }
    return t;
}

}  // namespace tq
