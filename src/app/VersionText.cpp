/*
 * Defines the version text from the TQ_VERSION_TEXT macro at compile time.
 */
#include "app/VersionText.h"

namespace tq
{

const char* const kVersionText = TQ_VERSION_TEXT;

} // namespace tq
