#pragma once

// The SDL2 calls the game-controller reader uses, loaded at run time from libSDL2-2.0.so.0 so
// that a program or plug-in still loads where SDL is missing. The table is a plain value: a
// reader keeps its own copy, and tests replace single entries in it.

#include <SDL2/SDL.h>

namespace tq::platform::sdl
{

struct Functions
{
    SDL_bool (*setHint) (const char*, const char*) = nullptr;
    int (*init) (Uint32) = nullptr;
    void (*quitSubSystem) (Uint32) = nullptr;
    int (*gameControllerEventState) (int) = nullptr;
    int (*numJoysticks)() = nullptr;
    SDL_bool (*isGameController) (int) = nullptr;
    SDL_GameController* (*gameControllerOpen) (int) = nullptr;
    const char* (*gameControllerName) (SDL_GameController*) = nullptr;
    void (*gameControllerClose) (SDL_GameController*) = nullptr;
    SDL_Joystick* (*gameControllerGetJoystick) (SDL_GameController*) = nullptr;
    SDL_JoystickID (*joystickInstanceID) (SDL_Joystick*) = nullptr;
    int (*pollEvent) (SDL_Event*) = nullptr;
    Sint16 (*gameControllerGetAxis) (SDL_GameController*, SDL_GameControllerAxis) = nullptr;
    Uint8 (*gameControllerGetButton) (SDL_GameController*, SDL_GameControllerButton) = nullptr;
    int (*gameControllerGetNumTouchpads) (SDL_GameController*) = nullptr;
    int (*gameControllerGetTouchpadFinger) (SDL_GameController*, int, int, Uint8*, float*, float*, float*) = nullptr;

    // Optional: virtual joysticks (SDL 2.24 and later), for checking a reader without hardware.
    int (*joystickAttachVirtualEx) (const SDL_VirtualJoystickDesc*) = nullptr;
    int (*joystickDetachVirtual) (int) = nullptr;
    int (*joystickSetVirtualAxis) (SDL_Joystick*, int, Sint16) = nullptr;
    int (*joystickSetVirtualButton) (SDL_Joystick*, int, Uint8) = nullptr;
    SDL_Joystick* (*joystickOpen) (int) = nullptr;
    void (*joystickClose) (SDL_Joystick*) = nullptr;

    // Every call the reader needs is there.
    bool ok() const noexcept;
};

// The table of the process's libSDL2, loaded on first use and never unloaded; every entry null
// when the library or one of the calls the reader needs is missing.
const Functions& loadedFunctions();

} // namespace tq::platform::sdl
