/*
 * Creates textures on the current graphics driver and fills them from TEX files, or from a raw
 * chain of square RGBA8 levels at an offset in a file. For a TEX file, the header and each level
 * record are checked against calculated sizes before storage is initialized; the pixels are then
 * uploaded from the smallest level to the largest. The open stream and the number of the next
 * level carry that upload, and closing the stream ends it. Checking and uploading share the same
 * size calculations, so they agree on where a level lies. A table shared by all textures remembers
 * which one is bound to each unit.
 */
#include "graphics/Texture.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/Stream.h"
#include "graphics/GraphicsDriver.h"
#include "math/Math.h"

namespace {
// The TEX file: "TEX" and a zero byte, version 1, a header of 4-byte fields,
// then per level its width, height and byte size per face before the faces.
constexpr int TexMagic = 'T' | ('E' << 8) | ('X' << 16);
constexpr int TexVersion = 1;
// Thirteen 4-byte values, counting the magic and the version: 13 * 4 = 52. ReadTex reads them one
// by one, and LoadMipmap starts its offsets here, so both must change together.
constexpr int TexHeaderSize = 52;
constexpr int LevelRecordSize = 12;
// The most bytes a pixel of any format takes in a file.
constexpr int64_t LargestPixelSize = 4;
// Bytes of a raw chain's RGBA8 pixel.
constexpr int64_t RawPixelSize = 4;

// Plain pointers without ownership; a texture takes itself out through ClearBound when it is
// destroyed.
Texture* boundtextures[Texture::MaxUnits] = {};

// ((w + 3) / 4) x ((h + 3) / 4) blocks of 4 x 4 pixels.
int BlockCount(int width, int height)
{
    // Adding 3 rounds up, so a partly covered block counts whole: 5 x 4 pixels take 2 * 1 = 2
    // blocks, and 1 x 1 takes one.
    return ((width + 3) / 4) * ((height + 3) / 4);
}
}

float Texture::anisotropy = 2.0f;
bool Texture::anisotropychosen = false;

Texture* Texture::Load(const std::string& path, int flags)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    return Asset::LoadCached<Texture>(
        driver, path, flags, [driver] { return driver->CreateTexture(); }, "Error: Failed to load texture ");
}

float Texture::GetMaxAnisotropy()
{
    return GraphicsDriver::GetCurrent()->maxanisotropy;
}

