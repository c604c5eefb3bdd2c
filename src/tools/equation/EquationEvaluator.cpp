// Evaluation of compiled equations: NaN means no value; nothing is allocated.

#include "tools/equation/EquationProgram.h"

#include <cmath>
#include <limits>

namespace tq
{

namespace
{

// Computes one number from a compiled tree for one set of variables. evaluateNode walks the nodes,
// and evaluateUserCall works out the arguments and enters evaluateNode again with the function's
// body. Missing nodes, bad arguments and exceeded limits give NaN, which arithmetic passes on,
// while a comparison with it gives 0. visitCount is shared by the whole walk, so the caller resets
// it before each evaluation, and one program must not be evaluated by two threads at once.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Conditions are ordinary numbers, so a comparison can be multiplied or added like any other
// value.
double truth(bool b) noexcept { return b ? 1.0 : 0.0; }

// Zero also gives NaN, where the library logarithm would return minus infinity.
double positiveOnly(double v, double (*f)(double)) noexcept { return v > 0.0 ? f(v) : kNaN; }

// Op numbers 0 to 20 take one argument and 21 to 25 take two, in applyBuiltin2. The parser's
// numbering must agree with both switches.
double applyBuiltin1(std::uint8_t op, double v) noexcept
{
    switch (op)
    {
        case 0: return std::sin(v);
        case 1: return std::cos(v);
        case 2: return std::tan(v);
        // NaN fails both range tests and so stays NaN.
        case 3: return v >= -1.0 && v <= 1.0 ? std::asin(v) : kNaN;
        case 4: return v >= -1.0 && v <= 1.0 ? std::acos(v) : kNaN;
        case 5: return std::atan(v);
        case 6: return std::sinh(v);
        case 7: return std::cosh(v);
        case 8: return std::tanh(v);
        case 9: return std::abs(v);
        case 10: return v < 0.0 ? kNaN : std::sqrt(v);
        case 11: return std::cbrt(v);
        case 12: return std::exp(v);
        case 13: return positiveOnly(v, [](double u) { return std::log(u); });
        case 14: return positiveOnly(v, [](double u) { return std::log10(u); });
        case 15: return positiveOnly(v, [](double u) { return std::log2(u); });
        case 16: return std::floor(v);
        case 17: return std::ceil(v);
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        case 18: return std::round(v);
        // Measured from the floor, so the result is not negative for finite input: -0.25 gives
        // 0.75.
        case 19: return v - std::floor(v);
        case 20: return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
        default: return kNaN;
    }
}

double applyBuiltin2(std::uint8_t op, double u, double v) noexcept
{
    switch (op)
    {
        // When either argument is NaN the comparison is false and u comes back; the next case
        // behaves the same way.
        case 21: return u > v ? v : u;
        case 22: return v > u ? v : u;
        case 23: return std::pow(u, v);
        case 24: return floorMod(u, v);
        case 25: return std::atan2(u, v);
        default: return kNaN;
    }
}

}  // namespace

// Remainder with the sign of m, so a repeating pattern runs on unbroken through negative x. For -1
// and 4, fmod gives -1, the signs differ, and 4 is added to give 3. For 5 and 4 the result is 1
// without a correction.
double floorMod(double n, double m) noexcept
{
    if (m == 0.0)
        return kNaN;
    const double r = std::fmod(n, m);
    if (r != 0.0 && ((r < 0.0) != (m < 0.0)))
        return r + m;
    return r;
}

double EquationProgram::evaluateUserCall(const EquationNode& call, const EquationVars& vars, const double* inputs,
                                         int depth) noexcept
{
    const auto function = static_cast<std::size_t>(call.value);
    if (function >= functions.size())
        return kNaN;
    // Slots without an argument stay NaN, so reading such an input gives no value.
    double slots[4] = { kNaN, kNaN, kNaN, kNaN };
    for (std::int32_t k = 0; k < call.third && k < 4; ++k)
    {
        const auto at = static_cast<std::size_t>(call.second + k);
        // Arguments are evaluated with the caller's inputs and depth, once each, before the body
        // runs.
        if (at < argPool.size())
            slots[k] = evaluateNode(argPool[at], vars, inputs, depth);
    }
    // The body sees only the new slots, not the inputs of its caller, and counts as one definition
    // deeper.
    return evaluateNode(functions[function].root, vars, slots, depth + 1);
}

double EquationProgram::evaluateNode(std::int32_t index, const EquationVars& vars, const double* inputs,
                                     int depth) noexcept
{
    // Value and list references, conditions and "if" continue in this loop instead of nesting.
    for (;;)
    {
        // A negative index stands for a tree that does not exist. Depth counts nested definitions,
        // not nested operators.
        if (index < 0 || depth > kEquationMaxDefinitionDepth)
            return kNaN;
        // Limits the total work, which depth alone does not: in a chain of 10 definitions where
        // each uses the one before twice, the first is evaluated 512 times. Once the budget is
        // spent, each further visit returns at once.
        if (++visitCount > kEquationVisitBudget || static_cast<std::size_t>(index) >= nodes.size())
            return kNaN;
        const EquationNode& n = nodes[static_cast<std::size_t>(index)];
        auto eval = [&](std::int32_t child) { return evaluateNode(child, vars, inputs, depth); };

        switch (n.kind)
        {
            case EquationNodeKind::Const: return n.value;
            case EquationNodeKind::VarX: return vars.x;
            case EquationNodeKind::VarA: return vars.a;
            case EquationNodeKind::VarB: return vars.b;
            case EquationNodeKind::VarC: return vars.c;
            case EquationNodeKind::VarD: return vars.d;
            // The first operand gets its own statement because C++ leaves the order of operands
            // open, and both sides draw on the same visitCount. The cases below do the same.
            case EquationNodeKind::Add: { const double u = eval(n.first); return u + eval(n.second); }
            case EquationNodeKind::Sub: { const double u = eval(n.first); return u - eval(n.second); }
            case EquationNodeKind::Mul: { const double u = eval(n.first); return u * eval(n.second); }
            case EquationNodeKind::Div:
            {
                // The divisor comes first, so a zero ends the division before the dividend is
                // evaluated. The result is NaN, not infinity.
                const double divisor = eval(n.second);
                if (divisor == 0.0)
                    return kNaN;
                return eval(n.first) / divisor;
            }
            case EquationNodeKind::Mod: { const double u = eval(n.first); return floorMod(u, eval(n.second)); }
            case EquationNodeKind::Pow: { const double u = eval(n.first); return std::pow(u, eval(n.second)); }
            case EquationNodeKind::Neg: return -eval(n.first);
            case EquationNodeKind::Not: return truth(eval(n.first) == 0.0);
            case EquationNodeKind::Less: { const double u = eval(n.first); return truth(u < eval(n.second)); }
            case EquationNodeKind::LessEqual: { const double u = eval(n.first); return truth(u <= eval(n.second)); }
            case EquationNodeKind::Greater: { const double u = eval(n.first); return truth(u > eval(n.second)); }
            case EquationNodeKind::GreaterEqual: { const double u = eval(n.first); return truth(u >= eval(n.second)); }
            case EquationNodeKind::Equal:
            {
                const double u = eval(n.first);
                // The tolerance absorbs rounding, so 0.1 + 0.2 = 0.3 holds. If either side is NaN,
                // both this test and NotEqual give 0.
                return truth(std::abs(u - eval(n.second)) < 1e-9);
            }
            case EquationNodeKind::NotEqual:
            {
                const double u = eval(n.first);
                return truth(std::abs(u - eval(n.second)) >= 1e-9);
            }
            // The second operand is evaluated only if the first does not settle the result; Or
            // works the same way.
            case EquationNodeKind::And:
                if (eval(n.first) == 0.0)
                    return 0.0;
                return truth(eval(n.second) != 0.0);
            case EquationNodeKind::Or:
                if (eval(n.first) != 0.0)
                    return 1.0;
                return truth(eval(n.second) != 0.0);
            case EquationNodeKind::Cond:
            {
                const double c = eval(n.first);
                // NaN counts as false. Only the chosen branch is visited, so a costly or undefined
                // other branch has no effect.
                index = (c == 0.0 || std::isnan(c)) ? n.third : n.second;
                continue;
            }
            case EquationNodeKind::Call1: return applyBuiltin1(n.op, eval(n.first));
            case EquationNodeKind::Call2:
            {
                const double u = eval(n.first);
                return applyBuiltin2(n.op, u, eval(n.second));
            }
            case EquationNodeKind::Call3:
                if (n.op == kEquationOpIf)
                {
                    const double c = eval(n.first);
                    index = (c == 0.0 || std::isnan(c)) ? n.third : n.second;
                    continue;
                }
                // The upper limit is applied last and wins if the limits cross: 5 with limits 8
                // and 3 gives 3. A NaN value passes through as NaN.
                if (n.op == kEquationOpClamp)
                {
                    const double v = eval(n.first);
                    const double low = eval(n.second);
                    const double high = eval(n.third);
                    const double r = v < low ? low : v;
                    return high < r ? high : r;
                }
                return kNaN;
            case EquationNodeKind::ValueRef:
            {
                const auto k = static_cast<std::size_t>(n.value);
                if (k >= values.size())
                    return kNaN;
                index = values[k].root;
                // A value has no inputs of its own, so those of a function that uses it are
                // hidden. The depth still grows although the loop does not nest.
                inputs = nullptr;
                ++depth;
                continue;
            }
            case EquationNodeKind::InputRef:
            {
                const auto k = static_cast<std::size_t>(n.value);
                return inputs != nullptr && k < 4 ? inputs[k] : kNaN;
            }
            case EquationNodeKind::UserCall: return evaluateUserCall(n, vars, inputs, depth);
            case EquationNodeKind::ListIndex:
            {
                const auto k = static_cast<std::size_t>(n.value);
                if (k >= lists.size())
                    return kNaN;
                // The index is evaluated while the caller's inputs are still in place; they are
                // dropped only for the chosen item.
                const double at = eval(n.first);
                const auto& roots = lists[k].roots;
                if (!std::isfinite(at) || roots.empty())
                    return kNaN;
                // Positions wrap round in both directions: with 16 items, 17.9 becomes 1 and -1
                // becomes 15. The finite test above comes first because converting NaN to an
                // integer is undefined.
                const double wrapped = floorMod(std::floor(at), static_cast<double>(roots.size()));
                const auto item = static_cast<std::size_t>(wrapped);
                if (!(wrapped >= 0.0) || item >= roots.size())
                    return kNaN;
                index = roots[item];
                inputs = nullptr;
                ++depth;
                continue;
            }
        }
        // Reached only by a node kind that no case handles.
        return kNaN;
    }
}

}  // namespace tq
