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

-- Members of these classes register in this order, whatever order their package
-- declares them in (a name not listed follows the listed ones; the overloads of
-- one name keep their written order). Other classes register as written.
local memberorder = {
    Asset = {"path", "GetPath", "Copy", "Unmanaged", "CreateNew", "LoadQuiet" },
    Context = {"Screenshot", "GetWindow", "Sync", "Create", "GetCurrent", "SetCurrent", "DrawStats", "DrawRect",
        "DrawLine", "Plot", "DrawImage", "GetColor", "SetTranslation", "SetRotation", "SetScale", "SetFont",
        "GetFont", "DrawText", "SetShader", "GetShader", "SetBlendMode", "GetBlendMode" },
    Entity = {"world", "position", "rotation", "scale", "mat", "parent", "GetDistanceToEntity", "GetDistance",
        "EmitSound", "GetCulled", "SetOcclusionCullingMode", "GetOcclusionCullingMode",
        "SetCharacterControllerAngle", "GetCharacterControllerAngle", "GetPhysicsMode", "GetAirborne", "GetCrouched",
        "GoToPoint", "Follow", "Stop", "SetInput", "SetPhysicsMode", "RemoveAnimationSequence",
        "ExtractAnimationSequence", "SetPickMode", "GetPickMode", "SetQuaternion", "GetQuaternion", "CopyAnimations",
        "LoadAnimation", "GetAnimationFrame", "CountAnimations", "GetAnimationLength", "LockMatrix", "UnlockMatrix",
        "GetParent", "SetAnimationFrame", "GetComponent", "SetFriction", "GetPickRadius", "SetPickRadius",
        "GetGravityMode", "SetGravityMode", "SetSweptCollisionMode", "GetSweptCollisionMode", "BuildShape",
        "SetMass", "GetMass", "GetViewRange", "SetViewRange", "SetScript", "AddForce", "AddTorque", "GetVelocity",
        "GetPointVelocity", "GetOmega", "SetVelocity", "SetOmega", "Pick", "SetPosition", "Translate", "OnCollision",
        "Turn", "Debug", "SetRotation", "SetScale", "GetPosition", "GetRotation", "GetScale", "GetMatrix",
        "SetCollisionType", "GetCollisionType", "SetColor", "GetColor", "SetIntensity", "GetIntensity", "Move",
        "AlignToVector", "Point", "SetMatrix", "GetAABB", "UpdateAABB", "CopyTo", "Copy", "Instance", "CopyKids",
        "FindChild", "CountKeys", "GetKeyName", "GetKeyValue", "SetKeyValue", "ClearKeys", "Hide", "Show", "Active",
        "SetMaterial", "GetMaterial", "CountChildren", "GetChild", "SetParent", "Hidden", "PhysicsSetRotation",
        "PhysicsSetPosition", "AddPointForce", "SetNavigationMode", "GetNavigationMode", "SetShape", "GetShape",
        "SetShadowMode", "GetShadowMode", "AddBuoyancyForce", "CalcAverageOmega", "NearViewRange", "MediumViewRange",
        "FarViewRange", "MaxViewRange", "LocalAABB", "GlobalAABB", "RecursiveAABB", "RigidBodyPhysics",
        "CharacterPhysics", "SpherePick", "PolygonPick" },
    Attractor = {"range", "force", "fadeOut", "GetAlphaMode", "SetAlphaMode", "GetForce", "SetForce", "GetRange",
        "SetRange", "Create" },
    Camera = {"gbuffer", "Create", "SetMultisampleMode", "GetMultisampleMode", "ClearPostEffects", "AddPostEffect",
        "GetZoom", "SetRenderMode", "GetRenderMode", "GetLightingMode", "SetDebugEntityBoxesMode",
        "GetDebugEntityBoxesMode", "SetDebugPhysicsMode", "SetDebugNavigationMode", "GetDebugNavigationMode",
        "GetDebugPhysicsMode", "CullsEntity", "Pick", "Project", "UnProject", "GetRange", "SetRange",
        "SetProjectionMode", "GetProjectionMode", "SetClearColor", "GetClearColor", "SetZoom", "SetFOV", "GetFOV" },
    Model = {"AddSurface", "CountSurfaces", "GetSurface", "SetMaterial", "UpdateAABB", "FindSurface", "Box",
        "Sphere", "Cone", "Cylinder", "Create", "Load" },
    Font = {"DrawText", "GetTextWidth", "GetHeight", "Pixel", "Smooth", "LCD", "English", "Load" },
    Material = {"SetFloat", "SetVec2", "SetVec3", "SetVec4", "SetBlendMode", "GetBlendMode", "SetColor", "GetColor",
        "SetShader", "SetTexture", "GetTexture", "GetShader", "SetBackFaceCullMode", "GetBackFaceCullMode",
        "SetSortMode", "SetLightingMode", "GetLightingMode", "GetSortMode", "SetDepthTestMode", "GetDepthTestMode",
        "SetDepthMaskMode", "GetDepthMaskMode", "SetShadowMode", "GetShadowMode", "GetFloat", "GetVec2", "GetVec3",
        "GetVec4", "GetMat3", "GetMat4", "Create", "Load" },
}

local function ranks(list)
    local rank = {}
    for position, name in ipairs(list) do rank[name] = position end
    return rank
end
local classrank = ranks(classorder)
local typerank = ranks(typeorder)
local unlisted = table.getn(classorder) + 1

-- Sorts the items of a container (a package, a class) by rank, the ones of equal rank in written order.
local function SortItems(container, rank)
    local entries = {}
    for position = 1, table.getn(container) do
        entries[position] = { item = container[position], rank = rank(container[position]), position = position }
    end
    table.sort(entries, function(a, b)
        if a.rank ~= b.rank then return a.rank < b.rank end
        return a.position < b.position
    end)
    for position, entry in ipairs(entries) do container[position] = entry.item end
end

-- Classes first in the listed order; everything else (verbatim code, the
-- global functions) after them in the order written.
function pre_output_hook(package)
    SortItems(package, function(item)
        return item.classtype == "class" and classrank[item.name] or unlisted
    end)
    for position = 1, table.getn(package) do
        local item = package[position]
        local order = item.classtype == "class" and memberorder[item.name] or nil
        if order ~= nil then
            local rank = ranks(order)
            local last = table.getn(order) + 1
            SortItems(item, function(member) return rank[member.lname] or last end)
        end
    end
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
