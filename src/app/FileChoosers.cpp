/*
 * Builds file choosers from a title, a start folder and patterns, and shows the framework's dialog
 * in a scaled desktop window when the platform's dialog is not used. The chooser gets that window
 * as its parent, so the dialog arrives as a child of the window during the launch and is fitted to
 * it afterwards. When the dialog ends, the window leaves the desktop before the caller's callback
 * runs. Window and dialog find each other by a search of the children, not by a stored pointer.
 */
#include "app/FileChoosers.h"

#include "app/FloatingWindowYield.h"

#include "app/UiStyle.h"
#include "app/WindowDisplays.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
const char* const kMidiPatterns = "*.mid;*.midi;*.mpe";

std::unique_ptr<ScaledFileChooser> makeFromSpec(const FileChooserSpec& spec)
{
    return std::make_unique<ScaledFileChooser>(spec.title, spec.start, spec.patterns);
}

// Looks at direct children only. Null until the chooser has been launched into the window, so
// callers check for it.
juce::FileChooserDialogBox* dialogIn(const juce::Component& c)
{
    for (auto* child : c.getChildren())
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(child))
            return box;
    return nullptr;
}

bool anyWindowAlwaysOnTop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isVisible() && c->isAlwaysOnTop())
            return true;
    return false;
}
}  // namespace

namespace
{
// Marks the windows that hold a framework dialog.
struct DialogHostMark
{
    virtual ~DialogHostMark() = default;
};
}  // namespace

// Casts sideways from the component to the mark, so other code can recognise the window without
// access to its private class. Null gives false.
bool isDialogHostWindow(const juce::Component* c)
{
    return dynamic_cast<const DialogHostMark*>(c) != nullptr;
}

// A desktop window drawn at the UI scale; the framework's dialog fills it.
class ScaledFileChooser::Window : public juce::Component,
                                  public DialogHostMark
{
public:
    explicit Window(const juce::String& title) : juce::Component(title) {}

    // The UI scale multiplies the desktop's global scale rather than replacing it. It is the value
    // read by the last place(), so a later change of UI scale shows at the next launch.
    float getDesktopScaleFactor() const override
    {
        return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    }

    // place() sets the bounds before the dialog exists, so the first call may find none;
    // launchAsync fits the dialog itself.
    void resized() override
    {
        if (auto* box = dialogIn(*this))
            box->setBounds(getLocalBounds());
    }

    // Ending the modal state with 0 is a cancel: the window then closes by the same callback as
    // any other ending.
    void userTriedToCloseWindow() override
    {
        if (auto* box = dialogIn(*this))
            box->exitModalState(0);
    }

    // At the UI scale, as large as the framework's dialog (600 x 500) where the screen's usable
    // area holds it with a title bar above, else as large as that area, centred in it.
    void place()
    {
        setOpaque(true);
        scale = getUiScaleFactor();
        // The screen under the mouse comes first, then the primary one, then a fixed area when
        // neither is known.
        auto display = windowDisplayForPoint(juce::Desktop::getMousePosition());
        if (!display)
            display = primaryWindowDisplay();
        const auto area = display ? display->userArea : juce::Rectangle<int>(0, 0, 1600, 1000);
        // From here on sizes are in the window's scaled units. A 1920 x 1040 area at scale 2
        // leaves 948 x 494 at (6, 20), so the window becomes 600 x 494 at (180, 20).
        const auto room = area.reduced(12).withTrimmedTop(28).toFloat() / scale;
        const auto size = juce::Rectangle<float>(std::min(600.0f, room.getWidth()), std::min(500.0f, room.getHeight()));
        // Rounded inwards, so that whole-number bounds cannot reach past the fractional room.
        const auto inside = juce::Rectangle<int>::leftTopRightBottom(
            (int) std::ceil(room.getX()), (int) std::ceil(room.getY()), (int) std::floor(room.getRight()),
            (int) std::floor(room.getBottom()));
        setBounds(size.withCentre(room.getCentre()).toNearestInt().constrainedWithin(inside));
    }

    float scale = 1.0f;
};

ScaledFileChooser::ScaledFileChooser(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                     bool useNativeDialog)
{
    // With the platform's dialog no window is made, and the chooser below gets a null parent.
    if (!(useNativeDialog && juce::FileChooser::isPlatformDialogAvailable()))
        window = std::make_unique<Window>(title);
    chooser = std::make_unique<juce::FileChooser>(title, start, patterns, useNativeDialog, false, window.get());
}

ScaledFileChooser::~ScaledFileChooser()
{
    chooser.reset();  // its dialog leaves the window first
    window.reset();
}

// Null with the platform's dialog, before a launch, and again once the dialog has ended, though
// the window object lives on.
juce::Component* ScaledFileChooser::getWindow() const noexcept
{
    return window != nullptr && window->isOnDesktop() ? window.get() : nullptr;
}

void ScaledFileChooser::launchAsync(int flags, std::function<void(const juce::FileChooser&)> callback,
                                    juce::FilePreviewComponent* preview)
{
    auto* shown = window.get();
    if (shown != nullptr)
    {
        shown->place();
        // Matches other windows that are always on top, which would otherwise cover the dialog.
        // Asked before the first addToDesktop, so the window does not count itself.
        shown->setAlwaysOnTop(anyWindowAlwaysOnTop());
        shown->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton
                            | juce::ComponentPeer::windowIsResizable | juce::ComponentPeer::windowAppearsOnTaskbar);
        shown->setVisible(true);
    }
    // The callback holds a safe pointer because the window may be gone by the time it runs.
    const juce::Component::SafePointer<Window> safe(shown);
    chooser->launchAsync(flags,
                         [safe, callback = std::move(callback)](const juce::FileChooser& fc)
                         {
                             if (safe != nullptr)
                                 safe->removeFromDesktop();
                             // Runs last, since it may delete this chooser and the window with it.
                             if (callback)
                                 callback(fc);
                         },
                         preview);
    // Only now does the dialog exist as a child. It is not resizable itself, because the outer
    // window has the border and passes its size on.
    if (shown != nullptr)
        if (auto* box = dialogIn(*shown))
        {
            box->setResizable(false, false);
            box->setBounds(shown->getLocalBounds());
            shown->toFront(true);
            box->grabKeyboardFocus();
        }
}

// Only the test is trimmed: a string with any visible character comes back as given, outer spaces
// included.
juce::String chooserPatterns(const juce::String& patterns)
{
    return patterns.trim().isEmpty() ? juce::String("*") : patterns;
}

FileChooserSpec importMidiChooserSpec(const juce::File& start)
{
    return { "Import MIDI / MPE File", start, kMidiPatterns };
}

FileChooserSpec mergeMidiChooserSpec(const juce::File& start)
{
    return { "Merge MIDI / MPE File", start, kMidiPatterns };
}

std::unique_ptr<ScaledFileChooser> makeFileChooser(const juce::String& title, const juce::File& start,
                                                   const juce::String& patterns)
{
    return makeFromSpec({ title, start, chooserPatterns(patterns) });
}

std::unique_ptr<ScaledFileChooser> makeImportMidiChooser(const juce::File& start)
{
    return makeFromSpec(importMidiChooserSpec(start));
}

std::unique_ptr<ScaledFileChooser> makeMergeMidiChooser(const juce::File& start)
{
    return makeFromSpec(mergeMidiChooserSpec(start));
}

}  // namespace tq
