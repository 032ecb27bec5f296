-- The engine's error handler: every script call the engine makes runs under
-- it. It receives the error and returns the text the engine reports on the
-- "Lua Error: " line before the program ends.
function LuaErrorHandler(message)
    return tostring(message)
end
