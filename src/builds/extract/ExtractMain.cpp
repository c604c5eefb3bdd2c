// tonquill-extract: probes a sketch file or extracts the notes of one of its patterns or states.
// Prints one JSON object on standard output and exits with the class of the result.

#include "extract/ExtractCommand.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    const tq::extract::CommandOutcome outcome = tq::extract::runExtractCommandLine(argc, argv);
    const char* text = outcome.json.toRawUTF8();
    std::fwrite(text, 1, outcome.json.getNumBytesAsUTF8(), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}
