// Script classes and components: property scans, instances, connections.
#include "core/String.h"
#include "core/System.h"
#include "scripting/Component.h"
#include "scripting/ComponentBase.h"
#include "scripting/Connection.h"
#include "support/ScriptTest.h"

namespace {
// The class most tests load. Only speed, Name and target count as properties: a has a second "=",
// x and script.y are not fields of Script, z has an empty comment and list has none. The methods
// append to the global table calls, so a test can read back which ran, in what order and with
// which arguments.
const char* const DoorScript =
    "Script.speed = 5 --float Speed 0,10\n"
    "Script.Name=1--String\n"
    "Script.a = b == c --bool\n"
    "local x = 1 --int\n"
    "script = {}\n"
    "script.y = 1 --int\n"
    "Script.z = 1 --\n"
    "Script.target = nil --entity \"Target\"\n"
    "Script.list = {}\n"
    "function Script:Open(...)\n"
    "  local words = {'open'}\n"
    "  for i = 1, select('#', ...) do words[#words + 1] = tostring((select(i, ...))) end\n"
    "  table.insert(calls, table.concat(words, ' '))\n"
    "end\n"
    "function Script:Close() table.insert(calls, 'close') end\n"
    "function Script:Value() return self.speed, 'more' end\n"
    "function Script:Nothing() end\n"
    "function Script:Cleanup() table.insert(calls, 'cleanup ' .. tostring(self == door)) end\n";

class ComponentTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        folder.Write("scripts/door.lua", DoorScript);
        // The door's methods insert into this global and would raise a Lua error if it were nil,
        // so it must exist before any output fires or a class is cleaned up.
        Interpreter::ExecuteString("calls = {}");
    }

    // Joining the entries lets one string comparison check the number of calls as well as their
    // order.
    static std::string Calls() { return Evaluate("table.concat(calls, '; ')"); }

    // Evaluates an expression about a component, which the script sees as c.
    static std::string About(Component* component, const std::string& expression)
    {
        // The global c keeps this component until the next call replaces it, so an expression
        // about another component has to come through here again.
        Interpreter::PushObject(component);
        Interpreter::SetGlobal("c");
        return Evaluate(expression);
    }
};
}

TEST_F(ComponentTest, ClassFileDeclaresPropertiesInItsComments)
{
    Component* component = Component::Load("scripts/door.lua");
    ASSERT_NE(nullptr, component);
    // The type is the first word of the comment in lower case: "--float Speed 0,10" gives float
    // and "--String" gives string. Field names keep their case, as Name shows.
    std::map<std::string, std::string> expected = {{"speed", "float"}, {"Name", "string"}, {"target", "entity"}};
    EXPECT_EQ(expected, component->scriptclass->properties);
    EXPECT_EQ("door", component->scriptclass->classname);
    component->Release();
}

TEST_F(ComponentTest, PropertyCommentEdgeCases)
{
    folder.Write("scripts/grammar.lua",
                 "Script.tabbed\t=\t1\t--\tInt\tCount\r\n"   // tabs, CR LF line end
                 "Script.first = 1 --float\n"
                 "Script.first = 2 --Vec3\n"                    // a later declaration replaces the type
                 "Script.between = 1 -- -- int\n"               // the comment ends at a second \"--\": empty
                 "Script.twice = 1 --choice -- note\n"
                 "Script.eq = 1 == 1 --bool\n"                  // more than one \"=\"
                 "Script.open = --int\n"                        // nothing after the \"=\" on this line
                 "  5\n"
                 "----\n"
                 "  Script.indented = 1 --path\r"              // CR line end
                 "Script.text = 'a' --string 'Label' --more\n");
    Component* component = Component::Load("scripts/grammar.lua");
    ASSERT_NE(nullptr, component);
    // A second declaration of first leaves one entry, with Vec3 lowered to vec3. The comment of
    // twice is cut at its second "--", leaving choice. The fields between, eq and open are missing
    // because of an empty comment, a second "=" and no value before the comment.
    std::map<std::string, std::string> expected = {
        {"tabbed", "int"}, {"first", "vec3"}, {"twice", "choice"}, {"indented", "path"}, {"text", "string"}};
    EXPECT_EQ(expected, component->scriptclass->properties);
    // Being left out of the properties does not stop a line from running: Lua reads on past the
    // comment and gives open the 5 from the next line.
    EXPECT_EQ("5 1", Evaluate("grammar.open .. ' ' .. grammar.indented"));
    component->Release();
}

