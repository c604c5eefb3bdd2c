/*
 * Decides whether the groove has any effect, which the mapping checks before it touches a position
 * or note.
 */
#include "app/GrooveSettings.h"

#include <cmath>

namespace tq
{

bool GrooveSettings::isActive() const noexcept
{
    constexpr float epsilon = 0.0001f;
    // The negated comparison also turns away an amount that is not a number.
    if (! enabled || ! (amount > epsilon))
        return false;
    return ! offsets.empty() || std::abs (swing) > epsilon || std::abs (accent) > epsilon;
}

} // namespace tq
