// libFuzzer target: compile arbitrary bytes as an equation and, when they compile, evaluate a
// few points and sample a few beats into notes in both modes.

#include "tools/equation/EquationNotes.h"
#include "tools/equation/EquationProgram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    tq::EquationProgram program = tq::compileEquation(text);
    if (!program.error.empty())
    {
        if (program.mainRoot != -1)
            std::abort();
        return 0;
    }
    if (program.mainRoot < 0)
        std::abort();

    const double xs[] = { -3.5, -1.0, 0.0, 0.25, 1.0, 2.5, 1e6, std::numeric_limits<double>::quiet_NaN() };
    int mostVisits = 0;
    for (double x : xs)
    {
        const tq::EquationVars vars { x, 1.0, 0.5, -2.0, 3.0 };
        program.visitCount = 0;
        if (program.conditionRoot >= 0)
            (void) program.evaluateNode(program.conditionRoot, vars, nullptr, 0);
        (void) program.evaluateNode(program.mainRoot, vars, nullptr, 0);
        mostVisits = program.visitCount > mostVisits ? program.visitCount : mostVisits;
    }

    tq::EquationGen::Settings settings;
    settings.text = text;
    settings.lengthBeats = 2.0;
    settings.notesMode = true;
    settings.stepBeats = 0.0625;
    settings.snapMode = 2;
    (void) tq::equationToNotes(settings, [](double p) { return p + 0.25; });

    // Bisection multiplies the work of a sample by up to 4095: bridge jumps only for cheap curves.
    settings.notesMode = false;
    settings.lengthBeats = 1.0;
    settings.snapMode = 1;
    settings.breakAtJumps = mostVisits <= 200 ? 0.5 : 0.0;
    (void) tq::equationToNotes(settings, {});
    return 0;
}
