// Characters and joints as game scripts drive them: the character functions
// of Entity, the Joint table, their argument errors, and an invalid physics
// mode ending the program.
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

// Each entry pairs a script with the text its run must give: "ok:" and the returned values, or
// "error:" and the message. Values go in and come back through the script functions, so a setter
// is checked by its getter or by its effect: a force of 4 on a mass of 2 must give a velocity of 2
// along x.
TEST(ScriptApi, CharacterSnippets)
{
    // The order matters: the first entry creates the world, and later ones create pivots without
    // making another. Argument numbers in the errors count the object before the colon as #1, so
    // in SetInput(0) the 0 is #2 and the missing number is #3.
    ExpectSnippets({
        {"World:Create() local e = Pivot:Create() e:SetMass(1) e:SetPhysicsMode(Entity.CharacterPhysics) "
         "return e:GetPhysicsMode(), e:GetCollisionType(), e:GetAirborne(), e:GetCrouched()",
         "ok: 2, 3, false, false"},
        {"local e = Pivot:Create() e:SetMass(1) e:SetPhysicsMode(2) e:SetInput(0, 1, 0, 0, true) "
         "e:SetInput(0, 1, 0, 0, true, 2, 1, true) return e:GetCrouched()",
         "ok: true"},
        {"local e = Pivot:Create() e:SetCharacterControllerAngle(15) return e:GetCharacterControllerAngle()",
         "ok: 15"},
        {"local e = Pivot:Create() e:SetMass(2) e:SetPhysicsMode(2) e:AddForce(4, 0, 0) return e:GetVelocity().x",
         "ok: 2"},
        // Outside character mode, and without a built mesh, nobody walks anywhere.
        {"local e = Pivot:Create() return e:GoToPoint(1, 2, 3), e:GoToPoint(Vec3(1, 2, 3), 2, 3), "
         "e:Follow(Pivot:Create(), 1, 1), e:Follow(nil, 1, 1), e:GetAirborne()",
         "ok: false, false, false, false, false"},
        {"local e = Pivot:Create() e:SetPhysicsMode(2) e:Stop() return e:GoToPoint(500, 0, 500), e:Follow(nil, 1, 1)",
         "ok: false, false"},
        {"return Pivot:Create():SetInput(0)",
         "error: snippet:1: error in function 'SetInput'.|     argument #3 is '[no object]'; 'number' expected.|"},
        // The point form is tried first; the x, y, z form registers first and names the error.
        {"return Pivot:Create():GoToPoint(nil)",
         "error: snippet:1: error in function 'GoToPoint'.|     argument #2 is 'nil'; 'number' expected.|"},
        {"return Pivot:Create():Follow(nil)",
         "error: snippet:1: error in function 'Follow'.|     argument #3 is '[no object]'; 'number' expected.|"},
        {"return Pivot:Create():SetPhysicsMode('two')",
         "error: snippet:1: error in function 'SetPhysicsMode'.|     argument #2 is 'string'; 'number' expected.|"},
    });
}

