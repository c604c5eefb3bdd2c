/*
 * Refreshes run the tick against a due time, while the timer either watches that they keep coming
 * or runs the tick itself.
 */
#include "ui/RefreshTicker.h"

namespace tq
{

void RefreshTicker::refreshed (double now)
{
    ++refreshes;
    lastRefresh = now;
    if (! running)
        return;
    if (! onRefresh)
    {
        onRefresh = true;
        due = now;
        startTimer (watchMs);
    }
    if (now < due - slackMs)
        return;
    // With period 33 and due 100, a refresh at 98 makes the next due 133; one at 200 makes it 233,
    // without catching up on missed ticks.
    due = due + period < now ? now + period : due + period;
    tick();
}

void RefreshTicker::timerCallback()
{
    if (! running)
    {
        stopTimer();
        return;
    }
    if (onRefresh)
    {
        if (! doubting)
        {
            if (nowMs() - lastRefresh < stallMs)
                return;
            doubting = true;
            refreshesWhenDoubted = refreshes;
            startTimer (stallMs);
            return;
        }
        doubting = false;
        if (refreshes != refreshesWhenDoubted)
        {
            startTimer (watchMs);
            return;
        }
        onRefresh = false;
        startTimer (period);
    }
    tick();
}

} // namespace tq
