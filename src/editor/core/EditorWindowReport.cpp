// The window report and its file; the editor's report hook and game controller steps.

#include "editor/core/EditorWindowReport.h"

#include "app/AppSettings.h"
#include "editor/synths/EditorInstrumentTracking.h"
#include "editor/timer/EditorPerfTrace.h"
#include "editor/midi/GamepadManager.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "platform/NativeWindows.h"
#include "platform/SafeFileWrite.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace tq
{
namespace
{

// Parent lines run from parent[0] to parent[5] at most, counted from the nearest parent outwards.
constexpr int kMaxParentLines = 6;
constexpr int kMaxWindowLines = 10;
constexpr int kMaxWindowClassChars = 95;

juce::String scale3 (double v) { return juce::String (v, 3); }

// An untransformed component gives exactly 1.0, the same value the formula yields for an identity
// matrix.
double componentTransformScale (const juce::Component& c)
{
    return c.isTransformed() ? transformScaleOf (c.getTransform()) : 1.0;
}

juce::String classNameOf (const juce::Component& c)
{
    // typeid on a reference to a polymorphic class looks at the object itself, so a subclass is
    // reported under its own name and not as juce::Component.
    return readableClassName (typeid (c));
}

} // namespace

juce::String formatRectangle (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + "," + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + "x"
           + juce::String (r.getHeight());
}

double transformScaleOf (const juce::AffineTransform& t)
{
    // The absolute values make a mirrored axis count like a plain one: -1.5 and 1.5 give 1.5.
    // Unequal axes are averaged, so 1.0 and 2.0 also give 1.5. The shear terms are not looked at,
    // so a quarter turn gives about 0.
    return (std::abs (t.mat00) + std::abs (t.mat11)) / 2.0;
}

juce::String readableClassName (const std::type_info& type)
{
    int status = 0;
    // The demangler returns a buffer from malloc, which is why the pointer's deleter is std::free
    // and not delete. On failure the raw type name is returned, so the result always has some
    // text.
    std::unique_ptr<char, void (*) (void*)> name (abi::__cxa_demangle (type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (type.name());
}

int displayOverlappingMostIndex (const std::vector<juce::Rectangle<int>>& totalAreas, juce::Rectangle<int> r)
{
    int best = -1;
    // Starting below zero lets a display with no overlap win, so the result is -1 only for an
    // empty list.
    long long bestArea = -1;
    for (size_t i = 0; i < totalAreas.size(); ++i)
    {
        const auto overlap = totalAreas[i].getIntersection (r);
        // Widened before the multiplication, so the product of two large sides is not computed in
        // int.
        const auto area = static_cast<long long> (overlap.getWidth()) * overlap.getHeight();
        // With displays at x 0 and 1920, both 1920 wide, a window at x 1820 that is 200 wide
        // overlaps each by 100 columns. The areas are equal, and >= moves the choice from index 0
        // to index 1.
        if (area >= bestArea)
        {
            bestArea = area;
            best = static_cast<int> (i);
        }
    }
    return best;
}

juce::String buildWindowReport (juce::Component& editor)
{
    juce::StringArray lines;
    lines.add ("== Tonquill window report ==");
    lines.add ("host " + juce::String (juce::PluginHostType().getHostDescription()) + " | os "
               + juce::SystemStats::getOperatingSystemName());
    lines.add (AppSettings::getInstance().describeUiScale());
    lines.add ("editor bounds " + formatRectangle (editor.getBounds()) + " | transform_scale "
               + scale3 (componentTransformScale (editor)) + " | approx_scale "
               + scale3 (juce::Component::getApproximateScaleFactorForComponent (&editor)) + " | desktop_scale "
               + scale3 (juce::Desktop::getInstance().getGlobalScaleFactor()));

    int index = 0;
    for (auto* p = editor.getParentComponent(); p != nullptr && index < kMaxParentLines; p = p->getParentComponent(), ++index)
        lines.add ("parent[" + juce::String (index) + "] " + classNameOf (*p) + " bounds " + formatRectangle (p->getBounds())
                   + " | transform_scale " + scale3 (componentTransformScale (*p)) + " | on_desktop "
                   + (p->isOnDesktop() ? "1" : "0"));

    // Without a parent this is the editor itself, so it is never null. The peer is null while that
    // component is not on the desktop, and then the peer line and the native window lines are left
    // out.
    auto* top = editor.getTopLevelComponent();
    if (auto* peer = top->getPeer())
    {
        lines.add ("peer bounds " + formatRectangle (peer->getBounds()) + " | platform_scale "
                   + scale3 (peer->getPlatformScaleFactor()) + " | top " + classNameOf (*top) + " "
                   + formatRectangle (top->getBounds()));
        // X11 has no per-window DPI, so the lines end with the client size.
        const auto chain = platform::nativeWindowChain (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()),
                                                        kMaxWindowLines);
        for (size_t i = 0; i < chain.size(); ++i)
        {
            const auto& w = chain[i];
            // The class name is decoded before it is cut, so the limit counts characters and
            // cannot split a UTF-8 sequence.
            lines.add ("hwnd[" + juce::String (static_cast<int> (i)) + "] "
                       + juce::String::fromUTF8 (w.className.c_str()).substring (0, kMaxWindowClassChars) + " window "
                       + juce::String (w.x) + "," + juce::String (w.y) + " " + juce::String (w.width) + "x"
                       + juce::String (w.height) + " | client " + juce::String (w.clientWidth) + "x"
                       + juce::String (w.clientHeight));
        }
    }

    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    // Filled in the same order as the displays, so an index into it names the same display.
    std::vector<juce::Rectangle<int>> totals;
    for (const auto& d : displays)
    {
        lines.add (juce::String (d.isMain ? "display(main) " : "display ") + "total " + formatRectangle (d.totalArea)
                   + " | user " + formatRectangle (d.userArea) + " | scale " + scale3 (d.scale) + " | dpi "
                   + juce::String (d.dpi, 1));
        totals.push_back (d.totalArea);
    }

    const auto hostArea = getHostFreeClientArea (editor);
    // An area with no width or no height is printed as "unknown", never as a rectangle.
    lines.add ("host_visible_area "
               + (hostArea.getWidth() > 0 && hostArea.getHeight() > 0 ? formatRectangle (hostArea) : juce::String ("unknown"))
               + " (editor coords)");

    // Converted to screen coordinates because the display areas it is compared with are in them.
    const auto screen = editor.localAreaToGlobal (editor.getLocalBounds());
    // Without displays the index is -1 and the line is dropped. An editor outside every display
    // still gets a line, naming the last one.
    if (const int d = displayOverlappingMostIndex (totals, screen); d >= 0)
        lines.add ("editor on display total " + formatRectangle (totals[static_cast<size_t> (d)]) + " | editor screen "
                   + formatRectangle (screen));
    return lines.joinIntoString ("\n");
}

bool writeWindowReportText (const juce::File& target, const juce::String& text)
{
    // The byte count comes from the converted text, so it includes the added "\r" characters.
    const auto bytes = toCrLf (text).toStdString();
    return platform::writeBytesViaTempFile (bytes.data(), bytes.size(), target);
}

void copyWindowReport (juce::Component::SafePointer<TonquillAudioProcessorEditor> editor)
{
    if (auto* e = editor.getComponent())
        e->writeWindowReportFile();
}

void TonquillAudioProcessorEditor::installWindowReportAndGamepad()
{
    // Set before the early return, so the report hook is there in hosts and with the gamepad
    // turned off too.
    headerActions.buildWindowReport = [this] { return buildWindowReport (*this); };
    if (! isStandalone() || ! AppSettings::getInstance().gamepadEnabled)
        return;
    auto& gamepad = GamepadManager::getInstance();
    // The manager is shared and the callback holds this editor, so releaseGamepad has to clear it
    // before the editor goes away.
    gamepad.onInput = [this] (const GamepadState& state, const ButtonEdges& edges) { roll.handleGamepadInput (state, edges); };
    gamepadInstalled = true;
    gamepad.start();
}

void TonquillAudioProcessorEditor::releaseGamepad()
{
    if (! gamepadInstalled)
        return;
    // Clearing the flag makes a second call do nothing, and an editor that never installed the
    // callback leaves the shared manager alone.
    gamepadInstalled = false;
    auto& gamepad = GamepadManager::getInstance();
    gamepad.onInput = nullptr;
    gamepad.stop();
}

} // namespace tq
