// The script pass and the connection pass of scene files: each entity's first
// script with the property values its class declares, then the connections
// between the entities' components with their arguments.
#include <cctype>
#include <climits>
#include <cstdlib>

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scene/Entity.h"
#include "scenefiles/Map.h"
#include "scripting/Component.h"
#include "scripting/ComponentBase.h"
#include "scripting/Connection.h"

namespace {
// Each field counts as four bytes, so these are the least a record can take: a connection's six
// fields give 24. The characters of a string come on top.
const long long ScriptBytes = 8;       // path and property count
const long long PropertyBytes = 12;    // name, value kind, value
const long long ConnectionBytes = 24;  // five fields and the argument count
const long long ArgumentBytes = 12;    // source, ignored string, name
const int IgnoredConnectionInts = 3;
// Connection::SetArgument grows its list to any index: more arguments than this are refused.
const int MaxArguments = 256;
// The value kind of a property that holds text; every other kind holds an entity id.
const int TextValue = 0;

// The longest decimal number at the start of text after white space: sign,
// digits, a fraction and an exponent; "" when there is none.
std::string DecimalPrefix(const std::string& text, bool integer)
{
    // The cast matters: isspace and isdigit are undefined for a negative char, which a byte above
    // 127 can be.
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    size_t end = start;
    // Moves the position past a run of digits and tells whether there was at least one.
    auto digits = [&](size_t& at) {
        size_t first = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        return at > first;
    };
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool whole = digits(end);
    // An integer ends at the first character that is no digit: "12.7" gives "12", and a lone sign
    // gives "".
    if (integer) return whole ? text.substr(start, end - start) : "";
    bool fraction = false;
    if (end < text.size() && text[end] == '.')
    {
        // The point counts only with a digit on one side of it: "5." and ".5" are numbers, "." is
        // not.
        size_t after = end + 1;
        fraction = digits(after);
        if (whole || fraction) end = after;
    }
    if (!whole && !fraction) return "";
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        // An "e" without digits after it is left out: "2e+" gives "2", while "2e+3" is taken
        // whole.
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (digits(exponent)) end = exponent;
    }
    return text.substr(start, end - start);
}

// Cutting the text first keeps strtod from accepting its other forms, such as "inf" or
// hexadecimal: "0x10" gives 0, as does text without a number.
float DecimalFloat(const std::string& text)
{
    return static_cast<float>(std::strtod(DecimalPrefix(text, false).c_str(), nullptr));
}

