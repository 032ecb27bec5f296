// The script API of surfaces, seen through a run of the game program: building
// and reading vertices, the overloads and their defaults, the whole-surface
// operations, and the errors of each member.
#include "program/ScriptSnippets.h"

// One run serves the whole list: s from the first snippet lives on, and the expected vertex
// numbers 0 to 5 count the additions made so far. A new snippet in the middle that adds a vertex
// to s shifts the numbers after it.
TEST(SurfaceScriptApi, BuildReadAndEdit)
{
    // Colours come back in steps of 1/255. Half is 127.5 steps, so 0.5 reads back as 128/255,
    // about 0.50196, or as 127/255, about 0.49804, for the alpha given to SetVertexColor.
    // SetVertexTexCoords(2, 0.125, 1) has three numbers, so the 1 is the second coordinate and not
    // a set: set 0 changes and set 1 stays 0. AddIndice returns the position of the new index, so
    // 3, 4 and 5 complete a second triangle.
    ExpectSnippets({
        // A new surface is empty; vertices count from 0 and read their defaults.
        {"s = Surface:Create() return tolua.type(s), s:CountVertices(), s:CountTriangles(), s:UpdateTangentsAndBinormals()", "ok: Surface, 0, 0, true"},
        {"return s:AddVertex(1, 2, 3), s:AddVertex(Vec3(1, 2, 3)), s:AddVertex(1, 2, 3, 0, 1, 0)", "ok: 0, 1, 2"},
        {"local p, n, t, c = s:GetVertexPosition(1), s:GetVertexNormal(0), s:GetVertexTexCoords(0), s:GetVertexColor(0)"
         " return p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.x, c.y, c.z, c.w", "ok: 1, 2, 3, 0, 0, 0, 0, 0, 1, 1, 1, 1"},
        {"local n = s:GetVertexNormal(2) return n.x, n.y, n.z", "ok: 0, 1, 0"},
        {"local i = s:AddVertex(Vec3(4, 5, 6), Vec3(0, 0, 1)) local n, c = s:GetVertexNormal(i), s:GetVertexColor(i) return i, n.z, c.w", "ok: 3, 1, 1"},
        {"local i = s:AddVertex(Vec3(0), Vec3(0), Vec2(0.5, 0.25), Vec2(1, 2), Vec4(1, 0, 0, 1)) local t, c = s:GetVertexTexCoords(i, 1), s:GetVertexColor(i) return i, t.x, t.y, c.x, c.y, c.w", "ok: 4, 1, 2, 1, 0, 1"},
        {"local i = s:AddVertex(0, 0, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0.5) local c = s:GetVertexColor(i) return i, c.x, c.w", "ok: 5, 0.50196075439453, 0.50196081399918"},

        // Setters: both texture coordinate forms write the given set, set 0 without one.
        {"s:SetVertexTexCoords(0, Vec2(0.5, 0.5), 1) s:SetVertexTexCoords(1, 0.25, 0.75, 1) s:SetVertexTexCoords(2, 0.125, 1)"
         " local a, b, c, d = s:GetVertexTexCoords(0, 1), s:GetVertexTexCoords(1, 1), s:GetVertexTexCoords(2), s:GetVertexTexCoords(2, 1)"
         " return a.x, b.y, c.x, c.y, d.x", "ok: 0.5, 0.75, 0.125, 1, 0"},
        {"s:SetVertexPosition(0, 7, 8, 9) s:SetVertexPosition(1, Vec3(-1)) local a, b = s:GetVertexPosition(0), s:GetVertexPosition(1) return a.z, b.x, b.z", "ok: 9, -1, -1"},
        {"s:SetVertexNormal(0, 1, 0, 0) s:SetVertexNormal(1, Vec3(0, 0, -1)) return s:GetVertexNormal(0).x, s:GetVertexNormal(1).z", "ok: 1, -1"},
        {"s:SetVertexColor(0, 0, 1, 0, 1) s:SetVertexColor(1, Vec4(0.5, 0.5, 0.5, 0.5)) local a, b = s:GetVertexColor(0), s:GetVertexColor(1) return a.x, a.y, b.x, b.w", "ok: 0, 1, 0.50196075439453, 0.49803921580315"},
        {"s:SetVertexTangent(0, 1, 0, 0) s:SetVertexBinormal(0, 0, 0, 1) return s:GetVertexTangent(0).x, s:GetVertexBinormal(0).z, s:GetVertexTangent(1).x", "ok: 1, 1, 0"},
        {"local b = s:GetAABB() return tolua.type(b)", "ok: AABB"},

        // Indices and triangles.
        {"return s:AddTriangle(0, 1, 2), s:AddIndice(3), s:AddIndice(4), s:AddIndice(5), s:CountTriangles()", "ok: 0, 3, 4, 5, 2"},
        {"return Surface:Create():UpdateTangentsAndBinormals(), Surface.Create(Surface):CountVertices()", "ok: true, 0"},
    });
}

