/*
 * Runs short equation texts through compileEquation and checks either the value at one point or
 * the exact error text. The value tables go to expectValues, which compiles a text once to require
 * an empty error and again to evaluate it at the row's point. The error and nesting tables look at
 * the compiled program directly, while the last test asks just that extreme texts of up to 4000
 * bytes finish.
 */
#include "tools/equation/EquationProgram.h"

#include "tools/equation/EquationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tq
{
namespace
{

using test::EquationPoint;
using test::evaluateText;
using test::expectValues;
using test::ValueCase;

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// NaN equals nothing, itself included, so expectValues recognises this value with isnan instead of
// comparing it.
const double kNoValue = std::nan("");

TEST(EquationParser, PrecedenceAndImplicitMultiplication)
{
    // A point written { 3.0 } sets x and leaves a to d at 1. Implicit multiplication ranks with
    // division and runs left to right: 1/2x at 4 is (1/2)*4 = 2, not 1/8. Powers group to the
    // right and bind tighter than a leading minus, so 2^3^2 is 2^9 = 512 and -x^2 at 3 is -9.
    // Comparisons rank below addition and give 1 or 0.
    const ValueCase cases[] = {
        { "-x^2", { 3.0 }, -9.0 },
        { "-2^2", {}, -4.0 },
        { "2^3^2", {}, 512.0 },
        { "2^-1", {}, 0.5 },
        { "2^-x", { 2.0 }, 0.25 },
        { "x**2", { 3.0 }, 9.0 },
        { "2x", { 3.0 }, 6.0 },
        { "2 x", { 3.0 }, 6.0 },
        { "2(x+1)", { 3.0 }, 8.0 },
        { "(x)(x)", { 3.0 }, 9.0 },
        { "3e^(-5x)", { 0.1 }, 3.0 * std::exp(-0.5) },
        { "2x^2", { 3.0 }, 18.0 },
        { "1/2x", { 4.0 }, 2.0 },
        { "0.04 sin(12 pi x)", { 1.0 / 24.0 }, 0.04 },
        { "1 + 2 * 3 - 4 / 2", {}, 5.0 },
        { "10 - 4 - 3", {}, 3.0 },
        { "7 % 4 + 7 mod 4", {}, 6.0 },
        { "1 + 1 == 2", {}, 1.0 },
        { "1 < x and x < 2", { 1.5 }, 1.0 },
        { "1 < x && x < 2", { 2.5 }, 0.0 },
        { "x < 0 or x > 2", { 3.0 }, 1.0 },
        { "x < 0 || x > 2", { 1.0 }, 0.0 },
        { "not x", { 0.0 }, 1.0 },
        { "!x", { 2.0 }, 0.0 },
        { "not !x", { 2.0 }, 1.0 },
        { "x != 1", { 2.0 }, 1.0 },
        { "+-+x", { 2.0 }, -2.0 },
        { "{ 1 2 }", {}, 2.0 },
        { "X IF X > 0 ELSE 0", { -1.0 }, 0.0 },
        { "X IF X > 0 ELSE 0", { 2.0 }, 2.0 },
        { "Sin(PI x)", { 0.5 }, 1.0 },
        { "2 if x < 0 else 3 if x < 1 else 4", { 0.5 }, 3.0 },
    };
    expectValues(cases);
}

TEST(EquationParser, ConditionsAndPiecewiseBlocks)
{
    // A failed condition with no else gives no value, not 0. In a block, entries part at a comma
    // or semicolon and empty ones are skipped. For the three-entry row at 0.5, x < 0 fails and x <
    // 1 holds, so the result is 2 and the default 3 isn't used.
    const ValueCase cases[] = {
        { "x if x > 0", { -1.0 }, kNoValue },
        { "x if x > 0", { 2.0 }, 2.0 },
        { "x if x > 0 else 0", { -1.0 }, 0.0 },
        { "x if x > 0 otherwise 0", { -1.0 }, 0.0 },
        { "x > 0 ? x : 0", { -1.0 }, 0.0 },
        { "x > 0 ? x : 0", { 2.0 }, 2.0 },
        { "{ 1 if x < 0, 2 }", { -1.0 }, 1.0 },
        { "{ 1 if x < 0, 2 }", { 1.0 }, 2.0 },
        { "{ x < 0 : 1, 2 otherwise }", { -1.0 }, 1.0 },
        { "{ x < 0 : 1, 2 otherwise }", { 1.0 }, 2.0 },
        { "{ 1 if x < 0 }", { 1.0 }, kNoValue },
        { "{ 1 if x < 0 ; 2 }", { 1.0 }, 2.0 },
        { "{ 1 if x < 0, 2 if x < 1, 3 else }", { 0.5 }, 2.0 },
        { "{ , 1 if x < 0,, 5 else, 6 }", { 0.5 }, 6.0 },  // a later default replaces an earlier one
        { "{}", {}, kNoValue },
        { "|x - 1|", { -2.0 }, 3.0 },
        { "if(x > 0, 1, 2)", { -1.0 }, 2.0 },
    };
    // evaluateAt also returns NaN for a text that fails to compile, so the kNoValue rows prove
    // something only because expectValues checks for an empty error first.
    expectValues(cases);
}

TEST(EquationParser, NamesSplitIntoKnownPrefixesAndTakeSubscripts)
{
    EquationPoint sliders { 3.0 };
    sliders.a = 2.0;
    // A run of letters splits at known names: with ab = 5, abx at 2 is 5*2 = 10, where a*b*x would
    // be 2. A subscript picks a defined name if there is one, else it multiplies: a_2 is 5 once
    // defined, otherwise 2*2 = 4. On a list it is a zero-based index, so c_1 is 3. A call without
    // brackets takes in a power but not a product: sin 2x is sin(2)*x.
    const ValueCase cases[] = {
        { "ax", sliders, 6.0 },
        { "sinx", { 1.0 }, std::sin(1.0) },
        { "pix", { 1.0 }, kPi },
        { "2pix", { 1.0 }, 2.0 * kPi },
        { "x2", { 3.0 }, 6.0 },
        { "sin x", { 1.0 }, std::sin(1.0) },
        { "sin x^2", { 2.0 }, std::sin(4.0) },
        { "sin 2x", { 3.0 }, std::sin(2.0) * 3.0 },
        { "sqrt 2", {}, std::sqrt(2.0) },
        { "e", {}, kE },
        { "1e", {}, kE },
        { "2e", {}, 2.0 * kE },
        { "3e^x", { 1.0 }, 3.0 * kE },
        { "tau", {}, 2.0 * kPi },
        { "t", { 4.0 }, 4.0 },
        { "a_2", sliders, 4.0 },
        { "a_2 = 5\ny = a_2", {}, 5.0 },
        { "x_2", { 3.0 }, 6.0 },
        { "x_{1+1}", { 3.0 }, 6.0 },
        { "x_(1+1)", { 3.0 }, 6.0 },
        { "pi_2", {}, 2.0 * kPi },
        { "k_1 = 4\ny = k_1 + k_{1} + k_{ 1 }", {}, 12.0 },
        { "c_{n} = 4\ny = c_n", {}, 4.0 },
        { "K(d) = 2d\ny = K_3", {}, 6.0 },
        { "K(d) = 2d\ny = K_{1+2}", {}, 6.0 },
        { "c = (0, 3, 7)\ny = c[1] + c(1) + c_1", {}, 9.0 },
        { "n = 2\ny = x_n", { 3.0 }, 6.0 },
        { "sin_2(x)", { 1.0 }, std::sin(1.0) },  // a subscript on a built-in is ignored
        { "abc = 5\ny = abc", {}, 5.0 },
        { "abc = 5\ny = abcx", { 2.0 }, 10.0 },
        { "ab = 5\ny = abx", { 2.0 }, 10.0 },
        { "1.2.3", {}, 1.2 },
        { ".5", {}, 0.5 },
        { "1e3", {}, 1000.0 },
        { "1E+3", {}, 1000.0 },
        { "2.5e-1", {}, 0.25 },
    };
    expectValues(cases);
}

TEST(EquationParser, ErrorsCarryTheirExactMessages)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Names come back in lower case, so K is reported as k. An error inside a definition starts
    // with that definition's name, as in the row for n, where q is unknown because it is an input
    // of K alone. A bar after a value doesn't open an implicit factor, so 2|x| stops there.
    const Case cases[] = {
        { "1 < x < 2", "unexpected '<'" },
        { "1 < 2 = 1", "unexpected '='" },
        { "2|x|", "unexpected '|'" },
        { "x y", "unknown name 'y'" },
        { "q", "unknown name 'q'" },
        { "x $", "unexpected '$'" },
        { "*x", "unexpected '*'" },
        { "min 3", "min() takes 2 values" },
        { "clamp(1, 2)", "clamp() takes 3 values" },
        { "sqrt(1, 2)", "sqrt() takes 1 value" },
        { "ln()", "ln() takes 1 value" },
        { "K(d) = 2d\ny = K", "k is a function: write k(...)" },
        { "K(d) = 2d\ny = K(1, 2)", "k() takes 1 input(s)" },
        { "K(d) = 2d\ny = K(1", "expected ')' after k(...)" },
        { "sin(x", "expected ')' after sin(...)" },
        { "c = (0, 3, 7)\ny = c", "c is a list: write c[i]" },
        { "c = (0, 3, 7)\ny = c[1", "expected ']'" },
        { "c = (0, 3, 7)\ny = c(1", "expected ')'" },
        { "{ 1 if x < 0 : 2 }", "expected ',' or '}' in { ... }" },
        { "{ 1 if x < 0", "expected ',' or '}' in { ... }" },
        { "{ 1 if x < 0,", "the equation ends too early" },
        { "|x", "expected '|'" },
        { "x > 0 ? x", "expected ':'" },
        { "(x", "expected ')'" },
        { "x_{2", "expected '}'" },
        { "x_(2", "expected ')'" },
        { "x +", "the equation ends too early" },
        { ".", "bad number" },
        { "1e999", "bad number" },
        { "..5", "bad number" },
        { "K(q) = q\nn = q\ny = n", "n: unknown name 'q'" },
        { "K(q) = q_2\ny = K(1)", "k(...): unknown name 'q'" },  // an input takes no subscript
    };
    for (const auto& c : cases)
    {
        const EquationProgram p = compileEquation(c.text);
        EXPECT_EQ(p.error, c.error) << c.text;
        // A failed compile must leave no root, as evaluateAt takes a negative mainRoot for no
        // value.
        EXPECT_EQ(p.mainRoot, -1) << c.text;
    }
}

std::string nested(int levels, const std::string& open, const std::string& inner, const std::string& close)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < levels; ++i)
        s += close;
    return s;
}

