// Every roll test runs with the user's folders and the temporary folder redirected into a
// private temporary folder, with the GUI side of the framework set up.

#include "support/RedirectedGuiFolders.h"

namespace
{

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new tq::test::RedirectedGuiFolders ("tq-roll-test-"));

} // namespace
