// The texture storage that render targets are made of.
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Texture.h"

namespace {
struct SizeCase
{
    int format;
    int width;
    int height;
    int bytes;
};

const SizeCase SizeCases[] = {
    {1, 4, 4, 64}, {7, 4, 4, 48}, {10, 3, 1, 9}, {11, 2, 2, 16}, {12, 4, 4, 64}, {18, 5, 3, 15},
    {19, 5, 3, 15}, {21, 4, 4, 32}, {22, 4, 4, 64}, {4, 5, 5, 32}, {8, 4, 4, 8}, {5, 8, 4, 32},
    {6, 1, 1, 16}, {20, 4, 8, 32}, {2, 4, 4, 0}, {3, 4, 4, 0}, {16, 4, 4, 0}, {17, 4, 4, 0}, {23, 4, 4, 0},
};
}

TEST(TextureTest, CreateRefusesBadSizesAndCountsLiveTextures)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    EXPECT_EQ(nullptr, Texture::Create(0, 16));
    EXPECT_EQ(nullptr, Texture::Create(16, -1));
    EXPECT_EQ(nullptr, Texture::Create(16, 16, 1, 0, 0));
    EXPECT_EQ(nullptr, Texture::Create(16, 16, 1, 0, 1, driver->GetMaxTextureSamples() + 1));
    EXPECT_EQ(nullptr, Texture::Create(100, 64, 1, Texture::MipmapsFlag));
    EXPECT_EQ(nullptr, Texture::Create(64, 64, 6, 0, 1, 4));
    EXPECT_EQ(nullptr, Texture::CubeMap(256, 0));

    int before = driver->CountTextures();
    Texture* texture = Texture::Create(100, 64);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(before + 1, driver->CountTextures());
    Texture* uncounted = driver->CreateTexture(8, 8, 1, 0, 1);
    ASSERT_NE(nullptr, uncounted);
    EXPECT_EQ(before + 1, driver->CountTextures());
    texture->Release();
    uncounted->Release();
    EXPECT_EQ(before, driver->CountTextures());

    Texture* cubemap = Texture::CubeMap(256, 1);
    ASSERT_NE(nullptr, cubemap);
    EXPECT_EQ(256, cubemap->GetHeight());
    EXPECT_EQ(Texture::Cubemap, cubemap->GetType());
    cubemap->Release();
}

TEST(TextureTest, LevelSizesAndByteCounts)
{
    Texture* texture = Texture::Create(1024, 256, 1, Texture::MipmapsFlag);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(11, texture->CountMipmaps());
    EXPECT_EQ(1, texture->GetWidth(20));
    EXPECT_EQ(512, texture->GetWidth(1));
    EXPECT_EQ(1, texture->GetHeight(9));
    EXPECT_EQ(512 * 128 * 4, texture->GetMipmapSize(1));
    for (const SizeCase& sizecase : SizeCases)
        EXPECT_EQ(sizecase.bytes, texture->CalcImageSize(sizecase.width, sizecase.height, sizecase.format))
            << "format " << sizecase.format;
    texture->Release();
}

TEST(TextureTest, PixelsRoundTrip)
{
    GraphicsDriver::GetCurrent();
    Texture* texture = Texture::Create(4, 2);
    ASSERT_NE(nullptr, texture);
    std::vector<unsigned char> pixels(4 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    texture->SetPixels(reinterpret_cast<const char*>(pixels.data()));
    std::vector<unsigned char> back(pixels.size(), 0);
    texture->GetPixels(reinterpret_cast<char*>(back.data()));
    EXPECT_EQ(pixels, back);

    Texture* intensity = Texture::Create(3, 3, Texture::Intensity);
    ASSERT_NE(nullptr, intensity);
    std::vector<unsigned char> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    intensity->SetPixels(reinterpret_cast<const char*>(values.data()));
    std::vector<unsigned char> read(values.size(), 0);
    intensity->GetPixels(reinterpret_cast<char*>(read.data()));
    EXPECT_EQ(values, read);
    intensity->Release();
    texture->Release();
}

TEST(TextureTest, BindingRecordsOneTexturePerUnit)
{
    GraphicsDriver::GetCurrent();
    Texture* first = Texture::Create(4, 4);
    Texture* second = Texture::Create(4, 4);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    first->Bind(3);
    EXPECT_EQ(3, first->boundunit);
    EXPECT_EQ(first, Texture::GetBound(3));
    second->Bind(3);
    EXPECT_EQ(-1, first->boundunit);
    EXPECT_EQ(second, Texture::GetBound(3));
    second->Release();
    EXPECT_EQ(nullptr, Texture::GetBound(3));
    first->Release();
}
