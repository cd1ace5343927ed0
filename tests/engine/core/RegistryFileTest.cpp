/*
 * Checks the text form of a registry tree in both directions. Damaged texts go through parse,
 * which reports whether the text is a registry file and which lines it skipped. A tree built by
 * hand goes through serialize, parse and serialize again, and the two texts must agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/RegistryFile.h"
#include "support/CaseName.h"

namespace {

using os::RegistryFile;
using os::RegistryNode;
using os::RegistryNodeRef;

struct DamagedFile {
    const char* what;
    std::string bytes;
    bool registryFile;
    std::vector<int> unreadableLines;
};

class RegistryFileReading : public testing::TestWithParam<DamagedFile> { };

TEST_P(RegistryFileReading, SkipsTheLinesItCannotRead)
{
    const RegistryFile::Reading reading = RegistryFile::parse(GetParam().bytes, std::make_shared<RegistryNode>());
    EXPECT_EQ(reading.registryFile, GetParam().registryFile) << GetParam().what;
    EXPECT_EQ(reading.unreadableLines, GetParam().unreadableLines) << GetParam().what;
}

// Value names are compared without case, so V repeats v. 4294967296 is one more than 32 bits hold,
// and a well-formed last line is still refused when its line end is absent.
const DamagedFile kDamagedFiles[] = {
    { "bad number, bad escape and garbage",
      "OttumRegistry 1\nK :Software\nD :Good :17\nD :Bad :-1\nS :Broken %ZZ\ngarbage\nS :Text :a%20b\n", true,
      { 4, 5, 6 } },
    { "last line without its end", "OttumRegistry 1\nK :A\nS :x :y", true, { 3 } },
    { "another kind of file", "\x89PNG\nK :A\n", false, {} },
    { "windows line ends", "OttumRegistry 1\r\nK :Software\r\nS :Name :Ann\r\n", true, {} },
    { "a value named twice keeps its first", "OttumRegistry 1\nK :A\nD :v :1\nD :V :2\n", true, { 4 } },
    { "a number past 32 bits", "OttumRegistry 1\nK :A\nD :v :4294967296\n", true, { 3 } },
    { "a value before any key", "OttumRegistry 1\nS :v :x\n", true, { 2 } },
};

// GoogleTest needs unique names of letters, digits and underscores, so the descriptions pass
// through caseName.
INSTANTIATE_TEST_SUITE_P(Table, RegistryFileReading, testing::ValuesIn(kDamagedFiles),
    [](const testing::TestParamInfo<DamagedFile>& info) { return test::caseName(info.param.what); });

TEST(RegistryFile, WhatItWritesReadsBackAsTheSameTree)
{
    const RegistryNodeRef root = std::make_shared<RegistryNode>();
    const RegistryNodeRef settings = RegistryNode::child(RegistryNode::child(root, "Soft ware"), "100%");
    // The line break, backslash, spaces and percent sign must all survive a format that is itself
    // split into lines and uses percent escapes.
    settings->values.push_back({ "Name", os::RegistryValueType::Text, 0, "line\nbreak\\and %" });
    settings->values.push_back({ "", os::RegistryValueType::Number, 4294967295u, "" });
    RegistryNode::child(root, "alpha");
    const std::string written = RegistryFile::serialize(root);

    const RegistryNodeRef again = std::make_shared<RegistryNode>();
    const RegistryFile::Reading reading = RegistryFile::parse(written, again);
    EXPECT_TRUE(reading.registryFile);
    EXPECT_TRUE(reading.unreadableLines.empty());
    // Equal texts would not reveal something serialize drops both times, so the values are also
    // read directly below.
    EXPECT_EQ(RegistryFile::serialize(again), written);
    // Children are keyed by their folded name, so the lookup folds too; "100%" has no letters to
    // fold.
    const RegistryNodeRef read = again->children.at(RegistryNode::fold("Soft ware"))->children.at("100%");
    ASSERT_EQ(read->values.size(), 2u);
    EXPECT_EQ(read->values[0].text, "line\nbreak\\and %");
    EXPECT_EQ(read->values[1].number, 4294967295u);
}

} // namespace
