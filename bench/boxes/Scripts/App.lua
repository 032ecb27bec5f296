-- The boxes benchmark: N unit boxes (instances of one box model, so one
-- surface drawn in instanced chunks of 256), each turning about its upright
-- axis every frame, lit by one directional light without shadows over an
-- ambient light of 0.25, in a 1024 x 768 window seen with a vertical field of
-- view of 72 degrees (the peer programs' scene), for F frames. Before them
-- the same number of bare frames (clear and present) gives the baseline of
-- this run. Run as: orvantesk +boxes N +frames F; +shadows Q (0, 1 or 2)
-- lets the light cast shadows at light quality Q; +pointshadows M lights the
-- boxes with a point light of shadow mode M (3 or 7) instead, and then only
-- one box in a hundred (a dynamic caster) turns; +lights L lights the turning
-- boxes with L coloured point lights in rows above them instead, one in ten
-- casting shadows.

local Width, Height = 1024, 768
local ClearColor = { 60 / 255, 60 / 255, 80 / 255 }
local TurnPerFrame = 1
local FieldOfView = 72
-- The many-lights scene: lights per row, their height above the boxes, the
-- share of the field a light's range reaches, one light in this many casting shadows.
local LightsPerRow = 10
local LampHeight = 1.5
local LampReach = 0.15
local ShadowedLampEvery = 10
local LampColors = { { 1, 0.5, 0.3 }, { 0.3, 0.6, 1 }, { 0.5, 1, 0.4 }, { 1, 1, 0.8 }, { 0.9, 0.4, 1 } }

local function Rate(frames, milliseconds)
    local seconds = math.max(milliseconds, 1) / 1000
    return seconds, frames / seconds
end

function App:Start()
    self.count = tonumber((System:GetProperty("boxes", "1000"))) or 1000
    self.frames = tonumber((System:GetProperty("frames", "100"))) or 100
    self.shadows = tonumber((System:GetProperty("shadows", "-1"))) or -1
    self.pointshadows = tonumber((System:GetProperty("pointshadows", "0"))) or 0
    self.lights = tonumber((System:GetProperty("lights", "0"))) or 0
    self.window = Window:Create("Orvantesk boxes", 0, 0, Width, Height, Window.Titlebar)
    if self.window == nil then return false end
    self.context = Context:Create(self.window)
    if self.context == nil then return false end
    self:MeasureBareFrames()

    self.world = World:Create()
    self.world:SetAmbientLight(0.25)
    if self.shadows >= 0 then self.world:SetLightQuality(self.shadows) end
    local side = math.ceil(math.sqrt(self.count))
    self.camera = Camera:Create()
    self.camera:SetRange(0.1, 1000)
    self.camera:SetFOV(FieldOfView)
    self.camera:SetClearColor(ClearColor[1], ClearColor[2], ClearColor[3])
    self.camera:SetPosition(0, 1.5 * side, -1.2 * side)
    local target = Pivot:Create()
    target:SetPosition(0, 0, 0.8 * side)
    self.camera:Point(target)
    target:Release()

    local light = DirectionalLight:Create()
    if self.shadows < 0 then light:SetShadowMode(0) end
    light:SetPosition(0, 50, -50)
    local origin = Pivot:Create()
    light:Point(origin)
    origin:Release()

    if self.pointshadows > 0 then
        light:Hide()
        self.lamp = PointLight:Create()
        self.lamp:SetRange(0.1, 2 * side)
        self.lamp:SetPosition(0, side / 2, side)
        self.lamp:SetShadowMode(self.pointshadows)
    end

    if self.lights > 0 then
        light:Hide()
        self:AddLamps(side)
    end

    self.boxes = {}
    local box = Model:Box()
    for i = 0, self.count - 1 do
        local instance = i == 0 and box or box:Instance()
        instance:SetPosition((i % side) * 2 - side, 0, math.floor(i / side) * 2)
        if self.pointshadows == 0 or i % 100 == 0 then
            if self.pointshadows > 0 then instance:SetShadowMode(Light.Dynamic) end
            self.boxes[#self.boxes + 1] = instance
        end
    end
    return true
end

-- Rows of coloured point lights over the field of boxes (x from -side to side, z from 0 to 2 side).
function App:AddLamps(side)
    self.lamps = {}
    local rows = math.ceil(self.lights / LightsPerRow)
    for i = 0, self.lights - 1 do
        local lamp = PointLight:Create()
        local column, row = i % LightsPerRow, math.floor(i / LightsPerRow)
        lamp:SetPosition(-side + (column + 0.5) * 2 * side / LightsPerRow, LampHeight, (row + 0.5) * 2 * side / rows)
        lamp:SetRange(0.1, 2 * side * LampReach)
        local color = LampColors[i % #LampColors + 1]
        lamp:SetColor(color[1], color[2], color[3])
        if i % ShadowedLampEvery ~= 0 then lamp:SetShadowMode(0) end
        self.lamps[#self.lamps + 1] = lamp
    end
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

function App:Loop()
    local start = Time:Millisecs()
    for _ = 1, self.frames do
        for _, box in ipairs(self.boxes) do box:Turn(0, TurnPerFrame, 0) end
        self.world:Render()
        self.context:Sync(false)
    end
    local seconds, fps = Rate(self.frames, Time:Millisecs() - start)
    local shadows = self.shadows >= 0 and string.format(" with shadows at light quality %d", self.shadows) or ""
    if self.pointshadows > 0 then shadows = string.format(" under a point light of shadow mode %d", self.pointshadows) end
    if self.lights > 0 then shadows = string.format(" under %d point lights", self.lights) end
    System:Print(string.format("orvantesk %d boxes%s: %d frames in %.3f s = %.1f fps", self.count, shadows, self.frames,
                               seconds, fps))
    self.world:Release()
    self.context:Release()
    self.window:Release()
    return false
end
