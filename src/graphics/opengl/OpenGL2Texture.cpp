#include "graphics/opengl/OpenGL2Texture.h"

#include <algorithm>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/String.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "math/Math.h"

namespace {
// How a format goes to and from the adapter.
struct PixelFormat
{
    GLint internalformat;
    GLenum externalformat;  // 0 for compressed formats
    GLenum type;
    int countedbits;        // bits per pixel added to the texture-memory total; 0 counts GetMipmapSize
    bool swizzled;          // a one-channel format shown as alpha or intensity
};

// Sized internal formats, so that float formats stay float; the one-channel
// formats a core context refuses are kept in red and swizzled.
bool FindPixelFormat(int format, PixelFormat& found)
{
    switch (format)
    {
    case 1: found = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32, false}; return true;
    case 2: found = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 16, false}; return true;
    case 3: found = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 32, false}; return true;
    case 4: found = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, false}; return true;
    case 5: found = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, false}; return true;
    case 6:
    case 20: found = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, false}; return true;
    case 7: found = {GL_RGBA8, GL_RGB, GL_UNSIGNED_BYTE, 32, false}; return true;
    case 8: found = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, 0, false}; return true;
    case 10: found = {GL_RGBA8, GL_BGR, GL_UNSIGNED_BYTE, 32, false}; return true;
    case 11: found = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 32, false}; return true;
    case 12:
    case 16: found = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, 24, false}; return true;
    case 17: found = {GL_R11F_G11F_B10F, GL_RGBA, GL_FLOAT, 8, false}; return true;
    case 18: found = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8, true}; return true;
    case 19: found = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8, true}; return true;
    case 21: found = {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 0, true}; return true;
    case 23: found = {GL_RGBA32F, GL_RED, GL_UNSIGNED_SHORT, 0, false}; return true;
    default: return false;
    }
}

// How a format is read back.
bool FindReadFormat(int format, GLenum& externalformat, GLenum& type)
{
    switch (format)
    {
    case 1: externalformat = GL_RGBA; type = GL_UNSIGNED_BYTE; return true;
    case 7: externalformat = GL_RGB; type = GL_UNSIGNED_BYTE; return true;
    case 12: externalformat = GL_DEPTH_COMPONENT; type = GL_FLOAT; return true;
    case 18:
    case 19: externalformat = GL_RED; type = GL_UNSIGNED_BYTE; return true;
    case 21:
    case 22:
    case 23: externalformat = GL_RED; type = GL_UNSIGNED_SHORT; return true;
    default: return false;
    }
}

bool IsCompressed(int format)
{
    return format == 4 || format == 5 || format == 6 || format == 8 || format == 20;
}

bool IsPowerOfTwo(int size)
{
    return size > 0 && (size & (size - 1)) == 0;
}

// Keeps the unit-0 texture across the work of another texture on unit 0.
class UnitZeroKeeper
{
public:
    explicit UnitZeroKeeper(Texture* worker) : worker(worker), previous(Texture::GetBound(0)) {}
    ~UnitZeroKeeper()
    {
        if (previous != nullptr && previous != worker) previous->Bind(0);
    }

private:
    Texture* worker;
    Texture* previous;
};
}

OpenGL2Texture::~OpenGL2Texture()
{
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
    AddDriverMemory(-countedmemory);
    countedmemory = 0;
}

