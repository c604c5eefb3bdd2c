#include "platform/PhysicalKeys.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace tq::platform
{
namespace
{

// The framework's flag on key codes that are not characters.
constexpr int kExtendedKeyFlag = 0x10000000;

// XQueryKeymap on a connection of our own, loaded at run time; without X every key is up.
class X11Keymap : public PhysicalKeys
{
public:
    X11Keymap()
    {
        if (! library.open ("libX11.so.6") || std::getenv ("DISPLAY") == nullptr)
            return;
        auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (library.getFunction ("XOpenDisplay"));
        queryKeymap = reinterpret_cast<decltype (queryKeymap)> (library.getFunction ("XQueryKeymap"));
        keysymToKeycode = reinterpret_cast<decltype (keysymToKeycode)> (library.getFunction ("XKeysymToKeycode"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (library.getFunction ("XCloseDisplay"));
        if (openDisplay != nullptr && queryKeymap != nullptr && keysymToKeycode != nullptr && closeDisplay != nullptr)
            display = openDisplay (nullptr);
    }

    ~X11Keymap() override
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isKeyDown (int keyCode) const override
    {
        const auto sym = keySymbolForKeyCode (keyCode);
        if (display == nullptr || sym == 0)
            return false;
        const auto code = keysymToKeycode (display, static_cast<KeySym> (sym));
        if (code == 0)
            return false;
        char keys[32] = {};
        queryKeymap (display, keys);
        return (keys[code >> 3] & (1 << (code & 7))) != 0;
    }

private:
    juce::DynamicLibrary library;
    Display* display = nullptr;
    int (*queryKeymap) (Display*, char*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
};

PhysicalKeys*& current()
{
    static PhysicalKeys* keys = nullptr;
    return keys;
}

} // namespace

PhysicalKeys& physicalKeys()
{
    if (auto* keys = current())
        return *keys;
    static X11Keymap keymap;
    return keymap;
}

std::uint32_t keySymbolForKeyCode (int keyCode)
{
    if ((keyCode & kExtendedKeyFlag) != 0)
        return 0xff00u | static_cast<std::uint32_t> (keyCode & 0xff);
    if (keyCode <= 0 || keyCode > 0xff)
        return 0;
    // Tab, Return, Escape and Backspace arrive as control characters.
    if (keyCode == 0x09 || keyCode == 0x0d || keyCode == 0x1b || keyCode == 0x08)
        return 0xff00u | static_cast<std::uint32_t> (keyCode);
    if (keyCode >= 'A' && keyCode <= 'Z')
        return static_cast<std::uint32_t> (keyCode - 'A' + 'a');
    return static_cast<std::uint32_t> (keyCode);
}

bool FakePhysicalKeys::isKeyDown (int keyCode) const { return down.count (keySymbolForKeyCode (keyCode)) != 0; }
void FakePhysicalKeys::press (int keyCode) { down.insert (keySymbolForKeyCode (keyCode)); }
void FakePhysicalKeys::release (int keyCode) { down.erase (keySymbolForKeyCode (keyCode)); }

ScopedPhysicalKeys::ScopedPhysicalKeys (PhysicalKeys& keys) : previous (current()) { current() = &keys; }
ScopedPhysicalKeys::~ScopedPhysicalKeys() { current() = previous; }

} // namespace tq::platform
