-- Run by the tolua++ generator (through generator.lua): rewrites of the
-- wrappers it writes.
-- - Every number a wrapper converts to an integer type (parameters, field
--   values) goes through ClampToInteger (core/ClampToInteger.h) instead of a
--   plain cast, which is undefined for NaN and for numbers beyond the range.
-- - A field getter or setter reads its self through ScriptFieldSelf
--   (scripting/ObjectScripting.h), which checks the class: the generated one
--   reads whatever user data it is handed (a script can call the accessors of
--   a class table's ".get" and ".set" tables directly) as an object of it.
-- - The opening of the bindings in a state ends with ScriptBindingsOpened
--   (scripting/ScriptTypeCheck.h): the type tests' caches start afresh and the
--   classes get their cached method lookups.
-- - A getter of a field that is an object (an entity's position) pushes it
--   through ScriptPushMember, which marks it as living inside its owner: no
--   release from a script deletes it.
-- - A function that makes objects pushes its result through ScriptPushCreated,
--   which records that the script holds a reference of its own: only such a
--   reference may move to Lua's collector (scripting/ObjectScripting.h).
-- - An Interpreter function that pushes onto the main thread's stack first
--   makes sure it has room there (scripting/ScriptStackRoom.h): from a
--   coroutine its pushes pile up on the frame that resumed the coroutine.
local integertypes = {}
for _, name in ipairs({
    "char", "signed char", "unsigned char", "short", "unsigned short", "int", "unsigned", "unsigned int",
    "long", "unsigned long", "long long", "unsigned long long", "size_t",
    "int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t", "uint32_t", "int64_t", "uint64_t",
}) do
    integertypes[name] = true
end

-- "((int)  tolua_tonumber(...))" becomes "((int)  ClampToInteger<int>(tolua_tonumber(...)))".
local function ClampIntegers(code)
    return (string.gsub(code, "%(%(([%w_ ]-)%)(%s*)tolua_tonumber(%b())%)", function(ctype, blank, arguments)
        local bare = string.gsub(string.gsub(ctype, "^%s*const%s+", ""), "%s+$", "")
        if not integertypes[bare] then return nil end
        return "((" .. ctype .. ")" .. blank .. "ClampToInteger<" .. bare .. ">(tolua_tonumber" .. arguments .. "))"
    end))
end

-- "Vec3* self = (Vec3*)  tolua_tousertype(tolua_S,1,0);" reads self through ScriptFieldSelf.
local function CheckFieldSelf(code)
    return (string.gsub(code, "%(([%w_:]+)%*%)(%s*)tolua_tousertype%(tolua_S,1,0%)", function(class, blank)
        return "(" .. class .. "*)" .. blank .. "ScriptFieldSelf(tolua_S,\"const " .. class .. "\")"
    end))
end

-- "tolua_pushusertype(tolua_S,(void*)&self->position,"Vec3")" pushes through ScriptPushMember.
local function MarkMembers(code)
    local pattern = "tolua_pushusertype%(tolua_S,%(void%*%)&self%->([%w_]+),"
    return (string.gsub(code, pattern, "ScriptPushMember(tolua_S,&self->%1,"))
end

-- Functions that give the caller a reference of its own to a new object (the
-- engine's naming: each says "one reference for the caller"), whatever their
-- class; "new" is a constructor, in both its plain and its Lua-owned form.
local creators = {}
for _, name in ipairs({
    "new", "Create", "Load", "Copy", "Instance", "Box", "Cylinder", "Cone", "Sphere", "ConvexHull",
    "ConvexDecomposition", "PolyMesh", "Hinge", "Slider", "Ball", "Fixed", "CubeMap", "Extract", "ReadFile",
    "WriteFile", "OpenFile",
}) do
    creators[name] = true
end

-- The Interpreter functions that leave a value on the main thread's stack.
local pushers = {}
for _, name in ipairs({
    "PushValue", "PushNull", "NewTable", "PushBool", "PushInt", "PushFloat", "PushString", "PushCObject",
    "PushObject", "PushVec2", "PushVec3", "PushVec4", "PushMat3", "PushMat4", "PushAABB", "GetGlobal", "GetField",
    "GetTable",
}) do
    pushers[name] = true
end

-- "tolua_pushusertype(tolua_S,(void*)tolua_ret," pushes through ScriptPushCreated in a creator.
local function MarkCreated(code, func)
    if not creators[func.name] then return code end
    return (string.gsub(code, "tolua_pushusertype%(tolua_S,%(void%*%)tolua_ret,", "ScriptPushCreated(tolua_S,(void*)tolua_ret,"))
end

-- The body of a pushing Interpreter function (after the argument checks,
-- before its locals) begins with the stack check.
local function CheckStackRoom(code, func)
    local class = func.parent
    if class == nil or class.name ~= "Interpreter" or not pushers[func.name] then return code end
    local body = "\n#endif\n {\n"
    local at = string.find(code, body, 1, true)
    if at == nil then error("wrappers.lua: the body of Interpreter " .. func.name .. " was not found", 0) end
    local stop = at + string.len(body) - 1
    return string.sub(code, 1, stop) .. '  ScriptEnsureStackRoom(tolua_S,"' .. func.name .. '");\n' ..
        string.sub(code, stop + 1)
end

-- Runs a code writer with its output gathered, then writes the output
-- rewritten by rewrite, which also receives the writer's object (its self).
-- (The generator loads this file the Lua 5.0 way: a function's variable
-- arguments are its table arg, and "..." may stand only in a parameter list.)
local function Rewritten(writer, rewrite)
    return function(...)
        local arguments = arg
        local written = {}
        local realwrite = write
        write = function(...)
            for i = 1, arg.n do written[table.getn(written) + 1] = tostring(arg[i]) end
        end
        local ok, failure = pcall(writer, unpack(arguments, 1, arguments.n))
        write = realwrite
        if not ok then error(failure, 0) end
        realwrite(rewrite(table.concat(written), arguments[1]))
    end
end

-- The last lines of the open function: " tolua_endmodule(tolua_S);", " return 1;", "}".
local function FinishOpening(code)
    local closing = "\n tolua_endmodule(tolua_S);\n return 1;\n}"
    local at = string.find(code, closing, 1, true)
    if at == nil then error("wrappers.lua: the open function's end was not found", 0) end
    return string.sub(code, 1, at - 1) .. "\n tolua_endmodule(tolua_S);\n ScriptBindingsOpened(tolua_S);\n return 1;\n}" ..
        string.sub(code, at + string.len(closing))
end

-- The open function.
classPackage.register = Rewritten(classPackage.register, FinishOpening)
-- Functions, constructors and operators; field getters and setters.
classFunction.supcode = Rewritten(classFunction.supcode, function(code, func)
    return CheckStackRoom(MarkCreated(ClampIntegers(code), func), func)
end)
classVariable.supcode = Rewritten(classVariable.supcode, function(code)
    return MarkMembers(CheckFieldSelf(ClampIntegers(code)))
end)
