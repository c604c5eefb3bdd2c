#include "model/Sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tq
{
namespace
{

std::string hex(const Sha256Digest& d)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : d)
    {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

TEST(Sha256, KnownVectors)
{
    const struct
    {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(hex(sha256(c.input.data(), c.input.size())), c.digest);
        EXPECT_EQ(hex(sha256detail::portable(c.input.data(), c.input.size())), c.digest);
        if (sha256detail::hasHardwarePath())
        {
            EXPECT_EQ(hex(sha256detail::hardware(c.input.data(), c.input.size())), c.digest);
        }
    }
}

// Every length around the block and padding boundaries, and longer random inputs.
TEST(Sha256, HardwareAndPortablePathsAgree)
{
    if (!sha256detail::hasHardwarePath())
        GTEST_SKIP() << "no SHA instructions on this processor";
    std::mt19937 rng(99);
    std::vector<unsigned char> data(70000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    for (std::size_t n = 0; n <= 300; ++n)
        ASSERT_EQ(sha256detail::hardware(data.data(), n), sha256detail::portable(data.data(), n)) << n;
    for (std::size_t n : {1023u, 4096u, 65535u, 70000u})
        ASSERT_EQ(sha256detail::hardware(data.data() + 3, n - 3), sha256detail::portable(data.data() + 3, n - 3)) << n;
}

}  // namespace
}  // namespace tq
