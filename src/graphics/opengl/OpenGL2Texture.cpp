/*
 * Keeps a texture's pixels in one OpenGL texture object and moves them between that object and
 * plain memory. Initialize looks the format code up in a table, makes the GL name and calls
 * SetPixels with a null buffer to reserve each face and level; later calls with a buffer fill
 * those levels, and GetPixels reads them back. Bind attaches the object to a unit and sends its
 * sampling state again, so most settings can wait in fields until then. Methods that change or
 * read the texture flush the gathered 2-D shapes first, because those shapes draw with the texture
 * as it stands. Work that borrows unit 0 is mostly wrapped in a keeper that puts the earlier
 * texture back, and storage is counted both here and in the driver's total so that it can be
 * returned exactly.
 */
#include "graphics/opengl/OpenGL2Texture.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/String.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "math/Math.h"

namespace {
// Bytes of an RGBA8 texel as it is read back and uploaded.
const int RGBA8Bytes = 4;

// How a format goes to and from the adapter.
struct PixelFormat
{
    GLint internalformat;
    GLenum externalformat;  // 0 for compressed formats
    GLenum type;
    int countedbits;        // bits per pixel added to the texture-memory total; 0 counts GetMipmapSize
    bool swizzled;          // a one-channel format shown as alpha or intensity
    int pixelbytes;         // bytes per pixel of the data handed over; 0 for compressed formats
};

// Sized internal formats, so that float formats stay float; the one-channel
// formats a core context refuses are kept in red and swizzled.
bool FindPixelFormat(int format, PixelFormat& found)
{
    // The external format and type describe the caller's buffer, while the internal format is what
    // the adapter stores. Codes 7 and 10 show the difference: three bytes per pixel come in, in
    // RGB or BGR order, and both end up as RGBA8. A code without an entry makes Initialize fail
    // and GetUploadSize answer 0.
    switch (format)
    {
    case 1: found = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, 4}; return true;
    case 2: found = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 16, false, 8}; return true;
    case 3: found = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 32, false, 16}; return true;
    case 4: found = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, false, 0}; return true;
    case 5: found = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, false, 0}; return true;
    case 6:
    case 20: found = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, false, 0}; return true;
    case 7: found = {GL_RGBA8, GL_RGB, GL_UNSIGNED_BYTE, 32, false, 3}; return true;
    case 8: found = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, 0, false, 0}; return true;
    case 10: found = {GL_RGBA8, GL_BGR, GL_UNSIGNED_BYTE, 32, false, 3}; return true;
    case 11: found = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 32, false, 4}; return true;
    // Both codes have the same storage; Bind tells them apart by turning on depth comparison for
    // 16.
    case 12:
    case 16: found = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, 24, false, 4}; return true;
    case 17: found = {GL_R11F_G11F_B10F, GL_RGBA, GL_FLOAT, 8, false, 16}; return true;
    // Stored exactly like 19. The difference is the swizzle that Bind chooses, so the two codes
    // must stay distinct although their entries are equal.
    case 18: found = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8, true, 1}; return true;
    case 19: found = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8, true, 1}; return true;
    case 21: found = {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 0, true, 2}; return true;
    case 23: found = {GL_RGBA32F, GL_RED, GL_UNSIGNED_SHORT, 0, false, 2}; return true;
    default: return false;
    }
}

// How a format is read back, and the bytes per pixel it gives.
bool FindReadFormat(int format, GLenum& externalformat, GLenum& type, int& pixelbytes)
{
    // Where a code appears both here and in FindPixelFormat, the two forms agree, which lets Copy
    // hand read-back bytes straight to SetPixels. Codes absent here, such as the float formats 2
    // and 3, have a read-back size of 0; compressed ones are handled before this table is asked.
    switch (format)
    {
    case 1: externalformat = GL_RGBA; type = GL_UNSIGNED_BYTE; pixelbytes = 4; return true;
    case 7: externalformat = GL_RGB; type = GL_UNSIGNED_BYTE; pixelbytes = 3; return true;
    case 12: externalformat = GL_DEPTH_COMPONENT; type = GL_FLOAT; pixelbytes = 4; return true;
    case 18:
    case 19: externalformat = GL_RED; type = GL_UNSIGNED_BYTE; pixelbytes = 1; return true;
    case 21:
    case 22:
    case 23: externalformat = GL_RED; type = GL_UNSIGNED_SHORT; pixelbytes = 2; return true;
    default: return false;
    }
}