// The quad q is carried from snippet to snippet and its state matters: after the two flips cancel
// out, UpdateNormals with true splits the shared corners, so 4 vertices become 6, three for each
// of the two triangles, and the later counts rest on that.
TEST(SurfaceScriptApi, WholeSurfaceOperations)
{
    // Triangle 1 is 0, 3, 2: its edges (0, 0, 1) and (1, 0, 1) have the cross product (0, 1, 0),
    // so it faces up. Adding 0 to n.x turns a negative zero into 0 for printing. In Add, vertex 2
    // of the target is q's vertex 1 moved up by 5. The pick at x 0.25, z 0.75 lies where z is
    // larger than x, which is triangle 1. Lua works out return values from left to right, so the
    // one pick object is read between picks.
    ExpectSnippets({
        // A unit quad in y = 0, wound to face up.
        {"q = Surface:Create() q:AddVertex(0, 0, 0) q:AddVertex(1, 0, 0) q:AddVertex(1, 0, 1) q:AddVertex(0, 0, 1)"
         " q:AddTriangle(0, 2, 1) q:AddTriangle(0, 3, 2) local n = q:GetTriangleNormal(1) return n.x + 0, n.y, n.z", "ok: 0, 1, 0"},
        {"q:UpdateNormals() local n = q:GetVertexNormal(3) return n.x, n.y, n.z", "ok: 0, 1, 0"},
        {"q:FlipNormals() local a, b = q:GetVertexNormal(3), q:GetTriangleNormal(0) return a.y, b.y", "ok: -1, -1"},
        {"q:FlipNormals() q:UpdateNormals(true, 0.01, 0) return q:CountVertices(), q:GetVertexNormal(5).y", "ok: 6, 1"},
        // Add: self stays as it was, the target gets the vertices after its own and the indices moved on.
        {"local t = Surface:Create() t:AddVertex(9, 9, 9) local m = Mat4() m.t = Vec4(0, 5, 0, 1) q:Add(t, m)"
         " local p = t:GetVertexPosition(2) local r = {q:CountVertices(), t:CountVertices(), t:CountTriangles(), p.x, p.y, p.z} t:Release() return unpack(r)",
         "ok: 6, 7, 2, 1, 5, 1"},
        {"q:Add(nil, Mat4()) return q:CountVertices()", "ok: 6"},
        // Picking and extraction go through the physics driver's polygon-mesh shape of the surface.
        {"local pick = PickInfo() return q:Pick(Vec3(0.25, 1, 0.75), Vec3(0.25, -1, 0.75), pick), pick.triangle, pick.position.y,"
         " q:Pick(Vec3(3, 1, 0), Vec3(3, -1, 0), pick), q:Pick(Vec3(0, 2, 0), Vec3(0, -2, 0), pick, Vec3(1), true), pick.position.y, pick.triangle",
         "ok: true, 1, 0, false, true, 1, 1"},
        {"local e = q:Extract(AABB(0.5, -1, 0.5, 0.6, 1, 0.6)) local r = {e:CountVertices(), e:CountTriangles()} e:Release()"
         " return r[1], r[2], tostring(q:Extract(AABB(5, 5, 5, 6, 6, 6)))", "ok: 6, 2, nil"},
        {"q:UpdateTangentsAndBinormals() return q:Release()", "ok: 0"},
    });
}

// Argument numbers count self as #1, so the first value after a colon call's bracket is #2. A nil
// self gets its own message, while a self of another type is reported as a wrong argument #1.
TEST(SurfaceScriptApi, ArgumentErrors)
{
    // The first snippet fails at its return, after s has been assigned, so the later ones can use
    // it. For an overloaded member the error describes a single form: three numbers for a colour
    // are measured against the Vec4 form, which is why #3 is named.
    ExpectSnippets({
        {"s = Surface:Create() s:AddVertex(0, 0, 0) return s:AddVertex(Vec3(0), Vec3(0), Vec2(0), Vec2(0), nil)",
         "error: snippet:1: error in function 'AddVertex'.|     argument #2 is 'Vec3'; 'number' expected.|"},
        {"return s:AddVertex(1, 2)", "error: snippet:1: error in function 'AddVertex'.|     argument #4 is '[no object]'; 'number' expected.|"},
        {"return s:AddVertex(1, 2, 3, nil)", "error: snippet:1: error in function 'AddVertex'.|     argument #5 is 'nil'; 'number' expected.|"},
        {"return s:SetVertexColor(0, 1, 0, 0)", "error: snippet:1: error in function 'SetVertexColor'.|     argument #3 is 'number'; 'const Vec4' expected.|"},
        {"return s:SetVertexTexCoords(0, 1)", "error: snippet:1: error in function 'SetVertexTexCoords'.|     argument #3 is 'number'; 'const Vec2' expected.|"},
        {"return s:Pick(Vec3(), Vec3(), nil)", "error: snippet:1: error in function 'Pick'.|     argument #4 is 'nil'; 'value' expected.|"},
        {"return s:Extract(nil)", "error: snippet:1: error in function 'Extract'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return s:Add(Surface:Create(), nil)", "error: snippet:1: error in function 'Add'.|     argument #3 is 'nil'; 'value' expected.|"},
        {"return Surface.CountVertices(nil)", "error: snippet:1: invalid 'self' in function 'CountVertices'"},
        {"return Surface.AddVertex(nil, 1, 2, 3)", "error: snippet:1: invalid 'self' in function 'AddVertex'"},
        {"return Surface.GetAABB(5)", "error: snippet:1: error in function 'GetAABB'.|     argument #1 is 'number'; 'Surface' expected.|"},
        {"return s:UpdateNormals('yes')", "error: snippet:1: error in function 'UpdateNormals'.|     argument #2 is 'string'; 'boolean' expected.|"},
    });
}
