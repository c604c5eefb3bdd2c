#include "app/VersionText.h"

namespace tq
{

const char* const kVersionText = "0.9.10.0";

} // namespace tq
