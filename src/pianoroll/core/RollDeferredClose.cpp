// Dialogs and scopes closed from their own callbacks: the callback posts the close, which runs
// on a later turn of the message loop and does nothing once the roll is gone. Also the bounds
// of the in-canvas export modal.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollExportZoom.h"

#include "ui/DeferredCalls.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

void PianoRollEditor::closeJoinSettingsDialog()
{
    if (joinSettingsDialog == nullptr)
        return;
    removeChildComponent (joinSettingsDialog.get());
    joinSettingsDialog.reset();
    repaint();
}

void PianoRollEditor::closeScopeWindow (RollScopeWindow* scope)
{
    const auto it = std::find_if (scopeWindows.begin(), scopeWindows.end(), [scope] (const auto& s) { return s.get() == scope; });
    if (it != scopeWindows.end())
    {
        std::unique_ptr<RollScopeWindow> closing = std::move (*it);
        scopeWindows.erase (it);
        closing->setScopeActive (false);
        closing->stopScope();
        closing->setVisible (false);
        removeChildComponent (closing.get());
        closing.reset();
        if (scopeWindows.empty() && processor != nullptr)
            processor->block.meters.captureEnabled.store (false);
    }
    repaint();
}

void PianoRollEditor::postCloseJoinSettingsDialog()
{
    callAsyncIfAlive (*this, [] (PianoRollEditor& roll) { roll.closeJoinSettingsDialog(); });
}

void PianoRollEditor::postCloseScopeWindow (RollScopeWindow* scope)
{
    // Only the address travels: closeScopeWindow compares it with the live list and never
    // touches a scope that is no longer there.
    callAsyncIfAlive (*this, [scope] (PianoRollEditor& roll) { roll.closeScopeWindow (scope); });
}

namespace
{
constexpr float kExportModalMargin = 8.0f;

// The room the modal is centred in: the roll's part that stays whether the rows above it show.
juce::Rectangle<int> exportModalArea (const PianoRollEditor& roll)
{
    const auto all = roll.getLocalBounds();
    const auto steady = roll.steadyModalArea.getIntersection (all);
    return steady.isEmpty() ? all : steady;
}

ExportModalLayout oneColumn()
{
    ExportModalLayout l;
    l.closeGlyph = { l.width - 30.0f, 8.0f, 20.0f, 20.0f };
    l.drag = { l.x0, l.height - 98.0f, 480.0f, 38.0f };
    l.cancel = { l.x0, l.height - 40.0f, 130.0f, 32.0f };
    l.main = { l.width - 150.0f, l.height - 40.0f, 130.0f, 32.0f };
    return l;
}

ExportModalLayout twoColumns()
{
    ExportModalLayout l;
    l.twoColumns = true;
    l.width = 756.0f;
    l.height = 290.0f;
    l.columnWidth = 350.0f;
    l.descriptionWidth = 222.0f;
    l.x1 = l.x0 + l.columnWidth + 16.0f;
    l.closeGlyph = { l.width - 30.0f, 8.0f, 20.0f, 20.0f };
    l.drag = { l.x0, l.height - 46.0f, l.columnWidth, 38.0f };
    l.cancel = { l.x1, l.height - 40.0f, 130.0f, 32.0f };
    l.main = { l.width - 150.0f, l.height - 40.0f, 130.0f, 32.0f };
    return l;
}

float roomWidth (const juce::Rectangle<int>& area) { return static_cast<float> (area.getWidth()) - 2.0f * kExportModalMargin; }
float roomHeight (const juce::Rectangle<int>& area) { return static_cast<float> (area.getHeight()) - 2.0f * kExportModalMargin; }

// The zoom that holds the whole box, at most the scale.
float wholeZoom (const juce::Rectangle<int>& area, const ExportModalLayout& l, float scale)
{
    return std::max (0.25f, std::min ({ scale, roomWidth (area) / l.width, roomHeight (area) / l.height }));
}

// The zoom where the box may scroll: the scale wherever its width and the header, the
// footer and some rows between them fit; less only where not even that does.
float scrollingZoom (const juce::Rectangle<int>& area, const ExportModalLayout& l, float scale)
{
    const float shortest = std::min (l.height, ExportModalLayout::kHeaderHeight + ExportModalLayout::kFooterHeight + 96.0f);
    return std::max (0.25f, std::min ({ scale, roomWidth (area) / l.width, roomHeight (area) / shortest }));
}
} // namespace

