/*
 * Defines the hooks empty, so a caller must test one before calling it.
 */
#include "app/StandaloneSession.h"

namespace tq
{

std::function<void (const juce::File&, const juce::File&)> StandaloneSession::workIsIn;
std::function<std::optional<juce::File>()> StandaloneSession::keepWork;
std::function<bool()> StandaloneSession::keepState;

} // namespace tq
