// The process's resident set, as the kernel reports it.
#ifndef VELMORA_TOOLS_SOAK_RESIDENT_MEMORY_H
#define VELMORA_TOOLS_SOAK_RESIDENT_MEMORY_H

struct Resident {
    long totalKiB = -1;      // VmRSS
    long anonymousKiB = -1;  // RssAnon: the heap and stacks, not code or mapped files
};

// From /proc/self/status; -1 for a figure that cannot be read.
Resident ReadResident();

#endif
