#pragma once

// The MPE check's report card over the whole editor: a title, rows with a tick, a dot or a
// spinner, the report's buttons and "Close". Its timer animates the spinner while a row runs.

#include "editor/seams/MpeCheckDialog.h"

#include <memory>

namespace tq
{

class MpeCheckOverlay : public MpeCheckDialog, private juce::Timer
{
public:
    static constexpr int kCloseId = 100;

    struct HitArea
    {
        juce::Rectangle<float> area;
        int id = -1;
    };

    MpeCheckOverlay();
    ~MpeCheckOverlay() override;

    void setReport (const MpeReport& report) override;
    void finish() override;

    void paint (juce::Graphics&) override;
    void resized() override { layoutCard(); }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    // The card and the hit areas (actions by index, "Close" as kCloseId) for the current size.
    void layoutCard();
    juce::Rectangle<float> getCard() const { return card; }
    const std::vector<HitArea>& getHitAreas() const { return hitAreas; }
    const std::vector<float>& getRowHeights() const { return rowHeights; }
    bool isAnimating() const { return isTimerRunning(); }
    bool isClosed() const { return closed; }
    const MpeReport& getReport() const { return report; }
    int getHovered() const { return hovered; }

    // The spinner's clock in milliseconds (tests fix it).
    std::function<double()> clockMs;

private:
    void timerCallback() override { repaint(); }
    int hitAt (juce::Point<float> p) const;

    MpeReport report;
    juce::Rectangle<float> card;
    std::vector<float> rowHeights;
    std::vector<HitArea> hitAreas;
    int hovered = -1;
    bool closed = false;
};

std::unique_ptr<MpeCheckDialog> makeMpeCheckOverlay();

} // namespace tq
