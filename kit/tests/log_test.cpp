#include "kit/log.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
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
    const std::regex format(
        "[0-9]+:first\r\n[0-9]+:\tinner 1\r\n[0-9]+:\t\tinner two\r\n[0-9]+:last \x82\xa0\r\n");
    EXPECT_TRUE(std::regex_match(log, format)) << log;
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

}  // namespace