int DecimalInt(const std::string& text)
{
    // strtol stops at the limits of long; where long is wider than int, the checks below narrow
    // the rest, so "3000000000" gives INT_MAX instead of a wrapped negative number.
    long value = std::strtol(DecimalPrefix(text, true).c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// A property value on the component by the type its class declares.
void ApplyProperty(Component* component, const std::string& name, const std::string& type, const std::string& text,
                   Entity* target)
{
    // The declared type decides, not the value kind in the file. Text given for an "entity"
    // property leaves target null and sets nothing; an entity given for a "float" property comes
    // with empty text and sets 0. An unlisted type sets nothing.
    if (type == "entity")
    {
        if (target != nullptr) component->SetObject(name, target, false);
    }
    else if (type == "float")
        component->SetFloat(name, DecimalFloat(text));
    else if (type == "int" || type == "choice")
        component->SetInt(name, DecimalInt(text));
    else if (type == "vec2")
        component->SetObject(name, new Vec2(text), true);
    else if (type == "vec3")
        component->SetObject(name, new Vec3(text), true);
    else if (type == "vec4" || type == "color")
        component->SetObject(name, new Vec4(text), true);
    else if (type == "bool")
        component->SetBool(name, DecimalInt(text) != 0);
    else if (type == "string" || type == "choiceedit" || type == "path")
        component->SetString(name, text);
}
}

void Map::ReadScripts()
{
    for (size_t i = 0; i < loadedentities.size(); ++i)
    {
        // The entry is looked up afresh on each round, because a script run for an earlier entity
        // may have emptied it.
        Entity* entity = loadedentities[i];
        if (entity == nullptr || entity->prefab) continue;
        // A copy: the script may delete the entity, and its entry with it.
        std::optional<Block> block = loadedblocks[i]->script;
        if (!block) continue;
        std::optional<Block> connection = ReadScriptBlock(entity, *block);
        // The entity is checked again after its properties were set; the block is kept for
        // ReadConnections, which runs over the same two parallel lists.
        if (connection && loadedentities[i] != nullptr) loadedblocks[i]->connection = connection;
    }
}

// Returns what is left of the block behind the scripts, where the connections start, or nothing
// when the entity is gone and must not be touched again.
std::optional<Map::Block> Map::ReadScriptBlock(Entity* entity, const Block& block)
{
    SeekTo(block.start, "script block");
    partend = block.end;
    int scripts = ReadCount(ScriptBytes, "script count");
    Component* component = nullptr;
    for (int k = 0; k < scripts; ++k)
    {
        std::string scriptpath = ReadString();
        bool lua = String::Lower(FileSystem::ExtractExt(scriptpath)) == "lua";
        // There is no early exit here: the properties of a refused script still follow in the
        // stream and have to be read past.
        if (!lua) Debug::Failure("Script file \"" + scriptpath + "\" has no extension \"lua\".");
        else if (k == 0)
        {
            entity->SetScript(scriptpath, false);
            // Running the class may have deleted the entity.
            if (!IsLoaded(entity)) return std::nullopt;
            component = entity->GetComponent();
        }
        int properties = ReadCount(PropertyBytes, "property count");
        for (int p = 0; p < properties; ++p)
        {
            std::string name = String::Trim(ReadString());
            std::string text;
            Entity* target = nullptr;
            // The value is read in full before anything decides whether it is used, so that the
            // next property starts at the right place.
            if (stream->ReadInt() == TextValue)
                text = ReadString();
            else
            {
                int id = stream->ReadInt();
                // Id 0 means no entity. An id that is not in the map also leaves target null.
                auto entry = id != 0 ? entitiesbyid.find(id) : entitiesbyid.end();
                if (entry != entitiesbyid.end()) target = entry->second;
            }
            // Values of later scripts, or of a first script that gave no component or class, are
            // dropped here, after reading.
            if (k != 0 || component == nullptr || component->scriptclass == nullptr) continue;
            auto declared = component->scriptclass->properties.find(name);
            if (declared != component->scriptclass->properties.end())
                ApplyProperty(component, name, declared->second, text, target);
        }
    }
    if (Left() < 0) Damaged("Map script block cut short.");
    // For a block from 100 to 180 whose scripts end at 140, this is 140 to 180.
    return Block{stream->GetPos(), block.end};
}

// Has to run after ReadScripts, which finds the connection blocks of scripted entities and gives
// both ends the components that a connection needs.
void Map::ReadConnections()
{
    for (size_t i = 0; i < loadedentities.size(); ++i)
    {
        Entity* entity = loadedentities[i];
        if (entity == nullptr || entity->prefab) continue;
        std::optional<Block> block = loadedblocks[i]->connection;
        if (block) ReadConnectionBlock(entity, *block);
    }
}

void Map::ReadConnectionBlock(Entity* entity, const Block& block)
{
    SeekTo(block.start, "connection block");
    partend = block.end;
    for (int skip = 0; skip < IgnoredConnectionInts; ++skip) stream->ReadInt();
    int connections = ReadCount(ConnectionBytes, "connection count");
    for (int c = 0; c < connections; ++c)
    {
        // This string and the one after the target are read only to step over them.
        ReadString();
        std::string output = ReadString();
        Entity* target = ReadEntityReference();
        ReadString();
        std::string input = ReadString();
        Connection* connection = nullptr;
        Component* source = entity->GetComponent();
        // Without a component at both ends the connection stays null, but its arguments are still
        // read below.
        if (target != nullptr && source != nullptr && target->GetComponent() != nullptr)
            connection = source->AddOutput(output, target->GetComponent(), input);
        int arguments = stream->ReadInt();
        // ArgumentBytes is long long, so the product cannot overflow. Three arguments need at
        // least 36 bytes and are refused when 30 are left.
        if (arguments < 0 || arguments > MaxArguments || arguments * ArgumentBytes > Left())
        {
            Debug::Failure("Map connection argument count " + String::FromInt(arguments) + " out of range.");
            // Without a usable count the next connection cannot be found, so the rest of this
            // entity's are dropped. Those already added stay, and the next entity has its own
            // block.
            return;
        }
        for (int a = 0; a < arguments; ++a)
        {
            Entity* argument = ReadEntityReference();
            ReadString();
            std::string function = ReadString();
            // The index is the position in the file: if argument 0 has no component, argument 1
            // still goes to index 1.
            if (argument != nullptr && connection != nullptr && argument->GetComponent() != nullptr)
                connection->SetArgument(argument->GetComponent(), function, a);
        }
    }
    if (Left() < 0) Damaged("Map connection block cut short.");
}