TEST_F(ComponentTest, LoadsOnceAndGivesEachInstanceItsOwnTable)
{
    PrintCapture capture;
    Component* first = Component::Load("scripts/door.lua");
    // Another case and a ".." step still lead to the same file, so the captured lines show one
    // load and one execution for both calls.
    Component* second = Component::Load("./scripts/../SCRIPTS/DOOR.LUA");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(std::vector<std::string>({"Loading component \"" + Path() + "/scripts/door.lua...\"",
                                        "Executing file \"" + Path() + "/scripts/door.lua\""}),
              capture.Lines());
    EXPECT_EQ(first->scriptclass, second->scriptclass);
    // Each instance holds one reference to the class, so two instances make 2; the count falls to
    // 1 below when the second is released.
    EXPECT_EQ(2, first->scriptclass->GetRefCount());
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(25, first->GetClass());

    // The setters write into the instance's own table, so 7.5 here leaves the 5 that the second
    // instance got from the class. The names count, label and open also work, though they are not
    // declared as properties.
    first->SetFloat("speed", 7.5f);
    second->SetInt("count", 3);
    second->SetString("label", "two");
    second->SetBool("open", true);
    EXPECT_EQ("7.5 5", About(first, "componenttable[c].speed") + " " + About(second, "componenttable[c].speed"));
    EXPECT_EQ("3 two true", About(second, "componenttable[c].count .. ' ' .. componenttable[c].label .. ' ' .."
                                          " tostring(componenttable[c].open)"));
    EXPECT_EQ("true", About(first, "componenttable[c].component == c"));
    // The class table ends up under the global named after the file, and the temporary global
    // Script is gone after the load.
    EXPECT_EQ("true", Evaluate("door ~= nil and Script == nil"));
    Interpreter::PushObject(second);
    Interpreter::SetGlobal("d");
    // Instances have separate tables, but a table held in a class field is not copied: both lists
    // are the same one, so a change made through one instance shows in the other.
    EXPECT_EQ("true", About(first, "componenttable[c].list == componenttable[d].list"));

    second->Release();
    EXPECT_EQ(1, first->scriptclass->GetRefCount());
    // The global d still holds the released component's handle, but its entry in componenttable
    // has been removed.
    EXPECT_EQ("nil", Evaluate("componenttable[d]"));
    first->Release();
}

TEST_F(ComponentTest, ClassesAreSharedAndNamedInLowerCaseWhateverTheFlags)
{
    PrintCapture capture;
    Component* first = Component::Load("SCRIPTS/Door.LUA", Asset::Unmanaged | Asset::LoadQuiet);
    ASSERT_NE(nullptr, first);
    Component* second = Component::Load("scripts/door.lua", Asset::Unmanaged);
    ASSERT_NE(nullptr, second);
    // The loading line repeats the path in the case the caller wrote, while the executing line has
    // it in lower case. LoadQuiet suppresses neither, and the second load adds no line.
    EXPECT_EQ(std::vector<std::string>({"Loading component \"" + Path() + "/SCRIPTS/Door.LUA...\"",
                                        "Executing file \"" + Path() + "/scripts/door.lua\""}),
              capture.Lines());
    EXPECT_EQ(first->scriptclass, second->scriptclass);
    EXPECT_EQ(Path() + "/scripts/door.lua", first->scriptclass->path);
    EXPECT_EQ("door", first->scriptclass->classname);
    second->Release();
    first->Release();
}

