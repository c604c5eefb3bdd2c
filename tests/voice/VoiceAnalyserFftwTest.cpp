// The analyser's transform runs on the system's FFTW where the build asks for it: a missing
// library would fall back to the framework's slower transform without a word.

#include "voice/engine/VoiceAnalyser.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace tq
{
namespace
{

TEST(VoiceAnalyserFftw, TheTransformHoldsFftwOpen)
{
#if TQ_SHARED_FFTW
    VoiceAnalyser analyser;
    void* handle = dlopen("libfftw3f.so", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << "libfftw3f.so is not loaded (is libfftw3-dev installed?)";
    if (handle != nullptr)
        dlclose(handle);
#else
    GTEST_SKIP() << "built without the shared FFTW";
#endif
}

}  // namespace
}  // namespace tq
