/*
 * Checks how numbers are written to and read from XML text, how raw bytes become strings, and
 * which XML texts the parsers accept. The number tests mostly take JUCE as the reference: the same
 * value or text goes through formatDouble or parseDouble and through the framework, and the
 * results must agree. The text tests hand raw bytes to parseXmlBytes, which gives null for a text
 * it refuses, and for character references also to CompactDocument, so that both readers yield the
 * same characters.
 */
#include "model/xml/CompactXml.h"
#include "model/xml/StrictUtf8.h"
#include "model/xml/XmlText.h"
#include "model/xml/XmlValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <random>

namespace tq
{
namespace
{

using namespace xmlvalues;

// What the framework itself writes for a double attribute.
juce::String frameworkText(double v)
{
    juce::XmlElement e("x");
    e.setAttribute("v", v);
    return e.getStringAttribute("v");
}

// The values sit at the places where the form of the text may change: both zeros, just either side
// of 1e-5 and 1e6, the int limits, floats widened to double, subnormals and the non-finite values.
// Texts are compared and not numbers, so NaN can be checked as well.
TEST(XmlValues, FormatDoubleMatchesTheFrameworkOnEdgeValues)
{
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 0.125, 4.0, 60.0, 97.5, 120.0, 364.0, 1e7, 12345678901.0, 1e-5, -1e-5, 1e-6,
        1.0000000001e-5, 9.99999999e-6, 1e6, 999999.9999, -999999.5, 0.1, 0.01, 0.001, 0.0001, 0.3333333333333333,
        1.0 / 64.0, 0.015625, 2147483647.0, 2147483648.0, -2147483648.0, 999999.0, 0.1 + 0.2,
        static_cast<double>(0.3f), static_cast<double>(0.7f), static_cast<double>(0.999f), 1e300, -1e-300,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), 1234567890123456.7, 0.000012345678901234567, 5e-324,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (double v : values)
        EXPECT_EQ(formatDouble(v), frameworkText(v)) << v;
}

TEST(XmlValues, FormatDoubleMatchesTheFrameworkOnRandomValues)
{
    // The fixed seed repeats the same values on each run with one standard library; the
    // distributions may give other values with another library.
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    // Up to 40 bits fit a double's 53-bit significand, so the conversion and the later division by
    // a power of two are exact. Mantissa 5 with shift 3 gives exactly 0.625.
    std::uniform_int_distribution<std::int64_t> mantissa(-(std::int64_t(1) << 40), std::int64_t(1) << 40);
    std::uniform_int_distribution<int> shift(1, 60);
    std::uniform_int_distribution<std::uint64_t> bits;
    int mismatches = 0;
    // Ten mismatches end the loop, so a broken formatter does not fill the log with thousands of
    // failures.
    for (int i = 0; i < 60000 && mismatches < 10; ++i)
    {
        double v = 0.0;
        switch (i % 4)
        {
            case 0: v = unit(rng) * std::pow(10.0, exponent(rng)); break;
            // Dyadic fractions: their decimal expansions end in 5, which puts exact ties at the
            // rounding digit.
            case 1: v = std::ldexp(static_cast<double>(mantissa(rng)), -shift(rng)); break;
            // Thousandths up to 1000 in size: a draw of 0.1234567 is rounded to 123457 and becomes
            // 123.457.
            case 2: v = std::round(unit(rng) * 1e6) / 1e3; break;
            default:
            {
                // Any 64-bit pattern taken as a double, which reaches exponents the other three
                // kinds do not. Infinities and NaNs are swapped for 1.5 because the edge value
                // test has them.
                const std::uint64_t b = bits(rng);
                std::memcpy(&v, &b, sizeof v);
                if (!std::isfinite(v))
                    v = 1.5;
            }
        }
        const juce::String ours = formatDouble(v);
        const juce::String theirs = frameworkText(v);
        if (ours != theirs)
        {
            ++mismatches;
            // Hex notation shows the exact bits of the value, so a failing one can be copied into
            // the edge list without rounding.
            ADD_FAILURE() << std::hexfloat << v << ": " << ours << " vs " << theirs;
        }
    }
}

// Leading white space and one sign are skipped, then digits are read up to the first other
// character; with no digit the result is 0, as for "- 4". Beyond the int range the value wraps
// instead of being held at the limit: 4294967295 is 2 to the 32nd minus 1 and gives -1.
TEST(XmlValues, IntegersParseAsAtoi)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42}, {"  -17", -17}, {"+8", 8}, {"\t\n5", 5}, {"3.9", 3}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"- 4", 0}, {"0x1F", 0}, {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int>::min()},
        {"-14498466", -14498466}, {"4294967295", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInt(c.text), c.expected) << '"' << c.text << '"';
}

