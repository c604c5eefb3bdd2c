#pragma once

// What the editor window asks of the hosted plug-in view (the synth browser, the hosted
// plug-in's editor and its floating window). The hosted-editor feature fills it; until then
// the editor holds none and every rule that reads it treats the view as absent.

namespace tq
{

class HostedView
{
public:
    virtual ~HostedView() = default;

    // Timer, instrument tracking and window fit.

    // Floating window stacking (the z-order listener).
};

} // namespace tq
