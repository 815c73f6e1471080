#include "fuzz/fuzz_kit.h"

#include "kit/backends/headless.h"
#include "kit/frame/frame_record.h"
#include "kit/frame/frame_switches.h"
#include "kit/log.h"
#include "platform/platform.h"
#include "testing/fresh_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kInputsPerLog = 4096;

std::string workDir;

// The log is made in the working directory, so it is begun there.
template <typename Call>
void InWorkDir(Call call) {
    char* previous = ::getcwd(nullptr, 0);
    if (!previous || ::chdir(workDir.c_str()) != 0) {
        std::perror("velmora fuzz: cannot enter the working directory");
        std::abort();
    }
    call();
    if (::chdir(previous) != 0) std::abort();
    std::free(previous);
}

// The kit is left running: by now the handle table may already be gone.
void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
}

}  // namespace

void FuzzStartKit() {
    workDir = MakeFreshDir("velmora-fuzz");
    if (workDir.empty()) {
        std::perror("velmora fuzz: no working directory");
        std::abort();
    }
    HeadlessConfig config;
    config.ticks.resize(1);
    HeadlessConfigure(config);
    ChangeWindowMode(1);
    bool started = false;
    InWorkDir([&] { started = PlatformInit() == 0 && SelectDrawTarget(-2) == 0; });
    if (!started) {
        std::fprintf(stderr, "velmora fuzz: the headless kit does not start\n");
        std::abort();
    }
    // Each input's drawing happens within that input, so a finding is the
    // input that caused it, not one that came thousands later with the
    // frame list's cap. The retained target sets its own mode for each run.
    FrameSetRetained(false);
    std::atexit(RemoveWorkDir);
}

std::string FuzzPath(const std::string& name) { return workDir + "/" + name; }

void FuzzKeepLogSmall() {
    static int inputs = 0;
    if (++inputs % kInputsPerLog == 0) InWorkDir([] { LogStart(); });
}
