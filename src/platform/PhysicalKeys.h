#pragma once

// Whether a key is physically held right now, asked of the window system rather than taken
// from key events (a release can happen while another window has the focus). Keys are named
// by the framework's key codes: characters (letters upper- or lower-case) or the framework's
// extended codes. Tests put a fake in with ScopedPhysicalKeys.

#include <cstdint>
#include <set>

namespace tq::platform
{

class PhysicalKeys
{
public:
    virtual ~PhysicalKeys() = default;
    virtual bool isKeyDown (int keyCode) const = 0;
};

// The keys in force: the X11 keymap, or the fake a test installed.
PhysicalKeys& physicalKeys();

// The X11 key symbol of a framework key code: characters are their Latin-1 symbols (letters
// lower-case), extended codes the 0xff00 function-key block. 0 for codes with none.
std::uint32_t keySymbolForKeyCode (int keyCode);

// A key state that holds exactly the keys a test presses.
class FakePhysicalKeys : public PhysicalKeys
{
public:
    bool isKeyDown (int keyCode) const override;
    void press (int keyCode);
    void release (int keyCode);
    void releaseAll() { down.clear(); }

private:
    std::set<std::uint32_t> down;  // key symbols, so 'a' and 'A' are one key
};

// Replaces the key state for its lifetime.
class ScopedPhysicalKeys
{
public:
    explicit ScopedPhysicalKeys (PhysicalKeys& keys);
    ~ScopedPhysicalKeys();
    ScopedPhysicalKeys (const ScopedPhysicalKeys&) = delete;
    ScopedPhysicalKeys& operator= (const ScopedPhysicalKeys&) = delete;

private:
    PhysicalKeys* previous;
};

} // namespace tq::platform
