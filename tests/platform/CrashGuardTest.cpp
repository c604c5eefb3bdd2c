// The crash guard: a fault inside a guarded call returns to the caller; other faults and
// faults outside a guarded region keep their usual effect.

#include "platform/CrashGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdint>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace tq::platform;

void* noAccessPage()
{
    // The static keeps one page for the whole run, so a test can ask for the address again and
    // compare it with the reported one. No access is allowed, so a write to it raises SIGSEGV.
    static void* const page = mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return page;
}

[[gnu::noinline]] void writeToNoAccessPage()
{
    *static_cast<volatile int*> (noAccessPage()) = 1;
}

[[gnu::noinline]] void illegalInstruction()
{
    __builtin_trap();
}

// Runs fn in a forked child; the child's wait status.
template <typename Fn>
int inChild (Fn fn)
{
    // The child starts with a copy of the calling thread, including its guard state. If fn
    // returns, the child leaves with status 0 through _exit, without running the test program's
    // exit handlers.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The child's fault report is expected; keep it out of the test output.
        const int devNull = ::open ("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2 (devNull, 2);
        fn();
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return status;
}

bool endedAbnormally (int status)
{
    // Either ending counts, because a fault may be turned into an exit code, for example by a
    // sanitizer's handler.
    return WIFSIGNALED (status) || (WIFEXITED (status) && WEXITSTATUS (status) != 0);
}

TEST (CrashGuard, NormalCallReturnsTrue)
{
    int calls = 0;
    FaultInfo fault;
    // A stale value is put in first, to show that a call without a fault clears it.
    fault.signal = 99;
    EXPECT_TRUE (runGuarded ([&] { ++calls; }, FaultKinds::accessViolations, &fault));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (fault.signal, 0);
}

TEST (CrashGuard, MemoryFaultReturnsFalseWithItsAddresses)
{
    FaultInfo fault;
    bool after = false;
    EXPECT_FALSE (runGuarded ([&] {
        // The call is abandoned at the write, so the line after it never runs.
        writeToNoAccessPage();
        after = true;
    }, FaultKinds::accessViolations, &fault));
    EXPECT_FALSE (after);
    EXPECT_EQ (fault.signal, SIGSEGV);
    EXPECT_EQ (fault.data, reinterpret_cast<std::uintptr_t> (noAccessPage()));
    ModuleOfAddress module;
    ASSERT_TRUE (findModuleOfAddress (fault.instruction, module));
    EXPECT_GE (fault.instruction, module.base);

    // The guard works again afterwards, and the thread goes on normally.
    EXPECT_FALSE (runGuarded (writeToNoAccessPage, FaultKinds::accessViolations));
    EXPECT_TRUE (runGuarded ([] {}, FaultKinds::accessViolations));
}

TEST (CrashGuard, NestedRegionsReturnToTheInnermost)
{
    bool innerFaulted = false;
    bool outerGoesOn = false;
    EXPECT_TRUE (runGuarded ([&] {
        // The inner call takes the fault, so for the outer one the function returns normally and
        // its result is true.
        innerFaulted = ! runGuarded (writeToNoAccessPage, FaultKinds::accessViolations);
        outerGoesOn = true;
    }, FaultKinds::accessViolations));
    EXPECT_TRUE (innerFaulted);
    EXPECT_TRUE (outerGoesOn);
}

TEST (CrashGuard, IllegalInstructionIsCaughtOnlyWhenAsked)
{
    FaultInfo fault;
    EXPECT_FALSE (runGuarded (illegalInstruction, FaultKinds::all, &fault));
    EXPECT_EQ (fault.signal, SIGILL);

    // This runs in a child because a fault kind that was not asked for ends the process.
    const int status = inChild ([] { runGuarded (illegalInstruction, FaultKinds::accessViolations); });
    EXPECT_TRUE (endedAbnormally (status)) << status;
}

TEST (CrashGuard, FaultOutsideAGuardedRegionStillEndsTheProcess)
{
    // Installed here explicitly, so that the handlers are in place even when this test runs alone.
    installCrashGuard();
    const int status = inChild ([] { writeToNoAccessPage(); });
    EXPECT_TRUE (endedAbnormally (status)) << status;
}

TEST (CrashGuard, ExceptionPassesThroughAndLeavesTheRegion)
{
    // If the region stayed open after the throw, the next fault would jump back into a call that
    // has already ended.
    EXPECT_THROW (runGuarded ([] { throw std::runtime_error ("x"); }, FaultKinds::accessViolations), std::runtime_error);
    // The region was left: a fault now is outside any region of this thread.
    const int status = inChild ([] { writeToNoAccessPage(); });
    EXPECT_TRUE (endedAbnormally (status));
}

TEST (CrashGuard, ThreadsFaultIndependently)
{
    std::vector<std::thread> threads;
    std::vector<int> results (8, -1);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&results, i] {
            int caught = 0;
            for (int k = 0; k < 20; ++k)
                caught += runGuarded (writeToNoAccessPage, FaultKinds::accessViolations) ? 0 : 1;
            // Each thread writes only its own element, so no lock is needed. The start value of -1
            // tells a thread that never finished from one that caught nothing.
            results[i] = caught;
        });
    for (auto& t : threads)
        t.join();
    for (const int r : results)
        EXPECT_EQ (r, 20);
}

TEST (CrashGuard, ModuleOfAnAddress)
{
    ModuleOfAddress module;
    EXPECT_FALSE (findModuleOfAddress (0x10, module));
    ASSERT_TRUE (findModuleOfAddress (reinterpret_cast<std::uintptr_t> (&::getpid), module));
    EXPECT_NE (std::string (module.path).find ("libc.so"), std::string::npos) << module.path;
    EXPECT_TRUE (pinLoadedModule (module.path));
    EXPECT_FALSE (pinLoadedModule ("/no/such/library.so"));
}

} // namespace
