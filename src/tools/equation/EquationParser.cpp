// Recursive-descent parser of one expression text into the nodes of an EquationProgram.

#include "tools/equation/EquationProgram.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{

// Turns expression text into nodes by recursive descent. Control runs from loose to tight binding:
// conditional, or and ternary, and, comparison, sum, product, unary and power, primary. Each
// grammar method reads from the shared position pos, appends its operands' nodes before their
// parent and returns an index into nodes. The first failure is kept in error while the calls
// unwind; a -1 operand may still end up inside a parent, so error, not the returned index, tells
// whether the parse succeeded. Names are looked up while parsing, so functions, lists, values and
// currentInputs must be filled before a text that uses them is parsed.
bool isSpace(char c) noexcept { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
// The cast matters: the standard character tests are undefined for negative values, which a plain
// char can hold for bytes above 127.
bool isLetter(char c) noexcept { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isLetterOrDigit(char c) noexcept { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isWordChar(char c) noexcept { return isLetterOrDigit(c) || c == '_'; }

constexpr double kPi = 3.141592653589793;
constexpr double kTau = 6.283185307179586;
constexpr double kE = 2.718281828459045;

// Exact, case-sensitive match; parseName lowercases a name before it gets here.
const EquationBuiltin* findBuiltin(std::string_view name) noexcept
{
    for (const auto& b : EquationBuiltins)
        if (b.name == name)
            return &b;
    return nullptr;
}

}  // namespace

bool isBuiltinFunctionName(std::string_view name) noexcept { return findBuiltin(name) != nullptr; }

// ---- errors and tokens ----

void EquationProgram::setError(const std::string& message)
{
    // The first message wins, because later ones are mostly consequences of the same failure met
    // while the callers return.
    if (!error.empty())
        return;
    error = context.empty() ? message : context + ": " + message;
}

void EquationProgram::skipSpaces() noexcept
{
    while (pos < source.size() && isSpace(source[pos]))
        ++pos;
}

// Moves pos past spaces even when the literal does not match, so after a failed test pos stands on
// the next real character or at the end. A remainder shorter than the literal compares unequal.
// Requires pos <= source.size(), since compare() throws beyond that and this method is noexcept.
bool EquationProgram::peekText(std::string_view literal) noexcept
{
    skipSpaces();
    return source.compare(pos, literal.size(), literal) == 0;
}

bool EquationProgram::acceptText(std::string_view literal) noexcept
{
    if (!peekText(literal))
        return false;
    pos += literal.size();
    return true;
}

// Case-insensitive on the source side only, so word must be given in lowercase.
bool EquationProgram::matchKeyword(std::string_view word) noexcept
{
    skipSpaces();
    // Rules out reading past the end in the loop below; the subtraction cannot wrap as long as pos
    // <= source.size().
    if (source.size() - pos < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(source[pos + i])) != word[i])
            return false;
    // The keyword must end here: "or" is not taken from "order", nor "mod" from "mod2", because
    // letters, digits and '_' all continue a word.
    const std::size_t after = pos + word.size();
    if (after < source.size() && isWordChar(source[after]))
        return false;
    pos = after;
    return true;
}

// ---- node builders ----

std::int32_t EquationProgram::addNode(const EquationNode& node)
{
    // Nodes refer to each other by index, which stays valid when the vector grows; a pointer or
    // reference would not.
    nodes.push_back(node);
    return static_cast<std::int32_t>(nodes.size() - 1);
}

std::int32_t EquationProgram::makeNode(EquationNodeKind kind, std::int32_t first, std::int32_t second)
{
    EquationNode n;
    n.kind = kind;
    n.first = first;
    n.second = second;
    return addNode(n);
}

std::int32_t EquationProgram::makeNaN()
{
    // The kind keeps its default, which is also what parseNumber relies on for a literal, so this
    // is a number node whose value is NaN.
    EquationNode n;
    n.value = std::numeric_limits<double>::quiet_NaN();
    return addNode(n);
}

std::int32_t EquationProgram::makeCond(std::int32_t condition, std::int32_t holds, std::int32_t otherwise)
{
    EquationNode n;
    n.kind = EquationNodeKind::Cond;
    n.first = condition;
    n.second = holds;
    n.third = otherwise;
    return addNode(n);
}

std::int32_t EquationProgram::makeUserCall(int function, const std::vector<std::int32_t>& arguments)
{
    // The function index must be valid; resolveName takes it from findFunction.
    const auto& f = functions[static_cast<std::size_t>(function)];
    if (arguments.size() != f.inputs.size())
    {
        setError(f.name + "() takes " + std::to_string(f.inputs.size()) + " input(s)");
        return -1;
    }
    EquationNode n;
    n.kind = EquationNodeKind::UserCall;
    // The node holds the function's index in value, the start of its argument block in second and
    // the block's length in third.
    n.value = function;
    n.second = static_cast<std::int32_t>(argPool.size());
    n.third = static_cast<std::int32_t>(arguments.size());
    // Arguments are fully parsed before this point, so a nested call has already stored its own
    // block and each block stays contiguous. From an empty pool, f(g(x), 2) puts g's argument at 0
    // and f's two at 1 and 2, giving f second = 1 and third = 2.
    argPool.insert(argPool.end(), arguments.begin(), arguments.end());
    return addNode(n);
}

// The index is itself an expression node whose value is not known while parsing, so no range check
// happens here.
std::int32_t EquationProgram::makeListIndex(int list, std::int32_t index)
{
    EquationNode n;
    n.kind = EquationNodeKind::ListIndex;
    n.value = list;
    n.first = index;
    return addNode(n);
}

std::int32_t EquationProgram::parseBuiltinCall(const std::string& name, const std::vector<std::int32_t>& arguments)
{
    const EquationBuiltin* b = findBuiltin(name);
    if (b == nullptr)
        return -1;
    // Must come before the array accesses below: they rely on the argument count equalling
    // b->values, which has to be 1 to 3.
    if (static_cast<int>(arguments.size()) != b->values)
    {
        setError(name + "() takes " + std::to_string(b->values) + (b->values == 1 ? " value" : " values"));
        return -1;
    }
    static constexpr EquationNodeKind kinds[] = { EquationNodeKind::Call1, EquationNodeKind::Call2,
                                                  EquationNodeKind::Call3 };
    EquationNode n;
    // With two values this picks kinds[1], Call2, and third stays -1 to mark an unused operand.
    n.kind = kinds[b->values - 1];
    n.op = b->op;
    n.first = arguments[0];
    n.second = b->values > 1 ? arguments[1] : -1;
    n.third = b->values > 2 ? arguments[2] : -1;
    return addNode(n);
}

// ---- lookups ----

namespace
{
// Works for any indexable table whose items have a name. With duplicate names the first one wins.
template <typename Table>
int findNamed(const Table& table, std::string_view name) noexcept
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return static_cast<int>(i);
    return -1;
}
}  // namespace

