-- Walks the script API of the Lua state it runs in against the description in
-- ScriptApi.lua. Each check returns a list of differences, each naming the
-- class and the member; an empty list passes.
local checks = {}

-- The description: classes in registration order, and what is not bound yet.
local classes, pending, nilresults, firstoverloads = {}, {}, {}, {}
do
    local description = assert(loadfile(ScriptApiDescription))
    setfenv(description, {
        Class = function(entry)
            local class = { name = entry[1], base = entry.base, collector = entry.collector or false, members = {} }
            for position = 2, #entry do
                local kind, name, detail = string.match(entry[position], "^(%a+) ([%w_.]+) ?(%S*)$")
                assert(kind, "unreadable member " .. entry[position] .. " of " .. class.name)
                local member = { kind = kind, name = name, detail = detail }
                if kind == "method" or kind == "static" then member.overloads = tonumber(string.match(detail, "^x(%d+)$")) or 1 end
                if kind == "variable" or kind == "constant" then member.value = tonumber(detail) end
                table.insert(class.members, member)
            end
            table.insert(classes, class)
        end,
        Pending = function(entries) pending = entries end,
        NilArguments = function(entries) nilresults = entries end,
        FirstOverloads = function(entries) firstoverloads = entries end,
    })
    description()
end

local function IsPending(class, member)
    return pending[class] ~= nil or (member ~= nil and pending[class .. "." .. member] ~= nil)
end

local valueclasses = {}
for _, class in ipairs(classes) do
    if class.collector then valueclasses[class.name] = true end
end

-- The name of a class table, or of whatever else a metatable is.
local function TableName(value)
    for _, class in ipairs(classes) do
        if rawget(_G, class.name) ~= nil and rawequal(rawget(_G, class.name), value) then return class.name end
    end
    return tostring(value)
end

-- What the runtime keeps in every class table besides the class's own members.
local function IsRuntimeKey(key)
    return type(key) ~= "string" or string.sub(key, 1, 2) == "__" or string.sub(key, 1, 6) == "tolua_" or
        key == ".get" or key == ".set" or key == ".collector"
end

-- Classes, their bases and collectors, and every member by name and kind;
-- constants and class-wide variables with their values.
function checks.Listing()
    local differences = {}
    local function Differ(text) table.insert(differences, text) end
    local described = {}
    for _, class in ipairs(classes) do
        described[class.name] = true
        local t = rawget(_G, class.name)
        if type(t) ~= "table" then
            if pending[class.name] == nil then Differ(class.name .. ": no class table") end
        elseif pending[class.name] ~= nil then
            Differ(class.name .. ": bound, but listed as pending (" .. pending[class.name] .. ")")
        else
            local base = getmetatable(t)
            if class.base ~= nil then
                if not rawequal(base, rawget(_G, class.base)) then
                    Differ(class.name .. ": base " .. TableName(base) .. ", expected " .. class.base)
                end
            elseif TableName(base) ~= tostring(base) then
                Differ(class.name .. ": base " .. TableName(base) .. ", expected none")
            end
            if (rawget(t, ".collector") ~= nil) ~= class.collector then
                Differ(class.name .. ": collector " .. tostring(rawget(t, ".collector") ~= nil))
            end
            local getters, setters = rawget(t, ".get") or {}, rawget(t, ".set") or {}
            local listed = {}
            for _, member in ipairs(class.members) do
                listed[member.name] = true
                local where = class.name .. "." .. member.name
                local present
                if member.kind == "method" or member.kind == "static" then
                    present = type(rawget(t, member.name)) == "function"
                else
                    present = getters[member.name] ~= nil
                end
                if not present then
                    if not IsPending(class.name, member.name) then Differ(where .. ": missing " .. member.kind) end
                elseif pending[where] ~= nil then
                    Differ(where .. ": bound, but listed as pending (" .. pending[where] .. ")")
                elseif member.kind == "method" or member.kind == "static" then
                    -- A method refuses the class table as its self; a static function takes it.
                    local ok, message = pcall(rawget(t, member.name), t, coroutine.create(function() end))
                    local refused = not ok and string.find(message, "argument #1 is 'class " .. class.name .. "'", 1, true)
                    if (refused ~= nil) ~= (member.kind == "method") then
                        Differ(where .. ": expected a " .. member.kind .. ", got " .. tostring(message))
                    end
                elseif member.kind == "constant" then
                    if setters[member.name] ~= nil then Differ(where .. ": a constant with a setter") end
                    if t[member.name] ~= member.value then
                        Differ(where .. ": constant " .. tostring(t[member.name]) .. ", expected " .. member.value)
                    end
                elseif member.kind == "variable" then
                    if setters[member.name] == nil then Differ(where .. ": a variable without a setter") end
                    if t[member.name] ~= member.value then
                        Differ(where .. ": variable " .. tostring(t[member.name]) .. ", expected " .. member.value)
                    end
                elseif member.kind == "field" then
                    if setters[member.name] == nil then Differ(where .. ": a field without a setter") end
                end
            end
            for key, value in pairs(t) do
                if not IsRuntimeKey(key) and type(value) == "function" and not listed[key] then
                    Differ(class.name .. "." .. key .. ": unexpected function")
                end
            end
            for key in pairs(getters) do
                if not listed[key] then Differ(class.name .. "." .. key .. ": unexpected field or constant") end
            end
        end
    end
    for class, work in pairs(pending) do
        local name = string.match(class, "^([^.]+)")
        if not described[name] then Differ(class .. ": pending (" .. work .. ") but not described") end
    end
    return differences
