/*
 * Turns a command line into one CommandOutcome: an exit code with a JSON text, or the usage text.
 * runExtractCommandLine judges the raw argument bytes and converts them, runExtractCommand loads
 * the sketch into memory and picks the command, and runExtract handles the options, the note
 * collection and the output file. The sketch is read once into a byte vector, and both commands
 * work from that buffer rather than from the file. Results and errors alike are built with
 * JsonObject and leave through finish, so they share one output form.
 */
#include "extract/ExtractCommand.h"

#include "extract/ClipDocument.h"
#include "extract/SketchReader.h"
#include "model/xml/StrictUtf8.h"
#include "model/xml/XmlText.h"
#include "platform/OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tq::extract
{
namespace
{

using juce::var;

// Chained builder for a JSON object. The object is reference counted and value() hands out a var
// that shares it, not a copy, so a set() made after value() also shows in the var already given
// out.
class JsonObject
{
public:
    JsonObject() : object(new juce::DynamicObject()) {}

    JsonObject& set(const char* name, const var& value)
    {
        object->setProperty(name, value);
        return *this;
    }

    var value() const { return var(object.get()); }

private:
    juce::DynamicObject::Ptr object;
};

// A void var is printed as null, so a reader of the JSON can tell a missing text from a real one
// without testing for "".
var textOrNull(const juce::String& text)
{
    return text.isEmpty() ? var() : var(text);
}

// Leaves the usage text empty, which marks the outcome as a result rather than help. The 15 is the
// limit of decimal places for doubles such as the bpm.
CommandOutcome finish(int exitCode, const var& result)
{
    return {exitCode, juce::JSON::toString(result, false, 15) + "\n", {}};
}

// The message is for people; the code is the fixed word that programs can test, and callers pass
// the exit code that belongs to it.
CommandOutcome failure(int exitCode, const char* code, const juce::String& message)
{
    JsonObject o;
    o.set("ok", false).set("code", code).set("error", message);
    return finish(exitCode, o.value());
}

// The reasons are kept apart because they end in different exit codes: runExtractCommand reports
// notAFile and notRegular as bad requests, tooLarge and unreadable as refusals.
enum class Load
{
    ok,
    notAFile,
    notRegular,  // there, but a pipe, a device or a socket
    tooLarge,
    unreadable
};

// The whole regular file at path; the size limit holds even for a file that grows meanwhile.
Load loadSketch(const juce::String& path, std::vector<char>& bytes)
{
    // The type is checked before opening, so a pipe or device found here is turned away without
    // being opened. stat follows links, so a link to a regular file is accepted.
    struct stat st {};
    if (::stat(path.toRawUTF8(), &st) != 0 || S_ISDIR(st.st_mode))
        return Load::notAFile;
    if (!S_ISREG(st.st_mode))
        return Load::notRegular;
    // Checked before the buffer is allocated, so the size of a huge file never reaches resize.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSketchBytes)
        return Load::tooLarge;

    // O_NONBLOCK matters if the path becomes a pipe after the stat: opening it for reading would
    // otherwise wait for a writer.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Load::unreadable;
    // One byte more than the stated size lets the end of file show without growing the buffer. For
    // 1000 bytes the buffer is 1001: the data fills 1000, and the next read asks for 1 byte and
    // gets 0.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    Load result = Load::ok;
    for (;;)
    {
        // A full buffer means the file gave more than stat promised. It also has to be dealt with
        // before reading, since a read of 0 bytes would return 0 and look like the end of the
        // file.
        if (got == bytes.size())
        {
            // The buffer reaches kMaxSketchBytes + 1 only through the cap below, so filling it
            // proves that the file is over the limit. A file of exactly the limit leaves that last
            // byte unused and passes.
            if (bytes.size() > kMaxSketchBytes)
            {
                result = Load::tooLarge;
                break;
            }
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxSketchBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal interrupted the read before it delivered data; got is unchanged, so the same
        // read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            result = Load::unreadable;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the unused tail, so bytes.size() is the number of bytes read, also for a file that
    // shrank after the stat.
    bytes.resize(got);
    return result;
}

bool isAbsolutePath(const juce::String& path)
{
    return path.startsWithChar('/');
}

bool isHex64(const juce::String& text)
{
    return text.length() == 64 && text.containsOnly("0123456789abcdefABCDEF");
}

// 1 to 9 decimal digits.
bool parseId(const juce::String& text, int& id)
{
    // Nine digits reach at most 999999999, which fits an int, so getIntValue cannot overflow. A
    // sign is refused too, so no input can produce the -1 that Options starts with. On failure id
    // keeps its value.
    if (text.isEmpty() || text.length() > 9 || !text.containsOnly("0123456789"))
        return false;
    id = text.getIntValue();
    return true;
}

// Builds the probe answer from the inside out: identity, then each pattern with its states, then
// the outer object that takes them in.
var probeResult(const juce::String& path, std::size_t size, const ProbeResult& p)
{
    JsonObject identity;
    identity.set("sketch_id", textOrNull(p.sketchId))
        .set("revision_id", textOrNull(p.revisionId))
        .set("parent_revision_id", textOrNull(p.parentRevisionId))
        .set("revision_kind", textOrNull(p.revisionKind))
        .set("created_at", textOrNull(p.createdAt))
        .set("display_name", p.displayName)
        .set("dirty", p.dirty);

    juce::Array<var> patterns;
    for (const auto& entry : p.patterns)
    {
        // Made anew for each pattern; a pattern without states gets an empty array, not null.
        juce::Array<var> states;
        for (const auto& s : entry.states)
        {
            JsonObject state;
            state.set("id", s.id).set("name", s.name).set("note_count", s.noteCount);
            states.add(state.value());
        }
        JsonObject pattern;
        pattern.set("id", entry.id)
            .set("name", entry.name)
            .set("note_count", entry.noteCount)
            .set("live_state", entry.liveState)
            .set("states", states);
        patterns.add(pattern.value());
    }

    JsonObject o;
    // The byte count is that of the loaded sketch. A bpm that is not above zero, NaN included, is
    // given as null.
    o.set("ok", true)
        .set("path", path)
        .set("bytes", static_cast<juce::int64>(size))
        .set("sha256", p.sha256)
        .set("app_version", p.appVersion)
        .set("schema", textOrNull(p.schema))
        .set("identity", identity.value())
        .set("bound_pattern", p.boundPattern)
        .set("live_state", p.liveState)
        .set("pattern_count", p.patternCount)
        .set("note_count", p.noteCount)
        .set("bpm", p.bpm > 0.0 ? var(p.bpm) : var())
        .set("patterns", patterns);
    return o.value();
}

// Maps the error words of collectPatternNotes to exit codes. A word not listed here counts as a
// refusal (2), so a new class of error needs its own line.
int exitCodeOf(const juce::String& code)
{
    if (code == "source_changed")
        return kExitSourceChanged;
    if (code == "unknown_pattern" || code == "unknown_state")
        return kExitUnknown;
    if (code == "bad_request")
        return kExitBadRequest;
    return kExitRefused;
}

// Empty texts and -1 stand for options that were not given; appVersion starts with its default
// instead.
struct Options
{
    juce::String sourceSha256, out, cacheDir, appVersion{"tonquill-extract"};
    int pattern = -1;
    int state = -1;
    bool overwrite = false;
};

// Empty on success, else the bad-request message.
juce::String parseOptions(const juce::StringArray& args, Options& o)
{
    juce::StringArray seen;
    // Starts at 2 because args[0] is the command and args[1] the sketch path.
    for (int i = 2; i < args.size(); ++i)
    {
        const juce::String& arg = args[i];
        if (!arg.startsWith("--"))
            return "unexpected argument " + arg;
        // A repeated option is an error, so neither the first nor the last value wins silently.
        // Values are skipped by the ++i below and never enter this list.
        if (seen.contains(arg))
            return "duplicate option " + arg;
        seen.add(arg);

        if (arg == "--overwrite")
        {
            o.overwrite = true;
            continue;
        }
        // Each name here needs its own branch below, except --app-version, which is the final
        // else: a name added only here would have its value stored as the app version.
        const bool takesValue = arg == "--source-sha256" || arg == "--pattern" || arg == "--state" || arg == "--out"
                                || arg == "--cache-dir" || arg == "--app-version";
        if (!takesValue)
            return "unknown option " + arg;
        if (i + 1 >= args.size())
            return arg + " needs a value";
        // The next argument is taken as the value whatever it looks like. "--out --overwrite"
        // reads "--overwrite" as the path and then fails the absolute path test.
        const juce::String& value = args[++i];

        if (arg == "--source-sha256")
        {
            if (!isHex64(value))
                return "--source-sha256 must be 64 hex characters (from probe)";
            o.sourceSha256 = value;
        }
        else if (arg == "--pattern")
        {
            if (!parseId(value, o.pattern))
                return "--pattern must be a non-negative decimal id";
        }
        else if (arg == "--state")
        {
            if (!parseId(value, o.state))
                return "--state must be a non-negative decimal id";
        }
        else if (arg == "--out")
        {
            if (!isAbsolutePath(value))
                return "--out must be an absolute path";
            o.out = value;
        }
        else if (arg == "--cache-dir")
        {
            if (!isAbsolutePath(value))
                return "--cache-dir must be an absolute path";
            o.cacheDir = value;
        }
        else
        {
            if (value.isEmpty() || value.length() > 64)
                return "--app-version must be 1-64 characters";
            o.appVersion = value;
        }
    }
    return {};
}

// Checks the options, collects the notes, then writes the document; nothing is written unless the
// first two succeed.
CommandOutcome runExtract(const juce::StringArray& args, const std::vector<char>& bytes, SketchParser parser)
{
    Options o;
    const juce::String badOption = parseOptions(args, o);
    if (badOption.isNotEmpty())
        return failure(kExitBadRequest, "bad_request", badOption);
    if (o.sourceSha256.isEmpty())
        return failure(kExitBadRequest, "bad_request", "--source-sha256 <64 hex> is required (from probe)");

    ExtractRequest request;
    request.sourceSha256 = o.sourceSha256;
    request.patternId = o.pattern;
    request.stateId = o.state;
    request.appVersion = o.appVersion;
    const ExtractResult r = collectPatternNotes(bytes.data(), bytes.size(), request, parser);
    if (!r.ok)
    {
        JsonObject f;
        f.set("ok", false).set("code", r.code).set("error", r.error).set("source_sha256", r.sourceSha256);
        return finish(exitCodeOf(r.code), f.value());
    }

    // Comes after the collection, so an unknown pattern or a changed source is reported ahead of a
    // missing output option.
    if (o.out.isEmpty() && o.cacheDir.isEmpty())
        return failure(kExitBadRequest, "bad_request", "--out or --cache-dir is required");

    // --out wins when both are given, and the cache folder is then ignored. In cache mode the file
    // name comes from the clip's hash, so equal clips share one file.
    const bool cacheMode = o.out.isEmpty();
    const juce::File target = cacheMode ? clipCacheFile(juce::File(o.cacheDir), r.clipSha256) : juce::File(o.out);
    OutputReport report;
    // The sketch path goes along so that the sketch cannot be chosen as its own output.
    // report.existed picks the exit code: 5 when something at the target stood in the way, 2 for
    // other failures such as a folder that cannot be created.
    if (!writeOutputFile(target, r.document, cacheMode, o.overwrite, report, juce::File(args[1])))
        return report.existed ? failure(kExitOutputExists, "output_exists", report.error)
                              : failure(kExitRefused, "refused", report.error);

    JsonObject result;
    // Here "bytes" is the size of the notes document, not of the sketch as in the probe answer.
    result.set("ok", true)
        .set("source_sha256", r.sourceSha256)
        .set("clip_sha256", r.clipSha256)
        .set("out", target.getFullPathName())
        .set("bytes", static_cast<juce::int64>(r.documentBytes))
        .set("cached", report.cached)
        .set("repaired", report.repaired)
        .set("notes", r.noteCount)
        .set("pattern", r.patternId)
        .set("pattern_name", r.patternName)
        .set("state", r.state)
        .set("native_format", kNativeFormat);
    return finish(kExitOk, result.value());
}

}  // namespace

CommandOutcome runExtractCommand(const juce::StringArray& args, SketchParser parser)
{
    if (args.size() < 2)
        return failure(kExitBadRequest, "bad_request", "usage: tonquill-extract probe|extract <file.tq> [options]");

    const juce::String& path = args[1];
    std::vector<char> bytes;
    // A relative path is not even tried, so the result cannot depend on the working directory.
    const Load load = isAbsolutePath(path) ? loadSketch(path, bytes) : Load::notAFile;
    if (load == Load::notAFile)
        return failure(kExitBadRequest, "bad_request", "the sketch path must be absolute and exist");
    if (load == Load::notRegular)
    {
        // Filled in only to borrow the wording of reason(); no file is read through it.
        platform::FileRead read;
        read.fault = platform::FileReadFault::notRegular;
        return failure(kExitBadRequest, "bad_request", "the sketch path is " + read.reason());
    }
    if (load == Load::tooLarge)
        return failure(kExitRefused, "refused", "sketch larger than 64 MiB");
    if (load == Load::unreadable)
        return failure(kExitRefused, "refused", "cannot read the sketch");

    // The command word is examined only after the sketch has loaded, so a bad path is reported
    // before an unknown command.
    const juce::String& command = args[0];
    if (command == "probe")
    {
        const ProbeResult p = readSketchIdentity(bytes.data(), bytes.size(), parser);
        if (!p.ok)
            return failure(kExitRefused, "refused", p.error);
        return finish(kExitOk, probeResult(juce::File(path).getFullPathName(), bytes.size(), p));
    }
    if (command != "extract")
        return failure(kExitBadRequest, "bad_request", "command must be probe or extract");
    return runExtract(args, bytes, parser);
}

// Repeats by hand what parseOptions accepts, the default in Options and the ExitCode values; a
// change to one of those needs a change here.
const char* const kExtractUsage =
    "Usage: tonquill-extract probe <file.tq>\n"
    "       tonquill-extract extract <file.tq> --source-sha256 <64 hex> (--out FILE | --cache-dir FOLDER) [options]\n"
    "\n"
    "Reads a sketch file written by Tonquill and prints one JSON object with the result.\n"
    "\n"
    "Commands:\n"
    "  probe                   describe the sketch: identity, patterns, states and its SHA-256\n"
    "  extract                 write the notes of one pattern or state as a notes document\n"
    "\n"
    "Options of extract:\n"
    "  --source-sha256 HEX     the SHA-256 that probe gave (required); a changed file is refused\n"
    "  --pattern ID            the pattern to extract (default: the sketch's bound pattern)\n"
    "  --state ID              a stored state of the pattern (default: its current notes)\n"
    "  --out FILE              the output file (an absolute path)\n"
    "  --cache-dir FOLDER      a cache folder the document is stored in by its hash, without --out\n"
    "  --overwrite             allow replacing an existing --out file\n"
    "  --app-version TEXT      written into the document (1-64 characters; default tonquill-extract)\n"
    "  --help                  print this text and exit\n"
    "\n"
    "Exit codes: 0 ok, 1 bad_request, 2 refused, 3 source_changed, 4 unknown_pattern or\n"
    "unknown_state, 5 output_exists.\n";

CommandOutcome runExtractCommandLine(int argc, const char* const argv[])
{
    const auto isHelp = [](const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; };
    // Only the first two arguments are examined, so a later "--help" stays an ordinary argument:
    // after "extract" and a path it is refused as an unknown option.
    if ((argc >= 2 && isHelp(argv[1])) || (argc >= 3 && isHelp(argv[2])))
    {
        CommandOutcome usage;
        usage.usage = kExtractUsage;
        return usage;
    }

    juce::StringArray args;
    // Runs parallel to args: utf8[k] tells whether args[k], which is argv[k + 1], was valid. It is
    // taken from the raw bytes because the converted text no longer shows it.
    std::vector<bool> utf8;
    for (int i = 1; i < argc; ++i)
    {
        const auto size = std::strlen(argv[i]);
        utf8.push_back(isStrictUtf8(argv[i], static_cast<std::ptrdiff_t>(size)));
        args.add(stringFromUntrustedUtf8(argv[i], size));
    }
    if (args.size() >= 2)
    {
        if (!utf8[1])
            return failure(kExitBadRequest, "bad_request", "the sketch path is not valid UTF-8");
        // Only extract reads arguments beyond the path, so probe is not held to this. The number
        // in the message counts the command as 1: args[2] is "argument 3".
        if (args[0] == "extract")
            for (int i = 2; i < args.size(); ++i)
                if (!utf8[static_cast<std::size_t>(i)])
                    return failure(kExitBadRequest, "bad_request", "argument " + juce::String(i + 1) + " is not valid UTF-8");
    }
    return runExtractCommand(args);
}

}  // namespace tq::extract
