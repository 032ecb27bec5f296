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
    Asset* Copy() override;
    // Multisampled textures are not read back: buffer stays as it was.
    void GetPixels(char* buffer, int level = 0, int layer = 0, int face = 0) override;
    void SetPixels(const char* buffer, int level = 0, int layer = 0, int face = 0) override;
    bool Initialize(int width, int height, int format, int flags, int layers, int samples) override;
    void SetFilter(int mode) override;
    void Bind(int unit) override;

    // GL_TEXTURE_2D, GL_TEXTURE_2D_MULTISAMPLE or GL_TEXTURE_CUBE_MAP.
    virtual unsigned int GetTarget();
    unsigned int GetName() const { return name; }

private:
    // The GL target of one face: a cube map's face, else the texture's target.
    unsigned int GetFaceTarget(int face);
    // Applies the filter to the bound texture; anisotropy only when binding.
    void ApplyFilter(bool anisotropy);
    // Adds to the driver's texture-memory total and answers the amount.
    long AddDriverMemory(long amount);

    unsigned int name = 0;  // GL texture name, 0 when none
};
