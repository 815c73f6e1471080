// The kit's diagnostic log "Log.txt": one line per message,
// "<ms since start>:<a tab per nesting level><message>" and CR LF, in CP932.
// Every line also goes to standard error.
#ifndef VELMORA_KIT_LOG_H
#define VELMORA_KIT_LOG_H

// Deletes and recreates the log in the working directory. Never follows a
// symlink and never truncates a file it did not create; false (and the
// game runs without a log) when the file cannot be made.
bool LogStart();
void LogEnd();

// MinGW checks against Microsoft's printf unless told it is GNU's.
#ifdef __MINGW_PRINTF_FORMAT
#define VELMORA_LOG_FORMAT __MINGW_PRINTF_FORMAT
#else
#define VELMORA_LOG_FORMAT printf
#endif
void LogLine(const char* format, ...) __attribute__((format(VELMORA_LOG_FORMAT, 1, 2)));

// One nesting level for the lifetime of the object.
class LogNest {
public:
    LogNest();
    ~LogNest();
    LogNest(const LogNest&) = delete;
    LogNest& operator=(const LogNest&) = delete;
};

#endif