int EquationProgram::findInput(std::string_view name) const noexcept
{
    // A null pointer means that no function inputs are in scope.
    if (currentInputs == nullptr)
        return -1;
    for (std::size_t i = 0; i < currentInputs->size(); ++i)
        if ((*currentInputs)[i] == name)
            return static_cast<int>(i);
    return -1;
}

int EquationProgram::findValue(std::string_view name) const noexcept { return findNamed(values, name); }
int EquationProgram::findFunction(std::string_view name) const noexcept { return findNamed(functions, name); }
int EquationProgram::findList(std::string_view name) const noexcept { return findNamed(lists, name); }

// Decides where parseName may cut a run of letters, so it has to cover the names resolveName can
// resolve.
bool EquationProgram::isKnownName(std::string_view name) const noexcept
{
    if (findInput(name) >= 0 || findValue(name) >= 0 || findFunction(name) >= 0 || findList(name) >= 0)
        return true;
    // Keep in step with kVariables and kConstants in resolveName: a name added only there would
    // not be split off a longer run such as "2pix".
    for (std::string_view fixed : { "x", "t", "a", "b", "c", "d", "pi", "e", "tau" })
        if (name == fixed)
            return true;
    return isBuiltinFunctionName(name);
}

std::size_t EquationProgram::longestKnownNameLength() const noexcept
{
    // Upper bound for the prefix search in parseName. A built-in longer than this would be missed
    // as a prefix unless some defined name is at least as long.
    std::size_t longest = 5;  // the longest built-in name
    auto consider = [&](const auto& table) {
        for (const auto& item : table)
            longest = std::max(longest, item.name.size());
    };
    consider(values);
    consider(functions);
    consider(lists);
    if (currentInputs != nullptr)
        for (const auto& input : *currentInputs)
            longest = std::max(longest, input.size());
    return longest;
}

