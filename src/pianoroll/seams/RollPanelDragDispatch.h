#pragma once

// The roll's one panel drag seam: each feature that draws a panel registers the drag of that
// panel; a panel without one passes.

#include "pianoroll/seams/RollPanelDragSeam.h"

#include <array>
#include <functional>

namespace tq
{

class RollPanelDragDispatch : public RollPanelDragSeam
{
public:
    using Handler = std::function<RollDragResult (const RollPointer&)>;

    void serve (RollPanelDrag panel, Handler handler) { handlers[static_cast<size_t> (panel)] = std::move (handler); }

    RollDragResult drag (RollPanelDrag panel, const RollPointer& p) override
    {
        const auto& h = handlers[static_cast<size_t> (panel)];
        return h ? h (p) : RollDragResult::pass;
    }

private:
    std::array<Handler, static_cast<size_t> (RollPanelDrag::inputSpeeds) + 1> handlers;
};

} // namespace tq
