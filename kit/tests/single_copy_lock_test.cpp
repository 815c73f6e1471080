// Where the single-copy lock goes and what it is called: a folder nobody
// else can have made or can change, and one name per graphical session.
#include "kit/single_copy_lock.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(SingleCopyLock, SessionNameFollowsTheDisplayTheWindowOpensOn) {
    // A null driver, x11 or wayland stands for a setting that is not there. The expected session
    // is the kind of display, a dash and the display's name, with characters such as the colon and
    // slash written as percent codes. The kind in front keeps an X11 display and a Wayland one of
    // the same name apart.
    struct Case {
        const char* driver;
        const char* x11;
        const char* wayland;
        const char* session;
    };
    // The driver, where it names x11 or wayland, decides over the displays, in capitals too and as
    // the first of a list. Another driver, such as kmsdrm, leaves the choice to the displays, and
    // an empty X11 display counts as none.
    const Case cases[] = {
        {nullptr, ":0", "wayland-0", "x11-%3A0"},  // SDL 2 prefers X11
        {nullptr, ":0.1", nullptr, "x11-%3A0"},    // another screen, one server
        {nullptr, "unix:0", nullptr, "x11-%3A0"},  // the local socket, spelt out
        {nullptr, "unix/:0.1", nullptr, "x11-%3A0"},
        {nullptr, "unixbox:0", nullptr, "x11-unixbox%3A0"},  // a host of that name
        {nullptr, "tcp/unix:0", nullptr, "x11-tcp%2Funix%3A0"},
        {nullptr, "localhost:10.0", nullptr, "x11-localhost%3A10"},
        // Every spelling libxcb reads as server 7 is server 7.
        {nullptr, ":07", nullptr, "x11-%3A7"},
        {nullptr, ":4294967303", nullptr, "x11-%3A7"},  // 2^32 + 7, kept in an int
        {nullptr, "unix/unix:7", nullptr, "x11-%3A7"},
        {nullptr, "unix/anyhost:7", nullptr, "x11-%3A7"},
        {nullptr, ":7.0", nullptr, "x11-%3A7"},
        {nullptr, ": +7", nullptr, "x11-%3A7"},                       // strtoul's blanks and sign
        {nullptr, ":99999999999999999999", nullptr, "x11-%3A-1"},     // ULONG_MAX
        {nullptr, "localhost:65546", nullptr, "x11-localhost%3A10"},  // the port wraps
        {nullptr, "tcp/localhost:10", nullptr, "x11-localhost%3A10"},
        {nullptr, "[::1]:0", nullptr, "x11-%3A%3A1%3A0"},
        // Nothing can connect with these: their text is their name.
        {nullptr, "tcp/:0", nullptr, "x11-tcp%2F%3A0"},
        {nullptr, ":7x", nullptr, "x11-%3A7x"},
        {nullptr, ":7.", nullptr, "x11-%3A7."},
        {nullptr, "decnet/host:7", nullptr, "x11-decnet%2Fhost%3A7"},
        {nullptr, "%3A0", nullptr, "x11-%253A0"},  // no two names meet
        {nullptr, "_0", nullptr, "x11-_0"},
        {nullptr, nullptr, "wayland-1", "wayland-wayland-1"},
        {nullptr, "", "wayland-1", "wayland-wayland-1"},
        {nullptr, nullptr, nullptr, "wayland-wayland-0"},  // libwayland's default
        {"wayland", ":0", "w-2", "wayland-w-2"},
        {"WAYLAND,x11", ":0", nullptr, "wayland-wayland-0"},
        {"x11", ":3", "wayland-0", "x11-%3A3"},
        {"kmsdrm", ":3", nullptr, "x11-%3A3"},
        {nullptr, nullptr, "/run/user/1000/wayland-0", "wayland-%2Frun%2Fuser%2F1000%2Fwayland-0"},
    };
    for (const Case& c : cases) {
        // Value-initialised, so that fields a case does not set are null rather than leftovers.
        LockEnvironment env{};
        env.videoDriver = c.driver;
        env.x11Display = c.x11;
        env.waylandDisplay = c.wayland;
        EXPECT_EQ(LockSessionName(env), c.session)
            << (c.driver ? c.driver : "-") << " " << (c.x11 ? c.x11 : "-") << " "
            << (c.wayland ? c.wayland : "-");
    }
    // Names too long for a file are hashed, and stay apart.
    std::set<std::string> names;
    for (const char tail : {'a', 'b'}) {
        LockEnvironment env{};
        // The two displays differ only in their 301st character, so a name made by merely cutting
        // the text to 64 would be the same for both. The string is a named variable because env
        // holds just a pointer into it.
        const std::string display = std::string(300, 'h') + tail + ":0";
        env.x11Display = display.c_str();
        const std::string name = LockSessionName(env);
        EXPECT_LE(name.size(), 64u) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 2u);
}

