/*
 * Published digests first fix what the portable code, the processor's own path and the general
 * entry point must return. Random bytes then compare the two paths at many more lengths, and data
 * handed over in pieces is compared with the portable digest of the joined bytes. The hardware
 * path runs only where hasHardwarePath says so. Fixed seeds make a failing case fail again on the
 * next run.
 */
#include "model/Sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tq
{
namespace
{

// The high four bits come first: 0xba gives 11, then 10, and so "ba".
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

// SHA-256 padding needs at least nine bytes, so the 56-byte text comes to 65 and spills into a
// second block. A million bytes fill exactly 15625 blocks of 64, which leaves the padding a block
// of its own.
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
    // Starts three bytes into the buffer, so the length drops by three to end inside it: 3 + 69997
    // = 70000.
    for (std::size_t n : {1023u, 4096u, 65535u, 70000u})
        ASSERT_EQ(sha256detail::hardware(data.data() + 3, n - 3), sha256detail::portable(data.data() + 3, n - 3)) << n;
}

// A digest over pieces equals the digest of the joined bytes, wherever the cuts fall.
TEST(Sha256, PiecesGiveTheDigestOfTheirJoinedBytes)
{
    std::mt19937 rng(5);
    std::string data(70000, '\0');
    for (auto& b : data)
        b = static_cast<char>(rng());
    const struct
    {
        const char* what;
        std::size_t total;
        std::vector<std::size_t> cuts;  // piece lengths; the last piece takes the rest
    } cases[] = {
        {"nothing", 0, {}},
        {"empty pieces only", 0, {0, 0}},
        {"one piece", 1000, {}},
        {"empty pieces around", 200, {0, 0, 100, 0}},
        {"just short of a block, then a block", 127, {63}},
        {"a whole block, then one byte", 65, {64}},
        {"one byte past a block", 130, {65, 65}},
        {"bytes one at a time", 150, std::vector<std::size_t>(149, 1)},
        {"block filled across three pieces", 300, {20, 30, 14, 100, 1}},
        {"padding needs a second block", 120, {50, 6}},
        {"long pieces", 70000, {12345, 40000, 3}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string_view> pieces;
        std::size_t at = 0;
        for (const std::size_t n : c.cuts)
        {
            pieces.emplace_back(data.data() + at, n);
            at += n;
        }
        // Added even when nothing is left, so "nothing" passes one empty piece. The cuts must not
        // exceed the total, or the unsigned subtraction wraps.
        pieces.emplace_back(data.data() + at, c.total - at);
        const Sha256Digest whole = sha256detail::portable(data.data(), c.total);
        EXPECT_EQ(sha256(pieces), whole) << c.what;
        EXPECT_EQ(sha256detail::portable(pieces), whole) << c.what;
        if (sha256detail::hasHardwarePath())
        {
            EXPECT_EQ(sha256detail::hardware(pieces), whole) << c.what;
        }
    }
}

}  // namespace
}  // namespace tq
