-- The demo game: opens a window, builds the navigation mesh of a floor and
-- drops a few boxes, spheres and a pyramid (models; the pyramid collides as
-- the convex hull of its corners) onto it for three seconds of game time,
-- while a cylinder and a cone turn beside them and a character walks across
-- the floor; a scene file (written by the build) adds crates of a prefab
-- that fall onto a slab at the back, a second sun and a sign whose script reads its text
-- from the file. A directional light and a point light light the scene, each model
-- in the colour of its material, over a background whose colour fades (one
-- sphere chimes as it falls); over the picture a title, the frame count and
-- how many bodies rest so far, a badge drawn into a render target and a bar
-- that fills as time goes by. It takes a screenshot of the last frame, tells
-- how many bodies came to rest and whether the character arrived, and ends.
-- Escape, the close box or the first button of a store controller end it early.

local FrameCount = 30
-- Game time of one frame: 30 frames make three seconds.
local FrameRate = 10

local Width, Height = 640, 480

-- Where the bodies start, a little above the floor, and the colours of their materials.
local Red, Green, Yellow = { 0.9, 0.2, 0.15 }, { 0.2, 0.8, 0.3 }, { 0.95, 0.8, 0.2 }
local Drops = {
    { shape = "box", x = -3, y = 1.5, z = 0, color = Red },
    { shape = "sphere", x = -1, y = 2, z = 1, color = Green },
    { shape = "box", x = 1, y = 1, z = -1, color = Red },
    { shape = "sphere", x = 3, y = 1.5, z = 0, color = Green },
    { shape = "box", x = 0, y = 2.5, z = 2, color = Red },
    { shape = "pyramid", x = 2, y = 1, z = 3, color = Yellow },
}

-- The two models that turn about their upright axes, in degrees per frame, and their colours.
local Turners = {
    { shape = "cylinder", x = -5, y = 1, z = 4, turn = 6, color = { 0.2, 0.4, 0.95 } },
    { shape = "cone", x = 5, y = 1, z = 4, turn = -6, color = { 0.7, 0.3, 0.9 } },
}

-- A pyramid on a square base: a model of its four sides and its base, whose
-- corners give its collision shape as their convex hull.
local function Pyramid()
    local pyramid = Model:Create()
    local faces = pyramid:AddSurface()
    for _, v in ipairs({ { -0.5, 0, -0.5 }, { 0.5, 0, -0.5 }, { 0.5, 0, 0.5 }, { -0.5, 0, 0.5 }, { 0, 0.6, 0 } }) do
        faces:AddVertex(v[1], v[2], v[3])
    end
    for _, t in ipairs({ { 4, 1, 0 }, { 4, 2, 1 }, { 4, 3, 2 }, { 4, 0, 3 }, { 0, 1, 2 }, { 0, 2, 3 } }) do
        faces:AddTriangle(t[1], t[2], t[3])
    end
    faces:UpdateNormals()
    pyramid:UpdateAABB(Entity.LocalAABB + Entity.GlobalAABB)
    return pyramid, Shape:ConvexHull(faces)
end

-- Where the walker starts and where it goes.
local WalkFrom = { x = -4, z = -4 }
local WalkTo = { x = 4, z = -4 }

-- Each kind of body: its model (the primitives have the size of the shapes) and its collision shape.
local MakeBody = {
    box = function() return Model:Box(), Shape:Box() end,
    sphere = function() return Model:Sphere(), Shape:Sphere() end,
    pyramid = Pyramid,
}

