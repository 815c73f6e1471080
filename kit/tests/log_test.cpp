#include "kit/log.h"
#include "testing/log_lines.h"
#include "testing/test_kit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Log, WritesTimedNestedLinesEndingInCrLf) {
    ScopedWorkDir dir;
    ASSERT_TRUE(LogStart());
    LogLine("first");
    {
        LogNest one;
        LogLine("inner %d", 1);
        LogNest two;
        LogLine("inner %s", "two");
    }
    LogLine("last \x82\xa0");  // CP932 bytes pass through unchanged
    LogEnd();
    const std::string log = ReadAll("Log.txt");
    EXPECT_EQ(WithoutTimes(log),
              "T:first\r\nT:\tinner 1\r\nT:\t\tinner two\r\nT:last \x82\xa0\r\n");
}

TEST(Log, StartsAnewAndNeverWritesThroughASymlink) {
    ScopedWorkDir dir;
    {
        std::ofstream("Log.txt") << "an old log\n";
        std::ofstream("precious.txt") << "keep me\n";
    }
    ASSERT_TRUE(LogStart());
    LogLine("new");
    LogEnd();
    EXPECT_EQ(ReadAll("Log.txt").find("old"), std::string::npos);

#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link needs a privilege on Windows, and MinGW's "
                    "std::filesystem cannot make one";
#endif
    std::filesystem::remove("Log.txt");
    std::filesystem::create_symlink("precious.txt", "Log.txt");
    ASSERT_TRUE(LogStart());
    LogLine("through the link?");
    LogEnd();
    EXPECT_EQ(ReadAll("precious.txt"), "keep me\n");
    EXPECT_FALSE(std::filesystem::is_symlink("Log.txt"));
}

// Root writes anywhere, and Windows keeps folder permissions in ACLs: a
// directory where the file should be stands in.
bool WritesAnywhere() {
#ifdef _WIN32
    return true;
#else
    return ::geteuid() == 0;
#endif
}

TEST(Log, AnUnwritableDirectoryMeansNoLogButNoFailure) {
    if (WritesAnywhere()) {
        ScopedWorkDir dir;
        std::filesystem::create_directory("Log.txt");
        std::filesystem::create_directory("Log.txt/inside");
        EXPECT_FALSE(LogStart());
        LogLine("goes to standard error only");
        LogEnd();
        EXPECT_TRUE(std::filesystem::is_directory("Log.txt/inside"));
        return;
    }
    ScopedWorkDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    EXPECT_FALSE(LogStart());
    LogLine("goes to standard error only");
    LogEnd();
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists("Log.txt"));
}

#ifdef _WIN32

// The running copy's share mode: nobody else may write or delete its log.
TEST(Log, ARunningCopysLogIsNeitherDeletedNorWritten) {
    ScopedWorkDir dir;
    ASSERT_TRUE(LogStart());
    LogLine("the running copy's line");
    EXPECT_LT(::_open("Log.txt", O_WRONLY | O_BINARY), 0);
    EXPECT_NE(::unlink("Log.txt"), 0);
    LogEnd();
    EXPECT_NE(ReadAll("Log.txt").find("the running copy's line"), std::string::npos);
}

#else

// A running copy's log as the kit leaves it: open and flocked.
struct RunningCopysLog {
    int fd;
    ino_t inode;
};

RunningCopysLog HoldLog(const std::string& text) {
    const int fd = ::open("Log.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    struct stat info = {};
    ::fstat(fd, &info);
    return RunningCopysLog{fd, info.st_ino};
}

TEST(Log, ARunningCopysLogIsNeitherDeletedNorWritten) {
    ScopedWorkDir dir;
    const std::string theirs = "0:kit starting\r\n";
    const RunningCopysLog running = HoldLog(theirs);
    EXPECT_FALSE(LogStart());
    LogLine("a second copy's line");
    LogEnd();
    struct stat after = {};
    ASSERT_EQ(::stat("Log.txt", &after), 0);
    EXPECT_EQ(after.st_ino, running.inode);
    EXPECT_EQ(ReadAll("Log.txt"), theirs);
    ::close(running.fd);

    // Once that copy has ended, the next one starts the log afresh and
    // holds it in turn.
    ASSERT_TRUE(LogStart());
    LogLine("mine");
    const int other = ::open("Log.txt", O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
    LogEnd();
    EXPECT_EQ(ReadAll("Log.txt").find("kit starting"), std::string::npos);
    EXPECT_NE(ReadAll("Log.txt").find("mine"), std::string::npos);
}

TEST(Log, LinesBeforeTheStartAreKeptForIt) {
    ScopedWorkDir dir;
    LogKeepUntilStart();
    LogLine("checked before the log");
    {
        LogNest nest;
        LogLine("nested %d", 2);
    }
    ASSERT_TRUE(LogStart());
    LogLine("after");
    LogEnd();
    const std::string log = ReadAll("Log.txt");
    EXPECT_EQ(WithoutTimes(log), "T:checked before the log\r\nT:\tnested 2\r\nT:after\r\n");
    // Kept lines carry no time of their own: the log had not begun.
    const std::vector<long> times = LogTimes(log);
    ASSERT_EQ(times.size(), 3u) << log;
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], 0);

    // Kept lines belong to one start: an end forgets them, and without
    // LogKeepUntilStart nothing is kept.
    LogKeepUntilStart();
    LogLine("forgotten");
    LogEnd();
    LogLine("never kept");
    ASSERT_TRUE(LogStart());
    LogEnd();
    EXPECT_EQ(ReadAll("Log.txt"), "");
    // A flood is cut, not kept without end.
    LogKeepUntilStart();
    for (int i = 0; i < 10000; ++i) LogLine("line %d", i);
    ASSERT_TRUE(LogStart());
    LogEnd();
    EXPECT_LE(ReadAll("Log.txt").size(), 4096u);
    EXPECT_NE(ReadAll("Log.txt").find("0:line 0\r\n"), std::string::npos);
}

#endif

}  // namespace
