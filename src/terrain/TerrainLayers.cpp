// The terrain's texture layers, their alpha maps and the stamp layers.
#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/GraphicsDriver.h"
#include "terrain/Terrain.h"

namespace {
const int BytesPerTexel = 4;
const float LargestByte = 255.0f;

// A value of 0 to 1 as a byte: times 255, truncated, clamped (NaN gives 0).
int AlphaByte(float value)
{
    float scaled = value * LargestByte;
    // Written as a negation so that NaN, which fails every comparison, returns here and never
    // reaches the integer cast.
    if (!(scaled > 0)) return 0;
    if (scaled >= LargestByte) return static_cast<int>(LargestByte);
    return static_cast<int>(scaled);
}

// The byte exactly, as a colour the adapter stores unchanged.
float ExactColor(float value)
{
    // 0.5 scales to 127.5 and truncates to byte 127, so 127 / 255 is returned and a clear stores
    // the same byte that WritePixel would.
    return AlphaByte(value) / LargestByte;
}

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < TerrainLayer::Slots;
}

// The draw colour and the current render target, put back at the end of the scope.
class DrawStateKeeper
{
public:
    // Members initialise in declaration order, so driver must stay declared before target and
    // color, which are read through it.
    DrawStateKeeper() : driver(GraphicsDriver::GetCurrent()), target(driver->currentbuffer), color(driver->drawcolor) {}
    ~DrawStateKeeper()
    {
        driver->SetColor(color.x, color.y, color.z, color.w);
        if (driver->currentbuffer != target) Buffer::SetCurrent(target);
    }
    DrawStateKeeper(const DrawStateKeeper&) = delete;
    DrawStateKeeper& operator=(const DrawStateKeeper&) = delete;

    GraphicsDriver* driver;

private:
    // A plain pointer without a reference: the target has to outlive the scope.
    Buffer* target;
    Vec4 color;
};
}

// The first texture set in a group, whatever its slot, also creates the group's alpha map;
// clearing a texture may release it again.
void Terrain::SetLayerTexture(int layer, Texture* texture, int slot)
{
    if (!ValidLayer(layer) || !ValidSlot(slot)) return;
    Ref<Texture>& stored = layers[layer].textures[slot];
    // An unchanged texture returns before the clipmaps are invalidated, which spares a needless
    // repaint.
    if (stored == texture) return;
    InvalidateClipmaps();
    stored.Reset(texture);

    int group = layer / LayersPerGroup;
    if (texture != nullptr && alphamapbuffers[group] == nullptr)
    {
        Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(size, size, 1, 0, 0));
        Texture* map = buffer != nullptr ? buffer->GetColorTexture(0) : nullptr;
        // On failure the layer keeps its texture and the group stays without a map; the next
        // different texture set in the group tries again.
        if (map == nullptr) return;
        map->SetFilter(Texture::Smooth);
        // A new map starts with every layer of its group at alpha 0.
        std::vector<char> zeros(static_cast<size_t>(size) * size * BytesPerTexel, 0);
        map->SetPixels(zeros.data(), 0, 0, 0);
        // Stored only once its texels are zeroed, so the terrain never holds a map with undefined
        // contents.
        alphamapbuffers[group] = buffer;
        return;
    }
    if (texture == nullptr && alphamapbuffers[group] != nullptr)
    {
        // Only slot 0 counts here: the map stays while one layer of the group still has a diffuse
        // texture.
        for (int member = group * LayersPerGroup; member < (group + 1) * LayersPerGroup; ++member)
            if (layers[member].textures[0] != nullptr) return;
        ReleaseAlphaMap(group);
    }
}

void Terrain::ReleaseAlphaMap(int group)
{
    alphamapbuffers[group].Reset(nullptr);
}

Texture* Terrain::GetLayerTexture(int layer, int slot)
{
    if (!ValidLayer(layer) || !ValidSlot(slot)) return nullptr;
    return layers[layer].textures[slot];
}

void Terrain::SetLayerScale(int layer, float x, float z)
{
    if (!ValidLayer(layer)) return;
    Vec2& stored = layers[layer].scale;
    // Scale is compared first; the two constraint setters below skip this, so they invalidate the
    // clipmaps even when the values are the same.
    if (stored.x == x && stored.y == z) return;
    stored = Vec2(x, z);
    InvalidateClipmaps();
}

Vec2 Terrain::GetLayerScale(int layer)
{
    return ValidLayer(layer) ? layers[layer].scale : Vec2(0, 0);
}

void Terrain::SetLayerSlopeConstraints(int layer, float x, float y, float z)
{
    if (!ValidLayer(layer)) return;
    layers[layer].slopeconstraints = Vec3(x, y, z);
    InvalidateClipmaps();
}

void Terrain::SetLayerHeightConstraints(int layer, float x, float y, float z)
{
    if (!ValidLayer(layer)) return;
    layers[layer].heightconstraints = Vec3(x, y, z);
    InvalidateClipmaps();
}

Vec3 Terrain::GetLayerSlopeConstraints(int layer)
{
    return ValidLayer(layer) ? layers[layer].slopeconstraints : Vec3(0, 0, 0);
}

Vec3 Terrain::GetLayerHeightConstraints(int layer)
{
    return ValidLayer(layer) ? layers[layer].heightconstraints : Vec3(0, 0, 0);
}

