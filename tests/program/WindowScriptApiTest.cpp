// The script API of the window, the named keys, the device, the graphics
// driver, render targets and window contexts, seen through runs of the game
// program on the virtual display. Windows stay small, and hidden wherever the
// case allows, so that no other program on the display takes their focus.
#include <filesystem>

#include "program/GameFolder.h"
#include "program/ScreenshotFiles.h"
#include "program/ScriptSnippets.h"

// The snippets share one program state: w is made by an early snippet, resized by a later one and
// released by the last, so their order matters. After SetLayout(10.9, 20, 200, '100') the window
// is 200 by 100 at (10, 20), with the fraction cut and the string taken as a number, which is why
// the client width after Show and Hide is 200. Windows that a snippet makes for itself are locals;
// their answers are gathered before Release and returned afterwards, so that they cannot disturb a
// later check of GetCurrent.
TEST(WindowScriptApi, CreateQueryAndRefuse)
{
    // Style flags are distinct powers of two, so adding different ones combines them: Titlebar +
    // Hidden is 1 + 32 = 33. The centred pair measures 200 by 100 and 400 by 300, hence (400 -
    // 200) / 2 = 100 across and (300 - 100) / 2 = 100 down. Key codes are tried at 0 and 255, past
    // them at 256 and -1, and outside 32 bits at 1e12 and -2147483649; each must answer false
    // without an error. In the error texts the object before the colon is argument #1, so a
    // missing first script argument is reported as #2.
    ExpectSnippets({
        // Style constants; Window:GetCurrent is nil until a window is shown or focused.
        {"return Window.Titlebar, Window.Resizable, Window.Center, Window.Hidden, Window.FullScreen", "ok: 1, 2, 16, 32, 64"},
        {"return tostring(Window:GetCurrent())", "ok: nil"},

        // Create: the window, then the title as given.
        {"w, title = Window:Create('Game', 0, 0, 320, 240, Window.Titlebar + Window.Hidden) return tolua.type(w), title, tostring(Window:GetCurrent())", "ok: Window, Game, nil"},
        {"return w:GetWidth(), w:GetHeight(), w:GetClientWidth(), w:GetClientHeight(), w:Debug()", "ok: 320, 240, 320, 240, {title=\"Game\",shape=_{0,0,320,240}}"},
        {"return w:SetLayout(10.9, 20, 200, '100'), w:GetWidth(), w:GetHeight(), w:Debug()", "ok: nil, 200, 100, {title=\"Game\",shape=_{10,20,200,100}}"},
        {"local v, t = Window:Create(nil, 0, 0, 64, 48, Window.Hidden) local r = {v:Debug(), t, type(t)} v:Release() return unpack(r)", "ok: {title=\"\",shape=_{0,0,64,48}}, , string"},
        {"local v, t = Window:Create(5, 0, 0, 64, 48, Window.Hidden) local r = {v:Debug(), t, type(t)} v:Release() return unpack(r)", "ok: {title=\"5\",shape=_{0,0,64,48}}, 5, string"},
        {"local v, t = Window:Create('Only a title') local r = {v:Debug(), v == Window:GetCurrent()} v:Release() return r[1], r[2], t, tostring(Window:GetCurrent())", "ok: {title=\"Only a title\",shape=_{0,0,1024,768}}, true, Only a title, nil"},
        {"local v = Window:Create() local r = {select('#', v), v:Debug(), v == Window:GetCurrent()} v:Release() return unpack(r)", "ok: 1, {title=\"Orvantesk\",shape=_{0,0,1024,768}}, true"},
        // Centred windows differ in place by half their difference in size, whatever the screen.
        {"local a = Window:Create('a', 0, 0, 200, 100, Window.Center + Window.Hidden) local b = Window:Create('b', 7, 7, 400, 300, Window.Center + Window.Hidden)"
         " local ax, ay = string.match(a:Debug(), '_{(%-?%d+),(%-?%d+)') local bx, by = string.match(b:Debug(), '_{(%-?%d+),(%-?%d+)')"
         " a:Release() b:Release() return ax - bx, ay - by", "ok: 100, 100"},
        // A display mode the screen lacks gives no window.
        {"return Window:Create('F', 0, 0, 1234, 567, Window.FullScreen)", "ok: nil, F"},

        // State: no input reaches a hidden window, and nothing was asked to close.
        {"return w:KeyDown(Key.A), w:KeyHit(Key.Escape), w:KeyDown(65.9), w:KeyHit('27'), w:KeyDown(0), w:KeyDown(255)", "ok: false, false, false, false, false, false"},
        {"return w:KeyDown(256), w:KeyHit(-1), w:KeyDown(1e12), w:MouseDown(0), w:MouseHit(6), w:MouseDown(-2147483649)", "ok: false, false, false, false, false, false"},
        {"return w:MouseDown(), w:MouseHit(), w:MouseDown(Key.RButton), w:MouseHit(3), w:MouseDown(4), w:MouseHit(5)", "ok: false, false, false, false, false, false"},
        {"return w:Closed(), w:Minimized(), w:Maximized(), w:TouchDown(0), w:TouchHit(3)", "ok: false, false, false, false, false"},
        {"return w:FlushKeys(), w:FlushMouse(), w:HideMouse(), w:ShowMouse(), w:MouseZ()", "ok: nil, nil, nil, nil, 0"},
        {"return type(w:MouseX()), type(w:MouseY())", "ok: number, number"},
        // Two numbers round half up, three truncate and ignore z.
        {"w:SetMousePosition(10.5, '20.4') local x, y = w:MouseX(), w:MouseY() w:SetMousePosition(10.9, 20.9, 5) return x, y, w:MouseX(), w:MouseY()", "ok: 11, 20, 10, 20"},
        // Positions come as new vectors that Lua owns; touch input does not exist here.
        {"local p, q = w:GetMousePosition(), w:GetMousePosition() return tolua.type(p), type(p.x), type(p.y), p.z, rawequal(p, q)", "ok: Vec3, number, number, 0, false"},
        {"local t = w:GetTouchPosition(0) return tolua.type(t), t.x, t.y, rawequal(t, w:GetTouchPosition(0))", "ok: Vec2, 0, 0, false"},
        {"w:Minimize() local a, b = w:Minimized(), w:Maximized() w:Restore() return a, b, w:Minimized()", "ok: true, false, false"},
        {"w:Maximize() local a, b = w:Minimized(), w:Maximized() w:Restore() return a, b, w:Maximized()", "ok: false, true, false"},
        {"w:Show() w:Hide() return w:GetClientWidth()", "ok: 200"},

        // Calling conventions and their errors.
        {"return Window.Create()", "error: snippet:1: error in function 'Create'.|     argument #1 is '[no object]'; 'Window' expected.|"},
        {"return w:Create()", "error: snippet:1: error in function 'Create'.|     argument #1 is 'Window'; 'Window' expected.|"},
        {"return Window:Create({})", "error: snippet:1: error in function 'Create'.|     argument #2 is 'table'; '[no object]' expected.|"},
        {"return Window:Create('Game', 0, 0, 800, 600, 1, 2)", "error: snippet:1: error in function 'Create'.|     argument #2 is 'string'; '[no object]' expected.|"},
        {"return Window:GetCurrent(1)", "error: snippet:1: error in function 'GetCurrent'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Window:Show()", "error: snippet:1: error in function 'Show'.|     argument #1 is 'class Window'; 'Window' expected.|"},
        {"return Window.GetWidth(nil)", "error: snippet:1: invalid 'self' in function 'GetWidth'"},
        {"return Window.KeyHit(nil, 1)", "error: snippet:1: invalid 'self' in function 'KeyHit'"},
        {"return Window.SetMousePosition(nil, 1, 2)", "error: snippet:1: invalid 'self' in function 'SetMousePosition'"},
        {"return w:SetMousePosition(10)", "error: snippet:1: error in function 'SetMousePosition'.|     argument #3 is '[no object]'; 'number' expected.|"},
        {"return w:SetMousePosition(1, 2, 3, 4)", "error: snippet:1: error in function 'SetMousePosition'.|     argument #4 is 'number'; '[no object]' expected.|"},
        {"return w:KeyDown()", "error: snippet:1: error in function 'KeyDown'.|     argument #2 is '[no object]'; 'number' expected.|"},
        {"return w:KeyHit(nil)", "error: snippet:1: error in function 'KeyHit'.|     argument #2 is 'nil'; 'number' expected.|"},
        {"return w:SetLayout(0, 0, 800)", "error: snippet:1: error in function 'SetLayout'.|     argument #5 is '[no object]'; 'number' expected.|"},
        {"return w:MouseDown(true)", "error: snippet:1: error in function 'MouseDown'.|     argument #2 is 'boolean'; 'number' expected.|"},
        {"return w:GetTouchPosition()", "error: snippet:1: error in function 'GetTouchPosition'.|     argument #2 is '[no object]'; 'number' expected.|"},
        // Functions the window has in the engine but not in the script API.
        {"return w.GetX == nil, w.GetY == nil, w.Active == nil, w.Activate == nil", "ok: true, true, true, true"},
        {"return w:Release()", "ok: 0"},
    });
}