// Has to name the same codes that FindPixelFormat gives an external format of 0, since reading and
// uploading choose their GL calls by these two tests.
bool IsCompressed(int format)
{
    return format == 4 || format == 5 || format == 6 || format == 8 || format == 20;
}

bool IsPowerOfTwo(int size)
{
    // A power of two has a single bit set, so clearing the lowest set bit leaves nothing: 8 & 7 is
    // 0, but 12 & 11 is 8. The first test keeps 0 out, which would otherwise pass.
    return size > 0 && (size & (size - 1)) == 0;
}

// A texel of a mipmap level from the four below it, (a b) above (c d), as
// Mesa's software renderer makes the levels of an RGBA8 texture: the rounded
// mean of the two rows' rounded means.
int MeanOfFour(int a, int b, int c, int d)
{
    // Rounding happens in each row and again between the rows, so the result can differ from a
    // mean rounded once. For 0, 1, 0, 0 the rows give 1 and 0, and the result is 1, although the
    // true mean is 0.25.
    return (((a + b + 1) >> 1) + ((c + d + 1) >> 1) + 1) >> 1;
}

// Keeps the unit-0 texture across the work of another texture on unit 0.
class UnitZeroKeeper
{
public:
    // Must be constructed before the worker is bound, because it notes what unit 0 holds at that
    // moment.
    explicit UnitZeroKeeper(Texture* worker) : worker(worker), previous(Texture::GetBound(0)) {}
    ~UnitZeroKeeper()
    {
        // With nothing bound before, or the worker itself, the worker simply stays on the unit.
        // Otherwise the earlier texture returns through its own Bind, so its sampling state is
        // sent again too.
        if (previous != nullptr && previous != worker) previous->Bind(0);
    }

private:
    // Neither texture is owned; both have to outlive the keeper.
    Texture* worker;
    Texture* previous;
};
// A frame buffer of our own bound for reading colour attachment 0 while it
// lives; the read binding it found comes back at its end.
class ReadFramebuffer
{
public:
    ReadFramebuffer()
    {
        // The old binding is read before it is replaced, and the read buffer is chosen after the
        // bind because that choice belongs to whichever frame buffer is bound.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &name);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    ~ReadFramebuffer()
    {
        // The earlier frame buffer is bound again first, so that the one deleted next is no longer
        // in use.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &name);
    }
    // A copy would delete the same GL name a second time and restore the binding twice.
    ReadFramebuffer(const ReadFramebuffer&) = delete;
    ReadFramebuffer& operator=(const ReadFramebuffer&) = delete;

private:
    GLint previous = 0;
    GLuint name = 0;
};
}

OpenGL2Texture::~OpenGL2Texture()
{
    // Gathered shapes may still refer to this texture, so they are drawn while its GL object
    // exists.
    FlushDrawing();
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
    // Returns exactly what this texture added to the driver's total, which is nothing if no
    // storage was ever counted.
    AddDriverMemory(-countedmemory);
    countedmemory = 0;
}