ExportModalLayout exportModalLayout (const PianoRollEditor& roll)
{
    const float s = roll.uiScale();
    const auto area = exportModalArea (roll);
    const auto one = oneColumn(), two = twoColumns();
    if (wholeZoom (area, one, s) >= s)
        return one;
    if (wholeZoom (area, two, s) >= s)
        return two;
    // Too low for either at the scale: the one that keeps the scale and scrolls least.
    const float zoomTwo = scrollingZoom (area, two, s), zoomOne = scrollingZoom (area, one, s);
    if (zoomTwo >= s || zoomOne >= s)
        return zoomTwo >= s ? two : one;
    return zoomTwo >= zoomOne ? two : one;
}

float exportModalZoom (const PianoRollEditor& roll)
{
    return scrollingZoom (exportModalArea (roll), exportModalLayout (roll), roll.uiScale());
}

float exportModalShownHeight (const PianoRollEditor& roll)
{
    const auto l = exportModalLayout (roll);
    return std::min (l.height, roomHeight (exportModalArea (roll)) / exportModalZoom (roll));
}

float exportModalMaxScroll (const PianoRollEditor& roll)
{
    return std::max (0.0f, exportModalLayout (roll).height - exportModalShownHeight (roll));
}

float exportModalScroll (const PianoRollEditor& roll)
{
    return juce::jlimit (0.0f, exportModalMaxScroll (roll), roll.exportModal.scroll);
}

juce::Rectangle<float> exportModalDesignBounds (const PianoRollEditor& roll)
{
    const float z = exportModalZoom (roll);
    const auto l = exportModalLayout (roll);
    const auto b = roll.getExportModalBounds();
    return { static_cast<float> (b.getX()) / z, static_cast<float> (b.getY()) / z, l.width, l.height };
}

ExportModalBand exportModalBandOf (const PianoRollEditor& roll, float y)
{
    const auto l = exportModalLayout (roll);
    if (y < ExportModalLayout::kHeaderHeight)
        return { 0.0f, 0.0f, ExportModalLayout::kHeaderHeight };
    const float shown = exportModalShownHeight (roll), footerTop = l.height - ExportModalLayout::kFooterHeight;
    if (y >= footerTop)
        return { l.height - shown, shown - ExportModalLayout::kFooterHeight, shown };
    return { exportModalScroll (roll), ExportModalLayout::kHeaderHeight, shown - ExportModalLayout::kFooterHeight };
}

juce::Rectangle<float> exportModalShownArea (const PianoRollEditor& roll, juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return {};
    const auto b = exportModalDesignBounds (roll);
    const auto band = exportModalBandOf (roll, r.getY() - b.getY());
    const juce::Rectangle<float> shownBand (b.getX(), b.getY() + band.top, b.getWidth(), band.bottom - band.top);
    return r.translated (0.0f, -band.lift).getIntersection (shownBand) * exportModalZoom (roll);
}

juce::Point<float> exportModalDesignPoint (const PianoRollEditor& roll, juce::Point<float> point)
{
    const auto at = point / exportModalZoom (roll);
    const auto b = exportModalDesignBounds (roll);
    const float shown = exportModalShownHeight (roll), y = at.y - b.getY();
    const auto l = exportModalLayout (roll);
    if (y < ExportModalLayout::kHeaderHeight)
        return at;
    if (y >= shown - ExportModalLayout::kFooterHeight)
        return at.translated (0.0f, l.height - shown);
    return at.translated (0.0f, exportModalScroll (roll));
}

void scrollExportModal (PianoRollEditor& roll, float designUnits)
{
    roll.exportModal.scroll = juce::jlimit (0.0f, exportModalMaxScroll (roll), exportModalScroll (roll) + designUnits);
}

juce::Rectangle<int> PianoRollEditor::getExportModalBounds() const
{
    const auto area = exportModalArea (*this);
    const auto l = exportModalLayout (*this);
    const float z = exportModalZoom (*this);
    const int zw = static_cast<int> (l.width * z), zh = static_cast<int> (exportModalShownHeight (*this) * z);
    return { area.getX() + area.getWidth() / 2 - zw / 2, area.getY() + area.getHeight() / 2 - zh / 2, zw, zh };
}

} // namespace tq