// The names checked here add up to the total that the '.get' snippet counts: three rows of 11, 5
// buttons, 12 function keys, 26 letters, 20 digits and 5 further keypad names make 101. A key
// added to the table or dropped from it changes that count, so its own row and the total have to
// change together. The letter loop builds a '+' for a match and the letter itself for a mismatch,
// so a failure shows which letter is wrong.
TEST(WindowScriptApi, KeyAndDeviceTables)
{
    // The digit loop alternates two families of names, giving 48, 96, 49, 97 and so on up to 57,
    // 105. ControlKey and RControlKey share the value 17, so a script cannot tell them apart by
    // code. SetOrientation(1.9) is cut to 1, and the same snippet sets Landscape again, so the
    // orientation it leaves is the 0 it found. Two calls of GetAcceleration give vectors that are
    // equal by value but are not one object: == holds while rawequal does not.
    ExpectSnippets({
        {"return Key.Alt, Key.BackSpace, Key.CapsLock, Key.ControlKey, Key.Delete, Key.Down, Key.End, Key.Enter, Key.Escape, Key.Home, Key.Insert",
         "ok: 18, 8, 20, 17, 46, 40, 35, 13, 27, 36, 45"},
        {"return Key.Left, Key.NumLock, Key.PageDown, Key.PageUp, Key.RControlKey, Key.Right, Key.Shift, Key.Space, Key.Subtract, Key.Tab, Key.Up",
         "ok: 37, 144, 34, 33, 17, 39, 16, 32, 189, 9, 38"},
        {"return Key.Tilde, Key.Equals, Key.OpenBracket, Key.CloseBracket, Key.Backslash, Key.Semicolon, Key.Quotes, Key.Comma, Key.Period, Key.Slash, Key.WindowsKey",
         "ok: 192, 187, 219, 221, 220, 186, 222, 188, 190, 191, 91"},
        {"return Key.LButton, Key.MButton, Key.RButton, Key.XButton1, Key.XButton2", "ok: 1, 4, 2, 5, 6"},
        {"local r = {} for i = 1, 12 do r[i] = Key['F' .. i] end return unpack(r)", "ok: 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123"},
        {"local s = '' for c = string.byte('A'), string.byte('Z') do s = s .. (Key[string.char(c)] == c and '+' or string.char(c)) end return s", "ok: ++++++++++++++++++++++++++"},
        {"local r = {} for i = 0, 9 do r[#r + 1] = Key['D' .. i] r[#r + 1] = Key['NumPad' .. i] end return unpack(r)",
         "ok: 48, 96, 49, 97, 50, 98, 51, 99, 52, 100, 53, 101, 54, 102, 55, 103, 56, 104, 57, 105"},
        {"return Key.NumPadPeriod, Key.NumPadDivide, Key.NumPadMultiply, Key.NumPadSubtract, Key.NumPadAddition", "ok: 110, 111, 106, 109, 107"},
        {"local n = 0 for name in pairs(rawget(Key, '.get')) do if type(Key[name]) == 'number' then n = n + 1 end end return n", "ok: 101"},
        {"return Key.Tab.x", "error: snippet:1: attempt to index field 'Tab' (a number value)"},

        {"return Device.Landscape, Device.Portrait, Device:GetOrientation()", "ok: 0, 1, 0"},
        {"Device:SetOrientation(1.9) local r = Device:GetOrientation() Device:SetOrientation(Device.Landscape) return r, Device:GetOrientation()", "ok: 1, 0"},
        {"local a, b = Device:GetAcceleration(), Device:GetAcceleration() return tolua.type(a), a.x, a.y, a.z, rawequal(a, b), a == b", "ok: Vec3, 0, 0, 0, false, true"},
        {"return Device:SetOrientation('x')", "error: snippet:1: error in function 'SetOrientation'.|     argument #2 is 'string'; 'number' expected.|"},
        {"return Device.GetOrientation()", "error: snippet:1: error in function 'GetOrientation'.|     argument #1 is '[no object]'; 'Device' expected.|"},
    });
}

