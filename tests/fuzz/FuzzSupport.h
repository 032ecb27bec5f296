#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class BankStream;

// What every fuzz target shares. A target is one file, <Reader>Fuzz.cpp,
// that defines LLVMFuzzerTestOneInput and FuzzSeeds; the sanitizer build
// (scripts/sanitize) makes a libFuzzer program of it and runs it briefly,
// starting from the seeds.

// Good inputs to start from, written by the tests' format writers
// (tests/fixtures/) or the engine's own writer of the format: fuzzing mutates
// them, so the reader's deep paths are reached at once instead of after
// millions of random tries.
std::vector<std::string> FuzzSeeds();

// The input as a stream over a bank of its own (the caller releases it).
BankStream* FuzzStream(const uint8_t* data, size_t size);

// Writes the input to a file of this name in the program's scratch folder
// (made on first use, removed at exit) and answers the file's path.
std::string FuzzFile(const std::string& name, const uint8_t* data, size_t size);
// The scratch folder itself, for readers that want files around them.
const std::string& FuzzFolder();

// Runs a reader: an engine error it reports for damaged data (outside a
// script call Debug::Error throws) is a refusal, not a finding.
template <class Reader>
void Refusing(Reader read)
{
    try
    {
        read();
    }
    catch (const std::runtime_error&)
    {
    }
}
