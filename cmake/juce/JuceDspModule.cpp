// JUCE's dsp module in one translation unit, with one more dsp::FFT engine: the system's
// single-precision FFTW (libfftw3f.so.3 of libfftw3-single3), loaded at run time and ahead of the
// framework's own transform, which stays the fall-back when the library is missing.
//
// The framework's shared-FFTW engine is not used: it plans its in-place real transform with
// buffering, and FFTW then allocates on every transform (one allocation per analysed voice
// frame), and it reopens and closes the library with every transform object, which loses
// FFTW's planner state (and its memory) whenever the last one goes. Plans here are made without
// buffering, in the placement they are run in, and the library stays loaded for the process.

#include <juce_dsp/juce_dsp.cpp>

#include <dlfcn.h>

#include <mutex>

namespace juce::dsp
{

struct SystemFftw  : public FFT::Instance
{
    static constexpr int priority = 3;  // above the framework's fall-back

    using Plan = void*;
    enum : unsigned { unaligned = 1u << 1, estimate = 1u << 6, noBuffering = 1u << 11 };

    struct Library
    {
        Plan (*planDft) (int, Complex<float>*, Complex<float>*, int, unsigned) = nullptr;
        Plan (*planR2c) (int, float*, Complex<float>*, unsigned) = nullptr;
        Plan (*planC2r) (int, Complex<float>*, float*, unsigned) = nullptr;
        void (*destroy) (Plan) = nullptr;
        void (*executeDft) (Plan, Complex<float>*, Complex<float>*) = nullptr;
        void (*executeR2c) (Plan, float*, Complex<float>*) = nullptr;
        void (*executeC2r) (Plan, Complex<float>*, float*) = nullptr;
        bool loaded = false;

        Library()
        {
            // The run-time package's versioned name first, the development link second.
            void* handle = dlopen ("libfftw3f.so.3", RTLD_NOW | RTLD_NODELETE);
            if (handle == nullptr)
                handle = dlopen ("libfftw3f.so", RTLD_NOW | RTLD_NODELETE);
            if (handle == nullptr)
                return;
            const auto get = [handle] (auto& fn, const char* name)
            {
                fn = reinterpret_cast<std::remove_reference_t<decltype (fn)>> (dlsym (handle, name));
                return fn != nullptr;
            };
            loaded = get (planDft, "fftwf_plan_dft_1d") && get (planR2c, "fftwf_plan_dft_r2c_1d")
                  && get (planC2r, "fftwf_plan_dft_c2r_1d") && get (destroy, "fftwf_destroy_plan")
                  && get (executeDft, "fftwf_execute_dft") && get (executeR2c, "fftwf_execute_dft_r2c")
                  && get (executeC2r, "fftwf_execute_dft_c2r");
        }

        static const Library& get()
        {
            static const Library library;
            return library;
        }
    };

    // FFTW's planner is not thread-safe.
    static std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }

    static SystemFftw* create (int order)
    {
        const auto& lib = Library::get();
        if (! lib.loaded || order < 1)
            return nullptr;
        std::unique_ptr<SystemFftw> fft (new SystemFftw (lib, order));
        return fft->complete() ? fft.release() : nullptr;
    }

    SystemFftw (const Library& l, int order) : lib (l), size (1 << order)
    {
        const std::lock_guard<std::mutex> hold (plannerLock());
        HeapBlock<Complex<float>> a ((size_t) size), b ((size_t) size);
        const unsigned flags = unaligned | estimate | noBuffering;
        forwardInPlace = lib.planDft (size, a, a, -1, flags);
        inverseInPlace = lib.planDft (size, a, a, +1, flags);
        forwardApart = lib.planDft (size, a, b, -1, flags);
        inverseApart = lib.planDft (size, a, b, +1, flags);
        realForward = lib.planR2c (size, reinterpret_cast<float*> (a.get()), a, flags);
        realInverse = lib.planC2r (size, a, reinterpret_cast<float*> (a.get()), flags);
    }

    ~SystemFftw() override
    {
        const std::lock_guard<std::mutex> hold (plannerLock());
        for (auto* p : { forwardInPlace, inverseInPlace, forwardApart, inverseApart, realForward, realInverse })
            if (p != nullptr)
                lib.destroy (p);
    }

