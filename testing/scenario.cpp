/*
 * Runs a script through the replay program in a new directory and gathers what came of it: exit
 * status, output, log and saved pictures. RunScenario lays out the directory, the platform's RunIn
 * starts the program there and waits, and the "key: value" lines it printed then fill the result
 * and name the PNG files to load. Pictures are flattened over black as they are read, so that any
 * nonzero pixel counts as lit. The directory is deleted at the end, so all that a test needs is in
 * memory by then.
 */
#include "testing/scenario.h"

#include "testing/fresh_dir.h"

#include <png.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
    // BGRA bytes read as a little-endian 32-bit number are 0xAARRGGBB, which the shifts below rely
    // on.
    image.format = PNG_FORMAT_BGRA;
    frame->width = static_cast<int>(image.width);
    frame->height = static_cast<int>(image.height);
    frame->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, frame->pixels.data(), 0, nullptr)) return false;
    for (uint32_t& p : frame->pixels) {
        const uint32_t a = p >> 24;
        // Blends over black, with 127 added to round to the nearest: 200 at alpha 128 gives 25727
        // / 255 = 100. Opaque colours stay as they are, and the alpha byte is dropped, so opaque
        // black and full transparency both end as 0.
        auto over = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = over(p >> 16 & 0xFF) << 16 | over(p >> 8 & 0xFF) << 8 | over(p & 0xFF);
    }
    return true;
}

// The sheet is read once and kept for later calls. Tiles are 40 pixels square, four to a row: tile
// 5 is in column 1 of row 1, with its centre at (60, 60).
uint32_t DiscTileCentre(int tile) {
    static Frame sheet;
    if (sheet.pixels.empty())
        ReadPngFile((fs::path(VELMORA_SOURCE_DIR) / "sozai" / "ball.png").string(), &sheet);
    return sheet.At(40 * (tile % 4) + 20, 40 * (tile / 4) + 20);
}

// Binary mode keeps each CR LF as written. A file that cannot be opened reads as "".
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

#ifdef _WIN32
// Copies: symbolic links need a privilege there, and hard links share one
// file, whose opening and deleting by tests running side by side then meet
// in sharing violations.
void LinkAssets(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directory(to, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        // Only files directly in the folder are copied, not those in its subfolders.
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), to / entry.path().filename(), error);
    }
}

// The TRUE marks the handle as inheritable, without which the child could not write to it. Failure
// is INVALID_HANDLE_VALUE, not null.
HANDLE InheritableOutput(const fs::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// There is no other user to become: the runner runs as the tests do.
int RunIn(const fs::path& dir, const std::string& out, int) {
    HANDLE output = InheritableOutput(out);
    HANDLE errors = InheritableOutput(dir / "stderr.txt");
    if (output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE) {
        if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
        if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
        return 126;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    // The quotes keep a path with spaces in one piece. The string is a modifiable one because
    // CreateProcessW may write into its command line.
    std::wstring command = L"\"" + fs::path(VELMORA_REPLAY_PATH).wstring() + L"\" script.txt .";
    PROCESS_INFORMATION process{};
    // Wine, busy with tests side by side, now and then fails a start.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 dir.wstring().c_str(), &startup, &process);
        if (!started) error = GetLastError();
    }
    // The reason goes into stderr.txt, which RunScenario adds to the output, so a test can print
    // it.
    if (!started) {
        const std::string why =
            "the runner cannot be started (error " + std::to_string(error) + ")\n";
        DWORD written = 0;
        WriteFile(errors, why.data(), static_cast<DWORD>(why.size()), &written, nullptr);
    }
    CloseHandle(output);
    CloseHandle(errors);
    if (!started) return 127;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    if (!GetExitCodeProcess(process.hProcess, &status)) status = static_cast<DWORD>(-1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
#else
// Deleting the scenario's directory later removes the link and not the files behind it.
void LinkAssets(const fs::path& from, const fs::path& to) {
    fs::create_directory_symlink(from, to);
}

// Only root can switch, and only root needs to: for anyone else the
// directory's permissions already apply.
bool BecomeUser(int user) {
    if (user < 0 || ::geteuid() != 0) return true;
    const auto id = static_cast<uid_t>(user);
    // The user id goes last: once root is given up, the groups could no longer be changed.
    return ::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0;
}

int RunIn(const fs::path& dir, const std::string& out, int user) {
    const pid_t child = ::fork();
    // The child leaves by _exit, so that it neither runs the test program's exit handlers nor
    // flushes its copied buffers. Its statuses tell the steps apart: 126 for the directory or
    // output, 125 for the user, 127 for the start.
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        std::FILE* sink = std::freopen(out.c_str(), "w", stdout);
        if (!sink) ::_exit(126);
        std::freopen("stderr.txt", "w", stderr);
        // Switched only after both streams are open, as the new user may have no right to create
        // files here; the open streams pass on to the program.
        if (!BecomeUser(user)) ::_exit(125);
        ::execl(VELMORA_REPLAY_PATH, "velmora-replay", "script.txt", ".", nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    // A death by signal is told as shells do: signal 11 gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

}  // namespace

// The value for a point outside is nonzero, so LitIn counts such points as lit.
uint32_t Frame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xDEAD;
    return pixels[static_cast<size_t>(y) * width + x];
}

// x1 and y1 are exclusive: (0, 0, 2, 2) covers four pixels, and an empty range gives 0.
int Frame::LitIn(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += At(x, y) != 0;
    return count;
}

ScenarioResult RunScenario(const std::string& script, ScenarioOptions options) {
    ScenarioResult result;
    const std::string made = MakeFreshDir("velmora-scenario");
    if (made.empty()) return result;
    const fs::path dir = made;
    if (options.withAssets) LinkAssets(fs::path(VELMORA_SOURCE_DIR) / "sozai", dir / "sozai");
    std::ofstream(dir / "script.txt") << script;
    if (options.prepare) options.prepare(dir.string());

    // `prepare` has run by now, with script and assets in place, so it can still alter them.
    result.runnerStatus = RunIn(dir, (dir / "out.txt").string(), options.runAsUser);
    result.output = ReadText(dir / "out.txt") + ReadText(dir / "stderr.txt");
    result.log = ReadText(dir / "Log.txt");

    // Only standard output is parsed, so nothing on stderr is taken for a result. "passes: 12"
    // splits into "passes" and 12; lines without ": " are passed over.
    std::istringstream lines(ReadText(dir / "out.txt"));
    std::string line;
    while (std::getline(lines, line)) {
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
            // "saved: 40" loads frame-40.png; a picture that does not load has no entry in
            // `frames`.
            if (ReadPngFile((dir / ("frame-" + std::to_string(value) + ".png")).string(), &frame))
                result.frames[value] = std::move(frame);
        }
    }
    std::error_code ignored;
    // A test may have made the directory read-only.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Errors in the clean-up leave the result as it is.
    fs::remove_all(dir, ignored);
    return result;
}