end

-- A thread passes no argument test: it stands for the surplus argument.
local surplus = coroutine.create(function() end)

-- An argument that passes the test named by an argument error.
local function ValueFor(expected)
    local class = string.gsub(expected, "^const ", "")
    if class == "number" then return 1 end
    if class == "string" then return "x" end
    if class == "boolean" then return true end
    if class == "table" then return {} end
    if valueclasses[class] then return _G[class]() end
    -- Engine objects and untyped pointers: nil passes.
    return nil
end

-- The Lua name that argument errors of a function name: constructors name 'new'.
local function ErrorName(name)
    if name == "new_local" or name == ".call" then return "new" end
    return name
end

-- Finds the parameters of a function's first registered overload by calling it
-- with one argument more each time: the argument error names the test that the
-- surplus argument failed, and a value that passes it takes its place. Self is
-- nil (methods) or the class table (static functions): the argument tests come
-- first, so nothing reaches the engine. Returns the names of the tests in
-- order, or nil and what went wrong; the search ends when the surplus argument
-- raises the function's own argument error with '[no object]' expected.
local function Signature(classname, member)
    local t = _G[classname]
    local f = rawget(t, member.name)
    local self = nil
    if member.kind == "static" then self = t end
    local arguments, expected, count = {}, {}, 0
    local heading = "error in function '" .. ErrorName(member.name) .. "'."
    for _ = 1, 24 do
        count = count + 1
        arguments[count] = surplus
        local ok, message = pcall(f, self, unpack(arguments, 1, count))
        if ok then return nil, "the call went through" end
        message = tostring(message)
        local position, given, wanted = string.match(message, "argument #(%d+) is '([^']*)'; '([^']*)' expected")
        if position == nil then
            -- A parameter that takes any value took the surplus one: add another.
            if string.find(message, "invalid 'self'", 1, true) == nil then return nil, message end
            expected[count] = "any"
        else
            if string.sub(message, 1, string.len(heading)) ~= heading then return nil, message end
            if tonumber(position) - 1 ~= count then return nil, message end
            if wanted == "[no object]" then
                if given ~= "thread" then return nil, message end
                expected[count] = nil
                return expected
            end
            expected[count] = wanted
            arguments[count] = ValueFor(wanted)
            if arguments[count] == nil and wanted ~= "userdata" and not string.find(wanted, "^%u") then
                return nil, "no value for '" .. wanted .. "'"
            end
        end
    end
    return nil, "no end of the argument list found"
end

-- Every bound function called with one argument too many raises the argument
-- error with its own Lua name.
function checks.SurplusArguments()
    local differences = {}
    for _, class in ipairs(classes) do
        local t = rawget(_G, class.name)
        for _, member in ipairs(class.members) do
            if (member.kind == "method" or member.kind == "static") and t ~= nil and rawget(t, member.name) ~= nil then
                local found, failure = Signature(class.name, member)
                if found == nil then table.insert(differences, class.name .. "." .. member.name .. ": " .. failure) end
            end
        end
    end
    return differences
end

-- Every static function called with a dot (no class table) raises the class-table error.
function checks.DotCalls()
    local differences = {}
    for _, class in ipairs(classes) do
        local t = rawget(_G, class.name)
        for _, member in ipairs(class.members) do
            if member.kind == "static" and t ~= nil and rawget(t, member.name) ~= nil then
                local ok, message = pcall(rawget(t, member.name))
                local expected = "error in function '" .. ErrorName(member.name) .. "'.\n     argument #1 is '[no object]'; '" ..
                    class.name .. "' expected.\n"
                if ok or not string.find(tostring(message), expected, 1, true) then
                    table.insert(differences, class.name .. "." .. member.name .. ": " .. tostring(message))
                end
            end
        end
    end
    return differences
end

-- Objects to assign fields of: engine objects made for the check (released
-- afterwards), values made by calling the class table.
local makers = {
    Asset = function() return Material:Create() end,
    Entity = function() return Pivot:Create() end,
    Attractor = function() return Attractor:Create() end,
    Camera = function() return Camera:Create() end,
}