// ---- grammar ----

std::int32_t EquationProgram::parseExpression(const std::string& text)
{
    // Restarts the text state but leaves nodes, argPool, error and the uses flags alone, so
    // several expressions can be parsed into the same program.
    source = text;
    pos = 0;
    depth = 0;
    const std::int32_t root = parseConditional();
    skipSpaces();
    // Catches text the grammar stopped at: "x )" parses x and then reports the ')'.
    if (pos < source.size() && error.empty())
        setError(std::string("unexpected '") + source[pos] + "'");
    return root;
}

std::int32_t EquationProgram::parseConditional()
{
    // Parentheses, bars, call arguments and else branches all come back through this method, so
    // each costs a level. The failing path leaves depth raised, which is harmless because the
    // error ends the parse and parseExpression resets it.
    if (++depth > kEquationMaxNesting)
    {
        setError("the equation is nested too deeply");
        return -1;
    }
    std::int32_t v = parseTernaryOr();
    // The value comes before its condition: "x if x > 0 else -x" has already parsed x here.
    if (matchKeyword("if"))
    {
        const std::int32_t c = parseTernaryOr();
        // The else part re-enters this method, so chains nest to the right: "1 if a else 2 if b
        // else 3" tests a, then b. Without an else the result is NaN where the condition fails.
        const std::int32_t w = (matchKeyword("else") || matchKeyword("otherwise")) ? parseConditional() : makeNaN();
        v = makeCond(c, v, w);
    }
    --depth;
    return v;
}

std::int32_t EquationProgram::parseTernaryOr()
{
    std::int32_t v = parseAnd();
    while (acceptText("||") || matchKeyword("or"))
        v = makeNode(EquationNodeKind::Or, v, parseAnd());
    // ':' is consumed only after a '?', which leaves the colon of a "{ condition: value }" pair
    // for parsePiecewise.
    if (acceptText("?"))
    {
        const std::int32_t t = parseConditional();
        if (!acceptText(":"))
        {
            setError("expected ':'");
            return -1;
        }
        v = makeCond(v, t, parseConditional());
    }
    return v;
}

std::int32_t EquationProgram::parseAnd()
{
    std::int32_t v = parseComparison();
    while (acceptText("&&") || matchKeyword("and"))
        v = makeNode(EquationNodeKind::And, v, parseComparison());
    return v;
}

std::int32_t EquationProgram::parseComparison()
{
    // Order matters: two-character symbols come before their one-character prefixes, otherwise
    // "<=" would match "<" and leave a stray "=". A single "=" also means equality.
    static constexpr std::pair<std::string_view, EquationNodeKind> kComparisons[] = {
        { "<=", EquationNodeKind::LessEqual }, { ">=", EquationNodeKind::GreaterEqual },
        { "==", EquationNodeKind::Equal },     { "!=", EquationNodeKind::NotEqual },
        { "<", EquationNodeKind::Less },       { ">", EquationNodeKind::Greater },
        { "=", EquationNodeKind::Equal },
    };
    const std::int32_t v = parseAdditive();
    // At most one comparison per level; "1 < x < 3" stops at the second "<" and parseExpression
    // reports it as unexpected.
    for (const auto& [symbol, kind] : kComparisons)
        if (acceptText(symbol))
            return makeNode(kind, v, parseAdditive());
    return v;
}

