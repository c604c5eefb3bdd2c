#pragma once

// The command line of tonquill-extract: "probe" describes a sketch file, "extract" writes the
// notes of one pattern or state as a notes document. Every run gives one JSON object and an
// exit code from 0 to 5 by the class of its result.

#include "extract/SketchReader.h"

#include <juce_core/juce_core.h>

namespace tq::extract
{

enum ExitCode
{
    kExitOk = 0,
    kExitBadRequest = 1,
    kExitRefused = 2,
    kExitSourceChanged = 3,
    kExitUnknown = 4,
    kExitOutputExists = 5
};

struct CommandOutcome
{
    int exitCode = kExitOk;
    juce::String json;   // the result object followed by one newline
    juce::String usage;  // instead of a result: the text --help prints
};

// What --help prints: the commands and the options of extract.
extern const char* const kExtractUsage;

// Runs one command; `args` are the arguments after the program name. The program uses the
// compact parser; the framework's is there for comparison.
CommandOutcome runExtractCommand(const juce::StringArray& args, SketchParser parser = SketchParser::compact);

// The program's command line as the system gives it (bytes): a sketch path, or an argument of
// "extract", that is not UTF-8 is refused by name, since its text would name another file.
// "--help" or "-h" in place of the command or of the sketch path gives the usage text (exit 0) instead of a result.
CommandOutcome runExtractCommandLine(int argc, const char* const argv[]);

}  // namespace tq::extract
