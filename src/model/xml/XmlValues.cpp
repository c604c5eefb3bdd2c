/*
 * Converts between attribute text and numbers or flags, and finds an element's attributes by name.
 * On writing, formatDouble picks a text form by magnitude; digits that are not a whole number's
 * come from to_chars or fixedText, and reduceFloatText shortens them into the caller's buffer. On
 * reading, readFrameworkDouble does the conversion, and parseDouble turns its infinities and NaN
 * into 0 unless the caller asks to keep them. Overloads taking a juce::String pass its raw UTF-8
 * text to those taking a char pointer, which need a terminating zero. The only shared state is a
 * table of powers of five and a C locale, each built on first use.
 */
#include "model/xml/XmlValues.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <locale.h>
#include <stdlib.h>

namespace tq::xmlvalues
{
namespace
{

// Removes trailing zeros of the fraction (keeping one after the point) and the plus sign and
// leading zeros of the exponent, exactly as the framework shortens its float text.
std::size_t reduceFloatText(const char* start, const char* end, char* out) noexcept
{
    // Two ranges to cut out, each empty while its start equals its end: the fraction's zeros, and
    // the exponent's plus sign with its leading zeros. In 1.500000000000000e+07 they end up as the
    // zeros after the 5 and the characters +0, which leaves 1.5e7.
    const char* trimStart = end;
    const char* trimEnd = trimStart;
    const char* exponentTrimStart = end;
    const char* exponentTrimEnd = exponentTrimStart;
    char currentChar = '\0';

    for (const char* c = end - 1; c > start; --c)
    {
        currentChar = *c;
        if (currentChar == '0' && c + 1 == trimStart)
        {
            --trimStart;
        }
        else if (currentChar == '.')
        {
            // When the whole fraction is zeros the first one stays, so 2.000000000000000e+06
            // becomes 2.0e6.
            if (trimStart == c + 1 && trimStart != end && *trimStart == '0')
                ++trimStart;
            break;
        }
        else if (currentChar == 'e' || currentChar == 'E')
        {
            const char* cNext = c + 1;
            if (cNext != end)
            {
                // A minus is kept and the cut begins after it: e-07 becomes e-7.
                if (*cNext == '-')
                    ++cNext;
                exponentTrimStart = cNext;
                if (cNext != end && *cNext == '+')
                    ++cNext;
                exponentTrimEnd = cNext;
            }
            while (cNext != end && *cNext++ == '0')
                exponentTrimEnd = cNext;
            if (exponentTrimEnd == end)
                exponentTrimStart = c;
            // Starts the run of zeros afresh in front of the exponent. The final 0 of e+10 has
            // already moved trimStart and would otherwise count as a fraction zero.
            trimStart = c;
            trimEnd = trimStart;
        }
    }

    char* o = out;
    auto put = [&o](const char* from, const char* to) {
        std::memcpy(o, from, static_cast<std::size_t>(to - from));
        o += to - from;
    };
    // Fraction zeros are cut only if the scan stopped at a point; without one they are digits of
    // an integer.
    if ((trimStart != trimEnd && currentChar == '.') || exponentTrimStart != exponentTrimEnd)
    {
        if (trimStart == trimEnd)
        {
            put(start, exponentTrimStart);
            put(exponentTrimEnd, end);
        }
        else if (exponentTrimStart == exponentTrimEnd)
        {
            put(start, trimStart);
            put(trimEnd, end);
        }
        else if (trimEnd == exponentTrimStart)
        {
            // The exponent was all zeros, so its cut begins at the e, right where the fraction's
            // zeros end.
            put(start, trimStart);
            put(exponentTrimEnd, end);
        }
        else
        {
            put(start, trimStart);
            put(trimEnd, exponentTrimStart);
            put(exponentTrimEnd, end);
        }
    }
    else
    {
        put(start, end);
    }
    return static_cast<std::size_t>(o - out);
}

// For the values formatDouble passes, each range gets the decimals that make 16 significant
// digits, as many as the exponent form has: 250.5 gets 13 places, 0.05 gets 17. The scaled value
// therefore never exceeds 10^16, which fixedText needs to fit its quotient in 64 bits.
int decimalPlacesFor(double absInput) noexcept
{
    if (absInput < 1.0)
    {
        if (absInput >= 1.0e-3)
        {
            if (absInput >= 1.0e-1)
                return 16;
            if (absInput >= 1.0e-2)
                return 17;
            return 18;
        }
        if (absInput >= 1.0e-4)
            return 19;
        return 20;
    }
    if (absInput < 1.0e3)
    {
        if (absInput < 1.0e1)
            return 15;
        if (absInput < 1.0e2)
            return 14;
        return 13;
    }
    if (absInput < 1.0e4)
        return 12;
    if (absInput < 1.0e5)
        return 11;
    return 10;
}

// printf("%.*f", places, v) for 1e-5 < |v| < 1e6 and places 10..20, where |v| * 10^places
// stays below 2^64: the exact product of the binary value and 10^places, rounded half to even
// as printf rounds. Returns the text length.
std::size_t fixedText(double v, int places, char* out) noexcept
{
    int exp2 = 0;
    const double frac = std::frexp(std::abs(v), &exp2);       // |v| = frac * 2^exp2, frac in [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(frac, 53));  // exact: 53 bits
    // For 0.5 with 16 places the mantissa is 2^52 and the shift 37, so the quotient is 2^15 * 5^16
    // = 5000000000000000.
    const int shift = 53 - exp2 - places;                     // |v| * 10^places = mantissa * 5^places / 2^shift

    static const auto powersOfFive = [] {
        std::array<std::uint64_t, 21> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 5u;
        return p;
    }();
    // The mantissa is below 2^53 and 5^20 below 2^47, so the product stays under 2^100 and no bit
    // is lost before rounding.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * powersOfFive[static_cast<std::size_t>(places)];

    std::uint64_t q = 0;
    if (shift <= 0)
    {
        q = static_cast<std::uint64_t>(scaled << -shift);
    }
    else
    {
        const unsigned __int128 one = 1;
        const unsigned __int128 rem = scaled & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        q = static_cast<std::uint64_t>(scaled >> shift);
        if (rem > half || (rem == half && (q & 1u) != 0))
            ++q;
    }

    char digits[32];
    int n = 0;
    do
    {
        digits[n++] = static_cast<char>('0' + q % 10);
        q /= 10;
    } while (q != 0);
    // Digits are stored lowest first, and at least one must stand before the point. 0.05 with 17
    // places scales to 16 digits, so two zeros are added to reach 18.
    while (n <= places)
        digits[n++] = '0';

    char* o = out;
    if (v < 0)
        *o++ = '-';
    for (int i = n - 1; i >= places; --i)
        *o++ = digits[i];
    *o++ = '.';
    for (int i = places - 1; i >= 0; --i)
        *o++ = digits[i];
    return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t formatDouble(double v, char* out) noexcept
{
    // Same choices as the framework: printf-style text in exponent form for large and tiny
    // magnitudes, one decimal for whole numbers, else a number of decimals by magnitude; then
    // shortened. to_chars and fixedText give exactly printf's digits.
    char raw[64];
    const double absInput = std::abs(v);
    // Zero is taken first because it would otherwise pass the test for tiny values and come out in
    // exponent form.
    if (v == 0.0)
    {
        const char* zero = std::signbit(v) ? "-0.0" : "0.0";
        const std::size_t n = std::strlen(zero);
        std::memcpy(out, zero, n);
        return n;
    }
    char* end = raw;
    if (absInput >= 1.0e6 || absInput <= 1.0e-5)
    {
        end = std::to_chars(raw, raw + sizeof(raw), v, std::chars_format::scientific, 15).ptr;
    }
    else if (static_cast<double>(static_cast<int>(v)) == v)
    {
        char* o = std::to_chars(out, out + 16, static_cast<int>(v)).ptr;
        *o++ = '.';
        *o++ = '0';
        return static_cast<std::size_t>(o - out);
    }
    else
    {
        end = raw + fixedText(v, decimalPlacesFor(absInput), raw);
    }
    return reduceFloatText(raw, end, out);
}

juce::String formatDouble(double v)
{
    // The other overload takes finite values only, so infinities and NaN get their text from a
    // temporary element's own setAttribute.
    if (!std::isfinite(v))
    {
        juce::XmlElement e("x");
        e.setAttribute("v", v);
        return e.getStringAttribute("v");
    }
    char text[kMaxDoubleText];
    return juce::String(text, formatDouble(v, text));
}

std::int32_t parseInt(const char* text) noexcept
{
    // atoi is strtol narrowed to int; strtol keeps the result defined for any length.
    const long v = std::strtol(text, nullptr, 10);
    // Going through unsigned keeps the low 32 bits, so 4294967295 gives -1 and readColour gets the
    // same colour from either spelling.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(v)));
}

std::int32_t parseInt(const juce::String& text) noexcept
{
    return parseInt(text.toRawUTF8());
}

namespace
{

double readFrameworkDouble(const char* p) noexcept
{
    // The framework's reading, step by step (blanks, sign, "nan" and "inf", at most 18
    // significant digits with the integer part's extra digits moved into the exponent), with
    // two changes: exponent digits saturate instead of overflowing, and the collected text is
    // converted with from_chars, which rounds as strtod does.
    constexpr int maxSignificantDigits = 18;
    constexpr double inf = std::numeric_limits<double>::infinity();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    // The longest content is a minus, 18 digits, a point, an e, a four-character exponent such as
    // -308 and the terminating zero: 26 bytes.
    char buffer[40];
    char* w = buffer;
    bool isNegative = false;
    if (*p == '-')
    {
        isNegative = true;
        *w++ = '-';
        ++p;
    }
    else if (*p == '+')
    {
        ++p;
    }

    if (*p == 'n' || *p == 'N')
    {
        if ((p[1] == 'a' || p[1] == 'A') && (p[2] == 'n' || p[2] == 'N'))
            return std::numeric_limits<double>::quiet_NaN();
        return 0.0;
    }
    if (*p == 'i' || *p == 'I')
    {
        if ((p[1] == 'n' || p[1] == 'N') && (p[2] == 'f' || p[2] == 'F'))
            return isNegative ? -inf : inf;
        return 0.0;
    }

    int numSigFigs = 0;
    int extraExponent = 0;
    bool decimalPointFound = false;
    bool leadingZeros = false;
    for (;; ++p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
        {
            if (decimalPointFound)
            {
                // Fraction digits past the limit are dropped without touching the exponent. Zeros
                // right after the point count towards the 18.
                if (numSigFigs >= maxSignificantDigits)
                    continue;
            }
            else
            {
                if (numSigFigs >= maxSignificantDigits)
                {
                    // The 20 digits 12345678901234567890 are collected as 123456789012345678 with
                    // an extra exponent of 2.
                    ++extraExponent;
                    continue;
                }
                if (numSigFigs == 0 && c == '0')
                {
                    // Leading zeros are not collected, so a plain 0 leaves the buffer empty and
                    // gets its value from the invalid_argument branch below.
                    leadingZeros = true;
                    continue;
                }
            }
            *w++ = c;
            ++numSigFigs;
        }
        else if (!decimalPointFound && c == '.')
        {
            *w++ = '.';
            decimalPointFound = true;
        }
        else
        {
            break;
        }
    }

    if (!leadingZeros && numSigFigs == 0)
        return 0.0;

    int exponent = 0;
    bool hasExponent = false;
    if (*p == 'e' || *p == 'E')
    {
        hasExponent = true;
        bool positive = true;
        ++p;
        if (*p == '-')
        {
            positive = false;
            ++p;
        }
        else if (*p == '+')
        {
            ++p;
        }
        for (; *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000);
        exponent = extraExponent + (positive ? exponent : -exponent);
    }
    else if (extraExponent > 0)
    {
        hasExponent = true;
        exponent = extraExponent;
    }

    if (hasExponent)
    {
        // Only the exponent is tested, not the digits before it: 1e310 becomes infinity at once,
        // while 1e309 goes on to the conversion. These limits also keep the exponent text within
        // the buffer.
        if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
            return isNegative ? -0.0 : 0.0;
        if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
            return isNegative ? -inf : inf;
        *w++ = 'e';
        w = std::to_chars(w, buffer + sizeof(buffer), exponent).ptr;
    }

    // The collected text may lack digits around the point ("-", ".", "-.5"); no digits read
    // as 0, a leading point is allowed, as with strtod.
    *w = 0;
    // The minus is skipped here and applied to the result, so -.0 still gives -0.0.
    const char* first = buffer;
    const bool negative = *first == '-';
    if (negative)
        ++first;
    double v = 0.0;
    const auto r = std::from_chars(first, w, v);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    if (r.ec == std::errc::result_out_of_range)
    {
        // from_chars does not say whether the number was too large or too small, so strtod_l
        // decides. The fixed C locale keeps the point as decimal separator whatever locale the
        // process has set, and the minus still in the buffer carries the sign.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        return strtod_l(buffer, nullptr, cLocale);
    }
    return negative ? -v : v;
}

}  // namespace

double parseDouble(const char* text) noexcept
{
    const double v = readFrameworkDouble(text);
    return std::isfinite(v) ? v : 0.0;
}

double parseDouble(const juce::String& text) noexcept
{
    return parseDouble(text.toRawUTF8());
}

double parseDouble(const char* raw, NonFinite nonFinite) noexcept
{
    // A zero from this call is ambiguous: the text may hold a real zero or a value that is not
    // finite. The steps below tell them apart.
    const double v = parseDouble(raw);
    if (v != 0.0 || nonFinite == NonFinite::zero)
        return v;
    // nan, inf and exponents all need one of these letters, so a plain 0 is spared the second
    // conversion.
    if (std::strpbrk(raw, "nNiIeE") == nullptr)
        return 0.0;
    // 1e999 was read as infinity and turned into 0 above; strtod gives infinity again, which is
    // returned. A finite result gives 0, in agreement with the plain overload.
    const double c = std::strtod(raw, nullptr);
    return std::isfinite(c) ? 0.0 : c;
}

double parseDouble(const juce::String& text, NonFinite nonFinite) noexcept
{
    return parseDouble(text.toRawUTF8(), nonFinite);
}

bool parseFlag(const char* text) noexcept
{
    // Empty or blank text stops at the terminating zero and reads false. Since one character
    // decides, 10 is true and 01 is false.
    const auto c = *juce::CharPointer_UTF8(text).findEndOfWhitespace();
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

bool parseFlag(const juce::String& text) noexcept
{
    return parseFlag(text.toRawUTF8());
}

// Keeps pointers to the element's names and values, so the element must outlive this object and
// its attributes must not change meanwhile. With more than 32 attributes nothing is gathered and
// find compares names by text.
Attributes::Attributes(const juce::XmlElement& e) noexcept : element(e)
{
    const int n = e.getNumAttributes();
    if (n > kMaxGathered)
        return;
    for (int i = 0; i < n; ++i)
    {
        names[i] = e.getAttributeName(i).getCharPointer().getAddress();
        values[i] = &e.getAttributeValue(i);
    }
    count = n;
    gathered = true;
}

const juce::String* Attributes::find(const juce::Identifier& name) const noexcept
{
    if (!gathered)
    {
        for (int i = 0, n = element.getNumAttributes(); i < n; ++i)
            if (element.getAttributeName(i) == name.toString())
                return &element.getAttributeValue(i);
        return nullptr;
    }
    // Addresses can stand for names only because both sides are pooled identifiers; an equal text
    // stored elsewhere would not match.
    const void* key = name.getCharPointer().getAddress();
    for (int i = 0; i < count; ++i)
        if (names[i] == key)
            return values[i];
    return nullptr;
}

float toFloat(double v) noexcept
{
    // Converting a double beyond the float range is undefined, hence the limits: 1e39 and infinity
    // give the largest float. NaN fails both comparisons and stays NaN.
    constexpr double top = std::numeric_limits<float>::max();
    if (v > top)
        return std::numeric_limits<float>::max();
    if (v < -top)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

}  // namespace tq::xmlvalues