    bool complete() const noexcept
    {
        return forwardInPlace != nullptr && inverseInPlace != nullptr && forwardApart != nullptr
            && inverseApart != nullptr && realForward != nullptr && realInverse != nullptr;
    }

    void perform (const Complex<float>* input, Complex<float>* output, bool inverse) const noexcept override
    {
        auto* in = const_cast<Complex<float>*> (input);
        const bool inPlace = in == output;
        lib.executeDft (inverse ? (inPlace ? inverseInPlace : inverseApart) : (inPlace ? forwardInPlace : forwardApart), in, output);
        if (inverse)
            FloatVectorOperations::multiply (reinterpret_cast<float*> (output), 1.0f / (float) size, size * 2);
    }

    void performRealOnlyForwardTransform (float* data, bool ignoreNegativeFreqs) const noexcept override
    {
        auto* out = reinterpret_cast<Complex<float>*> (data);
        lib.executeR2c (realForward, data, out);
        if (! ignoreNegativeFreqs)
            for (int i = size / 2 + 1; i < size; ++i)
                out[i] = std::conj (out[size - i]);
    }

    void performRealOnlyInverseTransform (float* data) const noexcept override
    {
        lib.executeC2r (realInverse, reinterpret_cast<Complex<float>*> (data), data);
        FloatVectorOperations::multiply (data, 1.0f / (float) size, size);
    }

    const Library& lib;
    const int size;
    Plan forwardInPlace = nullptr, inverseInPlace = nullptr, forwardApart = nullptr, inverseApart = nullptr;
    Plan realForward = nullptr, realInverse = nullptr;
};

FFT::EngineImpl<SystemFftw> systemFftwEngine;

} // namespace juce::dsp

#include "../../src/analysis/AlignedRealFft.h"

#include <cstdlib>

namespace tq
{

// Plans for the buffer they run in, which is aligned: the library's vector codelets apply.
struct AlignedRealFft::Plans
{
    using Fftw = juce::dsp::SystemFftw;
    const Fftw::Library& lib = Fftw::Library::get();
    int size = 0;
    float* buffer = nullptr;
    Fftw::Plan forward = nullptr, inverse = nullptr;
};

AlignedRealFft::AlignedRealFft (int size) : plans (new Plans())
{
    auto& p = *plans;
    p.size = size;
    p.buffer = static_cast<float*> (std::aligned_alloc (64, sizeof (float) * static_cast<size_t> ((size + 2 + 15) / 16 * 16)));
    if (! p.lib.loaded || size < 2 || p.buffer == nullptr)
        return;
    const std::lock_guard<std::mutex> hold (Plans::Fftw::plannerLock());
    const unsigned flags = Plans::Fftw::estimate | Plans::Fftw::noBuffering;
    auto* bins = reinterpret_cast<juce::dsp::Complex<float>*> (p.buffer);
    p.forward = p.lib.planR2c (size, p.buffer, bins, flags);
    p.inverse = p.lib.planC2r (size, bins, p.buffer, flags);
}

AlignedRealFft::~AlignedRealFft()
{
    auto& p = *plans;
    {
        const std::lock_guard<std::mutex> hold (Plans::Fftw::plannerLock());
        for (auto* plan : { p.forward, p.inverse })
            if (plan != nullptr)
                p.lib.destroy (plan);
    }
    std::free (p.buffer);
    delete plans;
}

bool AlignedRealFft::valid() const noexcept { return plans->forward != nullptr && plans->inverse != nullptr; }

float* AlignedRealFft::data() noexcept { return plans->buffer; }

void AlignedRealFft::forward() noexcept
{
    plans->lib.executeR2c (plans->forward, plans->buffer, reinterpret_cast<juce::dsp::Complex<float>*> (plans->buffer));
}

void AlignedRealFft::inverse() noexcept
{
    plans->lib.executeC2r (plans->inverse, reinterpret_cast<juce::dsp::Complex<float>*> (plans->buffer), plans->buffer);
    juce::FloatVectorOperations::multiply (plans->buffer, 1.0f / static_cast<float> (plans->size), plans->size);
}

} // namespace tq
