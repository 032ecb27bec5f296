/*
 * Undoes the zip stream cipher with three running keys, seeded from the password and then advanced
 * by each decrypted byte. An entry must therefore be decrypted in order from its header on, with a
 * fresh object.
 */
#include "files/ZipDecryption.h"

#include <zlib.h>

namespace {
uint32_t Crc32Byte(uint32_t crc, unsigned char byte)
{
    static const z_crc_t* table = get_crc_table();
    return static_cast<uint32_t>(table[(crc ^ byte) & 0xff]) ^ (crc >> 8);
}
}

ZipDecryption::ZipDecryption(const std::string& password) : keys{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (char c : password) UpdateKeys(static_cast<unsigned char>(c));
}

void ZipDecryption::UpdateKeys(unsigned char plain)
{
    keys[0] = Crc32Byte(keys[0], plain);
    keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
    keys[2] = Crc32Byte(keys[2], static_cast<unsigned char>(keys[1] >> 24));
}

void ZipDecryption::Decrypt(unsigned char* data, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t temp = (keys[2] & 0xffff) | 2;
        unsigned char plain = static_cast<unsigned char>(data[i] ^ (((temp * (temp ^ 1)) >> 8) & 0xff));
        // The keys advance on the plain byte, so it is worked out before data[i] is overwritten.
        UpdateKeys(plain);
        data[i] = plain;
    }
}
