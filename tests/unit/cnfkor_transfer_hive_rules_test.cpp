// The import and export decisions that need no registry: which files can be exports, which
// trees fit which command, and what a safe restore does when each of its steps fails.
#include "cnfkor/transfer/hive_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Each shape is checked against both kinds. The rows show that WholeConfiguration accepts a shape
// only when it has no Number value, and RemoteHosts accepts it only when it has a Number value and
// zero subkeys. So no row fits both kinds, and a Number value beside subkeys fits neither.
TEST(HiveFitsKind, RemoteHostsNeedNumberAndNoSubkeyWholeConfigurationNoNumber)
{
    // One row per shape: the two shape inputs followed by the expected answer for each kind.
    struct Case {
        bool number;
        std::uint32_t subkeys;
        bool whole;
        bool hosts;
    };
    const Case cases[] = {
        {true, 0, false, true},  // a profile's remote hosts
        {true, 3, false, false}, // Number beside subkeys: neither
        {false, 5, true, false}, // a whole configuration
        {false, 0, true, false}, // an empty configuration: no remote hosts (no Number)
    };
    for (const Case& c : cases) {
        HiveShape shape;
        shape.hasNumberValue = c.number;
        shape.subkeyCount = c.subkeys;
        // The table rows carry no labels, so the shape's two inputs are streamed to name a failing
        // row.
        EXPECT_EQ(c.whole, HiveFitsKind(HiveKind::WholeConfiguration, shape))
            << c.number << " " << c.subkeys;
        EXPECT_EQ(c.hosts, HiveFitsKind(HiveKind::RemoteHosts, shape))
            << c.number << " " << c.subkeys;
    }
}

// Hands a text sample to CheckHiveFile the way a file would be read: at most kHiveFileHeadBytes as
// the head, the full size as the length, and the last byte on its own. This lets the check see how
// the file ends without holding all of it. For an empty string 0 is passed instead of p[-1], which
// would read before the data.
HiveFileState CheckText(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return CheckHiveFile(p, std::min(bytes.size(), kHiveFileHeadBytes), bytes.size(),
                         bytes.empty() ? 0 : p[bytes.size() - 1]);
}

// The rows show that a text file is judged by its header line and by how it ends. A full header
// ending in a newline is plausible. Any prefix of the header, a header without its line end, or a
// file ending inside a line is cut short rather than rejected. Any other first line, including a
// longer version number, is not an export.
TEST(CheckHiveFile, TextForm)
{
    // A minimal sample whose last byte is a newline. Taking 8 bytes off its end leaves the file
    // ending inside the value line.
    const std::string whole = "WINE REGISTRY Version 2\n;; All keys relative to \\\\\n\n"
                              "[Connections1] 1700000000\n\"Number\"=dword:00000000\n\n";
    struct Case {
        std::string bytes;
        HiveFileState state;
    };
    const Case cases[] = {
        {whole, HiveFileState::Plausible},
        {"", HiveFileState::Empty},
        {whole.substr(0, whole.size() - 8), HiveFileState::CutShort}, // inside a value line
        {"WINE REGISTRY Version 2", HiveFileState::CutShort},         // header only
        {"WINE REGIS", HiveFileState::CutShort},                      // inside the header
        {"W", HiveFileState::CutShort},
        {"WINE REGISTRY Version 23\n", HiveFileState::NotAnExport}, // another header
        {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\x]\r\n",
         HiveFileState::NotAnExport}, // a .reg text, not a hive
        {"just some text\n", HiveFileState::NotAnExport},
        {std::string("\0\0\0\0", 4), HiveFileState::NotAnExport},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.state, CheckText(c.bytes)) << ::testing::PrintToString(c.bytes);
}

