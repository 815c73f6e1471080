/*
 * Runs a key script through the replay runner as a separate process and gathers what it left
 * behind. RunScenario makes a temporary directory, writes the script there, and has RunIn start
 * the runner in it and wait. It then parses the captured stdout and loads each saved frame through
 * ReadPngFile before deleting the directory, so the result holds everything in memory.
 */
#include "tools/replay/scenario.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef VELMORA_REPLAY_PATH
#error "VELMORA_REPLAY_PATH must name the velmora-replay program"
#endif
#ifndef VELMORA_SOURCE_DIR
#error "VELMORA_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

bool ReadPngFile(const std::string& path, Frame* frame) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    frame->width = static_cast<int>(image.width);
    frame->height = static_cast<int>(image.height);
    frame->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, frame->pixels.data(), 0, nullptr)) return false;
    for (uint32_t& p : frame->pixels) {
        const uint32_t a = p >> 24;
        auto over = [a](uint32_t c) { return (c * a + 127) / 255; };
        // Blends over black and leaves the top byte zero, so a fully transparent pixel becomes 0
        // and counts as unlit in LitIn. The 127 rounds to nearest: c = 200 at a = 128 gives 25727
        // / 255 = 100.
        p = over(p >> 16 & 0xFF) << 16 | over(p >> 8 & 0xFF) << 8 | over(p & 0xFF);
    }
    return true;
}

uint32_t DiscTileCentre(int tile) {
    static Frame sheet;
    if (sheet.pixels.empty())
        ReadPngFile((fs::path(VELMORA_SOURCE_DIR) / "sozai" / "ball.png").string(), &sheet);
    // Tiles are 40 pixels square, four to a row: tile 5 is column 1, row 1, so its centre is (60,
    // 60).
    return sheet.At(40 * (tile % 4) + 20, 40 * (tile / 4) + 20);
}

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunIn(const fs::path& dir, const std::string& out) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, so it doesn't flush stdio buffers copied from the
        // parent. 126 means the setup failed, 127 that the runner could not be executed.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        std::FILE* sink = std::freopen(out.c_str(), "w", stdout);
        if (!sink) ::_exit(126);
        std::freopen("stderr.txt", "w", stderr);
        ::execl(VELMORA_REPLAY_PATH, "velmora-replay", "script.txt", ".", nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    // A runner killed by a signal gives 128 plus its number, so signal 11 gives 139; -1 is kept
    // for a failed fork or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

uint32_t Frame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xDEAD;
    return pixels[static_cast<size_t>(y) * width + x];
}

int Frame::LitIn(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += At(x, y) != 0;
    return count;
}

ScenarioResult RunScenario(const std::string& script, ScenarioOptions options) {
    ScenarioResult result;
    char pattern[] = "/tmp/velmora-scenario-XXXXXX";
    if (!::mkdtemp(pattern)) return result;
    const fs::path dir = pattern;
    if (options.withAssets)
        fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / "sozai", dir / "sozai");
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the runner starts.
    std::ofstream(dir / "script.txt") << script;

    result.runnerStatus = RunIn(dir, (dir / "out.txt").string());
    result.output = ReadText(dir / "out.txt") + ReadText(dir / "stderr.txt");
    result.log = ReadText(dir / "Log.txt");

    std::istringstream lines(ReadText(dir / "out.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        // "saved: 7" splits into key "saved" and value 7; digest lines such as "shown: 7 ..."
        // match no key below and are passed over.
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        const int value = std::atoi(line.c_str() + colon + 2);
        if (key == "status") result.gameStatus = value;
        if (key == "passes") result.passes = value;
        if (key == "tick") result.endTick = value;
        if (key == "not shown") result.notShown.push_back(value);
        if (key == "saved") {
            Frame frame;
            if (ReadPngFile((dir / ("frame-" + std::to_string(value) + ".png")).string(), &frame))
                result.frames[value] = std::move(frame);
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return result;
}
