/*
 * Gives a test its own working directory and a started headless kit, and reads pixels back.
 * ScopedKit holds its directory as a member, so the directory is entered before PlatformInit and
 * left only after PlatformEnd. The pixel readers mask off the top byte, so only colour counts.
 */
#include "testing/test_kit.h"

#include "kit/backends/headless.h"
#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"
#include "platform/platform.h"
#include "testing/fresh_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

ScopedWorkDir::ScopedWorkDir() {
    path_ = MakeFreshDir("velmora-test");
    previous_ = std::filesystem::current_path().string();
    // Without one the test goes on where it is, and nothing is removed after.
    if (path_.empty()) {
        ADD_FAILURE() << "no fresh directory could be made";
        return;
    }
    std::filesystem::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir() {
    if (path_.empty()) return;
    // Step out first: some systems refuse to remove the current directory.
    std::filesystem::current_path(previous_);
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedKit::ScopedKit() {
    HeadlessConfig config;
    config.ticks.resize(1000);
    HeadlessConfigure(config);
    ChangeWindowMode(1);
    if (PlatformInit() != 0) ADD_FAILURE() << "PlatformInit failed";
    SelectDrawTarget(kBackBuffer);
}

ScopedKit::~ScopedKit() { PlatformEnd(); }

uint32_t PixelAt(int x, int y) {
    const Surface& buffer = FrameForReading();
    if (x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) {
        // The 0 returned equals black, so the failure is what tells them apart.
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the screen";
        return 0;
    }
    return buffer.Row(y)[x] & 0xFFFFFFu;
}

int LitPixelCount() {
    int count = 0;
    for (uint32_t p : FrameForReading().pixels) count += (p & 0xFFFFFFu) != 0;
    return count;
}