// A binary base block with a correct checksum and dataSize bytes of hive bins announced.
std::vector<unsigned char> BaseBlock(std::uint32_t dataSize)
{
    // A zeroed 4096-byte block with the four signature bytes first and dataSize stored
    // little-endian at 0x28..0x2B. With 8192 (0x2000), only byte 0x29 = 0x20 is nonzero among
    // those four.
    std::vector<unsigned char> block(4096, 0);
    std::memcpy(block.data(), "regf", 4);
    block[0x28] = static_cast<unsigned char>(dataSize);
    block[0x29] = static_cast<unsigned char>(dataSize >> 8);
    block[0x2A] = static_cast<unsigned char>(dataSize >> 16);
    block[0x2B] = static_cast<unsigned char>(dataSize >> 24);
    std::uint32_t sum = 0;
    // The checksum is the XOR of the 127 little-endian 32-bit words from 0x000 to 0x1F8. It stops
    // before 0x1FC so that the stored sum does not cover itself.
    for (int i = 0; i < 0x1FC; i += 4)
        sum ^= static_cast<std::uint32_t>(block[i]) | block[i + 1] << 8 | block[i + 2] << 16 |
               static_cast<std::uint32_t>(block[i + 3]) << 24;
    for (int b = 0; b < 4; ++b)
        block[0x1FC + b] = static_cast<unsigned char>(sum >> (8 * b));
    return block;
}

// The file length must be at least 4096 plus the announced dataSize, and extra bytes are accepted
// (9000 > 8192). Being one byte short, having only the base block, or having a head shorter than
// the block (2000 bytes, or just two signature bytes) all count as cut short, not as a wrong file.
TEST(CheckHiveFile, BinaryFormChecksumAndLength)
{
    std::vector<unsigned char> block = BaseBlock(8192);
    EXPECT_EQ(HiveFileState::Plausible, CheckHiveFile(block.data(), 4096, 4096 + 8192, 0));
    EXPECT_EQ(HiveFileState::Plausible, CheckHiveFile(block.data(), 4096, 4096 + 9000, 0));
    EXPECT_EQ(HiveFileState::CutShort, CheckHiveFile(block.data(), 4096, 4096 + 8191, 0));
    EXPECT_EQ(HiveFileState::CutShort, CheckHiveFile(block.data(), 4096, 4096, 0));
    EXPECT_EQ(HiveFileState::CutShort, CheckHiveFile(block.data(), 2000, 2000, 0));
    EXPECT_EQ(HiveFileState::CutShort, CheckHiveFile(block.data(), 2, 2, 0)); // "re"
    // 0x30 lies inside the summed range, so one flipped bit makes the stored checksum disagree
    // even though the length still fits.
    block[0x30] ^= 1; // a changed byte: the checksum no longer holds
    EXPECT_EQ(HiveFileState::NotAnExport, CheckHiveFile(block.data(), 4096, 4096 + 8192, 0));
    // A null head with a nonzero length is rejected outright instead of being read.
    EXPECT_EQ(HiveFileState::NotAnExport, CheckHiveFile(nullptr, 0, 10, 0));
}

// Restore steps that record what ran and fail where told.
class RecordingSteps : public CHiveRestoreSteps
{
public:
    std::string failAt; // the step that fails with code 1009 ("" none)
    // Makes PutTargetBack return 5, so that a failed rollback can be told apart from the step
    // failure it follows.
    bool putBackFails = false;
    HiveShape shape;
    // Step names in call order. Each test compares the whole list, so both extra calls and missing
    // calls show up.
    std::vector<std::string> ran;

    long LoadFile() override { return Step("load"); }
    long ReadShape(HiveShape& s) override
    {
        s = shape;
        return Step("shape");
    }
    long CopyTargetAside() override { return Step("aside"); }
    long ClearTarget() override { return Step("clear"); }
    long CopyIntoTarget() override { return Step("copy"); }
    long AfterCopy() override { return Step("after"); }
    // Does not go through Step, so failAt can never make the put-back fail; only putBackFails can.
    long PutTargetBack() override
    {
        ran.push_back("putback");
        return putBackFails ? 5 : 0;
    }
    // DropAside and UnloadFile return nothing, so they are only recorded.
    void DropAside() override { ran.push_back("drop"); }
    void UnloadFile() override { ran.push_back("unload"); }

private:
    // Records the step, then fails it only when failAt names it. With failAt "" no step name
    // matches.
    long Step(const char* name)
    {
        ran.push_back(name);
        return failAt == name ? 1009 : 0;
    }
};

