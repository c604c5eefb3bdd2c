// Equation text to program: normalisation, statements, definitions and the self-reference test.

#include "tools/equation/EquationProgram.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tq
{

namespace
{

// Turns equation text into an EquationProgram. compileEquation bounds and normalises the text,
// then compileEquationText cuts it into statements and sorts each into the main equation, the
// domain, a function, a list or a value. Parsing starts only once every statement is sorted, so an
// equation can use a definition that stands on a later line. Definitions are parsed first, then
// checked for loops, and the domain and main equation come last. The first failure leaves its text
// in the program's error and ends the work.
struct TextReplacement
{
    // Both strings are null-terminated, because normaliseText measures and compares them with
    // strlen.
    const char* from;  // UTF-8 bytes
    const char* to;
};

// Symbols that users paste from formulas; matched in this order.
constexpr TextReplacement kReplacements[] = {
    { "\xCF\x80", " pi " },      // pi
    { "\xCF\x84", " tau " },     // tau
    { "\xC2\xB7", "*" },         // middle dot
    { "\xC3\x97", "*" },         // multiplication sign
    { "\xE2\x8B\x85", "*" },     // dot operator
    { "\xE2\x88\x99", "*" },     // bullet operator
    { "\xC3\xB7", "/" },         // division sign
    { "\xE2\x88\x92", "-" },     // minus sign
    { "\xE2\x80\x93", "-" },     // en dash
    { "\xE2\x89\xA4", "<=" },
    { "\xE2\x89\xA5", ">=" },
    { "\xE2\x89\xA0", "!=" },
    { "\xE2\x8C\x8A", " floor(" },
    { "\xE2\x8C\x8B", ")" },
    { "\xE2\x8C\x88", " ceil(" },
    { "\xE2\x8C\x89", ")" },
    { "\xE2\x88\x9A", " sqrt " },
    { "\xC2\xB2", "^2" },
    { "\xC2\xB3", "^3" },
    { "\xE2\x82\x80", "_0" },  // subscript digits
    { "\xE2\x82\x81", "_1" },
    { "\xE2\x82\x82", "_2" },
    { "\xE2\x82\x83", "_3" },
    { "\xE2\x82\x84", "_4" },
    { "\xE2\x82\x85", "_5" },
    { "\xE2\x82\x86", "_6" },
    { "\xE2\x82\x87", "_7" },
    { "\xE2\x82\x88", "_8" },
    { "\xE2\x82\x89", "_9" },
    { "\xE2\x82\x96", "_k" },
    { "\xE2\x82\x99", "_n" },
    { "\xE2\x80\x99", "'" },  // right single quote
    { "\xC2\xA0", " " },      // no-break space
};

// The cast matters: a negative char passed to std::isspace is undefined behaviour.
bool isSpace(char c) noexcept { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The three bracket kinds share one depth count in the scanners below, so "(a]" counts as closed
// there. Vertical bars are not brackets and do not change the depth.
bool isOpening(char c) noexcept { return c == '(' || c == '[' || c == '{'; }
bool isClosing(char c) noexcept { return c == ')' || c == ']' || c == '}'; }

// Non-ASCII characters become their ASCII replacement or one space; line breaks inside braces
// become entry separators.
std::string normaliseText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    // Counts open braces only; round and square brackets do not turn line breaks into commas.
    int braces = 0;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        // In UTF-8 a byte of 0x80 or more belongs to a multi-byte character, so plain ASCII skips
        // the table search.
        if (byte >= 0x80)
        {
            const TextReplacement* match = nullptr;
            // compare stops at the end of the text, so a sequence cut short there simply fails to
            // match. The bytes 78 C2 B2 come out as "x^2".
            for (const auto& r : kReplacements)
                if (text.compare(i, std::strlen(r.from), r.from) == 0)
                {
                    match = &r;
                    break;
                }
            if (match != nullptr)
            {
                out += match->to;
                i += std::strlen(match->from);
            }
            else
            {
                // The first byte is consumed whatever it is, so the loop always advances. The
                // continuation bytes (10xxxxxx) after it are skipped with it, so an unknown
                // three-byte character leaves one space rather than three.
                out += ' ';
                ++i;
                while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                    ++i;
            }
            continue;
        }
        const char c = text[i++];
        if (c == '{')
            ++braces;
        else if (c == '}')
            braces = std::max(0, braces - 1);
        out += ((c == '\n' || c == '\r') && braces > 0) ? ',' : c;
    }
    return out;
}

// Index of the first "=" at bracket depth 0 that is not part of "<=", ">=", "==" or "!=".
std::size_t findDefiningEquals(const std::string& s) noexcept
{
    // For "y = x<=2" the result is 2. In "a==b" each "=" has another beside it, so both are passed
    // over and the result is npos.
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        if (isOpening(c))
            ++depth;
        else if (isClosing(c))
            depth = std::max(0, depth - 1);
        if (c != '=' || depth != 0)
            continue;
        // A space stands in for the neighbour beyond either end of the text, so an "=" in first or
        // last place still counts.
        const char before = i > 0 ? s[i - 1] : ' ';
        const char after = i + 1 < s.size() ? s[i + 1] : ' ';
        if (before != '<' && before != '=' && before != '>' && before != '!' && after != '=')
            return i;
    }
    return std::string::npos;
}