std::int32_t EquationProgram::parseAdditive()
{
    // Looping instead of recursing makes this left-associative: "5-2-1" is (5-2)-1 = 2.
    std::int32_t v = parseMultiplicative();
    for (;;)
    {
        if (acceptText("+"))
            v = makeNode(EquationNodeKind::Add, v, parseMultiplicative());
        else if (acceptText("-"))
            v = makeNode(EquationNodeKind::Sub, v, parseMultiplicative());
        else
            return v;
    }
}

std::int32_t EquationProgram::parseMultiplicative()
{
    std::int32_t v = parseUnaryPower();
    // The error test also guarantees an end: an implicit product consumes no operator, so an
    // operand that fails without advancing would otherwise be retried at the same position
    // forever.
    while (error.empty())
    {
        // Explicit and implicit products share one left-associative level, so "1/2x" is (1/2)*x.
        // "**" never reaches the "*" test, because parseUnaryPower takes it right after the
        // primary.
        EquationNodeKind kind = EquationNodeKind::Mul;
        if (acceptText("*"))
            kind = EquationNodeKind::Mul;
        else if (acceptText("/"))
            kind = EquationNodeKind::Div;
        else if (acceptText("%") || matchKeyword("mod"))
            kind = EquationNodeKind::Mod;
        else
        {
            // Implicit multiplication: "2x", "2(x+1)", "x sin(x)"; never before a keyword.
            if (pos >= source.size())
                break;
            // The failed matches above have already skipped spaces, so "2 x" multiplies like "2x".
            const char c = source[pos];
            // '|' is left out on purpose of the grammar: in "|2x|" the second bar has to end the
            // product so that parseClosedBy can find it.
            bool implicit = isDigit(c) || c == '(' || c == '.' || c == '{';
            if (!implicit && isLetter(c))
            {
                implicit = true;
                for (std::string_view word : { "mod", "if", "else", "otherwise", "and", "or", "not" })
                {
                    // Whole words only: in "x or y" the product stops before "or", while a name
                    // that merely begins with those letters still counts as a factor.
                    const std::size_t after = pos + word.size();
                    if (source.size() >= after && lowercaseCopy(std::string_view(source).substr(pos, word.size())) == word
                        && (after == source.size() || !isWordChar(source[after])))
                    {
                        implicit = false;
                        break;
                    }
                }
            }
            if (!implicit)
                break;
        }
        v = makeNode(kind, v, parseUnaryPower());
    }
    return v;
}

std::int32_t EquationProgram::parseUnaryPower()
{
    while (acceptText("+"))
    {
    }
    // The operand includes any power, so "-x^2" is -(x^2).
    if (acceptText("-"))
        return makeNode(EquationNodeKind::Neg, parseUnaryPower(), -1);
    // "!" binds as tightly as a minus, as in C: "!x > 0" is (!x) > 0. peekText has skipped the
    // spaces, so the increment below steps over the "!" itself.
    if (peekText("!") && !peekText("!="))
    {
        ++pos;
        return makeNode(EquationNodeKind::Not, parseUnaryPower(), -1);
    }
    if (matchKeyword("not"))
        return makeNode(EquationNodeKind::Not, parseUnaryPower(), -1);
    const std::int32_t v = parsePrimary();
    // The exponent comes from this same method, which makes powers right-associative and allows a
    // sign: "2^3^2" is 2^9 = 512 and "2^-1" needs no parentheses.
    if (acceptText("^") || acceptText("**"))
        return makeNode(EquationNodeKind::Pow, v, parseUnaryPower());
    return v;
}

