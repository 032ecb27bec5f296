#pragma once
#include "core/Ref.h"

class Bank;
class Stream;

// An uncompressed 24-bit TGA image on its way to a file, the format screenshots
// are written in: an 18-byte header, then the pixels as blue, green, red,
// bottom row first, rows packed without padding.
class TgaImage
{
public:
    TgaImage();
    ~TgaImage();
    TgaImage(const TgaImage&) = delete;
    TgaImage& operator=(const TgaImage&) = delete;

    // Zeroed pixels with the header filled in; false, with nothing held, when
    // the memory cannot be had.
    bool Allocate(int width, int height);
    // width x height x 3 bytes for the caller to fill with red, green, blue
    // pixels, bottom row first, as graphics APIs read them back.
    char* GetPixels();
    // Turns the pixels into the file's blue-green-red order and writes the
    // whole image; false when the stream could not take it.
    bool Write(Stream& stream);

private:
    Ref<Bank> bank;  // header and pixels
};