// Lets a left side such as "f ( x )" compare equal to "f(x)".
std::string removeSpaces(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!isSpace(c))
            out += c;
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) noexcept
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Definition numbers: values first, then functions, then lists.
struct DefinitionGraph
{
    // One entry per definition, in the numbering above; a definition named twice appears twice,
    // which does no harm to the search.
    std::vector<std::vector<int>> dependencies;
    std::vector<std::uint8_t> marks;  // 0 new, 1 on the current path, 2 finished
    // The definition at which a loop closed; it has a meaning only after findCycle returned true.
    int remembered = -1;

    // Depth-first search from definition d. Meeting a mark of 1 means the current path has come
    // back to itself: if 0 uses 1 and 1 uses 0, the search from 0 finds 0 still marked 1. Finished
    // definitions are not entered again, so shared ones cost one visit. After a true result the
    // path keeps its marks of 1, so the graph is not fit for another search.
    bool findCycle(int d)
    {
        marks[static_cast<std::size_t>(d)] = 1;
        for (int next : dependencies[static_cast<std::size_t>(d)])
        {
            if (next < 0 || next >= static_cast<int>(marks.size()))
                continue;
            const auto mark = marks[static_cast<std::size_t>(next)];
            if (mark == 1)
            {
                remembered = next;
                return true;
            }
            if (mark == 0 && findCycle(next))
                return true;
        }
        marks[static_cast<std::size_t>(d)] = 2;
        return false;
    }
};

