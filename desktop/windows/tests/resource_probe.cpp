// Reads velmora.exe's resources back the way Windows itself does: the main
// icon and each of its pictures, the version strings, and the manifest.
// Usage: resource_probe EXE VERSION COPYRIGHT_LINE   (exit 0 = pass)
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only Check adds to this, and main turns it into the exit code once everything has run.
int failures = 0;

// Reports and counts but does not stop the run, so a caller whose later reads depend on a check
// must test the condition again and return, as CheckIcon does with the group's size.
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) ++failures;
}

std::wstring Wide(const char* text) {
    // Given -1 as the length, the call counts the terminating null too: "abc" gives 4, and the
    // resize below drops that last character. A failed conversion gives 0, and the one-character
    // buffer then shrinks to an empty string.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Narrow(const wchar_t* text) {
    char out[512] = {};
    // Offering one byte less than the zeroed buffer holds keeps the last byte null, so the text
    // returned ends inside the array.
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out - 1, nullptr, nullptr);
    return out;
}

// A resource's bytes, empty when there is none.
std::vector<unsigned char> Resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    // The locked bytes belong to the module and need no freeing. Copying them lets the result
    // outlive FreeLibrary.
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + SizeofResource(module, found));
}

// Reads a little-endian number of up to four bytes by starting at its highest byte: 00 01 read as
// two bytes gives 0x0100, or 256. The index is not checked here, so callers make sure first that
// at + size lies within b.
uint32_t Le(const std::vector<unsigned char>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// The main icon: the group's pictures in the sizes Windows picks from,
// the largest one PNG, each one a picture Windows can make an icon of.
void CheckIcon(HMODULE exe) {
    const std::vector<unsigned char> group = Resource(exe, RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    // The group begins with a 6-byte header of three 16-bit fields: reserved, type (1 for icons)
    // and the number of entries.
    Check(group.size() >= 6 && Le(group, 2, 2) == 1, "icon group 1 is there");
    if (group.size() < 6) return;
    const uint32_t count = Le(group, 4, 2);
    // Each entry takes 14 bytes, so five pictures need 6 + 70 = 76. Without the return below, the
    // loop could read past the end of a truncated group.
    Check(group.size() >= 6 + 14 * count, "the icon group holds its entries");
    if (group.size() < 6 + 14 * count) return;
    const int wanted[] = {16, 24, 32, 48, 256};
    std::string sizes;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 6 + 14 * i;
        // The width is a single byte, which cannot hold 256, so the format stores that size as 0.
        const int size = group[at] == 0 ? 256 : group[at];
        const uint32_t id = Le(group, at + 12, 2);
        sizes += (sizes.empty() ? "" : " ") + std::to_string(size);
        const std::vector<unsigned char> picture = Resource(exe, RT_ICON, MAKEINTRESOURCEW(id));
        const std::string label = "the " + std::to_string(size) + " px icon";
        // An entry keeps its picture's byte count at offset 8 and, at offset 12, the id of the
        // separate RT_ICON resource that holds the picture.
        Check(!picture.empty() && picture.size() == Le(group, at + 8, 4),
              label + " is there, its size as listed");
        // The reads below reach byte 16 of the picture, so anything shorter than a 40-byte bitmap
        // header is passed over. Its size is already in the list compared at the end.
        if (picture.size() < 40) continue;
        const bool png = std::memcmp(picture.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
        if (size == 256) {
            Check(png, label + " is PNG");
        } else {
            // An icon's bitmap starts with its header, whose height counts the colour image and
            // the mask stacked under it: a 32 px icon has width 32 and height 64. The bit count is
            // at offset 14.
            Check(!png && Le(picture, 0, 4) == 40 &&
                      Le(picture, 4, 4) == static_cast<uint32_t>(size) &&
                      Le(picture, 8, 4) == 2u * size && Le(picture, 14, 2) == 32,
                  label + " is a 32-bit bitmap of its size");
        }
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(picture.data()),
                                              static_cast<DWORD>(picture.size()), TRUE, 0x00030000,
                                              size, size, LR_DEFAULTCOLOR);
        Check(icon != nullptr, label + " makes an icon");
        if (icon) DestroyIcon(icon);
    }
    std::string expected;
    for (int size : wanted) expected += (expected.empty() ? "" : " ") + std::to_string(size);
    // Sizes are joined in the group's own order, so a missing, extra, repeated or reordered
    // picture all make the strings differ.
    Check(sizes == expected, "the icon's sizes are " + sizes + ", expected " + expected);
}

void CheckVersion(const wchar_t* exe, const std::string& version, const std::string& copyright) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    std::vector<unsigned char> info(size);
    // A size of 0 short-circuits the second call, so the check fails without reading into an empty
    // buffer.
    Check(size > 0 && GetFileVersionInfoW(exe, 0, size, info.data()),
          "the version resource is there");
    if (size == 0) return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block is the fixed, language-independent part. The pointer returned leads into
    // info, which must therefore outlive every use of it.
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        // Each 32-bit half packs two numbers, the earlier one in the high word: 0x00010002 reads
        // as 1.2.
        const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionLS));
        // The version's own numbers, then zeros up to four.
        std::string expected = version;
        for (size_t dots = std::count(version.begin(), version.end(), '.'); dots < 3; ++dots)
            expected += ".0";
        Check(numbers == expected,
              "the file version numbers are " + numbers + ", expected " + expected);
        Check(fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
                  fixed->dwProductVersionLS == fixed->dwFileVersionLS,
              "the product version numbers are the file's");
        Check(fixed->dwFileType == VFT_APP, "the file is a program");
    } else {
        Check(false, "the version resource has its numbers");
    }
    // name, expected value ("" for any text at all)
    const struct {
        const wchar_t* name;
        std::string expected;
    } strings[] = {
        {L"ProductName", "Velmora"},  {L"FileVersion", version},
        {L"ProductVersion", version}, {L"LegalCopyright", copyright},
        {L"FileDescription", ""},     {L"OriginalFilename", "velmora.exe"},
    };
    for (const auto& entry : strings) {
        // The strings are filed under a language and a code page in hex: 0409 is US English and
        // 04B0 is 1200, Unicode. A table under any other pair is not found.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + entry.name;
        wchar_t* value = nullptr;
        std::string got;
        // A string that is missing leaves got empty, which fails both kinds of entry: those
        // wanting an exact value and those wanting any text.
        if (VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) &&
            value)
            got = Narrow(value);
        const bool ok = entry.expected.empty() ? !got.empty() : got == entry.expected;
        Check(ok, Narrow(entry.name) + " is '" + got + "'");
    }
}