TEST(EquationParser, NestingStopsAtTwoHundredLevels)
{
    struct Case
    {
        std::string text;
        bool compiles;
    };
    // 199 levels pass and 200 fail for brackets, blocks and calls alike. The bars are spaced
    // because two in a row read as the or operator.
    const Case cases[] = {
        { nested(199, "(", "x", ")"), true },
        { nested(200, "(", "x", ")"), false },
        { nested(199, "{", "x", "}"), true },  // a piecewise block counts one level
        { nested(200, "{", "x", "}"), false },
        { nested(99, "(x if x > 0 else ", "x", ")"), true },
        { nested(199, "sin(", "x", ")"), true },
        { nested(200, "sin(", "x", ")"), false },
        { nested(200, "| ", "x", " |"), false },
    };
    for (const auto& c : cases)
    {
        const EquationProgram p = compileEquation(c.text);
        EXPECT_EQ(p.error.empty(), c.compiles) << c.text.substr(0, 40) << ": " << p.error;
        if (!c.compiles)
        {
            EXPECT_EQ(p.error, "the equation is nested too deeply");
        }
    }
}

// Texts of the full length that nest or chain as far as the bytes allow: each compiles (or is
// refused) and evaluates without running out of stack.
TEST(EquationParser, DeepTextsOfFullLengthStayBounded)
{
    // Adds whole pieces while the tail still fits, so the result can fall short of bytes: "sin "
    // with tail x stops at 999 pieces, 3997 bytes. An empty piece would loop forever.
    auto repeat = [](const std::string& piece, std::size_t bytes, const std::string& tail) {
        std::string s;
        while (s.size() + piece.size() + tail.size() <= bytes)
            s += piece;
        return s + tail;
    };
    // The last text tests work more than depth: y is v179, and evaluating both halves of each sum
    // in full would reach v0 2^179 times.
    const std::string texts[] = {
        repeat("-", 4000, "x"),
        repeat("!", 4000, "x"),
        repeat("x^", 4000, "x"),
        repeat("sin ", 4000, "x"),
        repeat("x_", 4000, "x"),
        repeat("x", 4000, ""),
        repeat("1+", 4000, "1"),
        repeat("{", 2000, "") + repeat("}", 2000, ""),
        repeat("(", 2000, "") + repeat(")", 2000, ""),
        repeat("|", 4000, ""),
        repeat("[", 4000, ""),
        repeat("x if ", 4000, "x"),
        repeat("k_1", 4000, ""),
        test::doublingChain(180),
    };
    for (const auto& text : texts)
    {
        ASSERT_LE(text.size(), 4000u);
        EquationProgram p = compileEquation(text);
        if (p.error.empty())
            (void) test::evaluateAt(p, { 0.5 });
        SUCCEED() << text.substr(0, 20) << ": " << p.error;
    }
}

}  // namespace
}  // namespace tq
