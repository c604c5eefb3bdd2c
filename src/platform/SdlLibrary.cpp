/*
 * Looks up the SDL2 entry points by name at run time and hands out one shared table of function
 * pointers. load() fills the entries the reader needs, gives up the whole table if one is missing,
 * and only then looks up the virtual-joystick ones. loadedFunctions() runs it on the first call
 * and returns the same table from then on. Nothing may be called through a table whose ok() is
 * false.
 */
#include "platform/SdlLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace tq::platform::sdl
{

// Leaves out the virtual-joystick entries, so a table can pass while those are null; code that
// uses them has to check them itself.
bool Functions::ok() const noexcept
{
    return setHint != nullptr && init != nullptr && quitSubSystem != nullptr && gameControllerEventState != nullptr
           && numJoysticks != nullptr && isGameController != nullptr && gameControllerOpen != nullptr
           && gameControllerName != nullptr && gameControllerClose != nullptr && gameControllerGetJoystick != nullptr
           && joystickInstanceID != nullptr && pollEvent != nullptr && gameControllerGetAxis != nullptr
           && gameControllerGetButton != nullptr && gameControllerGetNumTouchpads != nullptr
           && gameControllerGetTouchpadFinger != nullptr;
}

namespace
{

Functions load()
{
    Functions f;
    // Kept loaded for the life of the process: SDL keeps threads and state of its own.
    void* handle = dlopen ("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return f;
    // decay_t strips the reference from decltype (fn), so each symbol is cast to the pointer type
    // its member declares. A name the library lacks gives null.
    const auto get = [handle] (auto& fn, const char* name) { fn = reinterpret_cast<std::decay_t<decltype (fn)>> (dlsym (handle, name)); };
    get (f.setHint, "SDL_SetHint");
    get (f.init, "SDL_Init");
    get (f.quitSubSystem, "SDL_QuitSubSystem");
    get (f.gameControllerEventState, "SDL_GameControllerEventState");
    get (f.numJoysticks, "SDL_NumJoysticks");
    get (f.isGameController, "SDL_IsGameController");
    get (f.gameControllerOpen, "SDL_GameControllerOpen");
    get (f.gameControllerName, "SDL_GameControllerName");
    get (f.gameControllerClose, "SDL_GameControllerClose");
    get (f.gameControllerGetJoystick, "SDL_GameControllerGetJoystick");
    get (f.joystickInstanceID, "SDL_JoystickInstanceID");
    get (f.pollEvent, "SDL_PollEvent");
    get (f.gameControllerGetAxis, "SDL_GameControllerGetAxis");
    get (f.gameControllerGetButton, "SDL_GameControllerGetButton");
    get (f.gameControllerGetNumTouchpads, "SDL_GameControllerGetNumTouchpads");
    get (f.gameControllerGetTouchpadFinger, "SDL_GameControllerGetTouchpadFinger");
    // One missing call discards those already found, so the required entries are either all set or
    // all null.
    if (! f.ok())
        return {};
    get (f.joystickAttachVirtualEx, "SDL_JoystickAttachVirtualEx");
    get (f.joystickDetachVirtual, "SDL_JoystickDetachVirtual");
    get (f.joystickSetVirtualAxis, "SDL_JoystickSetVirtualAxis");
    get (f.joystickSetVirtualButton, "SDL_JoystickSetVirtualButton");
    get (f.joystickOpen, "SDL_JoystickOpen");
    get (f.joystickClose, "SDL_JoystickClose");
    return f;
}

} // namespace

const Functions& loadedFunctions()
{
    // Initialised once, also when threads race to the first call. A failed load is kept too: it is
    // not tried again in this process.
    static const Functions functions = load();
    return functions;
}

} // namespace tq::platform::sdl
