#pragma once

// The equation language: a typed formula ("y = sin(a*x)", named values, small functions,
// lists, piecewise blocks, a "defined for" clause) compiled into an array of expression nodes
// and evaluated per sample. Headless: standard library only.
//
// compileEquation never throws: success is an empty `error` and `mainRoot` >= 0. Evaluation
// never reports an error either; NaN means the curve has no value at that point.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq
{

enum class EquationNodeKind : std::uint8_t
{
    Const = 0,
    VarX,
    VarA,
    VarB,
    VarC,
    VarD,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Neg,
    Not,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Or,
    Cond,       // first: condition, second: value when it holds, third: value otherwise
    Call1,      // built-in `op` of first
    Call2,      // built-in `op` of first, second
    Call3,      // built-in `op` of first, second, third
    ValueRef,   // named value number `value`
    InputRef,   // input number `value` of the function being evaluated
    UserCall,   // function number `value`; second: start in argPool, third: count
    ListIndex,  // list number `value`; first: the index expression
};

struct EquationNode
{
    EquationNodeKind kind = EquationNodeKind::Const;
    std::uint8_t op = 0;
    double value = 0.0;
    std::int32_t first = -1, second = -1, third = -1;
};

// One built-in function: its name, operation number and number of values.
struct EquationBuiltin
{
    std::string_view name;
    std::uint8_t op;
    int values;
};

// The built-in functions in lookup order; "ln" is a second name of "log".
inline constexpr std::array<EquationBuiltin, 29> EquationBuiltins { {
    { "sin", 0, 1 },    { "cos", 1, 1 },    { "tan", 2, 1 },   { "asin", 3, 1 },  { "acos", 4, 1 },
    { "atan", 5, 1 },   { "sinh", 6, 1 },   { "cosh", 7, 1 },  { "tanh", 8, 1 },  { "abs", 9, 1 },
    { "sqrt", 10, 1 },  { "cbrt", 11, 1 },  { "exp", 12, 1 },  { "log", 13, 1 },  { "ln", 13, 1 },
    { "log10", 14, 1 }, { "log2", 15, 1 },  { "floor", 16, 1 }, { "ceil", 17, 1 }, { "round", 18, 1 },
    { "frac", 19, 1 },  { "sign", 20, 1 },  { "min", 21, 2 },  { "max", 22, 2 },  { "pow", 23, 2 },
    { "mod", 24, 2 },   { "atan2", 25, 2 }, { "clamp", 26, 3 }, { "if", 27, 3 },
} };

// Operation numbers the evaluator treats specially.
inline constexpr std::uint8_t kEquationOpAbs = 9;
inline constexpr std::uint8_t kEquationOpClamp = 26;
inline constexpr std::uint8_t kEquationOpIf = 27;

bool isBuiltinFunctionName(std::string_view name) noexcept;

struct EquationValue
{
    std::string name;  // lookup form: lower case, no white space or braces
    std::string text;  // right-hand side as typed
    std::int32_t root = -1;
};

struct EquationFunction
{
    std::string name;
    std::vector<std::string> inputs;  // 1 to 4, lower case
    std::string body;
    std::int32_t root = -1;
};

struct EquationList
{
    std::string name;
    std::vector<std::string> items;  // element texts, 2 or more
    std::vector<std::int32_t> roots;
};

// The position on the curve and the four slider values.
struct EquationVars
{
    double x = 0.0;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

// Limits that keep parsing and evaluation bounded whatever the text.
inline constexpr std::size_t kEquationMaxBytes = 4000;
inline constexpr int kEquationMaxNesting = 200;
inline constexpr int kEquationMaxDefinitionDepth = 64;
inline constexpr std::int32_t kEquationVisitBudget = 200000;

class EquationProgram
{
public:
    std::vector<EquationNode> nodes;
    std::vector<std::int32_t> argPool;
    std::int32_t visitCount = 0;  // visits of the sample under way; the caller resets it
    std::vector<EquationValue> values;
    std::vector<EquationFunction> functions;
    std::vector<EquationList> lists;
    const std::vector<std::string>* currentInputs = nullptr;  // while a function body is parsed
    std::string source;
    std::string error;
    std::string context;
    std::uint64_t pos = 0;
    std::int32_t mainRoot = -1;
    std::int32_t conditionRoot = -1;
    std::int32_t depth = 0;
    bool usesA = false, usesB = false, usesC = false, usesD = false;

    // Value of node `index` for the variables; `inputs` are the four input slots of the function
    // being evaluated (nullptr outside function bodies), `depth` the definition depth. Allocates
    // nothing; counts visits in visitCount.
    double evaluateNode(std::int32_t index, const EquationVars& vars, const double* inputs, int depth) noexcept;

    // Parser (one expression text into nodes; returns the root or -1).
    std::int32_t parseExpression(const std::string& text);
    void setError(const std::string& message);

    void skipSpaces() noexcept;
    bool peekText(std::string_view literal) noexcept;
    bool acceptText(std::string_view literal) noexcept;
    bool matchKeyword(std::string_view word) noexcept;

    std::int32_t addNode(const EquationNode& node);
    std::int32_t makeNode(EquationNodeKind kind, std::int32_t first, std::int32_t second);
    std::int32_t makeNaN();
    std::int32_t makeCond(std::int32_t condition, std::int32_t holds, std::int32_t otherwise);
    std::int32_t makeUserCall(int function, const std::vector<std::int32_t>& arguments);
    std::int32_t makeListIndex(int list, std::int32_t index);
    std::int32_t parseBuiltinCall(const std::string& name, const std::vector<std::int32_t>& arguments);

    int findInput(std::string_view name) const noexcept;
    int findValue(std::string_view name) const noexcept;
    int findFunction(std::string_view name) const noexcept;
    int findList(std::string_view name) const noexcept;
    bool isKnownName(std::string_view name) const noexcept;

    std::int32_t parseConditional();
    std::int32_t parseTernaryOr();
    std::int32_t parseAnd();
    std::int32_t parseComparison();
    std::int32_t parseAdditive();
    std::int32_t parseMultiplicative();
    std::int32_t parseUnaryPower();
    std::int32_t parsePrimary();
    std::int32_t parseGroup();
    bool parseArguments(std::vector<std::int32_t>& arguments);

private:
    std::int32_t parseNumber();
    std::int32_t parseName();
    std::int32_t resolveName(const std::string& name, std::int32_t subscript);
    std::int32_t parsePiecewise();
    std::int32_t parseClosedBy(std::string_view close);  // one conditional, then `close`
    std::size_t longestKnownNameLength() const noexcept;
    double evaluateUserCall(const EquationNode& call, const EquationVars& vars, const double* inputs, int depth) noexcept;
};

// Compiles an equation text (UTF-8; at most 4000 bytes).
EquationProgram compileEquation(const std::string& text);

// The steps after normalisation: statements, definitions, self-reference test, parsing.
void compileEquationText(EquationProgram& program, const std::string& text);

// Pieces of `text` between separator characters at bracket depth 0 (the last piece always).
std::vector<std::string> splitTopLevel(const std::string& text, std::string_view separators);

std::string lowercaseCopy(std::string_view text);
std::string trimSpaces(std::string_view text);
bool isIdentifier(std::string_view text) noexcept;
std::string stripSpacesAndBraces(std::string_view text);

// n mod m with the sign of the divisor; NaN when m is 0.
double floorMod(double n, double m) noexcept;

}  // namespace tq
