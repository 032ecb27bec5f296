#pragma once
#include <string>

// What a window's context tells the layers above it. The store integration
// sits above graphics: the program fills this table (app/Defaults.cpp), and
// an empty entry is skipped.
struct ContextHooks
{
    // At the start of every buffer swap (Context::Sync): the store polls its controllers.
    void (*beforesync)() = nullptr;
    // A screenshot file was written whole, before its "Saved" line: the store
    // adds it to the user's screenshots.
    bool (*screenshotwritten)(const std::string& file, int width, int height) = nullptr;

    // The table in force.
    static ContextHooks current;
};
