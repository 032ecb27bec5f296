// The script API of fonts as scripts see it: constants, loading by path and
// from a stream, text widths and heights, drawing's result, copies, a
// context's text and current font, and the errors of wrong calls. Text comes
// from DejaVu Sans.
#include "program/ScriptSnippets.h"

namespace {
#define DEJAVU "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

const std::vector<Snippet> snippets = {
    {"return Font.Pixel, Font.Smooth, Font.LCD, Font.English", "ok: 0, 1, 2, 0"},
    {"return Font.CreateNew, Asset.CreateNew", "ok: nil, 2"},

    // By path: the font and the path, cached under the path, size, style and character set.
    {"f, p = Font:Load('" DEJAVU "', 10) return tolua.type(f), p, f:GetPath(), f.CreateNew",
     "Loading font \"" DEJAVU "\" (10, 1, 0)... / ok: Font, " DEJAVU ", " DEJAVU "|10|1|0, 2"},
    {"local g = Font:Load('" DEJAVU "', 10, Font.Smooth, Font.English, 0) local same = g == f g:Release() return same",
     "ok: true"},
    {"local h = f:GetHeight() return h >= 9 and h <= 11", "ok: true"},
    {"local m = f:GetTextWidth('M') local i = f:GetTextWidth('i') return m > i, f:GetTextWidth('Mi') == m + i",
     "ok: true, true"},
    {"return f:GetTextWidth(''), f:GetTextWidth('\\128\\t'), select('#', f:GetTextWidth('abc'))", "ok: 0, 0, 2"},
    {"return f:DrawText('Hello', 10, 20), f:DrawText('again', 1, 2, 3)",
     "Loading shader \"{dir}/Shaders/Drawing/drawtext.shader\"... / ok: Hello, again"},
    {"local c = f:Copy() local r = {tolua.type(c), c:GetPath(), c.GetHeight == nil, tolua.cast(c, 'Font'):GetHeight() == f:GetHeight()} "
     "c:Release() return unpack(r)",
     "ok: Asset, , true, true"},
    {"return Font:Load('missing.ttf', 10)",
     "Loading font \"{dir}/missing.ttf\" (10, 1, 0)... / Failed to read file \"{dir}/missing.ttf\". / "
     "Error: Failed to load font \"{dir}/missing.ttf\" / ok: nil, missing.ttf"},
    {"return Font:Load('" DEJAVU "', 10, Font.Smooth, 1)",
     "Loading font \"" DEJAVU "\" (10, 1, 1)... / Error: Failed to load font. / Error: Failed to load font \"" DEJAVU
     "\" / ok: nil, " DEJAVU},

    // From a stream: the font alone, without a path or a line; nil selects this form.
    {"local s = FileSystem:ReadFile('" DEJAVU "') local g = Font:Load(s, 12) "
     "local r = {tolua.type(g), g:GetPath(), g:GetTextWidth('x') > 0, select('#', Font:Load(s, 12))} g:Release() s:Release() "
     "return unpack(r)",
     "Error: Failed to load font. / ok: Font, , true, 1"},
    {"return tostring(Font:Load(nil, 10)), select('#', Font:Load(nil, 10))", "ok: nil, 1"},

    // Errors.
    {"return Font.Load('" DEJAVU "', 10)",
     "error: snippet:1: error in function 'Load'.|     argument #1 is 'string'; 'Font' expected.|"},
    {"return Font:Load('" DEJAVU "')",
     "error: snippet:1: error in function 'Load'.|     argument #3 is '[no object]'; 'number' expected.|"},
    {"return f:GetTextWidth({})",
     "error: snippet:1: error in function 'GetTextWidth'.|     argument #2 is 'table'; 'string' expected.|"},
    {"return Font.GetHeight(nil)", "error: snippet:1: invalid 'self' in function 'GetHeight'"},
    {"return Font.DrawText(nil, 'x', 1, 2)", "error: snippet:1: invalid 'self' in function 'DrawText'"},
    {"f:Release() return 'released'", "Deleting font \"" DEJAVU "|10|1|0\" / ok: released"},
};
}

TEST(ScriptApi, FontSnippetsPrintReturnAndFailAsDocumented)
{
    ExpectSnippets(snippets);
}

namespace {
const std::vector<Snippet> contextsnippets = {
    {"w = Window:Create('text', 0, 0, 64, 48, Window.Hidden) c = Context:Create(w) return tolua.type(c)", "ok: Context"},
    // The first text without a font loads the default one, DejaVu Sans on a
    // system without Arial, and gives the text back as its only result.
    {"return c:DrawText('Hello', 1, 2), select('#', c:DrawText('x', 0, 0, 2))",
     "Loading font \"" DEJAVU "\" (10, 1, 0)... / Loading shader \"{dir}/Shaders/Drawing/drawtext.shader\"... / ok: Hello, 1"},
    {"d = c:GetFont() return tolua.type(d), d:GetPath(), d:GetRefCount()", "ok: Font, " DEJAVU "|10|1|0, 1"},
    // The driver holds a reference to the current font: the default one goes when another comes.
    {"f = Font:Load('" DEJAVU "', 14) c:SetFont(f) return c:GetFont() == f, f:GetRefCount()",
     "Loading font \"" DEJAVU "\" (14, 1, 0)... / Deleting font \"" DEJAVU "|10|1|0\" / ok: true, 2"},
    {"c:SetFont(f) f:Release() return c:GetFont():GetRefCount(), c:GetFont():GetHeight() > 0", "ok: 1, true"},
    // Statistics need a world; they leave the blend mode Alpha either way.
    {"c:SetBlendMode(Blend.Solid) return c:DrawStats(10, 10), c:GetBlendMode()", "ok: nil, 1"},
    {"world = World:Create() return c:DrawStats(10, 10.5, true), c:DrawStats(0, 0, false), c:DrawStats(0, 0)", "ok: "},

    {"return c:DrawText('x')", "error: snippet:1: error in function 'DrawText'.|     argument #3 is '[no object]'; 'number' expected.|"},
    {"return c:DrawText({}, 1, 2)", "error: snippet:1: error in function 'DrawText'.|     argument #2 is 'table'; 'string' expected.|"},
    {"return c:DrawStats(1)", "error: snippet:1: error in function 'DrawStats'.|     argument #3 is '[no object]'; 'number' expected.|"},
    {"return c:DrawStats(1, 2, 3)", "error: snippet:1: error in function 'DrawStats'.|     argument #4 is 'number'; 'boolean' expected.|"},
    {"return c:SetFont(w)", "error: snippet:1: error in function 'SetFont'.|     argument #2 is 'Window'; 'Font' expected.|"},
    {"return Context.GetFont(nil)", "error: snippet:1: invalid 'self' in function 'GetFont'"},
    {"world:Release() c:Release() w:Release() return 'released'", "ok: released"},
};
}

TEST(ScriptApi, ContextTextSnippetsPrintReturnAndFailAsDocumented)
{
    ExpectSnippets(contextsnippets);
}
