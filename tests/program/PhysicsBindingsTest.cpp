// Physics as game scripts drive it: the collision constants, the drivers,
// the primitive shapes and the entity's physics functions, with their errors,
// and a contact reaching an entity script's "Collision" function.
#include <algorithm>

#include "fixtures/ShapeFileWriter.h"
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

// Drives physics from scripts at two levels. The first two tests pass snippets to ExpectSnippets
// and compare returned values, log lines and argument errors; the last runs a whole game script,
// lets two bodies touch and looks for what their entity scripts print. Snippets of one list run in
// order and share state: the world made by an early snippet serves later ones that create pivots
// without making their own. Shapes are reference counted, so scripts release what they create or
// load, and the counts and "Deleting shape" lines show when the last reference goes.
TEST(ScriptApi, PhysicsSnippets)
{
    // The unit box has half diagonal sqrt(3 * 0.5 * 0.5) = 0.866, so a shape placed at (1, 2, 3)
    // reaches 1.866, 2.866 and 3.866. Sphere takes the first size, 4, for its whole box: sqrt(3 *
    // 2 * 2) = 3.464. PhysicsSetPosition asks for the speed that covers the distance in a sixtieth
    // of a second, hence 1 gives 60. Point velocity is omega cross offset: (0, 2, 0) x (1, 0, 0) =
    // (0, 0, -2). The quaternions (0, 0, 0, 1) and (0, 0, 0, -1) are the same rotation, so their
    // average omega is zero.
    ExpectSnippets({
        // Collision, PhysicsDriver and the driver under its script name.
        {"local c = Collision return c.None, c.Collide, c.Prop, c.Scene, c.Character, c.Trigger, c.Debris, "
         "c.Projectile, c.LineOfSight, c.Fluid",
         "ok: 0, 1, 1, 2, 3, 4, 5, 6, 7, 8"},
        {"local d = PhysicsDriver:GetCurrent() return d == PhysicsDriver:GetCurrent(), d:GetName()", "ok: true, "},
        {"local a, b = NewtonDynamicsPhysicsDriver:Create(), NewtonDynamicsPhysicsDriver:Create() "
         "local c = PhysicsDriver:GetCurrent() "
         "local r = {a ~= b, c ~= a and c ~= b, c == PhysicsDriver:GetCurrent(), tolua.type(a)} "
         "a:Release() b:Release() return unpack(r)",
         "ok: true, true, true, NewtonDynamicsPhysicsDriver"},
        {"local old = PhysicsDriver:GetCurrent() PhysicsDriver:SetCurrent(nil) local new = PhysicsDriver:GetCurrent() "
         "PhysicsDriver:SetCurrent(old) return new ~= old, PhysicsDriver:GetCurrent() == old",
         "ok: true, true"},
        {"return PhysicsDriver.GetCurrent()",
         "error: snippet:1: error in function 'GetCurrent'.|     argument #1 is '[no object]'; 'PhysicsDriver' expected.|"},
        {"return NewtonDynamicsPhysicsDriver:GetCurrent()",
         "error: snippet:1: attempt to call method 'GetCurrent' (a nil value)"},

        // Shapes: defaults, placement, and their argument errors.
        // The entity's box holds its shape's box turned any way: a sphere about the box's half diagonal.
        {"World:Create() local e = Pivot:Create() local s = Shape:Box() e:SetShape(s) s:Release() "
         "e:SetPosition(0, 0, 0) local b = e:GetAABB() return s:GetClassName(), b.min.x, b.max.y",
         "ok: Shape, -0.86602538824081, 0.86602538824081"},
        {"local e = Pivot:Create() local s = Shape:Cylinder(1, 2, 3) e:SetShape(s) s:Release() "
         "e:SetPosition(0, 0, 0) local b = e:GetAABB() return b.max.x, b.max.y, b.max.z",
         "ok: 1.8660254478455, 2.8660254478455, 3.8660254478455"},
        {"local e = Pivot:Create() local s = Shape:Sphere(0, 0, 0, 0, 0, 0, 4, 1, 1) e:SetShape(s) s:Release() "
         "e:SetPosition(0, 0, 0) return e:GetAABB().max.y",
         "ok: 3.4641015529633"},
        {"return Shape:Sphere(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)",
         "error: snippet:1: error in function 'Sphere'.|     argument #11 is 'number'; '[no object]' expected.|"},
        {"return Shape.Cone()",
         "error: snippet:1: error in function 'Cone'.|     argument #1 is '[no object]'; 'Shape' expected.|"},
        {"return Shape:Box('wide')",
         "error: snippet:1: error in function 'Box'.|     argument #2 is 'string'; 'number' expected.|"},

        // The entity's physics functions on the Bullet driver's bodies.
        {"local e = Pivot:Create() return e:GetGravityMode(), e:GetSweptCollisionMode(), e:GetShape(), "
         "e:GetMass(), e:Active()",
         "ok: true, false, nil, 0, false"},
        {"local e = Pivot:Create() e:SetMass(1) e:SetVelocity(Vec3(1, 2, 3)) local v = e:GetVelocity() "
         "return v.x, v.y, v.z, e:Active()",
         "ok: 1, 2, 3, true"},
        {"local e = Pivot:Create() e:SetMass(1) e:PhysicsSetPosition(1, 0, 0, 1) return e:GetVelocity().x", "ok: 60"},
        {"local e = Pivot:Create() e:SetMass(1) e:SetOmega(Vec3(0, 2, 0)) "
         "local p, q = e:GetPointVelocity(1, 0, 0), e:GetPointVelocity(Vec3(0, 0, 1)) return p.z, q.x",
         "ok: -2, 2"},
        {"local e = Pivot:Create() e:SetMass(1) e:AddBuoyancyForce(0, 1, 0, 0) e:AddPointForce(1, 0, 0, 0, 1, 0) "
         "e:AddPointForce(Vec3(1, 0, 0), Vec3(0, 1, 0), false) e:AddForce(0, 1, 0) e:AddTorque(Vec3(1, 0, 0)) "
         "e:PhysicsSetRotation(0, 90, 0) e:PhysicsSetRotation(Quat(), 1) e:SetFriction(0.2, 0.1) e:BuildShape() "
         "e:OnCollision(nil, Vec3(), Vec3(), 1) return e:GetOmega(false).y",
         "ok: 0"},
        {"local v, t = Entity:CalcAverageOmega(Quat(0, 0, 0, 1), Quat(0, 0, 0, -1), 0.5) return v.x, v.y, v.z, t",
         "ok: 0, 0, 0, 0.5"},
        // The entity holds one reference of its shape; its body holds none a script sees.
        {"World:Create() local e = Pivot:Create() local b = Shape:Box() e:SetShape(b) local once = b:GetRefCount() "
         "e:SetShape(b) local twice = b:GetRefCount() e:SetShape(nil) return once, twice, b:GetRefCount()",
         "ok: 2, 2, 1"},
        {"local e = Pivot:Create() local s = Shape:Sphere() e:SetShape(s, Mat4()) local had = e:GetShape() == s "
         "e:SetShape(nil) s:Release() return had, e:GetShape() == nil",
         "ok: true, true"},
        {"local e = Pivot:Create() e:SetGravityMode(nil) e:SetSweptCollisionMode(true) "
         "return e:GetGravityMode(), e:GetSweptCollisionMode()",
         "ok: false, true"},
        {"return Pivot:Create():SetGravityMode()",
         "error: snippet:1: error in function 'SetGravityMode'.|     argument #2 is '[no object]'; 'boolean' expected.|"},
        // The one-argument form registers first, so it names the error.
        {"return Pivot:Create():SetShape(Shape:Box(), nil)",
         "error: snippet:1: error in function 'SetShape'.|     argument #3 is 'nil'; '[no object]' expected.|"},
        {"return Entity.CalcAverageOmega(Quat(), Quat(), 1)",
         "error: snippet:1: error in function 'CalcAverageOmega'.|     argument #1 is 'Quat'; 'Entity' expected.|"},
    });
}