TEST_F(ComponentTest, ACreateNewClassThatNeverRanStaysCached)
{
    PrintCapture capture;
    // With CreateNew a missing file does not end the load early as it does without the flag. The
    // class is made without running anything, and the failure comes only when an instance looks
    // for the global ghost.
    EXPECT_ENGINE_ERROR(Component::Load("scripts/ghost.lua", Asset::CreateNew), "Script classname ghost not found.");
    EXPECT_EQ(std::vector<std::string>({"Loading component \"" + Path() + "/scripts/ghost.lua...\"",
                                        "Error: Script classname ghost not found.", "Script classname ghost not found."}),
              capture.Lines());
    // One slot is the resting level of the stack, so a failed load must take off whatever it
    // pushed.
    EXPECT_EQ(1, Interpreter::GetStackSize());
    // Once a table of its name exists, the cached class makes instances without reading its file again.
    Interpreter::ExecuteString("ghost = {speed = 3}");
    Component* component = Component::Load("scripts/ghost.lua");
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(3u, capture.Lines().size());
    EXPECT_EQ("3", About(component, "componenttable[c].speed"));
    component->Release();
}

TEST_F(ComponentTest, ReleasingTheLastInstanceCleansTheClassUp)
{
    Component* component = Component::Load("scripts/door.lua");
    ASSERT_NE(nullptr, component);
    // Capturing starts after the load, so only the messages of the release are compared.
    PrintCapture capture;
    component->Release();
    EXPECT_EQ(std::vector<std::string>({"Deleting script \"" + Path() + "/scripts/door.lua\""}),
              capture.Lines());
    // Cleanup runs with the class table as self while the global door still refers to it; the
    // global is cleared only afterwards.
    EXPECT_EQ("cleanup true", Calls());
    EXPECT_EQ("nil", Evaluate("door"));
}

TEST_F(ComponentTest, MissingClassFileGivesNull)
{
    PrintCapture capture;
    // Without CreateNew a missing file is no engine error: the load prints a failure line and
    // returns null.
    EXPECT_EQ(nullptr, Component::Load("scripts/missing.lua"));
    EXPECT_EQ(std::vector<std::string>({"Loading component \"" + Path() + "/scripts/missing.lua...\"",
                                        "Failed to load component \"" + Path() + "/scripts/missing.lua\""}),
              capture.Lines());
    EXPECT_EQ(1, Interpreter::GetStackSize());
}

TEST_F(ComponentTest, ClassWhoseGlobalIsGoneCannotMakeInstances)
{
    Component* component = Component::Load("scripts/door.lua");
    ASSERT_NE(nullptr, component);
    // An instance is made from the table found under the class's global name, so clearing that
    // name blocks new instances although the class object is still alive.
    Interpreter::ExecuteString("door = nil");
    EXPECT_ENGINE_ERROR(component->scriptclass->Instance(), "Script classname door not found.");
    EXPECT_EQ(1, Interpreter::GetStackSize());
    // The failed attempt must not keep a reference to the class; the one left belongs to the
    // existing component.
    EXPECT_EQ(1, component->scriptclass->GetRefCount());
    component->Release();
}

TEST_F(ComponentTest, OutputsFireNewestFirstWithTheirArguments)
{
    Component* source = Component::Load("scripts/door.lua");
    Component* target = Component::Load("scripts/door.lua");
    Component* other = Component::Load("scripts/door.lua");
    // Connected before Open, yet expected after it in the calls, since the newest connection fires
    // first.
    source->AddOutput("Opened", target, "Close");
    Connection* connection = source->AddOutput("Opened", target, "Open");
    connection->SetArgument(other, "Value", 0);
    connection->SetArgument(other, "Value", 2);
    // The highest index set is 3, so Open receives four arguments, 0 to 3. It counts them with
    // select('#'), which is why the trailing nil is recorded too.
    connection->SetArgument(other, "Nothing", 3);
    source->AddOutput("Other", target, "Close");
    source->AddOutput("Opened", target, "NoSuchInput");

    // Value returns two results and passes the first; argument 1 was never set and
    // Nothing returns none: both arrive as nil.
    source->CallOutputs("Opened");
    // The connection to NoSuchInput leaves no trace: an input the target lacks is passed over and
    // the others still run.
    EXPECT_EQ("open 5 nil 5 nil; close", Calls());
    // Output names are matched by case, so this fires nothing and the list of calls stays as it
    // was.
    source->CallOutputs("opened");
    EXPECT_EQ("open 5 nil 5 nil; close", Calls());

    connection->SetArgument(other, "Missing", 1);
    PrintCapture capture;
    source->CallOutputs("Opened");
    EXPECT_EQ(std::vector<std::string>({"Warning: Componentis missing function \"Missing\"."}), capture.Lines());
    EXPECT_EQ(1, Interpreter::GetStackSize());

    other->Release();
    target->Release();
    // Releasing the target removes its connections from the source under every output name, Other
    // included, so the next call has nothing to fire.
    EXPECT_TRUE(source->outputs.empty());
    source->CallOutputs("Opened");
    source->Release();
}

