/*
 * Checks the numbers that evaluated equations give, with NaN standing for "no value", and the
 * limits on nesting depth and node visits. Most tests send rows of text, variables and expected
 * value through expectValues. Tests of the limits call evaluateNode themselves so they can choose
 * the starting depth or preset visitCount. That counter lives in the program and keeps growing
 * across calls, so whoever evaluates a sample sets it to zero first.
 */
#include "tools/equation/EquationNotes.h"
#include "tools/equation/EquationProgram.h"

#include "support/AllocationCounter.h"
#include "tools/equation/EquationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tq
{
namespace
{

using test::evaluateText;
using test::expectValues;
using test::ValueCase;

constexpr double kPi = 3.141592653589793;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNoValue = std::nan("");

TEST(EquationEvaluator, FloorModTakesTheSignOfTheDivisor)
{
    struct Case
    {
        double n, m, expected;
    };
    // The result takes the divisor's sign, unlike std::fmod: -1 mod 4 is 3 where fmod gives -1,
    // and 5 mod -3 is -1 because 5 = -3 * -2 - 1.
    const Case cases[] = {
        { -1.0, 4.0, 3.0 }, { 5.0, -3.0, -1.0 }, { 5.0, 3.0, 2.0 },   { -5.0, -3.0, -2.0 },
        { 4.0, 4.0, 0.0 },  { -4.0, 4.0, 0.0 },  { 7.5, 2.0, 1.5 },   { -0.25, 1.0, 0.75 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(floorMod(c.n, c.m), c.expected) << c.n << " mod " << c.m;
    EXPECT_TRUE(std::isnan(floorMod(1.0, 0.0)));
    EXPECT_TRUE(std::isnan(floorMod(1.0, -0.0)));
    EXPECT_TRUE(std::isnan(floorMod(kInf, 2.0)));
    EXPECT_TRUE(std::isnan(floorMod(kNoValue, 2.0)));
}

TEST(EquationEvaluator, DomainProblemsGiveNoValue)
{
    // Division by either zero has no value, but 1e-320 is not zero, so 1/x overflows to infinity
    // there. Powers have no such zero check: 0^-1 is infinite. log(0) gives no value rather than
    // the minus infinity of std::log, and a negative base with a fractional exponent has none,
    // while cbrt(-8) is -2.
    const ValueCase cases[] = {
        { "x mod 4", { -1.0 }, 3.0 },
        { "5 mod -3", { 0.0 }, -1.0 },
        { "x mod 0", { 1.0 }, kNoValue },
        { "mod(7, 2)", { 0.0 }, 1.0 },
        { "1/x", { 0.0 }, kNoValue },
        { "1/x", { -0.0 }, kNoValue },
        { "1/x", { 1e-320 }, kInf },
        { "0^-1", { 0.0 }, kInf },
        { "(-8)^(1/3)", { 0.0 }, kNoValue },
        { "sqrt(x)", { -1.0 }, kNoValue },
        { "sqrt(x)", { 4.0 }, 2.0 },
        { "log(x)", { 0.0 }, kNoValue },
        { "ln(x)", { -1.0 }, kNoValue },
        { "log10(x)", { 0.0 }, kNoValue },
        { "log2(x)", { -2.0 }, kNoValue },
        { "asin(2)", { 0.0 }, kNoValue },
        { "acos(-1.5)", { 0.0 }, kNoValue },
        { "cbrt(-8)", { 0.0 }, -2.0 },
    };
    expectValues(cases);
}

TEST(EquationEvaluator, BuiltinFunctions)
{
    // log is the natural logarithm, halves round away from zero, and frac measures up from the
    // floor, so frac(-0.25) = -0.25 + 1 = 0.75. min and max keep their first input unless the
    // second compares better; comparisons with NaN are false, so a NaN in first place stays and
    // one in second place is dropped. With crossed bounds, clamp(0.5, 1, 0) ends on the upper
    // bound, 0.
    const ValueCase cases[] = {
        { "sin(x)", { 0.5 }, std::sin(0.5) },     { "cos(x)", { 0.5 }, std::cos(0.5) },    { "tan(x)", { 0.5 }, std::tan(0.5) },
        { "asin(x)", { 0.5 }, std::asin(0.5) },   { "acos(x)", { 0.5 }, std::acos(0.5) },  { "atan(x)", { 0.5 }, std::atan(0.5) },
        { "sinh(x)", { 0.5 }, std::sinh(0.5) },   { "cosh(x)", { 0.5 }, std::cosh(0.5) },  { "tanh(x)", { 0.5 }, std::tanh(0.5) },
        { "abs(x)", { -2.0 }, 2.0 },              { "exp(x)", { 1.0 }, std::exp(1.0) },    { "ln(x)", { 2.0 }, std::log(2.0) },
        { "log(x)", { 2.0 }, std::log(2.0) },     { "log10(x)", { 100.0 }, 2.0 },          { "log2(x)", { 8.0 }, 3.0 },
        { "floor(x)", { -1.5 }, -2.0 },           { "ceil(x)", { 1.2 }, 2.0 },             { "round(x)", { -2.5 }, -3.0 },
        { "round(x)", { 2.5 }, 3.0 },             { "frac(x)", { -0.25 }, 0.75 },          { "frac(x)", { 1.75 }, 0.75 },
        { "sign(x)", { 0.0 }, 0.0 },              { "sign(x)", { -3.0 }, -1.0 },           { "sign(x)", { 3.0 }, 1.0 },
        { "sign(sqrt(-1))", { 0.0 }, 0.0 },       { "min(x, 2)", { 3.0 }, 2.0 },           { "max(x, 2)", { 3.0 }, 3.0 },
        { "pow(2, x)", { 10.0 }, 1024.0 },        { "atan2(1, x)", { 1.0 }, kPi / 4.0 },   { "clamp(5, 0, 1)", { 0.0 }, 1.0 },
        { "clamp(-5, 0, 1)", { 0.0 }, 0.0 },      { "clamp(0.5, 1, 0)", { 0.0 }, 0.0 },    { "clamp(sqrt(-1), 0, 1)", { 0.0 }, kNoValue },
        { "min(sqrt(-1), 1)", { 0.0 }, kNoValue }, { "min(1, sqrt(-1))", { 0.0 }, 1.0 },   { "max(1, sqrt(-1))", { 0.0 }, 1.0 },
    };
    expectValues(cases);
}

TEST(EquationEvaluator, TruthRules)
{
    // Equality has a tolerance: a difference of 1e-10 counts as equal, 1e-8 does not. Comparisons
    // with no value give 0, even !=, which plain C++ would make true. NaN then goes two ways: and,
    // or and not treat it as true because it is not zero, while if, ?: and brace conditions treat
    // it as false. In "y = x = 1" the first sign defines and the second compares.
    const ValueCase cases[] = {
        { "0.1 + 0.2 = 0.3", { 0.0 }, 1.0 },
        { "y = x = 1", { 1.0 + 1e-10 }, 1.0 },
        { "y = x = 1", { 1.0 + 1e-8 }, 0.0 },
        { "x == 1", { 1.0 }, 1.0 },
        { "x != 1", { 1.0 + 1e-10 }, 0.0 },
        { "x != 1", { 1.0 + 1e-8 }, 1.0 },
        { "y = sqrt(-1) = sqrt(-1)", { 0.0 }, 0.0 },
        { "sqrt(-1) != 1", { 0.0 }, 0.0 },
        { "sqrt(-1) < 1", { 0.0 }, 0.0 },
        { "sqrt(-1) >= 1", { 0.0 }, 0.0 },
        { "2 >= 2", { 0.0 }, 1.0 },
        { "2 <= 1", { 0.0 }, 0.0 },
        { "3 > 2", { 0.0 }, 1.0 },
        { "sqrt(-1) and 1", { 0.0 }, 1.0 },
        { "0 and sqrt(-1)", { 0.0 }, 0.0 },
        { "sqrt(-1) or 0", { 0.0 }, 1.0 },
        { "0 or 5", { 0.0 }, 1.0 },
        { "not sqrt(-1)", { 0.0 }, 0.0 },
        { "not 0", { 0.0 }, 1.0 },
        { "1 if sqrt(-1) else 2", { 0.0 }, 2.0 },
        { "if(sqrt(-1), 1, 2)", { 0.0 }, 2.0 },
        { "sqrt(-1) ? 1 : 2", { 0.0 }, 2.0 },
        { "{ 1 if sqrt(-1), 2 }", { 0.0 }, 2.0 },
        { "2 and 3", { 0.0 }, 1.0 },
    };
    expectValues(cases);
}

TEST(EquationEvaluator, ListIndexesWrapAndNeedFiniteValues)
{
    // The index is floored, then wrapped: 1.9 reads item 1, and -0.5 becomes -1 and reads the last
    // item. The wrap has to happen in floating point, since 1e300 fits no integer type.
    const ValueCase cases[] = {
        { "c = (0, 3, 7)\ny = c[x]", { 0.0 }, 0.0 },
        { "c = (0, 3, 7)\ny = c[x]", { -1.0 }, 7.0 },
        { "c = (0, 3, 7)\ny = c[x]", { 3.0 }, 0.0 },
        { "c = (0, 3, 7)\ny = c[x]", { 1.9 }, 3.0 },
        { "c = (0, 3, 7)\ny = c[x]", { -0.5 }, 7.0 },
        { "c = (0, 3, 7)\ny = c[x]", { 1e300 }, 0.0 },
        { "c = (0, 3, 7)\ny = c[x]", { kNoValue }, kNoValue },
        { "c = (0, 3, 7)\ny = c[x]", { kInf }, kNoValue },
        { "c = (x, 2x)\ny = c[1]", { 3.0 }, 6.0 },
        { "c = (1, sqrt(-1))\ny = c[1]", { 0.0 }, kNoValue },
    };
    expectValues(cases);
}

TEST(EquationEvaluator, UserFunctionsSeeOnlyTheirOwnInputs)
{
    // Function bodies may read x as well as their inputs. In the nested row both functions call
    // their input p, yet the values stay apart: G(1) = K(2) = 4, then G(4) = K(5) = 10.
    const ValueCase cases[] = {
        { "K(q) = q\ny = K(1) + K(2)", { 0.0 }, 3.0 },
        { "K(p, q) = p - q\ny = K(x, 1)", { 5.0 }, 4.0 },
        { "K(p) = p + x\ny = K(2)", { 5.0 }, 7.0 },
        { "K(p) = 2p\nG(p) = K(p + 1)\ny = G(G(x))", { 1.0 }, 10.0 },
        { "K(p) = p\nv = K(3)\ny = v", { 0.0 }, 3.0 },
    };
    expectValues(cases);

    // An input read outside a function call has no value.
    EquationProgram p = compileEquation("K(q) = q\ny = 1");
    ASSERT_EQ(p.error, "");
    // The null third argument means no input values are supplied. K is compiled and kept although
    // y does not call it, so functions[0] exists.
    EXPECT_TRUE(std::isnan(p.evaluateNode(p.functions[0].root, {}, nullptr, 0)));
}

// Builds count definitions below y; valueChain(3) gives y = v1, v1 = v2, v2 = v3, v3 = 1. Names
// are used before their definitions on purpose, which the compiler allows.
std::string valueChain(int count)
{
    // v1 = v2, v2 = v3, ..., the last one is 1.
    std::string s = "y = v1\n";
    for (int i = 1; i < count; ++i)
        s += "v" + std::to_string(i) + " = v" + std::to_string(i + 1) + "\n";
    return s + "v" + std::to_string(count) + " = 1";
}

TEST(EquationEvaluator, DefinitionChainsStopAtSixtyFourLevels)
{
    EXPECT_EQ(evaluateText(valueChain(64)), 1.0);
    EXPECT_TRUE(std::isnan(evaluateText(valueChain(65))));

    std::string functions = "f1(p) = p\n";
    // f65 is defined for both checks, and the call in y decides how deep evaluation goes: f64 runs
    // through 64 functions, f65 through 65.
    for (int i = 2; i <= 65; ++i)
        functions += "f" + std::to_string(i) + "(p) = f" + std::to_string(i - 1) + "(p)\n";
    EXPECT_EQ(evaluateText(functions + "y = f64(2)"), 2.0);
    EXPECT_TRUE(std::isnan(evaluateText(functions + "y = f65(2)")));

    EquationProgram p = compileEquation("y = 5");
    // The last argument is the starting depth. 64 is the deepest accepted, and past it even a
    // constant has no value; nor does the root index -1.
    EXPECT_EQ(p.evaluateNode(p.mainRoot, {}, nullptr, 64), 5.0);
    EXPECT_TRUE(std::isnan(p.evaluateNode(p.mainRoot, {}, nullptr, 65)));
    EXPECT_TRUE(std::isnan(p.evaluateNode(-1, {}, nullptr, 0)));
}

TEST(EquationEvaluator, VisitBudgetEndsTheSample)
{
    EquationProgram p = compileEquation("y = 5");
    // One visit is left and the constant 5 uses it up. The second call finds the budget spent
    // because evaluateNode does not reset the counter.
    p.visitCount = kEquationVisitBudget - 1;
    EXPECT_EQ(p.evaluateNode(p.mainRoot, {}, nullptr, 0), 5.0);
    EXPECT_TRUE(std::isnan(p.evaluateNode(p.mainRoot, {}, nullptr, 0)));

    // v15 takes 131,070 visits, v16 twice as many.
    EXPECT_EQ(evaluateText(test::doublingChain(16), { 1.0 }), 32768.0);
    EXPECT_TRUE(std::isnan(evaluateText(test::doublingChain(17), { 1.0 })));

    // The domain clause and the main expression share one budget.
    const std::string chain15 = test::doublingChain(16);
    // Clause and main expression each read v15, about 262,140 visits together; either one alone
    // fits the budget.
    EXPECT_TRUE(std::isnan(evaluateText(chain15 + "\ndefined for v15 > 0", { 1.0 })));
}

TEST(EquationEvaluator, EvaluationAllocatesNothing)
{
    std::vector<EquationProgram> programs;
    for (const auto& example : getEquationExamples())
        programs.push_back(compileEquation(example.text));
    programs.push_back(compileEquation("K(p, q, r, s) = clamp(p, q, r) + s\nc = (1, 2, x)\ny = K(c[x], 0, 1, |x|) if x > 0"));

    // Counting starts after the programs are compiled, since compiling may allocate. The loop
    // below takes them by reference for the same reason.
    test::AllocationCounter counter;
    double sum = 0.0;
    for (auto& program : programs)
        for (int i = 0; i < 500; ++i)
        {
            const EquationVars vars { i * 0.037 - 3.0, 1.0, 2.0, 3.0, 4.0 };
            // Without this reset the visits of 500 samples would add up and could use up the
            // budget.
            program.visitCount = 0;
            if (program.conditionRoot >= 0)
                sum += program.evaluateNode(program.conditionRoot, vars, nullptr, 0);
            const double v = program.evaluateNode(program.mainRoot, vars, nullptr, 0);
            if (std::isfinite(v))
                sum += v;
        }
    EXPECT_EQ(counter.count(), 0);
    // Conditions are added to the sum unchecked, so one without a value would show here.
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace tq