Texture* Terrain::GetAlphaMap(int group)
{
    if (group < 0 || group >= AlphaMapCount || alphamapbuffers[group] == nullptr) return nullptr;
    return alphamapbuffers[group]->GetColorTexture(0);
}

// Null as well while the first group has no map, which the writing methods below take as nothing
// to do.
Buffer* Terrain::FirstGroupAlphaBuffer(int layer)
{
    // Only the first group's layers are written one by one; the others come whole with scene files.
    if (layer < 0 || layer >= LayersPerGroup) return nullptr;
    return alphamapbuffers[0];
}

// Channel 0 to 3 limits the clear to that channel; a negative channel writes all four.
void Terrain::ClearAlpha(int layer, const Vec4& color, int channel)
{
    Buffer* buffer = FirstGroupAlphaBuffer(layer);
    if (buffer == nullptr) return;
    // Must come before SetCurrent, or it would record the alpha map as the target to return to.
    DrawStateKeeper keep;
    Buffer::SetCurrent(buffer);
    buffer->SetColor(color);
    if (channel >= 0) buffer->SetMask(channel == 0, channel == 1, channel == 2, channel == 3);
    buffer->Clear(Buffer::Color);
    // The keeper restores only colour and target, so the buffer's mask has to be opened again
    // here; otherwise later painting would still reach just one channel.
    if (channel >= 0) buffer->SetMask(true, true, true, true);
    InvalidateClipmaps();
}

// The layer only selects the map: all four channels are overwritten, and with them the alpha of
// the other layers in its group.
void Terrain::FillAlphaMap(int layer, float r, float g, float b, float a)
{
    ClearAlpha(layer, Vec4(r, g, b, a), -1);
}

// The value goes into all four components, so the right one is there whichever channel the mask
// lets through. Layer 2, for example, writes channel 2.
void Terrain::FillLayerAlpha(int layer, float value)
{
    ClearAlpha(layer, Vec4(value, value, value, value), layer % LayersPerGroup);
}

// Replaces the whole texel, so the group's layers change together; SetLayerAlpha changes a single
// layer. Each value is turned into a byte by AlphaByte: 1 gives 255, negative values and NaN give
// 0.
void Terrain::SetAlphaMapPixel(int layer, int x, int z, float r, float g, float b, float a)
{
    Buffer* buffer = FirstGroupAlphaBuffer(layer);
    if (buffer == nullptr || x < 0 || z < 0 || x >= size || z >= size) return;
    buffer->GetColorTexture(0)->WritePixel(x, z, static_cast<unsigned char>(AlphaByte(r)),
                                           static_cast<unsigned char>(AlphaByte(g)),
                                           static_cast<unsigned char>(AlphaByte(b)),
                                           static_cast<unsigned char>(AlphaByte(a)), 0, 0);
    InvalidateClipmaps();
}

void Terrain::SetLayerAlpha(int layer, int x, int z, float alpha)
{
    Buffer* buffer = FirstGroupAlphaBuffer(layer);
    if (buffer == nullptr || x < 0 || z < 0 || x >= size || z >= size) return;
    // One channel of one texel: a clear of the single texel through the
    // channel's colour mask leaves the other three channels as they are.
    DrawStateKeeper keep;
    Buffer::SetCurrent(buffer);
    // Rounded down to a whole byte first, so the result does not depend on how the adapter rounds.
    float value = ExactColor(alpha);
    buffer->SetColor(Vec4(value, value, value, value));
    int channel = layer % LayersPerGroup;
    buffer->SetMask(channel == 0, channel == 1, channel == 2, channel == 3);
    // Scissor rows count from the top; texel rows from the bottom.
    keep.driver->SetScissor(x, size - 1 - z, 1, 1);
    // With size 1024, z 0 becomes scissor row 1023, the lowest, and z 1023 becomes row 0.
    buffer->Clear(Buffer::Color);
    // Scissor and mask are outside what the keeper restores, so both are reset by hand before the
    // scope ends.
    keep.driver->SetScissor(0, 0, 0, 0);
    buffer->SetMask(true, true, true, true);
    InvalidateClipmaps();
}

Stamp* Terrain::AddStamp(float x, float z, float value, float sizex, float sizez, int stamplayer, float r, float g,
                         float b, float a)
{
    if (stamplayer < 0 || stamplayer >= StampLayerCount) return nullptr;
    auto stamp = std::make_unique<Stamp>();
    stamp->position = Vec2(x, z);
    stamp->value = value;
    stamp->size = Vec2(sizex, sizez);
    // A stamp of 6 by 8 has a diagonal of 10 and so a radius of 5.
    stamp->radius = stamp->size.Length() / 2;
    stamp->color = Vec4(r, g, b, a);
    // Taken before the move, which leaves stamp empty. The caller gets a borrowed pointer and must
    // not delete it.
    Stamp* made = stamp.get();
    stamplayers[stamplayer].stamps.push_back(std::move(stamp));
    return made;
}

// Stamps are not painted into the clipmaps, so nothing is invalidated here, unlike in
// SetLayerTexture.
void Terrain::SetStampLayerTexture(Texture* texture, int slot, int stamplayer)
{
    if (stamplayer < 0 || stamplayer >= StampLayerCount || !ValidSlot(slot)) return;
    stamplayers[stamplayer].textures[slot].Reset(texture);
}

const StampLayer* Terrain::GetStampLayer(int stamplayer) const
{
    if (stamplayer < 0 || stamplayer >= StampLayerCount) return nullptr;
    return &stamplayers[stamplayer];
}
