#include "graphics/Texture.h"

#include <algorithm>

#include "graphics/GraphicsDriver.h"
#include "math/Math.h"

namespace {
Texture* boundtextures[Texture::MaxUnits] = {};

// ((w + 3) / 4) x ((h + 3) / 4) blocks of 4 x 4 pixels.
int BlockCount(int width, int height)
{
    return ((width + 3) / 4) * ((height + 3) / 4);
}
}

float Texture::anisotropy = 2.0f;

float Texture::GetMaxAnisotropy()
{
    return GraphicsDriver::GetCurrent()->maxanisotropy;
}

Texture* Texture::Create(int width, int height, int format, int flags, int layers, int samples)
{
    if (width <= 0 || height <= 0 || layers <= 0) return nullptr;
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (samples > driver->GetMaxTextureSamples()) return nullptr;
    Texture* texture = driver->CreateTexture();
    if (texture == nullptr) return nullptr;
    if (!texture->Initialize(width, height, format, flags, layers, samples))
    {
        texture->Release();
        return nullptr;
    }
    return texture;
}

Texture* Texture::CubeMap(int width, int height, int format, int flags, int layers, int samples)
{
    if (width <= 0 || height <= 0 || layers <= 0) return nullptr;
    Texture* texture = GraphicsDriver::GetCurrent()->CreateTexture();
    if (texture == nullptr) return nullptr;
    texture->type = Cubemap;
    if (!texture->Initialize(width, width, format, flags, layers, samples))
    {
        texture->Release();
        return nullptr;
    }
    return texture;
}

Texture::Texture() = default;

Texture::~Texture()
{
    if (!path.empty() && String::Lower(FileSystem::ExtractExt(path)) == "tex")
        System::Print("Deleting texture \"" + path + "\"");
    if (counted != nullptr) --counted->texturecount;
    ClearBound();
}

bool Texture::Reload(int)
{
    return false;
}

void Texture::Reset()
{
    filter = Pixel;
    ClearBound();
    depth = 1;
    samples = 0;
    clampu = clampv = clampw = false;
}

int Texture::CountFaces()
{
    return type == Cubemap ? 6 : 1;
}

int Texture::CountMipmaps()
{
    if (!mipmapped) return 1;
    float levels = std::max(Math::Log2(static_cast<float>(width)) + 1.0f, Math::Log2(static_cast<float>(height)) + 1.0f);
    return static_cast<int>(levels);
}

int Texture::GetMipmapSize(int level)
{
    return CalcImageSize(CalcMipmapWidth(level), CalcMipmapHeight(level), format);
}

int Texture::CalcMipmapWidth(int level)
{
    if (level < 0 || level >= 31) return level < 0 ? width : 1;
    return std::max(1, width >> level);
}

int Texture::CalcMipmapHeight(int level)
{
    if (level < 0 || level >= 31) return level < 0 ? height : 1;
    return std::max(1, height >> level);
}

int Texture::CalcMipmapDepth(int level)
{
    if (level < 0 || level >= 31) return level < 0 ? depth : 1;
    return std::max(1, depth >> level);
}

int Texture::CalcImageSize(int levelwidth, int levelheight, int pixelformat)
{
    switch (pixelformat)
    {
    case 1:
    case 11:
    case 12:
    case 22: return levelwidth * levelheight * depth * 4;
    case 7:
    case 10: return levelwidth * levelheight * depth * 3;
    case 18:
    case 19: return levelwidth * levelheight * depth;
    case 21: return levelwidth * levelheight * depth * 2;
    case 4:
    case 8: return BlockCount(levelwidth, levelheight) * 8;
    case 5:
    case 6:
    case 20: return BlockCount(levelwidth, levelheight) * 16;
    default: return 0;
    }
}

void Texture::SetClampMode(bool u, bool v, bool w)
{
    clampu = u;
    clampv = v;
    clampw = w;
}

bool Texture::GetClampMode(int axis)
{
    switch (axis)
    {
    case 0: return clampu;
    case 1: return clampv;
    case 2: return clampw;
    default: return false;
    }
}

void Texture::Draw(int x, int y, int drawwidth, int drawheight)
{
    GraphicsDriver::GetCurrent()->DrawImage(this, static_cast<float>(x), static_cast<float>(y),
                                            static_cast<float>(drawwidth), static_cast<float>(drawheight));
}

Texture* Texture::GetBound(int unit)
{
    return unit >= 0 && unit < MaxUnits ? boundtextures[unit] : nullptr;
}

void Texture::SetBound(int unit)
{
    if (unit < 0 || unit >= MaxUnits) return;
    Texture* previous = boundtextures[unit];
    if (previous != nullptr && previous != this) previous->boundunit = -1;
    boundtextures[unit] = this;
    boundunit = unit;
}

void Texture::ClearBound()
{
    for (Texture*& entry : boundtextures)
        if (entry == this) entry = nullptr;
    boundunit = -1;
}