unsigned int OpenGL2Texture::GetTarget()
{
    // The order of the tests matters: a cube map wins over the rest, then array layers, then the
    // sample count. Sample counts of 0 and 1 both end as a 2-D texture, so code that must tell
    // them apart looks at samples, not at the target.
    if (type == Cubemap) return GL_TEXTURE_CUBE_MAP;
    if (arraylayers > 0) return GL_TEXTURE_2D_ARRAY;
    // One sample per pixel is kept as a plain 2-D texture: GL raises a one-sample
    // multisample storage to the adapter's smallest real count (four on the software
    // renderer), which multiplies the cost of every pass drawn into it or reading it.
    return samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

unsigned int OpenGL2Texture::GetFaceTarget(int face)
{
    // GL numbers the six face targets in sequence from positive X, so the face is an offset. It is
    // clamped: a face of 7 addresses the last one, 5.
    if (type == Cubemap) return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<unsigned int>(std::clamp(face, 0, 5));
    return GetTarget();
}

long OpenGL2Texture::AddDriverMemory(long amount)
{
    // Without an OpenGL2 driver the total is left alone, yet the amount is still answered, so
    // callers can add it to countedmemory in the same expression. A negative amount gives memory
    // back.
    OpenGL2GraphicsDriver* gldriver = dynamic_cast<OpenGL2GraphicsDriver*>(driver);
    if (gldriver != nullptr) gldriver->texturememory += amount;
    return amount;
}

void OpenGL2Texture::Reset()
{
    FlushDrawing();
    // The new name starts without any level storage, which is why the counted memory drops to zero
    // along with the old object.
    if (name != 0) glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    AddDriverMemory(-countedmemory);
    countedmemory = 0;
    Texture::Reset();
}

Asset* OpenGL2Texture::Copy()
{
    // A read-back size of 0 covers multisampled textures, formats with no read-back form and a
    // level too large for an int, so all of these are refused before anything is created.
    if (GetReadBackSize(0) == 0 || arraylayers > 0) return nullptr;
    GraphicsDriver* owner = dynamic_cast<GraphicsDriver*>(driver);
    // The copy is made by the texture's own driver where it has one, else by the current driver.
    Texture* copy = (owner != nullptr ? owner : GraphicsDriver::GetCurrent())->CreateTexture();
    if (copy == nullptr) return nullptr;
    copy->path = path;
    // Set before Initialize, because the type decides which GL target and faces receive storage.
    copy->type = type;
    copy->SetClampMode(clampu, clampv, clampw);
    if (!copy->Initialize(width, height, format, mipmapped ? MipmapsFlag : 0, CountLayers(), samples))
    {
        copy->Release();
        return nullptr;
    }
    copy->SetFilter(filter);
    int levels = CountMipmaps();
    for (int face = 0; face < CountFaces(); ++face)
        for (int level = 0; level < levels; ++level)
        {
            // One bank per level, sized for that level, since each level is smaller than the one
            // before. The bytes pass through unconverted: what GetPixels writes is in the form
            // SetPixels expects for this format.
            Ref<Bank> bank = Ref<Bank>::Adopt(Bank::Create(GetReadBackSize(level)));
            GetPixels(bank->GetBuffer(), level, 0, face);
            copy->SetPixels(bank->GetBuffer(), level, 0, face);
        }
    return copy;
}

bool OpenGL2Texture::Initialize(int newwidth, int newheight, int newformat, int flags, int layers, int newsamples)
{
    // Shapes gathered with the old contents are drawn before the texture's fields change, since
    // they would otherwise read the new storage.
    FlushDrawing();
    format = newformat;
    width = newwidth;
    height = newheight;
    samples = newsamples;
    if (layers < 1 || width < 1 || height < 1) return false;
    // The adapter would refuse the storage with an error that ends the program.
    GLint largest = GetGLInteger(GL_MAX_TEXTURE_SIZE);
    if (width > largest || height > largest) return false;
    // Mipmaps need both sides to be powers of two and a sample count of 0; even a one-sample
    // texture is refused them.
    if ((flags & MipmapsFlag) != 0)
    {
        if (samples > 0 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
        mipmapped = true;
    }
    else
    {
        mipmapped = false;
    }
    // Applies to a sample count of 1 as well, although that is stored as a plain 2-D texture.
    if (samples > 0 && format != 1 && format != 2 && format != 3 && format != 12 && format != 17) return false;
    PixelFormat pixelformat;
    if (!FindPixelFormat(format, pixelformat)) return false;

    // Every refusal lies above this point, so a failed call never deletes the GL object the
    // texture already has.
    if (name != 0) glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    // A generated name becomes a texture of a definite kind when it is first bound, so this
    // precedes the storage calls. Unlike InitializeArray, no keeper is used and the texture
    // remains on unit 0.
    Bind(0);
    CheckGLError();
    // Null buffers reserve storage without filling it, and they are also what makes SetPixels
    // count the memory.
    for (int face = 0; face < CountFaces(); ++face)
        for (int layer = 0; layer < layers; ++layer)
            for (int level = 0; level < CountMipmaps(); ++level) SetPixels(nullptr, level, layer, face);
    return true;
}

bool OpenGL2Texture::InitializeArray(int newwidth, int newheight, int layers)
{
    FlushDrawing();
    // Array textures always carry a full mipmap chain, hence the power-of-two rule without a flag
    // to ask for it.
    if (layers < 1 || !IsPowerOfTwo(newwidth) || !IsPowerOfTwo(newheight)) return false;
    GLint largest = GetGLInteger(GL_MAX_TEXTURE_SIZE);
    if (newwidth > largest || newheight > largest || layers > GetGLInteger(GL_MAX_ARRAY_TEXTURE_LAYERS)) return false;
    format = RGBA8;
    width = newwidth;
    height = newheight;
    samples = 0;
    mipmapped = true;
    filter = Smooth;
    // Comes before the bind below: GetTarget answers the array target once this is above zero, and
    // a name bound first as a plain 2-D texture could not become an array.
    arraylayers = layers;
    if (name != 0) glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    UnitZeroKeeper keeper(this);
    Bind(0);
    int levels = CountMipmaps();
    for (int level = 0; level < levels; ++level)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, CalcMipmapWidth(level), CalcMipmapHeight(level), layers, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The total is counted in bits here, and the layer count stays the same at each level. A 256 x
    // 256 level with 4 layers adds 65536 * 4 * 32 = 8388608. The cast comes first so that the
    // product is worked out as a long.
    for (int level = 0; level < levels; ++level)
        countedmemory += AddDriverMemory(static_cast<long>(CalcMipmapWidth(level)) * CalcMipmapHeight(level) * layers * 32);
    CheckGLError();
    return true;
}

bool OpenGL2Texture::CopyIntoLayer(Texture* source, int layer)
{
    // The source must be a mipmapped, single-sample 2-D texture of the same format and size,
    // because its levels are copied one to one with no scaling or conversion. A null source fails
    // the cast and is refused with the rest.
    auto* from = dynamic_cast<OpenGL2Texture*>(source);
    if (arraylayers == 0 || layer < 0 || layer >= arraylayers || from == nullptr || from->arraylayers != 0 ||
        from->GetTarget() != GL_TEXTURE_2D || from->format != format || from->width != width ||
        from->height != height || !from->mipmapped || from->name == 0)
        return false;
    FlushDrawing();
    if (GLEW_ARB_copy_image)
    {
        // A plain copy of the texels (a frame buffer read costs a software renderer ten times as much).
        for (int level = 0; level < CountMipmaps(); ++level)
            glCopyImageSubData(from->name, GL_TEXTURE_2D, level, 0, 0, 0, name, GL_TEXTURE_2D_ARRAY, level, 0, 0, layer,
                               CalcMipmapWidth(level), CalcMipmapHeight(level), 1);
        CheckGLError();
        return true;
    }
    {
        // The source level is attached for reading and GL copies from there into the array bound
        // on unit 0, so the pixels never pass through the program's memory. The inner block ends
        // before the error check, so both bindings are already restored by then.
        ReadFramebuffer reader;
        UnitZeroKeeper keeper(this);
        Bind(0);
        for (int level = 0; level < CountMipmaps(); ++level)
        {
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from->name, level);
            glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, 0, 0, CalcMipmapWidth(level),
                                CalcMipmapHeight(level));
        }
    }
    CheckGLError();
    return true;
}