// Four globals run through the snippets: the driver d, the window w, its context c and the render
// target b. Each is made before the lines that need it, b is released when its cases are over, and
// c goes before w at the end. The mask, blend mode, rotation and scale cases put their state back,
// because it outlasts the snippet. The line about loading the shader is expected at the first
// snippet that draws and at no later one, so a draw added further up would move it.
TEST(GraphicsScriptApi, DriverBuffersAndContexts)
{
    // Buffer flags double from Depth = 1 and Color0 = 2 up to Color7 = 256, so Color + Depth is 3,
    // the value that Clear('3') passes as a string. A list of nothing but nils reads 'ok: ' in the
    // expected text, so a nil that must be seen goes through tostring or is followed by another
    // value. SetColor with three numbers keeps the alpha already set: after (0.25, 0.5, 1, 0.75)
    // the call (1, 0, 0) leaves alpha at 0.75.
    ExpectSnippets({
        // Constants, read through their own tables only.
        {"return Blend.Solid, Blend.Alpha, Blend.Shade, Blend.Light, Blend.Mod2X", "ok: 0, 1, 2, 3, 4"},
        {"return Buffer.Depth, Buffer.Color, Buffer.Color0, Buffer.Color1, Buffer.Color2, Buffer.Color3, Buffer.Color4, Buffer.Color5, Buffer.Color6, Buffer.Color7",
         "ok: 1, 2, 2, 4, 8, 16, 32, 64, 128, 256"},
        {"return Context.Color0 == nil, Context.Depth == nil, OpenGLES2GraphicsDriver.Solid == nil", "ok: true, true, true"},

        // The driver: made on first use, the same object every time.
        {"d = GraphicsDriver:GetCurrent() return tolua.type(d), d:GetName(), d == GraphicsDriver:GetCurrent()",
         "ok: GraphicsDriver, OpenGL4, true"},
        {"return GraphicsDriver.GetCurrent()", "error: snippet:1: error in function 'GetCurrent'.|     argument #1 is '[no object]'; 'GraphicsDriver' expected.|"},
        {"return OpenGLES2GraphicsDriver:GetCurrent()", "error: snippet:1: attempt to call method 'GetCurrent' (a nil value)"},
        {"return GraphicsDriver:SetCurrent(Event())", "error: snippet:1: error in function 'SetCurrent'.|     argument #2 is 'Event'; 'GraphicsDriver' expected.|"},
        {"return GraphicsDriver:SetCurrent(d), GraphicsDriver:GetCurrent() == d", "ok: nil, true"},

        // A context: current render target and context, the window's client size, no textures.
        {"w = Window:Create('Context', 0, 0, 64, 48, Window.Hidden) c = Context:Create(w)"
         " return tolua.type(c), c:GetWidth(), c:GetHeight(), Buffer:GetCurrent() == c, Context:GetCurrent() == c, c:GetWindow() == w",
         "ok: Context, 64, 48, true, true, true"},
        // Creators hand the script one reference; current objects and queries add none.
        {"return c:GetRefCount(), Context:GetCurrent():GetRefCount(), Buffer:GetCurrent():GetRefCount(), w:GetRefCount(), c:GetWindow():GetRefCount()", "ok: 1, 1, 1, 1, 1"},
        {"return c:GetColorTexture(), c:GetColorTexture(7), c:GetDepthTexture(), c:CountColorTextures()", "ok: nil, nil, nil, 0"},
        {"return c.Color7, c.Depth, c:GetClass() == Object.ContextClass, c:GetClassName()", "ok: 256, 1, true, Context"},
        {"return Context:Create()", "error: snippet:1: error in function 'Create'.|     argument #2 is '[no object]'; 'Window' expected.|"},
        {"return Context:Create(w, 0, 1)", "error: snippet:1: error in function 'Create'.|     argument #4 is 'number'; '[no object]' expected.|"},

        // Colour and clearing: numeric strings pass as numbers; the overload error is the Vec4 one.
        {"return c:SetColor(1, 0, 0, 1), c:SetColor('0', '1', '0'), c:Clear(), c:Clear(Buffer.Color), c:Clear(Buffer.Depth), c:Clear('3')", "ok: "},
        // The draw colour is the driver's: any target sets it, GetColor hands out a new copy.
        {"c:SetColor(0.25, 0.5, 1, 0.75) local a = c:GetColor() c:SetColor(1, 0, 0) local b = c:GetColor() return tolua.type(a), a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a, rawequal(b, c:GetColor())",
         "ok: Vec4, 0.25, 0.5, 1, 0.75, 1, 0, 0, 0.75, false"},
        {"c:SetColor(Vec4(0, 1, 0, 0.5)) local v = c:GetColor() return v.x, v.y, v.z, v.w", "ok: 0, 1, 0, 0.5"},
        {"local e = Buffer:Create(4, 4) e:SetColor(0.5, 0.5, 0.5, 1) e:Release() local v = c:GetColor() return v.x, v.y, v.z, v.w", "ok: 0.5, 0.5, 0.5, 1"},
        {"return c:SetColor(Vec3(1, 1, 1))", "error: snippet:1: error in function 'SetColor'.|     argument #2 is 'Vec3'; 'const Vec4' expected.|"},
        {"return c:GetColor(1)", "error: snippet:1: error in function 'GetColor'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return c:SetColor('x')", "error: snippet:1: error in function 'SetColor'.|     argument #2 is 'string'; 'const Vec4' expected.|"},
        {"return c:SetColor(nil)", "error: snippet:1: error in function 'SetColor'.|     argument #2 is 'nil'; 'value' expected.|"},
        {"return c:SetColor(1, 2, 3, 4, 5)", "error: snippet:1: error in function 'SetColor'.|     argument #2 is 'number'; 'const Vec4' expected.|"},
        {"return c:Clear('x')", "error: snippet:1: error in function 'Clear'.|     argument #2 is 'string'; '[no object]' expected.|"},
        {"return Buffer.Clear(nil)", "error: snippet:1: invalid 'self' in function 'Clear'"},
        {"return Buffer.Clear(nil, 1)", "error: snippet:1: invalid 'self' in function 'Clear'"},
        {"return c:SetMask(true, true, true, true), c:SetMask(nil, false, true, true), c:SetMask(true, true, true, true)", "ok: "},
        {"return c:SetMask(1, 1, 1, 1)", "error: snippet:1: error in function 'SetMask'.|     argument #2 is 'number'; 'boolean' expected.|"},

        // The blend mode is the driver's, whichever table sets it.
        {"d:SetBlendMode(Blend.Alpha) local a = c:GetBlendMode() c:SetBlendMode(Blend.Mod2X) local b = c:GetBlendMode() c:SetBlendMode(Blend.Solid) return a, b, c:GetBlendMode()", "ok: 1, 4, 0"},

        // 2-D drawing state and presenting; defaults apply only to missing arguments.
        {"return c:DrawRect(0, 0, 4, 4), c:DrawRect(0, 0, 4, 4, 1), c:DrawLine(0, 0, 4, 4), c:DrawLine(0, 0, 4, 4, true), c:Plot(1, 1)",
         "Loading shader \"{dir}/Shaders/Drawing/drawprimitive.shader\"... / ok: "},
        {"return c:SetTranslation(1, 2), c:SetRotation(45), c:SetScale(2, 2), c:SetTranslation(0, 0), c:SetRotation(0), c:SetScale(1, 1)", "ok: "},
        {"return c:Sync(), c:Sync(false), c:Sync(nil), select('#', c:Sync(true))", "ok: nil, nil, nil, 0"},
        {"return c:Sync(1)", "error: snippet:1: error in function 'Sync'.|     argument #2 is 'number'; 'boolean' expected.|"},
        {"return c:DrawImage(nil, 0)", "error: snippet:1: error in function 'DrawImage'.|     argument #4 is '[no object]'; 'number' expected.|"},
        {"return c:DrawRect(0, 0, 1)", "error: snippet:1: error in function 'DrawRect'.|     argument #5 is '[no object]'; 'number' expected.|"},
        {"return c:GetWindow(1)", "error: snippet:1: error in function 'GetWindow'.|     argument #2 is 'number'; '[no object]' expected.|"},
        {"return Context.Screenshot(nil)", "error: snippet:1: invalid 'self' in function 'Screenshot'"},
        {"return c:Screenshot({})", "error: snippet:1: error in function 'Screenshot'.|     argument #2 is 'table'; '[no object]' expected.|"},

        // Render targets: integer sizes truncate, the defaults give one colour and one depth texture.
        {"b = Buffer:Create(32.9, 16.2) return tolua.type(b), b:GetWidth(), b:GetHeight(), b:CountColorTextures(), tolua.type(b:GetColorTexture()), tolua.type(b:GetDepthTexture()), tostring(b:GetColorTexture(1))",
         "ok: Buffer, 32, 16, 1, Texture, Texture, nil"},
        {"return b:GetColorTexture() == b:GetColorTexture(0), b:GetColorTexture():GetClassName(), b:GetColorTexture(-1), b:GetColorTexture(8), 0", "ok: true, Texture, nil, nil, 0"},
        {"local e = Buffer:Create(8, '8', 3, 0) local r = {e:CountColorTextures(), e:GetDepthTexture(), e:GetWidth()} e:Release() return unpack(r)", "ok: 3, nil, 8"},
        {"return select('#', Buffer:Create(100000, 8)), tostring(Buffer:Create(100000, 8))", "ok: 1, nil"},
        // Sizes and counts a render target cannot have give none.
        {"return tostring(Buffer:Create(8, 8, 9)), tostring(Buffer:Create(8, 8, -1)), tostring(Buffer:Create(0, 8)), tostring(Buffer:Create(-5, 8))", "ok: nil, nil, nil, nil"},
        {"return Buffer:Create(8)", "error: snippet:1: error in function 'Create'.|     argument #3 is '[no object]'; 'number' expected.|"},
        {"return Context:GetCurrent() == c, Buffer:GetCurrent() == c", "ok: true, true"},
        // Enable makes a target current; a frame buffer's Disable leaves it so; nil brings the context back.
        {"b:Enable() local r = {Buffer:GetCurrent() == b} b:Disable() r[2] = Buffer:GetCurrent() == b Buffer:SetCurrent(nil) r[3] = Buffer:GetCurrent() == c return unpack(r)", "ok: true, true, true"},
        {"Buffer:SetCurrent(b) local r = {Buffer:GetCurrent() == b} c:Disable() r[2] = Buffer:GetCurrent() == c b:Enable() Context:SetCurrent(c) r[3] = Buffer:GetCurrent() == c return unpack(r)", "ok: true, true, true"},
        {"return Context:SetCurrent(nil), Context:GetCurrent() == c", "ok: nil, true"},
        {"return Context:SetCurrent(b)", "error: snippet:1: error in function 'SetCurrent'.|     argument #2 is 'Buffer'; 'Context' expected.|"},
        {"b:SetColor(0, 0, 1) return b:Clear(), b:Clear(Buffer.Color), b:SetMask(true, true, true, true)", "ok: "},
        // Attachments: a detached colour texture leaves depth; no attachment at all is refused.
        {"local e = Buffer:Create(8, 8) local r = {e:SetColorTexture(nil), e:CountColorTextures(), e:SetDepthTexture(nil), e:SetColorTexture(nil, 9), e:SetColorTexture(b:GetColorTexture(), 8)} e:Release() return unpack(r)",
         "ok: true, 0, false, false, false"},
        {"local e = Buffer:Create(32, 16) local t = b:GetColorTexture() local r = {e:SetColorTexture(t, 1), e:CountColorTextures(), e:GetColorTexture(1) == t, t:GetRefCount()} e:Release() r[5] = t:GetRefCount() return unpack(r)",
         "ok: true, 2, true, 2, 1"},
        {"local e = Buffer:Create(4, 4) local r = {b:Blit(e, Buffer.Color + Buffer.Depth), b:Blit(nil, Buffer.Color), b:Blit(b, Buffer.Color)} e:Release() return #r", "ok: 0"},
        {"return b:Blit(c)", "error: snippet:1: error in function 'Blit'.|     argument #3 is '[no object]'; 'number' expected.|"},
        {"return b:SetColorTexture(Event())", "error: snippet:1: error in function 'SetColorTexture'.|     argument #2 is 'Event'; 'Texture' expected.|"},
        {"return b:Release()", "ok: 0"},
        {"return Buffer:GetCurrent() == c", "ok: true"},
        {"return Buffer.GetCurrent()", "error: snippet:1: error in function 'GetCurrent'.|     argument #1 is '[no object]'; 'Buffer' expected.|"},
        {"return Context:Blit(c, 1)", "error: snippet:1: attempt to call method 'Blit' (a nil value)"},

        // A context outlives its window's release: it goes dark but stays safe to use.
        {"local v = Window:Create('Gone', 0, 0, 32, 32, Window.Hidden) local k = Context:Create(v) v:Release()"
         " k:Clear() k:Sync() local width, height, window = k:GetWidth(), k:GetHeight(), k:GetWindow() local written, path = k:Screenshot('gone.tga')"
         " k:Release() Context:SetCurrent(c) return width, height, window, written, path",
         "Failed to write screenshot \"gone.tga\". / ok: 0, 0, nil, false, gone.tga"},
        {"return Context:GetCurrent() == c, FileSystem:GetFileType('gone.tga')", "ok: true, 0, gone.tga"},
        {"local r = {c:Release()} w:Release() return unpack(r)", "ok: 0"},
    });
}

