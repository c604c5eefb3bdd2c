// The plug-ins these tests load, and the hosts' scanners they start, write their settings, scan
// cache and logs under a private home, never the real user's.

#include "support/PrivateHome.h"

namespace
{

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new tq::test::PrivateHome ("tq-builds-test-"));

} // namespace
