// The slow disc itself: a real FUSE mount of a folder that costs, fails, vanishes and comes back
// as the tests of the browser on a slow medium need it to.
#include "SlowDisc.h"
#include "TempDir.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ReadHead;
using testsupport::SlowDisc;
using Clock = std::chrono::steady_clock;

namespace {

// How much later than its cost a request may end on a busy machine.
constexpr auto kSlack = 400ms;
// Seeks take no time here, so a delay a test measures is the one it set with Fail.
constexpr ReadHead::Timing kQuick{0s, 0};
constexpr std::int64_t kBig = 2'000'000; // one second at the default rate

// An ASSERT that fails inside `run` leaves only the lambda; the time is still taken and the caller
// goes on.
Clock::duration Elapsed(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return Clock::now() - start;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole file through read(2) in large requests, as a picture decoder would read it.
std::string ReadWhole(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) {
        // The error comes back as text, so a caller's comparison with the expected bytes fails
        // instead of matching by chance.
        return "open: " + std::to_string(errno);
    }
    std::string bytes;
    std::vector<char> buffer(256 * 1024);
    // Stops at the end of the file or at an error; an error shows as missing bytes. The 2,000,000
    // bytes of big.bin take at least eight of these reads, each continuing the one before, so they
    // add no seek.
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The errno of a stat of `path`; 0 when it succeeds.
int StatError(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? 0 : errno;
}

// Builds a small source folder for each test and takes the disc down afterwards. Mounting is left
// to the test, which picks the timing and must check Mounted() itself.
class SlowMediumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = SlowDisc::Unavailable(); !why.empty()) {
            // Skips the test body, but TearDown still runs; Unmount copes with that because
            // `disc_` is empty.
            GTEST_SKIP() << why;
        }
        ASSERT_FALSE(source_.Path().empty());
        fs::create_directories(Source() / "DB");
        fs::create_directories(Source() / "Data" / "Soft" / "one");
        fs::create_directories(Source() / "Data" / "Soft" / "two");
        std::ofstream(Source() / "DB" / "Menu.mob") << "Menu\r\nline\r\n";
        std::ofstream foto(Source() / "Data" / "Soft" / "one" / "foto.jpg", std::ios::binary);
        for (int i = 0; i < 3000; ++i) {
            foto.put(static_cast<char>(i % 253));
        }
        foto.close();
        // A name in the legacy code page, as collections on old discs have them: not UTF-8.
        std::ofstream(Source() / "Data" / "\xcf\xf0\xe8\xec\xe5\xf0.txt") << "legacy";
        // The target is relative, so on the mirror the link leads to the mirror's own Soft and not
        // back to the source.
        fs::create_symlink("Soft", Source() / "Data" / "link");
        // Its destructor writes out the last bytes when SetUp returns, before a test body reads
        // the file.
        std::ofstream big(Source() / "big.bin", std::ios::binary);
        for (std::int64_t i = 0; i < kBig; ++i) {
            big.put(static_cast<char>(i * 7 % 256));
        }
    }
    void TearDown() override { Unmount(); }

    // Whatever the test did, nothing is left behind.
    void Unmount() {
        if (!disc_) {
            return;
        }
        // Copied first, because the disc that knows the path is gone after reset().
        const fs::path mountPoint = disc_->MountPoint();
        disc_.reset();
        EXPECT_FALSE(SlowDisc::MountedAt(mountPoint));
        EXPECT_FALSE(fs::exists(mountPoint.parent_path()));
    }

    [[nodiscard]] const fs::path& Source() const { return source_.Path(); }
    // A second call destroys the disc mounted before, and references to it with it.
    SlowDisc& Mount(ReadHead::Timing timing = {}) {
        disc_.emplace(Source(), timing);
        return *disc_;
    }
    // Needs a disc: call Mount first.
    [[nodiscard]] fs::path On(const fs::path& path) const { return disc_->MountPoint() / path; }

    // Declared before `disc_` and so destroyed after it: the folder outlives the disc that mirrors
    // it.
    testsupport::TempDir source_;
    std::optional<SlowDisc> disc_;
};

