// The animation functions of entities, seen through a run of the game
// program: sequences loaded from a model file (two results, -1 and the error
// lines on failure), played with and without blending (the frame comes back),
// keys read, sequences cut, removed and copied, and the argument errors.
#include "fixtures/ModelFileWriter.h"
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

using namespace ModelFile;

TEST(AnimationScriptApi, SequencesLoadPlayCutAndCopy)
{
    GameFolder game;
    // A node walking along x in four keys, its child rising along y.
    game.Folder().Write("Models/walk.mdl",
                        File(Root({ModelNode(At(0, 0, 0), {Animation({At(0, 0, 0), At(2, 0, 0), At(4, 0, 0), At(6, 0, 0)}),
                                                           ModelNode(At(0, 1, 0), {Animation({At(0, 0, 0), At(0, 1, 0),
                                                                                              At(0, 2, 0), At(0, 3, 0)})})})})));
    ExpectSnippets(game, {
        {"World:Create() p = Pivot:Create() c = Pivot:Create(p) "
         "return p:CountAnimations(), p:LoadAnimation('Models/walk.mdl')",
         "Loading model \"{dir}/Models/walk.mdl\" / Deleting model \"{dir}/Models/walk.mdl\" / "
         "ok: 0, 0, Models/walk.mdl"},
        {"return p:GetAnimationLength(), p:GetAnimationLength(0, false), p:GetAnimationLength(1), c:CountAnimations()",
         "ok: 4, 4, 0, 1"},
        {"return p:SetAnimationFrame(2.5)", "ok: 2.5"},
        {"return p:GetPosition().x, c:GetPosition().y, c:GetPosition(true).y", "ok: 5, 2.5, 2.5"},
        {"return p:SetAnimationFrame(1, 0.5, 0, false), p:GetPosition().x, c:GetPosition().y", "ok: 1, 3.5, 2.5"},
        {"return p:SetAnimationFrame(7, 1, 3), p:GetPosition().x", "ok: 7, 3.5"},
        {"local m = p:GetAnimationFrame(3) return tolua.type(m), m.t.x, m.i.x", "ok: Mat4, 6, 1"},
        {"local a, b = p:GetAnimationFrame(4), p:GetAnimationFrame(0, 1) return a.t.x, a.i.x, b.i.x",
         "ok: 0, 1, 1"},
        {"return p:ExtractAnimationSequence(0, 1, 10), p:GetAnimationLength(1), p:GetAnimationLength(1, false), "
         "c:GetAnimationLength(1, false)",
         "ok: 1, 10, 3, 3"},
        {"return p:ExtractAnimationSequence(5, 0, 1)", "ok: -1"},
        {"p:RemoveAnimationSequence(0) return p:CountAnimations(), p:GetAnimationLength(0), c:CountAnimations()",
         "ok: 1, 10, 1"},
        {"local q = Pivot:Create() q:CopyAnimations(p) q:CopyAnimations(nil) return q:CountAnimations()", "ok: 1"},
        {"return p:LoadAnimation('Models/none.mdl')",
         "Loading model \"{dir}/Models/none.mdl\" / Failed to read file {dir}/Models/none.mdl / "
         "Error: Failed to load model \"{dir}/Models/none.mdl\". / ok: -1, Models/none.mdl"},
        {"return p:SetAnimationFrame()",
         "error: snippet:1: error in function 'SetAnimationFrame'.|     argument #2 is '[no object]'; 'number' expected.|"},
        {"return p:LoadAnimation({})",
         "error: snippet:1: error in function 'LoadAnimation'.|     argument #2 is 'table'; 'string' expected.|"},
    });
}
