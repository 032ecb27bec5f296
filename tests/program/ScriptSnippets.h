#pragma once
// Script snippets run black-box: each runs under pcall inside one run of the
// game program, and what it printed and returned (or the error it raised) is
// compared. Error texts keep their line breaks as "|".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

struct Snippet
{
    const char* code;
    const char* expected;  // printed lines, then "ok: results" or "error: message", joined by " / "
};

// Runs the snippets in one run of the game program and expects each to give
// its text; "{dir}" in an expected text stands for the working folder. The
// graphics driver's start-up lines are left out.
void ExpectSnippets(const std::vector<Snippet>& snippets);
// The same with more files in the working folder (path -> contents), whose whole
// path is then lower case: entity scripts are found through their real path.
void ExpectSnippets(const std::vector<Snippet>& snippets, const std::map<std::string, std::string>& files);
