#pragma once

// State that holds for exactly the lifetime of a scope, however the scope ends
// (a return, an engine error thrown through it).

// Raises a flag, and lowers it again at the end of the scope.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag) : flag(flag) { flag = true; }
    ~ScopedFlag() { flag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag;
};

// Counts one more for the scope: nested scopes count up, each ending counts down.
class ScopedCount
{
public:
    explicit ScopedCount(int& count) : count(count) { ++count; }
    ~ScopedCount() { --count; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& count;
};
