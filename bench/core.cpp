// Object lifetime and string splitting.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Object.h"
#include "core/String.h"

namespace {
void ObjectCreateAndRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The pointer escapes through DoNotOptimize, so the compiler cannot drop the allocation
        // and its matching release.
        Object* object = new Object;
        benchmark::DoNotOptimize(object);
        object->Release();
    }
    state.counters["sizeof(Object)"] = sizeof(Object);
}
BENCHMARK(ObjectCreateAndRelease);

void ObjectAddRefRelease(benchmark::State& state)
{
    // The creating reference is held across the loop, so each Release inside only undoes its
    // AddRef and the object survives until the last Release.
    Object* object = new Object;
    for (auto _ : state)
    {
        object->AddRef();
        benchmark::DoNotOptimize(object->Release());
    }
    object->Release();
}
BENCHMARK(ObjectAddRefRelease);

// About 1 MB of comma-separated words.
const std::string& SplitText()
{
    static std::string text = [] {
        // The pattern is 32 bytes, so 32,768 repeats give exactly 1,048,576 bytes and, at five
        // pieces each, 163,840 pieces.
        std::string t;
        while (t.size() < (1 << 20)) t += "alpha,beta,,gamma,delta_epsilon,";
        return t;
    }();
    return text;
}

void StringSplit(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(String::Split(SplitText(), ","));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SplitText().size()));
}
BENCHMARK(StringSplit);

// The loop a programmer would write by hand with std::string.
void PlainSplit(benchmark::State& state)
{
    const std::string& text = SplitText();
    for (auto _ : state)
    {
        std::vector<std::string> pieces;
        size_t start = 0;
        // Adjacent commas give an empty piece: after "beta," start is 11, the next comma is also
        // at 11, and substr takes length 0.
        for (size_t found; (found = text.find(',', start)) != std::string::npos; start = found + 1)
            pieces.push_back(text.substr(start, found - start));
        // The text ends in a comma, so start equals its size here and no trailing empty piece is
        // added.
        if (start < text.size()) pieces.push_back(text.substr(start));
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PlainSplit);
}
