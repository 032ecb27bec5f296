// The script API of textures as scripts see it: constants, creating and
// loading, sizes, clamping, and pixels crossing as strings, with the errors
// that wrong calls raise.
#include "program/ScriptSnippets.h"

namespace {
// Writes tiny.tex, a TEX file of one 2 x 2 RGBA level holding "abcdefghijklmnop".
const char* const WriteTinyTex =
    "local function i(v) return string.char(v % 256, math.floor(v / 256) % 256, 0, 0) end "
    "local f = io.open('tiny.tex', 'wb') "
    "f:write('TEX\\0', i(1), i(1), i(2), i(2), i(2), i(1), i(0), i(0), i(0), i(0), i(0), i(1), i(2), i(2), i(16), "
    "'abcdefghijklmnop') f:close()";

// The list runs from top to bottom in one Lua state: t is created as 256 x 128, used by later
// snippets and released by the last one, so a new snippet that needs it goes in between. Sizes
// halve per level and stop at 1: level 1 is 128 x 64, which at 4 bytes a pixel is 32768 bytes, and
// the height at level 8 is 1. A 64 x 32 texture with a full chain has 7 levels. CubeMap and
// Cubemap differ in the case of one letter: the first is a function, the second the constant 4.
const std::vector<Snippet> snippets = {
    // Constants.
    {"return Texture.Texture2D, Texture.Cubemap, Texture.RGBA8, Texture.RGBA, Texture.RGB, Texture.Depth, Texture.Alpha, "
     "Texture.Intensity, Texture.Intensity16, Texture.Intensity32, Texture.EditableHeightmap",
     "ok: 2, 4, 1, 1, 7, 12, 18, 19, 21, 22, 23"},
    {"return Texture.Pixel, Texture.Smooth, Texture.Diffuse, Texture.Normal, Texture.Specular, Texture.Displacement, "
     "Texture.Reflection, Texture.Emission, Texture.Lightmap, Texture.Ambient, Texture.Refraction",
     "ok: 0, 1, 0, 1, 2, 3, 4, 5, 3, 7, 8"},
    {"return type(Texture.CubeMap), Texture.Cubemap", "ok: function, 4"},

    // Creating, sizes and sampling state.
    {"t = Texture:Create(256, 128) return tolua.type(t), t:GetFormat(), t:GetWidth(), t:GetHeight(), t:CountMipmaps(), "
     "t:GetMultisampleMode(), t:GetWidth(1), t:GetHeight(8), t:GetDepth(), t:GetMipmapSize(1)",
     "ok: Texture, 1, 256, 128, 1, 0, 128, 1, 1, 32768"},
    {"return Texture:Create(0, 256), Texture:Create(256, 256, Texture.RGBA, 0, 0), Texture:Create(100, 64, 1, 2), "
     "Texture:Create(8, 8, Texture.Intensity32), Texture:CubeMap(256, 0), 'end'",
     "ok: nil, nil, nil, nil, nil, end"},
    {"local m = Texture:Create(64, 32, Texture.RGBA, 2) local r = {m:CountMipmaps(), m:GetWidth(6), m:GetHeight(5)} "
     "m:Release() return unpack(r)",
     "ok: 7, 1, 1"},
    {"t:SetClampMode(true) return t:GetClampMode(), t:GetClampMode(1), t:GetClampMode(2), t:GetClampMode(7)",
     "ok: true, false, false, false"},
    {"t:SetClampMode(nil) return t:GetClampMode(0), t:GetClampMode(1), t:GetClampMode(2)", "ok: false, false, false"},
    {"t:Bind(40) t:Bind() t:Draw(10, 20) t:SetFilter(Texture.Smooth) return t:GetFilter()", "Loading shader \"{dir}/Shaders/Drawing/drawimage.shader\"... / ok: 1"},
    {"Texture.SetAnisotropy(Texture, 4) return Texture:GetAnisotropy(), Texture:GetMaxAnisotropy() >= 1", "ok: 4, true"},

    // Pixels.
    {"local p = Texture:Create(2, 1) p:SetPixels('abcdefgh') local s = p:GetPixels(string.rep('-', 8)) p:Release() return s",
     "ok: abcdefgh"},
    {"local p = Texture:Create(2, 1) p:SetPixels('abcdefgh') local buffer = string.rep('x', 8) local s = p:GetPixels(buffer) "
     "p:Release() return buffer, string.rep('x', 8), s, #s",
     "ok: xxxxxxxx, xxxxxxxx, abcdefgh, 8"},
    {"local p = Texture:Create(1, 1, Texture.RGB) p:SetPixels(1234) local s = p:GetPixels(999) p:Release() return s",
     "ok: 123"},
    {"local c = Texture:CubeMap(2, 2) for f = 0, 5 do c:SetPixels(string.rep(string.char(65 + f), 16), 0, 0, f) end "
     "local r = {} for f = 0, 5 do r[#r + 1] = c:GetPixels(string.rep(' ', 16), 0, 0, f):sub(1, 1) end c:Release() "
     "return table.concat(r)",
     "ok: ABCDEF"},
    {"return t:SetPixels(nil), t:GetPixels(string.rep(' ', 131072)) == string.rep(' ', 131072)", "ok: nil, false"},
    {"return t:SetPixels('abc')",
     "error: snippet:1: error in function 'SetPixels'.|     argument #2 is a string of 3 bytes; 131072 bytes expected."},
    {"return t:GetPixels(nil)",
     "error: snippet:1: error in function 'GetPixels'.|     argument #2 is a string of 0 bytes; 131072 bytes expected."},
    {"return t:GetPixels(string.rep('x', 131072), 1)",
     "error: snippet:1: error in function 'GetPixels'.|     argument #3 is level 1; a level from 0 to 0 expected."},
    {"return t:SetPixels(nil, -1)",
     "error: snippet:1: error in function 'SetPixels'.|     argument #3 is level -1; a level from 0 to 0 expected."},
    {"local b = Texture:Create(2, 2, 11) local ok, e = pcall(b.GetPixels, b, string.rep('x', 16)) b:Release() return ok, e",
     "ok: false, error in function 'GetPixels'.|     the pixels of a texture of format 11 cannot be read back."},
    {"local e = Texture:Load('missing.tex', Asset.CreateNew) local ok, m = pcall(e.SetPixels, e, nil) e:Release() return ok, m",
     "Loading texture \"{dir}/missing.tex...\" / Deleting texture \"{dir}/missing.tex\" / "
     "ok: false, error in function 'SetPixels'.|     a texture of format 0 takes no pixels."},
    {"return t:GetPixels({})",
     "error: snippet:1: error in function 'GetPixels'.|     argument #2 is 'table'; 'string' expected.|"},
    {"return Texture.GetPixels(nil, '')", "error: snippet:1: invalid 'self' in function 'GetPixels'"},
    {"return Texture.SetPixels(nil, '')", "error: snippet:1: invalid 'self' in function 'SetPixels'"},

    // Loading.
    {"return Texture:Load('missing.tex')",
     "Loading texture \"{dir}/missing.tex...\" / Error: Failed to load texture \"{dir}/missing.tex\" / ok: nil, missing.tex"},
    {WriteTinyTex, "ok: "},
    {"local a, p = Texture:Load('tiny.tex') local b = Texture:Load('tiny.tex') local c = Texture:Load('tiny.tex', Asset.Unmanaged) "
     "local r = {a == b, a ~= c, p, a:GetPixels(string.rep(' ', 16))} a:Release() b:Release() c:Release() return unpack(r)",
     "Loading texture \"{dir}/tiny.tex...\" / Loading texture \"{dir}/tiny.tex...\" / Deleting texture \"{dir}/tiny.tex\" / "
     "Deleting texture \"{dir}/tiny.tex\" / ok: true, true, tiny.tex, abcdefghijklmnop"},

    // Errors of the generated wrappers.
    {"return t:SetClampMode()",
     "error: snippet:1: error in function 'SetClampMode'.|     argument #2 is '[no object]'; 'boolean' expected.|"},
    {"return t:GetMipmapSize()",
     "error: snippet:1: error in function 'GetMipmapSize'.|     argument #2 is '[no object]'; 'number' expected.|"},
    {"return Texture.Load('x.tex')",
     "error: snippet:1: error in function 'Load'.|     argument #1 is 'string'; 'Texture' expected.|"},
    {"return Texture.Create(8, 8)",
     "error: snippet:1: error in function 'Create'.|     argument #1 is 'number'; 'Texture' expected.|"},
    {"return Texture.GetWidth(nil)", "error: snippet:1: invalid 'self' in function 'GetWidth'"},
    {"t:Release() return 'released'", "ok: released"},
};
}

// Pixel strings are checked against the size of the level: for t that is 256 x 128 x 4 = 131072
// bytes, so 'abc' is refused. SetPixels accepts nil, but for GetPixels nil counts as 0 bytes and
// fails. GetPixels returns a new string and leaves its argument alone; Lua shares equal short
// strings, so writing into the argument would also change other uses of 'xxxxxxxx', which one
// snippet checks. A number is passed as its text: 1234 reaches a 1 x 1 RGB texture as four
// characters, and three come back.
TEST(ScriptApi, TextureSnippetsPrintReturnAndFailAsDocumented)
{
    // The snippet that writes tiny.tex must come before the one that loads it. In the latter a and
    // b are one shared object and the Unmanaged load makes c a second, so three loads print two
    // loading lines and three releases two deleting lines. Where an error is expected while a
    // temporary texture is alive, pcall catches it so that the texture can still be released. The
    // drawing shader's loading line belongs to the snippet that first draws t; a snippet that
    // draws earlier would take that line over.
    ExpectSnippets(snippets);
}
