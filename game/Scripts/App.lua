-- The demo game: greets, runs a few frames on the game clock and ends.

local FrameCount = 10
local FrameRate = 60

function App:Start()
    System:Print("Hello from " .. System:GetPlatformName() .. "! The demo runs " .. FrameCount .. " frames.")
    self.frame = 0
    return true
end

function App:Loop()
    Time:Step(FrameRate)
    self.frame = self.frame + 1
    if self.frame < FrameCount then return true end
    System:Print("Ran " .. self.frame .. " frames, " .. Time:GetCurrent() .. " ms of game time.")
    return false
end
