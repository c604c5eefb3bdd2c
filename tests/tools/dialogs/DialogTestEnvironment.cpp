// The tools tests run with the user's folders and the temporary folder redirected into a
// private temporary folder, with the GUI side of the framework set up (the dialogs' tests
// build components and set the UI scale, which the settings file keeps).

#include "support/RedirectedGuiFolders.h"

namespace
{

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new tq::test::RedirectedGuiFolders ("tq-tools-test-"));

} // namespace
