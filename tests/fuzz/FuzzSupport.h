#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BankStream;

// What every fuzz target shares. A target is one file, <Reader>Fuzz.cpp,
// that defines LLVMFuzzerTestOneInput and FuzzSeeds; the sanitizer build
// (scripts/sanitize) makes a libFuzzer program of it and runs it briefly,
// starting from the seeds.

// Good inputs to start from, written by the tests' format writers
// (tests/fixtures/): fuzzing mutates them, so the reader's deep paths are
// reached at once instead of after millions of random tries.
std::vector<std::string> FuzzSeeds();

// The input as a stream over a bank of its own (the caller releases it).
BankStream* FuzzStream(const uint8_t* data, size_t size);
