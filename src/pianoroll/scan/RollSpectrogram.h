#pragma once

// The roll's scan layer pictures: each visible layer's spectrogram laid over the note grid in
// its own place in time and pitch (the fine viewport image where it may, the full-layer image
// otherwise), the grab tab that moves the active layer in time, and the display range that
// clips every layer to a frequency band.

#include "pianoroll/scan/ScanViewImages.h"
#include "pianoroll/seams/RollReleaseSeams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tq
{

class PianoRollEditor;
class SpectralAnalyzer;
struct SpectralAnalysisSnapshot;

// One frequency for the scan panel: "1.20k" from 1000 up, else the plain number.
juce::String formatScanHz (double hz);

class RollSpectrogram
{
public:
    explicit RollSpectrogram (PianoRollEditor& roll);

    // Fills the paint slot, the tab's press answer and the release's layer shift.
    void install();

    void drawSpectrogramLayer (juce::Graphics& g);
    // The roll beneath the layers (`paintBeneath`, an opaque picture), the layers and the tab in
    // one: the two first as one image, drawn again only when a layer's inputs or a pixel beneath
    // changed. False, having drawn nothing, where that would not give the pixels of a direct
    // paint (a partial repaint, a layer being moved, a scale off whole pixels) or no layer shows.
    bool drawStack (juce::Graphics& g, const std::function<void (juce::Graphics&)>& paintBeneath);

    // The "Scan display range" dialog for the active layer; nothing without one.
    void showScanDisplayRangeDialog();
    // The dialog's OK: both texts as typed, the Nyquist limit when it opened.
    void applyScanDisplayRange (const juce::String& minText, const juce::String& maxText, double nyquist);
    // "Full", or e.g. "80-1.20k Hz".
    juce::String getScanDisplayRangeText() const;
    bool rangeApplies() const noexcept { return scanRangeMinHz > 0.0 && scanRangeMinHz < scanRangeMaxHz; }

    SpectralAnalyzer* activeAnalyzer() const;

    // Fine renders share this many physical pixels per paint.
    static constexpr double kFinePixelBudget = 16777216.0;

    double scanRangeMinHz = 0.0, scanRangeMaxHz = 0.0;  // 0 and 0: the full range
    juce::Rectangle<float> tabRect;                     // empty when the tab was not drawn
    ScanViewImages viewImages;                          // each drawn layer as it lands on the view

private:
    class ActiveLayerOffset : public RollScanSeam
    {
    public:
        explicit ActiveLayerOffset (RollSpectrogram& o) : owner (o) {}
        double timeOffset() const override;
        void setTimeOffset (double beats) override;

    private:
        RollSpectrogram& owner;
    };

    // One layer's picture: its image stretched to the target, moved by the shift, clipped to the
    // display range, at the layer's opacity.
    struct LayerPicture
    {
        juce::Image source;
        juce::Rectangle<float> target;
        float shift = 0.0f, opacity = 1.0f;
        juce::Rectangle<int> clip, rangeClip;
        bool hasRangeClip = false;
        bool needsClip = false;  // drawn only where the clip leaves something
    };
    // What a paint draws: the pictures in list order and the tab (at tabRect).
    struct LayerPlan
    {
        bool any = false;  // false: nothing, not even the clip
        juce::Rectangle<int> contentClip;
        std::vector<std::pair<int, LayerPicture>> pictures;  // by layer id
        bool tab = false;
        float tabX = 0.0f;
    };
    // Also the paint's other work: fine renders asked for or dropped, the tab's place.
    LayerPlan planLayers (float physicalScale);
    void drawPictures (juce::Graphics& g, const LayerPlan& plan);
    void drawTab (juce::Graphics& g, const LayerPlan& plan) const;
    void pruneViewImages();
    bool anyLayerShown() const;

    static void drawLayerPictureDirect (juce::Graphics& g, const LayerPicture& picture);
    // Through the layer's view image where the scale and the pixel budget allow.
    void drawLayerPicture (juce::Graphics& g, int layerId, const LayerPicture& picture, double& cachedPixels);

    int contentTopOf (const std::shared_ptr<const SpectralAnalysisSnapshot>& analysis);

    PianoRollEditor& roll;
    ActiveLayerOffset offsetSeam { *this };
    std::weak_ptr<const SpectralAnalysisSnapshot> contentTopAnalysis;
    int contentTopBin = -1;
};

} // namespace tq
