// Costs of the equation language: evaluating compiled equations sample by sample, one sample
// that runs out of its visit budget, and sampling an example into glide notes.

#include "tools/equation/EquationNotes.h"
#include "tools/equation/EquationProgram.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int kSamples = 100000;

const tq::EquationExample& example(const std::string& name)
{
    for (const auto& e : tq::getEquationExamples())
        if (e.name == name)
            return e;
    return tq::getEquationExamples().front();
}

// 100,000 samples of one program over x in [0, 16), the domain clause included.
void evaluateSamples(benchmark::State& state, const std::string& text)
{
    tq::EquationProgram program = tq::compileEquation(text);
    if (!program.error.empty())
    {
        state.SkipWithError(program.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kSamples; ++i)
        {
            const tq::EquationVars vars { i * (16.0 / kSamples), 1.0, 1.0, 1.0, 1.0 };
            program.visitCount = 0;
            if (program.conditionRoot >= 0 && program.evaluateNode(program.conditionRoot, vars, nullptr, 0) == 0.0)
                continue;
            sum += program.evaluateNode(program.mainRoot, vars, nullptr, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_EvaluateSine(benchmark::State& state) { evaluateSamples(state, "sin(a*x)"); }
BENCHMARK(BM_EvaluateSine)->Unit(benchmark::kMillisecond);

void BM_EvaluateJerseyClub(benchmark::State& state) { evaluateSamples(state, example("Jersey Club").text); }
BENCHMARK(BM_EvaluateJerseyClub)->Unit(benchmark::kMillisecond);

// v1 = v0 + v0, ...: every sample runs out of its visit budget.
std::string budgetExhaustingText()
{
    std::string text = "v0 = x\n";
    for (int i = 1; i < 30; ++i)
        text += "v" + std::to_string(i) + " = v" + std::to_string(i - 1) + " + v" + std::to_string(i - 1) + "\n";
    return text + "y = v29";
}

// One sample whose work doubles with every definition, cut off by the visit budget.
void BM_SampleThatExhaustsTheBudget(benchmark::State& state)
{
    tq::EquationProgram program = tq::compileEquation(budgetExhaustingText());
    for (auto _ : state)
    {
        program.visitCount = 0;
        benchmark::DoNotOptimize(program.evaluateNode(program.mainRoot, { 1.0, 1.0, 1.0, 1.0, 1.0 }, nullptr, 0));
    }
    state.counters["visits"] = program.visitCount;
}
BENCHMARK(BM_SampleThatExhaustsTheBudget)->Unit(benchmark::kMicrosecond);

// The preview of an example as the Equation dialog shows it: 16 beats of glide notes.
void BM_JerseyClubToGlideNotes(benchmark::State& state)
{
    const auto& e = example("Jersey Club");
    tq::EquationGen::Settings s;
    s.text = e.text;
    s.xFrom = e.xFrom;
    s.xTo = e.xTo;
    s.beatsOctaves = true;
    s.spanFit = false;
    s.semitonesPerY = 12.0;
    s.clipPastSpan = 60.0;
    s.lengthBeats = e.lengthBeats;
    std::size_t notes = 0;
    for (auto _ : state)
    {
        const tq::EquationNotes r = tq::equationToNotes(s, {});
        notes = r.notes.size();
        benchmark::DoNotOptimize(notes);
    }
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_JerseyClubToGlideNotes)->Unit(benchmark::kMillisecond);

// Previews at the heavy end: 16 beats of samples that each exhaust the budget, and the longest
// range of a fast glide whose every sample step is bridged by bisection.
void BM_GlideNotesAtTheLimits(benchmark::State& state)
{
    tq::EquationGen::Settings s;
    if (state.range(0) == 0)
        s.text = budgetExhaustingText();
    else
    {
        s.text = "sin(4x)";
        s.beatsOctaves = true;
        s.xFrom = s.xTo = 0.0;
        s.lengthBeats = 4096.0;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tq::equationToNotes(s, {}).notes.size());
}
BENCHMARK(BM_GlideNotesAtTheLimits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
