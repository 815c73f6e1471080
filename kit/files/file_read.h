// The files room: reading a file by its CP932 path (here, the one open and
// check), walking folders a name at a time, PNG decoding and writing,
// loading pictures and tiles (image_load.cpp), refused loads, byte order.
// It calls draw/'s picture type and of the core the state, the log, the
// handles and text_encoding.h; sound/ and the backends (an icon) call it.
//
// Reads files named by a CP932 path, with a size limit: whole, or at
// offsets through a file kept open.
#ifndef VELMORA_KIT_FILES_FILE_READ_H
#define VELMORA_KIT_FILES_FILE_READ_H

#include "kit/files/byte_source.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// false with a short reason ("missing", "not a file", "too large", ...).
bool ReadWholeFile(const char* cp932Path, size_t maxBytes, std::vector<unsigned char>* contents,
                   std::string* reason);

// The file open for reading at offsets for as long as the source lives;
// its Size() is the size it had when opened. Reading it comes up short,
// with the reason, once the file has shrunk or been removed. nullptr with
// a short reason, as ReadWholeFile gives.
std::unique_ptr<ByteSource> OpenFileSource(const char* cp932Path, size_t maxBytes,
                                           std::string* reason);

#endif
