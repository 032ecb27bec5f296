#pragma once

// Notes the Lua stack size when made and puts the stack back to it when it
// goes, on every path out of the scope: early returns and thrown engine errors
// included. What sits below the noted size is never touched.
class ScriptStackGuard
{
public:
    // Makes the Lua state when there is none, as every stack operation does.
    ScriptStackGuard();
    ~ScriptStackGuard() { Restore(); }
    ScriptStackGuard(const ScriptStackGuard&) = delete;
    ScriptStackGuard& operator=(const ScriptStackGuard&) = delete;

    // Drops whatever was pushed since the guard was made, now rather than at the end of the scope.
    void Restore();
    // From now on a restore keeps the value then on the top, moved down to
    // just above the noted size: the scope leaves exactly that one value behind.
    void KeepTop() { keeptop = true; }

private:
    int size;
    bool keeptop = false;
};
