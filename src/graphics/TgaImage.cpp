#include "graphics/TgaImage.h"

#include <climits>
#include <utility>

#include "core/Bank.h"
#include "core/Stream.h"

namespace {
const int HeaderSize = 18;
const int TrueColor = 2;      // image type: uncompressed, no colour map
const int BitsPerPixel = 24;
const int PixelBytes = 3;
// Header fields written; the others stay 0 (no identification field, no colour
// map, origin 0, rows bottom up).
const int ImageTypeOffset = 2;
const int WidthOffset = 12;
const int HeightOffset = 14;
const int BitsPerPixelOffset = 16;
}

TgaImage::TgaImage() = default;

TgaImage::~TgaImage() = default;

bool TgaImage::Allocate(int width, int height)
{
    long long bytes = static_cast<long long>(width) * height * PixelBytes + HeaderSize;
    Ref<Bank> image = Ref<Bank>::Adopt(new Bank);
    // A block that cannot be had is reported to the caller, not fatal.
    if (bytes > INT_MAX || !image->TryResize(static_cast<int>(bytes))) return false;
    image->Clear();
    image->PokeByte(ImageTypeOffset, TrueColor);
    image->PokeShort(WidthOffset, width);
    image->PokeShort(HeightOffset, height);
    image->PokeByte(BitsPerPixelOffset, BitsPerPixel);
    bank = image;
    return true;
}

char* TgaImage::GetPixels()
{
    return bank != nullptr ? bank->GetBuffer() + HeaderSize : nullptr;
}

bool TgaImage::Write(Stream& stream)
{
    if (bank == nullptr) return false;
    char* pixels = GetPixels();
    int pixelbytes = bank->GetSize() - HeaderSize;
    for (int i = 0; i + PixelBytes <= pixelbytes; i += PixelBytes) std::swap(pixels[i], pixels[i + 2]);
    stream.Write(bank->GetBuffer(), bank->GetSize());
    return stream.Flush();
}