TEST_F(ComponentTest, ScriptsFireOutputsThroughTheComponentTable)
{
    Component* source = Component::Load("scripts/door.lua");
    Component* target = Component::Load("scripts/door.lua");
    source->AddOutput("Opened", target, "Close");
    EXPECT_EQ("Opened", About(source, "c:CallOutputs('Opened')"));
    EXPECT_EQ("close", Calls());
    source->Release();
    // The opposite direction of cleanup: when the source goes, the connection also leaves the
    // inputs of the target that lives on.
    EXPECT_TRUE(target->inputs.empty());
    target->Release();
}

TEST_F(ComponentTest, AnArgumentMayReleaseTheTargetOfItsConnection)
{
    // Drop releases the component in the global victim, which the test sets to the connection's
    // target, and only then returns the argument's value.
    folder.Write("scripts/dropper.lua", "function Script:Drop() victim:Release() return 'dropped' end\n");
    folder.Write("scripts/taker.lua",
                 "function Script:Take(value) table.insert(calls, 'take ' .. value .. ' ' ..\n"
                 "  self.component:GetClassName() .. ' ' .. self.component:GetRefCount()) end\n");
    Component* source = Component::Load("scripts/door.lua");
    Component* dropper = Component::Load("scripts/dropper.lua");
    Component* target = Component::Load("scripts/taker.lua");
    source->AddOutput("Go", target, "Take")->SetArgument(dropper, "Drop", 0);
    Interpreter::PushObject(target);
    Interpreter::SetGlobal("victim");
    // The target goes while its argument is made; the connection must not go with it before the call.
    source->CallOutputs("Go");
    // The script gave up the test's reference, so the count of 1 seen inside Take is a hold kept
    // for the duration of the call. The target dies when that ends, which is why the test never
    // releases it.
    EXPECT_EQ("take dropped Component 1", Calls());
    EXPECT_TRUE(source->outputs.empty());
    dropper->Release();
    source->Release();
}

TEST_F(ComponentTest, ConnectionsToItselfAndBetweenTwoDieWithTheirComponents)
{
    Component* first = Component::Load("scripts/door.lua");
    Component* second = Component::Load("scripts/door.lua");
    // Such a connection is an output and an input of the same component, so its release has to
    // clear it from both sides. Two of them check that removing one does not upset the removal of
    // the other.
    first->AddOutput("Loop", first, "Close");
    first->AddOutput("Loop", first, "Close");
    first->AddOutput("Out", second, "Open");
    second->AddOutput("Back", first, "Open");
    first->CallOutputs("Loop");
    EXPECT_EQ("close; close", Calls());

    // This ends Out, where first is the source, and Back, where it is the target, so both lists of
    // second must become empty.
    first->Release();
    EXPECT_TRUE(second->inputs.empty());
    EXPECT_TRUE(second->outputs.empty());
    second->Release();
}

TEST_F(ComponentTest, AnInputMayReleaseTheComponentsOfTheConnection)
{
    folder.Write("scripts/breaker.lua", "function Script:Break() self.component:Release() end\n");
    Component* source = Component::Load("scripts/door.lua");
    Component* target = Component::Load("scripts/breaker.lua");
    source->AddOutput("Go", target, "Break");
    // The first Break gives up the test's only reference to the target while a second connection
    // to it is still listed, so the outputs shrink while CallOutputs is at work.
    source->AddOutput("Go", target, "Break");
    source->CallOutputs("Go");
    EXPECT_TRUE(source->outputs.empty());
    // Only the source is left to release; the target was already released by its own script.
    source->Release();
}
