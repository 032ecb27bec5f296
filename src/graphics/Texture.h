#pragma once
#include <string>

#include "core/Ref.h"
#include "files/Asset.h"

class GraphicsDriver;
class Stream;

// An image on the graphics adapter: a 2-D texture or a cube map, with an
// optional mipmap chain, a pixel format, a filter and per-axis clamping. The
// driver's texture class does the adapter work behind the pure operations.
//
// Textures load from the engine's TEX files: a header, then one record per
// mipmap level (its width, height and byte size per face, then the bytes of
// every face). The levels stay in the open file until they are needed and
// reach the adapter from the smallest to level 0.
class Texture : public Asset
{
public:
    // Pixel formats with a script name; the others are known by number.
    static constexpr int RGBA8 = 1;
    static constexpr int RGBA = 1;
    static constexpr int RGB = 7;
    static constexpr int Depth = 12;
    static constexpr int Alpha = 18;
    static constexpr int Intensity = 19;
    static constexpr int Intensity16 = 21;
    static constexpr int Intensity32 = 22;
    static constexpr int EditableHeightmap = 23;

    // Types.
    static constexpr int Texture2D = 2;
    static constexpr int Cubemap = 4;

    // Filters.
    static constexpr int Pixel = 0;
    static constexpr int Smooth = 1;

    // Material texture slots.
    static constexpr int Diffuse = 0;
    static constexpr int Normal = 1;
    static constexpr int Specular = 2;
    static constexpr int Displacement = 3;
    static constexpr int Reflection = 4;
    static constexpr int Emission = 5;
    static constexpr int Lightmap = 3;
    static constexpr int Ambient = 7;
    static constexpr int Refraction = 8;

    // The creation flag that asks for a mipmap chain.
    static constexpr int MipmapsFlag = 2;
    // Texture units the bound-texture table tracks.
    static constexpr int MaxUnits = 32;

    // The texture of a TEX file through the current driver's cache (one
    // reference for the caller), or null with an error line. Unmanaged and
    // CreateNew are the Asset flags; the loading line is printed on every read.
    static Texture* Load(const std::string& path, int flags = 0);
    // A new texture of the current driver, or null (size or layers below 1,
    // more samples than the driver's textures take, or the adapter refused).
    static Texture* Create(int width, int height, int format = RGBA8, int flags = 0, int layers = 1, int samples = 0);
    // Square faces of width x width; height must be positive and is otherwise ignored.
    static Texture* CubeMap(int width, int height, int format = RGBA8, int flags = 0, int layers = 1,
                            int samples = 0);
    // A mipmapped RGBA8 2-D array texture of the current driver: layers
    // images of width x height (powers of two) that one shader sampler reads,
    // the layer chosen per pixel; null when the driver has none. Filter and
    // clamping apply to every layer; its layers are filled by CopyIntoLayer.
    static Texture* CreateArray(int width, int height, int layers);

    Texture();
    ~Texture() override;

    std::string GetClassName() const override { return "Texture"; }
    // Reads the texture again from its path: the TEX file, or the raw chain
    // at rawchainoffset. The flags are not used. False for an empty path.
    bool Reload(int flags) override;
    // Back to the empty state: the file closed, filter Pixel, not bound,
    // depth 1, no samples, no clamping. Format, type and size stay.
    void Reset() override;