// The folders of a made-up user, all below the test's own root. The functions only build paths and
// create nothing. State and cache both lie under home, so spoiling home spoils both, while the
// runtime folder stands beside it.
struct Home {
    std::string root;
    std::string runtime() const { return root + "/run"; }
    std::string home() const { return root + "/home"; }
    std::string state() const { return home() + "/.local/state"; }
    std::string cache() const { return home() + "/.cache"; }
};

void MakeDir(const std::string& path, mode_t mode) {
    fs::create_directories(path);
    // The mode given to a new folder is cut by the umask, so it is set again explicitly. This
    // touches the last folder of the path only; parents made on the way keep their default mode. A
    // failure here returns from MakeDir, not from the calling test.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(SingleCopyLock, FolderIsOneNobodyElseCanHaveMade) {
    // The cases walk down the order of choice: the runtime folder, then the lock folder in state,
    // then the one in cache. Each spoils one candidate and names the next as chosen. The reason
    // for passing one over is kept even when a later folder is opened. An empty refused matches
    // whatever text is there.
    struct Case {
        const char* what;
        std::function<void(const Home&)> prepare;
        bool withRuntime;
        const char* chosen;   // below the test's root; nullptr: none
        const char* refused;  // part of the reason given, or ""
    };
    const Case cases[] = {
        {"a private runtime directory", [](const Home& h) { MakeDir(h.runtime(), 0700); }, true,
         "/run", ""},
        {"a runtime directory open to others", [](const Home& h) { MakeDir(h.runtime(), 0755); },
         true, "/home/.local/state/velmora-lock", "is open to others (mode 0755)"},
        {"no runtime directory: the state folder, made", [](const Home&) {}, false,
         "/home/.local/state/velmora-lock", ""},
        {"the state folder's lock folder made by another user",
         [](const Home& h) {
             // Only root can give a folder away; another user's would be
             // just as foreign.
             if (::geteuid() != 0) GTEST_SKIP() << "not root: nobody's folder cannot be made";
             // Private mode, so that the owner is the only thing left to object to.
             MakeDir(h.state() + "/velmora-lock", 0700);
             ASSERT_EQ(::chown((h.state() + "/velmora-lock").c_str(), 65534, 65534), 0);
         },
         false, "/home/.cache/velmora-lock", "belongs to uid 65534"},
        {"a symlink in its place",
         [](const Home& h) {
             // The target is private and our own, so the refusal can only come from the link
             // itself.
             MakeDir(h.root + "/elsewhere", 0700);
             fs::create_directories(h.state());
             fs::create_directory_symlink(h.root + "/elsewhere", h.state() + "/velmora-lock");
         },
         false, "/home/.cache/velmora-lock", "is a symbolic link"},
        {"a lock folder that is a file",
         [](const Home& h) {
             fs::create_directories(h.state());
             std::FILE* file = std::fopen((h.state() + "/velmora-lock").c_str(), "w");
             ASSERT_NE(file, nullptr);
             std::fclose(file);
         },
         false, "/home/.cache/velmora-lock", "is not a directory"},
        {"a runtime directory that is a symbolic link of ours",
         [](const Home& h) {
             // The same kind of link that is refused for the lock folder is accepted for the
             // runtime folder, and the reported path stays the one that was given, not its target.
             MakeDir(h.root + "/elsewhere", 0700);
             fs::create_directory_symlink(h.root + "/elsewhere", h.runtime());
         },
         true, "/run", ""},
        {"a runtime directory linked to through a folder anyone may change",
         [](const Home& h) {
             // The target is private, but whoever may write in the folder above could put another
             // in its place, so the parents of a link's target count as well.
             MakeDir(h.root + "/open", 0777);
             MakeDir(h.root + "/open/run", 0700);
             fs::create_directory_symlink(h.root + "/open/run", h.runtime());
         },
         true, "/home/.local/state/velmora-lock", "may be changed by others (uid"},
        {"a runtime directory linked to by another user",
         [](const Home& h) {
             if (::geteuid() != 0) GTEST_SKIP() << "not root: nobody's link cannot be made";
             MakeDir(h.root + "/elsewhere", 0700);
             fs::create_directory_symlink(h.root + "/elsewhere", h.runtime());
             // The call is lchown because chown would follow the link and give away the target,
             // which is to stay ours.
             ASSERT_EQ(::lchown(h.runtime().c_str(), 65534, 65534), 0);
         },
         true, "/home/.local/state/velmora-lock", "of uid 65534"},
        {"a lock folder others may enter",
         [](const Home& h) { MakeDir(h.state() + "/velmora-lock", 0750); }, false,
         "/home/.cache/velmora-lock", "is open to others (mode 0750)"},
        {"a state folder anyone may change", [](const Home& h) { MakeDir(h.state(), 0777); }, false,
         "/home/.cache/velmora-lock", "may be changed by others (mode 0777)"},
        {"a home that is a file, nowhere to go",
         [](const Home& h) {
             fs::create_directories(h.root);
             // Both fallbacks need a folder below this file, so the state and the cache attempts
             // fail alike and no candidate is left.
             std::FILE* file = std::fopen(h.home().c_str(), "w");
             ASSERT_NE(file, nullptr);
             std::fclose(file);
         },
         false, nullptr, "cannot be opened (Not a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root per case, so that a folder or link made by one cannot decide the next.
        ScopedWorkDir dir;
        const Home home{dir.path()};
        c.prepare(home);
        if (testing::Test::IsSkipped()) return;
        LockEnvironment env{};
        // The paths are kept in named strings because env takes bare pointers; those of the
        // temporaries returned by Home would dangle by the time OpenLockFolder runs.
        const std::string runtime = home.runtime();
        const std::string homePath = home.home();
        env.runtimeDir = c.withRuntime ? runtime.c_str() : nullptr;
        env.home = homePath.c_str();
        const LockFolder folder = OpenLockFolder(env);
        EXPECT_NE(folder.refused.find(c.refused), std::string::npos) << folder.refused;
        // Without a folder the descriptor is -1, so there is nothing to examine or close.
        if (!c.chosen) {
            EXPECT_EQ(folder.fd, -1) << folder.path;
            continue;
        }
        ASSERT_GE(folder.fd, 0) << folder.refused;
        EXPECT_EQ(folder.path, home.root + c.chosen);
        // Only the runtime folder counts as not shared. Those under home do, which later puts the
        // host into the lock file's name.
        EXPECT_EQ(folder.shared, std::string(c.chosen) != "/run");
        struct stat made = {};
        // Asked of the open descriptor, not the path, so this is the folder that will really hold
        // the lock, also when it was reached through a link. It covers the folders that
        // OpenLockFolder made itself too.
        ASSERT_EQ(::fstat(folder.fd, &made), 0);
        EXPECT_EQ(made.st_mode & 0777, 0700u);
        EXPECT_EQ(made.st_uid, ::getuid());
        ::close(folder.fd);
    }
}

// Gives 0 when the folder was not opened. Inode numbers identify a folder only within one file
// system, which is enough for folders below one test root.
ino_t FolderInode(const LockFolder& folder) {
    struct stat info = {};
    return folder.fd >= 0 && ::fstat(folder.fd, &info) == 0 ? info.st_ino : 0;
}

// Two copies, one given the runtime folder by its own path and one by a
// link (or a path with ".." in it), lock in one folder.
TEST(SingleCopyLock, EveryPathToTheRuntimeFolderLocksInIt) {
    ScopedWorkDir dir;
    const Home home{dir.path()};
    MakeDir(home.runtime(), 0700);
    // Home has to exist even for the path through home/.. below, since a lookup passes through it
    // before going up again.
    MakeDir(home.home(), 0700);
    fs::create_directory_symlink(home.runtime(), home.root + "/link");
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory, and here it leads to a second link.
    fs::create_symlink("link", home.root + "/relative-link");
    fs::create_directory_symlink(home.root + "/link", home.root + "/link-to-link");
    const std::string homePath = home.home();
    LockEnvironment env{};
    env.home = homePath.c_str();
    const std::string real = home.runtime();
    env.runtimeDir = real.c_str();
    const LockFolder direct = OpenLockFolder(env);
    // Must stop the test: with direct unopened, FolderInode would give 0 for it, and a linked
    // folder that also failed would then seem to match.
    ASSERT_GE(direct.fd, 0) << direct.refused;
    for (const std::string& path :
         {home.root + "/link", home.root + "/relative-link", home.root + "/link-to-link",
          home.root + "/home/../run", home.root + "/link/."}) {
        SCOPED_TRACE(path);
        env.runtimeDir = path.c_str();
        const LockFolder linked = OpenLockFolder(env);
        EXPECT_EQ(linked.refused, "");
        EXPECT_EQ(FolderInode(linked), FolderInode(direct));
        EXPECT_FALSE(linked.shared);
        if (linked.fd >= 0) ::close(linked.fd);
    }
    ::close(direct.fd);
}

// A runtime folder the user may not write (mode 0500) is passed over for
// the state folder, as root never is; so it is tried as nobody (65534).
TEST(SingleCopyLock, UnwritableRuntimeFolderFallsBackToTheStateFolder) {
    ScopedWorkDir dir;
    const Home home{dir.path()};
    MakeDir(home.runtime(), 0500);
    MakeDir(home.home(), 0700);
    const bool root = ::geteuid() == 0;
    if (root) {
        // All three go to the user the child will become. The folders must be its own, so that the
        // missing write permission is what gets the runtime folder refused, and it must be able to
        // create the state folder under home.
        for (const std::string& path : {home.root, home.runtime(), home.home()})
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    }
    // A process that gives up root this way cannot take it back, so a child does it and the test
    // process keeps its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid to another group would be
        // refused.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        LockEnvironment env{};
        const std::string runtime = home.runtime();
        const std::string homePath = home.home();
        env.runtimeDir = runtime.c_str();
        env.home = homePath.c_str();
        const LockFolder folder = OpenLockFolder(env);
        const bool fellBack = folder.path == home.state() + "/velmora-lock";
        const bool said =
            folder.refused.find("cannot be written (Permission denied)") != std::string::npos;
        // Failed expectations in the child would not reach the parent, so the details go to
        // standard error, which is unbuffered, and the verdict goes into the exit status. Leaving
        // by _exit runs no destructors and no exit handlers of the test program a second time.
        if (!fellBack || !said)
            std::fprintf(stderr, "chose \"%s\"; refused: %s\n", folder.path.c_str(),
                         folder.refused.c_str());
        ::_exit(fellBack && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this is settled before the status
    // is compared.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: nobody could not be become";
}

TEST(SingleCopyLock, FileNameCarriesTheHostWhereTheFolderMayBeShared) {
    char host[256] = {};
    // One byte less than the buffer, because a host name that is cut short need not be terminated;
    // the last zero then always remains.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // Left as constructed, which has to mean not shared, for the first name is expected without a
    // host.
    LockFolder runtime;
    LockFolder home;
    home.shared = true;
    EXPECT_EQ(LockFileName("D123987X", "x11-%3A0", runtime), "D123987X-x11-%3A0.lock");
    // The session is put in as it stands, with its percent code not escaped again, and the host
    // follows it just before the ending.
    EXPECT_EQ(LockFileName("D123987X", "x11-%3A0", home),
              std::string("D123987X-x11-%3A0-") + host + ".lock");
}

}  // namespace