// Screenshots of a hidden window's context: numbered files in the application's
// "Screenshots" folder, or the path given; each shows what the last clears left.
TEST(GraphicsScriptApi, ClearsShowInScreenshots)
{
    // Shots 1 and 2 are both taken while the arguments of one Print call are worked out, with
    // nothing drawn between them. Before shot 3 the draw colour turns green, but only the window's
    // depth and the separate target are cleared, so the window must still show red. After
    // target:Enable and context:Disable a colour clear reaches the window and makes shot 4 green.
    // The last clear is blue and goes to the path given. The adjacent literals join into one text,
    // so each Lua comment needs its newline, or it would swallow the statement after it.
    GameFolder game("local window = Window:Create('Shots', 0, 0, 40, 30, Window.Hidden)\n"
                    "local context = Context:Create(window)\n"
                    "local target = Buffer:Create(8, 8)\n"
                    "context:SetColor(1, 0, 0)\n"
                    "context:Clear()\n"
                    "System:Print(select('#', context:Screenshot()) .. ' ' .. tostring(context:Screenshot()))\n"
                    "-- Depth alone leaves the colour; a render target's clear stays in the target.\n"
                    "context:SetColor(0, 1, 0)\n"
                    "context:Clear(Buffer.Depth)\n"
                    "target:Clear()\n"
                    "System:Print(tostring(context:Screenshot()))\n"
                    "-- Disabling the context after a target hands drawing back to the window.\n"
                    "target:Enable()\n"
                    "context:Disable()\n"
                    "context:Clear(Buffer.Color)\n"
                    "System:Print(tostring(context:Screenshot()))\n"
                    "-- So does making no target current.\n"
                    "context:SetColor(Vec4(0, 0, 1, 1))\n"
                    "Buffer:SetCurrent(target)\n"
                    "Buffer:SetCurrent(nil)\n"
                    "context:Clear()\n"
                    "local written, path = context:Screenshot('shot.tga')\n"
                    "System:Print(tostring(written) .. ' ' .. path)\n"
                    "context:Sync()\n"
                    "target:Release()\n"
                    "context:Release()\n"
                    "window:Release()\n"
                    "function App:Loop() end\n");
    ProgramRun run = game.Run();
    // Stops here if the script failed, since the checks below would then only report missing lines
    // and files; the program's output is added to say why.
    ASSERT_EQ(0, run.exitcode) << run.output;

    // Numbering from 1 relies on this folder holding no screenshots before the run; it lies below
    // the home directory that belongs to this game object.
    const std::string folder = game.Home().Path() + "/.local/share/orvantesk/Screenshots";
    // Collects the 14 lines that the run must end with: two messages for each of the five files
    // and four lines printed by the script.
    std::vector<std::string> expected;
    for (int n = 1; n <= 4; ++n)
    {
        // A numbered shot appears with its full path in both messages, while the named one further
        // down appears just as the script gave it.
        std::string path = folder + "/screenshot" + std::to_string(n) + ".tga";
        expected.push_back("Writing screenshot \"" + path + "\"...");
        expected.push_back("Saved screenshot \"" + path + "\".");
        // Both calls inside the first Print run before it prints, so its line follows the messages
        // of shot 2 and none stands after those of shot 1. The 1 is the number of values that
        // Screenshot returns when it is given no path.
        if (n == 2) expected.push_back("1 true");
        if (n >= 3) expected.push_back("true");
    }
    expected.push_back("Writing screenshot \"shot.tga\"...");
    expected.push_back("Saved screenshot \"shot.tga\".");
    expected.push_back("true shot.tga");
    std::vector<std::string> lines = SplitLines(run.output);
    // The iterator arithmetic below would step in front of the first line if the output were
    // shorter than the expected tail.
    ASSERT_GE(lines.size(), expected.size());
    // Only the tail is compared, so the program may print other lines while starting, but nothing
    // may follow the last expected one. Comparing whole vectors also fixes the order of messages
    // and printed results.
    EXPECT_EQ(expected, std::vector<std::string>(lines.end() - expected.size(), lines.end()));

    // The first two files must show the same picture, so taking a shot may not disturb what the
    // window holds. The colour (1, 0, 0) is expected as the bytes 255, 0, 0.
    EXPECT_TRUE(IsFilledTga(folder + "/screenshot1.tga", 40, 30, 255, 0, 0));
    EXPECT_TRUE(IsFilledTga(folder + "/screenshot2.tga", 40, 30, 255, 0, 0));
    // Still red although green was the draw colour by then: neither the depth clear nor the clear
    // of the target may touch the window's colour.
    EXPECT_TRUE(IsFilledTga(folder + "/screenshot3.tga", 40, 30, 255, 0, 0));
    EXPECT_TRUE(IsFilledTga(folder + "/screenshot4.tga", 40, 30, 0, 255, 0));
    // Four calls without a path make four numbered files, so the shot with a path must not have
    // written a numbered one as well.
    EXPECT_FALSE(std::filesystem::exists(folder + "/screenshot5.tga"));
    // A relative path is resolved against the game folder, not the Screenshots folder. The blue
    // shows that Buffer:SetCurrent(nil) handed clearing back to the window.
    EXPECT_TRUE(IsFilledTga(game.Folder() / "shot.tga", 40, 30, 0, 0, 255));
}

