-- The script API as scripts must find it: every class table in registration
-- order with its base, its collector and its members in the order they
-- register. Members are written as "<kind> <name> [<detail>]":
--   method Name [xN]      a function called on an object (N overloads)
--   static Name [xN]      a function called on the class table with a colon
--   field name Type       a writable field: number, boolean, string, a value class
--                         (an alias into the owner) or an engine class (a pointer)
--   variable Name value   a writable class-wide integer with its starting value
--   constant Name value   a read-only integer
-- Read by ScriptApiChecks.lua, which walks a fresh Lua state against it.

Class { "Object",
    "constant PivotClass 1", "constant ModelClass 2", "constant CameraClass 3", "constant DirectionalLightClass 4",
    "constant SpotLightClass 5", "constant PointLightClass 6", "constant ListenerClass 7", "constant Vec2Class 8",
    "constant Vec3Class 9", "constant Vec4Class 10", "constant Mat4Class 11", "constant SurfaceClass 12",
    "constant BrushClass 13", "constant EmitterClass 14", "constant AttractorClass 15", "constant JointClass 17",
    "constant LensFlareClass 18", "constant BoneClass 19", "constant TerrainClass 20",
    "constant TerrainPatchClass 21", "constant BufferClass 22", "constant ContextClass 23", "constant ShaderClass 24",
    "constant ComponentClass 25", "method GetClass", "method GetClassName", "method SetUserData",
    "method GetUserData", "method Debug", "method ToString", "method Release", "method AddRef", "method GetRefCount",
    "static GetAddress",
}
Class { "Asset", base = "Object",
    "field path string", "method GetPath", "method Copy", "constant Unmanaged 1", "constant CreateNew 2",
    "constant LoadQuiet 4",
}
Class { "Blend",
    "constant Solid 0", "constant Alpha 1", "constant Shade 2", "constant Light 3", "constant Mod2X 4",
}
Class { "Buffer", base = "Object",
    "method SetMask", "method SetColor x3", "method CountColorTextures", "method Clear x2", "method Enable",
    "method Disable", "method GetWidth", "method GetHeight", "method SetColorTexture", "method SetDepthTexture",
    "method GetColorTexture", "method GetDepthTexture", "method Blit", "constant Depth 1", "constant Color 2",
    "constant Color0 2", "constant Color1 4", "constant Color2 8", "constant Color3 16", "constant Color4 32",
    "constant Color5 64", "constant Color6 128", "constant Color7 256", "static SetCurrent", "static GetCurrent",
    "static Create",
}
Class { "Collision",
    "constant None 0", "constant Collide 1", "constant Prop 1", "constant Scene 2", "constant Character 3",
    "constant Trigger 4", "constant Debris 5", "constant Projectile 6", "constant LineOfSight 7", "constant Fluid 8",
}
Class { "Color",
    "constant Diffuse 0", "constant Specular 1",
}
Class { "Component", base = "Object",
    "method CallOutputs",
}
Class { "Context", base = "Buffer",
    "method Screenshot x2", "method GetWindow", "method Sync", "static Create", "static GetCurrent",
    "static SetCurrent", "method DrawStats", "method DrawRect", "method DrawLine", "method Plot",
    "method DrawImage x2", "method GetColor", "method SetTranslation", "method SetRotation", "method SetScale",
    "method SetFont", "method GetFont", "method DrawText", "method SetShader", "method GetShader",
    "method SetBlendMode", "method GetBlendMode",
}
Class { "Device",
    "static SetOrientation", "static GetOrientation", "static GetAcceleration", "constant Landscape 0",
    "constant Portrait 1",
}
Class { "Driver", base = "Object",
    "method GetName",
}
Class { "GraphicsDriver", base = "Driver",
    "method SetBlendMode", "static GetCurrent", "static SetCurrent",
}
Class { "OpenGLES2GraphicsDriver", base = "GraphicsDriver",
}
Class { "NetworkDriver", base = "Driver",
    "static GetCurrent", "static SetCurrent",
}
Class { "PhysicsDriver", base = "Driver",
    "static GetCurrent", "static SetCurrent",
}
Class { "NewtonDynamicsPhysicsDriver", base = "PhysicsDriver",
    "static Create",
}
Class { "SoundDriver", base = "Driver",
    "static GetCurrent", "static SetCurrent",
}
Class { "OpenALSoundDriver", base = "SoundDriver",
    "static Create",
}
Class { "Entity", base = "Object",
    "field world World", "field position Vec3", "field rotation Vec3", "field scale Vec3", "field mat Mat4",
    "field parent Entity", "method GetDistanceToEntity", "method GetDistance", "method EmitSound", "method GetCulled",
    "method SetOcclusionCullingMode", "method GetOcclusionCullingMode", "method SetCharacterControllerAngle",
    "method GetCharacterControllerAngle", "method GetPhysicsMode", "method GetAirborne", "method GetCrouched",
    "method GoToPoint x2", "method Follow", "method Stop", "method SetInput", "method SetPhysicsMode",
    "method RemoveAnimationSequence", "method ExtractAnimationSequence", "method SetPickMode", "method GetPickMode",
    "method SetQuaternion", "method GetQuaternion", "method CopyAnimations", "method LoadAnimation",
    "method GetAnimationFrame", "method CountAnimations", "method GetAnimationLength", "method LockMatrix",
    "method UnlockMatrix", "method GetParent", "method SetAnimationFrame", "method GetComponent",
    "method SetFriction", "method GetPickRadius", "method SetPickRadius", "method GetGravityMode",
    "method SetGravityMode", "method SetSweptCollisionMode", "method GetSweptCollisionMode", "method BuildShape",
    "method SetMass", "method GetMass", "method GetViewRange", "method SetViewRange", "method SetScript",
    "method AddForce x2", "method AddTorque x2", "method GetVelocity", "method GetPointVelocity x2",
    "method GetOmega", "method SetVelocity", "method SetOmega", "method Pick", "method SetPosition x4",
    "method Translate", "method OnCollision", "method Turn x2", "method Debug", "method SetRotation x3",
    "method SetScale x3", "method GetPosition", "method GetRotation", "method GetScale", "method GetMatrix",
    "method SetCollisionType", "method GetCollisionType", "method SetColor x3", "method GetColor",
    "method SetIntensity", "method GetIntensity", "method Move x2", "method AlignToVector x2", "method Point",
    "method SetMatrix", "method GetAABB", "method UpdateAABB", "method CopyTo", "method Copy", "method Instance",
    "method CopyKids", "method FindChild", "method CountKeys", "method GetKeyName", "method GetKeyValue x2",
    "method SetKeyValue", "method ClearKeys", "method Hide", "method Show", "method Active", "method SetMaterial x2",
    "method GetMaterial", "method CountChildren", "method GetChild", "method SetParent", "method Hidden",
    "method PhysicsSetRotation x2", "method PhysicsSetPosition", "method AddPointForce x2",
    "method SetNavigationMode", "method GetNavigationMode", "method SetShape x2", "method GetShape",
    "method SetShadowMode", "method GetShadowMode", "method AddBuoyancyForce", "static CalcAverageOmega",
    "constant NearViewRange 0", "constant MediumViewRange 1", "constant FarViewRange 2", "constant MaxViewRange 3",
    "constant LocalAABB 1", "constant GlobalAABB 2", "constant RecursiveAABB 4", "constant RigidBodyPhysics 1",
    "constant CharacterPhysics 2", "constant SpherePick 1", "constant PolygonPick 2",
}
Class { "Attractor", base = "Entity",
    "field range number", "field force number", "field fadeOut boolean", "method GetAlphaMode", "method SetAlphaMode",
    "method GetForce", "method SetForce", "method GetRange", "method SetRange", "static Create",
}
Class { "Bone", base = "Entity",
}
Class { "Brush", base = "Entity",
}
Class { "Camera", base = "Entity",
    "field gbuffer Buffer", "static Create", "method SetMultisampleMode", "method GetMultisampleMode",
    "method ClearPostEffects", "method AddPostEffect", "method GetZoom", "method SetRenderMode",
    "method GetRenderMode", "method GetLightingMode", "method SetDebugEntityBoxesMode",
    "method GetDebugEntityBoxesMode", "method SetDebugPhysicsMode", "method SetDebugNavigationMode",
    "method GetDebugNavigationMode", "method GetDebugPhysicsMode", "method CullsEntity", "method Pick",
    "method Project", "method UnProject", "method GetRange", "method SetRange", "method SetProjectionMode",
    "method GetProjectionMode", "method SetClearColor x2", "method GetClearColor", "method SetZoom", "method SetFOV",
    "method GetFOV",
}
Class { "Emitter", base = "Entity",
    "method SetEmissionShape", "method GetEmissionShape", "method SetEmissionVolume x2", "method GetEmissionVolume",
    "method SetVelocity", "method GetVelocity", "method SetAcceleration", "method GetAcceleration",
    "method SetRotationSpeed", "method GetRotationSpeed", "method SetRotationByVelocityMode",
    "method GetRotationByVelocityMode", "method SetReleaseQuantity", "method GetReleaseQuantity",
    "method SetInterval", "method GetInterval", "method SetLoopMode", "method GetLoopMode", "method SetParticleCount",
    "method GetParticleCount", "method SetDuration", "method GetDuration", "method Pause", "method Play",
    "method GetPaused", "method SetMaxScale", "method GetMaxScale", "method CountAlphaControlPoints",
    "method CountScaleControlPoints", "method ClearAlphaControlPoints", "method ClearScaleControlPoints",
    "method AddAlphaControlPoint", "method GetAlphaAtTime", "method AddScaleControlPoint", "method GetScaleAtTime",
    "method SetFacingDirection", "method GetFacingDirection", "method SetAnimationRows", "method GetAnimationRows",
    "method SetAnimationColumns", "method GetAnimationColumns", "method SetAnimationCycles",
    "method GetAnimationCycles", "method Reset", "method Update", "method SetParticleColor",
    "method GetParticleColor", "method SetViewMode", "method GetViewMode", "static Create",
}
Class { "Joint", base = "Entity",
    "method SetLimits", "method GetLimits", "method SetAngle", "method GetAngle", "method SetMotorSpeed",
    "method GetMotorSpeed", "method EnableLimits", "method EnableMotor", "method DisableLimits",
    "method DisableMotor", "method LimitsEnabled", "method MotorEnabled", "static Hinge", "static Ball",
    "static Slider", "static Fixed",
}
Class { "Light", base = "Camera",
    "method SetRange x2", "method SetShadowOffset", "method GetShadowOffset", "variable Dynamic 2",
    "variable Static 1", "variable Buffered 4",
}
Class { "DirectionalLight", base = "Light",
    "static Create",
}
Class { "PointLight", base = "Light",
    "static Create",
}
Class { "SpotLight", base = "Light",
    "method SetConeAngles", "method GetConeAngles", "static Create",
}
Class { "Listener", base = "Entity",
    "static Create",
}
Class { "Model", base = "Entity",
    "method AddSurface", "method CountSurfaces", "method GetSurface", "method SetMaterial", "method UpdateAABB",
    "method FindSurface", "static Box x3", "static Sphere", "static Cone", "static Cylinder", "static Create",
    "static Load",
}
Class { "Pivot", base = "Entity",
    "static Create",
}
Class { "Sprite", base = "Entity",
    "method SetSize", "method GetSize", "method SetAngle", "static Create",
}
Class { "Terrain", base = "Entity",
    "static Create x2",
}
Class { "Event", base = "Object", collector = true,
    "field id number", "field source Object", "field data number", "static new", "static new_local", "static .call",
    "constant TouchDown 1", "constant TouchMove 2", "constant TouchUp 3", "constant WindowClose 4",
    "constant WindowSize 5", "constant WindowMove 13", "constant WindowActivate 6", "constant WindowDeactivate 7",
    "constant KeyDown 8", "constant KeyUp 9", "constant MouseDown 10", "constant MouseUp 11", "constant MouseMove 12",
}
Class { "Font", base = "Asset",
    "method DrawText", "method GetTextWidth", "method GetHeight", "constant Pixel 0", "constant Smooth 1",
    "constant LCD 2", "constant English 0", "static Load x2",
}
Class { "Interpreter",
    "static Reset", "static Pop", "static PushValue", "static Remove", "static GetStackSize", "static PushFloat",
    "static PushInt", "static SetStackSize", "static ExecuteString", "static Invoke", "static GetField",
    "static SetField", "static SetTable", "static GetTable", "static GetGlobal", "static PushString",
    "static IsString", "static ToString", "static IsNumber", "static ToNumber", "static PushObject",
    "static PushCObject", "static IsObject", "static ToObject", "static SetGlobal", "static IsFunction",
    "static IsTable", "static IsBool", "static ToBool", "static NewTable", "static CollectGarbage", "static PushVec2",
    "static PushVec3", "static PushVec4", "static PushMat3", "static PushMat4", "static PushAABB", "static PushBool",
    "static ExecuteFile", "static EvaluateFile", "static EvaluateString", "static PushNull", "static Connect x2",
    "static Disconnect", "static IsConnected", "static CheckError",
}
Class { "Key",
    "constant Alt 18", "constant BackSpace 8", "constant CapsLock 20", "constant ControlKey 17", "constant Delete 46",
    "constant Down 40", "constant End 35", "constant Enter 13", "constant Escape 27", "constant Home 36",
    "constant Insert 45", "constant Left 37", "constant NumLock 144", "constant PageDown 34", "constant PageUp 33",
    "constant RControlKey 17", "constant Right 39", "constant Shift 16", "constant Space 32", "constant Subtract 189",
    "constant Tab 9", "constant Up 38", "constant Tilde 192", "constant Equals 187", "constant OpenBracket 219",
    "constant CloseBracket 221", "constant Backslash 220", "constant Semicolon 186", "constant Quotes 222",
    "constant Comma 188", "constant Period 190", "constant Slash 191", "constant WindowsKey 91", "constant LButton 1",
    "constant MButton 4", "constant RButton 2", "constant XButton1 5", "constant XButton2 6", "constant F1 112",
    "constant F2 113", "constant F3 114", "constant F4 115", "constant F5 116", "constant F6 117", "constant F7 118",
    "constant F8 119", "constant F9 120", "constant F10 121", "constant F11 122", "constant F12 123", "constant A 65",
    "constant B 66", "constant C 67", "constant D 68", "constant E 69", "constant F 70", "constant G 71",
    "constant H 72", "constant I 73", "constant J 74", "constant K 75", "constant L 76", "constant M 77",
    "constant N 78", "constant O 79", "constant P 80", "constant Q 81", "constant R 82", "constant S 83",
    "constant T 84", "constant U 85", "constant V 86", "constant W 87", "constant X 88", "constant Y 89",
    "constant Z 90", "constant D0 48", "constant D1 49", "constant D2 50", "constant D3 51", "constant D4 52",
    "constant D5 53", "constant D6 54", "constant D7 55", "constant D8 56", "constant D9 57", "constant NumPad0 96",
    "constant NumPad1 97", "constant NumPad2 98", "constant NumPad3 99", "constant NumPad4 100",
    "constant NumPad5 101", "constant NumPad6 102", "constant NumPad7 103", "constant NumPad8 104",
    "constant NumPad9 105", "constant NumPadPeriod 110", "constant NumPadDivide 111", "constant NumPadMultiply 106",
    "constant NumPadSubtract 109", "constant NumPadAddition 107",
}
Class { "Map",
    "constant LoadScripts 16", "static Load x2",
}
Class { "Material", base = "Asset",
    "method SetFloat", "method SetVec2 x2", "method SetVec3 x2", "method SetVec4 x2", "method SetBlendMode",
    "method GetBlendMode", "method SetColor x3", "method GetColor", "method SetShader", "method SetTexture",
    "method GetTexture", "method GetShader", "method SetBackFaceCullMode", "method GetBackFaceCullMode",
    "method SetSortMode", "method SetLightingMode", "method GetLightingMode", "method GetSortMode",
    "method SetDepthTestMode", "method GetDepthTestMode", "method SetDepthMaskMode", "method GetDepthMaskMode",
    "method SetShadowMode", "method GetShadowMode", "method GetFloat", "method GetVec2", "method GetVec3",
    "method GetVec4", "method GetMat3", "method GetMat4", "static Create", "static Load",
}
Class { "AABB", base = "Object", collector = true,
    "field min Vec3", "field max Vec3", "field center Vec3", "field size Vec3", "field radius number",
    "static new x3", "static new_local x3", "static .call x3", "method Update", "method IntersectsPoint",
    "method IntersectsAABB", "method IntersectsPlane", "method IntersectsLine", "method DistanceToPoint",
}
Class { "dVec3", base = "Object", collector = true,
    "field x number", "field y number", "field z number", "field r number", "field g number", "field b number",
    "static new x6", "static new_local x6", "static .call x6", "method .eq", "method .seti", "method .geti",
    "method .sub x2", "method .add x2", "method .mul x2", "method .div x2", "method Length", "method Normalize",
    "method Inverse", "method DistanceToPoint x2", "method Cross", "method Dot",
}
Class { "Mat3", base = "Object", collector = true,
    "static new x3", "static new_local x3", "static .call x3", "method .mul", "method .seti", "method .geti",
    "method Transpose", "method Inverse",
}
Class { "Mat4", base = "Object", collector = true,
    "field i Vec4", "field j Vec4", "field k Vec4", "field t Vec4", "static new x5", "static new_local x5",
    "static .call x5", "method .mul x2", "method .eq", "method .seti", "method .geti", "method Transpose",
    "method Inverse", "method GetTranslation", "method GetRotation", "method GetScale", "method GetQuaternion",
    "method Normalize",
}
Class { "Math",
    "static Hex", "static Sin", "static Cos", "static Tan", "static ASin", "static ACos", "static ATan",
    "static ATan2", "static Degrees", "static Radians", "static IncAngle", "static Pow2", "static Round",
    "static Sgn", "static Random x2", "static Clamp", "static Inc", "static Curve", "static CurveAngle", "static Mod",
    "static Min", "static Max", "static Abs",
}
Class { "Plane", base = "Object", collector = true,
    "static new x3", "static new_local x3", "static .call x3", "method Inverse", "method DistanceToPoint x2",
    "method Invert", "method Normalize", "method IntersectsLine", "method IntersectsPlanes",
}
Class { "Quat", base = "Object", collector = true,
    "static new x5", "static new_local x5", "static .call x5", "method ToString", "method Inverse", "method Multiply",
    "method Normalize", "method Slerp",
}
Class { "Vec2", base = "Object", collector = true,
    "field x number", "field y number", "field r number", "field g number", "static new x4", "static new_local x4",
    "static .call x4", "method Normalize", "method ToString", "method Length", "method DistanceToPoint",
}
Class { "Vec3", base = "Object", collector = true,
    "field x number", "field y number", "field z number", "field r number", "field g number", "field b number",
    "static new x6", "static new_local x6", "static .call x6", "method .eq", "method .seti", "method .geti",
    "method .sub x2", "method .add x3", "method .mul x2", "method .div x2", "method xy", "method zy", "method xz",
    "method Length", "method Normalize", "method Inverse", "method DistanceToPoint", "method Cross", "method Dot",
}
Class { "Vec4", base = "Object", collector = true,
    "field x number", "field y number", "field z number", "field w number", "field r number", "field g number",
    "field b number", "field a number", "static new x7", "static new_local x7", "static .call x7", "method xy",
    "method xyz", "method .add", "method .eq", "method .mul", "method .seti", "method .geti",
}
Class { "PickInfo", base = "Object", collector = true,
    "field position Vec3", "field normal Vec3", "field entity Entity", "field surface Surface", "field face Face",
    "field triangle number", "static new", "static new_local", "static .call",
}
Class { "Prefab", base = "Map",
    "constant NoStartCall 32", "static Load",
}
Class { "Shader", base = "Asset",
    "method GetLog", "method Enable", "method Disable", "method Compile", "method Link", "method SetInt",
    "method SetFloat x2", "method SetVec2 x2", "method SetVec3 x2", "method SetVec4 x2", "method SetMat3",
    "method SetMat4", "method GetInt", "method GetFloat", "method GetVec2", "method GetVec3", "method GetVec4",
    "method GetMat3", "method GetMat4", "static Create", "static Load x2",
}
Class { "Shape", base = "Asset",
    "static Box", "static Cylinder", "static Cone", "static Sphere", "static ConvexHull", "static PolyMesh",
    "static ConvexDecomposition", "static Load",
}
Class { "Sound", base = "Asset",
    "method GetLength", "method Play", "constant Mono8 1", "constant Stereo8 2", "constant Mono16 3",
    "constant Stereo16 4", "constant Mono32 5", "constant Stereo32 6", "static Load",
}
Class { "Source", base = "Object",
    "method SetTime", "method GetTime", "method Play", "method Cue", "method Pause", "method Resume", "method Stop",
    "method SetSound", "method GetState", "method SetVolume", "method SetPitch", "method SetVelocity",
    "method SetRange", "method SetLoopMode", "method SetPosition", "method GetPitch", "method GetVolume",
    "static Create", "constant Stopped 0", "constant Playing 1", "constant Paused 2",
}
Class { "Steamworks",
    "static Initialize", "static GetInitialized", "static Shutdown", "static GetUserID", "static IsControllerEnabled",
    "static GetMaxSteamControllers", "static TriggerHapticPulse", "static ButtonDown", "static ButtonHit",
    "static GetPadPosition",
}
Class { "Stream", base = "Object",
    "method GetPos", "method Seek", "method GetSize", "method EOF", "method ReadUChar", "method ReadInt",
    "method ReadShort", "method ReadUShort", "method ReadUInt", "method ReadFloat", "method ReadString",
    "method ReadLine", "method Read", "method Write", "method WriteUChar", "method WriteInt", "method WriteFloat",
    "method WriteString", "method WriteLine", "method WriteUShort",
}
Class { "Surface", base = "Object",
    "method GetAABB", "method GetMaterial", "method Add", "method GetVertexBinormal", "method GetVertexTangent",
    "method Pick x2", "method FlipNormals", "method SetMaterial", "method CountVertices", "method CountTriangles",
    "method UpdateNormals", "method AddTriangle", "method AddIndice", "method AddVertex x6",
    "method SetVertexPosition x2", "method SetVertexNormal x2", "method SetVertexTexCoords x2",
    "method SetVertexColor x2", "method SetVertexTangent", "method SetVertexBinormal", "method GetVertexPosition",
    "method GetVertexNormal", "method GetVertexTexCoords", "method GetVertexColor",
    "method UpdateTangentsAndBinormals", "method GetTriangleNormal", "method Extract", "static Create",
}
Class { "Texture", base = "Asset",
    "method GetPixels", "method SetPixels", "method CountMipmaps", "method GetMultisampleMode",
    "method GetMipmapSize", "method GetWidth", "method GetHeight", "method GetDepth", "method SetFilter",
    "method Bind", "method GetFormat", "method SetClampMode", "method GetClampMode", "static SetAnisotropy",
    "static GetAnisotropy", "static GetMaxAnisotropy", "method GetFilter", "method Draw", "static Create",
    "static Load", "static CubeMap", "constant Texture2D 2", "constant Cubemap 4", "constant RGBA8 1",
    "constant RGBA 1", "constant RGB 7", "constant Depth 12", "constant Alpha 18", "constant Intensity 19",
    "constant Intensity16 21", "constant Intensity32 22", "constant EditableHeightmap 23", "constant Pixel 0",
    "constant Smooth 1", "constant Diffuse 0", "constant Normal 1", "constant Specular 2", "constant Displacement 3",
    "constant Reflection 4", "constant Emission 5", "constant Lightmap 3", "constant Ambient 7",
    "constant Refraction 8",
}
Class { "Transform",
    "static Point x4", "static Vector x4", "static Normal x4", "static Rotation x6", "static Plane x4",
}
Class { "Window", base = "Object",
    "method Show", "method Hide", "method GetWidth", "method GetHeight", "method GetClientWidth",
    "method GetClientHeight", "method SetLayout", "method Minimize", "method Maximize", "method Restore",
    "method Minimized", "method Maximized", "method Closed", "method KeyDown", "method KeyHit", "method FlushKeys",
    "method HideMouse", "method ShowMouse", "method SetMousePosition x2", "method GetMousePosition",
    "method MouseDown", "method MouseHit", "method MouseX", "method MouseY", "method MouseZ", "method FlushMouse",
    "method GetTouchPosition", "method TouchDown", "method TouchHit", "constant Titlebar 1", "constant Resizable 2",
    "constant Center 16", "constant Hidden 32", "constant FullScreen 64", "static GetCurrent", "static Create x2",
}
Class { "World", base = "Object",
    "method SetPhysicsDetail", "method BuildNavMesh", "method SetGravity", "method GetGravity",
    "method CountEntities", "method GetEntity", "method Pick x2", "method Update", "method Render",
    "method SetAmbientLight x3", "method ForEachVisibleEntityDo", "method ForEachEntityInAABBDo", "method Clear",
    "method FindEntity", "method SetLightQuality", "method GetLightQuality", "method SetTessellationQuality",
    "method GetTessellationQuality", "static Create", "static SetCurrent", "static GetCurrent",
}
Class { "Debug",
    "static Assert x2", "static Error", "static Stop x2",
}
Class { "FileSystem",
    "static ExtractDir", "static ExtractExt", "static StripDir", "static StripExt", "static StripAll",
    "static RealPath", "static GetDir", "static SetDir", "static ReadFile", "static GetFileSize",
    "static GetFileType", "static GetFileTime", "static GetAppDataPath", "constant File 1", "constant Dir 2",
    "static WriteFile", "static OpenFile", "static CreateFile", "static DeleteFile", "static CopyFile",
    "static RenameFile", "static DeleteDir", "static CreateDir", "static RenameDir", "static CopyDir",
}
Class { "System",
    "static GetMemoryUsage", "static CollectGarbage", "static GetProperty", "static SetProperty", "static Print x4",
    "static GetPlatformName", "static GCSuspend", "static GCResume",
}
Class { "Time",
    "static Update", "static GetCurrent", "static UPS", "static Millisecs", "static Resume", "static Pause",
    "static GetSpeed", "static Delay", "static Step",
}