function App:Start()
    System:Print("Hello from " .. System:GetPlatformName() .. "! The demo shows " .. FrameCount .. " frames.")
    -- The store client runs where the working folder holds one ("steam_client"); the demo's has none.
    if Steamworks:Initialize() then
        System:Print("The store client runs with " .. Steamworks:GetMaxSteamControllers() .. " controllers.")
    else
        System:Print("No store client is running.")
    end
    self.window = Window:Create("Orvantesk demo", 0, 0, Width, Height, Window.Titlebar + Window.Center)
    if self.window == nil then return false end
    -- The window's drawing context: it is current from now on.
    self.context = Context:Create(self.window)
    if self.context == nil then return false end

    -- A world with a static floor and bodies that fall onto it in fixed steps of 1/60 s.
    self.world = World:Create()
    -- From a scene file: crates placed from a prefab falling at the back, a
    -- second sun and a sign whose script takes its text from the file;
    -- the file's environment comes first, the demo's own settings below.
    local before = self.world:CountEntities()
    if Map:Load("Maps/demo.scn") then
        System:Print("The scene file added " .. self.world:CountEntities() - before .. " entities.")
    end

    self.world:SetGravity(0, -10, 0)
    -- The camera the world renders every frame, above the floor and looking down at it.
    -- It draws into a geometry buffer that the world's lights then light.
    self.camera = Camera:Create()
    self.camera:SetPosition(0, 6, -12)
    self.camera:SetRotation(25, 0, 0)
    self.camera:SetFOV(60)
    -- Sunlight from above and from the left, over a dim ambient light;
    -- a warm point light between the camera and the bodies.
    self.world:SetAmbientLight(0.3)
    self.sun = DirectionalLight:Create()
    self.sun:SetRotation(40, 60, 0)
    self.lamp = PointLight:Create()
    self.lamp:SetPosition(-2, 3, -3)
    self.lamp:SetRange(9)
    self.lamp:SetColor(1, 0.8, 0.5)
    -- The floor, the boxes, the spheres and the pyramid are models: the camera
    -- gathers what it sees of them into batches and draws them.
    self.materials = {}
    local floor = Model:Box(20, 1, 20)
    floor:SetMaterial(self:Material({ 0.6, 0.6, 0.6 }))
    local slab = Shape:Box(0, 0, 0, 0, 0, 0, 20, 1, 20)
    floor:SetShape(slab)
    slab:Release()
    floor:SetPosition(0, -0.5, 0)
    -- The floor is ground to walk on: the world's navigation mesh is built from it.
    floor:SetNavigationMode(true)
    self.bodies = {}
    for _, drop in ipairs(Drops) do
        local body, shape = MakeBody[drop.shape]()
        body:SetShape(shape)
        shape:Release()
        body:SetPosition(drop.x, drop.y, drop.z)
        body:SetMass(1)
        body:SetMaterial(self:Material(drop.color))
        table.insert(self.bodies, body)
    end
    self.turners = {}
    for _, turner in ipairs(Turners) do
        local model = Model[turner.shape == "cylinder" and "Cylinder" or "Cone"](Model, 24)
        model:SetPosition(turner.x, turner.y, turner.z)
        model:SetScale(1.5, 2, 1.5)
        model:SetMaterial(self:Material(turner.color))
        table.insert(self.turners, { model = model, turn = turner.turn })
    end
    -- The chime follows the first sphere, heard from the origin, where the
    -- listener stays while no Listener entity moves it. The sound is kept for the whole run.
    self.chime = Sound:Load("Sounds/chime.wav")
    if self.chime ~= nil then self.bodies[2]:EmitSound(self.chime, 50) end

    -- Its tiles are built on worker threads; the call returns when all are done.
    if self.world:BuildNavMesh() then System:Print("The navigation mesh covers the floor.") end
    -- A character walks across the front of the floor over the navigation mesh.
    self.walker = Pivot:Create()
    self.walker:SetPosition(WalkFrom.x, 0, WalkFrom.z)
    self.walker:SetMass(1)
    self.walker:SetPhysicsMode(Entity.CharacterPhysics)
    self.walker:GoToPoint(WalkTo.x, 0, WalkTo.z, 4, 8)
    -- What the camera sees of it: an orange column standing on its feet.
    local figure = Model:Cylinder(16, self.walker)
    figure:SetPosition(0, 0.9, 0)
    figure:SetScale(0.6, 1.8, 0.6)
    figure:SetMaterial(self:Material({ 0.95, 0.5, 0.1 }))

    -- A fountain of sparks between the turning models: warm yellow fading to red as they rise.
    self.sparks = Emitter:Create(200)
    self.sparks:SetPosition(0, 0.2, 5)
    self.sparks:SetEmissionVolume(0.4, 0, 0.4)
    self.sparks:SetVelocity(0, 4, 0, 0)
    self.sparks:SetVelocity(1, 1, 1, 1)
    self.sparks:SetAcceleration(0, -3, 0)
    self.sparks:SetParticleColor(1, 0.9, 0.3, 1, 0)
    self.sparks:SetParticleColor(1, 0.2, 0.1, 0, 1)
    self.sparks:SetDuration(1500)

    self.badge = self:DrawBadge()
    self.frame = 0
    return true
end

-- A material of the engine's model shader in one colour, kept until the end (models hold their own reference).
function App:Material(color)
    local material = Material:Create()
    material:SetColor(color[1], color[2], color[3], 1)
    table.insert(self.materials, material)
    return material
