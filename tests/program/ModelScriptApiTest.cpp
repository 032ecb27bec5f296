// The script API of models, seen through a run of the game program: the
// primitives with their overloads and defaults, empty models filled by
// scripts, surfaces found by material, boxes, loading a model file (two
// results, nil and the error lines on failure) and the argument errors.
#include "fixtures/ModelFileWriter.h"
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

// Feeds short script snippets to the game program and compares what each one returns or prints, as
// "ok:" with its values or "error:" with the message. The snippets of one list build on each
// other: globals such as b, m, s, mat and a are set by one snippet and used by later ones, so
// their order matters. World:Create() comes in the first snippet of each list, ahead of the models
// that follow.
TEST(ModelScriptApi, PrimitivesAndTheirOverloads)
{
    // Sizes are full edge lengths and the boxes are centred, so Box(1, 2, 3) ends at 0.5, 1 and
    // 1.5. A number followed by a parent is accepted but two numbers are not, and argument #2 gets
    // the blame. Too few sides give nil instead of an error: Cylinder(2) is nil, Cylinder(3) a
    // model.
    ExpectSnippets({
        {"World:Create() b = Model:Box() local s = b:GetSurface(0) local box = s:GetAABB() "
         "return tolua.type(b), b:CountSurfaces(), s:CountVertices(), s:CountTriangles(), box.max.x",
         "ok: Model, 1, 24, 12, 0.5"},
        {"return Model:Box(2):GetSurface(0):GetAABB().max.y", "ok: 1"},
        {"local m = Model:Box(1, 2, 3) local box = m:GetSurface(0):GetAABB() return box.max.x, box.max.y, box.max.z",
         "ok: 0.5, 1, 1.5"},
        {"local m = Model:Box(2, b) return m:GetParent() == b, m:GetSurface(0):GetAABB().max.z", "ok: true, 1"},
        {"local m = Model:Box(b) return m:GetParent() == b, m:GetSurface(0):GetAABB().max.z", "ok: true, 0.5"},
        {"return Model:Box(1, 2)",
         "error: snippet:1: error in function 'Box'.|     argument #2 is 'number'; 'Entity' expected.|"},
        {"return Model:Cone():GetSurface(0):CountVertices(), Model:Cylinder():GetSurface(0):CountVertices(), "
         "Model:Sphere():GetSurface(0):CountTriangles()",
         "ok: 51, 64, 960"},
        {"return Model:Cone(2), Model:Cylinder(2), Model:Sphere(1), Model:Sphere(2):GetSurface(0):CountVertices()",
         "ok: nil, nil, nil, 16"},
        {"local c = Model:Cylinder(3, b) return c:GetParent() == b, c:GetSurface(0):CountTriangles()", "ok: true, 10"},
    });
}

TEST(ModelScriptApi, SurfacesMaterialsAndBoxes)
{
    // UpdateAABB must run before GetAABB to take in the vertices, here up to (2, 4, 6).
    // FindSurface(nil) looks for a surface without material, so it fails while s has mat and finds
    // s once that is cleared.
    ExpectSnippets({
        {"World:Create() m = Model:Create() return tolua.type(m), m:CountSurfaces(), m:GetClass() == Object.ModelClass",
         "ok: Model, 0, true"},
        {"s = m:AddSurface() s:AddVertex(0, 0, 0) s:AddVertex(2, 4, 6) s:AddTriangle(0, 1, 1) "
         "return tolua.type(s), m:CountSurfaces(), m:GetSurface(0) == s",
         "ok: Surface, 1, true"},
        {"m:UpdateAABB(Entity.LocalAABB) local box = m:GetAABB(Entity.LocalAABB) return box.max.x, box.max.z",
         "ok: 2, 6"},
        {"mat = Material:Create() m:SetMaterial(mat) return s:GetMaterial() == mat, m:GetMaterial() == mat", "ok: true, true"},
        {"return m:FindSurface(mat) == s, m:FindSurface(nil), m:FindSurface(mat, nil) == s", "ok: true, nil, true"},
        {"m:SetMaterial(nil) return s:GetMaterial(), m:FindSurface(nil) == s", "ok: nil, true"},
        {"local child = Model:Create(m) child:AddSurface() m:SetMaterial(mat, true) "
         "return child:GetSurface(0):GetMaterial() == mat, child:GetParent() == m",
         "ok: true, true"},
        {"return m:GetSurface('x')",
         "error: snippet:1: error in function 'GetSurface'.|     argument #2 is 'string'; 'number' expected.|"},
        {"return Model.CountSurfaces(nil)", "error: snippet:1: invalid 'self' in function 'CountSurfaces'"},
    });
}

TEST(ModelScriptApi, LoadingGivesTheModelAndThePath)
{
    GameFolder game;
    game.Folder().Write("Models/crate.mdl", ModelFile::File(ModelFile::Root({ModelFile::TriangleModel()})));
    // Two plain loads log one "Loading model" line and share their surfaces; Asset.Unmanaged reads
    // the file again and gives separate ones. The global a must survive into the second snippet
    // for that comparison.
    ExpectSnippets(game, {
        {"World:Create() a, path = Model:Load('Models/crate.mdl') b = Model:Load('Models/crate.mdl') "
         "return tolua.type(a), path, a:GetSurface(0) == b:GetSurface(0), a:GetSurface(0):CountVertices()",
         "Loading model \"{dir}/Models/crate.mdl\" / ok: Model, Models/crate.mdl, true, 3"},
        {"local c = Model:Load('Models/crate.mdl', Asset.Unmanaged) return c:GetSurface(0) == a:GetSurface(0)",
         "Loading model \"{dir}/Models/crate.mdl\" / ok: false"},
        {"return Model:Load('Models/none.mdl')",
         "Loading model \"{dir}/Models/none.mdl\" / Failed to read file {dir}/Models/none.mdl / "
         "Error: Failed to load model \"{dir}/Models/none.mdl\". / ok: nil, Models/none.mdl"},
        {"return Model:Load()",
         "error: snippet:1: error in function 'Load'.|     argument #2 is '[no object]'; 'string' expected.|"},
    });
}
