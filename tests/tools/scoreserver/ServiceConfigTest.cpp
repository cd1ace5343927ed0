// The service's options: the key never from the command line, from a file or the environment otherwise,
// and a clear reason for every option it does not take.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "ScoreServiceSupport.h"
#include "ServiceConfig.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/platform/TempFolder.h"
#include "game/app/scores/ScoreToken.h"
#include "support/OddFiles.h"

namespace {

using scoreserver::ServiceConfig;

// Sets the key variable for one scope. nullptr removes it, while "" sets it to an empty value,
// which the parser treats differently. The environment belongs to the whole process, so two of
// these must not overlap.
struct Environment {
    explicit Environment(const char* key)
    {
        if (key)
            ::setenv(scoreserver::kTokenKeyVariable, key, 1);
        else
            ::unsetenv(scoreserver::kTokenKeyVariable);
    }
    // Leaves the variable unset rather than putting back what was there, so a key from the
    // caller's shell is gone after the first test that uses this.
    ~Environment() { ::unsetenv(scoreserver::kTokenKeyVariable); }
};

// The arguments of one command line and a part of the error they must lead to.
struct RefusedCase {
    std::vector<std::string> args;
    const char* reason;
};

TEST(ServiceConfig, RefusesWhatItCannotUseWithTheReason)
{
    // Keeps a key variable of the shell that runs the tests from having a say in the outcome.
    const Environment none(nullptr);
    test::TempFolder folder;
    // Apart from the two that are about a missing --db or its value, the cases give --db, so that
    // the error can come from the option under test. The numeric ones try the values just outside
    // the range, 0 or -1, or a word in place of a number.
    const std::vector<RefusedCase> cases{
        {{"--db", "s.db", "--token-key-file", folder.path()}, "is a folder: give the file that holds the key"},
        {{"--db", "s.db", "--token-key", "k"}, "a key on the command line is readable by every local user"},
        {{}, "--db FILE is required"},
        {{"--db"}, "missing value: --db"},
        {{"--db", "s.db", "--mode", "S"}, "--mode needs NAME:LAST_LEVEL"},
        {{"--db", "s.db", "--mode", "S:0"}, "--mode needs NAME:LAST_LEVEL"},
        {{"--db", "s.db", "--request-timeout", "0"}, "--request-timeout needs seconds"},
        {{"--db", "s.db", "--idle-timeout", "forever"}, "--idle-timeout needs seconds"},
        {{"--db", "s.db", "--requests-per-connection", "0"}, "--requests-per-connection needs a number"},
        {{"--db", "s.db", "--peer-connections", "-1"}, "--peer-connections needs a number"},
        {{"--db", "s.db", "--token-key-file", "/nonexistent/key"}, "cannot read the token key file /nonexistent/key"},
        {{"--db", "s.db", "--frobnicate", "1"}, "unknown option: --frobnicate"},
        {{"--db", "s.db", "--token-retention-days", "0"}, "--token-retention-days needs a number"},
        {{"--db", "s.db", "--peer-requests-per-minute", "0"}, "--peer-requests-per-minute needs a number"},
        {{"--db", "s.db", "--peer-request-burst", "x"}, "--peer-request-burst needs a number"},
    };
    for (const RefusedCase& c : cases) {
        // New for each case, so nothing an earlier command line set can carry over.
        ServiceConfig config;
        std::string error;
        EXPECT_FALSE(scoreserver::parseCommandLine(c.args, config, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The bytes this process has read through read() and its kin so far ("rchar" of /proc/self/io); -1 when
// it is not known.
long long bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);) {
        // The prefix is 6 characters long; stoll skips the blank that follows it.
        if (line.rfind("rchar:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return -1;
}

// A kind of file that holds no usable key, and the part of the error that says why.
struct OddKeyCase {
    test::OddFile kind;
    const char* reason;
};

// A key file that is a pipe, a device or a folder, or whose first line is longer than any key, is refused at
// once with the reason: the start neither waits on a pipe nor reads a device or a huge file to its end.
TEST(ServiceConfig, OnlyARegularKeyFileIsTakenAndOnlyAsFarAsAKeyReaches)
{
    const Environment none(nullptr);
    const std::vector<OddKeyCase> cases{
        {test::OddFile::Fifo, "is no regular file (a pipe or a device)"},
        {test::OddFile::LinkToZero, "is no regular file (a pipe or a device)"},
        {test::OddFile::Folder, "is a folder"},
        {test::OddFile::HugeSparse, "is longer than 4096 bytes: it holds no key"},
    };
    for (const OddKeyCase& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("key");
        // The size passed is 2 MiB, twice what the check below lets the parser read, so reading a
        // huge file to its end would be noticed.
        ASSERT_TRUE(test::makeOddFile(c.kind, path, 2LL << 20)) << test::oddFileName(c.kind);
        // The counter is for the whole process, so the difference also takes in the few bytes read
        // from /proc itself; the limit of 1 MiB leaves ample room for that.
        const long long readBefore = bytesReadSoFar();
        // Shared and captured by value, like the path: if the parser hangs on a pipe, the test
        // goes on without it, and the work left behind must still have something to write to.
        auto outcome = std::make_shared<std::pair<bool, std::string>>();
        const bool ended = test::finishesWithin(std::chrono::milliseconds(test::kEventLimitMilliseconds),
                                                [path, outcome] {
            ServiceConfig config;
            outcome->first =
                scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", path}, config, outcome->second);
        });
        // Must come before outcome is read, since work that has not ended could still be writing
        // to it.
        ASSERT_TRUE(ended) << test::oddFileName(c.kind) << ": the start never came to the end of the key file";
        EXPECT_FALSE(outcome->first) << test::oddFileName(c.kind);
        EXPECT_NE(outcome->second.find("the token key file " + path), std::string::npos) << outcome->second;
        EXPECT_NE(outcome->second.find(c.reason), std::string::npos) << outcome->second;
        if (readBefore >= 0) {
            EXPECT_LT(bytesReadSoFar() - readBefore, 1LL << 20) << test::oddFileName(c.kind) << ": read past a key";
        }
    }
    // Now the exact limit, with a regular file: a first line of kMaxKeyLineBytes is taken, one
    // byte more is refused.
    test::TempFolder folder;
    const std::string path = folder.file("key");
    for (const size_t length : {scoreserver::kMaxKeyLineBytes, scoreserver::kMaxKeyLineBytes + 1}) {
        // The temporary stream is closed at the end of this statement, so the parser finds the
        // whole text on disk. The second line makes the file itself longer than the limit in both
        // rounds, which shows that the first line is what is measured.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(length, 'k') << "\nmore\n";
        ::chmod(path.c_str(), 0600);
        ServiceConfig config;
        std::string error;
        const bool taken = scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", path}, config, error);
        EXPECT_EQ(taken, length <= scoreserver::kMaxKeyLineBytes) << length << ": " << error;
        // A refused key file leaves the default key in place; no cut-off part of the long line may
        // end up as the key.
        EXPECT_EQ(config.tokenKey, taken ? std::string(length, 'k') : std::string(game::kDefaultScoreTokenKey));
    }
}

// Goes through the sources by rank: the default when nothing is set, the variable above that, and
// a key file above both. Each block has its own Environment, which ends with it.
TEST(ServiceConfig, TheKeyComesFromAFileOrTheEnvironmentAndDefaultsToTheGames)
{
    test::TempFolder folder;
    std::string error;
    {
        const Environment none(nullptr);
        ServiceConfig config;
        ASSERT_TRUE(scoreserver::parseCommandLine({"--db", "s.db"}, config, error)) << error;
        EXPECT_EQ(config.tokenKey, game::kDefaultScoreTokenKey);
        EXPECT_EQ(config.tokenKeySource, "built-in default");
        EXPECT_EQ(config.listen, "127.0.0.1:8642");
        ASSERT_EQ(config.modes.size(), 2u);
        // findMode returns a pointer, null for a mode not configured, as the end of this test
        // shows.
        EXPECT_EQ(config.findMode("S")->lastLevel, 50);
        EXPECT_EQ(config.findMode("R")->lastLevel, 30);
        EXPECT_TRUE(config.knowsGame("WZLD"));
    }
    {
        const Environment set("from-the-environment");
        ServiceConfig config;
        ASSERT_TRUE(scoreserver::parseCommandLine({"--db", "s.db"}, config, error)) << error;
        EXPECT_EQ(config.tokenKey, "from-the-environment");
        // Of this file the key is the first line without its CR LF; the second line is ignored.
        std::ofstream(folder.file("key")) << "from-the-file\r\nsecond line\n";
        ServiceConfig fromFile;
        ASSERT_TRUE(scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", folder.file("key")}, fromFile,
                                                  error))
            << error;
        // The variable is still set in this scope, so the file has won over it.
        EXPECT_EQ(fromFile.tokenKey, "from-the-file");
        EXPECT_EQ(fromFile.tokenKeySource, "file " + folder.file("key"));
    }
    {
        // Set but empty is an error and not the same as unset: falling back to the default would
        // have the service run quietly with a key that was not meant.
        const Environment empty("");
        ServiceConfig config;
        EXPECT_FALSE(scoreserver::parseCommandLine({"--db", "s.db"}, config, error));
        EXPECT_NE(error.find("SCORESERVER_TOKEN_KEY is set but empty"), std::string::npos) << error;
    }
    const Environment none(nullptr);
    ServiceConfig config;
    // A --game or --mode on the line replaces the built-in list instead of adding to it, so WZLD
    // and S are unknown afterwards. Both can be repeated, as the two games show.
    ASSERT_TRUE(scoreserver::parseCommandLine({"--db", "s.db", "--game", "ABCD", "--game", "EFGH", "--mode", "X:7",
                                               "--request-timeout", "0.25", "--idle-timeout", "1.5",
                                               "--requests-per-connection", "7"},
                                              config, error))
        << error;
    EXPECT_FALSE(config.knowsGame("WZLD"));
    EXPECT_TRUE(config.knowsGame("EFGH"));
    EXPECT_EQ(config.findMode("S"), nullptr);
    EXPECT_EQ(config.findMode("X")->lastLevel, 7);
    // Seconds may have a fraction and are kept as whole milliseconds: 0.25 becomes 250 and 1.5
    // becomes 1500.
    EXPECT_EQ(config.requestTimeoutMilliseconds, 250);
    EXPECT_EQ(config.idleTimeoutMilliseconds, 1500);
    EXPECT_EQ(config.requestsPerConnection, 7);
}

// Asked for anywhere on the line, the usage or the version is all there is to do; no --db is needed.
TEST(ServiceConfig, HelpAndVersionNeedNothingElse)
{
    const Environment none(nullptr);
    // The last line has --frobnicate after --help, an option refused when help is not asked for,
    // so asking for help must win over the errors around it.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--listen", ":1", "--help", "--frobnicate"}}) {
        ServiceConfig config;
        std::string error;
        EXPECT_TRUE(scoreserver::parseCommandLine(args, config, error)) << error;
        EXPECT_TRUE(config.helpAsked);
    }
    ServiceConfig config;
    std::string error;
    EXPECT_TRUE(scoreserver::parseCommandLine({"--version"}, config, error)) << error;
    EXPECT_TRUE(config.versionAsked);
    EXPECT_FALSE(config.helpAsked);
    // A prefix test: the version text has to start with the program's name and a blank.
    EXPECT_EQ(std::string(scoreserver::kVersion).rfind("scoreserver ", 0), 0u);
    EXPECT_NE(std::string(scoreserver::kUsage).find("--token-retention-days"), std::string::npos);
}

// A label for failure messages and the exact bytes of the key file.
struct KeyLineCase {
    const char* name;
    const char* file;
};

// What an editor or another system leaves after the key on its line is no part of it.
TEST(ServiceConfig, TheKeyFileLineIsTakenWithoutTrailingBlanksOrCarriageReturn)
{
    const Environment none(nullptr);
    test::TempFolder folder;
    const std::string path = folder.file("key");
    // Every form must give "the key". The blank inside it shows that trimming stops at the ends.
    const std::vector<KeyLineCase> cases{
        {"a plain line", "the key\n"},           {"no line end", "the key"},
        {"a trailing blank", "the key \n"},     {"a trailing tab and CR LF", "the key\t\r\n"},
        {"blanks before CR LF", "the key  \r\n"}, {"a CR only", "the key\r"},
    };
    for (const KeyLineCase& c : cases) {
        // Truncated each time, so no rest of a longer earlier text stays behind the new one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        ::chmod(path.c_str(), 0600);
        ServiceConfig config;
        std::string error;
        ASSERT_TRUE(scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", path}, config, error))
            << c.name << ": " << error;
        EXPECT_EQ(config.tokenKey, "the key") << c.name;
    }
    // A first line of blanks alone is an error: the parser does not go on to the second line,
    // though that one has a key.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << " \t\r\nthe key\n";
    ServiceConfig config;
    std::string error;
    EXPECT_FALSE(scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", path}, config, error));
    EXPECT_NE(error.find("holds no key on its first line"), std::string::npos) << error;
}

// One text tried both as a key file and as the variable's value.
struct KeyFormCase {
    const char* name;
    const char* text;
    // The key the game has in its settings that the service takes the text for.
    const char* gameKey;
    // What the warning says, "" for none.
    const char* warned;
};

// A key file and the environment variable are read by one rule: the line end and blanks at the ends are
// dropped (the game's settings file cannot hold them either, unless written %20), and a submission the game
// makes with its key is taken. What the game's key would have to hold as well, odd bytes an editor or a copy
// from a web page leaves, is kept and warned of, without the key.
TEST(ServiceConfig, AKeyIsReadByOneRuleFromAFileOrTheEnvironmentAndOddFormsAreWarnedOf)
{
    test::TempFolder folder;
    const std::string path = folder.file("key");
    // The counts in the warnings are of bytes, not characters: a byte-order mark is EF BB BF, so
    // 3, a no-break space is C2 A0 in UTF-8, so 2, and A0 alone in the game's code page, so 1.
    // Blanks at the ends are dropped with a warning, a line end is dropped without one.
    const std::vector<KeyFormCase> cases{
        {"a plain key", "the-key\n", "the-key", ""},
        {"a CR LF line end", "the-key\r\n", "the-key", ""},
        {"a leading blank", " the-key\n", "the-key", "blanks at the ends of the key"},
        {"a trailing blank", "the-key \n", "the-key", "blanks at the ends of the key"},
        {"tabs at both ends", "\tthe-key\t", "the-key", "blanks at the ends of the key"},
        {"a byte-order mark", "\xEF\xBB\xBFthe-key\n", "\xEF\xBB\xBFthe-key",
         "3 bytes outside printable ASCII (a byte-order mark at its start)"},
        {"a trailing no-break space", "the-key\xC2\xA0\n", "the-key\xC2\xA0",
         "2 bytes outside printable ASCII (a no-break space)"},
        {"a no-break space of the game's code page", "the\xA0key", "the\xA0key",
         "1 byte outside printable ASCII (a no-break space)"},
        {"a control byte", "the\x01key", "the\x01key", "1 byte outside printable ASCII: "},
    };
    for (const KeyFormCase& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        ::chmod(path.c_str(), 0600);
        const std::vector<std::string> fileArgs{"--db", "s.db", "--token-key-file", path};
        const std::vector<std::string> plainArgs{"--db", "s.db"};
        for (const bool fromFile : {true, false}) {
            // In the file round the variable is removed, so the key can come from the file alone.
            // In the other it holds the same text, line end included.
            const Environment set(fromFile ? nullptr : c.text);
            const std::string where = std::string(c.name) + (fromFile ? " in the file" : " in the variable");
            ServiceConfig config;
            std::string error;
            ASSERT_TRUE(scoreserver::parseCommandLine(fromFile ? fileArgs : plainArgs, config, error))
                << where << ": " << error;
            EXPECT_EQ(config.tokenKey, c.gameKey) << where;
            // Beyond comparing strings, a token made with the game's key has to be readable with
            // the key the service took, as it would be for a real submission.
            const std::string token = game::makeScoreToken(c.gameKey, 7, "WZLD", "Alice", 3, 1200);
            int32_t level = 0;
            EXPECT_TRUE(game::readScoreToken(config.tokenKey, token, "WZLD", "Alice", 1200, level)) << where;
            // The message calls front() on what may be an empty list, but gtest evaluates it only
            // on failure, when there is a warning to show.
            if (*c.warned == '\0') {
                EXPECT_TRUE(config.warnings.empty()) << where << ": " << config.warnings.front();
                continue;
            }
            // Exactly one: the file's mode was set to 0600 above, so no warning about its mode can
            // join in.
            ASSERT_EQ(config.warnings.size(), 1u) << where;
            const std::string& warning = config.warnings.front();
            EXPECT_NE(warning.find(c.warned), std::string::npos) << where << ": " << warning;
            // The warning names where the key came from, so that whoever runs the service knows
            // what to mend.
            EXPECT_NE(warning.find(fromFile ? "token key file " + path : "variable SCORESERVER_TOKEN_KEY"),
                      std::string::npos)
                << where << ": " << warning;
            // Warnings are meant to be shown, so the key must not appear in them, even when its
            // bytes are the very thing warned of.
            EXPECT_EQ(warning.find(c.gameKey), std::string::npos) << where << ": the warning shows the key";
        }
    }
}

// The permission bits of the key file and whether they call for a warning.
struct KeyModeCase {
    mode_t mode;
    bool warned;
};

// As ssh warns of a private key its group or others may read: the key is still taken, with a warning that
// says how to mend the file.
TEST(ServiceConfig, AKeyFileItsGroupOrOthersMayReadIsTakenWithAWarning)
{
    const Environment none(nullptr);
    test::TempFolder folder;
    const std::string path = folder.file("key");
    // Written once; the loop changes its mode alone, which needs no write access, so 0400 can be
    // among the cases.
    std::ofstream(path) << "the-key\n";
    // Any access for group or others is warned of, not just reading: 0620 and 0602 let them write
    // but not read, and whoever can write the file can change the key.
    const std::vector<KeyModeCase> cases{{0600, false}, {0400, false}, {0640, true}, {0644, true},
                                         {0604, true},  {0620, true},  {0602, true}};
    for (const KeyModeCase& c : cases) {
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        ServiceConfig config;
        std::string error;
        ASSERT_TRUE(scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", path}, config, error)) << error;
        EXPECT_EQ(config.tokenKey, "the-key");
        ASSERT_EQ(config.warnings.size(), c.warned ? 1u : 0u) << std::oct << c.mode;
        if (c.warned) {
            char mode[8];
            // Four octal digits with leading zeros, so 0640 prints as "0640"; with the end mark
            // that is 5 of the 8 bytes.
            std::snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
            EXPECT_NE(config.warnings[0].find(std::string("has mode ") + mode), std::string::npos) << config.warnings[0];
            EXPECT_NE(config.warnings[0].find("chmod 600"), std::string::npos) << config.warnings[0];
        }
    }
}

// A std::string for the text, as one case builds a line longer than the limit.
struct KeyFileCase {
    const char* name;
    std::string text;
    bool taken;
};

// The service has a descriptor for each connection it may hold, and only a few for its start: a key file
// is closed once read, whether its key was taken or refused.
TEST(ServiceConfig, AKeyFileIsClosedOnceReadWhetherItsKeyIsTakenOrNot)
{
    const Environment none(nullptr);
    test::TempFolder folder;
    const std::string path = folder.file("key");
    // Covers the ways out of reading the file: a key, a key with a warning, a blank first line and
    // one a byte too long.
    const std::vector<KeyFileCase> cases{
        {"a key", "the-key\n", true},
        {"a key warned of", " the-key\n", true},
        {"no key on its first line", " \t\nthe-key\n", false},
        {"a first line longer than a key", std::string(scoreserver::kMaxKeyLineBytes + 1, 'k') + "\n", false},
    };
    for (const KeyFileCase& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        ::chmod(path.c_str(), 0600);
        // Counted after the temporary stream that wrote the file has closed, so the parser is all
        // that can change the number.
        const size_t before = test::openDescriptors(::getpid());
        ServiceConfig config;
        std::string error;
        EXPECT_EQ(scoreserver::parseCommandLine({"--db", "s.db", "--token-key-file", path}, config, error), c.taken)
            << c.name << ": " << error;
        // A descriptor left open would make the count one higher, on the refused paths as well as
        // the accepted ones.
        EXPECT_EQ(test::openDescriptors(::getpid()), before) << c.name << ": the key file is still open";
    }
}

// The parser's callbacks for shippedLevels: it counts and keeps nothing else of the document.
class LevelCounter : public engine::XmlDefaultHandler {
public:
    // The comparison adds 1 for an element named "level" and 0 for any other, at whatever depth it
    // stands.
    void startElement(const std::string& name, const engine::AttributeSet&) override { levels += name == "level"; }
    int32_t levels = 0;
};

// Reads a manifest from the game's own data, found from the test's source folder, and returns how
// many level elements it has. The parser reports each element to the counter as it goes, so the
// total is complete when parse returns.
int32_t shippedLevels(const std::string& manifest)
{
    std::ifstream file(std::string(OTTUM_TEST_SOURCE_DIR) + "/../../../data/res/levels/" + manifest,
                       std::ios::binary);
    std::stringstream text;
    // Takes the file as raw bytes, opened in binary mode, and leaves its encoding to the XML
    // parser.
    text << file.rdbuf();
    LevelCounter counter;
    engine::Ref<engine::XmlInputSource> source(
        new engine::StreamXmlInputSource(new engine::MemoryInputStream(text.str())));
    engine::XmlParser::parse(&counter, source.get());
    return counter.levels;
}

// The game submits the number of the level a run ended on; no run goes past its manifest's last level.
TEST(ServiceConfig, TheDefaultLevelRangesAreThoseOfTheShippedManifests)
{
    // No command line is parsed: these are the values a config has from the start, 50 and 30 by
    // the test of the defaults above.
    const ServiceConfig config;
    // The count of levels stands for the number of the last one, levels being counted from 1. A
    // level added to a manifest fails this test until the default moves with it; otherwise the
    // service would refuse runs that end on the new level.
    EXPECT_EQ(config.findMode("S")->lastLevel, shippedLevels("levelManifestNormal.xml"));
    EXPECT_EQ(config.findMode("R")->lastLevel, shippedLevels("levelManifestRetro.xml"));
}

} // namespace
