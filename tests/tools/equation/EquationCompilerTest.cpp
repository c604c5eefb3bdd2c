/*
 * Runs equation text through compileEquation and checks what comes back: an exact error message, a
 * compiled program's value, or its slider flags. Most tests are tables with one text per row; rows
 * that need a number go through the shared helpers evaluateText and expectValues, which also take
 * the variable values. The last test calls splitTopLevel directly, the helper that cuts text at
 * separators standing outside brackets.
 */
#include "tools/equation/EquationProgram.h"

#include "tools/equation/EquationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using test::evaluateText;

struct ErrorCase
{
    const char* text;
    const char* error;
};

// Messages are compared whole, so a changed quote or prefix fails here. Errors inside a definition
// start with its name, as in "c: " or "k(...): ", and those in a domain clause with "defined for:
// "; errors in the main equation have no prefix.
TEST(EquationCompiler, StatementErrorsCarryTheirExactMessages)
{
    // A bare expression counts as y. A second bare one gets the longer "more than one equation"
    // message, while a second named one (f(x), pitch) gives "y is defined twice". y(t) = t defines
    // a function called y, so the text still lacks a main line.
    const ErrorCase cases[] = {
        { "", "type an equation, for example y = sin(x)" },
        { "  , ;\n ;, ", "type an equation, for example y = sin(x)" },
        { "y = x\nf(x) = 2x", "y is defined twice" },
        { "sin(x)\npitch = 3", "y is defined twice" },
        { "y = x\nx + 1", "more than one equation for y - define the others with a name" },
        { "sin(x); cos(x)", "more than one equation for y - define the others with a name" },
        { "y(t) = t", "no y = ... line" },
        { "k = 2", "no y = ... line" },
        { "pi = 3\ny = 1", "'pi' cannot be redefined" },
        { "PI = 3\ny = 1", "'PI' cannot be redefined" },
        { "t = (1, 2)\ny = 1", "'t' cannot be redefined" },
        { "k() = 3\ny = 1", "a function's inputs must be names: k()" },
        { "k(p, 2q) = p\ny = 1", "a function's inputs must be names: k(p, 2q)" },
        { "k(p, q, r, s, u) = p\ny = 1", "a function takes 1 to 4 inputs: k(p, q, r, s, u)" },
        { "n = n + 1\ny = n", "'n' refers to itself - a definition can't use its own name" },
        { "p = q\nq = p\ny = p", "'p' refers to itself - a definition can't use its own name" },
        { "k(d) = k(d - 1)\ny = k(x)", "'k' refers to itself - a definition can't use its own name" },
        { "c = (1, c[0])\ny = c[1]", "'c' refers to itself - a definition can't use its own name" },
        { "g(u) = h(u)\nh(u) = v + u\nv = g(1)\ny = v", "'v' refers to itself - a definition can't use its own name" },
        { "c = (1, 2 ))\ny = c[0]", "c: unexpected ')'" },
        { "c = (1, )\ny = c[0]", "c: the equation ends too early" },
        { "y = k(x)\nk(u) = q", "k(...): unknown name 'q'" },
        { "n = q\nK(q) = q\ny = K(1)", "n: unknown name 'q'" },
        { "y = x\ndefined for (x", "defined for: expected ')'" },
        { "y = (x", "expected ')'" },
    };
    for (const auto& c : cases)
    {
        const EquationProgram p = compileEquation(c.text);
        EXPECT_EQ(p.error, c.error) << c.text;
        // A root of -1 marks a program with nothing to evaluate.
        EXPECT_EQ(p.mainRoot, -1) << c.text;
    }
}