-- Fields whose assignment goes through the engine's own operations (or is
-- refused); their errors name what the engine accepts.
local links = { ["Entity.world"] = true, ["Entity.parent"] = true, ["Camera.gbuffer"] = true }

local function Assign(object, name, value)
    return pcall(function() object[name] = value end)
end

-- Every field given a value of the wrong kind raises the assignment error with
-- the kind it expects; nil stores "" in a text and false in a boolean, and is
-- refused by a value field. Class-wide integers truncate the number given.
function checks.FieldSetters()
    local differences = {}
    local function Differ(where, text) table.insert(differences, where .. ": " .. tostring(text)) end
    for _, class in ipairs(classes) do
        local t = rawget(_G, class.name)
        for _, member in ipairs(class.members) do
            local where = class.name .. "." .. member.name
            if member.kind == "field" and t ~= nil and not IsPending(class.name, member.name) then
                local object = valueclasses[class.name] and t() or makers[class.name]()
                local kind = member.detail
                local wrong = 1
                if kind == "number" or kind == "string" then wrong = {} end
                local ok, message = Assign(object, member.name, wrong)
                local expected = "invalid type in variable assignment.\n     value is '" .. type(wrong) .. "'; '"
                if not links[where] then expected = expected .. kind .. "' expected.\n" end
                if ok or string.sub(tostring(message), 1, string.len(expected)) ~= expected then Differ(where, message) end
                if kind == "string" or kind == "boolean" then
                    ok, message = Assign(object, member.name, nil)
                    local stored = object[member.name]
                    if not ok then
                        Differ(where, message)
                    elseif stored ~= (kind == "string" and "" or false) then
                        Differ(where, "nil stored " .. tostring(stored))
                    end
                elseif valueclasses[kind] then
                    ok, message = Assign(object, member.name, nil)
                    expected = "invalid type in variable assignment.\n     value is 'nil'; 'value' expected.\n"
                    if ok or message ~= expected then Differ(where, message) end
                end
                if not valueclasses[class.name] then object:Release() end
            elseif member.kind == "variable" and t ~= nil and not IsPending(class.name, member.name) then
                -- A class-wide integer truncates what it is given, and refuses what is no number.
                local ok, message = Assign(t, member.name, 8.7)
                if not ok or t[member.name] ~= 8 then Differ(where, message or ("8.7 stored " .. tostring(t[member.name]))) end
                ok, message = Assign(t, member.name, {})
                local expected = "invalid type in variable assignment.\n     value is 'table'; 'number' expected.\n"
                if ok or message ~= expected then Differ(where, message) end
                Assign(t, member.name, member.value)
            end
        end
    end
    return differences
end

-- Objects whose methods take nil for their object arguments in the sweep below.
local instances = {
    Entity = function() return Pivot:Create() end,
    Model = function() return Model:Box() end,
    Camera = function() return Camera:Create() end,
    Attractor = function() return Attractor:Create() end,
    Surface = function() return Surface:Create() end,
    Material = function() return Material:Create() end,
    World = function() return World:Create() end,
    Shape = function() return Shape:Box() end,
    Texture = function() return Texture:Create(4, 4) end,
    Shader = function() return Shader:Create() end,
    Source = function() return Source:Create() end,
    Stream = function() return FileSystem:WriteFile("nil-arguments.bin") end,
}

-- Static functions left out: they change the current driver or the Lua stack of
-- the very call that runs the sweep (each has tests of its own).
local unswept = { Interpreter = true, ["GraphicsDriver.SetCurrent"] = true, ["PhysicsDriver.SetCurrent"] = true,
    ["SoundDriver.SetCurrent"] = true, ["NetworkDriver.SetCurrent"] = true }

-- The values given, with their count (nil ones too).
local function Pack(...)
    return { n = select("#", ...), ... }
end

-- What a call gave, as text: "ok: " and the results (objects by their type
-- name), or "error: " and the message.
local function Outcome(ok, ...)
    local texts = {}
    for index = 1, select("#", ...) do
        local value = select(index, ...)
        texts[index] = type(value) == "userdata" and tolua.type(value) or tostring(value)
    end
    return (ok and "ok: " or "error: ") .. table.concat(texts, ", ")
end

