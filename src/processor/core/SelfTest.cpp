/*
 * Checks a processor by saving its state, loading it back and saving it again, then reports and
 * ends the process. Results gather in a report whose overall flag can only fall from true to false
 * through addLine. The final step writes the file, prints the same text and turns that flag into
 * the exit code.
 */
#include "processor/core/SelfTest.h"

#include "app/VersionText.h"
#include "platform/AppFolders.h"
#include "platform/PrivateFolder.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tq
{

void SelfTestReport::addLine(const juce::String& name, bool passed, const juce::String& detail)
{
    lines.add((passed ? "PASS " : "FAIL ") + name + " - " + detail);
    if (!passed)
        allPassed = false;
}

juce::File selfTestReportFile(const juce::StringArray& args)
{
    // The user's own folder in the temporary folder: no other user reads or replaces the report.
    const auto own = platform::getOwnTempFolder();
    juce::File file = own == juce::File() ? juce::File() : own.getChildFile("tonquill-selftest.txt");
    for (const auto& a : args)
    {
        if (!a.startsWith("--selftest-out="))
            continue;
        // A relative path is resolved against the working directory, an absolute one is taken as
        // it is. Quotes go only as a matching pair, and the length test keeps a lone quote
        // character from counting as both ends. An empty value leaves the earlier choice in place.
        auto path = a.fromFirstOccurrenceOf("=", false, false).trim();
        if (path.length() >= 2 && ((path.startsWithChar('"') && path.endsWithChar('"')) || (path.startsWithChar('\'') && path.endsWithChar('\''))))
            path = path.substring(1, path.length() - 1);
        if (path.isNotEmpty())
            file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    }
    return file;
}

SelfTestReport runSelfTestChecks(juce::AudioProcessor& processor)
{
    SelfTestReport report;

    const juce::String version(kVersionText);
    report.addLine("version", version.isNotEmpty(), version);

    juce::MemoryBlock a, b;
    processor.getStateInformation(a);
    processor.setStateInformation(a.getData(), static_cast<int>(a.getSize()));
    processor.getStateInformation(b);

    // The re-read state must be the same state, not just the same size.
    bool sameContent = a == b;
    // Different bytes may still describe the same state, so both blocks are compared as XML before
    // the check fails. Passing false means the order of attributes counts too.
    if (!sameContent)
    {
        auto xa = juce::AudioProcessor::getXmlFromBinary(a.getData(), static_cast<int>(a.getSize()));
        auto xb = juce::AudioProcessor::getXmlFromBinary(b.getData(), static_cast<int>(b.getSize()));
        sameContent = xa != nullptr && xb != nullptr && xa->isEquivalentTo(xb.get(), false);
    }
    // Two empty states would be equal, so the size must also be above zero.
    const bool passed = a.getSize() > 0 && a.getSize() == b.getSize() && sameContent;
    juce::String detail = juce::String(static_cast<juce::int64>(a.getSize())) + " -> "
                          + juce::String(static_cast<juce::int64>(b.getSize())) + " bytes";
    if (a.getSize() > 0 && a.getSize() == b.getSize() && !sameContent)
        detail << ", content differs";
    report.addLine("state save / load", passed, detail);

    // Added directly and not through addLine, because it sums up the checks and is not one itself.
    report.lines.add(report.allPassed ? "SELFTEST PASS" : "SELFTEST FAIL");
    return report;
}

bool writeSelfTestReport(const SelfTestReport& report, const juce::File& file)
{
    if (file == juce::File())
        return false;
    // Written as UTF-8 without a byte order mark.
    return file.replaceWithText(report.joined() + "\n", false, false, "\r\n");
}

void finishSelfTest(const SelfTestReport& report, const juce::StringArray& args)
{
    // The result is not used: a report that cannot be written does not change the exit code, which
    // speaks for the checks alone.
    writeSelfTestReport(report, selfTestReportFile(args));
    std::cout << report.joined() << std::endl;
    std::cout.flush();
    // _Exit runs no destructors or exit handlers and need not flush open streams, so the output
    // has to be pushed out first.
    std::fflush(nullptr);
    std::_Exit(report.allPassed ? 0 : 1);
}

}  // namespace tq
