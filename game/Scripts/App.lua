-- The demo game: opens a window, fades its colour over a few frames while a
-- small world turns a planet and its moon, takes a screenshot of the last
-- frame and ends. Escape, the close box or the first button of a store
-- controller end it early.

local FrameCount = 30

-- The nearest whole number, so that rounding noise never prints as "-0".
function Round(value)
    return math.floor(value + 0.5)
end
local Width, Height = 640, 480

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

    -- A world with a planet orbiting the sun and a moon orbiting the planet:
    -- each turns its children, so the moon's global position follows both.
    self.world = World:Create()
    self.sun = Pivot:Create()
    self.planet = Pivot:Create(self.sun)
    self.planet:SetPosition(10, 0, 0)
    self.moon = Pivot:Create(self.planet)
    self.moon:SetPosition(2, 0, 0)

    self.frame = 0
    return true
end

function App:Loop()
    if self.window:Closed() or self.window:KeyHit(Key.Escape) or Steamworks:ButtonHit(0, 1) then return self:Finish() end
    Time:Update()
    self.frame = self.frame + 1
    self.sun:Turn(0, 3, 0)
    self.planet:Turn(0, 12, 0)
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

-- Gives the world, the window and its context back and ends the loop.
function App:Finish()
    System:Print("Showed " .. self.frame .. " frames in " .. self.window:GetClientWidth() .. " x " ..
                 self.window:GetClientHeight() .. " pixels.")
    local moon = self.moon:GetPosition(true)
    System:Print("The world holds " .. self.world:CountEntities() .. " entities; the moon is at (" ..
                 Round(moon.x) .. ", " .. Round(moon.y) .. ", " .. Round(moon.z) .. ").")
    self.world:Release()
    self.context:Release()
    self.window:Release()
    return false
end
