#pragma once

// Compiles a text and evaluates it at one point, the domain clause included.

#include "tools/equation/EquationProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tq::test
{

struct EquationPoint
{
    double x = 0.0;
    double a = 1.0, b = 1.0, c = 1.0, d = 1.0;
};

// NaN when the text does not compile or has no value at the point.
inline double evaluateAt(EquationProgram& program, const EquationPoint& at)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!program.error.empty() || program.mainRoot < 0)
        return kNaN;
    const EquationVars vars { at.x, at.a, at.b, at.c, at.d };
    program.visitCount = 0;
    if (program.conditionRoot >= 0)
    {
        const double holds = program.evaluateNode(program.conditionRoot, vars, nullptr, 0);
        if (holds == 0.0 || holds != holds)
            return kNaN;
    }
    return program.evaluateNode(program.mainRoot, vars, nullptr, 0);
}

inline double evaluateText(const std::string& text, const EquationPoint& at = {})
{
    EquationProgram program = compileEquation(text);
    return evaluateAt(program, at);
}

struct ValueCase
{
    const char* text;
    EquationPoint at;
    double expected;  // NaN: no value
};

// Each text compiles and has its value (NaN and infinities exactly, others within rounding).
template <typename Cases>
void expectValues(const Cases& cases)
{
    for (const ValueCase& c : cases)
    {
        EXPECT_EQ(compileEquation(c.text).error, "") << c.text;
        const double v = evaluateText(c.text, c.at);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << c.text << " at " << c.at.x << " gave " << v;
        else if (std::isinf(c.expected))
            EXPECT_EQ(v, c.expected) << c.text << " at " << c.at.x;
        else
            EXPECT_NEAR(v, c.expected, 1e-12 * std::max(1.0, std::abs(c.expected))) << c.text << " at " << c.at.x;
    }
}

// v1 = v0 + v0, v2 = v1 + v1, ...: the work doubles with every definition.
inline std::string doublingChain(int count)
{
    std::string s = "v0 = x\n";
    for (int i = 1; i < count; ++i)
        s += "v" + std::to_string(i) + " = v" + std::to_string(i - 1) + " + v" + std::to_string(i - 1) + "\n";
    return s + "y = v" + std::to_string(count - 1);
}

}  // namespace tq::test
