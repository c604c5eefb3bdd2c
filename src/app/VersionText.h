#pragma once

// The version the product shows and reports: the project's version, set by the build.

namespace tq
{

extern const char* const kVersionText;

} // namespace tq
