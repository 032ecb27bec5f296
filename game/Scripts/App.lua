-- The demo game: opens a window and drops a few boxes, spheres and a pyramid
-- (the convex hull of a surface's corners) onto a floor for three seconds of
-- game time while the window's colour fades (one sphere chimes as it falls),
-- takes a screenshot of the last frame, tells how many bodies came to rest and
-- ends. Escape or the close box end it early.

local FrameCount = 30
-- Game time of one frame: 30 frames make three seconds.
local FrameRate = 10

local Width, Height = 640, 480

-- Where the bodies start: a box or a sphere each, a little above the floor.
local Drops = {
    { shape = "box", x = -3, y = 1.5, z = 0 },
    { shape = "sphere", x = -1, y = 2, z = 1 },
    { shape = "box", x = 1, y = 1, z = -1 },
    { shape = "sphere", x = 3, y = 1.5, z = 0 },
    { shape = "box", x = 0, y = 2.5, z = 2 },
    { shape = "pyramid", x = 2, y = 1, z = 3 },
}

-- A pyramid on a square base: the convex hull of its five corners, given as a surface's vertices.
local function PyramidShape()
    local corners = Surface:Create()
    for _, v in ipairs({ { -0.5, 0, -0.5 }, { 0.5, 0, -0.5 }, { 0.5, 0, 0.5 }, { -0.5, 0, 0.5 }, { 0, 0.6, 0 } }) do
        corners:AddVertex(v[1], v[2], v[3])
    end
    local shape = Shape:ConvexHull(corners)
    corners:Release()
    return shape
end

local MakeShape = {
    box = function() return Shape:Box() end,
    sphere = function() return Shape:Sphere() end,
    pyramid = PyramidShape,
}

function App:Start()
    System:Print("Hello from " .. System:GetPlatformName() .. "! The demo shows " .. FrameCount .. " frames.")
    self.window = Window:Create("Orvantesk demo", 0, 0, Width, Height, Window.Titlebar + Window.Center)
    if self.window == nil then return false end
    -- The window's drawing context: it is current from now on.
    self.context = Context:Create(self.window)
    if self.context == nil then return false end

    -- A world with a static floor and bodies that fall onto it in fixed steps of 1/60 s.
    self.world = World:Create()
    self.world:SetGravity(0, -10, 0)
    local floor = Pivot:Create()
    local slab = Shape:Box(0, 0, 0, 0, 0, 0, 20, 1, 20)
    floor:SetShape(slab)
    slab:Release()
    floor:SetPosition(0, -0.5, 0)
    -- LATER(models): the floor, boxes and spheres are models the camera renders.
    self.bodies = {}
    for _, drop in ipairs(Drops) do
        local body = Pivot:Create()
        local shape = MakeShape[drop.shape]()
        body:SetShape(shape)
        shape:Release()
        body:SetPosition(drop.x, drop.y, drop.z)
        body:SetMass(1)
        table.insert(self.bodies, body)
    end
    -- The chime follows the first sphere, heard from the origin, where the
    -- listener stays while no Listener entity moves it. The sound is kept for the whole run.
    self.chime = Sound:Load("Sounds/chime.wav")
    if self.chime ~= nil then self.bodies[2]:EmitSound(self.chime, 50) end

    self.frame = 0
    return true
end

function App:Loop()
    if self.window:Closed() or self.window:KeyHit(Key.Escape) then return self:Finish() end
    Time:Step(FrameRate)
    self.frame = self.frame + 1
    self.world:Update()
    self.world:Render()

    -- From deep blue to a light sky blue.
    local fade = self.frame / FrameCount
    self.context:SetColor(0.1 + 0.3 * fade, 0.2 + 0.5 * fade, 0.5 + 0.4 * fade)
    self.context:Clear()

    if self.frame == FrameCount then
        -- Before Sync, while the back buffer holds the frame. The engine prints
        -- where it saved it: the "Screenshots" folder in the application's data folder.
        if not self.context:Screenshot() then System:Print("No screenshot was taken.") end
    end
    self.context:Sync()
    if self.frame < FrameCount then return true end
    return self:Finish()
end

-- Tells what the bodies did, gives the world, the window and its context back and ends the loop.
function App:Finish()
    System:Print("Showed " .. self.frame .. " frames in " .. self.window:GetClientWidth() .. " x " ..
                 self.window:GetClientHeight() .. " pixels.")
    -- A body at rest has gone to sleep: it no longer moves until something wakes it.
    local resting = 0
    for _, body in ipairs(self.bodies) do
        if not body:Active() then resting = resting + 1 end
    end
    System:Print(resting .. " of " .. #self.bodies .. " bodies came to rest on the floor after " ..
                 Time:GetCurrent() / 1000 .. " seconds.")
    self.world:Release()
    self.context:Release()
    self.window:Release()
    return false
end