std::int32_t EquationProgram::parsePrimary()
{
    skipSpaces();
    // Reached for an empty text as well as for a missing operand, as in "2+".
    if (pos >= source.size())
    {
        setError("the equation ends too early");
        return -1;
    }
    const char c = source[pos];
    if (c == '(')
    {
        ++pos;
        return parseClosedBy(")");
    }
    if (c == '{')
        return parsePiecewise();
    // A bar where an operand is expected opens an absolute value; one met after an operand is left
    // to close it.
    if (c == '|')
    {
        ++pos;
        const std::int32_t v = parseClosedBy("|");
        EquationNode n;
        n.kind = EquationNodeKind::Call1;
        n.op = kEquationOpAbs;
        n.first = v;
        return addNode(n);
    }
    if (isDigit(c) || c == '.')
        return parseNumber();
    if (isLetter(c))
        return parseName();
    setError(std::string("unexpected '") + c + "'");
    return -1;
}

std::int32_t EquationProgram::parseNumber()
{
    const std::size_t start = pos;
    while (pos < source.size() && (isDigit(source[pos]) || source[pos] == '.'))
        ++pos;
    // An 'e' is an exponent only if a digit follows, with or without a sign. "2e3" is 2000, while
    // in "2e" and "2e+x" pos stays on the 'e', which then becomes a factor, the constant e.
    if (pos < source.size() && (source[pos] == 'e' || source[pos] == 'E'))
    {
        const auto at = [&](std::size_t i) { return i < source.size() ? source[i] : '\0'; };
        std::size_t digits = pos + 1;
        if (at(digits) == '+' || at(digits) == '-')
            ++digits;
        if (isDigit(at(digits)))
        {
            pos = digits;
            while (pos < source.size() && isDigit(source[pos]))
                ++pos;
        }
    }
    double value = 0.0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere. A lone "." and a
    // value too large for a double, such as 1e999, both end as "bad number".
    const auto result = std::from_chars(source.data() + start, source.data() + pos, value);
    if (result.ec != std::errc())
    {
        setError("bad number");
        return -1;
    }
    EquationNode n;
    n.value = value;
    return addNode(n);
}

std::int32_t EquationProgram::parseName()
{
    const std::size_t start = pos;
    std::size_t end = pos;
    // Stops at '_', which is handled separately below as the start of a subscript.
    while (end < source.size() && isLetterOrDigit(source[end]))
        ++end;
    std::string name = lowercaseCopy(std::string_view(source).substr(start, end - start));

    // An unknown run of letters is read as its longest known prefix: "ax", "2pix", "sinx".
    if (!isKnownName(name))
    {
        // The full run has already failed, so the search starts one shorter, and a single letter
        // skips the loop. Trying long prefixes first reads "taux" as tau times x rather than t
        // followed by "aux". If nothing matches, the whole run stays for the error message.
        const std::size_t longest = std::min(name.size() - 1, longestKnownNameLength());
        for (std::size_t length = longest; length >= 1; --length)
            if (isKnownName(std::string_view(name).substr(0, length)))
            {
                name.resize(length);
                break;
            }
    }
    // Rewinds to just after the accepted prefix, so the remaining letters are parsed next; this
    // needs the lowercase copy to be as long as the source run.
    pos = start + name.size();

    std::int32_t subscript = -1;
    if (pos < source.size() && source[pos] == '_')
    {
        // A subscript that completes a defined name ("k_1", "c_{n}") belongs to the name.
        std::size_t textStart = pos + 1, textEnd = textStart, resume = std::string::npos;
        if (textStart < source.size() && source[textStart] == '{')
        {
            // Without a '}' resume stays npos, joining is skipped and parseGroup reports the
            // missing brace.
            const std::size_t close = source.find('}', textStart + 1);
            if (close != std::string::npos)
            {
                textStart += 1;
                textEnd = close;
                resume = close + 1;
            }
        }
        else
        {
            while (textEnd < source.size() && isLetterOrDigit(source[textEnd]))
                ++textEnd;
            resume = textEnd;
        }
        bool joined = false;
        if (resume != std::string::npos)
        {
            const std::string longer
                = name + "_" + lowercaseCopy(stripSpacesAndBraces(std::string_view(source).substr(textStart, textEnd - textStart)));
            // The identifier test keeps an expression subscript such as "k_{n+1}" from being taken
            // as a name.
            if (isIdentifier(longer) && (findValue(longer) >= 0 || findFunction(longer) >= 0 || findList(longer) >= 0))
            {
                name = longer;
                pos = resume;
                joined = true;
            }
        }
        if (!joined)
        {
            // Not a defined name, so the subscript is an expression of its own; resolveName
            // decides what it means for the kind of name found.
            ++pos;
            subscript = parseGroup();
            if (subscript < 0)
                return -1;
        }
    }
    return resolveName(name, subscript);
}

