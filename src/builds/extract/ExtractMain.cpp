// tonquill-extract: probes a sketch file or extracts the notes of one of its patterns or states.
// Prints one JSON object on standard output and exits with the class of the result; --help
// prints the usage instead.

#include "extract/ExtractCommand.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    const tq::extract::CommandOutcome outcome = tq::extract::runExtractCommandLine(argc, argv);
    const juce::String& out = outcome.usage.isNotEmpty() ? outcome.usage : outcome.json;
    std::fwrite(out.toRawUTF8(), 1, out.getNumBytesAsUTF8(), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}
