// Runs the built tonquill-extract program on sketch files.

#include "extract/SketchFixtures.h"
#include "extract/ToolRunner.h"

#include "model/xml/ModelXmlFixtures.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

namespace tq::testextract
{
namespace
{

std::string str(const juce::String& s)
{
    return s.toStdString();
}

// Hashes the whole file as it lies on disk, container header included, because that is what the
// tool reports as sha256 and compares with --source-sha256.
std::string shaOf(const juce::MemoryBlock& b)
{
    return str(sha256Hex(b.getData(), b.getSize()));
}

// Reading "ok" with the default true makes a missing key, or output that is no JSON object, fail
// the check as well. The checks are EXPECTs, so one run shows each mismatch together with the
// program's output.
void expectFailure(const ToolRun& run, int exitCode, const char* code, const std::string& error)
{
    EXPECT_EQ(run.exitCode, exitCode) << run.out;
    EXPECT_EQ(run.json.getProperty("ok", true), juce::var(false)) << run.out;
    EXPECT_EQ(run.member("code"), code) << run.out;
    EXPECT_EQ(str(run.member("error")), error) << run.out;
}

// The stdout holds one JSON object in the multi-line CR LF layout and one final newline.
void expectOneObject(const ToolRun& run)
{
    // Stops this helper before the substr calls: on empty output size() - 2 would wrap round to a
    // huge position and substr would throw. The calling test goes on after the failure.
    ASSERT_GE(run.out.size(), 4u);
    EXPECT_EQ(run.out.substr(0, 3), "{\r\n");
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "}\n");
    EXPECT_TRUE(run.json.isObject()) << run.out;
}

// Gives each test its own folder with one valid two-pattern sketch in it. The members are
// initialised in the order they are declared, and the later ones read the earlier ones (sketch
// needs scratch and sketchBytes, path needs sketch, sha needs sketchBytes), so their order must
// stay.
class ExtractCli : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    juce::MemoryBlock sketchBytes = buildSketchBytes(twoPatternSketch());
    juce::File sketch = scratch.write("song.tq", sketchBytes);
    std::string path = str(sketch.getFullPathName());
    std::string sha = shaOf(sketchBytes);

    // Only builds an absolute path inside the scratch folder, as the tool refuses relative ones
    // for --out and --cache-dir. Nothing is created there.
    std::string at(const char* name) const { return str(scratch.child(name).getFullPathName()); }

    // Puts the command and the fixture sketch in front and keeps the options in the order given,
    // so tests can vary that order. The first option is therefore argument 3 of the tool.
    ToolRun extract(std::vector<std::string> options) const
    {
        std::vector<std::string> args{"extract", path};
        args.insert(args.end(), options.begin(), options.end());
        return runTool(args);
    }
};

// --- command line failures -------------------------------------------------------------------

struct ArgCase
{
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> args;  // "{sketch}" stands for the fixture sketch path
    int exitCode;
    const char* code;
    std::string error;
};

// ExtractCli already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ExtractCliArguments : public ExtractCli, public ::testing::WithParamInterface<ArgCase>
{
};

TEST_P(ExtractCliArguments, FailWithTheirMessage)
{
    const auto& c = GetParam();
    // The case list is built before any fixture exists, when the scratch path and the hash are
    // still unknown. Placeholders are swapped here, and only where the whole argument equals one:
    // {sketch}, {sha} or {folder}.
    std::vector<std::string> args;
    for (const auto& a : c.args)
        args.push_back(a == "{sketch}" ? path : a == "{sha}" ? sha : a == "{folder}" ? str(scratch.get().getFullPathName()) : a);
    const ToolRun run = runTool(args);
    expectOneObject(run);
    expectFailure(run, c.exitCode, c.code, c.error);
    // Exactly these keys in this order. A command line failure carries no source_sha256, unlike
    // the failures that come after the sketch has been read.
    EXPECT_EQ(run.names(), (std::vector<std::string>{"ok", "code", "error"}));
}

const std::string kUsage = "usage: tonquill-extract probe|extract <file.tq> [options]";
// One message covers a relative path, a folder and a path where nothing exists, so those three
// cases differ only in their input.
const std::string kPath = "the sketch path must be absolute and exist";

// Uses the valid fixture sketch, so that the options are the only thing left to fail. All cases
// made here expect exit code 1 and bad_request.
ArgCase extractArgs(const char* name, std::vector<std::string> options, const std::string& error)
{
    std::vector<std::string> args{"extract", "{sketch}"};
    args.insert(args.end(), options.begin(), options.end());
    return {name, args, 1, "bad_request", error};
}

