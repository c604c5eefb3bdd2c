// The flat copy of the selected ids answers as the set does, for ids close together (a bit each)
// and far apart (searched), and its hash tells sets apart.

#include "pianoroll/core/SelectedIds.h"

#include <gtest/gtest.h>

#include <climits>

namespace tq::test
{

// Every expectation is taken from the std::set the copy was built from, so a new case needs only
// its ids.
TEST (SelectedIds, AnswersAsTheSetDoes)
{
    struct Case
    {
        const char* name;
        std::set<int> ids;
    };
    std::set<int> every;
    for (int id = 1; id <= 20000; ++id)
        every.insert (id);
    const Case cases[] {
        { "none", {} },
        { "one", { 7 } },
        { "every imported note", every },
        { "close with gaps", { -3, 0, 1, 64, 65, 127, 128, 200 } },
        { "far apart", { INT_MIN, -1000000, 5, 1 << 20, INT_MAX } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const SelectedIds selected (c.ids);
        EXPECT_EQ (selected.size(), c.ids.size());
        EXPECT_EQ (selected.ascending(), std::vector<int> (c.ids.begin(), c.ids.end()));
        for (const int id : c.ids)
        {
            // The probes are computed in long long because INT_MIN - 1 and INT_MAX + 1 overflow an
            // int; the check below drops those two and keeps the ids' other neighbours.
            for (const long long probe : { static_cast<long long> (id) - 1, static_cast<long long> (id), static_cast<long long> (id) + 1 })
            {
                if (probe < INT_MIN || probe > INT_MAX)
                    continue;
                const int at = static_cast<int> (probe);
                ASSERT_EQ (selected.contains (at), c.ids.count (at) > 0) << probe;
            }
        }
        // These fixed probes also reach the empty set, for which the loop over its ids makes no
        // pass. 20001 is the first id past the long run.
        for (const int probe : { INT_MIN, -1, 0, 63, 66, 20001, INT_MAX })
            EXPECT_EQ (selected.contains (probe), c.ids.count (probe) > 0) << probe;
    }
}

TEST (SelectedIds, HashFollowsTheIds)
{
    // The parameter is a std::set, so { 3, 2, 1 } is already sorted when SelectedIds reads it.
    const auto hash = [] (std::set<int> ids) { return SelectedIds (ids).signature(); };
    EXPECT_EQ (hash ({ 1, 2, 3 }), hash ({ 3, 2, 1 }));
    EXPECT_NE (hash ({ 1, 2, 3 }), hash ({ 1, 2 }));
    EXPECT_NE (hash ({ 1, 2, 3 }), hash ({ 1, 2, 4 }));
    // Id 0 has to change the hash by itself, or selecting it would look like selecting nothing.
    EXPECT_NE (hash ({}), hash ({ 0 }));
}

} // namespace tq::test
