-- The generator's hooks, run by tolua++ (-L) before it reads engine.pkg:
-- the class registration order, and the rewrites of the wrappers.
dofile("order.lua")
dofile("wrappers.lua")
