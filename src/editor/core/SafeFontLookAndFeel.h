#pragma once

// The process's default look-and-feel. Its only change from the framework's is that a font
// never resolves to no typeface: when the standard resolution yields none (fontconfig may
// resolve nothing for the default sans-serif name), the embedded Saira typeface is used.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class SafeFontLookAndFeel : public juce::LookAndFeel_V4
{
public:
    using Resolver = std::function<juce::Typeface::Ptr (const juce::Font&)>;

    // The standard resolution is the framework's unless a resolver is given.
    explicit SafeFontLookAndFeel (Resolver standardResolution = {});

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    Resolver resolver;
};

// The shared instance, created on first call and made the default look-and-feel; top-level
// desktop components are told of the change, last to first. It lives until the framework
// shuts down (a later call after that creates a new one). Message thread.
SafeFontLookAndFeel& getSafeFontLookAndFeel();

} // namespace tq
