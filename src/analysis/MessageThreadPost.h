#pragma once

// Hands work from a worker to the message thread: posted when there is a message manager (a
// message posted while the loop shuts down is dropped), run at once when there is none.

#include <functional>

namespace tq
{

void postToMessageThread (std::function<void()> work);

} // namespace tq
