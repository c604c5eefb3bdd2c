// A third-party host's view: Debian's qtractor ships a headless CLAP scanner; it must list our
// instrument with MIDI in. Skipped, loudly, when qtractor is not installed.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace
{

juce::File findScanner()
{
    for (const auto& dir : juce::File ("/usr/lib").findChildFiles (juce::File::findDirectories, false))
        if (auto f = dir.getChildFile ("qtractor/qtractor_plugin_scan"); f.existsAsFile())
            return f;
    for (const char* path : { "/usr/lib/qtractor/qtractor_plugin_scan", "/usr/libexec/qtractor/qtractor_plugin_scan" })
        if (juce::File f (path); f.existsAsFile())
            return f;
    return {};
}

// The sanitizer runtimes this test runs with; a sanitized plug-in needs them preloaded into
// the scanner, which is not built with them.
juce::String sanitizerPreload()
{
    juce::StringArray libs;
    std::ifstream maps ("/proc/self/maps"); // reports no size, so read it as a stream
    for (std::string text; std::getline (maps, text);)
    {
        const auto path = juce::String (text).fromFirstOccurrenceOf ("/", true, false).trim();
        const auto name = juce::File (path).getFileName();
        if (name.startsWith ("libasan.so") || name.startsWith ("libtsan.so"))
            libs.insert (0, path); // the main runtime has to come first
        else if (name.startsWith ("libubsan.so"))
            libs.add (path);
    }
    libs.removeDuplicates (false);
    return libs.joinIntoString (" ");
}

// Runs the scanner with one request line on stdin; returns its output.
juce::String runScanner (const juce::File& scanner, const juce::String& request)
{
    const auto dir = juce::File::createTempFile ("clapscan");
    dir.createDirectory();
    const auto in = dir.getChildFile ("in.txt");
    const auto out = dir.getChildFile ("out.txt");
    in.replaceWithText (request + "\n");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, in.getFullPathName().toRawUTF8(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "LD_PRELOAD=", 11) != 0 && std::strncmp (*e, "ASAN_OPTIONS=", 13) != 0)
            env.emplace_back (*e);
    if (const auto preload = sanitizerPreload(); preload.isNotEmpty())
        env.push_back ("LD_PRELOAD=" + preload.toStdString());
    env.emplace_back ("ASAN_OPTIONS=detect_leaks=0");
    env.emplace_back ("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string path = scanner.getFullPathName().toStdString();
    char* argv[] = { path.data(), nullptr };
    pid_t pid = 0;
    const int rc = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy (&actions);
    if (rc != 0)
        return {};

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    const auto text = out.loadFileAsString();
    dir.deleteRecursively();
    return text;
}

struct ScanCase
{
    const char* bundle;
    const char* name;
};

class ClapThirdPartyHostTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P (ClapThirdPartyHostTest, QtractorScannerListsTheInstrumentWithMidiIn)
{
    const auto scanner = findScanner();
    if (! scanner.existsAsFile())
        GTEST_SKIP() << "qtractor is not installed (its qtractor_plugin_scan is missing): the third-party CLAP host check did not run";

    const auto bundle = juce::File (GetParam().bundle);
    ASSERT_TRUE (bundle.existsAsFile()) << bundle.getFullPathName();

    const auto output = runScanner (scanner, "CLAP:" + bundle.getFullPathName());
    juce::StringArray lines;
    lines.addLines (output);
    juce::StringArray fields;
    for (const auto& line : lines)
        if (line.startsWith ("CLAP|"))
            fields = juce::StringArray::fromTokens (line, "|", "");
    ASSERT_GE (fields.size(), 7) << "scanner output: " << output;
    EXPECT_EQ (fields[1], GetParam().name);
    EXPECT_EQ (fields[2], "2:2") << "audio ins:outs";
    EXPECT_GE (fields[3].upToFirstOccurrenceOf (":", false, false).getIntValue(), 1) << "MIDI ins:outs " << fields[3];
    EXPECT_EQ (fields[6], bundle.getFullPathName());
}

INSTANTIATE_TEST_SUITE_P (Bundles, ClapThirdPartyHostTest,
                          ::testing::Values (ScanCase { TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE, "Tonquill" },
                                             ScanCase { TQ_CLAP_TQ_TEST_CLAP_SYNTH_BUNDLE, "Tonquill Test CLAP Synth" }));

} // namespace