// Covers shapes that come from outside data: vertices and triangles of a surface, and a .phy file
// on disk. The file has to exist before the snippets run, so it is written into the game folder
// first.
TEST(ScriptApi, ShapesOfSurfacesAndFiles)
{
    TestShapeFile hull;
    // One convex part with the corners of a unit cube is enough here: the snippets check identity,
    // paths and reference counts, not the geometry that was loaded.
    hull.parts = {HullPart(UnitCubeCorners())};
    GameFolder game;
    game.Folder().Write("hull.phy", WriteShapeFile(hull));
    // The loop turns the bits of i into cube corners, so i = 5 gives (1, 0, 1). Results go into r
    // before the releases because counts and paths must be read while the shape lives; this also
    // puts the "Deleting" lines ahead of "ok:". Two cached loads log one "Loading" line and count
    // 2, two unmanaged ones log two and count 1 each. A failed load leaves nothing in the cache,
    // as the CreateNew load of the same path logs "Loading" again; the empty shape it makes is
    // then found without another log line.
    ExpectSnippets(game,
        {
            // Shapes of surfaces; without a surface there is none.
            {"local s = Surface:Create() for i = 0, 7 do s:AddVertex(i % 2, math.floor(i / 2) % 2, math.floor(i / 4)) end "
             "s:AddTriangle(0, 1, 2) local a, b, c = Shape:ConvexHull(s), Shape:PolyMesh(s), Shape:ConvexDecomposition(s) "
             "local r = {tolua.type(a), tolua.type(b), tolua.type(c), a ~= b} a:Release() b:Release() c:Release() s:Release() "
             "return unpack(r)",
             "ok: Shape, Shape, Shape, true"},
            {"return tostring(Shape:ConvexHull(nil)), tostring(Shape:PolyMesh(nil)), tostring(Shape:ConvexDecomposition(nil))",
             "ok: nil, nil, nil"},
            {"return Shape.ConvexHull()",
             "error: snippet:1: error in function 'ConvexHull'.|     argument #1 is '[no object]'; 'Shape' expected.|"},
            {"return Shape:PolyMesh(1)",
             "error: snippet:1: error in function 'PolyMesh'.|     argument #2 is 'number'; 'Surface' expected.|"},
            {"return Shape:ConvexDecomposition(Surface:Create(), 2)",
             "error: snippet:1: error in function 'ConvexDecomposition'.|     argument #3 is 'number'; '[no object]' expected.|"},

            // The cache: one shape for one path, the path back as a second result.
            {"local a, p = Shape:Load('hull.phy') local b = Shape:Load('hull.phy') "
             "local r = {a == b, a:GetRefCount(), p, tolua.type(a), a.path == a:GetPath()} a:Release() b:Release() "
             "return unpack(r)",
             "Loading shape \"{dir}/hull.phy...\" / Deleting shape \"{dir}/hull.phy\" / ok: true, 2, hull.phy, Shape, true"},
            {"local a = Shape:Load('hull.phy', Asset.Unmanaged) local b = Shape:Load('hull.phy', Asset.Unmanaged) "
             "local r = {a ~= b, a:GetRefCount()} a:Release() b:Release() return unpack(r)",
             "Loading shape \"{dir}/hull.phy...\" / Loading shape \"{dir}/hull.phy...\" / "
             "Deleting shape \"{dir}/hull.phy\" / Deleting shape \"{dir}/hull.phy\" / ok: true, 1"},
            {"return Shape:Load('missing.phy')",
             "Loading shape \"{dir}/missing.phy...\" / Error: Failed to read file \"{dir}/missing.phy\". / "
             "Error: Failed to load shape \"{dir}/missing.phy\" / ok: nil, missing.phy"},
            // With CreateNew the missing file gives an empty shape, cached like a loaded one.
            {"local s = Shape:Load('missing.phy', Asset.CreateNew) local again = Shape:Load('missing.phy') "
             "local r = {s == again, s.path} s:Release() again:Release() return unpack(r)",
             "Loading shape \"{dir}/missing.phy...\" / Error: Failed to read file \"{dir}/missing.phy\". / "
             "Deleting shape \"{dir}/missing.phy\" / ok: true, {dir}/missing.phy"},
            {"return Shape:Load()",
             "error: snippet:1: error in function 'Load'.|     argument #2 is '[no object]'; 'string' expected.|"},
            {"return Shape.Load('hull.phy')",
             "error: snippet:1: error in function 'Load'.|     argument #1 is 'string'; 'Shape' expected.|"},
        });
}

