#pragma once

// The version the product shows and reports.

namespace tq
{

extern const char* const kVersionText;

} // namespace tq
