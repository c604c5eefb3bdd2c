// JUCE's dsp module in one translation unit, with dsp::FFT on the system's FFTW. The framework
// opens the library for each transform and closes it with the transform; this unit holds it open
// for the process's life, so FFTW's planner state is not lost with the last transform (and its
// memory with it), and later transforms reuse it.

#define JUCE_DSP_USE_SHARED_FFTW 1
#include <juce_dsp/juce_dsp.cpp>

#include <dlfcn.h>

namespace
{

[[maybe_unused]] void* const fftwForProcess = dlopen ("libfftw3f.so", RTLD_LAZY | RTLD_NODELETE);

} // namespace