// The values sit just outside the limits: 64 times 'g' has the right length but no hex digit,
// "abc" has hex digits but the wrong length, 1234567890 has ten digits where nine are accepted,
// and 65 characters are one too many for the version. --overwrite takes no value, so the "yes"
// behind it counts as a loose argument. Several cases leave out the hash or the output and still
// get the message about their own option, so a bad option is reported before a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCliArguments,
    ::testing::Values(
        ArgCase{"noArguments", {}, 1, "bad_request", kUsage},
        ArgCase{"onlyCommand", {"probe"}, 1, "bad_request", kUsage},
        ArgCase{"relativePath", {"probe", "song.tq"}, 1, "bad_request", kPath},
        ArgCase{"folder", {"probe", "{folder}"}, 1, "bad_request", kPath},
        ArgCase{"missingFile", {"probe", "/nonexistent/song.tq"}, 1, "bad_request", kPath},
        ArgCase{"unknownCommand", {"list", "{sketch}"}, 1, "bad_request", "command must be probe or extract"},
        extractArgs("unexpectedArgument", {"--source-sha256", "{sha}", "loose"}, "unexpected argument loose"),
        extractArgs("overwriteTakesNoValue", {"--overwrite", "yes"}, "unexpected argument yes"),
        extractArgs("duplicatePattern", {"--pattern", "1", "--pattern", "2"}, "duplicate option --pattern"),
        extractArgs("outNeedsValue", {"--source-sha256", "{sha}", "--out"}, "--out needs a value"),
        extractArgs("shaNotHex", {"--source-sha256", std::string(64, 'g')},
                    "--source-sha256 must be 64 hex characters (from probe)"),
        extractArgs("shaTooShort", {"--source-sha256", "abc"}, "--source-sha256 must be 64 hex characters (from probe)"),
        extractArgs("patternNegative", {"--pattern", "-1"}, "--pattern must be a non-negative decimal id"),
        extractArgs("patternTenDigits", {"--pattern", "1234567890"}, "--pattern must be a non-negative decimal id"),
        extractArgs("stateNotANumber", {"--state", "x1"}, "--state must be a non-negative decimal id"),
        extractArgs("outRelative", {"--out", "clip.tqnotes"}, "--out must be an absolute path"),
        extractArgs("cacheRelative", {"--cache-dir", "cache"}, "--cache-dir must be an absolute path"),
        extractArgs("appVersionEmpty", {"--app-version", ""}, "--app-version must be 1-64 characters"),
        extractArgs("appVersionTooLong", {"--app-version", std::string(65, 'v')}, "--app-version must be 1-64 characters"),
        extractArgs("unknownOption", {"--format", "json"}, "unknown option --format"),
        extractArgs("shaRequired", {"--pattern", "1", "--out", "/tmp/x.tqnotes"},
                    "--source-sha256 <64 hex> is required (from probe)"),
        extractArgs("outputRequired", {"--source-sha256", "{sha}"}, "--out or --cache-dir is required")),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractCli, SizeLimitComesBeforeTheCommandCheck)
{
    const juce::File big = scratch.child("big.tq");
    ASSERT_TRUE(big.create());
    // 64 MiB is 67108864 bytes, so this is one byte too many. Extending the file with truncate
    // sets its size without writing that much data.
    ASSERT_EQ(::truncate(big.getFullPathName().toRawUTF8(), 67108865), 0);
    // "list" is no command, and with a small sketch it gives exit code 1 and bad_request. Exit
    // code 2 here shows that the size is tested first.
    expectFailure(runTool({"list", str(big.getFullPathName())}), 2, "refused", "sketch larger than 64 MiB");
    expectFailure(runTool({"probe", str(big.getFullPathName())}), 2, "refused", "sketch larger than 64 MiB");
}

// What is there but is no file (a named pipe, a link to an endless device) is said to be that,
// without waiting on it or reading it; a folder or nothing there is a wrong path, as before.
TEST_F(ExtractCli, APipeOrADeviceAsTheSketchIsNotARegularFile)
{
    const auto pipe = test::makeNamedPipe(scratch.get(), "pipe.tq");
    const auto zero = test::makeLinkToZeroDevice(scratch.get(), "zero.tq");
    const auto random = test::makeLinkTo(scratch.get(), "random.tq", "/dev/urandom");
    for (const auto& file : {pipe, zero, random})
    {
        // Stops before the tool is started with an empty path, which would fail for another reason
        // than the one tested.
        ASSERT_NE(file, juce::File());
        SCOPED_TRACE(str(file.getFileName()));
        // Both commands get the same arguments because probe ignores whatever follows the path.
        // For extract they are complete, so the kind of file is the only reason left to refuse.
        for (const char* command : {"probe", "extract"})
            expectFailure(runTool({command, str(file.getFullPathName()), "--source-sha256", sha, "--out", at("o.tqnotes")}), 1,
                          "bad_request", "the sketch path is not a regular file");
    }
    // A folder keeps the general path message and does not get the one for special files.
    expectFailure(runTool({"probe", str(scratch.get().getFullPathName())}), 1, "bad_request", kPath);
    EXPECT_FALSE(scratch.child("o.tqnotes").exists());
}

// A file name that is not UTF-8 (the system allows any bytes): the file exists and is read by
// no other name, so the tool says what is wrong with the name, not that nothing is there; a
// non-UTF-8 output name would name another file and is refused too.
TEST_F(ExtractCli, ANameThatIsNotUtf8IsRefusedByName)
{
    // The byte 0xE9 opens a three-byte sequence in UTF-8, and the '.' after it cannot continue
    // one, so the name is invalid.
    const std::string raw = str(scratch.get().getFullPathName()) + "/caf\xe9.tq";  // Latin-1
    {
        // Uses the C library because the name has to reach the system as raw bytes; a juce::File
        // path is Unicode text and could not carry the lone 0xE9.
        std::FILE* f = std::fopen(raw.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(sketchBytes.getData(), 1, sketchBytes.getSize(), f), sketchBytes.getSize());
        std::fclose(f);
    }
    // The byte 0xFF occurs in no valid UTF-8 text.
    const std::string badOut = str(scratch.get().getFullPathName()) + "/out\xff.tqnotes";
    // extract runs here without its required options and still reports the name, so the path's
    // encoding is checked before the options.
    for (const char* command : {"probe", "extract"})
        expectFailure(runTool({command, raw}), 1, "bad_request", "the sketch path is not valid UTF-8");
    // Counted after the program name: extract is 1, the sketch path 2, --source-sha256 3, its
    // value 4, --out 5 and the bad name 6.
    expectFailure(extract({"--source-sha256", sha, "--out", badOut}), 1, "bad_request", "argument 6 is not valid UTF-8");
    // probe ignores what follows the path
    EXPECT_EQ(runTool({"probe", path, "\xff"}).exitCode, 0);
    ::unlink(raw.c_str());
    // Looks for the output under its raw bytes, for the same reason the input was written with
    // fopen.
    struct stat st {};
    EXPECT_NE(::stat(badOut.c_str(), &st), 0) << "nothing was written";
}

