#include "kit/x11_display_name.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// X's first TCP port; libxcb adds the display number in 16 bits.
constexpr unsigned kFirstTcpPort = 6000;

struct Parsed {
    std::string protocol;
    bool hasProtocol = false;
    std::string host;
    int number = 0;
};

// strtoul, as libxcb calls it: blanks and a sign before the digits pass,
// a value too big becomes ULONG_MAX, and the int it lands in keeps the low
// 32 bits.
bool ReadNumber(const char* at, const char** end, int* number) {
    char* stop = nullptr;
    const unsigned long value = std::strtoul(at, &stop, 10);
    if (stop == at) return false;
    *end = stop;
    *number = static_cast<int>(static_cast<uint32_t>(value));
    return true;
}

bool Parse(const char* display, Parsed* out) {
    if (!display || !*display) return false;
    const char* rest = display;
    if (const char* slash = std::strrchr(display, '/')) {
        out->hasProtocol = true;
        out->protocol.assign(display, slash);
        rest = slash + 1;
    }
    const char* colon = std::strrchr(rest, ':');
    if (!colon) return false;
    const char* end = nullptr;
    if (!ReadNumber(colon + 1, &end, &out->number)) return false;
    if (*end != '\0') {
        int screen = 0;
        const char* screenEnd = nullptr;
        if (*end != '.' || !ReadNumber(end + 1, &screenEnd, &screen) || *screenEnd != '\0')
            return false;
    }
    out->host.assign(rest, colon);
    return true;
}

}  // namespace

std::string X11ServerName(const char* display) {
    Parsed parsed;
    if (!Parse(display, &parsed)) return "";
    const bool unixProtocol = parsed.hasProtocol && parsed.protocol == "unix";
    // libxcb takes the local socket for the protocol "unix", an empty host
    // or the host "unix", and then refuses any other protocol.
    if (unixProtocol || parsed.host.empty() || parsed.host == "unix") {
        if (parsed.hasProtocol && !unixProtocol) return "";
        return ":" + std::to_string(parsed.number);
    }
    if (parsed.hasProtocol && parsed.protocol != "tcp" && parsed.protocol != "inet" &&
        parsed.protocol != "inet6")
        return "";
    std::string host = parsed.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const uint16_t port =
        static_cast<uint16_t>(kFirstTcpPort + static_cast<unsigned>(parsed.number));
    return host + ":" + std::to_string(static_cast<int>(port) - static_cast<int>(kFirstTcpPort));
}
