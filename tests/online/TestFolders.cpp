// The news and update tests run with the user's folders redirected and the GUI side set up.

#include "support/RedirectedGuiFolders.h"

namespace
{

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new tq::test::RedirectedGuiFolders ("tq-online-test-"));

} // namespace
