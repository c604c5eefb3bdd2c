/*
 * Replaces before it filters, so "a/b" gives "a_b" and "***" gives "___", not the fallback;
 * `fallback` itself is returned as it was passed.
 */
#include "pianoroll/core/SafeFileNames.h"

namespace tq
{

juce::String safeFileBaseName (const juce::String& name, const juce::String& fallback)
{
    juce::String base;
    for (auto c : name)
    {
        if (juce::String (" /\\:*?\"<>|").containsChar (c))
            c = '_';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            base += juce::String::charToString (c);
    }
    return base.isEmpty() ? fallback : base;
}

} // namespace tq
