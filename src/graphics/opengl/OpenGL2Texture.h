#pragma once
#include "graphics/Texture.h"

// A texture held in one OpenGL texture object: storage for every face and
// level, uploads and read-backs in each pixel format, and binding with the
// texture's sampling state. Named after the OpenGL2GraphicsDriver layer it
// belongs to, not after OpenGL 2; scripts see it as "Texture".
class OpenGL2Texture : public Texture
{
public:
    OpenGL2Texture() = default;
    ~OpenGL2Texture() override;

    std::string GetClassName() const override { return "Texture"; }

    // A new GL texture object; gives back the storage the texture counted.
    void Reset() override;
    // A texture of the same driver, type, size, format, mipmaps, filter,
    // clamping and path with the pixels of every face and level; null for
    // textures whose pixels cannot be read back (formats without a read-back
    // form, multisampled textures).
    Asset* Copy() override;
    // Multisampled textures are not read back: buffer stays as it was.
    void GetPixels(char* buffer, int level = 0, int layer = 0, int face = 0) override;
    void SetPixels(const char* buffer, int level = 0, int layer = 0, int face = 0) override;
    // Both leave the texture bound to unit 0.
    void WritePixel(int x, int y, unsigned short value, int level = 0, int face = 0) override;
    void WritePixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a, int level = 0,
                    int face = 0) override;
    // Sizes above the adapter's largest texture are refused.
    bool Initialize(int width, int height, int format, int flags, int layers, int samples) override;
    void SetFilter(int mode) override;
    void SetClampMode(bool u, bool v, bool w) override;
    // A texture still streaming from its file gains one level first.
    void Bind(int unit) override;
    // Also false for multisampled textures, which have no levels.
    bool GenerateMipmaps() override;
    // In part for a mipmapped 2-D RGBA8 texture, on the processor: each
    // level's texels over the rectangle from the block below them, read
    // back, averaged as Mesa's software renderer averages them for
    // GenerateMipmaps, and uploaded. Drawing each level instead would cost
    // that renderer a frame of all its threads per level. (A driver that
    // rounds its own mipmaps otherwise differs by one step near the change.)
    bool UpdateMipmaps(int x, int y, int width, int height) override;
    int GetUploadSize(int level) override;
    int GetReadBackSize(int level) override;
    bool CanUpload(int format) override;
    int CountLayers() override { return arraylayers > 0 ? arraylayers : 1; }
    // A copy of the texels where the driver has one (GL 4.3), else through a read frame buffer, level by level.
    bool CopyIntoLayer(Texture* source, int layer) override;

    // GL_TEXTURE_2D (also for one sample), GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_2D_ARRAY.
    virtual unsigned int GetTarget();
    unsigned int GetName() const { return name; }

protected:
    bool InitializeArray(int width, int height, int layers) override;

private:
    // The GL target of one face: a cube map's face, else the texture's target.
    unsigned int GetFaceTarget(int face);
    // Applies the filter to the bound texture; anisotropy only when binding.
    void ApplyFilter(bool anisotropy);
    // Adds to the driver's texture-memory total and answers the amount.
    long AddDriverMemory(long amount);
    // One layer of a level of an array texture, as RGBA8.
    void GetLayerPixels(char* buffer, int level, int layer);
    // Whether (x, y) lies inside an existing level.
    bool InsideLevel(int x, int y, int level);
    // Bytes of a face of a level in the format's transfer form; 0 when it exceeds an int.
    int TransferSize(int level, int bytesperpixel);

    unsigned int name = 0;  // GL texture name, 0 when none
    float boundanisotropy = -1;  // the anisotropy setting when last bound; -1 before
    int arraylayers = 0;         // the layers of an array texture; 0 for any other
};
