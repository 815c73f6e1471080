// Loads the kit refuses because it is not started, as in a copy that found
// another one running: said once, for the first, not once per file.
#ifndef VELMORA_KIT_FILES_REFUSED_LOAD_H
#define VELMORA_KIT_FILES_REFUSED_LOAD_H

void LogLoadRefusedNotStarted(const char* path);

#endif