// Joints are made through the Joint table from a position, an axis where the kind has one, and one
// or two entities. The entries pin a new hinge's defaults (limits -180 to 180, both switches off,
// motor speed 10), then what each kind keeps of its settings: a ball joint returns a lower limit
// of 45 although the upper is 10, and a fixed joint still reports its motor off after EnableMotor.
TEST(ScriptApi, JointSnippets)
{
    // The slider entry copies its readings into a table before switching motor and limits off,
    // because its return line runs after both calls and would otherwise see only the final state.
    // Calling Joint.Ball with a dot passes no table, so the first 0 lands in place #1 and is
    // reported there.
    ExpectSnippets({
        {"World:Create() local a, b = Pivot:Create(), Pivot:Create() a:SetMass(1) b:SetMass(1) "
         "local h = Joint:Hinge(0, 0, 0, 0, 0, 5, a, b) local l = h:GetLimits() "
         "return tolua.type(h), h:GetClassName(), l.x, l.y, h:LimitsEnabled(), h:MotorEnabled(), h:GetMotorSpeed(), "
         "h:GetAngle(), h:GetRefCount()",
         "ok: Joint, Joint, -180, 180, false, false, 10, 0, 1"},
        {"local a = Pivot:Create() a:SetMass(1) local s = Joint:Slider(0, 0, 0, 1, 0, 0, a) "
         "s:SetLimits(-1, 1) s:EnableLimits() s:SetMotorSpeed(3) s:SetAngle(5) s:EnableMotor() "
         "local r = {s:LimitsEnabled(), s:MotorEnabled(), s:GetMotorSpeed()} s:DisableMotor() s:DisableLimits() "
         "return r[1], r[2], r[3], s:LimitsEnabled(), s:MotorEnabled()",
         "ok: true, true, 3, false, false"},
        {"local a = Pivot:Create() a:SetMass(1) local j, f = Joint:Ball(0, 1, 0, a), Joint:Fixed(0, 1, 0, a) "
         "j:SetLimits(45, 10) j:EnableLimits() f:EnableMotor() "
         "return j:GetLimits().x, j:LimitsEnabled(), f:MotorEnabled(), f:GetAngle()",
         "ok: 45, true, false, 0"},
        // A nil child makes no joint.
        {"return tostring(Joint:Ball(0, 0, 0, nil)), tostring(Joint:Fixed(0, 0, 0, nil)), "
         "tostring(Joint:Hinge(0, 0, 0, 0, 1, 0, nil)), tostring(Joint:Slider(0, 0, 0, 0, 1, 0, nil))",
         "ok: nil, nil, nil, nil"},
        // The script's reference is the joint's only one: its release removes the joint.
        {"local e = Pivot:Create() e:SetMass(1) local j = Joint:Ball(0, 11, 0, e) "
         "return j:GetRefCount(), j:Release(), e:GetRefCount()",
         "ok: 1, 0, 1"},
        // An entity that goes takes its joints along: the script's handle raises.
        {"local a, b = Pivot:Create(), Pivot:Create() a:SetMass(1) local h = Joint:Hinge(0, 0, 0, 0, 1, 0, a, b) "
         "b:Release() h:SetAngle(20)",
         "error: snippet:1: invalid 'self' in function 'SetAngle'"},
        {"return Joint:Hinge(0, 0, 0, Pivot:Create())",
         "error: snippet:1: error in function 'Hinge'.|     argument #5 is 'Pivot'; 'number' expected.|"},
        {"return Joint.Ball(0, 0, 0, Pivot:Create())",
         "error: snippet:1: error in function 'Ball'.|     argument #1 is 'number'; 'Joint' expected.|"},
        {"local a = Pivot:Create() a:SetMass(1) return Joint:Ball(0, 0, 0, a):SetLimits(1)",
         "error: snippet:1: error in function 'SetLimits'.|     argument #3 is '[no object]'; 'number' expected.|"},
    });
}

// A number outside the valid modes is treated differently from a wrong type: the string 'two'
// raises a script error that the snippet list can report, while 3 ends the process. This case
// therefore needs a program run of its own.
TEST(SceneScripts, AnInvalidPhysicsModeEndsTheProgram)
{
    GameFolder game("World:Create()\n"
                    "local e = Pivot:Create()\n"
                    "e:SetPhysicsMode(3)\n"
                    "System:Print('not reached')\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(1, run.exitcode);
    std::vector<std::string> lines = game.ScriptLines(run);
    // Calling back() on an empty vector is undefined, so the test stops here and shows the raw
    // output if nothing was printed.
    ASSERT_FALSE(lines.empty()) << run.output;
    // Comparing the last line checks two things: the message was printed, and the Print call after
    // SetPhysicsMode never ran.
    EXPECT_EQ("Error: Invalid physics mode.", lines.back());
}