// --help, in place of the command or of the sketch path, prints the usage with every option of
// extract and exits 0; nothing is read and no JSON is printed.
TEST(ExtractCliHelp, PrintsTheUsageWithEveryOptionAndExitsZero)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"extract", "--help"}, {"probe", "-h"}})
    {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 0) << args[0];
        // rfind with start position 0 can match only at the very beginning, so this asks whether
        // the output starts with the line.
        EXPECT_EQ(run.out.rfind("Usage: tonquill-extract probe <file.tq>\n", 0), 0u) << run.out;
        // The closing quote ties the search to the JSON value; the bare word in a usage text would
        // not count.
        EXPECT_EQ(run.out.find("bad_request\""), std::string::npos) << run.out;
        EXPECT_FALSE(run.json.isObject()) << run.out;
        // Two spaces before and one after the name require an entry of its own for each option, so
        // a longer name that merely begins with "--out" would not satisfy the search for it.
        for (const char* option : {"--source-sha256", "--pattern", "--state", "--out", "--cache-dir", "--overwrite",
                                   "--app-version", "--help"})
            EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
}

// The file passes the test for a regular file, which would give exit code 1, and fails only when
// it is read. That counts as a refusal with exit code 2.
TEST(ExtractCliUnreadable, ARegularFileThatFailsToReadIsRefused)
{
    // The tool's own memory file: a regular file that opens, whose first read fails (also for
    // the superuser, whom permissions do not stop).
    expectFailure(runTool({"probe", "/proc/self/mem"}), 2, "refused", "cannot read the sketch");
}

// --- damaged and foreign files -----------------------------------------------------------------

struct DamagedFile
{
    // Name in the test data folder. The part before the first dot also names the test, so it must
    // be unique among the cases.
    const char* file;
    std::string error;
};

class ExtractCliDamaged : public ::testing::TestWithParam<DamagedFile>
{
};

