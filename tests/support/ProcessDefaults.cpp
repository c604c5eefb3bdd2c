// Process settings for every test executable.
//
// A test that builds a processor without its own message-loop initialiser leaves JUCE's
// message queue to static destruction; a thread that posts a message while the queue's socket
// pair is being closed would kill the test with SIGPIPE instead of getting EPIPE, as the
// programs that host the instrument do.

#include <csignal>

namespace
{
[[maybe_unused]] const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}  // namespace
