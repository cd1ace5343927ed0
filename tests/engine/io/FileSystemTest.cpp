/*
 * Checks how an application object finds, opens and parses files, either in mounted archives or
 * below a base directory on disk. Each test gets its own temporary folder, writes plain files or a
 * built archive there, and then goes through the application's calls, comparing contents, log
 * lines and exceptions. The mode decides what a missing file means: archive lookups log and return
 * null, while disk opens log and throw. The later tests deal with input that must be refused, such
 * as devices, pipes and XML sources beyond the size cap, including one that grows after it was
 * opened.
 */
#include "engine/io/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "ArchiveBuilder.h"
#include "IoTestSupport.h"
#include "engine/io/FileInputStream.h"
#include "engine/io/FileOutputStream.h"
#include "engine/io/ReadFailure.h"
#include "engine/io/XmlInputSource.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;

// Collects the rest of the stream in pieces of 64 bytes. A negative count ends the loop just as
// the end of data does, so a failed read shows up as a shorter text.
std::string readAll(engine::InputStream* stream)
{
    std::string out;
    char buffer[64];
    for (int32_t n; (n = stream->read(buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

class FileSystemTest : public testing::Test {
protected:
    // Relative names given to the application resolve inside the temporary folder, which is why
    // tests can mount an archive by its bare name.
    void SetUp() override { app.setBaseDirectory(dir.base()); }

    void writeArchive(const std::string& name, const std::vector<test::HandEntry>& entries)
    {
        test::writeFile(dir.path(name), test::buildArchive(entries).bytes);
    }

    // Declared before the application so that it is destroyed after it, and the files remain while
    // streams or archives may be open.
    test::TempDir dir;
    test::FakeApp app;
};

TEST_F(FileSystemTest, ArchiveLookupsIgnoreSlashKindAndCase)
{
    writeArchive("game.tva", { { "res/levels/one.xml", "<level/>" } });
    ASSERT_TRUE(app.addArchive("game.tva"));
    for (const char* name : { "res/levels/one.xml", "res\\levels\\one.xml", "RES/LEVELS/ONE.XML" }) {
        EXPECT_TRUE(app.fileExists(name)) << name;
        Ref<engine::SeekableInputStream> stream = app.openFile(name);
        ASSERT_TRUE(stream) << name;
        EXPECT_EQ(readAll(stream.get()), "<level/>");
        EXPECT_TRUE(stream->close());
    }
    EXPECT_TRUE(app.logLines.empty());
}

TEST_F(FileSystemTest, FirstMountedArchiveShadowsLaterOnes)
{
    writeArchive("first.tva", { { "a.txt", "first" } });
    // A.TXT names the same file as a.txt because case is ignored, so the first archive must win
    // even with a different spelling.
    writeArchive("second.tva", { { "A.TXT", "second" }, { "b.txt", "only second" } });
    ASSERT_TRUE(app.addArchive("first.tva"));
    ASSERT_TRUE(app.addArchive("second.tva"));
    Ref<engine::SeekableInputStream> a = app.openFile("a.txt");
    EXPECT_EQ(readAll(a.get()), "first");
    Ref<engine::SeekableInputStream> b = app.openFile("b.txt");
    EXPECT_EQ(readAll(b.get()), "only second");
}

TEST_F(FileSystemTest, NothingMountedLogsAndGivesNull)
{
    // The file exists on disk, but disk mode is off, so it must not be found. The log gives the
    // name with its backslash already turned into a slash.
    test::writeFile(dir.path("loose.txt"), "on disk");
    EXPECT_FALSE(app.fileExists("loose.txt"));
    EXPECT_EQ(app.openFile("res\\loose.txt"), nullptr);
    EXPECT_EQ(app.openXmlSource("x.xml"), nullptr);
    EXPECT_EQ(app.takeLog(),
        (std::vector<std::string> {
            "Unable to find file in archive: res/loose.txt\n", "Unable to find file in archive: x.xml\n" }));
}

TEST_F(FileSystemTest, UnreadableArchiveIsNotMounted)
{
    // Both a malformed and an absent archive are reported by the return value, not by an
    // exception.
    test::writeFile(dir.path("bad.tva"), "not an archive");
    EXPECT_FALSE(app.addArchive("bad.tva"));
    EXPECT_FALSE(app.addArchive("missing.tva"));
    EXPECT_FALSE(app.fileExists("anything"));
}

TEST_F(FileSystemTest, DiskModeOpensBelowTheBaseDirectory)
{
    test::writeFile(dir.path("res/Themes/Forest.xml"), "<theme/>");
    app.setUseDiskFiles(true);
    // Case is ignored for folders as well as for the file name, even where the disk's own names
    // are case-sensitive.
    for (const char* name : { "res/Themes/Forest.xml", "res\\Themes\\Forest.xml", "res/themes/forest.XML",
             "RES\\THEMES\\FOREST.XML" }) {
        EXPECT_TRUE(app.fileExists(name)) << name;
        Ref<engine::SeekableInputStream> stream = app.openFile(name);
        ASSERT_TRUE(stream) << name;
        EXPECT_EQ(readAll(stream.get()), "<theme/>");
    }
    // A folder counts as existing here, although opening one as a file is refused.
    EXPECT_TRUE(app.diskFileExists("res/THEMES"));
    EXPECT_FALSE(app.fileExists("res/Themes/Desert.xml"));
}

// The engine's line names the full path; the exception says nothing, and whoever catches it names the file.
TEST_F(FileSystemTest, MissingDiskFileLogsItsPathAndThrowsAnExceptionWithoutAMessage)
{
    app.setUseDiskFiles(true);
    try {
        app.openFile("res/none.xml");
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_EQ(e.message(), "");
        EXPECT_EQ(engine::readFailureText(e), "cannot be opened");
    }
    EXPECT_EQ(
        app.takeLog(), std::vector<std::string> { "Failed to open file: " + dir.base() + "res/none.xml\n" });
}

TEST_F(FileSystemTest, AbsolutePathsIgnoreTheBaseDirectory)
{
    test::writeFile(dir.path("abs.txt"), "absolute");
    // A base that does not exist makes the open fail if it is ever joined to the absolute path.
    app.setBaseDirectory("/nonexistent/");
    Ref<engine::SeekableInputStream> stream = app.openDiskFile(dir.path("abs.txt"));
    EXPECT_EQ(readAll(stream.get()), "absolute");
    EXPECT_TRUE(app.diskFileExists(dir.path("abs.txt")));
}

TEST_F(FileSystemTest, FileInputStreamSeeksAndClosesOnce)
{
    test::writeFile(dir.path("f.bin"), "0123456789");
    Ref<engine::SeekableInputStream> stream = app.openDiskFile("f.bin");
    // The second argument selects the origin: 2 is the end, 0 the start and 1 the current
    // position. Thus 10 - 3 gives 7, and later 2 + 1 gives 3.
    EXPECT_TRUE(stream->seek(-3, 2));
    EXPECT_EQ(stream->tell(), 7);
    EXPECT_EQ(readAll(stream.get()), "789");
    // Seeking must still work after the stream has been read to its end.
    EXPECT_TRUE(stream->seek(2, 0));
    EXPECT_TRUE(stream->seek(1, 1));
    EXPECT_EQ(stream->tell(), 3);
    EXPECT_TRUE(stream->close());
    EXPECT_FALSE(stream->close());
}

TEST_F(FileSystemTest, FileOutputStreamWritesLineFeedsAsCrLf)
{
    const std::string path = dir.path("out.txt");
    Ref<engine::FileOutputStream> out = new engine::FileOutputStream(path);
    // The result counts the caller's bytes, not those on disk: three bytes are reported here
    // although four are written.
    EXPECT_EQ(out->write("a\nb", 3), 3);
    EXPECT_EQ(out->write("\n\n", 2), 2);
    EXPECT_EQ(out->close(), 0);
    // A second close reports success again, unlike that of the input stream.
    EXPECT_EQ(out->close(), 0);
    EXPECT_EQ(test::readFile(path), "a\r\nb\r\n\r\n");
}

// Counts the parser's events.
class Counter : public engine::XmlDefaultHandler {
public:
    // Only the document's start and each element's start are counted, so <a><b/></a> gives 3. End
    // tags and text do not change the count.
    void startDocument() override { ++events; }
    void startElement(const std::string&, const engine::AttributeSet&) override { ++events; }
    int events = 0;
};

TEST_F(FileSystemTest, ParseXmlFileInArchiveMode)
{
    test::BuiltArchive archive
        = test::buildArchive({ { "good.xml", "<a><b/></a>" }, { "bad.xml", "<a><b/></a>   " } });
    // Flips a single bit before the archive is written. Mounting and good.xml are unaffected, but
    // reading bad.xml fails.
    archive.bytes[12 + 11 + 12] ^= 1;
    test::writeFile(dir.path("game.tva"), archive.bytes);
    ASSERT_TRUE(app.addArchive("game.tva"));

    Counter good;
    app.parseXmlFile("good.xml", &good);
    EXPECT_EQ(good.events, 3);

    Counter missing;
    // An entry that is not in the archive ends the call quietly: a log line, no events and no
    // exception.
    app.parseXmlFile("missing.xml", &missing);
    EXPECT_EQ(missing.events, 0);
    EXPECT_EQ(app.takeLog(), std::vector<std::string> { "Unable to find file in archive: missing.xml\n" });

    Counter bad;
    try {
        app.parseXmlFile("bad.xml", &bad);
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Archive");
    }
    // The events were delivered before the damage was noticed, so a handler may have seen the
    // whole document when the exception arrives.
    EXPECT_EQ(bad.events, 3);
    EXPECT_TRUE(app.logLines.empty());
}

TEST_F(FileSystemTest, ParseXmlFileInDiskMode)
{
    test::writeFile(dir.path("res/doc.xml"), "<a>\r\n<b/>\r\n</a>");
    app.setUseDiskFiles(true);
    Counter counter;
    app.parseXmlFile("res/doc.xml", &counter);
    EXPECT_EQ(counter.events, 3);
    Counter disk;
    // The disk variant reads from disk whatever the mode is, and it ignores case in the name too.
    app.setUseDiskFiles(false);
    app.parseDiskXmlFile("res/DOC.xml", &disk);
    EXPECT_EQ(disk.events, 3);
    EXPECT_THROW(app.parseDiskXmlFile("res/none.xml", &disk), engine::Exception);
    // The attribute value lacks quotes, so this error comes from the parser and must pass through
    // unchanged, tab included.
    test::writeFile(dir.path("broken.xml"), "<a x=1>");
    try {
        app.parseDiskXmlFile("broken.xml", &disk);
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Error in attribute\tprocessing");
    }
}

// Paths that are no regular file: a device that never ends, a pipe nobody writes, a folder. Opening them
// refuses at once instead of reading or waiting forever.
class NotARegularFile : public FileSystemTest, public testing::WithParamInterface<const char*> { };

TEST_P(NotARegularFile, IsRefusedAtOnce)
{
    // Pipe and folder are keywords for which the path is created below; any other parameter is
    // used as the path itself.
    std::string path = GetParam();
    if (path == "pipe") {
        path = dir.path("pipe");
        // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang
        // the test.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (path == "folder") {
        path = dir.path("folder");
        std::filesystem::create_directories(path);
    }
    app.setUseDiskFiles(true);
    EXPECT_THROW(app.openFile(path), engine::Exception);
    Counter counter;
    EXPECT_THROW(app.parseXmlFile(path, &counter), engine::Exception);
    EXPECT_EQ(counter.events, 0);
    EXPECT_TRUE(app.logContains("Not a regular file: " + path + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile, testing::Values("/dev/zero", "pipe", "folder"),
    [](const testing::TestParamInfo<const char*>& info) {
        // Test names may not contain slashes, so the device path gets a word of its own.
        return std::string(info.param[0] == '/' ? "device" : info.param);
    });

TEST_F(FileSystemTest, XmlSourcesLargerThanTheCapAreRefusedBeforeParsing)
{
    const size_t cap = engine::FileSystem::kMaxXmlSourceSize;
    // The tags take 3 + 4 = 7 characters, which makes the document exactly as long as the cap.
    // That size must still parse, giving the document's start and one element.
    std::string big = "<a>" + std::string(cap - 7, ' ') + "</a>";
    ASSERT_EQ(big.size(), cap);
    test::writeFile(dir.path("res/cap.xml"), big);
    app.setUseDiskFiles(true);
    Counter counter;
    app.parseXmlFile("res/cap.xml", &counter);
    EXPECT_EQ(counter.events, 2);
    // One more blank after the end tag keeps the XML valid, so only the size can be the reason for
    // the refusal.
    test::writeFile(dir.path("res/big.xml"), big + " ");
    Counter refused;
    EXPECT_THROW(app.parseXmlFile("res/big.xml", &refused), engine::Exception);
    EXPECT_EQ(refused.events, 0);
    EXPECT_TRUE(app.logContains("XML file too large: res/big.xml"));
    // The cap must hold for the disk variant as well, not only for the call that follows the mode.
    app.setUseDiskFiles(false);
    EXPECT_THROW(app.parseDiskXmlFile("res/big.xml", &refused), engine::Exception);
    EXPECT_EQ(refused.events, 0);
}

// A sparse file costs a few blocks on disk; past 2 GiB its size no longer fits 32 bits, and past 4 GiB its
// low 32 bits would pass the cap.
class HugeXmlFile : public FileSystemTest, public testing::WithParamInterface<int64_t> { };

TEST_P(HugeXmlFile, IsRefusedByItsWholeSize)
{
    const int64_t size = GetParam();
    const std::string path = dir.path("res/huge.xml");
    test::writeFile(path, "<a/>");
    // Lengthens the file without writing its contents, so the test needs neither the time nor the
    // space for gigabytes.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    app.setUseDiskFiles(true);
    Counter refused;
    EXPECT_THROW(app.parseXmlFile("res/huge.xml", &refused), engine::Exception);
    EXPECT_EQ(refused.events, 0);
    EXPECT_TRUE(app.logContains("XML file too large: res/huge.xml (" + std::to_string(size) + " bytes"));
}

// 2^31 is one more than a signed 32-bit value can hold. The last size, cut to its low 32 bits,
// would be 200 and look like a small file.
INSTANTIATE_TEST_SUITE_P(Sizes, HugeXmlFile,
    testing::Values(int64_t(1) << 31, int64_t(3) << 30, (int64_t(4) << 30) + 200),
    [](const testing::TestParamInfo<int64_t>& info) { return std::to_string(info.param); });

// The two ways the parser takes bytes from its source.
enum class SourceRead { Blocks, Calls };

class GrowingXmlFile : public FileSystemTest, public testing::WithParamInterface<SourceRead> { };

// A file appended to after its size was checked (a level the editor opens while it is written) is read to
// the cap and no farther, then refused as a file measured too large is.
TEST_P(GrowingXmlFile, IsReadOnlyToTheCapAndRefused)
{
    const int64_t cap = engine::FileSystem::kMaxXmlSourceSize;
    const int64_t grown = cap + (int64_t(1) << 20);
    const std::string path = dir.path("res/growing.xml");
    test::writeFile(path, "<a>");
    // Exactly the cap, so the check made on opening passes.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(cap));
    app.setUseDiskFiles(true);
    Ref<engine::XmlInputSource> source = app.openXmlSource("res/growing.xml");
    ASSERT_TRUE(source);
    // Grows by 1 MiB after the source is open, so only a check during reading can notice it.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(grown));
    int64_t delivered = 0;
    std::string refusal;
    std::vector<char> buffer(65536);
    try {
        // The count starts at 1 merely to enter the loop. The bound on delivered ends it should a
        // source keep supplying bytes beyond the grown file.
        for (int32_t count = 1; count > 0 && delivered <= grown; delivered += count) {
            if (GetParam() == SourceRead::Blocks) {
                source->buffered(count);
                source->consume(count);
            } else {
                count = source->read(buffer.data(), static_cast<int32_t>(buffer.size()));
            }
        }
    } catch (const engine::Exception& e) {
        refusal = e.what();
    }
    // If nothing is thrown, the text stays empty and this fails.
    EXPECT_EQ(refusal, "XML file too large: res/growing.xml");
    // A read that throws skips the addition, so the sum holds only bytes that were really handed
    // out.
    EXPECT_LE(delivered, cap);
    // The logged size is the grown one, not the size seen on opening, so it must be measured again
    // when the source is refused.
    EXPECT_TRUE(app.logContains("XML file too large: res/growing.xml (" + std::to_string(grown)
        + " bytes, at most " + std::to_string(cap) + ")\n"));
}

INSTANTIATE_TEST_SUITE_P(Ways, GrowingXmlFile, testing::Values(SourceRead::Blocks, SourceRead::Calls),
    [](const testing::TestParamInfo<SourceRead>& info) {
        return std::string(info.param == SourceRead::Blocks ? "Blocks" : "Calls");
    });

} // namespace
