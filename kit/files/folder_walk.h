// A folder opened by a path that may lead through symbolic links, without
// letting anyone else choose where it ends: the path is followed one name at
// a time, and every folder read on the way and every link followed must be
// one that only this user or root can change.
#ifndef VELMORA_KIT_FILES_FOLDER_WALK_H
#define VELMORA_KIT_FILES_FOLDER_WALK_H

#ifndef _WIN32

#include <string>

// The folder's descriptor (O_PATH: for openat and fstat; folders on the way
// need only be searchable), or -1 with `why` saying what stood in the way
// ("leads through /tmp/x, which may be changed by others (mode 0777)").
// The folder itself is returned as found: its caller judges it.
int OpenFolderSteadily(const std::string& path, std::string* why);

#endif

#endif
