// Lists whose copies share one buffer until one of them is written.

#include "model/SharedVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace tq
{
namespace
{

using Ints = SharedVector<int>;

TEST(SharedVector, CopiesShareUntilOneWrites)
{
    Ints a { 1, 2, 3 };
    const Ints b = a;
    EXPECT_TRUE(a.sharesBufferWith(b));
    EXPECT_EQ(std::as_const(a).data(), b.data());

    a[1] = 20;
    EXPECT_FALSE(a.sharesBufferWith(b));
    EXPECT_EQ(a, (std::vector<int> { 1, 20, 3 }));
    EXPECT_EQ(b, (std::vector<int> { 1, 2, 3 }));

    Ints c = b;
    c.push_back(4);
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(c, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_NE(b, c);
}

TEST(SharedVector, AReferenceTakenBeforeACopyNeverWritesTheCopy)
{
    Ints a { 1, 2, 3 };
    int& first = a[0];
    auto it = a.begin() + 2;
    const Ints copy = a;  // a was written through: the copy gets its own buffer
    EXPECT_FALSE(copy.sharesBufferWith(a));
    first = 10;
    *it = 30;
    EXPECT_EQ(a, (std::vector<int> { 10, 2, 30 }));
    EXPECT_EQ(copy, (std::vector<int> { 1, 2, 3 }));

    // Inside a shallow-copy scope the owner vouches that no such reference is used again.
    Ints shallow;
    {
        ShallowCopyScope scope;
        shallow = a;
    }
    EXPECT_TRUE(shallow.sharesBufferWith(a));
    shallow[0] = 5;
    EXPECT_EQ(a[0], 10);
}

TEST(SharedVector, BorrowedCopiesReadTheBufferWithoutOwningIt)
{
    Ints a { 1, 2, 3 };
    a[0] = 1;  // written through: an ordinary copy would copy the buffer
    Ints borrowed;
    {
        BorrowedCopyScope scope;
        borrowed = a;
        Ints again = borrowed;
        EXPECT_TRUE(again.isBorrowed());
        EXPECT_TRUE(again.sharesBufferWith(a));
    }  // `again` goes without touching the buffer
    EXPECT_TRUE(borrowed.isBorrowed());
    EXPECT_TRUE(borrowed.sharesBufferWith(a));
    EXPECT_EQ(borrowed, (std::vector<int> { 1, 2, 3 }));

    // A copy made of it outside the scope owns a share: it outlives the list it came from.
    Ints owned = borrowed;
    EXPECT_FALSE(owned.isBorrowed());
    EXPECT_TRUE(owned.sharesBufferWith(a));

    // Writing or clearing a borrowed copy never touches the lender's buffer.
    Ints cleared = borrowed;
    {
        BorrowedCopyScope scope;
        cleared = a;
    }
    cleared.clear();
    borrowed.push_back(4);
    EXPECT_FALSE(borrowed.isBorrowed());
    EXPECT_FALSE(borrowed.sharesBufferWith(a));
    EXPECT_EQ(a, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(borrowed, (std::vector<int> { 1, 2, 3, 4 }));

    a = Ints {};
    EXPECT_EQ(owned, (std::vector<int> { 1, 2, 3 }));
}

TEST(SharedVector, ForgottenWritesLetCopiesShareAgain)
{
    Ints a { 1, 2, 3 };
    a[1] = 5;
    EXPECT_TRUE(a.isWrittenThrough());
    a.forgetWrites();
    const Ints copy = a;
    EXPECT_TRUE(copy.sharesBufferWith(a));
    a[2] = 7;  // a write still gives the writer its own buffer
    EXPECT_EQ(copy, (std::vector<int> { 1, 5, 3 }));
}

TEST(SharedVector, EmptyListsHoldNoBuffer)
{
    Ints a;
    EXPECT_EQ(a.begin(), a.end());
    const Ints b = a;
    EXPECT_FALSE(a.sharesBufferWith(b));
    a.insert(a.begin(), 7);
    EXPECT_EQ(a, (std::vector<int> { 7 }));
    EXPECT_TRUE(b.empty());
    a.clear();  // keeps the buffer it owns
    EXPECT_TRUE(a.empty());
    const Ints d = a;
    a.erase(std::remove_if(a.begin(), a.end(), [](int) { return true; }), a.end());
    a.insert(a.end(), 3);
    EXPECT_EQ(a, (std::vector<int> { 3 }));
    EXPECT_TRUE(d.empty());
    a.clear();
    a.resize(2, 4);
    EXPECT_EQ(a, (std::vector<int> { 4, 4 }));
}

TEST(SharedVector, PositionsTakenWhileSharedEditTheWritersCopy)
{
    Ints a { 1, 2, 3, 4 };
    const Ints b = a;
    // A const position into the shared buffer, then writes that give a its own.
    const auto at = std::as_const(a).begin() + 1;
    auto next = a.erase(at);
    EXPECT_EQ(*next, 3);
    a.insert(a.begin() + 1, { 8, 9 });
    a.erase(a.begin(), a.begin() + 1);
    EXPECT_EQ(a, (std::vector<int> { 8, 9, 3, 4 }));
    EXPECT_EQ(b, (std::vector<int> { 1, 2, 3, 4 }));
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, (std::vector<int> { 8, 9, 3, 4, 1, 2, 3, 4 }));
}

TEST(SharedVector, ReadersOfACopyNeverSeeTheWritersChanges)
{
    Ints writer(1000, 1);
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::vector<std::thread> readers;
    std::vector<Ints> held(3, writer);
    for (auto& h : held)
        readers.emplace_back([&stop, &bad, list = &h] {
            const Ints& mine = *list;
            while (!stop.load())
            {
                long sum = 0;
                for (const int v : mine)
                    sum += v;
                if (sum != 1000)
                    bad.fetch_add(1);
            }
        });
    for (int round = 0; round < 200; ++round)
    {
        Ints copy = std::as_const(writer);
        writer[static_cast<size_t>(round % 1000)] = 2;  // detaches from `copy` and the readers
        writer = copy;                                   // shares again
    }
    stop.store(true);
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(writer[0], 1);
}

}  // namespace
}  // namespace tq
