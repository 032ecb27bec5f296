#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Traditional PKWARE zip decryption. Debian's minizip is built without it,
// so encrypted package entries are read raw and decrypted here.
class ZipDecryption
{
public:
    // Bytes of the encryption header in front of an entry's data.
    static constexpr int HeaderSize = 12;

    explicit ZipDecryption(const std::string& password);

    // Decrypts in place, continuing from the previous call.
    void Decrypt(unsigned char* data, size_t count);

private:
    void UpdateKeys(unsigned char plain);

    uint32_t keys[3];
};