    // 6 for a cube map, else 1.
    virtual int CountFaces();
    // Reads one level into buffer, which must hold the level's data.
    virtual void GetPixels(char* buffer, int level = 0, int layer = 0, int face = 0) = 0;
    // Uploads one level; null data allocates it.
    virtual void SetPixels(const char* buffer, int level = 0, int layer = 0, int face = 0) = 0;
    // One 16-bit value at (x, y) of a level (a heightmap's height); outside the level nothing happens.
    virtual void WritePixel(int x, int y, unsigned short value, int level = 0, int face = 0) = 0;
    // One pixel of four bytes at (x, y) of a level; outside the level nothing happens.
    virtual void WritePixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                            int level = 0, int face = 0) = 0;
    // Uploads the next level still waiting in the open file (the smallest first);
    // the file closes after level 0.
    virtual void LoadNextMipmap();
    // Uploads every level still waiting in the open file.
    virtual void FinishLoading();
    virtual int CountMipmaps();
    virtual int GetMultisampleMode() { return samples; }
    // Uploads one level of every face from the open file.
    virtual void LoadMipmap(int level);
    // Bytes of one face of a level; 0 for formats without a fixed size.
    virtual int GetMipmapSize(int level);
    virtual int CalcMipmapWidth(int level);
    virtual int CalcMipmapHeight(int level);
    virtual int CalcMipmapDepth(int level);
    // The layers of an array texture, 1 for any other.
    virtual int CountLayers() { return 1; }
    virtual bool Initialize(int width, int height, int format, int flags, int layers, int samples) = 0;
    // Copies every level of a mipmapped 2-D texture of this array's size and
    // format into one layer; false, with nothing copied, when it cannot.
    virtual bool CopyIntoLayer(Texture*, int) { return false; }
    virtual int GetWidth(int level = 0) { return CalcMipmapWidth(level); }
    virtual int GetHeight(int level = 0) { return CalcMipmapHeight(level); }
    virtual int GetDepth(int level = 0) { return CalcMipmapDepth(level); }
    virtual void SetFilter(int mode) { filter = mode; }
    virtual int CalcImageSize(int width, int height, int format);
    // Makes the texture current on a unit (0-31) with its sampling state.
    virtual void Bind(int unit) = 0;
    virtual int GetType() { return type; }
    virtual int GetFormat() { return format; }
    virtual void SetClampMode(bool u, bool v, bool w);
    // Axis 0 u, 1 v, 2 w; any other axis answers false.
    virtual bool GetClampMode(int axis);
    virtual int GetFilter() { return filter; }
    // Draws the texture in 2-D on the current render target.
    virtual void Draw(int x, int y, int width, int height);
    // Gives the texture the full mipmap chain, computed from level 0; false
    // unless both sizes are powers of two.
    virtual bool GenerateMipmaps() = 0;
    // After a change to a rectangle of level 0 (in texels): the texels of the
    // levels above that lie over it, made as GenerateMipmaps makes them, the
    // rest of every level kept; for a small change to a large texture. A
    // texture without its chain yet, or one the driver cannot rebuild in
    // part, gets the whole chain. False as GenerateMipmaps.
    virtual bool UpdateMipmaps(int, int, int, int) { return GenerateMipmaps(); }

    // What the adapter takes and gives. Bytes of one face of a level as
    // SetPixels reads them and as GetPixels writes them, which GetMipmapSize
    // does not count for every format; 0 when the format cannot be uploaded
    // or read back.
    virtual int GetUploadSize(int level) = 0;
    virtual int GetReadBackSize(int level) = 0;
    // Whether the adapter stores textures of a format code.
    virtual bool CanUpload(int format) = 0;

    // The TEX reader on an open file: the header and the level records into
    // this texture, checked against the file before anything is allocated,
    // then the storage and the levels. Prints the reader's error lines; false
    // when the file is refused.
    bool ReadTex(Stream* stream);

    // The anisotropy that mipmapped smooth textures are bound with, limited by
    // the largest the adapter takes: 2, or the default the driver chose for
    // its adapter, until the game sets one.
    static void SetAnisotropy(float value)
    {
        anisotropy = value;
        anisotropychosen = true;
    }
    static float GetAnisotropy() { return anisotropy; }
    // A driver's default for its adapter: ignored once the game has set one.
    static void SetDefaultAnisotropy(float value)
    {
        if (!anisotropychosen) anisotropy = value;
    }
    static float GetMaxAnisotropy();

    // The texture recorded for a unit, null when none.
    static Texture* GetBound(int unit);

    int filter = Pixel;
    int format = 0;
    int type = Texture2D;
    bool mipmapped = false;
    int boundunit = -1;           // unit last bound to; -1 when none
    int width = 0;                // level 0, pixels
    int height = 0;
    int depth = 1;
    bool clampu = false;
    bool clampv = false;
    bool clampw = false;
    int samples = 0;              // multisample count; 0 for an ordinary texture
    long countedmemory = 0;       // what the texture added to its driver's texture-memory total
    GraphicsDriver* counted = nullptr;  // the driver whose live-texture count includes this texture
    int nextlevel = -1;           // highest level still to be read from the open file; -1 when none
    Ref<Stream> openstream;       // the TEX file while levels remain to be read
    // Where a raw RGBA8 chain of square levels starts inside the file at the
    // path (a lightmap inside a scene file); -1 for a TEX file.
    int rawchainoffset = -1;

protected:
    // Storage for CreateArray; false when the driver has no array textures.
    virtual bool InitializeArray(int, int, int) { return false; }

    static float anisotropy;
    static bool anisotropychosen;  // the game set the anisotropy

    // Records the texture as the one bound to unit; the unit's previous texture is unbound.
    void SetBound(int unit);
    // Forgets every unit the texture is recorded for.
    void ClearBound();

private:
    // The raw chain at rawchainoffset for a texture of this size: square
    // levels of RGBA8 from size x size down to 1 x 1.
    bool ReadRawChain(int chainwidth, int chainheight);
    // The header checks made before anything is allocated; false, with the
    // damaged-file line, when the header cannot describe a texture the adapter takes.
    bool CheckHeader();
    // Prints `Error: Damaged texture file "<path>": <what>.`; false.
    bool Damaged(const std::string& what);
    // Drops the open file and the levels waiting in it.
    void CloseStream();
};
