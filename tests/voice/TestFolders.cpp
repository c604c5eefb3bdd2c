// Every voice test runs with the user's folders redirected into a private temporary folder (the
// trigger pads' logs, presets and calibration profiles included).

#include "support/RedirectedUserFolders.h"

namespace
{

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new tq::test::RedirectedUserFolders ("tq-voice-test-"));

} // namespace
