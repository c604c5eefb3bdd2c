#pragma once

// The render's progress view: a percentage line, a bar and a note, repainted every 66 ms
// from the render's atomic progress.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace tq
{

class ExportProgressComp : public juce::Component, private juce::Timer
{
public:
    ExportProgressComp (const std::atomic<float>* progress, bool forScan);
    ~ExportProgressComp() override;

    void paint (juce::Graphics& g) override;
    // The bar's fill width for the current progress.
    float getFillWidth() const;
    juce::String getTitleText() const;

private:
    void timerCallback() override { repaint(); }

    const std::atomic<float>* progress;
    bool forScan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportProgressComp)
};

} // namespace tq
