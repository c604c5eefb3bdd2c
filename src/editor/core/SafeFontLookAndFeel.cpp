#include "editor/core/SafeFontLookAndFeel.h"

#include "app/FallbackTypeface.h"
#include "app/UiStyle.h"

#include <mutex>

namespace tq
{

SafeFontLookAndFeel::SafeFontLookAndFeel (Resolver standardResolution) : resolver (std::move (standardResolution)) {}

juce::Typeface::Ptr SafeFontLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto typeface = resolver ? resolver (font) : juce::LookAndFeel_V4::getTypefaceForFont (font);
    if (typeface == nullptr)
        return getSairaRegularTypeface();
    if (dynamic_cast<FallbackTypeface*> (typeface.get()) != nullptr)
        return typeface;
    // a face the system resolved keeps every glyph it has; only the drawn symbols go over it
    return new FallbackTypeface (typeface, std::nullopt, { { makeDrawnSymbolTypeface(), drawnSymbolCoverage() } });
}

juce::Font SafeFontLookAndFeel::getPopupMenuFont()
{
    auto font = juce::LookAndFeel_V4::getPopupMenuFont();
    return font.withHeight (font.getHeight() * getUiScaleFactor());
}

void SafeFontLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                     int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (isSeparator && standardMenuItemHeight <= 0)
        idealHeight = juce::roundToInt (static_cast<float> (idealHeight) * getUiScaleFactor());
}

juce::PopupMenu::Options SafeFontLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
    if (auto* window = box.getTopLevelComponent(); window != nullptr && window != &box)
        options = options.withTargetComponent (window).withTargetScreenArea (box.getScreenBounds());
    return options;
}

namespace
{

// Deleted by releaseSafeFontLookAndFeel, or else with the framework's other shut-down objects;
// either forgets it here.
class SharedSafeFont : public SafeFontLookAndFeel,
                       private juce::DeletedAtShutdown
{
public:
    ~SharedSafeFont() override;
};

std::mutex sharedLock;
SharedSafeFont* shared = nullptr;

SharedSafeFont::~SharedSafeFont()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    const std::lock_guard<std::mutex> lock (sharedLock);
    shared = nullptr;
}

} // namespace

SafeFontLookAndFeel& getSafeFontLookAndFeel()
{
    SafeFontLookAndFeel* instance = nullptr;
    {
        const std::lock_guard<std::mutex> lock (sharedLock);
        if (shared == nullptr)
        {
            juce::Desktop::getInstance();  // created first, so it outlives the shared instance
            shared = new SharedSafeFont();
        }
        instance = shared;
    }
    // The framework tells every desktop component of the change, last to first.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != instance)
        juce::LookAndFeel::setDefaultLookAndFeel (instance);
    return *instance;
}

void releaseSafeFontLookAndFeel()
{
    SharedSafeFont* instance = nullptr;
    {
        const std::lock_guard<std::mutex> lock (sharedLock);
        instance = shared;
    }
    delete instance;  // its destructor resets the default and forgets it
}

} // namespace tq
