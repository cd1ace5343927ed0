// The service's log on a full file system: the lines that could not be written are counted, and the count
// is written once there is room again. It needs root, for a small file system of its own mounted in a
// private mount namespace of one thread; it skips itself otherwise.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ScoreServiceSupport.h"

namespace {

off_t sizeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Fills the file system with one file; false when nothing could be written.
bool fill(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<char> block(4096, 'f');
    bool wrote = false;
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0)
        wrote = true;
    // The last partial page as well.
    while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    return wrote;
}

TEST(ServiceLog, LinesLostOnAFullDiskAreCountedOnceWritingWorksAgain)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a file system of its own";
    test::TempFolder folder;
    const std::string small = folder.file("small");
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    const std::string path = small + "/service.log";
    std::string skipped;
    std::string log;
    int lost = 0;
    std::thread([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
            skipped = std::string("cannot mount a file system of its own here: ") + std::strerror(errno);
            return;
        }
        {
            scoreserver::ServiceLog serviceLog;
            std::string error;
            if (!serviceLog.open(path, error)) {
                skipped = error;
                return;
            }
            serviceLog.line("before the disk filled");
            if (!fill(small + "/filler")) {
                skipped = "the filler could not be written";
                return;
            }
            // Lines go on into the page the log already holds; from the first that does not fit, four more.
            for (int i = 0; i < 4000 && lost < 5; ++i) {
                const std::string text = "line " + std::to_string(i);
                const off_t before = sizeOf(path);
                serviceLog.line(text);
                if (lost > 0 || sizeOf(path) - before < off_t(text.size() + 26))
                    ++lost;
            }
            ::unlink((small + "/filler").c_str());
            serviceLog.line("after the disk had room again");
        }
        log = test::readFile(path);
        ::umount2(small.c_str(), MNT_DETACH);
    }).join();
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
    ASSERT_EQ(lost, 5) << "the disk never filled";
    // Each line starts with its 24-character UTC time and a blank.
    EXPECT_EQ(log.find("before the disk filled"), 25u);
    const size_t at = log.find("could not write 5 log lines: No space left on device\n");
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 400 ? log.size() - 400 : 0);
    ASSERT_GE(at, 26u);
    EXPECT_EQ(log[at - 26], '\n') << "the count does not start a line of its own";
    EXPECT_EQ(log.substr(at - 2, 2), "Z ");
    EXPECT_NE(log.find(" after the disk had room again\n", at), std::string::npos);
}

} // namespace