-- Not bound yet: each entry (a class, or Class.member) names the work that binds
-- it. The listing fails on a difference missing here, and on an entry here that
-- is bound by now: take it out when that work lands.
Pending {
    Brush = "emitters and brushes",
    Emitter = "emitters and brushes",
    Joint = "characters and joints",
    Light = "camera render (lights)",
    DirectionalLight = "camera render (lights)",
    PointLight = "camera render (lights)",
    SpotLight = "camera render (lights)",
    Sprite = "sprites: no issue names them yet",
    Map = "scene files",
    Prefab = "scene files",
    ["Camera.ClearPostEffects"] = "shadows and post effects",
    ["Camera.AddPostEffect"] = "shadows and post effects",
    ["Entity.SetCharacterControllerAngle"] = "characters and joints",
    ["Entity.GetCharacterControllerAngle"] = "characters and joints",
    ["Entity.GetAirborne"] = "characters and joints",
    ["Entity.GetCrouched"] = "characters and joints",
    ["Entity.GoToPoint"] = "characters and joints",
    ["Entity.Follow"] = "characters and joints",
    ["Entity.Stop"] = "characters and joints",
    ["Entity.SetInput"] = "characters and joints",
    ["Entity.SetPhysicsMode"] = "characters and joints",
    ["Entity.RemoveAnimationSequence"] = "animation",
    ["Entity.ExtractAnimationSequence"] = "animation",
    ["Entity.CopyAnimations"] = "animation",
    ["Entity.LoadAnimation"] = "animation",
    ["Entity.GetAnimationFrame"] = "animation",
    ["Entity.CountAnimations"] = "animation",
    ["Entity.GetAnimationLength"] = "animation",
    ["Entity.SetAnimationFrame"] = "animation",
}
