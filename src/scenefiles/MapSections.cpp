// The terrain and navigation sections of scene files. Either is skipped, after
// an error line, when its data cannot be used; the rest of the file is found
// by its own offsets.
#include <cstdint>
#include <string>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "graphics/Texture.h"
#include "navigation/NavMesh.h"
#include "navigation/NavTile.h"
#include "scene/World.h"
#include "scenefiles/Map.h"
#include "scenefiles/MapFormat.h"
#include "terrain/Terrain.h"

namespace {
using MapFormat::TerrainScaleVersion;
// The terrain's scale in files older than TerrainScaleVersion.
const float OldTerrainScaleX = 1;
const float OldTerrainScaleY = 300;
const float OldTerrainScaleZ = 1;
// One height sample, an unsigned short in the terrain's buffer.
const long long HeightBytes = 2;
const long long AlphaPixelBytes = 4;
const int TextureSlots = 3;
}

void Map::ReadTerrain(int offset)
{
    SeekTo(offset, "terrain section");
    partend = stream->GetSize();
    if (Left() < 4) Damaged("Map file cut short in the terrain section.");
    int size = stream->ReadInt();
    // A size of zero or less means no terrain and gives no error line.
    if (size <= 0) return;
    Vec3 scale(OldTerrainScaleX, OldTerrainScaleY, OldTerrainScaleZ);
    if (version >= TerrainScaleVersion)
    {
        // Read into separate variables because the order in which call arguments are evaluated is
        // not fixed, and the axes could be swapped. Older files have no scale here; their heights
        // follow the size directly.
        float x = stream->ReadFloat();
        float y = stream->ReadFloat();
        float z = stream->ReadFloat();
        scale = Vec3(x, y, z);
    }
    // The size is checked before it is multiplied, and -1 marks one that is too large. A size of
    // 1024 needs 1024 * 1024 * 2 = 2097152 bytes.
    long long heightbytes = size <= Terrain::LargestSize ? static_cast<long long>(size) * size * HeightBytes : -1;
    if (heightbytes < 0 || heightbytes > Left())
    {
        Debug::Failure("Map terrain of size " + String::FromInt(size) + " runs past the end of the file.");
        return;
    }
    // The world keeps the reference of creation: it releases its terrain when it is cleared.
    Terrain* terrain = Terrain::Create(size, true);
    if (terrain == nullptr)
    {
        Debug::Failure("Map terrain of size " + String::FromInt(size) + " cannot be created.");
        return;
    }
    terrain->SetScale(scale.x, scale.y, scale.z);
    unsigned short* samples = terrain->GetSamples();
    // Without a sample buffer the heights are stepped over, so that the layers are still read from
    // their own start.
    if (samples != nullptr)
        stream->Read(samples, static_cast<int>(heightbytes));
    else
        stream->Seek(static_cast<int>(stream->GetPos() + heightbytes));
    // The heights were written straight into the buffer, so what depends on them is brought up to
    // date here. The bounds take the last sample's index, hence size - 1.
    terrain->normalsdirty = true;
    terrain->UpdatePatchBounds(0, 0, size - 1, size - 1);

    for (int layer = 0; layer < Terrain::LayerCount; ++layer)
    {
        float layerscale = stream->ReadFloat();
        Vec3 slope;
        slope.x = stream->ReadFloat();
        slope.y = stream->ReadFloat();
        slope.z = stream->ReadFloat();
        Vec3 height;
        height.x = stream->ReadFloat();
        height.y = stream->ReadFloat();
        height.z = stream->ReadFloat();
        terrain->SetLayerScale(layer, layerscale, layerscale);
        terrain->SetLayerSlopeConstraints(layer, slope.x, slope.y, slope.z);
        terrain->SetLayerHeightConstraints(layer, height.x, height.y, height.z);
        for (int slot = 0; slot < TextureSlots; ++slot)
        {
            // Every slot has its line, and an empty one means no texture. A texture that fails to
            // load leaves its slot as it was, and reading goes on.
            std::string texturepath = stream->ReadLine();
            if (texturepath.empty()) continue;
            Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Load(texturepath, 0));
            if (texture != nullptr) terrain->SetLayerTexture(layer, texture.Get(), slot);
        }
    }

    // The bank is made for the first alpha map whose bytes are there.
    long long alphabytes = static_cast<long long>(size) * size * AlphaPixelBytes;
    // All alpha maps have the same size, so one bank serves them in turn.
    Ref<Bank> bank;
    for (int map = 0; map < Terrain::AlphaMapCount; ++map)
    {
        // A zero flag has no pixels behind it. A file that ends before a flag just has no further
        // maps.
        if (Left() < 4 || stream->ReadInt() == 0) continue;
        if (alphabytes > Left())
        {
            Debug::Failure("Map terrain alpha map " + String::FromInt(map) + " runs past the end of the file.");
            // Only the remaining alpha maps are given up; the terrain stays and is still finished
            // below.
            break;
        }
        if (bank == nullptr) bank = Ref<Bank>::Adopt(Bank::Create(static_cast<int>(alphabytes)));
        // Read even when the terrain has no texture for this map, to reach the next flag.
        stream->Read(bank->GetBuffer(), static_cast<int>(alphabytes));
        if (Texture* alphamap = terrain->GetAlphaMap(map)) alphamap->SetPixels(bank->GetBuffer(), 0);
    }
    terrain->UpdateNormals();
    terrain->UpdateShape();
}

void Map::ReadNavigation(int offset)
{
    SeekTo(offset, "navigation section");
    partend = stream->GetSize();
    int tiles = stream->ReadInt();
    // The count is for one side of the grid: tiles * tiles entries follow.
    if (tiles <= 0 || world == nullptr) return;
    NavMesh* navmesh = dynamic_cast<NavMesh*>(world->navmesh.Get());
    if (navmesh == nullptr) return;
    // Entries of a grid of another size would land on the wrong tiles, so the mesh is emptied
    // instead.
    if (tiles != NavMesh::TileCount)
    {
        navmesh->Clear();
        return;
    }
    for (int i = 0; i < tiles; ++i)
    {
        for (int j = 0; j < tiles; ++j)
        {
            // Tiles read before the cut keep their data.
            if (Left() < 4)
            {
                Debug::Failure("Map navigation section cut short.");
                return;
            }
            NavTile* tile = navmesh->GetTile(i, j);
            // A number of zero or less stands for a tile without a record; nothing more is read
            // for it.
            if (stream->ReadInt() <= 0)
                tile->Clear();
            // A damaged record (its line printed) leaves nothing to find the next one by.
            else if (!tile->ReadRecord(stream))
                return;
        }
    }
}
