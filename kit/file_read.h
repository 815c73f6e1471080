// Reads a whole file named by a CP932 path, with a size limit.
#ifndef VELMORA_KIT_FILE_READ_H
#define VELMORA_KIT_FILE_READ_H

#include <cstddef>
#include <string>
#include <vector>

// false with a short reason ("missing", "not a file", "too large", ...).
bool ReadWholeFile(const char* cp932Path, size_t maxBytes,
                   std::vector<unsigned char>* contents, std::string* reason);

#endif