unsigned int OpenGL2Texture::GetTarget()
{
    if (type == Cubemap) return GL_TEXTURE_CUBE_MAP;
    return samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

unsigned int OpenGL2Texture::GetFaceTarget(int face)
{
    if (type == Cubemap) return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<unsigned int>(std::clamp(face, 0, 5));
    return GetTarget();
}

long OpenGL2Texture::AddDriverMemory(long amount)
{
    OpenGL2GraphicsDriver* gldriver = dynamic_cast<OpenGL2GraphicsDriver*>(driver);
    if (gldriver != nullptr) gldriver->texturememory += amount;
    return amount;
}

void OpenGL2Texture::Reset()
{
    if (name != 0) glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    AddDriverMemory(-countedmemory);
    countedmemory = 0;
    Texture::Reset();
}

Asset* OpenGL2Texture::Copy()
{
    Texture* copy = GraphicsDriver::GetCurrent()->CreateTexture();
    copy->path = path;
    copy->SetFilter(filter);
    if (!copy->Initialize(width, height, format, mipmapped ? MipmapsFlag : 0, CountLayers(), samples)) return copy;
    int levels = CountMipmaps();
    for (int level = 0; level < levels; ++level)
    {
        int size = GetMipmapSize(level);
        if (size <= 0) continue;
        Bank* bank = Bank::Create(size);
        GetPixels(bank->GetBuffer(), level, 0, 0);
        copy->SetPixels(bank->GetBuffer(), level, 0, 0);
        bank->Release();
    }
    return copy;
}

bool OpenGL2Texture::Initialize(int newwidth, int newheight, int newformat, int flags, int layers, int newsamples)
{
    format = newformat;
    width = newwidth;
    height = newheight;
    samples = newsamples;
    if (layers < 1 || width < 1 || height < 1) return false;
    if ((flags & MipmapsFlag) != 0)
    {
        if (samples > 0 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
        mipmapped = true;
    }
    else
    {
        mipmapped = false;
    }
    if (samples > 0 && format != 1 && format != 2 && format != 3 && format != 12 && format != 17) return false;
    PixelFormat pixelformat;
    if (!FindPixelFormat(format, pixelformat)) return false;

    if (name != 0) glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    Bind(0);
    CheckGLError();
    for (int face = 0; face < CountFaces(); ++face)
        for (int layer = 0; layer < layers; ++layer)
            for (int level = 0; level < CountMipmaps(); ++level) SetPixels(nullptr, level, layer, face);
    return true;
}

void OpenGL2Texture::ApplyFilter(bool anisotropy)
{
    GLenum target = GetTarget();
    if (filter == Smooth && mipmapped)
    {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
        if (anisotropy && graphics != nullptr && graphics->maxanisotropy > 1.0f)
            glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(graphics->maxanisotropy, Texture::GetAnisotropy()));
    }
    else
    {
        GLint mode = filter == Smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mode);
    }
}

void OpenGL2Texture::Bind(int unit)
{
    if (unit < 0 || unit >= MaxUnits) return;
    GLenum target = GetTarget();
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(target, name);
    SetBound(unit);
    if (samples == 0)
    {
        ApplyFilter(true);
        if (format == 16)
        {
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
            glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, format == 18 ? alpha : intensity);
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

void OpenGL2Texture::SetFilter(int mode)
{
    filter = mode;
    if (samples > 0 || boundunit < 0) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(boundunit));
    ApplyFilter(false);
    glActiveTexture(GL_TEXTURE0);
}

void OpenGL2Texture::SetPixels(const char* buffer, int level, int, int face)
{
    PixelFormat pixelformat;
    if (!FindPixelFormat(format, pixelformat))
        Debug::Error("Called SetPixels() with incompatible texture format " + String::FromInt(format) + ".");
    int levelwidth = CalcMipmapWidth(level);
    int levelheight = CalcMipmapHeight(level);
    GLenum target = GetTarget();
    if (target == GL_TEXTURE_CUBE_MAP)
    {
        GLint largest = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
        if (levelwidth > largest || levelheight > largest) return;
    }
    UnitZeroKeeper keeper(this);
    Bind(0);
    SetPixelTransfer(levelwidth);
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
    {
        glTexImage2DMultisample(target, samples, static_cast<GLenum>(pixelformat.internalformat), levelwidth,
                                levelheight, GL_TRUE);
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
        glTexImage2D(GetFaceTarget(face), level, pixelformat.internalformat, levelwidth, levelheight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    if (buffer == nullptr)
    {
        long amount = pixelformat.countedbits > 0
                          ? static_cast<long>(levelwidth) * levelheight * depth * pixelformat.countedbits
                          : GetMipmapSize(level);
        countedmemory += AddDriverMemory(amount);
    }
    CheckGLError();
}

void OpenGL2Texture::GetPixels(char* buffer, int level, int, int face)
{
    if (buffer == nullptr || samples > 0) return;
    GLenum externalformat = 0, pixeltype = 0;
    bool compressed = IsCompressed(format);
    if (!compressed && !FindReadFormat(format, externalformat, pixeltype)) Debug::Error("Unknown pixel format.");
    UnitZeroKeeper keeper(this);
    Bind(0);
    SetPixelTransfer(CalcMipmapWidth(level));
    if (compressed)
        glGetCompressedTexImage(GetFaceTarget(face), level, buffer);
    else
        glGetTexImage(GetFaceTarget(face), level, externalformat, pixeltype, buffer);
    CheckGLError();
}