// Damage to the container or a declaration in the text is refused before the source hash is
// reported or compared, and this holds for both commands.
TEST_P(ExtractCliDamaged, ProbeAndExtractRefuse)
{
    const auto& c = GetParam();
    const juce::File f = testDataFile(c.file);
    // A missing data file would otherwise show up as a wrong message from the tool and hide the
    // real cause.
    ASSERT_TRUE(f.existsAsFile()) << c.file;
    const std::string p = str(f.getFullPathName());

    const ToolRun probe = runTool({"probe", p});
    expectOneObject(probe);
    expectFailure(probe, 2, "refused", c.error);

    ScratchFolder scratch;
    // The hash is well formed but belongs to no test file. If it were compared, the result would
    // be exit code 3 and source_changed, so exit code 2 proves that the container is judged
    // earlier.
    const ToolRun ex = runTool({"extract", p, "--source-sha256", std::string(64, 'a'), "--cache-dir",
                                str(scratch.get().getFullPathName())});
    expectFailure(ex, 2, "refused", c.error);
    EXPECT_EQ(ex.names(), (std::vector<std::string>{"ok", "code", "error", "source_sha256"}));
    // The key is present but empty, because the refusal came before a hash was reported.
    EXPECT_EQ(ex.member("source_sha256"), "");
    EXPECT_FALSE(scratch.child("cache").exists());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExtractCliDamaged,
    ::testing::Values(DamagedFile{"not_a_sketch.txt", "not a Tonquill sketch (bad container)"},
                      DamagedFile{"eight_bytes.tq", "not a Tonquill sketch (too small)"},
                      DamagedFile{"truncated.tq", "not a Tonquill sketch (bad length)"},
                      DamagedFile{"huge_length.tq", "not a Tonquill sketch (bad length)"},
                      DamagedFile{"entity.tq", "declarations (DOCTYPE / ENTITY) are not allowed in a sketch file"}),
    [](const auto& info) {
        // gtest allows no dots in test names, so "truncated.tq" becomes "truncated".
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

class ExtractCliForeign : public ::testing::TestWithParam<const char*>
{
};

// These files have a sound container, and the refusal comes from parsing their text. By then the
// hash is known, so the error carries it, where a damaged container leaves it empty.
TEST_P(ExtractCliForeign, IsRefusedAfterTheHashIsKnown)
{
    const juce::File f = testDataFile(GetParam());
    const std::string p = str(f.getFullPathName());
    expectFailure(runTool({"probe", p}), 2, "refused", "not a Tonquill sketch (root)");

    juce::MemoryBlock b;
    ASSERT_TRUE(f.loadFileAsData(b));
    // The hash has to be the right one here, or the run would end earlier with source_changed. The
    // output folder does not exist, but the refusal comes before anything is written.
    const ToolRun ex = runTool({"extract", p, "--source-sha256", shaOf(b), "--out", "/nonexistent/x.tqnotes"});
    expectFailure(ex, 2, "refused", "not a Tonquill sketch (root)");
    EXPECT_EQ(str(ex.member("source_sha256")), shaOf(b));
}

// A foreign root element, and a text that stops inside the root although its length is right.
INSTANTIATE_TEST_SUITE_P(Files, ExtractCliForeign, ::testing::Values("wrong_root.tq", "cut_text.tq"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

// --- container framing ---------------------------------------------------------------------------

// The header and the given bytes; the length field is written as given.
std::string framed(std::uint32_t length, const std::string& body)
{
    // Magic and length are written byte by byte, lowest byte first, whatever the byte order of the
    // machine: length 1 becomes 01 00 00 00. The header is 8 bytes, so framed(1, "<") gives a file
    // of 9.
    std::string bytes;
    for (const std::uint32_t word : {kSketchContainerMagic, length})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xffu));
    return bytes + body;
}

// The header with the exact length of the body, which holds no terminator of its own.
std::string exactly(const std::string& body)
{
    return framed(static_cast<std::uint32_t>(body.size()), body);
}

// Smallest text the success branch needs: a version for app_version and one note for note_count.
const std::string kSmallSketch = "<Tonquill version=\"0.9.10.0\"><Notes><Note nn=\"60\"/></Notes></Tonquill>";
// Derived from the text, so the cases that count from it stay right when the text changes. It has
// to stand below kSmallSketch, since both are initialised in order.
const auto kSmallLength = static_cast<std::uint32_t>(kSmallSketch.size());

struct ContainerCase
{
    const char* name;
    std::string bytes;
    std::string error;  // empty: the probe succeeds and counts the one note
};

class ExtractCliContainer : public ::testing::TestWithParam<ContainerCase>
{
};

// A case with an error expects a refusal, and one without expects the text to be read up to its
// length or its first zero byte, whichever comes first.
TEST_P(ExtractCliContainer, ProbeFollowsTheContainerSteps)
{
    const auto& c = GetParam();
    ScratchFolder scratch;
    const juce::MemoryBlock bytes(c.bytes.data(), c.bytes.size());
    const juce::File f = scratch.write("c.tq", bytes);
    const ToolRun run = runTool({"probe", str(f.getFullPathName())});
    expectOneObject(run);
    // The return keeps a successful case away from the failure checks below.
    if (c.error.empty())
    {
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(str(run.member("sha256")), shaOf(bytes));
        EXPECT_EQ(run.member("app_version"), "0.9.10.0");
        EXPECT_EQ(static_cast<int>(run.json["note_count"]), 1) << run.out;
        return;
    }
    expectFailure(run, 2, "refused", c.error);
}

// Minus 12 cuts off "</Tonquill>", which has 11 characters, and the '>' before it, so the root is
// never closed. Plus 2 is one more than the data holds, as the terminator adds only one byte to
// the text. 0x80000000 is negative when read as a signed 32-bit number. Replacing character 20 by
// a zero keeps the length but ends the text inside the opening tag. What follows a zero byte after
// the root is not looked at, not even "<!ENTITY".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCliContainer,
    ::testing::Values(
        ContainerCase{"exactLengthWithoutTerminator", exactly(kSmallSketch), ""},
        ContainerCase{"withTerminator", framed(kSmallLength, kSmallSketch + '\0'), ""},
        ContainerCase{"zeroByteAfterTheRoot", exactly(kSmallSketch + '\0' + "xyz"), ""},
        ContainerCase{"lengthCutsTheText", framed(kSmallLength - 12, kSmallSketch + '\0'),
                      "not a Tonquill sketch (root)"},
        ContainerCase{"zeroByteInsideTheRoot", exactly(kSmallSketch.substr(0, 20) + '\0' + kSmallSketch.substr(21)),
                      "not a Tonquill sketch (root)"},
        ContainerCase{"nineBytes", framed(1, "<"), "not a Tonquill sketch (root)"},
        ContainerCase{"nineBytesZeroText", framed(1, std::string(1, '\0')), "not a Tonquill sketch (root)"},
        ContainerCase{"eightBytes", framed(1, ""), "not a Tonquill sketch (too small)"},
        ContainerCase{"lengthZero", framed(0, kSmallSketch + '\0'), "not a Tonquill sketch (bad length)"},
        ContainerCase{"lengthBeyondTheData", framed(kSmallLength + 2, kSmallSketch + '\0'),
                      "not a Tonquill sketch (bad length)"},
        ContainerCase{"lengthNegative", framed(0x80000000u, kSmallSketch + '\0'), "not a Tonquill sketch (bad length)"},
        // Declarations and depth are checked on the text the length gives.
        ContainerCase{"declarationWithoutTerminator", exactly("<!DOCTYPE Tonquill>" + kSmallSketch),
                      "declarations (DOCTYPE / ENTITY) are not allowed in a sketch file"},
        ContainerCase{"declarationBehindTheZeroByte", exactly(kSmallSketch + '\0' + "<!ENTITY"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- probe -------------------------------------------------------------------------------------

TEST(ExtractCliProbe, PrintsTheExactResultText)
{
    ScratchFolder scratch;
    // Only version, tempo and display name are set, so the remaining identity fields show how
    // absent values are printed.
    const juce::MemoryBlock b = rawContainer("<Tonquill version=\"1.2\" tempoBpm=\"120.5\" displayName=\"Caf\xc3\xa9\">"
                                             "<Notes><Note/></Notes></Tonquill>");
    const juce::File f = scratch.write("a.tq", b);
    const ToolRun run = runTool({"probe", str(f.getFullPathName()), "ignored", "--also-ignored"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string expected = "{\r\n"
                                 "  \"ok\": true,\r\n"
                                 "  \"path\": \"" + str(f.getFullPathName()) + "\",\r\n"
                                 "  \"bytes\": " + std::to_string(b.getSize()) + ",\r\n"
                                 "  \"sha256\": \"" + shaOf(b) + "\",\r\n"
                                 "  \"app_version\": \"1.2\",\r\n"
                                 "  \"schema\": null,\r\n"
                                 "  \"identity\": {\r\n"
                                 "    \"sketch_id\": null,\r\n"
                                 "    \"revision_id\": null,\r\n"
                                 "    \"parent_revision_id\": null,\r\n"
                                 "    \"revision_kind\": null,\r\n"
                                 "    \"created_at\": null,\r\n"
                                 "    \"display_name\": \"Caf\\u00e9\",\r\n"
                                 "    \"dirty\": false\r\n"
                                 "  },\r\n"
                                 "  \"bound_pattern\": 0,\r\n"
                                 "  \"live_state\": 0,\r\n"
                                 "  \"pattern_count\": 1,\r\n"
                                 "  \"note_count\": 1,\r\n"
                                 "  \"bpm\": 120.5,\r\n"
                                 "  \"patterns\": [\r\n"
                                 "    {\r\n"
                                 "      \"id\": 0,\r\n"
                                 "      \"name\": \"Sketch\",\r\n"
                                 "      \"note_count\": 1,\r\n"
                                 "      \"live_state\": 0,\r\n"
                                 "      \"states\": []\r\n"
                                 "    }\r\n"
                                 "  ]\r\n"
                                 "}\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(ExtractCli, ProbeDescribesPatternsAndStates)
{
    const ToolRun run = runTool({"probe", path});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The keys are compared as a list, so their order counts as well as their presence.
    EXPECT_EQ(run.names(),
              (std::vector<std::string>{"ok", "path", "bytes", "sha256", "app_version", "schema", "identity",
                                        "bound_pattern", "live_state", "pattern_count", "note_count", "bpm",
                                        "patterns"}));
    EXPECT_EQ(str(run.member("sha256")), sha);
    EXPECT_EQ(run.member("app_version"), "0.9.10.0");
    EXPECT_EQ(run.member("schema"), "tonquill-sketch/1");
    EXPECT_EQ(static_cast<double>(run.json["bpm"]), 97.5);
    EXPECT_EQ(static_cast<int>(run.json["bytes"]), static_cast<int>(sketchBytes.getSize()));
    const juce::var identity = run.json["identity"];
    EXPECT_EQ(identity["sketch_id"].toString(), "6f1c2a4e-8d3b-4c5a-9e7f-0123456789ab");
    EXPECT_TRUE(identity["parent_revision_id"].isVoid());
    EXPECT_EQ(identity["display_name"].toString(), "Night Drive");
    EXPECT_EQ(static_cast<int>(run.json["bound_pattern"]), 1);
    EXPECT_EQ(static_cast<int>(run.json["live_state"]), 2);
    // The count at the top is that of the bound pattern, not a total: the second pattern alone has
    // 7 notes.
    EXPECT_EQ(static_cast<int>(run.json["note_count"]), 5);

    const juce::var patterns = run.json["patterns"];
    ASSERT_EQ(patterns.size(), 2);
    EXPECT_EQ(patterns[1]["name"].toString(), "Chorus");
    EXPECT_EQ(static_cast<int>(patterns[1]["note_count"]), 7);
    EXPECT_EQ(static_cast<int>(patterns[1]["live_state"]), 4);
    const juce::var states = patterns[0]["states"];
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[1]["name"].toString(), "B");
    // This is the id that live_state names above. Ids are not positions: the state stands at index
    // 1.
    EXPECT_EQ(static_cast<int>(states[1]["id"]), 2);
    EXPECT_EQ(static_cast<int>(states[1]["note_count"]), 3);
}

TEST(ExtractCliProbe, OutOfRangeTempoIsNull)
{
    ScratchFolder scratch;
    // The tempo lies outside the accepted range. It is reported as null, neither clamped nor
    // treated as a reason to refuse the sketch, and the absent Notes element does no harm either.
    const juce::File f = scratch.write("t.tq", rawContainer("<Tonquill tempoBpm=\"1000\"/>"));
    const ToolRun run = runTool({"probe", str(f.getFullPathName())});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.json["bpm"].isVoid());
    // A missing key would also read as void, so the text is searched to show that the key is
    // printed with null.
    EXPECT_NE(run.out.find("\"bpm\": null,"), std::string::npos);
}

// --- extract -----------------------------------------------------------------------------------

NotesDocumentInfo instrumentInfo(const char* pattern, double bpm)
{
    // The version matches the one the extract test passes with --app-version. Tests that leave the
    // option out must set appVersion to "tonquill-extract", the tool's default, before they
    // compare.
    NotesDocumentInfo info;
    info.appVersion = "0.9.10.0";
    info.pattern = pattern;
    info.bpm = bpm;
    return info;
}

TEST_F(ExtractCli, WritesTheInstrumentsDocumentByteForByte)
{
    // Every kind of note content the tool carries over, as the instrument would hash it.
    NoteData rich = testxml::makeRichNote();
    rich.sgrp = 0;
    rich.solo = false;
    rich.exprCCLane = -1;
    FixtureSketch s = twoPatternSketch();
    s.sketch.notes.push_back(rich);
    // Numbers whose printed form could easily differ between two writers: a large one with a half,
    // a thousandth and a negative one.
    NoteData tiny = plainNote(0, 999999.5, 0.001, 127);
    tiny.mp = -12.0;
    s.sketch.notes.push_back(tiny);
    const juce::MemoryBlock bytes = buildSketchBytes(s);
    const juce::File f = scratch.write("rich.tq", bytes);
    // The hash the sketch stores for its own notes. The tool must arrive at the same value for
    // clip_sha256, or a clip could not be matched to its sketch.
    const juce::String nativeSha = buildSketchXml(s)->getStringAttribute("nativeSha256");

    // The folder "clips" does not exist yet, so the run has to create it.
    const std::string out = at("clips/verse.tqnotes");
    // Passing the app version is what makes equality possible, since the document contains it. The
    // run does not use extract() because that helper always names the fixture sketch.
    const ToolRun run = runTool({"extract", str(f.getFullPathName()), "--source-sha256", shaOf(bytes), "--out", out,
                                 "--app-version", "0.9.10.0"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    expectOneObject(run);
    // Built from the notes in memory, not from the sketch file, so a value lost in saving, reading
    // or writing shows up as a difference.
    const std::string expected = str(buildNotesDocument(s.sketch.notes, instrumentInfo("Verse", 97.5)));
    EXPECT_EQ(readWhole(juce::File(out)), expected);
    EXPECT_EQ(run.member("clip_sha256"), nativeSha);
    EXPECT_EQ(run.names(), (std::vector<std::string>{"ok", "source_sha256", "clip_sha256", "out", "bytes", "cached",
                                                     "repaired", "notes", "pattern", "pattern_name", "state",
                                                     "native_format"}));
    EXPECT_EQ(str(run.member("source_sha256")), shaOf(bytes));
    EXPECT_EQ(str(run.member("out")), out);
    EXPECT_EQ(static_cast<int>(run.json["bytes"]), static_cast<int>(expected.size()));
    EXPECT_EQ(run.json["cached"], juce::var(false));
    EXPECT_EQ(run.json["repaired"], juce::var(false));
    // The five notes of the fixture plus the rich and the tiny one.
    EXPECT_EQ(static_cast<int>(run.json["notes"]), 7);
    EXPECT_EQ(static_cast<int>(run.json["pattern"]), 1);
    EXPECT_EQ(run.member("pattern_name"), "Verse");
    // 0 means that no state was chosen and the pattern's own notes were taken.
    EXPECT_EQ(static_cast<int>(run.json["state"]), 0);
    EXPECT_EQ(run.member("native_format"), "tonquill-notes/v1");
}

TEST_F(ExtractCli, PatternAndStateOptionsChooseTheNotes)
{
    const FixtureSketch s = twoPatternSketch();
    struct Case
    {
        std::vector<std::string> options;
        NoteList notes;
        const char* pattern;
        int state;
    };
    // "000000002" has the nine digits that are still accepted and is read as decimal 2, so leading
    // zeros do not matter. --state stands before --pattern in that case, so the state must be
    // looked up after all options are read. The last case names no pattern, and its state is
    // searched in the bound one, "Verse".
    const std::vector<Case> cases{
        {{"--pattern", "2"}, s.patterns[1].own.notes, "Chorus", 0},
        {{"--state", "4", "--pattern", "000000002"}, s.patterns[1].own.states[0].notes, "Chorus", 4},
        {{"--state", "1"}, s.sketch.states[0].notes, "Verse", 1},
    };
    int i = 0;
    for (const auto& c : cases)
    {
        // A new name for each case, because a second run to the same file would be refused without
        // --overwrite.
        const std::string out = at(("c" + std::to_string(i++) + ".tqnotes").c_str());
        // The hash is given in upper case, so it has to be compared without regard to case.
        std::vector<std::string> options{"--out", out, "--source-sha256", juce::String(sha).toUpperCase().toStdString()};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const ToolRun run = extract(options);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        NotesDocumentInfo info = instrumentInfo(c.pattern, 97.5);
        info.appVersion = "tonquill-extract";
        EXPECT_EQ(readWhole(juce::File(out)), str(buildNotesDocument(c.notes, info)));
        EXPECT_EQ(run.member("pattern_name"), c.pattern);
        EXPECT_EQ(static_cast<int>(run.json["state"]), c.state);
    }
}

TEST(ExtractCliFreshSketch, ProbeAndExtractWithoutPatternFindTheDrawnNotes)
{
    // As a fresh instrument saves it: "boundPattern" 0, one adopting "Pattern 1".
    FixtureSketch s = freshSketch();
    s.boundPattern = 0;
    // Makes sure the fixture really writes the 0. The default of -1 tells an absent attribute from
    // one that is 0.
    ASSERT_EQ(buildSketchXml(s)->getIntAttribute("boundPattern", -1), 0);

    ScratchFolder scratch;
    const juce::MemoryBlock bytes = buildSketchBytes(s);
    const std::string file = str(scratch.write("fresh.tq", bytes).getFullPathName());
    const ToolRun probe = runTool({"probe", file});
    ASSERT_EQ(probe.exitCode, 0) << probe.out;
    // The stored 0 is resolved to the pattern that adopts the notes, so probe reports an id that
    // --pattern accepts.
    EXPECT_EQ(static_cast<int>(probe.json["bound_pattern"]), 1);
    EXPECT_EQ(static_cast<int>(probe.json["note_count"]), 4);

    const std::string out = str(scratch.child("fresh.tqnotes").getFullPathName());
    const ToolRun run = runTool({"extract", file, "--source-sha256", shaOf(bytes), "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The same count as probe gave: both commands must resolve the binding alike, or a user would
    // extract other notes than the ones listed.
    EXPECT_EQ(static_cast<int>(run.json["notes"]), 4);
    EXPECT_EQ(static_cast<int>(run.json["pattern"]), 1);
    EXPECT_EQ(run.member("pattern_name"), "Pattern 1");
    NotesDocumentInfo info = instrumentInfo("Pattern 1", 97.5);
    info.appVersion = "tonquill-extract";
    EXPECT_EQ(readWhole(juce::File(out)), str(buildNotesDocument(s.sketch.notes, info)));
}

// The options are added after the right source hash, so each case gets past the hash check and
// fails at a later step.
struct ExtractFailure
{
    const char* name;
    std::vector<std::string> options;
    int exitCode;
    const char* code;
    std::string error;
};

class ExtractCliFailures : public ExtractCli, public ::testing::WithParamInterface<ExtractFailure>
{
};

TEST_P(ExtractCliFailures, CarryTheSourceHash)
{
    const auto& c = GetParam();
    std::vector<std::string> options{"--source-sha256", sha};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const ToolRun run = extract(options);
    expectFailure(run, c.exitCode, c.code, c.error);
    // Once the file has been hashed, the error gains source_sha256 as a fourth key.
    EXPECT_EQ(run.names(), (std::vector<std::string>{"ok", "code", "error", "source_sha256"}));
    EXPECT_EQ(str(run.member("source_sha256")), sha);
}

// The first case gives no output and still reports the pattern, so the pattern is looked up before
// the output is required. State 1 exists, but in pattern 1, so asking pattern 2 for it fails. A
// result prints state 0 when none was chosen, yet 0 is not accepted as an id. The runs fail before
// writing, so /tmp/x is never created.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCliFailures,
    ::testing::Values(ExtractFailure{"unknownPatternBeforeMissingOutput", {"--pattern", "9"}, 4, "unknown_pattern",
                                     "no pattern with id 9"},
                      ExtractFailure{"unknownState", {"--pattern", "2", "--state", "1", "--out", "/tmp/x"}, 4,
                                     "unknown_state", "pattern 2 has no state 1"},
                      ExtractFailure{"stateZero", {"--state", "0", "--out", "/tmp/x"}, 4, "unknown_state",
                                     "pattern 1 has no state 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractCli, ChangedSourceAndRefusedNote)
{
    // Well formed, so it passes the option check and fails only in the comparison with the file.
    const std::string other(64, 'A');
    const ToolRun changed = runTool({"extract", path, "--source-sha256", other, "--out", at("x.tqnotes")});
    expectFailure(changed, 3, "source_changed", "the file's bytes are not the ones probed");
    // The error carries the hash of the file as it is now, not the one passed in.
    EXPECT_EQ(str(changed.member("source_sha256")), sha);
    EXPECT_FALSE(scratch.child("x.tqnotes").exists());

    // The first note is valid and the second is not. Notes are counted from 1, hence "note 2", and
    // one bad note refuses the whole clip instead of being dropped.
    const juce::MemoryBlock bad = rawContainer("<Tonquill><Notes><Note/><Note start=\"-1\"/></Notes></Tonquill>");
    const juce::File f = scratch.write("bad.tq", bad);
    const ToolRun refused =
        runTool({"extract", str(f.getFullPathName()), "--source-sha256", shaOf(bad), "--out", at("y.tqnotes")});
    expectFailure(refused, 2, "refused", "note 2: impossible timing");
    EXPECT_EQ(str(refused.member("source_sha256")), shaOf(bad));
    EXPECT_FALSE(scratch.child("y.tqnotes").exists());
}

TEST_F(ExtractCli, ExistingOutputNeedsOverwrite)
{
    const juce::File out = scratch.write("out.tqnotes", juce::MemoryBlock("old", 3));
    const std::string o = str(out.getFullPathName());
    const ToolRun refused = extract({"--source-sha256", sha, "--out", o});
    expectFailure(refused, 5, "output_exists", o + " exists - pass overwrite to replace it");
    // This failure comes after the hash check but has only the three basic keys, without
    // source_sha256.
    EXPECT_EQ(refused.names(), (std::vector<std::string>{"ok", "code", "error"}));
    EXPECT_EQ(readWhole(out), "old");

    // --overwrite takes no value, so the --source-sha256 right behind it must still be read as an
    // option.
    const ToolRun replaced = extract({"--overwrite", "--source-sha256", sha, "--out", o});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.out;
    EXPECT_EQ(sha256Hex(out.loadFileAsString()), replaced.member("clip_sha256"));
    EXPECT_EQ(replaced.json["cached"], juce::var(false));
    EXPECT_EQ(scratch.get().findChildFiles(juce::File::findFiles, false, ".*tmp-*").size(), 0);
}

// The system's folder that every user reaches and writes in, sticky (/tmp, else /var/tmp);
// none when neither is.
juce::File sharedStickyFolder()
{
    for (const char* path : {"/tmp", "/var/tmp"})
    {
        struct stat st{};
        // 01777 is the sticky bit plus all rights for everyone. Comparing the masked bits with the
        // full value asks for every one of them, where a plain non-zero test would accept a single
        // bit.
        if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 01777) == 01777)
            return juce::File(path);
    }
    return {};
}

// An output name in a shared sticky folder (as /tmp is) that a third user holds as a link: a
// user's run with --overwrite may not move its clip over that link, and says why in words;
// nothing reaches the file the link points at.
TEST_F(ExtractCli, APlantedLinkAsTheOutputSaysWhyTheMoveFailed)
{
    // Changing owners and starting the tool under another user id both need the superuser.
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "running the tool as another user needs the superuser and setpriv";
    // In the system's shared folder, which both users reach: the test's own temporary folder
    // may be private to its user (TMPDIR a 0700 folder).
    const juce::File root = sharedStickyFolder();
    if (root == juce::File())
        GTEST_SKIP() << "no shared sticky folder (/tmp or /var/tmp with mode 1777)";
    // The random name keeps parallel runs apart in a folder that the whole system shares.
    const juce::File shared = root.getChildFile("tq-extract-shared-" + juce::Uuid().toString());
    ASSERT_TRUE(shared.createDirectory().wasOk());
    struct Removal
    {
        juce::File folder;
        // Runs at the end of the scope, also when an ASSERT leaves the test early, so nothing
        // stays behind in the shared folder.
        ~Removal() { folder.deleteRecursively(); }
    } removal{shared};
    // Set explicitly, since the umask would narrow the mode of a new folder. In a sticky folder an
    // entry can be replaced only by its owner, the folder's owner or the superuser, and the rule
    // is what makes the move fail.
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 01777), 0);
    // Three different owners are needed: the superuser has the folder, 4243 the link, and 4242
    // runs the tool. Plain numbers do, no accounts have to exist.
    const uid_t user = 4242, planter = 4243;
    const juce::File song = shared.getChildFile("song.tq");
    ASSERT_TRUE(song.replaceWithData(sketchBytes.getData(), sketchBytes.getSize()));
    // The sketch belongs to the superuser, so others need read permission for the run to get as
    // far as the output.
    ASSERT_EQ(::chmod(song.getFullPathName().toRawUTF8(), 0644), 0);
    const juce::File victim = shared.getChildFile("thesis.txt");
    ASSERT_TRUE(victim.replaceWithText("the user's thesis"));
    // The file belongs to the user who runs the tool, so writing through the link would succeed.
    // That is why its unchanged text proves the link was not followed.
    ASSERT_EQ(::chown(victim.getFullPathName().toRawUTF8(), user, user), 0);
    const juce::File link = shared.getChildFile("clip.tqnotes");
    ASSERT_EQ(::symlink(victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // lchown changes the link itself; chown would follow it and give the target file to the
    // planter instead.
    ASSERT_EQ(::lchown(link.getFullPathName().toRawUTF8(), planter, planter), 0);

    // The second list is the command that starts the tool: setpriv switches user and group and
    // drops the extra groups, so no right of the superuser is left to the run.
    const ToolRun run = runTool({"extract", str(song.getFullPathName()), "--overwrite", "--source-sha256", sha, "--out",
                                 str(link.getFullPathName())},
                                {"/usr/bin/setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                                 "--clear-groups"});
    EXPECT_NE(run.exitCode, 0) << run.out << run.err;
    // The bracketed text is the system's message for EPERM, which the sticky folder gives for a
    // rename over another user's entry.
    EXPECT_NE(str(run.member("error")).find("move failed (Operation not permitted)"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(readWhole(victim), "the user's thesis");
    EXPECT_EQ(shared.findChildFiles(juce::File::findFiles, false, "*tmp-*").size(), 0);
}

TEST_F(ExtractCli, OutputFolderThatCannotBeCreated)
{
    scratch.write("file", juce::MemoryBlock("x", 1));
    // "file" is a regular file, so the folder "file/sub" cannot be made. The message names the
    // folder, not the output.
    const ToolRun run = extract({"--source-sha256", sha, "--out", at("file/sub/out.tqnotes")});
    expectFailure(run, 2, "refused", "cannot create " + at("file/sub"));
}

TEST_F(ExtractCli, CacheWritesOnceThenReportsCachedAndRepairs)
{
    const std::string root = at("store");
    const ToolRun first = extract({"--cache-dir", root, "--source-sha256", sha});
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const juce::String clip = first.member("clip_sha256");
    // The file is named after the hash of its own content, so a reader can tell from the name
    // whether the bytes are right.
    const juce::File file = juce::File(root).getChildFile("cache/clips/" + clip + ".tqnotes");
    EXPECT_EQ(first.member("out"), file.getFullPathName());
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(sha256Hex(file.loadFileAsString()), clip);
    EXPECT_EQ(first.json["cached"], juce::var(false));

    const ToolRun second = extract({"--source-sha256", sha, "--cache-dir", root});
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(second.member("clip_sha256"), clip);
    // The second run finds equal bytes under the same name and leaves them as they are.
    EXPECT_EQ(second.json["cached"], juce::var(true));
    EXPECT_EQ(second.json["repaired"], juce::var(false));

    // Now the content no longer matches the name. The next run must notice, replace it without
    // --overwrite and report repaired instead of cached.
    file.replaceWithText("tampered");
    const ToolRun third = extract({"--source-sha256", sha, "--cache-dir", root});
    ASSERT_EQ(third.exitCode, 0) << third.out;
    EXPECT_EQ(third.json["cached"], juce::var(false));
    EXPECT_EQ(third.json["repaired"], juce::var(true));
    EXPECT_EQ(sha256Hex(file.loadFileAsString()), clip);
}

TEST_F(ExtractCli, RunsRacingIntoOneCacheAllSucceed)
{
    // Whichever run publishes first, the others find the same bytes: none reports a failure.
    const std::string root = at("shared");
    // All eight runs are started before the first one is waited for, so that they overlap; waiting
    // inside the first loop would run them one after another.
    std::vector<PendingRun> pending;
    for (int i = 0; i < 8; ++i)
        pending.push_back(startTool({"extract", path, "--source-sha256", sha, "--cache-dir", root}));
    int written = 0;
    juce::String clip;
    for (const auto& p : pending)
    {
        const ToolRun run = finishTool(p);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // A run that saw a half-written file under the final name would take it for damage and
        // report a repair, so this also checks that a clip appears there complete.
        EXPECT_EQ(run.json["repaired"], juce::var(false));
        written += run.json["cached"] ? 0 : 1;
        clip = run.member("clip_sha256");
    }
    // At least one run must write. More than one may, when several find no file before the first
    // has published its own, so the exact number is left open.
    EXPECT_GE(written, 1);
    const juce::File clips = juce::File(root).getChildFile("cache/clips");
    // "*" also matches hidden names, so a leftover temporary file would raise the count above one.
    EXPECT_EQ(clips.findChildFiles(juce::File::findFiles, false, "*").size(), 1);
    EXPECT_EQ(sha256Hex(clips.getChildFile(clip + ".tqnotes").loadFileAsString()), clip);
}

TEST_F(ExtractCli, OutWinsOverCacheDir)
{
    const std::string root = at("store");
    const ToolRun run = extract({"--cache-dir", root, "--out", at("direct.tqnotes"), "--source-sha256", sha});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(scratch.child("direct.tqnotes").existsAsFile());
    // With --out given, the cache folder is not even created.
    EXPECT_FALSE(juce::File(root).exists());
}

TEST_F(ExtractCli, AppVersionIsWrittenIntoTheDocument)
{
    // The value holds spaces and quotes and has to arrive as a single argument.
    const ToolRun run = extract({"--out", at("v.tqnotes"), "--source-sha256", sha, "--app-version", "host 2.0 \"beta\""});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Inside an XML attribute the quotes must be written as &quot;, or they would end the value
    // early.
    EXPECT_NE(readWhole(scratch.child("v.tqnotes")).find("app_version=\"host 2.0 &quot;beta&quot;\""), std::string::npos);
}

}  // namespace
}  // namespace tq::testextract