TEST(EquationCompiler, StatementsAndDefinitionsCompileToTheirValues)
{
    // Parentheses make a list only when a top-level comma is inside: (5) is the number 5, and
    // (x+1)*(x-1) at 3 is 4 * 2 = 8. A line break ends a statement, but inside braces it separates
    // branches. In the floor row, x = 0.25 gives n = 1 and 1 mod 2 = 1.
    const test::ValueCase cases[] = {
        { "sin(x)", { 1.0 }, std::sin(1.0) },
        { "Y = X", { 3.0 }, 3.0 },
        { "f(t) = 2t", { 3.0 }, 6.0 },
        { "pitch = x + 1", { 3.0 }, 4.0 },
        { "g(u) = u^2\ny = g(x)", { 3.0 }, 9.0 },
        { "f(u) = u + 1\ny = f(x)", { 3.0 }, 4.0 },
        { "c = (0, 3, 7)\ny = c[2]", { 0.0 }, 7.0 },
        { "c = [0, 3, 7]\ny = c[2]", { 0.0 }, 7.0 },
        { "c = (5)\ny = c", { 0.0 }, 5.0 },
        { "c = (x+1)*(x-1)\ny = c", { 3.0 }, 8.0 },
        { "n = floor(4x),  m = n mod 2\ny = m", { 0.25 }, 1.0 },
        { "y = x; k = 2", { 3.0 }, 3.0 },
        { "n = 1, n = n + 1\ny = n", { 0.0 }, 1.0 },  // the first definition of a name wins
        { "y = { 1 if x < 0\n2 otherwise }", { 1.0 }, 2.0 },
        { "y = { 1 if x < 0\r\n2 otherwise }", { -1.0 }, 1.0 },
        { "K(a, b, c, d) = a + b + c + d\ny = K(1, 2, 3, 4)", { 0.0 }, 10.0 },
        { "K(pi) = 2 pi\ny = K(4)", { 0.0 }, 8.0 },  // a function's input may take a reserved name
        { "v = 1e300 + c[0]\nc = (-1e300, 2)\ny = v", { 0.0 }, 0.0 },  // numbers far beyond any definition count
    };
    test::expectValues(cases);
}

