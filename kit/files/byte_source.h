// Bytes read at an offset: a sound's open file while it plays, or bytes in
// memory for the tests and the fuzzers.
#ifndef VELMORA_KIT_FILES_BYTE_SOURCE_H
#define VELMORA_KIT_FILES_BYTE_SOURCE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to size bytes at offset and returns how many it read; fewer
    // than asked only when the bytes are gone, with the reason why.
    virtual size_t ReadAt(uint64_t offset, unsigned char* into, size_t size,
                          std::string* reason) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    MemorySource(const unsigned char* data, size_t size) : bytes_(data, data + size) {}

    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, unsigned char* into, size_t size, std::string* reason) override {
        const size_t at = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size()));
        const size_t n = std::min(size, bytes_.size() - at);
        if (n > 0) std::memcpy(into, bytes_.data() + at, n);
        if (n < size) *reason = "the bytes end at " + std::to_string(bytes_.size());
        return n;
    }
    // What a file that shrinks does.
    void Shrink(size_t size) { bytes_.resize(std::min(size, bytes_.size())); }

private:
    std::vector<unsigned char> bytes_;
};

#endif