// Runs a small scene in which a box with mass rests on a floor without mass, both using the same
// script file. Each entity gets its own script table, so both can report the contact
// independently.
TEST(SceneScripts, AContactReachesTheCollisionFunctionsOfBothEntities)
{
    // The floor is 1 high and centred at y = -0.5, so its top lies at y = 0; the unit box centred
    // at y = 0.5 has its bottom at y = 0 too. They touch from the start, and two short steps are
    // enough for a contact. Time:Step comes before each world:Update so that the update has time
    // to simulate. The floor never gets a mass and stays in place. The names are set because the
    // script prints them to tell the two entities apart.
    GameFolder game(
        "local world = World:Create()\n"
        "local floor = Pivot:Create()\n"
        "floor:SetKeyValue('name', 'floor')\n"
        "floor:SetShape(Shape:Box(0, 0, 0, 0, 0, 0, 10, 1, 10))\n"
        "floor:SetPosition(0, -0.5, 0)\n"
        "floor:SetScript('scripts/touch.lua')\n"
        "local box = Pivot:Create()\n"
        "box:SetKeyValue('name', 'box')\n"
        "box:SetShape(Shape:Box())\n"
        "box:SetPosition(0, 0.5, 0)\n"
        "box:SetMass(1)\n"
        "box:SetScript('scripts/touch.lua')\n"
        "Time:Step(10)\n"
        "world:Update()\n"
        "Time:Step(10)\n"
        "world:Update()\n"
        "function App:Loop() end\n",
        TempDir::LowerCase);
    // The flag told lives in the entity's own script table and limits each entity to one line,
    // however many updates report the contact. Adding 0.5 before math.floor rounds to the nearest
    // whole number, so small solver errors vanish: a contact at y = -0.02 becomes floor(0.48) = 0.
    // The normal may point up or down depending on the side it is seen from, so math.abs makes
    // both directions print 1.
    game.Folder().Write("scripts/touch.lua",
                        "function Script:Collision(other, position, normal, speed)\n"
                        "  if self.told then return end\n"
                        "  self.told = true\n"
                        "  local up = self.entity:GetKeyValue('name') == 'box' and 1 or -1\n"
                        "  System:Print(self.entity:GetKeyValue('name') .. ' touched ' .. other:GetKeyValue('name') ..\n"
                        "               ' ' .. math.floor(math.abs(normal.y) + 0.5) .. ' ' .. math.floor(position.y + 0.5))\n"
                        "end\n");
    ProgramRun run = game.Run();
    // Stops here when the program failed, since a missing line would then say nothing about
    // contacts; the output is attached to show the cause.
    ASSERT_EQ(0, run.exitcode) << run.output;
    // Each entity hears of the contact, whichever of the two the library names first.
    std::vector<std::string> lines = game.ScriptLines(run);
    // Searches the lines instead of comparing the whole list, because the script's loading
    // messages are among them and the order of the two reports is not fixed.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "box touched floor 1 0"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "floor touched box 1 0"));
}