// The longest number at the start counts, so "3abc" gives 3. Words for non-finite values, and
// numbers too large for a double such as 1e400, give 0 and not infinity.
TEST(XmlValues, DoublesParseWithTheFrameworkAndNonNumbersGiveZero)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"0.5", 0.5}, {" -2.25", -2.25}, {"1e-6", 1e-6}, {"1.0e7", 1e7}, {"3abc", 3.0}, {"abc", 0.0}, {"", 0.0},
        {"nan", 0.0}, {"-inf", 0.0}, {"1e400", 0.0}, {"0.300000011920929", 0.300000011920929},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDouble(c.text), c.expected) << '"' << c.text << '"';
}

// Bit-exact agreement with the framework's reading (non-finite results read as 0), on texts built
// from number characters; exponents stay short enough for the framework's own parser.
TEST(XmlValues, DoublesReadAsTheFrameworkReadsThem)
{
    const char* fixedTexts[] = {
        "-0", "-0.0", "0.0", ".5", "-.5", "5.", ".", "-", "+", "+3", "1e", "1e+", "2e-", "1e5", "1E-5", "  7",
        "\t-8.25", "00012.5000", "0.00001234567890123457", "1234567890123456789012345", "0.1234567890123456789",
        "123456789012345678.9", "1e308", "1e309", "1e310", "2e-308", "4e-320", "1e-400", "-1e-400", "9.99e308",
        "0.000000000000000000000000001e30", "12.5.3", "1e2.5", "nan", "-inf", "INF", "Nanx", "n", "-x", "1x",
        "0x10", "1,5", "\xc3\xa9", "4e0001", "1000000000000000000000e-5",
    };
    for (const char* t : fixedTexts)
    {
        const double expected = juce::String::fromUTF8(t).getDoubleValue();
        const double ours = parseDouble(juce::String::fromUTF8(t));
        const double want = std::isfinite(expected) ? expected : 0.0;
        // The bytes are compared because == treats -0.0 and 0.0 as equal, and the sign of "-0"
        // must survive.
        EXPECT_EQ(std::memcmp(&ours, &want, sizeof ours), 0) << '"' << t << "\": " << ours << " vs " << want;
    }

    std::mt19937_64 rng(42);
    // 0 and 9 each appear four times, so runs of zeros and nines, where rounding carries, come up
    // more often than with an even choice.
    const std::string alphabet = "0123456789000999.-+eE x";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(1, 30);
    int mismatches = 0;
    for (int i = 0; i < 100000 && mismatches < 10; ++i)
    {
        std::string t;
        for (int n = length(rng); n > 0; --n)
            t += alphabet[pick(rng)];
        // Long exponents overflow an int inside the framework's reader.
        const auto e = t.find_first_of("eE");
        // The difference counts the "e" itself, so at most seven characters may follow it:
        // "1e1234567" is tried, one more digit is skipped.
        if (e != std::string::npos && t.size() - e > 8)
            continue;
        const double expected = juce::String(t).getDoubleValue();
        const double want = std::isfinite(expected) ? expected : 0.0;
        const double ours = parseDouble(juce::String(t));
        if (std::memcmp(&ours, &want, sizeof ours) != 0)
        {
            ++mismatches;
            ADD_FAILURE() << '"' << t << "\": " << ours << " vs " << want;
        }
    }
}

TEST(XmlValues, OwnTextReadsBackAsTheFrameworkReadsIt)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-7, 8);
    for (int i = 0; i < 20000; ++i)
    {
        const double v = unit(rng) * std::pow(10.0, exponent(rng));
        const juce::String text = formatDouble(v);
        // The comparison is with the framework's reading of the text and not with v, since the
        // text need not hold every digit of v.
        EXPECT_EQ(parseDouble(text), text.getDoubleValue()) << text;
    }
}

// Values beyond the float range stop at the largest finite float of their sign. A plain cast of
// such a double would be undefined behaviour.
TEST(XmlValues, FloatsAreHeldInsideTheFloatRange)
{
    EXPECT_EQ(toFloat(0.3), 0.3f);
    EXPECT_EQ(toFloat(1e300), std::numeric_limits<float>::max());
    EXPECT_EQ(toFloat(-1e300), -std::numeric_limits<float>::max());
}