using Steps = std::vector<std::string>;

// The rows give the order load, shape, aside, clear, copy, after, then drop and unload. A failure
// at clear or later puts the target back before dropping the aside copy. A failure at aside drops
// without putting back, a failure at shape stops before anything is set aside, and a failure at
// load ends at once. The failing step's code comes back as r.code.
TEST(RunSafeRestore, EachFailurePutsBackWhatChangedAndAlwaysUnloads)
{
    struct Case {
        const char* failAt;
        Steps ran;
    };
    const Case cases[] = {
        {"", {"load", "shape", "aside", "clear", "copy", "after", "drop", "unload"}},
        {"load", {"load"}}, // nothing loaded: nothing to unload
        {"shape", {"load", "shape", "unload"}},
        {"aside", {"load", "shape", "aside", "drop", "unload"}}, // target untouched
        {"clear", {"load", "shape", "aside", "clear", "putback", "drop", "unload"}},
        {"copy", {"load", "shape", "aside", "clear", "copy", "putback", "drop", "unload"}},
        {"after",
         {"load", "shape", "aside", "clear", "copy", "after", "putback", "drop", "unload"}},
    };
    for (const Case& c : cases) {
        RecordingSteps steps;
        steps.failAt = c.failAt;
        // Gives the shape the RemoteHosts kind asks for, so that the kind check passes and the run
        // goes on past the shape step.
        steps.shape.hasNumberValue = true;
        RestoreResult r = RunSafeRestore(steps, HiveKind::RemoteHosts);
        EXPECT_EQ(c.ran, steps.ran) << c.failAt;
        // *c.failAt is nonzero only when a step name is given, so only the empty row expects Done
        // and code 0.
        EXPECT_EQ(*c.failAt ? RestoreStatus::Failed : RestoreStatus::Done, r.status) << c.failAt;
        EXPECT_EQ(*c.failAt ? 1009 : 0, r.code) << c.failAt;
        EXPECT_FALSE(r.putBackFailed);
    }
}

// A remote-hosts shape offered as a whole configuration stops right after the shape is read. The
// target is never set aside or cleared, but the loaded file is still unloaded.
TEST(RunSafeRestore, WrongKindChangesNothing)
{
    RecordingSteps steps;
    steps.shape.hasNumberValue = true; // a profile's remote hosts
    RestoreResult r = RunSafeRestore(steps, HiveKind::WholeConfiguration);
    EXPECT_EQ(RestoreStatus::WrongKind, r.status);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ((Steps{"load", "shape", "unload"}), steps.ran);
}

// When the put-back also fails, drop is skipped, so the aside copy stays, and putBackFailed is
// set. The code stays 1009 from copy, not 5 from the put-back.
TEST(RunSafeRestore, AFailedPutBackKeepsTheAsideCopy)
{
    RecordingSteps steps;
    steps.failAt = "copy";
    steps.putBackFails = true;
    // The shape is left as default-constructed. As the recorded steps show, it passes the
    // WholeConfiguration check, so the run reaches copy.
    RestoreResult r = RunSafeRestore(steps, HiveKind::WholeConfiguration);
    EXPECT_EQ(RestoreStatus::Failed, r.status);
    EXPECT_EQ(1009, r.code); // the first failure is the one reported
    EXPECT_TRUE(r.putBackFailed);
    EXPECT_EQ((Steps{"load", "shape", "aside", "clear", "copy", "putback", "unload"}), steps.ran);
}

} // namespace
