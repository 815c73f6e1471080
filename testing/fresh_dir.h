// A new empty directory for one test, under the system's temporary folder.
#ifndef VELMORA_TESTING_FRESH_DIR_H
#define VELMORA_TESTING_FRESH_DIR_H

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#else
#include <unistd.h>
#endif

// <stem>-<unique part>, private to its owner where the system allows; ""
// when none can be made.
inline std::string MakeFreshDir(const std::string& stem) {
#ifdef _WIN32
    // No mkdtemp there: names are tried until one is free, as
    // create_directory takes only a name that does not exist yet.
    static std::atomic<unsigned> made{0};
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return "";
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir =
            base / (stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now) +
                    "-" + std::to_string(made++));
        if (std::filesystem::create_directory(dir, error)) return dir.string();
    }
    return "";
#else
    std::string pattern = "/tmp/" + stem + "-XXXXXX";
    return ::mkdtemp(&pattern[0]) ? pattern : "";
#endif
}

#endif
