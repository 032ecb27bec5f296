-- Run by the tolua++ generator (through generator.lua) before it reads engine.pkg: makes the
-- registration follow the script API's class order, whichever subsystem
-- package declares a class. A class not listed here registers after them.
local classorder = {
    "Object", "Asset", "Blend", "Buffer", "Collision", "Color", "Component", "Context", "Device", "Driver",
    "GraphicsDriver", "OpenGLES2GraphicsDriver", "NetworkDriver", "PhysicsDriver", "NewtonDynamicsPhysicsDriver",
    "SoundDriver", "OpenALSoundDriver", "Entity", "Attractor", "Bone", "Brush", "Camera", "Emitter", "Joint",
    "Light", "DirectionalLight", "PointLight", "SpotLight", "Listener", "Model", "Pivot", "Sprite", "Terrain",
    "Event", "Font", "Interpreter", "Key", "Map", "Material", "AABB", "dVec3", "Mat3", "Mat4", "Math", "Plane",
    "Quat", "Vec2", "Vec3", "Vec4", "PickInfo", "Prefab", "Shader", "Shape", "Sound", "Source", "Steamworks",
    "Stream", "Surface", "Texture", "Transform", "Window", "World", "Debug", "FileSystem", "System", "Time",
}

-- The type names register in this order (the classes and two opaque names).
local typeorder = {
    "Emitter", "Mat4", "Face", "Quat", "Component", "NewtonDynamicsPhysicsDriver", "OpenALSoundDriver", "Math",
    "Prefab", "Light", "uint64_t", "Listener", "Mat3", "Surface", "Color", "GraphicsDriver", "Key", "Material",
    "Collision", "Map", "Event", "Driver", "Model", "Source", "Vec2", "Asset", "OpenGLES2GraphicsDriver", "Time",
    "Bone", "Entity", "PhysicsDriver", "Context", "Texture", "Buffer", "Terrain", "Blend", "Sprite", "Camera",
    "Object", "NetworkDriver", "DirectionalLight", "Pivot", "Window", "AABB", "Shader", "FileSystem", "Attractor",
    "World", "Vec3", "SpotLight", "Sound", "Transform", "Brush", "Joint", "Debug", "Stream", "Device",
    "Steamworks", "PointLight", "System", "PickInfo", "Vec4", "Plane", "SoundDriver", "Interpreter", "dVec3",
    "Shape", "Font",
}

local function ranks(list)
    local rank = {}
    for position, name in ipairs(list) do rank[name] = position end
    return rank
end
local classrank = ranks(classorder)
local typerank = ranks(typeorder)
local unlisted = table.getn(classorder) + 1

-- Classes first in the listed order; everything else (verbatim code, the
-- global functions) after them in the order written.
function pre_output_hook(package)
    local entries = {}
    for position = 1, table.getn(package) do
        local item = package[position]
        local rank = item.classtype == "class" and classrank[item.name] or nil
        entries[position] = { item = item, rank = rank or unlisted, position = position }
    end
    table.sort(entries, function(a, b)
        if a.rank ~= b.rank then return a.rank < b.rank end
        return a.position < b.position
    end)
    for position, entry in ipairs(entries) do package[position] = entry.item end
end

-- tolua++ writes the type names while walking a hash table; walk them in order instead.
local preamble = classPackage.preamble
function classPackage:preamble()
    local walk = foreach
    foreach = function(t, f)
        if t ~= _usertype then return walk(t, f) end
        local names = {}
        for _, name in pairs(t) do table.insert(names, name) end
        table.sort(names, function(a, b)
            local ra, rb = typerank[a] or unlisted, typerank[b] or unlisted
            if ra ~= rb then return ra < rb end
            return a < b
        end)
        for _, name in ipairs(names) do f(name, name) end
    end
    preamble(self)
    foreach = walk
end