std::int32_t EquationProgram::resolveName(const std::string& name, std::int32_t subscript)
{
    const bool hasSubscript = subscript >= 0;
    // For values, variables and constants a subscript is a factor: "x_2" becomes x * 2.
    auto scaled = [&](std::int32_t node) {
        return hasSubscript ? makeNode(EquationNodeKind::Mul, node, subscript) : node;
    };

    // The order of these lookups decides which meaning wins: a function input named t hides the
    // variable t, and a defined value named a hides the parameter a, whose uses flag then stays
    // unset.
    if (!hasSubscript)
        if (const int input = findInput(name); input >= 0)
        {
            EquationNode n;
            n.kind = EquationNodeKind::InputRef;
            n.value = input;
            return addNode(n);
        }

    if (const int function = findFunction(name); function >= 0)
    {
        // "f_2" is the same as f(2); makeUserCall still rejects it if f does not take exactly one
        // input.
        if (hasSubscript)
            return makeUserCall(function, { subscript });
        if (!acceptText("("))
        {
            setError(name + " is a function: write " + name + "(...)");
            return -1;
        }
        std::vector<std::int32_t> arguments;
        if (!parseArguments(arguments))
        {
            // Has no effect if an argument already failed, since setError keeps the more precise
            // earlier message.
            setError("expected ')' after " + name + "(...)");
            return -1;
        }
        return makeUserCall(function, arguments);
    }

    if (const int list = findList(name); list >= 0)
    {
        if (hasSubscript)
            return makeListIndex(list, subscript);
        for (auto [open, close] : { std::pair<const char*, const char*> { "[", "]" }, { "(", ")" } })
            if (acceptText(open))
                return makeListIndex(list, parseClosedBy(close));
        setError(name + " is a list: write " + name + "[i]");
        return -1;
    }

    if (const int value = findValue(name); value >= 0)
    {
        EquationNode n;
        n.kind = EquationNodeKind::ValueRef;
        n.value = value;
        return scaled(addNode(n));
    }

    if (isBuiltinFunctionName(name))
    {
        std::vector<std::int32_t> arguments;
        // Parentheses end the operand: "sin(x)^2" squares the sine, while "sin x^2" takes the sine
        // of x^2.
        if (acceptText("("))
        {
            if (!parseArguments(arguments))
            {
                setError("expected ')' after " + name + "(...)");
                return -1;
            }
        }
        else
        {
            // "sin x^2", "sqrt 2": one operand without parentheses.
            arguments.push_back(parseUnaryPower());
        }
        // The form without parentheses supplies one argument, so a built-in of two or three values
        // is refused by the count check there.
        return parseBuiltinCall(name, arguments);
    }

    static constexpr std::pair<std::string_view, EquationNodeKind> kVariables[] = {
        { "x", EquationNodeKind::VarX }, { "t", EquationNodeKind::VarX }, { "a", EquationNodeKind::VarA },
        { "b", EquationNodeKind::VarB }, { "c", EquationNodeKind::VarC }, { "d", EquationNodeKind::VarD },
    };
    for (const auto& [word, kind] : kVariables)
        if (name == word)
        {
            // The flags only accumulate, recording which parameters the parsed texts refer to.
            usesA = usesA || kind == EquationNodeKind::VarA;
            usesB = usesB || kind == EquationNodeKind::VarB;
            usesC = usesC || kind == EquationNodeKind::VarC;
            usesD = usesD || kind == EquationNodeKind::VarD;
            return scaled(makeNode(kind, -1, -1));
        }

    static constexpr std::pair<std::string_view, double> kConstants[] = { { "pi", kPi }, { "tau", kTau }, { "e", kE } };
    for (const auto& [word, value] : kConstants)
        if (name == word)
        {
            EquationNode n;
            n.value = value;
            return scaled(addNode(n));
        }

    setError("unknown name '" + name + "'");
    return -1;
}