end

-- A 64 x 64 render target with an orange badge on it: a square, its frame and
-- a diagonal. Its colour texture is drawn as an image each frame.
function App:DrawBadge()
    local badge = Buffer:Create(64, 64, 1, 0)
    if badge == nil then return nil end
    Buffer:SetCurrent(badge)
    self.context:SetColor(1, 0.5, 0.1, 1)
    badge:Clear(Buffer.Color)
    self.context:SetColor(1, 1, 1, 1)
    self.context:DrawRect(8, 8, 48, 48, 1)
    self.context:DrawLine(8, 8, 55, 55, true)
    self.context:SetColor(0.1, 0.2, 0.6, 1)
    self.context:DrawRect(16, 40, 16, 12)
    -- Back to the window.
    Buffer:SetCurrent(nil)
    return badge
end

function App:Loop()
    if self.window:Closed() or self.window:KeyHit(Key.Escape) or Steamworks:ButtonHit(0, 1) then return self:Finish() end
    Time:Step(FrameRate)
    self.frame = self.frame + 1
    self.world:Update()
    for _, turner in ipairs(self.turners) do turner.model:Turn(0, turner.turn, 0) end

    -- The background fades from deep blue to a light sky blue: the camera clears to it.
    local fade = self.frame / FrameCount
    self.camera:SetClearColor(0.1 + 0.3 * fade, 0.2 + 0.5 * fade, 0.5 + 0.4 * fade)
    self.world:Render()

    -- The engine's 2-D drawing over it: the badge, and a bar that fills with
    -- the frames shown, in a white frame.
    -- Images are tinted by the draw colour: white shows them as they are.
    self.context:SetColor(1, 1, 1, 1)
    if self.badge ~= nil then self.context:DrawImage(self.badge:GetColorTexture(0), Width - 84, 20) end
    self.context:DrawRect(20, Height - 40, Width - 40, 20, 1)
    self.context:SetColor(1, 0.8, 0.2, 1)
    self.context:DrawRect(24, Height - 36, (Width - 48) * fade, 12)

    -- Text in the default font, blended over the background.
    self.context:SetBlendMode(Blend.Alpha)
    self:DrawShadowedText("Orvantesk demo", 20, 20)
    self:DrawShadowedText("Frame " .. self.frame .. " of " .. FrameCount .. ", " .. self:CountResting() .. " of " ..
                          #self.bodies .. " bodies at rest", 20, 38)
    self.context:SetBlendMode(Blend.Solid)

    if self.frame == FrameCount then
        -- Before Sync, while the back buffer holds the frame. The engine prints
        -- where it saved it: the "Screenshots" folder in the application's data folder.
        if not self.context:Screenshot() then System:Print("No screenshot was taken.") end
    end
    self.context:Sync()
    if self.frame < FrameCount then return true end
    return self:Finish()
end

-- White text over its black shadow, one pixel down and to the right.
function App:DrawShadowedText(text, x, y)
    self.context:SetColor(0, 0, 0, 1)
    self.context:DrawText(text, x + 1, y + 1)
    self.context:SetColor(1, 1, 1, 1)
    self.context:DrawText(text, x, y)
end

-- The bodies at rest: a body at rest has gone to sleep, and no longer moves until something wakes it.
function App:CountResting()
    local resting = 0
    for _, body in ipairs(self.bodies) do
        if not body:Active() then resting = resting + 1 end
    end
    return resting
end

-- Tells what the bodies did, gives the world, the window and its context back and ends the loop.
function App:Finish()
    System:Print("Showed " .. self.frame .. " frames in " .. self.window:GetClientWidth() .. " x " ..
                 self.window:GetClientHeight() .. " pixels.")
    local resting = self:CountResting()
    System:Print(resting .. " of " .. #self.bodies .. " bodies came to rest on the floor after " ..
                 Time:GetCurrent() / 1000 .. " seconds.")
    local at = self.walker:GetPosition(true)
    if math.abs(at.x - WalkTo.x) + math.abs(at.z - WalkTo.z) < 0.5 then
        System:Print("The walker crossed the floor.")
    else
        System:Print("The walker is still on its way.")
    end
    self.world:Release()
    for _, material in ipairs(self.materials) do material:Release() end
    if self.badge ~= nil then self.badge:Release() end
    self.context:Release()
    self.window:Release()
    return false
end
