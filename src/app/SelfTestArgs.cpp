/*
 * Finds the self-check switch among the arguments, stopping at the first match.
 */
#include "app/SelfTestArgs.h"

namespace tq
{

bool isSelfTestRequested(const juce::StringArray& args)
{
    for (const auto& a : args)
        if (a == "--selftest")
            return true;
    return false;
}

} // namespace tq