TEST_F(SlowMediumTest, MirrorsTheSourceReadOnly) {
    SlowDisc& disc = Mount(kQuick);
    ASSERT_TRUE(disc.Mounted()) << disc.Error();

    int entries = 0;
    // Walks the source, so a name the mirror lacks shows as a wrong type. Names the mirror has too
    // many are caught by the count further down.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Source())) {
        const fs::path relative = entry.path().lexically_relative(Source());
        const fs::path mirrored = On(relative);
        ++entries;
        // Looks at the link itself; following it would make Data/link a folder on both sides and
        // hide a lost link.
        const fs::file_status want = fs::symlink_status(entry.path());
        const fs::file_status got = fs::symlink_status(mirrored);
        EXPECT_EQ(got.type(), want.type()) << relative;
        if (fs::is_regular_file(want)) {
            EXPECT_EQ(fs::file_size(mirrored), fs::file_size(entry.path())) << relative;
            // Compared inside EXPECT_TRUE, so that a mismatch in big.bin does not print two
            // million bytes.
            EXPECT_TRUE(Bytes(mirrored) == Bytes(entry.path())) << relative;
        } else if (fs::is_symlink(want)) {
            EXPECT_EQ(fs::read_symlink(mirrored), fs::read_symlink(entry.path())) << relative;
        }
    }
    // DB, Menu.mob, Data, Soft, one, two, foto.jpg, the legacy-named text file, link and big.bin.
    // The iterator does not enter the linked folder, so `link` counts once.
    EXPECT_EQ(entries, 10);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(disc.MountPoint()),
                            fs::recursive_directory_iterator{}),
              entries);
    EXPECT_TRUE(fs::is_regular_file(On("Data/link/one/foto.jpg")));

    EXPECT_EQ(::open(On("DB/Menu.mob").c_str(), O_WRONLY), -1);
    EXPECT_EQ(errno, EROFS);
    // The server has no handler for mkdir; the error comes from the mount being read-only.
    EXPECT_EQ(::mkdir(On("Data/new").c_str(), 0700), -1);
    EXPECT_EQ(errno, EROFS);
}

TEST_F(SlowMediumTest, SaysWhyItCannotMount) {
    SlowDisc& disc = Mount();
    ASSERT_TRUE(disc.Mounted()) << disc.Error();
    SlowDisc none(Source() / "none");
    EXPECT_FALSE(none.Mounted());
    // The server's own message, the path followed by the system's error text, has to reach the
    // test.
    EXPECT_NE(none.Error().find("none: No such file or directory"), std::string::npos)
        << none.Error();
    // A disc that never mounted refuses commands.
    EXPECT_FALSE(none.Fail(EIO, 1s));
    EXPECT_FALSE(none.Back()); // the source is still not there
    EXPECT_FALSE(disc.Back()); // it has not gone
    EXPECT_TRUE(disc.Mounted());
}