TEST(XmlText, MalformedUtf8BecomesReplacementCharacters)
{
    // One replacement character stands for each bad byte, not for each bad sequence: the cut-off
    // pair E2 82 gives two, the four bytes above U+10FFFF give four. The last case passes its
    // length of 5 explicitly, as a literal alone would end at the zero byte; the result ends there
    // too, as "ab".
    const struct
    {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"abc", "abc"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xf0\x9f\x8e\xb9", "\xf0\x9f\x8e\xb9"},
        {"a\xdc\xdc" "b", "a\xef\xbf\xbd\xef\xbf\xbd" "b"},
        {"\xc3", "\xef\xbf\xbd"},
        {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // overlong
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // above U+10FFFF
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringFromUntrustedUtf8(c.bytes.data(), c.bytes.size()).toStdString(), c.expected);
}

TEST(XmlText, ParsesWellFormedBytesAndRejectsTheRest)
{
    // The stray byte DC sits inside an attribute value. It is replaced and the element still
    // parses, so bad UTF-8 alone is no ground for refusal.
    const std::string good = "<Note nn=\"61\" name=\"\xdc\"/>";
    const auto e = parseXmlBytes(good.data(), good.size());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getIntAttribute("nn"), 61);
    EXPECT_EQ(e->getStringAttribute("name").toStdString(), "\xef\xbf\xbd");

    const std::string truncated = "<States><State id=\"1\"><Not\xdc\xdc\xdc";
    EXPECT_EQ(parseXmlBytes(truncated.data(), truncated.size()), nullptr);
    // A null pointer with length 0 must give null without being read.
    EXPECT_EQ(parseXmlBytes(nullptr, 0), nullptr);
}

TEST(XmlText, ReferencesOutsideCommentsMustBeWellFormed)
{
    struct Case
    {
        std::string text;
        bool wellFormed;
    };
    // The number of digits decides, not the value: 12345678 has eight decimal digits and is
    // refused, though it is smaller than FFFFFF, which the next test reads. Comments and character
    // data are skipped, but checking resumes after them and goes on past the root element, as the
    // last case shows.
    for (const Case& c : {Case{"<a b=\"x &amp; &lt;&gt;&quot;&apos; &#65; &#x1F3B9;\"/>", true},
                          Case{"<a b=\"&bogus;\"/>", false}, Case{"<a>&#;</a>", false},
                          Case{"<a>&#12345678;</a>", false}, Case{"<a>&#x1234567;</a>", false}, Case{"<a>&amp</a>", false},
                          Case{"<a/>&", false}, Case{"<a><!-- & --><![CDATA[ &x ]]></a>", true},
                          Case{"<a><!-- & --></a>&nbsp;", false}})
        EXPECT_EQ(hasOnlyWellFormedReferences(c.text.data(), c.text.size()), c.wellFormed) << c.text;
}

TEST(XmlText, ReferencesToNonCharactersReadAsTheReplacementCharacter)
{
    // The framework's strings count such a character in fewer bytes than both parsers write it
    // with, and a string made from those bytes is copied past its end.
    const std::string replacement = "\xef\xbf\xbd";
    struct Case
    {
        const char* reference;
        std::string reads;
    };
    // The cases sit on both sides of the limits: D800 and DFFF bound the surrogates, with D7FF and
    // E000 as their valid neighbours, and 10FFFF is the last code point. 1114112 is 110000 in hex,
    // so decimal and hex forms must be treated alike.
    for (const Case& c : {Case{"&#xD800;", replacement}, Case{"&#xdfff;", replacement}, Case{"&#x110000;", replacement},
                          Case{"&#1114112;", replacement}, Case{"&#x400000;", replacement}, Case{"&#x400041;", replacement},
                          Case{"&#9999999;", replacement}, Case{"&#xFFFFFF;", replacement},
                          Case{"&#x10FFFF;", "\xf4\x8f\xbf\xbf"}, Case{"&#xD7FF;", "\xed\x9f\xbf"},
                          Case{"&#xE000;", "\xee\x80\x80"}, Case{"&#233;", "\xc3\xa9"}, Case{"&#x41;", "A"}})
    {
        // The reference goes into an attribute, a comment and an element's text. The "x" and "y"
        // around it in the attribute show whether its neighbours survive.
        const std::string text = std::string("<a n=\"x") + c.reference + "y\"><!-- " + c.reference + " --><b>" + c.reference
                                 + "</b></a>";
        const std::string expected = "x" + c.reads + "y";
        const auto framework = parseXmlBytes(text.data(), text.size());
        ASSERT_NE(framework, nullptr) << c.reference;
        EXPECT_EQ(std::string(framework->getStringAttribute("n").toRawUTF8()), expected) << c.reference;
        EXPECT_EQ(std::string(framework->getChildElement(0)->getAllSubText().toRawUTF8()), c.reads) << c.reference;

        CompactDocument compact;
        ASSERT_TRUE(compact.parse(text.data(), text.size())) << c.reference;
        EXPECT_EQ(std::string(compact.root().attribute("n").value()), expected) << c.reference;
        EXPECT_TRUE(isStrictUtf8(compact.root().attribute("n").value(), -1)) << c.reference;
    }

    // Inside character data the reference is text and stays as written.
    const std::string data = "<a><![CDATA[&#xD800;]]></a>";
    const auto e = parseXmlBytes(data.data(), data.size());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getAllSubText().toStdString(), "&#xD800;");
}

