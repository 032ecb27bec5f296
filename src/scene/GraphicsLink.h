#pragma once

class GraphicsDriver;

// The graphics driver that new worlds and entities record: the current one.
GraphicsDriver* SceneGraphicsDriver();