// Definitions that the tree under `root` names, in walk order.
void collectDependencies(const EquationProgram& p, std::int32_t root, std::vector<int>& out)
{
    const int valueCount = static_cast<int>(p.values.size());
    const int functionCount = static_cast<int>(p.functions.size());
    // An explicit stack keeps a deeply nested expression from using up the call stack. Children
    // are popped last first, so the output is not in reading order.
    std::vector<std::int32_t> stack;
    if (root >= 0)
        stack.push_back(root);
    while (!stack.empty())
    {
        const std::int32_t index = stack.back();
        stack.pop_back();
        if (index < 0 || index >= static_cast<std::int32_t>(p.nodes.size()))
            continue;
        const EquationNode& n = p.nodes[static_cast<std::size_t>(index)];
        // Only reference kinds hold a definition number in `value`.
        auto number = [&n] { return static_cast<int>(n.value); };
        switch (n.kind)
        {
            case EquationNodeKind::ValueRef:
                out.push_back(number());
                break;
            case EquationNodeKind::UserCall:
                // Shifts the function's own number past the values. With 2 values and 3 functions,
                // function 1 becomes 3 and list 0 becomes 5.
                out.push_back(number() + valueCount);
                // For a user call, `second` is the first slot in argPool and `third` the argument
                // count, not child nodes. This case must therefore not fall through to the child
                // walk below.
                for (std::int32_t k = 0; k < n.third; ++k)
                {
                    const auto at = static_cast<std::size_t>(n.second + k);
                    if (at < p.argPool.size())
                        stack.push_back(p.argPool[at]);
                }
                break;
            // Falls through on purpose: the index expression is a child and may name further
            // definitions.
            case EquationNodeKind::ListIndex:
                out.push_back(number() + valueCount + functionCount);
                [[fallthrough]];
            default:
                for (std::int32_t child : { n.first, n.second, n.third })
                    if (child >= 0)
                        stack.push_back(child);
                break;
        }
    }
}

// Sets the error naming the first definition that reaches itself; false when there is none.
bool checkSelfReference(EquationProgram& p)
{
    const std::size_t total = p.values.size() + p.functions.size() + p.lists.size();
    DefinitionGraph graph;
    graph.dependencies.resize(total);
    graph.marks.assign(total, 0);
    // Points at names inside the program, so the definition vectors must not change while these
    // are in use.
    std::vector<const std::string*> names;
    // Runs on through all three loops. Their order (values, functions, lists) must match the
    // offsets in collectDependencies, or edges and names would belong to the wrong definitions.
    std::size_t d = 0;
    for (const auto& v : p.values)
    {
        collectDependencies(p, v.root, graph.dependencies[d++]);
        names.push_back(&v.name);
    }
    for (const auto& f : p.functions)
    {
        collectDependencies(p, f.root, graph.dependencies[d++]);
        names.push_back(&f.name);
    }
    for (const auto& l : p.lists)
    {
        // All items of a list feed the same entry, so the number moves on only after the inner
        // loop.
        for (std::int32_t root : l.roots)
            collectDependencies(p, root, graph.dependencies[d]);
        ++d;
        names.push_back(&l.name);
    }
    // Each unmarked definition starts a search, because no single start need reach all the others.
    for (std::size_t i = 0; i < total; ++i)
        if (graph.marks[i] == 0 && graph.findCycle(static_cast<int>(i)))
        {
            // Names a member of the loop rather than the definition where the search began: if u
            // uses v and v uses v, the message names v.
            p.error = "'" + *names[static_cast<std::size_t>(graph.remembered)]
                      + "' refers to itself - a definition can't use its own name";
            return true;
        }
    return false;
}

}  // namespace

// Works byte by byte and keeps the length, so a position found in the copy is valid in the
// original too. The prefix handling in compileEquationText relies on this.
std::string lowercaseCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Text made only of spaces gives an empty string; the a < b test stops the first loop at the end.
std::string trimSpaces(std::string_view text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && isSpace(text[a]))
        ++a;
    while (b > a && isSpace(text[b - 1]))
        --b;
    return std::string(text.substr(a, b - a));
}

// A name starts with a letter and goes on with letters, digits or underscores. Empty text and a
// leading underscore are refused.
bool isIdentifier(std::string_view text) noexcept
{
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

// Reduces a formula-style subscript to a plain name: "v_{max}" becomes "v_max".
std::string stripSpacesAndBraces(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!isSpace(c) && c != '{' && c != '}')
            out += c;
    return out;
}

