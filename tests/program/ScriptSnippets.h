#pragma once
// Script snippets run black-box: each runs under pcall inside one run of the
// game program, and what it printed and returned (or the error it raised) is
// compared. Error texts keep their line breaks as "|".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct Snippet
{
    const char* code;
    const char* expected;  // printed lines, then "ok: results" or "error: message", joined by " / "
};

class GameFolder;

// Runs the snippets in one run of the game program and expects each to give
// its text (the graphics driver's start lines are left out); "{dir}" in an expected text stands for the working folder.
void ExpectSnippets(const std::vector<Snippet>& snippets);
// The same in a game folder the test has prepared (its Scripts/App.lua is replaced).
void ExpectSnippets(const GameFolder& game, const std::vector<Snippet>& snippets);
