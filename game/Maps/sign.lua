-- A sign in the demo scene: its text is a property value stored in the scene file.
Script.text = "" --string

function Script:Start()
    System:Print("The sign reads: " .. self.text)
end
