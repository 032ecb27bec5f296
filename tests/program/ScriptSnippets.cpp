/*
 * Joins Lua snippets into one script, runs the game program on it once, and splits the output back
 * into one text per snippet. The script ends each snippet's output with a "#index" line, and the
 * C++ side collects lines until it meets one, so a snippet's own lines must not begin with "#".
 * All snippets share one Lua state, so a global set by one is there for the later ones.
 */
#include "program/ScriptSnippets.h"

#include <map>
#include <string>

#include "core/String.h"
#include "program/GameFolder.h"

namespace {
std::string Escape(const std::string& code)
{
    // Only quotes and backslashes are escaped, so the two characters \n in a snippet reach
    // loadstring unchanged, but a raw line break would end the Lua string early.
    std::string text = "\"";
    for (char c : code)
    {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}

// Runs every snippet under pcall and prints "#index result" after whatever it printed itself.
std::string RunnerScript(const std::vector<Snippet>& snippets)
{
    std::string script = "local snippets = {\n";
    for (const Snippet& snippet : snippets) script += "  " + Escape(snippet.code) + ",\n";
    // table.maxn counts past nil results where # might stop: {true, nil, "x"} becomes "ok: nil,
    // x". The assert runs before pcall, so each snippet must at least parse.
    script += "}\n"
              "for index, code in ipairs(snippets) do\n"
              "  local results = { pcall(assert(loadstring(code, '=snippet'))) }\n"
              "  local parts = {}\n"
              "  for i = 2, table.maxn(results) do parts[#parts + 1] = tostring(results[i]) end\n"
              "  local text = (results[1] and 'ok: ' or 'error: ') .. table.concat(parts, ', ')\n"
              "  System:Print('#' .. index .. ' ' .. string.gsub(text, '\\n', '|'))\n"
              "end\n"
              "function App:Loop() end\n";
    return script;
}
}

void ExpectSnippets(const std::vector<Snippet>& snippets)
{
    ExpectSnippets(snippets, {});
}

void ExpectSnippets(const std::vector<Snippet>& snippets, const std::map<std::string, std::string>& files)
{
    GameFolder game(RunnerScript(snippets), files.empty() ? TempDir::MixedCase : TempDir::LowerCase);
    for (const auto& [path, contents] : files) game.Folder().Write(path, contents);
    ProgramRun run = game.Run();
    ASSERT_EQ(0, run.exitcode) << run.output;

    std::map<int, std::string> seen;
    std::string printed;
    // The graphics driver's start-up lines (whichever snippet starts it) name this machine's adapter.
    for (const std::string& line : game.ScriptLines(run))
    {
        if (line.size() > 1 && line[0] == '#')
        {
            size_t blank = line.find(' ');
            // For "#3 ok: 1" the blank is at 2, giving key 3 and text "ok: 1", with the lines
            // printed before it in front.
            seen[std::stoi(line.substr(1, blank - 1))] = printed + line.substr(blank + 1);
            printed.clear();
        }
        else
        {
            printed += line + " / ";
        }
    }
    int index = 1;
    for (const Snippet& snippet : snippets)
    {
        // Indices start at 1 as in ipairs. A snippet that never reported compares as empty text.
        EXPECT_EQ(String::Replace(snippet.expected, "{dir}", game.Path()), seen[index]) << snippet.code;
        ++index;
    }
}
