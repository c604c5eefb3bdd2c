#pragma once

// The framework's X connection drops the errors of its requests about windows that are gone
// (platform/XConnectionErrors.h). Each editor calls it as it opens (a connection the framework
// opened again after its shutdown in a host included): its window lives inside a host's, which
// the host may destroy first.

namespace tq
{

void shieldFrameworkXConnection();

// The framework's X display, or null (no X, or not opened yet).
void* frameworkXDisplay();

} // namespace tq
