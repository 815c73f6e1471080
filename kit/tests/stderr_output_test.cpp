// The log's lines on standard error: in the locale's encoding with file
// names as they are, and a standard error that has gone costs nothing.
#include "kit/log.h"
#include "kit/standard_streams.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Read once, at the first line, as in the game.
const bool utf8Locale = ::setenv("LC_ALL", "C.UTF-8", 1) == 0;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard error is `fd` while the object lives.
class StandardErrorOn {
public:
    explicit StandardErrorOn(int fd) : saved_(::dup(2)) { ::dup2(fd, 2); }
    ~StandardErrorOn() {
        ::dup2(saved_, 2);
        ::close(saved_);
    }

private:
    int saved_;
};

TEST(StandardError, TextInTheLocalesEncodingNamesAsTheyAreAndAClosedPipeIsNoEnd) {
    ASSERT_TRUE(utf8Locale);
    KitSecureStandardStreams();
    ScopedWorkDir dir;
    ASSERT_TRUE(LogStart());
    const std::string name = "/tmp/\xE6\x97\xA5\xE6\x9C\xAC-caf\xC3\xA9";
    {
        const int file = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0);
        StandardErrorOn redirected(file);
        LogLine("\x8f\x49\x97\xb9 %s", LogPath(name).c_str());
        ::close(file);
    }
    const std::string shown = ReadAll("stderr.txt");
    EXPECT_NE(shown.find(":\xE7\xB5\x82\xE4\xBA\x86 " + name + "\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x01'), std::string::npos);

    // Standard error a pipe whose reader has gone, as under `| head`.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    {
        StandardErrorOn redirected(ends[1]);
        LogLine("into the closed pipe");
        LogLine("and once more");
    }
    ::close(ends[1]);
    LogLine("still logging");
    LogEnd();
    const std::string log = ReadAll("Log.txt");
    EXPECT_NE(log.find(":\x8f\x49\x97\xb9 /tmp/\x93\xfa\x96\x7b-caf?\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(":and once more\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(":still logging\r\n"), std::string::npos) << log;
}

}  // namespace
#endif
