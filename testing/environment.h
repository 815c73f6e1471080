// Setting an environment variable for the kit or a program started next,
// on both systems.
#ifndef VELMORA_TESTING_ENVIRONMENT_H
#define VELMORA_TESTING_ENVIRONMENT_H

#include <cstdlib>

// An empty value is as good as unset for the kit's switches.
inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

#endif
