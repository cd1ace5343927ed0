/*
 * Checks the archive reader against archives built byte by byte, and the tvapack tool against the
 * same bytes. Many tests build an archive, damage a few bytes, mount it from memory and compare
 * the exception's text. Damage to the header or the table of contents has to fail while mounting;
 * damage to an entry's data is found later, when its stream is closed or destroyed. The others
 * cover seeking, streams that share an archive, names differing in case, and archive files that
 * shrink, are closed or do not exist.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "IoTestSupport.h"
#include "engine/io/ArchiveInputStream.h"
#include "engine/io/ArchiveLoader.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;

// The sizes fix the offsets used below: 18 bytes of data start at 12, right after the header, 5
// more at 30, and the table at 35. The second entry contains a zero byte and 0xFF, hence the
// explicit length; handling it as a C string would cut it short.
const std::vector<test::HandEntry> kTwoFiles = {
    { "res/Themes/a.xml", "<theme name=\"a\"/>\n" },
    { "res/levels/b.txt", std::string("xyz\0\xff", 5) },
};

// Gives the exception's text, or a marker that matches no expected message, so a call that does
// not throw is reported as a plain difference. Other exception types pass through to gtest.
std::string message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

Ref<engine::ArchiveLoader> mount(const std::string& bytes)
{
    Ref<engine::ArchiveLoader> loader = new engine::ArchiveLoader;
    loader->openStream(new engine::MemoryInputStream(bytes));
    return loader;
}

std::string mountMessage(const std::string& bytes)
{
    return message([&] { mount(bytes); });
}

// The buffer is smaller than the 18-byte entry, which takes 7 + 7 + 4 bytes when reads are full,
// so reading across several calls is covered too. The loop ends on 0 or a negative count.
std::string readAll(engine::SeekableInputStream* stream)
{
    std::string out;
    char buffer[7];
    for (int32_t n; (n = stream->read(buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

class ArchiveTest : public testing::Test {
protected:
    // New for each test, so logLines starts empty. It outlives the streams local to a test body,
    // whose destructors may log.
    test::FakeApp app;
};

TEST_F(ArchiveTest, ReadsAHandBuiltArchive)
{
    Ref<engine::ArchiveLoader> loader = mount(test::buildArchive(kTwoFiles).bytes);
    for (const test::HandEntry& entry : kTwoFiles) {
        ASSERT_TRUE(loader->contains(entry.name));
        Ref<engine::SeekableInputStream> stream = loader->getInputStream(entry.name);
        EXPECT_EQ(readAll(stream.get()), entry.data);
        EXPECT_TRUE(stream->close());
    }
    ASSERT_EQ(loader->toc()->entries().size(), 2u);
    EXPECT_EQ(loader->toc()->entries()[0]->name, "res/Themes/a.xml");
    EXPECT_TRUE(loader->contains("RES/THEMES/A.XML"));
    EXPECT_FALSE(loader->contains("res/Themes/c.xml"));
    EXPECT_EQ(message([&] { loader->getInputStream("missing"); }),
        "ArchiveLoader::getInputStream - no stream found\n");
}

TEST_F(ArchiveTest, PackerWritesTheSameBytes)
{
    // Linux gives the running program's path through /proc/self/exe, so the tool is found beside
    // the test whatever the working directory is.
    const std::filesystem::path packer
        = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tvapack";
    ASSERT_TRUE(std::filesystem::exists(packer)) << "build the tvapack target";
    test::TempDir dir;
    for (const test::HandEntry& entry : kTwoFiles)
        test::writeFile(dir.path("tree/" + entry.name), entry.data);
    const std::string out = dir.path("out.tva");
    const std::string command = packer.string() + " " + dir.path("tree") + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Equal bytes also fix the packer's names and order: paths are relative to the packed
    // directory, and res/Themes comes before res/levels, as capitals do in ASCII.
    EXPECT_EQ(test::readFile(out), test::buildArchive(kTwoFiles).bytes);

    const std::string list = packer.string() + " --list " + out + " > " + dir.path("list");
    ASSERT_EQ(std::system(list.c_str()), 0);
    EXPECT_EQ(test::readFile(dir.path("list")),
        "        18         12 res/Themes/a.xml\n         5         30 res/levels/b.txt\n");

    const std::string verify = packer.string() + " --verify " + out + " > " + dir.path("log") + " 2>&1";
    EXPECT_EQ(std::system(verify.c_str()), 0);
    std::string corrupt = test::readFile(out);
    // Byte 12 is the first data byte of the first entry. The table stays intact, so the failure is
    // reported against that entry's name.
    corrupt[12] ^= 1;
    test::writeFile(out, corrupt);
    EXPECT_NE(std::system(verify.c_str()), 0);
    EXPECT_NE(test::readFile(dir.path("log")).find("res/Themes/a.xml: Invalid Archive"), std::string::npos);
}

TEST_F(ArchiveTest, PackerRefusesNamesTheFormatCannotHold)
{
    const std::filesystem::path packer
        = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tvapack";
    ASSERT_TRUE(std::filesystem::exists(packer));
    struct Tree {
        const char* what;
        std::vector<std::string> names;
        const char* complaint;
    };
    // The long name has 4 + 200 + 1 + 55 = 260 bytes, one too many. It is split in two because
    // common Linux file systems allow 255 bytes per component. The case twins need a file system
    // that keeps both spellings apart.
    const Tree trees[] = {
        { "case twins", { "res/A.xml", "res/a.xml" }, "differ only in case" },
        { "long name", { "res/" + std::string(200, 'n') + "/" + std::string(55, 'm') }, "too long" },
        { "empty tree", {}, "no files" },
    };
    for (const Tree& tree : trees) {
        test::TempDir dir;
        // The empty tree writes no file, so its directory has to be made here.
        std::filesystem::create_directories(dir.path("tree"));
        for (const std::string& name : tree.names)
            test::writeFile(dir.path("tree/" + name), "x");
        const std::string command = packer.string() + " " + dir.path("tree") + " " + dir.path("out.tva")
            + " > " + dir.path("log") + " 2>&1";
        EXPECT_NE(std::system(command.c_str()), 0) << tree.what;
        EXPECT_NE(test::readFile(dir.path("log")).find(tree.complaint), std::string::npos) << tree.what;
        EXPECT_FALSE(std::filesystem::exists(dir.path("out.tva"))) << tree.what;
    }
    test::TempDir dir;
    test::writeFile(dir.path("tree/res/" + std::string(200, 'n') + "/" + std::string(54, 'm')), "x");
    const std::string command = packer.string() + " " + dir.path("tree") + " " + dir.path("out.tva");
    EXPECT_EQ(std::system(command.c_str()), 0) << "a name of 259 bytes fits";
}

struct Corruption {
    const char* what;
    std::function<void(test::BuiltArchive&)> change;
    std::string mountError;
};

const std::string kUnableToReadToc = "ArchiveLoader::readToc - unable to read TOC\n";

TEST_F(ArchiveTest, CorruptionTable)
{
    // Counted from countOffset, the count takes 4 bytes; the first record then has its offset at
    // 4, size at 8, digest at 12, name length at 28 and name from 30. Cases that reseal the table
    // get past the digest and test the field itself. The two flipped bytes stay unsealed and test
    // the digest.
    const Corruption corruptions[] = {
        { "bad magic", [](test::BuiltArchive& a) { a.bytes[0] = 'G'; },
            "ArchiveLoader::openReader: invalid magic number\n" },
        { "major version 2", [](test::BuiltArchive& a) { a.bytes[4] = 2; },
            "ArchiveLoader::openReader: invalid version number" },
        { "minor version 1", [](test::BuiltArchive& a) { a.bytes[6] = 1; },
            "ArchiveLoader::openReader: invalid version number" },
        { "toc byte flipped", [](test::BuiltArchive& a) { a.bytes[a.countOffset + 30] ^= 1; },
            kUnableToReadToc },
        { "toc digest flipped", [](test::BuiltArchive& a) { a.bytes[a.countOffset - 1] ^= 1; },
            kUnableToReadToc },
        { "toc version", [](test::BuiltArchive& a) { a.bytes[a.tocOffset] = 2; }, kUnableToReadToc },
        { "count 0",
            [](test::BuiltArchive& a) {
                a.bytes.replace(a.countOffset, 4, std::string(4, '\0'));
                test::resealToc(a);
            },
            kUnableToReadToc },
        { "huge count",
            [](test::BuiltArchive& a) {
                a.bytes.replace(a.countOffset, 4, std::string(4, '\xff'));
                test::resealToc(a);
            },
            kUnableToReadToc },
        { "name length 0",
            [](test::BuiltArchive& a) {
                // The stored length includes the terminating zero, so even an empty name would
                // have 1.
                a.bytes.replace(a.countOffset + 4 + 24, 2, std::string(2, '\0'));
                test::resealToc(a);
            },
            kUnableToReadToc },
        { "name length 300",
            [](test::BuiltArchive& a) {
                // Little-endian 0x012C is 300, more than the 60 bytes left in the table after this
                // field.
                a.bytes.replace(a.countOffset + 4 + 24, 2, std::string("\x2c\x01", 2));
                test::resealToc(a);
            },
            kUnableToReadToc },
        { "size beyond the file",
            [](test::BuiltArchive& a) {
                // 0x7FFFFFFF is the largest signed 32-bit value, so adding the entry's offset of
                // 12 would overflow an int32_t.
                a.bytes.replace(a.countOffset + 4 + 4, 4, std::string("\xff\xff\xff\x7f", 4));
                test::resealToc(a);
            },
            kUnableToReadToc },
        { "offset beyond the file",
            [](test::BuiltArchive& a) {
                // 0xFFFFFFF0 plus the size 18 wraps to 2 in 32 bits, so a range check on the
                // wrapped sum would accept this entry.
                a.bytes.replace(a.countOffset + 4, 4, std::string("\xf0\xff\xff\xff", 4));
                test::resealToc(a);
            },
            kUnableToReadToc },
        { "toc offset inside the header", [](test::BuiltArchive& a) { a.bytes[8] = 4; }, kUnableToReadToc },
        { "toc offset beyond the file", [](test::BuiltArchive& a) { a.bytes[11] = 0x70; }, kUnableToReadToc },
    };
    for (const Corruption& c : corruptions) {
        test::BuiltArchive archive = test::buildArchive(kTwoFiles);
        c.change(archive);
        EXPECT_EQ(mountMessage(archive.bytes), c.mountError) << c.what;
    }
}

TEST_F(ArchiveTest, TableMessagesBeforeTheLoaderReplacesThem)
{
    struct Case {
        const char* what;
        std::function<void(test::BuiltArchive&)> change;
        const char* error;
    };
    const Case cases[] = {
        { "count 0",
            [](test::BuiltArchive& a) {
                a.bytes.replace(a.countOffset, 4, std::string(4, '\0'));
                test::resealToc(a);
            },
            "No entries in TOC" },
        { "digest", [](test::BuiltArchive& a) { a.bytes[a.countOffset + 30] ^= 1; },
            "Archive TOC - validation failed\n" },
        { "version", [](test::BuiltArchive& a) { a.bytes[a.tocOffset + 2] = 1; },
            "ArchiveToc::readTocHeader - bad version number\n" },
    };
    for (const Case& c : cases) {
        test::BuiltArchive archive = test::buildArchive(kTwoFiles);
        c.change(archive);
        Ref<engine::MemoryInputStream> stream = new engine::MemoryInputStream(archive.bytes);
        // The table is read from the stream's current position, so the stream must first stand
        // where the header would point.
        stream->seek(static_cast<int32_t>(archive.tocOffset), 0);
        Ref<engine::ArchiveToc> toc = new engine::ArchiveToc;
        EXPECT_EQ(
            message([&] { toc->read(stream.get(), static_cast<uint32_t>(archive.bytes.size())); }), c.error)
            << c.what;
    }
}

TEST_F(ArchiveTest, EveryTruncationFailsToMount)
{
    const test::BuiltArchive archive = test::buildArchive(kTwoFiles);
    // Stops one short of the full 145 bytes, which would mount. Up to 3 bytes the magic number is
    // incomplete, from 4 to 7 the version, and from 8 on the table's offset or something after it.
    for (size_t length = 0; length < archive.bytes.size(); ++length) {
        std::string expected = kUnableToReadToc;
        if (length < 4)
            expected = "ArchiveLoader::openReader: invalid magic number\n";
        else if (length < 8)
            expected = "ArchiveLoader::openReader: invalid version number";
        EXPECT_EQ(mountMessage(archive.bytes.substr(0, length)), expected) << length << " bytes";
    }
}

TEST_F(ArchiveTest, FlippedDataByteFailsCloseOnce)
{
    test::BuiltArchive archive = test::buildArchive(kTwoFiles);
    // Byte 14 is the 'h' of the first tag. Mounting still succeeds, because entry data is not
    // checked until its stream ends.
    archive.bytes[14] ^= 0x20;
    Ref<engine::ArchiveLoader> loader = mount(archive.bytes);
    Ref<engine::SeekableInputStream> stream = loader->getInputStream("res/Themes/a.xml");
    readAll(stream.get());
    EXPECT_EQ(message([&] { stream->close(); }), "Invalid Archive");
    // The failure is reported once: a second close returns true, and destroying the closed stream
    // logs nothing.
    EXPECT_TRUE(stream->close());
    stream.reset();
    EXPECT_TRUE(app.logLines.empty());
}

TEST_F(ArchiveTest, CloseReadsTheRestBeforeComparing)
{
    test::BuiltArchive archive = test::buildArchive(kTwoFiles);
    // Byte 15 of the entry lies beyond the 8 bytes read below, so close() can find the damage only
    // by reading the other 10 itself.
    archive.bytes[12 + 15] ^= 0x20;
    Ref<engine::ArchiveLoader> loader = mount(archive.bytes);
    Ref<engine::SeekableInputStream> stream = loader->getInputStream("res/Themes/a.xml");
    char half[8];
    EXPECT_EQ(stream->read(half, 8), 8);
    EXPECT_EQ(message([&] { stream->close(); }), "Invalid Archive");

    // The loader's Ref is a temporary that ends with this statement, so the stream has to keep
    // alive what it reads from.
    Ref<engine::SeekableInputStream> good
        = mount(test::buildArchive(kTwoFiles).bytes)->getInputStream("res/Themes/a.xml");
    EXPECT_EQ(good->read(half, 8), 8);
    EXPECT_TRUE(good->close());
}

TEST_F(ArchiveTest, DestructorOnlyLogsAFailedCheck)
{
    test::BuiltArchive archive = test::buildArchive(kTwoFiles);
    archive.bytes[12] ^= 1;
    Ref<engine::ArchiveLoader> loader = mount(archive.bytes);
    {
        // Neither read nor closed, so the check falls to the destructor. An exception leaving a
        // destructor would normally end the program, so the failure goes to the app's log.
        Ref<engine::SeekableInputStream> stream = loader->getInputStream("res/Themes/a.xml");
    }
    ASSERT_EQ(app.logLines.size(), 1u);
    EXPECT_NE(app.logLines[0].find("Invalid Archive"), std::string::npos);
}

TEST_F(ArchiveTest, SeekingTurnsVerificationOff)
{
    test::BuiltArchive archive = test::buildArchive(kTwoFiles);
    archive.bytes[12] ^= 1;
    Ref<engine::ArchiveLoader> loader = mount(archive.bytes);
    Ref<engine::SeekableInputStream> stream = loader->getInputStream("res/Themes/a.xml");
    // Even a seek to the current position counts. A running digest needs the bytes once and in
    // order, which a seek may break, so the damaged entry now closes without complaint.
    EXPECT_TRUE(stream->seek(0, 0));
    readAll(stream.get());
    EXPECT_TRUE(stream->close());
}

TEST_F(ArchiveTest, SeekAndTell)
{
    Ref<engine::ArchiveLoader> loader = mount(test::buildArchive(kTwoFiles).bytes);
    Ref<engine::SeekableInputStream> stream = loader->getInputStream("res/levels/b.txt");
    char c = 0;
    EXPECT_EQ(stream->read(&c, 1), 1);
    EXPECT_EQ(stream->tell(), 1);
    // The origins are 0 for the start, 1 for the current position and 2 for the end. Both of these
    // seeks aim at -1; they are refused and the position stays at 1.
    EXPECT_FALSE(stream->seek(-1, 0));
    EXPECT_FALSE(stream->seek(-2, 1));
    EXPECT_EQ(stream->tell(), 1);
    EXPECT_TRUE(stream->seek(-1, 2));
    EXPECT_EQ(stream->read(&c, 1), 1);
    EXPECT_EQ(c, '\xff');
    EXPECT_TRUE(stream->seek(0, 2));
    EXPECT_EQ(stream->read(&c, 1), 0);
    // Going past the end is allowed: 5 + 100 = 105, where a read gives 0 bytes, and a later seek
    // back works as before.
    EXPECT_TRUE(stream->seek(100, 2));
    EXPECT_EQ(stream->tell(), 105);
    EXPECT_EQ(stream->read(&c, 1), 0);
    EXPECT_TRUE(stream->seek(1, 0));
    EXPECT_EQ(readAll(stream.get()), std::string("yz\0\xff", 4));
    EXPECT_TRUE(stream->close());
    EXPECT_EQ(message([&] { stream->read(&c, 1); }), "Attempt to read from closed stream\n");
}

TEST_F(ArchiveTest, InterleavedEntryReads)
{
    Ref<engine::ArchiveLoader> loader = mount(test::buildArchive(kTwoFiles).bytes);
    Ref<engine::SeekableInputStream> a = loader->getInputStream("res/Themes/a.xml");
    Ref<engine::SeekableInputStream> b = loader->getInputStream("res/levels/b.txt");
    std::string left, right;
    char c;
    // 30 rounds outlast both entries, so the shorter one is read at its end while the other goes
    // on. Each stream must keep its own place in the shared archive.
    for (int i = 0; i < 30; ++i) {
        if (a->read(&c, 1) == 1)
            left += c;
        if (b->read(&c, 1) == 1)
            right += c;
    }
    EXPECT_EQ(left, kTwoFiles[0].data);
    EXPECT_EQ(right, kTwoFiles[1].data);
    EXPECT_TRUE(a->close());
    EXPECT_TRUE(b->close());
}

TEST_F(ArchiveTest, NamesDifferingOnlyInCaseKeepTheFirst)
{
    Ref<engine::ArchiveLoader> loader
        = mount(test::buildArchive({ { "Data/One.txt", "first" }, { "data/one.TXT", "second" } }).bytes);
    // The later record is dropped from the table, so both spellings, and a third, lead to the
    // first entry's data.
    EXPECT_EQ(loader->toc()->entries().size(), 1u);
    for (const char* name : { "Data/One.txt", "data/one.TXT", "DATA/ONE.TXT" }) {
        Ref<engine::SeekableInputStream> stream = loader->getInputStream(name);
        EXPECT_EQ(readAll(stream.get()), "first") << name;
        EXPECT_TRUE(stream->close());
    }
}

TEST_F(ArchiveTest, FileShrinkingAfterMountFailsCloseWithoutLooping)
{
    test::TempDir dir;
    const std::string path = dir.path("game.tva");
    test::writeFile(path, test::buildArchive({ { "big.bin", std::string(5000, 'q') } }).bytes);
    Ref<engine::ArchiveLoader> loader = new engine::ArchiveLoader;
    loader->openReader(path);
    // The table was read while the file was whole. Now 100 - 12 = 88 of the 5000 data bytes
    // remain, and close() has to give up at the early end of the file instead of trying for the
    // rest forever.
    std::filesystem::resize_file(path, 100);
    Ref<engine::SeekableInputStream> stream = loader->getInputStream("big.bin");
    EXPECT_EQ(message([&] { stream->close(); }), "Invalid Archive");
}

TEST_F(ArchiveTest, ClosedArchiveRefusesReads)
{
    Ref<engine::ArchiveLoader> loader = mount(test::buildArchive(kTwoFiles).bytes);
    Ref<engine::SeekableInputStream> stream = loader->getInputStream("res/levels/b.txt");
    // The stream stays open while the archive beneath it closes, so its next read throws instead
    // of reporting an ordinary end of data.
    loader->closeArchive();
    char c;
    EXPECT_EQ(
        message([&] { stream->read(&c, 1); }), "ArchiveLoader::Read - attempted read from closed archive\n");
    EXPECT_EQ(message([&] { loader->readToc(); }), "ArchiveLoader::readToc - file not open\n");
}

TEST_F(ArchiveTest, MissingArchiveFile)
{
    Ref<engine::ArchiveLoader> loader = new engine::ArchiveLoader;
    EXPECT_EQ(message([&] { loader->openReader("no/such/archive.tva"); }),
        "ArchiveLoader::openArchive: unable to open file 'no/such/archive.tva' \n");
}

} // namespace
