// Log.txt's lines for tests: "<ms>:<tabs><message>\r\n". The milliseconds
// vary from run to run, so tests compare the rest exactly.
#ifndef VELMORA_TESTING_LOG_LINES_H
#define VELMORA_TESTING_LOG_LINES_H

#include <cctype>
#include <string>
#include <vector>

// Each line's leading "<ms>:" becomes "T:"; a line without one stays as it
// is, so that a comparison shows it.
inline std::string WithoutTimes(const std::string& log) {
    std::string out;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        size_t digits = start;
        while (digits < end && std::isdigit(static_cast<unsigned char>(log[digits]))) ++digits;
        if (digits > start && digits < end && log[digits] == ':')
            out += "T" + log.substr(digits, end - digits);
        else
            out += log.substr(start, end - start);
        start = end;
    }
    return out;
}

// The milliseconds of each line that has them, in order.
inline std::vector<long> LogTimes(const std::string& log) {
    std::vector<long> times;
    size_t start = 0;
    while (start < log.size()) {
        size_t digits = start;
        while (digits < log.size() && std::isdigit(static_cast<unsigned char>(log[digits])))
            ++digits;
        if (digits > start && digits < log.size() && log[digits] == ':')
            times.push_back(std::stol(log.substr(start, digits - start)));
        const size_t end = log.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return times;
}

// One line without its CR LF: milliseconds, ":", tabs, then a message that
// starts with neither a tab nor a line end and holds no line end.
inline bool IsLogLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (i == 0 || i == line.size() || line[i] != ':') return false;
    ++i;
    while (i < line.size() && line[i] == '\t') ++i;
    if (i == line.size()) return false;
    return line.find_first_of("\r\n", i) == std::string::npos;
}

#endif