// Cuts at separators outside brackets and drops the separators. Empty pieces are kept, so the
// result has at least one element: "(1,2),3" split at "," gives "(1,2)" and "3", while "a,,b"
// gives three pieces. Callers decide what an empty piece means.
std::vector<std::string> splitTopLevel(const std::string& text, std::string_view separators)
{
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    for (char c : text)
    {
        if (isOpening(c))
            ++depth;
        else if (isClosing(c))
            depth = std::max(0, depth - 1);
        if (depth == 0 && separators.find(c) != std::string_view::npos)
        {
            pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is cleared before it collects
            // the next piece.
            piece.clear();
            continue;
        }
        piece += c;
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

EquationProgram compileEquation(const std::string& text)
{
    EquationProgram program;
    // The limit applies to the bytes as typed, before normalisation, which can lengthen the text.
    if (text.size() > kEquationMaxBytes)
    {
        program.error = "the equation is too long (4000 characters at most)";
        return program;
    }
    compileEquationText(program, normaliseText(text));
    // Any error withdraws the main tree, so a caller that looks only at mainRoot cannot run a
    // partly compiled program.
    if (!program.error.empty())
        program.mainRoot = -1;
    return program;
}

void compileEquationText(EquationProgram& p, const std::string& text)
{
    std::vector<std::string> statements;
    // Line breaks and semicolons split first, then commas, each only outside brackets. "n =
    // floor(4x), m = n mod 2" gives two statements, while a bracket left open at a line end
    // carries its statement on.
    for (const auto& line : splitTopLevel(text, "\n\r;"))
        for (const auto& piece : splitTopLevel(line, ","))
        {
            std::string s = trimSpaces(piece);
            // Empty pieces come from blank lines, from "\r\n" pairs and from trailing commas.
            if (!s.empty())
                statements.push_back(std::move(s));
        }
    if (statements.empty())
    {
        p.setError("type an equation, for example y = sin(x)");
        return;
    }

    std::string mainText, domainText;
    bool hasMain = false, hasDomain = false;
    // Accepts the main equation once. A second one sets the error text chosen by the caller and
    // returns false, which ends the compile.
    auto setMain = [&](const std::string& body, const char* twiceMessage) {
        if (hasMain)
        {
            p.setError(twiceMessage);
            return false;
        }
        mainText = body;
        hasMain = true;
        return true;
    };
    constexpr const char* kExpressionTwice = "more than one equation for y - define the others with a name";

    for (const auto& statement : statements)
    {
        const std::string lower = lowercaseCopy(statement);
        bool isDomain = false;
        // The space at the end of each prefix keeps names such as "format" from being read as a
        // domain. "defined for x > 0" leaves "x > 0"; a later domain statement replaces an earlier
        // one.
        for (std::string_view prefix : { "defined for ", "for ", "where ", "when " })
            if (startsWith(lower, prefix))
            {
                domainText = statement.substr(prefix.size());
                hasDomain = isDomain = true;
                break;
            }
        if (isDomain)
            continue;

        const std::size_t eq = findDefiningEquals(statement);
        // A statement without a defining "=" is the main expression itself, as in "sin(a*x)".
        if (eq == std::string::npos)
        {
            if (!setMain(statement, kExpressionTwice))
                return;
            continue;
        }
        const std::string left = trimSpaces(std::string_view(statement).substr(0, eq));
        const std::string right = trimSpaces(std::string_view(statement).substr(eq + 1));
        const std::string lowerLeft = lowercaseCopy(left);
        const std::string compact = removeSpaces(lowerLeft);

        // Must come before the function test, or "f(x) = ..." would be stored as a function named
        // f and leave no main equation.
        if (compact == "y" || compact == "f(x)" || compact == "f(t)" || compact == "y(x)" || compact == "pitch")
        {
            if (!setMain(right, "y is defined twice"))
                return;
            continue;
        }

        const std::size_t open = lowerLeft.find('(');
        // The first test also guards back(): once a bracket was found, the left side cannot be
        // empty.
        if (open != std::string::npos && lowerLeft.back() == ')'
            && isIdentifier(stripSpacesAndBraces(std::string_view(lowerLeft).substr(0, open))))
        {
            EquationFunction f;
            f.name = stripSpacesAndBraces(std::string_view(lowerLeft).substr(0, open));
            // The length leaves out the name and both brackets: for "k(d, n)", open is 1 and the
            // size 7, so 4 characters, "d, n", are taken.
            for (const auto& input : splitTopLevel(lowerLeft.substr(open + 1, lowerLeft.size() - open - 2), ","))
                f.inputs.push_back(trimSpaces(input));
            // This also refuses "k()", because splitting empty text gives one empty input. That is
            // why only the upper limit is tested next.
            if (!std::all_of(f.inputs.begin(), f.inputs.end(), [](const std::string& s) { return isIdentifier(s); }))
            {
                p.setError("a function's inputs must be names: " + left);
                return;
            }
            // Four matches the number of slots that evaluateUserCall fills.
            if (f.inputs.size() > 4)
            {
                p.setError("a function takes 1 to 4 inputs: " + left);
                return;
            }
            f.body = right;
            p.functions.push_back(std::move(f));
            continue;
        }

        const std::string name = stripSpacesAndBraces(lowerLeft);
        // A left side that is neither a name nor a function head makes the whole statement,
        // including its "=", the main expression.
        if (!isIdentifier(name))
        {
            if (!setMain(statement, kExpressionTwice))
                return;
            continue;
        }
        // The name is already lower case, so "PI" is refused as well.
        if (name == "x" || name == "t" || name == "pi" || name == "e" || name == "tau")
        {
            p.setError("'" + left + "' cannot be redefined");
            return;
        }
        // The size test comes first, so front() and back() are not called on an empty string and a
        // single bracket does not pass as a pair.
        const bool bracketed = right.size() > 1
                               && ((right.front() == '(' && right.back() == ')')
                                   || (right.front() == '[' && right.back() == ']'));
        if (bracketed)
        {
            auto items = splitTopLevel(right.substr(1, right.size() - 2), ",");
            // Brackets around one item are only grouping: "c = (0, 3, 7)" is a list, while "w = (x
            // + 1)" goes on to become a value.
            if (items.size() >= 2)
            {
                EquationList list;
                list.name = name;
                for (const auto& item : items)
                    list.items.push_back(trimSpaces(item));
                p.lists.push_back(std::move(list));
                continue;
            }
        }
        // The root stays -1, meaning no tree, until the value is parsed below.
        p.values.push_back({ name, right, -1 });
    }

    if (!hasMain)
    {
        p.setError("no y = ... line");
        return;
    }

    for (auto& f : p.functions)
    {
        p.context = f.name + "(...)";
        // The inputs are set only while this body is parsed. They are cleared before the error
        // test, so neither a later parse nor a failed one is left with a pointer to this
        // function's inputs.
        p.currentInputs = &f.inputs;
        f.root = p.parseExpression(f.body);
        p.currentInputs = nullptr;
        if (!p.error.empty())
            return;
    }
    for (auto& v : p.values)
    {
        p.context = v.name;
        v.root = p.parseExpression(v.text);
        if (!p.error.empty())
            return;
    }
    for (auto& l : p.lists)
    {
        p.context = l.name;
        // Adds one root per item, in item order, because ListIndex uses the item number to pick
        // from roots.
        for (const auto& item : l.items)
            l.roots.push_back(p.parseExpression(item));
        if (!p.error.empty())
            return;
    }
    // Needs the roots of all definitions, so it follows the three loops. The domain and the main
    // equation are not definitions and take no part in it.
    if (checkSelfReference(p))
        return;

    p.context.clear();
    if (hasDomain)
    {
        p.context = "defined for";
        p.conditionRoot = p.parseExpression(domainText);
        if (!p.error.empty())
            return;
        p.context.clear();
    }
    // An error here is not tested on the spot; compileEquation looks at it and resets mainRoot.
    p.mainRoot = p.parseExpression(mainText);
}

}  // namespace tq
