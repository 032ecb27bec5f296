-- The hills benchmark: the terrain of Maps/hills.map (256 x 256 samples of
-- rolling hills with two layers, written by the hills_scene program) under
-- one sun with the engine's default settings, seen by a camera that flies
-- over it at walking-to-running pace, turning slowly, in a 1024 x 768 window,
-- for F frames. The first frame (shader compilation, the first painting of
-- every clipmap level) is timed on its own. Before the frames the same
-- number of bare frames (clear and present) gives the baseline of this run.
-- Run as: orvantesk +frames F; +anisotropy A sets the textures' anisotropy
-- as a game would (the engine's default otherwise).

local Width, Height = 1024, 768
local ClearColor = { 150 / 255, 190 / 255, 230 / 255 }
-- Units and degrees per frame: 6 units a second at 30 frames a second.
local StepPerFrame = 0.2
local TurnPerFrame = 0.3
local Altitude = 48

local function Rate(frames, milliseconds)
    local seconds = math.max(milliseconds, 1) / 1000
    return seconds, frames / seconds
end

function App:Start()
    self.frames = tonumber((System:GetProperty("frames", "100"))) or 100
    local anisotropy = tonumber((System:GetProperty("anisotropy", "")))
    if anisotropy ~= nil then Texture:SetAnisotropy(anisotropy) end
    self.window = Window:Create("Orvantesk hills", 0, 0, Width, Height, Window.Titlebar)
    if self.window == nil then return false end
    self.context = Context:Create(self.window)
    if self.context == nil then return false end
    self:MeasureBareFrames()

    self.world = World:Create()
    if not Map:Load("Maps/hills.map") then return false end
    self.camera = Camera:Create()
    self.camera:SetRange(0.1, 1000)
    self.camera:SetClearColor(ClearColor[1], ClearColor[2], ClearColor[3])
    self.camera:SetPosition(-60, Altitude, -60)
    self.camera:SetRotation(25, 45, 0)

    local sun = DirectionalLight:Create()
    sun:SetRotation(50, -30, 0)
    return true
end

-- Frames that only clear the window and present it: what the machine gives without a scene.
function App:MeasureBareFrames()
    self.context:SetColor(ClearColor[1], ClearColor[2], ClearColor[3])
    local start = Time:Millisecs()
    for _ = 1, self.frames do
        self.context:Clear()
        self.context:Sync(false)
    end
    local seconds, fps = Rate(self.frames, Time:Millisecs() - start)
    System:Print(string.format("bare clear and present: %d frames in %.3f s = %.1f fps", self.frames, seconds, fps))
end

function App:Frame()
    self.camera:Move(0, 0, StepPerFrame)
    self.camera:Turn(0, TurnPerFrame, 0)
    self.world:Render()
    self.context:Sync(false)
end

function App:Loop()
    local start = Time:Millisecs()
    self:Frame()
    System:Print(string.format("orvantesk hills: first frame in %d ms", Time:Millisecs() - start))
    start = Time:Millisecs()
    for _ = 1, self.frames do self:Frame() end
    local seconds, fps = Rate(self.frames, Time:Millisecs() - start)
    System:Print(string.format("orvantesk hills (anisotropy %g): %d frames in %.3f s = %.1f fps",
                               Texture:GetAnisotropy(), self.frames, seconds, fps))
    self.world:Release()
    self.context:Release()
    self.window:Release()
    return false
end