namespace {
// One script call that must end the program. The pointers refer to the string literals of the
// table below, which live as long as the test program, so copies of the struct stay valid.
struct FatalCall
{
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    const char* call;      // runs with a hidden window w and its context c
    const char* lastline;  // the engine's error line that ends the program
};

// Each entry gets a program run of its own, because the call ends the program and nothing after it
// could be tested. The script around it has already made w and c, which is why Context:Create(w)
// asks for a second context. SetColorTexture(nil) merely answers true on a plain render target, as
// a snippet above shows; for a context it is fatal.
const FatalCall fatalcalls[] = {
    {"ContextForNoWindow", "Context:Create(nil)", "Error: Assert failed."},
    {"SecondContextForAWindow", "Context:Create(w)", "Error: Window already has a context."},
    {"ContextIsNoBlitSource", "c:Blit(Buffer:Create(8, 8), Buffer.Color)", "Error: Backbuffer can not be blit to other buffers."},
    {"ContextTakesNoColorTexture", "c:SetColorTexture(nil)", "Error: Can't call SetColor() for a graphics context"},
    {"ContextTakesNoDepthTexture", "c:SetDepthTexture(nil, 0)", "Error: Can't call SetDepth() for a graphics context"},
    {"DrawImageOfNothing", "c:DrawImage(nil, 0, 0)", "Error: Assert failed."},
    {"DrawImageOfNothingWithASize", "c:DrawImage(nil, 0, 0, 8, 8)", "Error: Assert failed."},
    {"SetFontOfNothing", "c:SetFont(nil)", "Error: Assert failed."},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FatalCall. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FatalCall& call, std::ostream* stream)
{
    *stream << call.name;
}

class FatalGraphicsCall : public testing::TestWithParam<FatalCall>
{
};

// Engine errors inside a script call end the program: exit code 1, no settings written.
TEST_P(FatalGraphicsCall, EndsTheProgramWithTheEngineError)
{
    // The std::string around the first literals is needed because two character pointers cannot be
    // joined with +. The Print before the call marks that w and c were made without trouble. The
    // one after it would become the last line if the call came back instead of ending the program,
    // and so would fail the check of the error line.
    GameFolder game(std::string("w = Window:Create('Fatal', 0, 0, 32, 32, Window.Hidden)\n"
                                "c = Context:Create(w)\n"
                                "System:Print('before')\n") +
                    GetParam().call + "\nSystem:Print('after')\nfunction App:Loop() end\n");
    ProgramRun run = game.Run();
    std::vector<std::string> lines = SplitLines(run.output);
    // The last two lines are read below, and with fewer than two the index size() - 2 would wrap
    // round to a huge unsigned value.
    ASSERT_GE(lines.size(), 2u) << run.output;
    // The line just before the last has to be the script's own, so the engine may add no more than
    // its one error line.
    EXPECT_EQ("before", lines[lines.size() - 2]);
    EXPECT_EQ(GetParam().lastline, lines.back());
    // A normal end gives 0, as the screenshot test expects, so the code alone tells a caller that
    // the script was cut short.
    EXPECT_EQ(1, run.exitcode);
    EXPECT_FALSE(game.SettingsWritten());
}

// The lambda makes each entry's name the end of its test's name, such as
// EndsTheProgramWithTheEngineError/SetFontOfNothing, so a single call can be picked with a filter.
// A new row in the table becomes a test with no other change.
INSTANTIATE_TEST_SUITE_P(GraphicsScriptApi, FatalGraphicsCall, testing::ValuesIn(fatalcalls),
                         [](const testing::TestParamInfo<FatalCall>& info) { return std::string(info.param.name); });
}
