// Every tuning test runs with the user's folders redirected into a private temporary folder.

#include "support/RedirectedUserFolders.h"

namespace
{
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment (new tq::test::RedirectedUserFolders ("tq-tuning-test-"));
}
