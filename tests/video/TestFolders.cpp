// The video tests build windows with the user's folders redirected into a private folder.

#include "support/RedirectedGuiFolders.h"

namespace
{
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new tq::test::RedirectedGuiFolders ("tq-video-test-"));
} // namespace