// Windows makes an activation context of the manifest, which parses it;
// then what it declares.
void CheckManifest(HMODULE exe, const wchar_t* path) {
    ACTCTXW context{};
    context.cbSize = sizeof context;
    // Without this flag lpResourceName is ignored. With it, the manifest is taken from that
    // resource of the file at path.
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path;
    context.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE made = CreateActCtxW(&context);
    // Failure is INVALID_HANDLE_VALUE here, not null. The context is never activated, only created
    // and released.
    Check(made != INVALID_HANDLE_VALUE, "the manifest parses into an activation context");
    if (made != INVALID_HANDLE_VALUE) ReleaseActCtx(made);
    const std::vector<unsigned char> bytes =
        Resource(exe, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    const std::string text(bytes.begin(), bytes.end());
    // what, text it must hold
    const struct {
        const char* what;
        const char* text;
    } facts[] = {
        {"Windows 10 and 11 are supported",
         "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"},
        {"Windows 7 is supported", "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"},
        {"per-monitor DPI aware, for Windows 8.1 to 10 1607", ">true/pm</dpiAware>"},
        {"per-monitor v2 DPI aware, for Windows 10 1703 and later",
         ">PerMonitorV2, PerMonitor</dpiAwareness>"},
        {"it runs as the user who starts it", "level=\"asInvoker\""},
    };
    // This is a plain substring search, so quotes, spacing and attribute order in the manifest
    // must match these texts exactly. With no manifest, the text is empty and each fact fails.
    for (const auto& fact : facts)
        Check(text.find(fact.text) != std::string::npos, std::string("manifest: ") + fact.what);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s EXE VERSION COPYRIGHT_LINE\n", argv[0]);
        return 2;
    }
    const std::wstring path = Wide(argv[1]);
    // Mapped as data, the program's code does not run and its imports are not loaded, yet the
    // resource functions accept the handle.
    HMODULE exe = LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!exe) {
        std::printf("FAIL: %s cannot be opened (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    // All three run whatever the earlier ones found, so one run lists every failed check they
    // reach. Exit code 1 means a failure, 2 wrong usage.
    CheckIcon(exe);
    CheckVersion(path.c_str(), argv[2], argv[3]);
    CheckManifest(exe, path.c_str());
    FreeLibrary(exe);
    return failures == 0 ? 0 : 1;
}