void OpenGL2Texture::ApplyFilter(bool anisotropy)
{
    // Remembers the setting this binding used; Bind compares it later to see whether gathered
    // shapes would be affected by a change.
    if (anisotropy) boundanisotropy = Texture::GetAnisotropy();
    GLenum target = GetTarget();
    if (filter == Smooth && mipmapped)
    {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
        // The setting is held to what the adapter can do: 16 on an adapter with a maximum of 8 is
        // sent as 8. Adapters with a maximum of 1 or less get no anisotropy call.
        if (anisotropy && graphics != nullptr && graphics->maxanisotropy > 1.0f)
            glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(graphics->maxanisotropy, Texture::GetAnisotropy()));
    }
    else
    {
        // Neither mode reads mipmaps. GL's default minifying filter does, and a texture without a
        // full chain would count as incomplete under it. A mipmapped texture with another filter
        // than Smooth therefore samples level 0 alone.
        GLint mode = filter == Smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mode);
    }
}

void OpenGL2Texture::Bind(int unit)
{
    // The 2-D shapes gathered to draw read their texture on unit 0 as it is
    // bound now: they are drawn before another texture takes the unit, and
    // before their own gains a level or its anisotropy changes.
    Texture* drawn = GetDrawingTexture();
    bool changes = nextlevel >= 0 || boundanisotropy != Texture::GetAnisotropy();
    if (drawn != nullptr && ((unit == 0 && drawn != this) || (drawn == this && changes))) FlushDrawing();
    // Done before the unit is checked, so a call with a unit out of range binds nothing but still
    // moves loading on.
    LoadNextMipmap();
    if (unit < 0 || unit >= MaxUnits) return;
    GLenum target = GetTarget();
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(target, name);
    SetBound(unit);
    // GL refuses sampling parameters on multisample targets, and SetPixels has already set the
    // filters of a one-sample texture.
    if (samples == 0)
    {
        ApplyFilter(true);
        if (format == 16)
        {
            // Sampling then compares a reference depth with the stored one and passes where the
            // reference is less than or equal, instead of returning the depth itself.
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        glTexParameteri(target, GL_TEXTURE_WRAP_S, clampu ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, clampv ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(target, GL_TEXTURE_WRAP_R, clampw ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        PixelFormat pixelformat;
        if (FindPixelFormat(format, pixelformat) && pixelformat.swizzled)
        {
            // Alpha reads as (0, 0, 0, r); intensity as (r, r, r, r).
            GLint alpha[] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
            GLint intensity[] = {GL_RED, GL_RED, GL_RED, GL_RED};
            // Of the three swizzled codes, 18 reads as alpha, while 19 and 21 both read as
            // intensity.
            glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, format == 18 ? alpha : intensity);
        }
    }
    // Unit 0 is made active again because the upload and read-back calls in this file act on the
    // active unit and expect it to be 0.
    glActiveTexture(GL_TEXTURE0);
}

void OpenGL2Texture::SetFilter(int mode)
{
    FlushDrawing();
    filter = mode;
    // An unbound texture just keeps the mode, and its next Bind applies it. Anisotropy is left out
    // here and likewise follows with the next Bind.
    if (samples > 0 || boundunit < 0) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(boundunit));
    ApplyFilter(false);
    glActiveTexture(GL_TEXTURE0);
}

void OpenGL2Texture::SetPixels(const char* buffer, int level, int, int face)
{
    // An array texture's layers are copied into: its storage is made once.
    if (arraylayers > 0) return;
    // A null buffer reserves the level and counts its memory; a non-null one replaces the level's
    // pixels without counting again. Callers therefore reserve first and fill afterwards.
    FlushDrawing();
    FinishLoading();
    PixelFormat pixelformat;
    if (!FindPixelFormat(format, pixelformat))
        Debug::Error("Called SetPixels() with incompatible texture format " + String::FromInt(format) + ".");
    int levelwidth = CalcMipmapWidth(level);
    int levelheight = CalcMipmapHeight(level);
    GLenum target = GetTarget();
    if (target == GL_TEXTURE_CUBE_MAP)
    {
        // Cube maps have a size limit of their own, which may be lower than the 2-D limit that
        // Initialize checks.
        GLint largest = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
        if (levelwidth > largest || levelheight > largest) return;
    }
    UnitZeroKeeper keeper(this);
    Bind(0);
    SetPixelTransfer(levelwidth);
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
    {
        // Multisample storage has one level and takes no pixels, so the buffer and level go
        // unused. GL_TRUE asks for the same sample positions in every texel.
        glTexImage2DMultisample(target, samples, static_cast<GLenum>(pixelformat.internalformat), levelwidth,
                                levelheight, GL_TRUE);
    }
    else if (samples == 1)
    {
        // A one-sample texture has one level and is read texel by texel: complete without mipmaps.
        glTexImage2D(target, 0, pixelformat.internalformat, levelwidth, levelheight, 0, pixelformat.externalformat,
                     pixelformat.type, nullptr);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    }
    else if (pixelformat.externalformat != 0)
    {
        glTexImage2D(GetFaceTarget(face), level, pixelformat.internalformat, levelwidth, levelheight, 0,
                     pixelformat.externalformat, pixelformat.type, buffer);
    }
    else if (buffer != nullptr)
    {
        glCompressedTexImage2D(GetFaceTarget(face), level, static_cast<GLenum>(pixelformat.internalformat),
                               levelwidth, levelheight, 0, GetMipmapSize(level), buffer);
    }
    else
    {
        // Reserves a compressed level without data. The table holds 0 for the external format and
        // type of compressed codes, which GL would reject, so a valid pair is passed although no
        // pixels are read.
        glTexImage2D(GetFaceTarget(face), level, pixelformat.internalformat, levelwidth, levelheight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    if (buffer == nullptr)
    {
        // For format 1 at 64 x 64 with a depth of 1 this is 4096 * 32 = 131072. The width is cast
        // first so that large levels are multiplied as long.
        long amount = pixelformat.countedbits > 0
                          ? static_cast<long>(levelwidth) * levelheight * depth * pixelformat.countedbits
                          : GetMipmapSize(level);
        countedmemory += AddDriverMemory(amount);
    }
    CheckGLError();
}

void OpenGL2Texture::GetPixels(char* buffer, int level, int layer, int face)
{
    FlushDrawing();
    FinishLoading();
    // Pending shapes are drawn and loading finished even when nothing is then read.
    if (buffer == nullptr || samples > 0) return;
    if (arraylayers > 0)
    {
        GetLayerPixels(buffer, level, layer);
        return;
    }
    GLenum externalformat = 0, pixeltype = 0;
    int pixelbytes = 0;
    // Compressed levels come back as their stored blocks, so they need no entry in the read table.
    bool compressed = IsCompressed(format);
    if (!compressed && !FindReadFormat(format, externalformat, pixeltype, pixelbytes))
        Debug::Error("Unknown pixel format.");
    UnitZeroKeeper keeper(this);
    Bind(0);
    SetPixelTransfer(CalcMipmapWidth(level));
    if (compressed)
        glGetCompressedTexImage(GetFaceTarget(face), level, buffer);
    else
        glGetTexImage(GetFaceTarget(face), level, externalformat, pixeltype, buffer);
    CheckGLError();
}

void OpenGL2Texture::GetLayerPixels(char* buffer, int level, int layer)
{
    if (layer < 0 || layer >= arraylayers || level < 0 || level >= CountMipmaps()) return;
    // GL 4.1 reads the levels of all layers at once.
    size_t layerbytes = static_cast<size_t>(CalcMipmapWidth(level)) * CalcMipmapHeight(level) * 4;
    // Room for the whole level, not just the layer wanted. With 64 x 64 texels a layer takes 16384
    // bytes, so layer 2 starts at byte 32768; the caller's buffer receives that one layer.
    std::vector<char> layers(layerbytes * static_cast<size_t>(arraylayers));
    UnitZeroKeeper keeper(this);
    Bind(0);
    SetPixelTransfer(CalcMipmapWidth(level));
    glGetTexImage(GL_TEXTURE_2D_ARRAY, level, GL_RGBA, GL_UNSIGNED_BYTE, layers.data());
    std::copy_n(layers.data() + layerbytes * static_cast<size_t>(layer), layerbytes, buffer);
    CheckGLError();
}

bool OpenGL2Texture::InsideLevel(int x, int y, int level)
{
    // The level is tested first, so the size calculations are not reached with a level that does
    // not exist.
    return level >= 0 && level < CountMipmaps() && x >= 0 && x < CalcMipmapWidth(level) && y >= 0 &&
           y < CalcMipmapHeight(level);
}

// Cube maps take the pixel on the face named; the other targets have one face.
void OpenGL2Texture::WritePixel(int x, int y, unsigned short value, int level, int face)
{
    FlushDrawing();
    // A pixel outside the level is ignored without a message; GL would answer it with an error.
    if (arraylayers > 0 || !InsideLevel(x, y, level)) return;
    Bind(0);
    SetPixelTransfer(CalcMipmapWidth(level));
    // The value goes to the red channel, which swizzled formats then show as alpha or intensity.
    glTexSubImage2D(GetFaceTarget(face), level, x, y, 1, 1, GL_RED, GL_UNSIGNED_SHORT, &value);
    CheckGLError();
}

void OpenGL2Texture::WritePixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                                int level, int face)
{
    FlushDrawing();
    if (arraylayers > 0 || !InsideLevel(x, y, level)) return;
    Bind(0);
    SetPixelTransfer(CalcMipmapWidth(level));
    // GL converts these four bytes to the stored format, so the bytes are always given in RGBA
    // order whatever order the texture's own uploads use.
    const unsigned char pixel[] = {r, g, b, a};
    glTexSubImage2D(GetFaceTarget(face), level, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    CheckGLError();
}

bool OpenGL2Texture::GenerateMipmaps()
{
    FlushDrawing();
    // Each side has to come back unchanged from Pow2, so other sizes are refused before any level
    // is made.
    if (samples > 0 || Math::Pow2(width) != width || Math::Pow2(height) != height) return false;
    Bind(0);
    // A texture made without mipmaps first gets storage for its lower levels, which also counts
    // their memory. The loop starts at 1 to leave the pixels of level 0 alone.
    if (!mipmapped)
    {
        mipmapped = true;
        for (int face = 0; face < CountFaces(); ++face)
            for (int level = 1; level < CountMipmaps(); ++level) SetPixels(nullptr, level, 0, face);
    }
    glGenerateMipmap(GetTarget());
    // Sets the texture to Smooth whatever filter it had, which is the mode in which ApplyFilter
    // uses the new levels.
    SetFilter(Smooth);
    CheckGLError();
    return true;
}

bool OpenGL2Texture::UpdateMipmaps(int x, int y, int w, int h)
{
    FlushDrawing();
    // Clips the rectangle and turns it into inclusive corners: x = -2 with w = 5 becomes columns 0
    // to 2. If nothing is left inside the texture there is no work, and the answer is just whether
    // it has mipmaps.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width) - 1, y1 = std::min(y + h, height) - 1;
    if (x0 > x1 || y0 > y1) return mipmapped;
    PixelFormat pixelformat;
    bool whole = x0 == 0 && y0 == 0 && x1 == width - 1 && y1 == height - 1;
    // FindPixelFormat has to stand before the internal format test, since it fills the struct that
    // test reads. Codes 1, 7, 10 and 11 pass, as all four are stored as RGBA8.
    bool inpart = mipmapped && samples == 0 && arraylayers == 0 && GetTarget() == GL_TEXTURE_2D &&
                  FindPixelFormat(format, pixelformat) && pixelformat.internalformat == GL_RGBA8;
    if (whole || !inpart) return GenerateMipmaps();

    {
        ReadFramebuffer reader;
        UnitZeroKeeper keeper(this);
        Bind(0);
        std::vector<unsigned char> below, above;
        // The levels go in order because each one is averaged from the level just updated above it
        // in the loop.
        for (int level = 1; level < CountMipmaps(); ++level)
        {
            // The texels over the rectangle and the block of the level below that they are made from;
            // a side already one texel long is taken one to one, as the chain makes it.
            int sx = CalcMipmapWidth(level - 1) > 1 ? 2 : 1;
            int sy = CalcMipmapHeight(level - 1) > 1 ? 2 : 1;
            // Halving the inclusive corners keeps every texel the change touches. Columns 5 to 8
            // of a 16-wide level become 2 to 4 in the next, and these are made from columns 4 to
            // 9, so unchanged neighbours are read along with the changed ones. One level further
            // the columns are 1 to 2.
            x0 /= sx;
            y0 /= sy;
            x1 /= sx;
            y1 /= sy;
            int aw = x1 - x0 + 1, ah = y1 - y0 + 1;
            int bw = aw * sx, bh = ah * sy;
            below.resize(static_cast<size_t>(bw) * bh * RGBA8Bytes);
            above.resize(static_cast<size_t>(aw) * ah * RGBA8Bytes);
            // Attaches the level to read from, while the level to write is reached through the
            // binding on unit 0.
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, level - 1);
            SetPixelTransfer(bw);
            glReadPixels(x0 * sx, y0 * sy, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
            for (int j = 0; j < ah; ++j)
                for (int i = 0; i < aw; ++i)
                    for (int channel = 0; channel < RGBA8Bytes; ++channel)
                    {
                        auto at = [&](int u, int v) {
                            return static_cast<int>(below[(static_cast<size_t>(v) * bw + u) * RGBA8Bytes + channel]);
                        };
                        // On a side that is one texel long, du or dv is 0 and the same texel is
                        // taken twice; the rounded mean of two equal values is that value, so it
                        // passes unchanged.
                        int u = i * sx, v = j * sy, du = sx - 1, dv = sy - 1;
                        above[(static_cast<size_t>(j) * aw + i) * RGBA8Bytes + channel] = static_cast<unsigned char>(
                            MeanOfFour(at(u, v), at(u + du, v), at(u, v + dv), at(u + du, v + dv)));
                    }
            // Set again because the rows uploaded are aw texels wide, not the bw of the block
            // read.
            SetPixelTransfer(aw);
            glTexSubImage2D(GL_TEXTURE_2D, level, x0, y0, aw, ah, GL_RGBA, GL_UNSIGNED_BYTE, above.data());
        }
    }
    CheckGLError();
    return true;
}

void OpenGL2Texture::SetClampMode(bool u, bool v, bool w)
{
    // Applied at the next binding: the shapes gathered to draw keep what they were bound with.
    FlushDrawing();
    Texture::SetClampMode(u, v, w);
}

int OpenGL2Texture::TransferSize(int level, int bytesperpixel)
{
    // Compressed formats carry 0 bytes per pixel, so their size comes from the block-based
    // calculation.
    if (bytesperpixel == 0) return GetMipmapSize(level);
    // Worked out in 64 bits, as an int would overflow: 16384 x 16384 at 8 bytes is 2147483648, one
    // more than INT_MAX, and is answered as 0.
    int64_t bytes = static_cast<int64_t>(CalcMipmapWidth(level)) * CalcMipmapHeight(level) * bytesperpixel;
    return bytes <= INT_MAX ? static_cast<int>(bytes) : 0;
}

int OpenGL2Texture::GetUploadSize(int level)
{
    PixelFormat pixelformat;
    if (!FindPixelFormat(format, pixelformat)) return 0;
    return TransferSize(level, pixelformat.pixelbytes);
}

int OpenGL2Texture::GetReadBackSize(int level)
{
    // Callers take 0 as "cannot be read back"; Copy relies on it.
    if (samples > 0) return 0;
    if (IsCompressed(format)) return GetMipmapSize(level);
    GLenum externalformat = 0, pixeltype = 0;
    int pixelbytes = 0;
    if (!FindReadFormat(format, externalformat, pixeltype, pixelbytes)) return 0;
    return TransferSize(level, pixelbytes);
}

bool OpenGL2Texture::CanUpload(int code)
{
    // Judges the code alone, regardless of this texture's own format or size.
    PixelFormat pixelformat;
    return FindPixelFormat(code, pixelformat);
}
