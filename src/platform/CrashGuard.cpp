#include "platform/CrashGuard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <mutex>

#include <dlfcn.h>
#include <sys/mman.h>
#include <ucontext.h>

namespace tq::platform
{

namespace
{

constexpr int guardedSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL };
constexpr int numGuardedSignals = static_cast<int> (sizeof (guardedSignals) / sizeof (guardedSignals[0]));

struct sigaction previousActions[numGuardedSignals] {};
std::once_flag installFlag;

// One guarded call on the thread's stack; regions of one thread form a chain.
struct Region
{
    sigjmp_buf* jump = nullptr;
    FaultKinds kinds = FaultKinds::accessViolations;
    Region* outer = nullptr;
    FaultInfo info;
};

// Read by the handler: initial-exec so that the handler never allocates thread storage.
thread_local Region* currentRegion __attribute__ ((tls_model ("initial-exec"))) = nullptr;

// An alternate signal stack of our own for a thread that had none, released when the
// thread ends. A thread that already has one (the sanitizers give every thread one) keeps it.
struct ThreadAltStack
{
    void* memory = nullptr;
    size_t size = 0;
    bool checked = false;

    ~ThreadAltStack()
    {
        if (memory == nullptr)
            return;
        stack_t current {};
        if (sigaltstack (nullptr, &current) == 0 && current.ss_sp == memory)
        {
            stack_t disable {};
            disable.ss_flags = SS_DISABLE;
            sigaltstack (&disable, nullptr);
        }
        munmap (memory, size);
    }
};

thread_local ThreadAltStack threadAltStack;

constexpr size_t altStackSize = 128 * 1024;

void ensureAltStack()
{
    auto& s = threadAltStack;
    if (s.checked)
        return;
    s.checked = true;

    stack_t current {};
    if (sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= 16 * 1024)
        return;

    void* memory = mmap (nullptr, altStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;

    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = altStackSize;
    if (sigaltstack (&stack, nullptr) != 0)
    {
        munmap (memory, altStackSize);
        return;
    }
    s.memory = memory;
    s.size = altStackSize;
}

bool catches (FaultKinds kinds, int signal) noexcept
{
    if (signal == SIGSEGV || signal == SIGBUS)
        return true;
    return kinds == FaultKinds::all && (signal == SIGFPE || signal == SIGILL);
}

std::uintptr_t instructionOf (void* context) noexcept
{
    if (context == nullptr)
        return 0;
    const auto* uc = static_cast<const ucontext_t*> (context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t> (uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t> (uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t> (uc->uc_mcontext.pc);
#else
    (void) uc;
    return 0;
#endif
}

const struct sigaction* previousFor (int signal) noexcept
{
    for (int i = 0; i < numGuardedSignals; ++i)
        if (guardedSignals[i] == signal)
            return &previousActions[i];
    return nullptr;
}

// Hands a signal we do not catch to the handler installed before ours.
void chain (int signal, siginfo_t* info, void* context) noexcept
{
    const bool sent = info == nullptr || info->si_code <= 0;
    if (const auto* previous = previousFor (signal))
    {
        if ((previous->sa_flags & SA_SIGINFO) != 0)
        {
            if (previous->sa_sigaction != nullptr)
            {
                previous->sa_sigaction (signal, info, context);
                return;
            }
        }
        else if (previous->sa_handler == SIG_IGN)
        {
            if (sent)
                return;
        }
        else if (previous->sa_handler != SIG_DFL && previous->sa_handler != nullptr)
        {
            previous->sa_handler (signal);
            return;
        }
    }

    // The default action: a fault repeats when the handler returns, a sent signal is sent again.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&defaultAction.sa_mask);
    sigaction (signal, &defaultAction, nullptr);
    if (sent)
        raise (signal);
}

void onSignal (int signal, siginfo_t* info, void* context)
{
    // Only faults raised by the processor (si_code > 0) are caught; a signal sent by another
    // thread or process is not a fault of the guarded call.
    auto* region = currentRegion;
    if (region != nullptr && info != nullptr && info->si_code > 0 && catches (region->kinds, signal))
    {
        region->info.signal = signal;
        region->info.data = reinterpret_cast<std::uintptr_t> (info->si_addr);
        region->info.instruction = instructionOf (context);
        siglongjmp (*region->jump, 1);
    }
    chain (signal, info, context);
}

} // namespace

void installCrashGuard()
{
    std::call_once (installFlag, [] {
        // The handler must outlive any unloading of the module it lives in (a plug-in build is
        // unloaded by its host while the handler stays installed): keep this module loaded.
        Dl_info self {};
        if (dladdr (reinterpret_cast<const void*> (&onSignal), &self) != 0 && self.dli_fname != nullptr)
            dlopen (self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);

        for (int i = 0; i < numGuardedSignals; ++i)
        {
            struct sigaction action {};
            action.sa_sigaction = onSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset (&action.sa_mask);
            sigaction (guardedSignals[i], &action, &previousActions[i]);
        }
    });
}

bool runGuarded (void (*fn) (void*), void* context, FaultKinds kinds, FaultInfo* fault)
{
    installCrashGuard();
    ensureAltStack();

    sigjmp_buf jump;
    Region region;
    region.jump = &jump;
    region.kinds = kinds;
    region.outer = currentRegion;

    if (sigsetjmp (jump, 1) == 0)
    {
        currentRegion = &region;
        try
        {
            fn (context);
        }
        catch (...)
        {
            currentRegion = region.outer;
            throw;
        }
        currentRegion = region.outer;
        if (fault != nullptr)
            *fault = {};
        return true;
    }

    currentRegion = region.outer;
    if (fault != nullptr)
        *fault = region.info;
    return false;
}

bool findModuleOfAddress (std::uintptr_t address, ModuleOfAddress& result)
{
    Dl_info info {};
    if (address == 0 || dladdr (reinterpret_cast<const void*> (address), &info) == 0 || info.dli_fname == nullptr
        || info.dli_fbase == nullptr)
        return false;
    std::snprintf (result.path, sizeof (result.path), "%s", info.dli_fname);
    result.base = reinterpret_cast<std::uintptr_t> (info.dli_fbase);
    return true;
}

bool pinLoadedModule (const char* path)
{
    // The extra reference is never dropped.
    return path != nullptr && dlopen (path, RTLD_LAZY | RTLD_NOLOAD) != nullptr;
}

} // namespace tq::platform
