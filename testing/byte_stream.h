// How a fuzz input, or the frame differential's script, is cut into
// arguments, and how a seed is put together in the same order. Past the end
// every value reads as zero, so any input, however short, is a whole call.
#ifndef VELMORA_TESTING_BYTE_STREAM_H
#define VELMORA_TESTING_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), left_(size) {}

    template <typename T>
    T Take() {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)] = {};
        const size_t n = left_ < sizeof(T) ? left_ : sizeof(T);
        if (n) std::memcpy(bytes, data_, n);
        data_ += n;
        left_ -= n;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A coordinate: mostly near the screen, where drawing happens; a flag
    // byte of 0xF0 or above takes any int instead.
    int Coordinate() {
        const auto flag = Take<uint8_t>();
        if (flag >= 0xF0) return Take<int32_t>();
        return static_cast<int>(Take<uint16_t>() % 1024) - 192;
    }

    const uint8_t* rest() const { return data_; }
    size_t restSize() const { return left_; }

private:
    const uint8_t* data_;
    size_t left_;
};

class ByteWriter {
public:
    template <typename T>
    ByteWriter& Put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
        return *this;
    }

    // The inverse of ByteReader::Coordinate.
    ByteWriter& Coordinate(int value) {
        if (value >= -192 && value < 1024 - 192)
            return Put<uint8_t>(0).Put(static_cast<uint16_t>(value + 192));
        return Put<uint8_t>(0xF0).Put(static_cast<int32_t>(value));
    }

    ByteWriter& Append(const std::vector<unsigned char>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& Append(const std::string& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }

    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

#endif
