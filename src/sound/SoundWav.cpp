// The WAV reader of Sound: a RIFF "WAVE" file of chunks, of which "fmt " and
// "data" are read and every other one is skipped by its size. Chunk bodies of
// odd size are not padded. Sizes are checked against the bytes really there.
#include <string>

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "sound/Sound.h"

namespace {
constexpr int TagSize = 4;
constexpr int ChunkHeaderSize = 8;  // the tag and a 32-bit size
// The fields of a "fmt " chunk that the reader takes; any bytes after them are skipped.
constexpr long long FormatFieldsSize = 16;

long long BytesLeft(Stream* stream)
{
    return static_cast<long long>(stream->GetSize()) - stream->GetPos();
}

// The next four bytes as text; "" when fewer are left.
std::string ReadTag(Stream* stream)
{
    if (BytesLeft(stream) < TagSize) return "";
    std::string tag(TagSize, '\0');
    stream->Read(&tag[0], TagSize);
    return tag;
}

// Sound::format of a bit count and a channel count; 0 for none.
int FormatOf(int bits, int channels)
{
    if (channels != 1 && channels != 2) return 0;
    if (bits == 8) return channels == 1 ? Sound::Mono8 : Sound::Stereo8;
    if (bits == 16) return channels == 1 ? Sound::Mono16 : Sound::Stereo16;
    return 0;
}
}

bool Sound::ReadWav(Stream* stream)
{
    if (ReadTag(stream) != "RIFF") return Debug::Failure("Unrecognized tag.");
    stream->ReadUInt();  // the size of the rest, not needed
    if (ReadTag(stream) != "WAVE") return Debug::Failure("Unrecognized tag.");

    bool founddata = false;
    // A chunk header cut by the end of the file ends the chunks like the end itself.
    while (!stream->Eof() && BytesLeft(stream) >= ChunkHeaderSize)
    {
        std::string tag = ReadTag(stream);
        long long size = stream->ReadUInt();
        int start = stream->GetPos();
        long long left = BytesLeft(stream);
        if (tag == "fmt ")
        {
            if (size < FormatFieldsSize || size > left) return Debug::Failure("Invalid fmt chunk.");
            stream->ReadShort();  // the format tag: PCM is assumed
            channels = stream->ReadShort();
            frequency = static_cast<int>(stream->ReadUInt());
            stream->ReadUInt();   // byte rate
            stream->ReadShort();  // block alignment
            bits = stream->ReadShort();
            stream->Seek(static_cast<int>(start + size));
            if (bits != 8 && bits != 16) return Debug::Failure("Unsupported bit rate " + String::FromInt(bits) + ".");
            format = FormatOf(bits, channels);
            if (format == 0)
                return Debug::Failure("Unsupported number of channels " + String::FromInt(channels) + ".");
        }
        else if (tag == "data")
        {
            // Also refuses sizes of 2^31 bytes or more: a stream holds fewer.
            if (size > left) return Debug::Failure("Data chunk runs past the end of the file.");
            auto data = std::make_unique<Bank>();
            if (!data->TryResize(static_cast<int>(size))) return Debug::Failure("Memory allocation error.");
            if (size > 0) stream->Read(data->GetBuffer(), static_cast<int>(size));
            samples = std::move(data);
            // From the format as it stands: a data chunk before any "fmt " has no length.
            double bytespersecond = static_cast<double>(bits / 8) * frequency * channels;
            length = bytespersecond > 0 ? static_cast<float>(size / bytespersecond) : 0;
            founddata = true;
        }
        else if (size != 0)
        {
            stream->Seek(static_cast<int>(start + (size < left ? size : left)));
        }
    }
    if (!founddata) return Debug::Failure("No data chunk found.");
    return true;
}
