// The read-ahead of one play of a sound: the file's frames as the feeder
// read them, in the file's own format, for the mixer to convert as it
// plays. Frames are counted from the start of the play across every pass
// of a repeating sound ("stream frames"). Touched only under the audio lock.
#ifndef VELMORA_KIT_SOUND_SOUND_RING_H
#define VELMORA_KIT_SOUND_SOUND_RING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

struct SoundRing {
    // Left uninitialised: a ring that never plays costs no resident memory.
    std::unique_ptr<unsigned char[]> bytes;
    uint64_t capacity = 0;  // frames
    unsigned frameBytes = 0;
    uint64_t soundFrames = 0;  // frames of one pass through the file
    // capacity == soundFrames: the whole sound fits, is read once per play
    // and serves every pass.
    bool whole = false;
    uint64_t start = 0;  // the first stream frame the play still needs
    // How far it has been read, one of the two by the kind of ring:
    uint64_t readTo = 0;      // streamed: one past the last stream frame read
    uint64_t held = 0;        // whole: the file frames read, from the first on
    bool failed = false;      // the file gave no more: the play ends where the ring does
    uint64_t generation = 0;  // changes at every start and stop of a play

    SoundRing(uint64_t soundFrames_, unsigned frameBytes_, size_t maxBytes)
        : frameBytes(frameBytes_), soundFrames(soundFrames_) {
        const uint64_t most = maxBytes / frameBytes_ < 2 ? 2 : maxBytes / frameBytes_;
        whole = soundFrames_ <= most;
        capacity = whole ? soundFrames_ : most;
        bytes.reset(new unsigned char[static_cast<size_t>(capacity) * frameBytes_]);
    }

    size_t Bytes() const { return static_cast<size_t>(capacity) * frameBytes; }

    void Restart() {
        start = readTo = held = 0;
        failed = false;
        ++generation;
    }

    bool Holds(uint64_t streamFrame) const {
        if (whole) return streamFrame % soundFrames < held;
        return streamFrame >= start && streamFrame < readTo;
    }
    const unsigned char* Frame(uint64_t streamFrame) const {
        return bytes.get() + static_cast<size_t>(streamFrame % capacity) * frameBytes;
    }

    // Where the next read goes: a file frame (whole), a stream frame (streamed).
    uint64_t NextRead() const { return whole ? held : readTo; }

    // Appends frames at NextRead().
    void Append(const unsigned char* from, uint64_t frames) {
        uint64_t& next = whole ? held : readTo;
        while (frames > 0) {
            const uint64_t slot = next % capacity;
            const uint64_t run = frames < capacity - slot ? frames : capacity - slot;
            std::memcpy(bytes.get() + slot * frameBytes, from,
                        static_cast<size_t>(run) * frameBytes);
            from += run * frameBytes;
            frames -= run;
            next += run;
        }
    }
};

#endif