std::int32_t EquationProgram::parsePiecewise()
{
    // A block counts one nesting level, so nested braces stay within the stack.
    if (++depth > kEquationMaxNesting)
    {
        setError("the equation is nested too deeply");
        return -1;
    }
    ++pos;  // "{"
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;  // condition, value
    // -1 stands for no fallback given.
    std::int32_t fallback = -1;
    for (;;)
    {
        // Skips stray separators, so a trailing or doubled comma is accepted.
        if (acceptText(",") || acceptText(";"))
            continue;
        if (acceptText("}"))
            break;
        // h may be a condition or a value; what follows decides. "x<0: 1" makes it a condition, "1
        // if x<0" a value. parseTernaryOr is used because parseConditional would swallow that "if"
        // itself.
        const std::int32_t h = parseTernaryOr();
        if (acceptText(":"))
            pairs.emplace_back(h, parseTernaryOr());
        else if (matchKeyword("if"))
            pairs.emplace_back(parseTernaryOr(), h);
        else
        {
            // The word is optional: "5 otherwise", "5 else" and a bare "5" all set the fallback,
            // and the last one given wins.
            if (!matchKeyword("otherwise"))
                matchKeyword("else");
            fallback = h;
        }
        if (!error.empty())
            return -1;
        if (acceptText(",") || acceptText(";"))
            continue;
        if (acceptText("}"))
            break;
        setError("expected ',' or '}' in { ... }");
        return -1;
    }
    // Where no pair applies and there is no fallback the value is NaN; "{}" is therefore NaN
    // throughout.
    std::int32_t result = fallback >= 0 ? fallback : makeNaN();
    // Building from the last pair outward leaves the first pair outermost and tested first: {x<0:
    // 1, x<5: 2, 3} becomes Cond(x<0, 1, Cond(x<5, 2, 3)), so x = -1 gives 1.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        result = makeCond(it->first, it->second, result);
    --depth;
    return result;
}

std::int32_t EquationProgram::parseGroup()
{
    // Has to be tested before parsePrimary, which would read the brace as a piecewise block.
    if (acceptText("{"))
        return parseClosedBy("}");
    if (acceptText("("))
        return parseClosedBy(")");
    // An unbraced subscript is a single primary: "a_n^2" squares a_n, and a negative index needs
    // braces.
    return parsePrimary();
}

std::int32_t EquationProgram::parseClosedBy(std::string_view close)
{
    const std::int32_t v = parseConditional();
    // A missing closer still returns the inner node, so callers learn of the failure through
    // error.
    if (!acceptText(close))
        setError("expected '" + std::string(close) + "'");
    return v;
}

bool EquationProgram::parseArguments(std::vector<std::int32_t>& arguments)
{
    skipSpaces();
    // "()" succeeds with no arguments; whether that count fits is checked when the call node is
    // built. After a comma an argument is required, so "f(1,)" fails at the ')'.
    if (!peekText(")"))
    {
        arguments.push_back(parseConditional());
        while (error.empty() && acceptText(","))
            arguments.push_back(parseConditional());
    }
    return acceptText(")");
}

}  // namespace tq