TEST(XmlText, RefusesWhatTheParserCannotSurvive)
{
    // One level more than kMaxXmlDepth allows; the text below it nests exactly to the limit.
    std::string deep;
    for (int i = 0; i < kMaxXmlDepth + 1; ++i)
        deep += "<a>";
    for (int i = 0; i < kMaxXmlDepth + 1; ++i)
        deep += "</a>";
    // Each level has a ">" inside a quoted value, which must not be taken for the end of the tag
    // when levels are counted.
    std::string deepest;
    for (int i = 0; i < kMaxXmlDepth; ++i)
        deepest += "<a x=\">\">";
    for (int i = 0; i < kMaxXmlDepth; ++i)
        deepest += "</a>";

    // Processing instructions are refused wherever they act as markup, apart from the declaration
    // at the start, but count as plain text in comments and character data. A doctype is refused
    // even without entities. Several texts stop in the middle of a reference, so a scan for its
    // semicolon meets the end of the bytes first.
    const struct
    {
        const char* what;
        std::string text;
        bool parses;
    } cases[] = {
        {"processing instruction before text", "<a><?p?>y</a>", false},
        {"processing instruction after the element began", "<a><b/><?p?><c/></a>", false},
        {"processing instruction in a value", "<a b=\"<?p?>\"/>", false},
        {"declaration and comments", "<?xml version=\"1.0\"?>\r\n<!-- c --><a><!-- <?p?> --><b/></a>", true},
        {"cdata", "<a><![CDATA[<?p?> <!DOCTYPE]]></a>", true},
        {"self-referring entity", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a b=\"&e;\"/>", false},
        {"doctype", "<!DOCTYPE a><a/>", false},
        {"long decimal reference", "<a b=\"&#99999999999;\"/>", false},
        {"long hex reference", "<a b=\"&#x1234567;\"/>", false},
        {"references", "<a b=\"&#233;&#x10FFFF;&amp;&lt;\">&#65;&#x41;</a>", true},
        {"unfinished hex reference at the end", "<a>x&#x", false},
        {"hex reference without digits", "<a>&#x;</a>", false},
        {"reference without semicolon", "<a b=\"&#65\"/>", false},
        {"unknown entity", "<a>&nbsp;</a>", false},
        {"unfinished name at the end", "<a>x&A#2", false},
        {"unfinished reference inside a broken tag", "<a><\nF&#X25", false},
        {"unfinished reference after an unclosed end tag", "<8>/<-?\xf0\x91<\nD\x91" "D\xb8/<-\t..</&-99\xff&#X99999", false},
        {"quote after a tag name the parser stops at", "<z><7'<z 1='<!--'&#X", false},
        {"nesting behind a malformed tag", "<z><7'" + [] {
             // 20000 tags are opened and none is closed, all behind a tag with a stray quote, so
             // deep nesting must be caught even after markup that is already malformed.
             std::string s;
             for (int i = 0; i < 20000; ++i)
                 s += "<a>";
             return s;
         }(), false},
        {"too deep", deep, false},
        {"deepest accepted", deepest, true},
        {"self-closing tags do not nest", std::string(300, ' ').replace(0, 3, "<r>") + [] {
             // The text starts as 300 characters, the opening tag and 297 spaces, and then come
             // 400 siblings. Each closes itself, so the depth never passes 2.
             std::string s;
             for (int i = 0; i < 400; ++i)
                 s += "<n/>";
             return s + "</r>";
         }(), true},
    };
    for (const auto& c : cases)
    {
        const auto e = parseXmlBytes(c.text.data(), c.text.size());
        EXPECT_EQ(e != nullptr, c.parses) << c.what;
    }
}

}  // namespace
}  // namespace tq
