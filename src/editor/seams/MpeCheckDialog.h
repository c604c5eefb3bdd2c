#pragma once

// The MPE check's report overlay. The editor sets the report and reads the buttons through
// this; the overlay itself (its rows, its timer) is built elsewhere.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

struct MpeReportRow
{
    enum Kind
    {
        good = 0,
        problem = 1,
        remark = 2,
        working = 3
    };
    int kind = remark;
    juce::String text;

    bool operator== (const MpeReportRow& o) const { return kind == o.kind && text == o.text; }
};

struct MpeReport
{
    juce::String title;
    std::vector<MpeReportRow> rows;
    juce::StringArray buttons;
};

class MpeCheckDialog : public juce::Component
{
public:
    virtual void setReport (const MpeReport& report) = 0;
    // Stops the overlay's own work and calls onClose.
    virtual void finish() = 0;

    std::function<void (int buttonIndex)> onButton;
    std::function<void()> onClose;
};

} // namespace tq