TEST(EquationCompiler, DomainClausesRestrictTheCurveAndTheLastOneCounts)
{
    struct Case
    {
        const char* text;
        double x;
        bool hasValue;
    };
    // With "for x > 0" then "for x < 0", x = -1 has a value and x = 1 has none: the later clause
    // replaces the earlier one, as an intersection would leave both empty. A condition without a
    // value, such as sqrt(x - 2) at 1, also excludes the point.
    const Case cases[] = {
        { "y = x\ndefined for x > 0", 1.0, true },   { "y = x\ndefined for x > 0", -1.0, false },
        { "y = x\nwhere x > 0", -1.0, false },       { "y = x\nwhen x > 0", -1.0, false },
        { "y = x\nFor x > 0", -1.0, false },         { "for x > 0\nfor x < 0\ny = x", -1.0, true },
        { "for x > 0\nfor x < 0\ny = x", 1.0, false }, { "y = x\ndefined for sqrt(x - 2)", 1.0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::isfinite(evaluateText(c.text, { c.x })), c.hasValue) << c.text << " at " << c.x;
}

TEST(EquationCompiler, SliderFlagsFollowThePlainVariablesRead)
{
    struct Case
    {
        const char* text;
        bool a, b, c, d;
    };
    // A flag is set by reading the slider itself, in either case. A definition or function input
    // of the same name hides it, so a = 2 leaves usesA false, whereas the b read inside K's body
    // still counts. "ax" splits into a times x.
    const Case cases[] = {
        { "a*x + d", true, false, false, true },
        { "B sin(C x)", false, true, true, false },
        { "a = 2\ny = a*x", false, false, false, false },
        { "K(a) = a\ny = K(1)", false, false, false, false },
        { "K(u) = u + b\ny = K(1)", false, true, false, false },
        { "ax", true, false, false, false },
        { "a_2", true, false, false, false },
    };
    for (const auto& c : cases)
    {
        const EquationProgram p = compileEquation(c.text);
        ASSERT_EQ(p.error, "") << c.text;
        EXPECT_EQ(p.usesA, c.a) << c.text;
        EXPECT_EQ(p.usesB, c.b) << c.text;
        EXPECT_EQ(p.usesC, c.c) << c.text;
        EXPECT_EQ(p.usesD, c.d) << c.text;
    }
}

TEST(EquationCompiler, LengthLimitCountsBytes)
{
    // 6 bytes of text plus 3994 spaces make exactly 4000. One more space is refused, so the length
    // is taken with trailing blanks included.
    const std::string padded = "sin(x)" + std::string(4000 - 6, ' ');
    EXPECT_EQ(compileEquation(padded).error, "");
    EXPECT_EQ(compileEquation(padded + " ").error, "the equation is too long (4000 characters at most)");

    // A pi is two bytes.
    const std::string withPi = "y = 2\xCF\x80x" + std::string(4000 - 8, ' ');
    ASSERT_EQ(withPi.size(), 4000u);
    EXPECT_EQ(compileEquation(withPi).error, "");
    // This text is 4001 bytes but 4000 characters, because pi takes two bytes; a limit counted in
    // characters would let it through.
    EXPECT_EQ(compileEquation(withPi + " ").error, "the equation is too long (4000 characters at most)");
    EXPECT_EQ(compileEquation(withPi + " ").mainRoot, -1);
}

TEST(EquationCompiler, SymbolsAndStrayBytesAreNormalised)
{
    const double pi = 3.141592653589793;
    // Some literals are split after an escape because a hex escape swallows any hex digits that
    // follow: "\xB7" "4" in one piece would read as \xB74. Bytes that map to nothing act as a
    // space, so the 2 and x around them still multiply.
    const test::ValueCase cases[] = {
        { "y = 2\xCF\x80x", { 1.0 }, 2.0 * pi },                  // 2 pi x
        { "\xCF\x84", { 0.0 }, 2.0 * pi },                        // tau
        { "3\xC2\xB7" "4 + 2\xC3\x97" "5", { 0.0 }, 22.0 },       // middle dot, multiplication sign
        { "2\xE2\x8B\x85" "3\xE2\x88\x99" "4", { 0.0 }, 24.0 },   // dot and bullet operators
        { "6\xC3\xB7" "3", { 0.0 }, 2.0 },                        // division sign
        { "5\xE2\x88\x92" "2\xE2\x80\x93" "1", { 0.0 }, 2.0 },    // minus sign, en dash
        { "(1\xE2\x89\xA4" "2) + (1\xE2\x89\xA5" "2) + (1\xE2\x89\xA0" "2)", { 0.0 }, 2.0 },
        { "\xE2\x8C\x8Ax\xE2\x8C\x8B + \xE2\x8C\x88x\xE2\x8C\x89", { 1.5 }, 3.0 },  // floor and ceiling brackets
        { "\xE2\x88\x9A" "4", { 0.0 }, 2.0 },                     // root sign
        { "x\xC2\xB2 + x\xC2\xB3", { 2.0 }, 12.0 },               // superscripts
        { "x\xE2\x82\x82", { 3.0 }, 6.0 },                        // x_2
        { "k_1 = 4\ny = k\xE2\x82\x81", { 0.0 }, 4.0 },
        { "k_k = 4\ny = k\xE2\x82\x96", { 0.0 }, 4.0 },
        { "k_n = 4\ny = k\xE2\x82\x99", { 0.0 }, 4.0 },
        { "2\xC2\xA0x", { 3.0 }, 6.0 },                           // no-break space
        { "3 \xE2\x82\xAC x", { 2.0 }, 6.0 },                     // an unmapped symbol is one space
        { "2\x80\x80x", { 3.0 }, 6.0 },                           // stray continuation bytes
        { "2\xFFx", { 3.0 }, 6.0 },                               // invalid byte
        { "2\xE2\x88x", { 3.0 }, 6.0 },                           // cut-off sequence
    };
    test::expectValues(cases);
    // The curly apostrophe is turned into a plain one first, and the message quotes the plain one.
    EXPECT_EQ(compileEquation("x\xE2\x80\x99").error, "unexpected '''");
}

TEST(EquationCompiler, SplitTopLevelKeepsBracketedSeparators)
{
    EXPECT_EQ(splitTopLevel("a,(b,c),[d,e],{f,g}", ","),
              (std::vector<std::string> { "a", "(b,c)", "[d,e]", "{f,g}" }));
    EXPECT_EQ(splitTopLevel("a,", ","), (std::vector<std::string> { "a", "" }));
    // Unmatched closers must not take the depth below zero, or the comma after them would no
    // longer count as top level.
    EXPECT_EQ(splitTopLevel(")),a", ","), (std::vector<std::string> { "))", "a" }));
    // Bracket kinds are not matched against each other: ']' closes '(', so the comma is back at
    // top level.
    EXPECT_EQ(splitTopLevel("(]a,b", ","), (std::vector<std::string> { "(]a", "b" }));
}

}  // namespace
}  // namespace tq
