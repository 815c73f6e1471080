// Test fixtures: a started kit on the headless backend in a fresh working
// directory, and pixel access to the back buffer.
#ifndef VELMORA_TESTING_TEST_KIT_H
#define VELMORA_TESTING_TEST_KIT_H

#include <cstdint>
#include <string>

// A new empty directory, made the working directory for the object's life.
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// Starts the kit (headless, window active, no keys) in a fresh working
// directory, with the back buffer selected; ends it on destruction.
class ScopedKit {
public:
    ScopedKit();
    ~ScopedKit();
    ScopedKit(const ScopedKit&) = delete;
    ScopedKit& operator=(const ScopedKit&) = delete;
    const std::string& dir() const { return dir_.path(); }

private:
    ScopedWorkDir dir_;
};

// The back buffer's pixel, low 24 bits (0xRRGGBB).
uint32_t PixelAt(int x, int y);
// Number of back-buffer pixels whose low 24 bits are not black.
int LitPixelCount();

#endif
