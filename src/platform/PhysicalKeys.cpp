/*
 * Tells whether a key is down by reducing a key code to an X11 key symbol, turning that into a
 * keycode and testing its bit in the keymap X reports. The fake stores the same symbols, so both
 * treat the same codes as one key. One static pointer decides whether callers get an installed
 * object or the X11 one.
 */
#include "platform/PhysicalKeys.h"

#include "platform/X11Library.h"

namespace tq::platform
{
namespace
{

// The framework's flag on key codes that are not characters.
constexpr int kExtendedKeyFlag = 0x10000000;

// XQueryKeymap on the platform layer's own connection; without X every key is up.
class X11Keymap : public PhysicalKeys
{
public:
    bool isKeyDown (int keyCode) const override
    {
        auto& x = x11::Library::get();
        const auto sym = keySymbolForKeyCode (keyCode);
        if (! x.ok() || x.keysymToKeycode == nullptr || x.queryKeymap == nullptr || sym == 0)
            return false;
        const auto code = x.keysymToKeycode (x.display, static_cast<KeySym> (sym));
        if (code == 0)
            return false;
        char keys[32] = {};
        x.queryKeymap (x.display, keys);
        // One bit per keycode, eight to a byte: keycode 38 is bit 6 of keys[4].
        return (keys[code >> 3] & (1 << (code & 7))) != 0;
    }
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
    // Tested before the range check, which would turn these large codes into 0: 0x10000051 gives
    // 0xff51.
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

// Only the address is kept, so `keys` must outlive this object, and nested ones must end in
// reverse order.
ScopedPhysicalKeys::ScopedPhysicalKeys (PhysicalKeys& keys) : previous (current()) { current() = &keys; }
ScopedPhysicalKeys::~ScopedPhysicalKeys() { current() = previous; }

} // namespace tq::platform
