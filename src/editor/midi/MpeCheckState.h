#pragma once

// The synth MPE check as the editor holds it: the report overlay, the overlay's maker and the
// measuring function (both supplied by the check's engine), and the report's rules.

#include "editor/seams/MpeCheck.h"
#include "editor/seams/MpeCheckDialog.h"

#include <functional>
#include <memory>

namespace tq
{

struct MpeCheckState
{
    std::unique_ptr<MpeCheckDialog> dialog;  // the overlay, null when none
    std::function<std::unique_ptr<MpeCheckDialog>()> makeDialog;
    MpeCheckFunction measure;
};

// The report of a finished check, and the synth range a "Match" button sets.
struct MpeCheckReport
{
    MpeReport report;
    int synthRange = 0;
};

// adviceText: the synth's MPE advice, lines separated by the character 31; outputIsMpe: the
// processor's MIDI output mode is MPE.
MpeCheckReport buildMpeCheckReport (const MpeCheckResult& result, const juce::String& name, const juce::String& adviceText,
                                    bool outputIsMpe);

// The report while the hidden copy is measured.
MpeReport mpeCheckingReport (const juce::String& name);

} // namespace tq
