/*
 * Fills string tables from small XML files or by direct calls and compares what getString answers.
 * The tests that load write their file into the fixture's temporary folder first. Together they
 * pin three rules: the first text filed under a name stays, a lookup that finds nothing returns a
 * fixed marker text instead of failing, and load empties the table before it reads.
 */
#include "game/world/StringTable.h"

#include <gtest/gtest.h>

#include "WorldFiles.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"

namespace {

using engine::Ref;
using game::StringTable;

class StringTableTest : public test::WorldFilesTest { };

TEST_F(StringTableTest, LooksTextsUpByName)
{
    // The second hello loses to the first, a string inside a group is still found, one without a
    // name is filed under the empty name, and a text element is passed over.
    const std::string path = writeFile("strings.xml",
        "<strings>\n"
        "  <string name=\"hello\" string=\"Hello there\"/>\n"
        "  <group><string name=\"nested\" string=\"deep\"/></group>\n"
        "  <string name=\"hello\" string=\"second\"/>\n"
        "  <string string=\"no name\"/>\n"
        "  <text name=\"other\" string=\"ignored\"/>\n"
        "  <string name=\"amp\" string=\"a &amp; b &lt;c&gt;\">content is not read</string>\n"
        "</strings>\n");
    Ref<StringTable> table = new StringTable();
    table->load(path);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        { "hello", "Hello there" },
        { "nested", "deep" },
        { "", "no name" },
        { "other", StringTable::kMissingString },
        { "amp", "a & b <c>" },
        { "absent", "!!!MISSING STRING RESOURCE!!!" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->getString(c.name), c.text) << c.name;
}

TEST_F(StringTableTest, EmptyNameIsMissingUnlessFiled)
{
    StringTable table;
    EXPECT_EQ(table.getString(""), "!!!MISSING STRING RESOURCE!!!");
    table.setString("", "blank");
    // Setting a name that is already filed changes nothing, just as a repeated name in a file
    // does.
    table.setString("", "again");
    EXPECT_EQ(table.getString(""), "blank");
    table.clear();
    EXPECT_EQ(table.getString(""), StringTable::kMissingString);
}

TEST_F(StringTableTest, EachLoadStartsFromAnEmptyTable)
{
    const std::string first = writeFile("first.xml", "<s><string name=\"a\" string=\"1\"/></s>");
    const std::string second = writeFile("second.xml", "<s><string name=\"b\" string=\"2\"/></s>");
    StringTable table;
    table.load(first);
    table.load(second);
    EXPECT_EQ(table.getString("a"), StringTable::kMissingString);
    EXPECT_EQ(table.getString("b"), "2");
}

TEST_F(StringTableTest, FileThatDoesNotParseThrowsAndKeepsWhatWasRead)
{
    // The text breaks off inside the second element, when the first is already complete, so entry
    // a is filed before the parser fails. Load does not roll back.
    const std::string path = writeFile("broken.xml", "<s><string name=\"a\" string=\"1\"/><string name=");
    StringTable table;
    try {
        table.load(path);
        FAIL() << "no exception";
    } catch (const engine::Exception& error) {
        EXPECT_EQ(error.message(), "Error parsing string table\n");
    }
    EXPECT_EQ(table.getString("a"), "1");
}

TEST_F(StringTableTest, MissingFileFailsInDiskMode)
{
    StringTable table;
    EXPECT_THROW(table.load(pathOf("absent.xml")), engine::Exception);
}

} // namespace