// Returns null for sizes below 1, for more samples than the driver takes, and when creation or
// Initialize fails.
Texture* Texture::Create(int width, int height, int format, int flags, int layers, int samples)
{
    if (width <= 0 || height <= 0 || layers <= 0) return nullptr;
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    if (samples > driver->GetMaxTextureSamples()) return nullptr;
    Texture* texture = driver->CreateTexture();
    if (texture == nullptr) return nullptr;
    if (!texture->Initialize(width, height, format, flags, layers, samples))
    {
        // Nobody else has seen the texture yet, so its reference is given up here.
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
    // Set before Initialize, so that the storage is made for a cube map.
    texture->type = Cubemap;
    // The faces are square, so the width serves for both sides; the height is checked above but
    // not used further.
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
    // Without this the table would keep a dangling pointer, which GetBound could return and
    // SetBound would write through.
    ClearBound();
}

// Fills the texture again from its path; without a path it returns false and changes nothing. The
// argument is unused.
bool Texture::Reload(int)
{
    if (path.empty()) return false;
    int previouswidth = width;
    int previousheight = height;
    Reset();
    // A raw chain has no header to give its size, so the texture's size from before is passed on.
    // A negative offset means that the file is a TEX file.
    if (rawchainoffset >= 0) return ReadRawChain(previouswidth, previousheight);

    filetime = FileSystem::GetFileTime(path);
    // Thumbnails load without a line.
    if (String::Lower(FileSystem::ExtractExt(path)) != "thb") System::Print("Loading texture \"" + path + "...\"");
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (stream == nullptr) return false;
    return ReadTex(stream);
}

// Reads the header, checks the level records while skipping their pixels, then initializes and
// uploads. Each failure closes the stream, so no later call to LoadNextMipmap continues a refused
// file.
bool Texture::ReadTex(Stream* stream)
{
    openstream.Reset(stream);
    if (stream->ReadInt() != TexMagic)
    {
        CloseStream();
        return Debug::Failure("Texture file header not found.");
    }
    if (stream->ReadInt() != TexVersion)
    {
        CloseStream();
        return Debug::Failure("Unsupported texture file version.");
    }
    format = stream->ReadInt();
    // Types 1 and 3 have no adapter target: like every other value but a cube map, they read as 2-D.
    type = stream->ReadInt() == Cubemap ? Cubemap : Texture2D;
    width = stream->ReadInt();
    height = stream->ReadInt();
    depth = stream->ReadInt();
    filter = stream->ReadInt();
    clampu = stream->ReadInt() != 0;
    clampv = stream->ReadInt() != 0;
    clampw = stream->ReadInt() != 0;
    stream->ReadInt();  // reserved
    int levels = stream->ReadInt();
    if (!CheckHeader())
    {
        CloseStream();
        return false;
    }

    // Each record must describe the level the header's size gives; its faces must be in the file.
    int faces = CountFaces();
    // A level count of zero or less skips this loop and is refused further down, since
    // CountMipmaps gives at least 1.
    for (int level = 0; level < levels; ++level)
    {
        int expectedwidth = CalcMipmapWidth(level);
        int expectedheight = CalcMipmapHeight(level);
        int expectedsize = GetMipmapSize(level);
        int filewidth = stream->ReadInt();
        int fileheight = stream->ReadInt();
        int filesize = stream->ReadInt();
        std::string mismatch;
        if (filewidth != expectedwidth)
            mismatch = "Texture mipmap width contained in file (" + String::FromInt(filewidth) +
                       ") does not match calculated mipmap width (" + String::FromInt(expectedwidth) + ").";
        else if (fileheight != expectedheight)
            mismatch = "Texture mipmap height contained in file (" + String::FromInt(fileheight) +
                       ") does not match calculated mipmap height (" + String::FromInt(expectedheight) + ").";
        else if (filesize != expectedsize)
            mismatch = "Texture mipmap data size contained in file (" + String::FromInt(filesize) +
                       ") does not match calculated mipmap data size (" + String::FromInt(expectedsize) + ").";
        if (!mismatch.empty())
        {
            CloseStream();
            return Debug::Failure(mismatch);
        }
        // Counted in 64 bits because a cube map multiplies a size that may be near the int limit
        // by six.
        int64_t bytes = static_cast<int64_t>(faces) * expectedsize;
        if (bytes > static_cast<int64_t>(stream->GetSize()) - stream->GetPos())
        {
            CloseStream();
            return Damaged("level " + String::FromInt(level) + " runs past the end of the file");
        }
        // Moves past the pixels to the next record; LoadMipmap comes back for them once storage
        // exists.
        stream->Seek(static_cast<int>(stream->GetPos() + bytes));
    }

    if (!Initialize(width, height, format, levels > 1 ? MipmapsFlag : 0, 1, 0))
    {
        Debug::Failure("Failed to intialize texture.");  // the engine's spelling, which logs have always shown
        CloseStream();
        Reset();
        return false;
    }
    // A file holds one level or the whole chain.
    if (CountMipmaps() != levels)
    {
        CloseStream();
        return Debug::Failure("Texture mipmap count (" + String::FromInt(levels) +
                              ") does not match calculated mipmap count (" + String::FromInt(CountMipmaps()) + ").");
    }
    // Uploading starts at the smallest level and counts down to 0.
    nextlevel = levels - 1;
    FinishLoading();
    return true;
}

bool Texture::CheckHeader()
{
    GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
    // With no graphics driver behind the texture the limit is 0, so the width test refuses every
    // file.
    int largest = graphics != nullptr ? graphics->maxtexturesize : 0;
    std::string range = " lies outside 1 to " + String::FromInt(largest);
    if (width < 1 || width > largest) return Damaged("width " + String::FromInt(width) + range);
    if (height < 1 || height > largest) return Damaged("height " + String::FromInt(height) + range);
    if (type == Cubemap && width != height)
        return Damaged("the cube map's faces of " + String::FromInt(width) + " x " + String::FromInt(height) +
                       " are not square");
    if (depth != 1) return Damaged("depth " + String::FromInt(depth) + " is not 1");
    if (!CanUpload(format)) return Damaged("format " + String::FromInt(format) + " is not one the adapter takes");
    // Level sizes are counted in int; an adapter that takes sizes this large gets no TEX file of them.
    if (static_cast<int64_t>(width) * height * LargestPixelSize > INT_MAX)
        return Damaged("a level of " + String::FromInt(width) + " x " + String::FromInt(height) +
                       " pixels is larger than a file holds");
    return true;
}

// Passes on the result of Debug::Failure, so that callers report and leave in one statement.
bool Texture::Damaged(const std::string& what)
{
    return Debug::Failure("Damaged texture file \"" + path + "\": " + what + ".");
}

// The file's levels follow one another without records, from the full size down to 1 x 1, so their
// places are known from the size alone.
bool Texture::ReadRawChain(int chainwidth, int chainheight)
{
    // A chain of square levels fills a texture of the same size only.
    if (chainwidth != chainheight) return Damaged("a raw chain of square levels cannot fill " +
                                                  String::FromInt(chainwidth) + " x " + String::FromInt(chainheight));
    if (!Initialize(chainwidth, chainheight, RGBA8, MipmapsFlag, 1, 0)) return false;
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (stream == nullptr) return false;
    int64_t chainbytes = 0;
    // For size 4 the levels 4, 2 and 1 hold 16 + 4 + 1 = 21 pixels, or 84 bytes.
    for (int64_t size = chainwidth; size >= 1; size /= 2) chainbytes += size * size * RawPixelSize;
    // Comparing with the bytes behind the offset avoids adding to it, and the first test keeps
    // that difference from going negative.
    if (rawchainoffset > stream->GetSize() || chainbytes > static_cast<int64_t>(stream->GetSize()) - rawchainoffset)
        return Damaged("the raw chain at " + String::FromInt(rawchainoffset) + " runs past the end of the file");
    stream->Seek(rawchainoffset);
    // Sized for the largest level and reused for the smaller ones, which fill just its beginning.
    Ref<Bank> bank = Ref<Bank>::Adopt(Bank::Create(static_cast<int>(chainwidth * RawPixelSize * chainwidth)));
    int level = 0;
    for (int size = chainwidth; size >= 1; size /= 2, ++level)
    {
        stream->Read(bank->GetBuffer(), static_cast<int>(size * RawPixelSize * size));
        SetPixels(bank->GetBuffer(), level, 0, 0);
    }
    width = chainwidth;
    height = chainheight;
    SetFilter(Smooth);
    return true;
}

// Finds a level by adding up all records and faces before it, so levels can be read in any order.
// For a 2-D 4 x 4 texture of 4 bytes per pixel, level 0 starts at 52 + 12 = 64 and level 1 at 64 +
// 64 + 12 = 140. Does nothing without an open stream.
void Texture::LoadMipmap(int level)
{
    if (openstream == nullptr || level < 0) return;
    int faces = CountFaces();
    int size = GetMipmapSize(level);
    int64_t offset = TexHeaderSize;
    for (int lower = 0; lower < level; ++lower)
        offset += LevelRecordSize + static_cast<int64_t>(faces) * GetMipmapSize(lower);
    offset += LevelRecordSize;
    // Formats stored without data have nothing to upload; a file that shrank since it was checked, nothing to read.
    if (size <= 0 || offset + static_cast<int64_t>(faces) * size > openstream->GetSize()) return;

    int waiting = nextlevel;
    nextlevel = -1;  // the uploads below must not start another level
    openstream->Seek(static_cast<int>(offset));
    Ref<Bank> bank = Ref<Bank>::Adopt(Bank::Create(size));
    // The faces of a level lie one behind the other, so the stream is read on without seeking, one
    // face at a time through the same bank.
    for (int face = 0; face < faces; ++face)
    {
        openstream->Read(bank->GetBuffer(), size);
        SetPixels(bank->GetBuffer(), level, 0, face);
    }
    nextlevel = waiting;
}

void Texture::LoadNextMipmap()
{
    if (nextlevel < 0) return;
    int level = nextlevel;
    LoadMipmap(level);
    // Lowered even when LoadMipmap returned without uploading, which is what lets the loop in
    // FinishLoading end.
    nextlevel = level - 1;
    if (level == 0) CloseStream();
}

void Texture::FinishLoading()
{
    while (openstream != nullptr && nextlevel >= 0) LoadNextMipmap();
}

void Texture::CloseStream()
{
    openstream = nullptr;
    nextlevel = -1;
}

// Returns sampling and binding state to its defaults and stops a pending upload. Size, format,
// type and raw chain offset stay as they are.
void Texture::Reset()
{
    CloseStream();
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
    // The longer side decides, and the fraction is cut off: 256 x 64 gives 9 levels, and 100 x 100
    // gives 7, with sides 100, 50, 25, 12, 6, 3 and 1.
    float levels = std::max(Math::Log2(static_cast<float>(width)) + 1.0f, Math::Log2(static_cast<float>(height)) + 1.0f);
    return static_cast<int>(levels);
}

int Texture::GetMipmapSize(int level)
{
    return CalcImageSize(CalcMipmapWidth(level), CalcMipmapHeight(level), format);
}

int Texture::CalcMipmapWidth(int level)
{
    // A negative level counts as the full size. From 31 on a positive int has no bits left, and
    // shifting by 32 or more is undefined, so 1 is returned directly.
    if (level < 0 || level >= 31) return level < 0 ? width : 1;
    // The shift rounds down, and max keeps the shorter side of an oblong texture at 1 while the
    // longer one still shrinks.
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

// Size in bytes of one face of a level. The first groups count bytes per pixel, the block formats
// count 4 x 4 blocks and leave depth out.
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
    // A 5 x 4 level has two blocks, so it takes 16 bytes here and 32 in the next group.
    case 8: return BlockCount(levelwidth, levelheight) * 8;
    case 5:
    case 6:
    case 20: return BlockCount(levelwidth, levelheight) * 16;
    // An unlisted format has size 0, which LoadMipmap takes as nothing to upload.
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

// Records this texture as the one on the unit; units out of range are ignored. A texture may stand
// at several units, and boundunit then holds the latest.
void Texture::SetBound(int unit)
{
    if (unit < 0 || unit >= MaxUnits) return;
    Texture* previous = boundtextures[unit];
    // The texture pushed out loses its unit number, but binding the same texture again must not
    // count as pushing it out.
    if (previous != nullptr && previous != this) previous->boundunit = -1;
    boundtextures[unit] = this;
    boundunit = unit;
}

void Texture::ClearBound()
{
    // The whole table is searched, because boundunit names one unit while the texture may stand at
    // others too.
    for (Texture*& entry : boundtextures)
        if (entry == this) entry = nullptr;
    boundunit = -1;
}
