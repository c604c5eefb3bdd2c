#pragma once

// The largest UI scale a plug-in window holds, worked out from the header's texts as measured at
// each scale tried: text does not grow quite in step with the scale, so a window on the edge of
// a scale needs the measure, not a guess from the scale shown.

#include "editor/core/EditorLayout.h"

#include <functional>

namespace tq
{

struct MeasuredHeader
{
    HeaderFitInputs header;
    float playbackLabelWidth = 0.0f;  // the tool row's "Playback:" label with its gap
};

int largestUiScaleForWindow (int width, int height, const std::function<MeasuredHeader (float)>& measureAt, bool plugin);

// The logo's end and the brand's full width (logo and version) in the header at scale `s`, in the
// fonts of the current UI scale (EditorPaint.cpp).
struct HeaderBrandWidths
{
    float logoEnd = 0.0f, brandFullWidth = 0.0f;
};
HeaderBrandWidths measureHeaderBrand (float s);

} // namespace tq
