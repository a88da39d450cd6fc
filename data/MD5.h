#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>

// RFC 1321 message digest over bytes, a text, a stdio file or a stream.
class MD5 {
public:
    MD5();
    // Reads the whole file in 1024-byte blocks, closes it and finalizes.
    explicit MD5(FILE* file);
    explicit MD5(std::istream& stream);
    explicit MD5(std::ifstream& stream);
    // Digest of the text's bytes without the terminating NUL.
    explicit MD5(const char* text);

    void update(const uint8_t* data, unsigned length);
    void update(FILE* file);
    void update(std::istream& stream);
    void update(std::ifstream& stream);
    void finalize();

    // Both results are allocated with new[]; the caller frees them.
    uint8_t* raw_digest() const;
    char* hex_digest() const;

    friend std::ostream& operator<<(std::ostream& stream, const MD5& md5);

private:
    void Init();
    void Transform(const uint8_t block[64]);

    uint32_t state[4];
    uint32_t count[2];
    uint8_t buffer[64];
    uint8_t digest[16];
    uint8_t finalized;
};
