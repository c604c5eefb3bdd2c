#pragma once

// Runs a call inside a guarded region: a hardware fault raised by the call (a bad memory
// access, and on request also an arithmetic fault or an illegal instruction) makes the call
// return early instead of ending the process. Used around code of hosted plug-ins.
//
// One process-wide handler for SIGSEGV, SIGBUS, SIGFPE and SIGILL is installed on first use
// (on an alternate signal stack). A fault inside a guarded region jumps back to the guard
// with siglongjmp; a signal outside every guarded region, or one the region does not catch,
// goes on to whatever handler was installed before ours (the default action when none was).
//
// After a fault the code that faulted was left halfway: its objects may hold broken state or
// locks. Callers must treat whatever faulted as unusable (never call it or delete it again).

#include <cstdint>

namespace tq::platform
{

enum class FaultKinds
{
    accessViolations,  // SIGSEGV and SIGBUS
    all                // SIGSEGV, SIGBUS, SIGFPE and SIGILL
};

struct FaultInfo
{
    int signal = 0;                  // the signal number; 0 when the call returned normally
    std::uintptr_t instruction = 0;  // address of the faulting instruction (0 when unknown)
    std::uintptr_t data = 0;         // the address that was accessed (si_addr)
};

// Installs the process-wide handler once; later calls do nothing. Thread-safe.
void installCrashGuard();

// Runs fn (context) in a guarded region on the calling thread. Returns true when it returned
// normally; false when it faulted, with the details in *fault when given. Regions nest.
// The first guarded call on a thread may set up that thread's alternate signal stack.
// An ordinary exception leaving fn passes through.
bool runGuarded (void (*fn) (void*), void* context, FaultKinds kinds, FaultInfo* fault = nullptr);

// Convenience form for a callable.
template <typename Fn>
bool runGuarded (Fn&& fn, FaultKinds kinds, FaultInfo* fault = nullptr)
{
    auto call = [&fn] { fn(); };
    using Call = decltype (call);
    return runGuarded ([] (void* c) { (*static_cast<Call*> (c))(); }, &call, kinds, fault);
}

// The module (shared object or program) that contains the address: its full path and the
// address it is loaded at. False when no loaded module contains it.
struct ModuleOfAddress
{
    char path[4096] {};
    std::uintptr_t base = 0;
};
bool findModuleOfAddress (std::uintptr_t address, ModuleOfAddress& result);

// Keeps an already loaded shared object loaded for the rest of the process (code of an object
// that faulted may still be running on threads of its own). False when it is not loaded.
bool pinLoadedModule (const char* path);

} // namespace tq::platform
