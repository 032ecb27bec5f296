// The script API of particle emitters and the Brush table, seen through a
// run of the game program: creation with the engine's particle material,
// the defaults of the optional arguments, the settings read back, the two
// forms of SetEmissionVolume, the indices of the colour and velocity pairs,
// stepping, and the argument errors.
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"


// The list is one continuing session: the first entry stores the emitter in the global e, and the
// others use it, so entries can't be reordered or run alone. The interval follows from duration
// and particle count: 3000 / 10 gives 300, and after SetDuration(600) it reads 600 / 10 = 60.
TEST(EmitterScriptApi, CreationDefaultsAndSettings)
{
    GameFolder game;
    // Lines logged while a snippet runs come before its result, separated by " / ". Only the first
    // entry expects loading lines; the second emitter, made while e lives, loads nothing again.
    // The velocity 0.30000001192093 is 0.3 held as a float and printed as a double. Indices out of
    // range are harmless: reading colour 7 gives zeros, and writing velocity -1 leaves pair 1 at
    // 1, 2, 3. A scale of 2 at time 0 and 4 at time 1 gives 3 halfway.
    ExpectSnippets(game, {
        {"World:Create() e = Emitter:Create() return tolua.type(e), e:GetParticleCount(), e:GetInterval(), "
         "e:GetDuration(), e:GetClass() == Object.EmitterClass, e:GetMaterial() ~= nil",
         "Loading material \"{dir}/Materials/Effects/default.mat...\" / Loading shader \"{dir}/Shaders/Effects/particle.shader\"... / "
         "ok: Emitter, 10, 300, 3000, true, true"},
        {"local v = e:GetVelocity() return v.x, v.y, v.z, e:CountAlphaControlPoints(), e:GetAlphaAtTime(0.5)",
         "ok: 0, 0.30000001192093, 0, 4, 1"},
        {"e:SetDuration(600) e:SetEmissionShape(3) e:SetViewMode(2) e:SetRotationSpeed(5) "
         "local a = {e:GetDuration(), e:GetEmissionShape(), e:GetViewMode(), e:GetRotationSpeed(), e:GetInterval()} "
         "e:SetDuration() e:SetEmissionShape() e:SetViewMode() e:SetRotationSpeed() "
         "return a[1], a[2], a[3], a[4], a[5], e:GetDuration(), e:GetEmissionShape(), e:GetViewMode(), "
         "e:GetRotationSpeed()",
         "ok: 600, 3, 2, 5, 60, 3000, 0, 0, 0"},
        {"e:SetEmissionVolume(Vec3(1, 2, 3)) local a = e:GetEmissionVolume() e:SetEmissionVolume(4, 5, 6) "
         "local b = e:GetEmissionVolume() return a.x, a.y, a.z, b.x, b.y, b.z",
         "ok: 1, 2, 3, 4, 5, 6"},
        {"e:SetParticleColor(1, 0, 0, 0.5, 1) local c = e:GetParticleColor(1) local none = e:GetParticleColor(7) "
         "e:SetVelocity(1, 2, 3, 1) e:SetVelocity(9, 9, 9, -1) local v = e:GetVelocity(1) "
         "return c.x, c.w, none.x, none.w, v.x, v.z, e:GetVelocity(5).y",
         "ok: 1, 0.5, 0, 0, 1, 3, 0"},
        {"e:SetReleaseQuantity(0) e:SetAnimationRows(0) return e:GetReleaseQuantity(), e:GetAnimationRows()",
         "Warning: Release quantity must be at least 1. / Warning: Animation rows must be at least 1. / ok: 1, 1"},
        {"e:SetLoopMode(false) e:Update() e:Pause() local p = e:GetPaused() e:Play() "
         "return e:GetLoopMode(), p, e:GetPaused()",
         "ok: false, true, false"},
        {"e:AddScaleControlPoint(0, 2) e:AddScaleControlPoint(1, 4) return e:CountScaleControlPoints(), "
         "e:GetScaleAtTime(0.5)",
         "ok: 2, 3"},
        {"local c = Emitter:Create(3, e) return c:GetParticleCount(), c:GetParent() == e", "ok: 3, true"},
    });
}

// A fresh run starts with no material loaded, so the loading lines appear again. A failed call
// doesn't end the session: e is still used after the SetParticleColor error. That call lacks its
// index, which is #6 after the emitter and four colour values.
TEST(EmitterScriptApi, ArgumentErrorsAndTheBrushTable)
{
    GameFolder game;
    // A nil volume is reported by the three-number form, not the vector one. The last entry shows
    // that Brush exists as a table but offers neither Create nor Box.
    ExpectSnippets(game, {
        {"World:Create() e = Emitter:Create(2) return e:GetParticleCount()",
         "Loading material \"{dir}/Materials/Effects/default.mat...\" / Loading shader "
         "\"{dir}/Shaders/Effects/particle.shader\"... / ok: 2"},
        {"e:SetParticleColor(1, 0, 0, 1)",
         "error: snippet:1: error in function 'SetParticleColor'.|     argument #6 is '[no object]'; 'number' "
         "expected.|"},
        {"e:SetEmissionVolume(nil)",
         "error: snippet:1: error in function 'SetEmissionVolume'.|     argument #2 is 'nil'; 'number' expected.|"},
        {"return Emitter.Update(nil)", "error: snippet:1: invalid 'self' in function 'Update'"},
        {"return type(Brush), Brush.Create == nil, Brush.Box == nil", "ok: table, true, true"},
    });
}
