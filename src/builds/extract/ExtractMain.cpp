// tonquill-extract: probes a sketch file or extracts the notes of one of its patterns or states.
// Prints one JSON object on standard output and exits with the class of the result.

#include "extract/ExtractCommand.h"
#include "model/xml/XmlText.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(tq::stringFromUntrustedUtf8(argv[i], std::strlen(argv[i])));

    const tq::extract::CommandOutcome outcome = tq::extract::runExtractCommand(args);
    const char* text = outcome.json.toRawUTF8();
    std::fwrite(text, 1, outcome.json.getNumBytesAsUTF8(), stdout);
    std::fflush(stdout);
    return outcome.exitCode;
}
