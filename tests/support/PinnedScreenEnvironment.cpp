// Every test program fits the UI scale to one pinned screen, 1600 x 1000 logical pixels of
// unknown physical size (the scale comes out at 100 there), and keeps windows on it, whatever
// X screen the tests run under. A test about the screen pins its own with
// platform::ScopedPinnedScreen.

#include "platform/PinnedScreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class PinnedScreenEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { pin = std::make_unique<tq::platform::ScopedPinnedScreen> (tq::platform::PinnedScreen {}); }
    void TearDown() override { pin.reset(); }

private:
    std::unique_ptr<tq::platform::ScopedPinnedScreen> pin;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new PinnedScreenEnvironment());

} // namespace
