// Each plug-in module keeps a Link registry of its own: neither the VST3 nor the CLAP module
// exports a registry symbol or carries one as a GNU unique symbol (which the loader would join
// across the two modules).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the VST3 bundle's path"
#endif
#ifndef TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE
#error "the build passes the CLAP module's path"
#endif

namespace
{

juce::File vst3Library()
{
    juce::Array<juce::File> found;
    juce::File (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE).getChildFile ("Contents").findChildFiles (found, juce::File::findFiles, true, "*.so");
    return found.isEmpty() ? juce::File() : found.getFirst();
}

juce::String readelf (const juce::StringArray& args)
{
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut))
        return {};
    const auto out = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    return out;
}

TEST (LinkRegistrySymbols, NeitherModuleExportsOrUniquesTheRegistry)
{
    for (const auto& module : { vst3Library(), juce::File (TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE) })
    {
        SCOPED_TRACE (module.getFullPathName().toStdString());
        ASSERT_TRUE (module.existsAsFile());
        const auto dynamic = readelf ({ "readelf", "--dyn-syms", "-W", module.getFullPathName() });
        ASSERT_TRUE (dynamic.contains ("Symbol table")) << "readelf ran";
        const auto all = readelf ({ "readelf", "--syms", "-W", module.getFullPathName() });
        for (const auto& line : juce::StringArray::fromLines (dynamic))
            EXPECT_FALSE (line.contains ("InstanceLinkRegistry")) << line;
        for (const auto& line : juce::StringArray::fromLines (all))
            EXPECT_FALSE (line.contains ("UNIQUE") && line.contains ("InstanceLinkRegistry")) << line;
        // The registry is in the module (not folded away), as a local symbol.
        EXPECT_TRUE (all.contains ("InstanceLinkRegistry")) << "built with a symbol table";
    }
}

}  // namespace
