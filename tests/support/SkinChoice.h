#pragma once

// Picks a light or dark skin for paint tests.

#include "app/Theme.h"

namespace tq::test
{

// Makes the first skin of the asked lightness current; false when there is none.
inline bool selectSkinOfLightness (bool light)
{
    auto& theme = getTheme();
    for (int i = 0; i <= theme.getLastSkinIndex(); ++i)
    {
        theme.setSkinIndex (i);
        if (theme.isLightSkin() == light)
            return true;
    }
    return false;
}

} // namespace tq::test