-- Every object argument that takes nil is given nil, one at a time, with
-- passing values for the rest and a fresh object as self, and gives the result
-- that NilArguments of ScriptApi.lua defines for it. Left out, and tested as
-- programs on the OpenGL driver: calls whose nil is the engine's "Assert
-- failed." (which ends the program), defined as "program error", and methods
-- of classes that the test's graphics driver makes no object of (render
-- targets, contexts).
function checks.NilArguments()
    local differences = {}
    local made = {}
    local swept = {}
    for _, class in ipairs(classes) do
        local t = rawget(_G, class.name)
        for _, member in ipairs(class.members) do
            local where = class.name .. "." .. member.name
            local sweep = member.kind == "method" or (not unswept[class.name] and not unswept[where])
            if sweep and t ~= nil and rawget(t, member.name) ~= nil then
                local expected = Signature(class.name, member)
                for position, name in ipairs(expected or {}) do
                    local wanted = string.gsub(name, "^const ", "")
                    local call = where .. " #" .. (position + 1)
                    if string.find(wanted, "^%u") and not valueclasses[wanted] then
                        swept[call] = true
                        local defined = nilresults[call]
                        if defined == nil then
                            table.insert(differences, call .. ": nil has no defined result")
                        elseif defined ~= "program error" and defined ~= "program test" and (member.kind == "static" or instances[class.name] ~= nil) then
                            local arguments = {}
                            for index, other in ipairs(expected) do
                                if index ~= position then arguments[index] = ValueFor(other) end
                            end
                            local self = t
                            if member.kind == "method" then
                                self = instances[class.name]()
                                table.insert(made, self)
                            end
                            local results = Pack(pcall(rawget(t, member.name), self, unpack(arguments, 1, #expected)))
                            local outcome = Outcome(unpack(results, 1, results.n))
                            if outcome ~= defined then table.insert(differences, call .. ": " .. outcome .. ", expected " .. defined) end
                            -- What a static function made carries the creator's reference (and "new" is not Lua's).
                            for index = 2, results.n do
                                local made = results[index]
                                if member.kind == "static" and type(made) == "userdata" and
                                    (member.name == "new" or not valueclasses[tolua.type(made)]) then
                                    made:Release()
                                end
                            end
                        end
                    end
                end
            end
        end
    end
    for call in pairs(nilresults) do
        if not swept[call] then table.insert(differences, call .. ": defined, but takes no nil object") end
    end
    for _, object in ipairs(made) do
        pcall(object.Release, object)
    end
    return differences
end

-- The globals that the registration adds to a state that had only the given
-- ones: the class tables, import and the runtime's tolua table, nothing else.
function checks.Globals(before)
    local differences = {}
    local expected = { import = "function", tolua = "table" }
    for _, class in ipairs(classes) do
        if pending[class.name] == nil then expected[class.name] = "table" end
    end
    for name, value in pairs(_G) do
        if not before[name] and name ~= "ScriptApiDescription" then
            if expected[name] == nil then
                table.insert(differences, name .. ": an unexpected global")
            elseif type(value) ~= expected[name] then
                table.insert(differences, name .. ": a " .. type(value))
            end
        end
    end
    for name in pairs(expected) do
        if rawget(_G, name) == nil then table.insert(differences, name .. ": missing") end
    end
    return differences
end

-- A class table does not reach the static functions and constants of its base
-- classes (an object of the class does reach the constants).
function checks.DerivedTables()
    local differences = {}
    local byname = {}
    for _, class in ipairs(classes) do byname[class.name] = class end
    for _, class in ipairs(classes) do
        local t = rawget(_G, class.name)
        local own = {}
        for _, member in ipairs(class.members) do own[member.name] = true end
        local base = byname[class.base or ""]
        while t ~= nil and base ~= nil do
            for _, member in ipairs(base.members) do
                if (member.kind == "static" or member.kind == "constant") and not own[member.name] and
                    not string.find(member.name, "^%.") and t[member.name] ~= nil then
                    table.insert(differences, class.name .. "." .. member.name .. ": reaches " .. base.name .. "'s " ..
                        member.kind)
                end
            end
            base = byname[base.base or ""]
        end
    end
    return differences
end

-- Overloads register in their order: the first registered one names the
-- argument error of a call that none takes.
function checks.FirstOverloads()
    local differences = {}
    local seen = {}
    for _, class in ipairs(classes) do
        local t = rawget(_G, class.name)
        for _, member in ipairs(class.members) do
            local where = class.name .. "." .. member.name
            if member.overloads ~= nil and member.overloads > 1 and t ~= nil and rawget(t, member.name) ~= nil and
                not IsPending(class.name, member.name) then
                seen[where] = true
                local found, failure = Signature(class.name, member)
                local text = found ~= nil and table.concat(found, ", ") or failure
                if firstoverloads[where] == nil then
                    table.insert(differences, where .. ": no first overload described (it tests " .. text .. ")")
                elseif text ~= firstoverloads[where] then
                    table.insert(differences, where .. ": the first overload tests " .. text .. ", expected " ..
                        firstoverloads[where])
                end
            end
        end
    end
    for where in pairs(firstoverloads) do
        local class, member = string.match(where, "^([^.]+)%.(.+)$")
        if not seen[where] and not IsPending(class, member) then
            table.insert(differences, where .. ": described, but has no overloads bound")
        end
    end
    return differences
end

return checks
