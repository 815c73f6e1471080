/*
 * Scans the kernel's status text for two labelled lines and parses the number after each label.
 */
#include "tools/soak/resident_memory.h"

#include <cstdio>
#include <cstring>

Resident ReadResident() {
    Resident resident;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return resident;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        // A line that is absent or doesn't parse leaves the field at -1.
        if (std::strncmp(line, "VmRSS:", 6) == 0) std::sscanf(line + 6, "%ld", &resident.totalKiB);
        if (std::strncmp(line, "RssAnon:", 8) == 0)
            std::sscanf(line + 8, "%ld", &resident.anonymousKiB);
    }
    std::fclose(status);
    return resident;
}