// The cases build on each other: names looked up, the head's position and `fd` carry over from one
// to the next, so their order matters.
TEST_F(SlowMediumTest, CostsASeekAFolderAndTheRateForEveryRead) {
    SlowDisc& disc = Mount(); // 100 ms a seek, 2 MB/s
    ASSERT_TRUE(disc.Mounted()) << disc.Error();
    const std::string big = Bytes(Source() / "big.bin");
    int fd = -1;
    std::vector<char> buffer(100'000);
    struct Case {
        const char* what;
        std::function<void()> run;
        // The least time the run may take; the most is this plus kSlack.
        Clock::duration cost;
        std::int64_t seeks;
        std::int64_t bytes;
    };
    // The first whole read pays a seek for the name, one for the open and 2,000,000 bytes at 2
    // MB/s: 1.2 s. The second has the name free: 1.1 s. After the plain open the head is at offset
    // 0, so reading at 1,000,000 seeks and moves 100,000 bytes: 150 ms. The next read starts at
    // 1,100,000, where the last ended, and pays only 50 ms; repeating it finds the head at
    // 1,200,000 and seeks again.
    const Case cases[] = {
        {"the disc's root, the first time", [&] { EXPECT_EQ(StatError(disc.MountPoint()), 0); },
         100ms, 1, 0},
        {"a name looked up for the first time", [&] { EXPECT_EQ(StatError(On("Data")), 0); }, 100ms,
         1, 0},
        {"the same name again", [&] { EXPECT_EQ(StatError(On("Data")), 0); }, 0ms, 0, 0},
        {"a listing",
         [&] {
             // "Data" is known by now, so the one seek is the folder's opening; its entries are
             // read from where that left the head.
             DIR* dir = ::opendir(On("Data").c_str());
             ASSERT_NE(dir, nullptr);
             int names = 0;
             while (::readdir(dir) != nullptr) {
                 ++names;
             }
             ::closedir(dir);
             EXPECT_EQ(names, 5); // with "." and ".."
         },
         100ms, 1, 0},
        {"2 MB read whole", [&] { EXPECT_TRUE(ReadWhole(On("big.bin")) == big); },
         100ms + 100ms + 1s, 2, kBig},
        {"and again", [&] { EXPECT_TRUE(ReadWhole(On("big.bin")) == big); }, 100ms + 1s, 1, kBig},
        {"an open", [&] { ASSERT_GE(fd = ::open(On("big.bin").c_str(), O_RDONLY), 0); }, 100ms, 1,
         0},
        {"a read elsewhere",
         [&] { EXPECT_EQ(::pread(fd, buffer.data(), buffer.size(), 1'000'000), 100'000); },
         100ms + 50ms, 1, 100'000},
        {"a read that continues it",
         [&] { EXPECT_EQ(::pread(fd, buffer.data(), buffer.size(), 1'100'000), 100'000); }, 50ms, 0,
         100'000},
        {"the same bytes once more, from the disc again",
         [&] { EXPECT_EQ(::pread(fd, buffer.data(), buffer.size(), 1'100'000), 100'000); },
         100ms + 50ms, 1, 100'000},
    };
    for (const Case& c : cases) {
        // Only differences are compared, so requests made before a case do not count towards it.
        // Both queries lie outside the measured time.
        const auto before = disc.Counters();
        ASSERT_TRUE(before) << disc.Error();
        const auto took = Elapsed(c.run);
        const auto after = disc.Counters();
        ASSERT_TRUE(after) << disc.Error();
        std::cout << c.what << ": " << std::chrono::duration<double>(took).count() << " s\n";
        EXPECT_GE(took, c.cost) << c.what;
        EXPECT_LT(took, c.cost + kSlack) << c.what;
        EXPECT_EQ(after->seeks - before->seeks, c.seeks) << c.what;
        EXPECT_EQ(after->bytes - before->bytes, c.bytes) << c.what;
    }
    ::close(fd);
}

TEST_F(SlowMediumTest, FailsWithTheErrorAfterTheDelayUntilRecovered) {
    SlowDisc& disc = Mount(kQuick);
    ASSERT_TRUE(disc.Mounted()) << disc.Error();
    // Opened while the disc still works: under Fail the open itself would fail and the read would
    // never be tried.
    const int fd = ::open(On("Data/Soft/one/foto.jpg").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(disc.Fail(EIO, 600ms)) << disc.Error();

    char buffer[64];
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"stat", [&] { return StatError(On("Data/Soft/one/foto.jpg")); }},
        {"read", [&] { return ::pread(fd, buffer, sizeof buffer, 0) < 0 ? errno : 0; }},
    };
    for (const auto& [what, call] : calls) {
        int error = 0;
        // Elapsed takes a function without a result, so the error leaves through the capture. The
        // time must lie between 600 ms and 2 * 600 + 400 = 1600 ms.
        const auto took = Elapsed([&] { error = call(); });
        std::cout << what << " failed after " << std::chrono::duration<double>(took).count()
                  << " s\n";
        EXPECT_EQ(error, EIO) << what;
        EXPECT_GE(took, 600ms) << what;
        // The kernel may look a name up a second time before it gives up.
        EXPECT_LT(took, 2 * 600ms + kSlack) << what;
    }

    ASSERT_TRUE(disc.Recover()) << disc.Error();
    EXPECT_EQ(StatError(On("Data/Soft/one/foto.jpg")), 0);
    // The descriptor from before the failure works again, unlike one from a disc that vanished.
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), static_cast<ssize_t>(sizeof buffer));
    ::close(fd);
}

TEST_F(SlowMediumTest, VanishesAndComesBackAtTheSamePlace) {
    struct Case {
        SlowDisc::Gone how;
        int names;       // what a name on the disc gives while it is gone
        bool stillThere; // whether the mount remains
    };
    // Unmounted leaves a plain folder without the name, hence ENOENT. Dead leaves the mount in
    // place with no server to answer, hence ENOTCONN.
    for (const Case& c : {Case{SlowDisc::Gone::Unmounted, ENOENT, false},
                          Case{SlowDisc::Gone::Dead, ENOTCONN, true}}) {
        const bool dead = c.how == SlowDisc::Gone::Dead;
        SlowDisc& disc = Mount(kQuick);
        ASSERT_TRUE(disc.Mounted()) << disc.Error();
        const fs::path foto = On("Data/Soft/one/foto.jpg");
        // Held open across the disc's going and return, to show what becomes of a file already in
        // use.
        const int before = ::open(foto.c_str(), O_RDONLY);
        ASSERT_GE(before, 0);

        ASSERT_TRUE(disc.Vanish(c.how)) << disc.Error();
        EXPECT_EQ(StatError(foto), c.names) << dead;
        EXPECT_EQ(SlowDisc::MountedAt(disc.MountPoint()), c.stillThere) << dead;
        char buffer[64];
        EXPECT_EQ(::pread(before, buffer, sizeof buffer, 0), -1) << dead;
        EXPECT_EQ(errno, ENOTCONN) << dead;

        ASSERT_TRUE(disc.Back()) << disc.Error();
        EXPECT_TRUE(disc.Mounted());
        // The path was built before the disc went and is used unchanged: the mount has to return
        // to the same place.
        EXPECT_TRUE(Bytes(foto) == Bytes(Source() / "Data/Soft/one/foto.jpg")) << dead;
        // A file opened on the disc that went stays dead.
        EXPECT_EQ(::pread(before, buffer, sizeof buffer, 0), -1) << dead;
        ::close(before);
        // Checks the cleanup of this round before the next Mount; `disc` must not be used after
        // it.
        Unmount();
    }
}

// The requests are told apart by the thread that made them: how a test sees that a program's
// user-interface thread never waits for the disc.
TEST_F(SlowMediumTest, TellsWhichThreadAskedAndHowLongItWaited) {
    SlowDisc& disc = Mount({50ms, 0});
    ASSERT_TRUE(disc.Mounted()) << disc.Error();
    // The kernel's thread id, which is what the server files its counts under.
    const pid_t self = ::gettid();
    const auto before = disc.CallsBy(self);
    ASSERT_TRUE(before) << disc.Error();
    // Holds only as long as mounting and the Mounted() check send the disc no request from this
    // thread.
    EXPECT_EQ(before->calls, 0);
    EXPECT_EQ(before->answering, 0us);

    // Two names looked up for the first time: a seek each.
    EXPECT_EQ(StatError(On("Data/Soft")), 0);
    // The server books a request before its handler returns, so a stat that has been answered is
    // already in these numbers.
    const auto mine = disc.CallsBy(self);
    ASSERT_TRUE(mine) << disc.Error();
    EXPECT_GE(mine->calls, 2);
    EXPECT_GE(mine->answering, 100ms);

    pid_t other = 0;
    std::thread([&] {
        other = ::gettid();
        // DB and Menu.mob are both new to the disc. Known names are shared by all threads, so a
        // name the first thread had looked up would cost this one no seek.
        EXPECT_EQ(StatError(On("DB/Menu.mob")), 0);
    }).join();
    // `other` may be read now that the thread has been joined.
    const auto theirs = disc.CallsBy(other);
    ASSERT_TRUE(theirs) << disc.Error();
    EXPECT_GE(theirs->calls, 2);
    EXPECT_GE(theirs->answering, 100ms);
    // The other thread's requests must not be added to this one's.
    EXPECT_EQ(disc.CallsBy(self)->calls, mine->calls);
}

TEST_F(SlowMediumTest, EndsAtOnceWhileARequestWaits) {
    SlowDisc& disc = Mount(kQuick);
    ASSERT_TRUE(disc.Mounted()) << disc.Error();
    // Built before the disc goes, since On needs it.
    const fs::path foto = On("Data/Soft/one/foto.jpg");
    ASSERT_TRUE(disc.Fail(EIO, 20s)) << disc.Error();
    std::atomic<int> error = -1;
    std::thread caller([&] { error = StatError(foto); });
    const auto deadline = Clock::now() + 5s;
    // Waits until the server has counted a request, so that the unmount meets one under way. If
    // the counters cannot be read they count as zero, and the deadline ends the loop.
    while (disc.Counters().value_or(ReadHead::Counters{}).calls == 0 && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Comes before the join: the caller is held for up to 20 s, and ending the disc is what should
    // release it. The 2 s limit below shows that the delay was not waited out.
    const auto took = Elapsed([&] { Unmount(); });
    caller.join();
    EXPECT_LT(took, 2s);
    // Which error the caller gets is left open; it only must not succeed on a disc that was taken
    // away.
    EXPECT_NE(error, 0);
}

} // namespace
