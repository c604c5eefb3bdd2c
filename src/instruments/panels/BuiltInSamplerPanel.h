#pragma once

// The editor of the built-in sampler: header, a zoomable waveform with play, loop and
// crossfade markers, the SAMPLE row and the ENVELOPE and FILTER cards, self-drawn on a
// 960 x 600 design canvas scaled into the component. Reads the engine on every paint.
// Message thread only.

#include "app/FileChoosers.h"
#include "instruments/sampler/BuiltInSampler.h"

#include "instruments/panels/PanelView.h"

#include "ui/TimerWhileShowing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tq
{

class BuiltInSamplerPanel : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    std::function<void()> onClose;                // held for the owner
    std::function<void(int)> onSelectInstrument;  // tab strip: 0 Synth, 2 SF Loader

    using MenuLauncher = std::function<void(juce::PopupMenu, juce::Rectangle<int>, std::function<void(int)>)>;
    MenuLauncher menuLauncher;  // tests replace it

    struct SamplerPill
    {
        float x, y, w, h;
        juce::String label, value;
        juce::uint32 colour;
        int id;
    };
    struct SamplerKnobHit
    {
        float x, y, w, h;
        int id;
    };

    BuiltInSamplerPanel();
    ~BuiltInSamplerPanel() override;

    void setProcessor(BuiltInSampler* engine);
    BuiltInSampler* getSampler() const noexcept { return sampler; }

    static juce::String noteName(int note) ;
    static juce::String formatSeconds(double t);

    // Changes one setting by d design units (positive = up); returns the part of d used.
    float adjustControl(int id, float d);

    // Callbacks of the menus and the chooser (nothing happens once the panel is gone).
    static void handleChosenFile(juce::Component::SafePointer<BuiltInSamplerPanel> panel, const juce::File& file);
    static void handleRootMenuResult(juce::Component::SafePointer<BuiltInSamplerPanel> panel, int result);
    static void handleSettingsMenuResult(juce::Component::SafePointer<BuiltInSamplerPanel> panel, int result);

    // Hit areas of the last paint (design units) and the view.
    const std::vector<SamplerPill>& getPills() const noexcept { return pills; }
    const std::vector<SamplerKnobHit>& getKnobHits() const noexcept { return knobHits; }
    juce::Rectangle<float> getMarkerBox(int i) const { return markerBoxes[juce::jlimit(0, 4, i)]; }
    juce::Rectangle<float> getTabBounds(int i) const { return tabRects[juce::jlimit(0, 2, i)]; }
    juce::Rectangle<float> getRootBox() const noexcept { return rootBox; }
    juce::Rectangle<float> getFilterBox() const noexcept { return filterBox; }
    juce::Rectangle<float> getSettingsBounds() const noexcept { return settingsRect; }
    juce::Rectangle<float> getLoadBounds() const noexcept { return loadRect; }
    juce::Rectangle<float> getWaveArea() const noexcept { return waveArea; }
    int getViewStart() const noexcept { return viewStart; }
    int getViewEnd() const noexcept { return viewEnd; }
    juce::Point<float> toComponent(juce::Point<float> design) const { return view.toComponent(design); }
    bool isFileDragHovering() const noexcept { return fileDragHover; }

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    static bool isSampleFile(const juce::String& path);
    // Loads the file; a failure's reason is shown until the next load.
    void loadSampleFile(const juce::String& path);
    const juce::String& getLoadError() const noexcept { return loadError; }
    // The reason as the last paint drew it under the waveform.
    const juce::String& getShownLoadError() const noexcept { return shownLoadError; }

    // Minimum and maximum of the first channel per block of summaryBlock frames, so that a long
    // sample's peak columns cost a few reads per block instead of one per frame.
    struct PeakSummary
    {
        static constexpr int summaryBlock = 256;
        const float* data = nullptr;
        int frames = 0;
        std::vector<float> lo, hi;
        void build(const float* samples, int count);
        // Minimum and maximum over [first, last), both starting at 0.
        void range(int first, int last, float& lo, float& hi) const;
    };
    // Peak columns of the first channel over [viewStart, viewStart + L), one per unit of width;
    // with a summary of the same data the columns are the same, read faster.
    static void scanPeaks(const SampleRecord& record, int viewStart, int length, int columns, float width,
                          std::vector<float>& lo, std::vector<float>& hi, const PeakSummary* summary = nullptr);

private:
    void timerCallback() override;
    juce::Point<float> toDesign(juce::Point<float> p) const { return view.toDesign(p); }
    void drawWaveform(juce::Graphics& g, float x0, float y0, float w, float h, const SampleRecord& r);
    void drawKnob(juce::Graphics& g, float cx, float top, const juce::String& label, const juce::String& value,
                  float norm, juce::Colour colour, int id);
    void drawPill(juce::Graphics& g, float x, float y, float w, float h, const juce::String& label,
                  const juce::String& value, juce::Colour colour, int id);
    void zoom(float x, float deltaY);
    void scroll(float x);
    void dragMarker(float x, bool snap);
    int frameAt(float x, const SampleRecord& r) const;
    int visibleLength(const SampleRecord& r) const;
    void openRootMenu();
    void openSettingsMenu();

    BuiltInSampler* sampler = nullptr;
    PanelView view;
    juce::Point<float> hover { -100.0f, -100.0f };
    juce::Rectangle<float> loadRect, waveArea, rootBox, filterBox, tabRects[3], settingsRect, markerBoxes[5];
    std::vector<SamplerPill> pills;
    std::vector<SamplerKnobHit> knobHits;
    int activeControl = -1;
    float lastDragY = 0;
    bool fileDragHover = false;
    juce::String loadError, loadErrorName, loadErrorReason, shownLoadError;
    void setDragHover(bool on)
    {
        fileDragHover = on;
        repaint();
    }
    int markerDrag = 0;
    std::unique_ptr<tq::ScaledFileChooser> chooser;
    int viewStart = 0, viewEnd = 0;
    bool scrollDrag = false;
    float scrollStartX = 0;
    int scrollViewStart = 0;
    std::vector<float> peakLo, peakHi;  // reused between paints
    PeakSummary summary;                // of the sample data last drawn
    TimerWhileShowing showingTimer{ *this, *this, 50, {} };
};

}  // namespace tq
