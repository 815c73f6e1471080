// What the fuzz targets that draw or load share: the kit started on the
// headless backend, in a directory of its own.
#ifndef VELMORA_FUZZ_FUZZ_KIT_H
#define VELMORA_FUZZ_FUZZ_KIT_H

#include <string>

// Starts the kit in a fresh directory (removed at exit), where its log goes.
// The working directory stays where it was, so that paths given to the
// fuzzer keep their meaning. Aborts when the kit cannot start.
void FuzzStartKit();
// dir/name inside that directory.
std::string FuzzPath(const std::string& name);

// Once per input: every failed load writes a log line, so the log is begun
// anew now and then rather than left to fill the disk.
void FuzzKeepLogSmall();

#endif
