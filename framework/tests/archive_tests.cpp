// CArchive: what is stored reads back the same, in the archive's byte layout; reads past the
// data fail without reading outside it.
#include "framework/framework.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A serialisable object of the kind the programs archive: a text and two numbers.
class CSample : public CObject
{
    // Together with IMPLEMENT_SERIAL below, this gives the class the runtime class checked at the
    // end of the round-trip test: the name "CSample", schema 1 and CreateObject.
    DECLARE_SERIAL(CSample)
public:
    std::string m_text;
    DWORD m_dwValue = 0;
    BYTE m_byValue = 0;

    void Serialize(CArchive& ar) override
    {
        // Both directions keep the same order, so the layout is the text, then 4 bytes, then 1
        // byte.
        if (ar.IsStoring())
            ar << m_text << m_dwValue << m_byValue;
        else
            ar >> m_text >> m_dwValue >> m_byValue;
    }
};
IMPLEMENT_SERIAL(CSample, 1)

TEST(Archive, NumbersAreLittleEndian)
{
    std::vector<BYTE> bytes;
    CArchive out(bytes, CArchive::store);
    // The values are stored low byte first. WORD 0x3456 becomes 56 34, and LONG -2 (0xFFFFFFFE)
    // becomes FE FF FF FF, for 1+2+4+4 = 11 bytes.
    out << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<DWORD>(0x789ABCDE)
        << static_cast<LONG>(-2);
    EXPECT_EQ((std::vector<BYTE>{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF}),
              bytes);

    CArchive in(bytes, CArchive::load);
    BYTE by = 0;
    WORD w = 0;
    DWORD dw = 0;
    LONG l = 0;
    in >> by >> w >> dw >> l;
    EXPECT_EQ(0x12, by);
    EXPECT_EQ(0x3456, w);
    EXPECT_EQ(0x789ABCDEu, dw);
    EXPECT_EQ(-2, l);
    EXPECT_TRUE(in.IsBufferEmpty());
    EXPECT_FALSE(in.IsFailed());
}

TEST(Archive, StringLengthPrefixGrowsWithTheText)
{
    const struct {
        size_t length;
        std::vector<BYTE> prefix;
    } cases[] = {
        {0, {0x00}},
        {5, {0x05}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFE, {0xFF, 0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        // A different last character catches a copy that is shifted or reversed.
        if (!text.empty())
            text.back() = 'y';
        std::vector<BYTE> bytes;
        CArchive out(bytes, CArchive::store);
        out << text;
        ASSERT_EQ(c.prefix.size() + c.length, bytes.size()) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;

        CArchive in(bytes, CArchive::load);
        // Starting from "old" shows that the read replaces the text instead of appending to it.
        std::string back = "old";
        in >> back;
        EXPECT_EQ(text, back) << c.length;
        EXPECT_FALSE(in.IsFailed()) << c.length;
        EXPECT_TRUE(in.IsBufferEmpty()) << c.length;
    }
}

TEST(Archive, ObjectRoundTripThroughSerialize)
{
    CSample a;
    a.m_text = "127.0.0.1";
    a.m_dwValue = 17;
    a.m_byValue = 64;
    std::vector<BYTE> bytes;
    {
        CArchive out(bytes, CArchive::store);
        a.Serialize(out);
    }
    // 9 is the length prefix of the nine characters, 17 fills four bytes and 64 one byte, 15 bytes
    // in all.
    EXPECT_EQ((std::vector<BYTE>{9, '1', '2', '7', '.', '0', '.', '0', '.', '1', 17, 0, 0, 0, 64}),
              bytes);
    CSample b;
    CArchive in(bytes, CArchive::load);
    b.Serialize(in);
    EXPECT_EQ("127.0.0.1", b.m_text);
    EXPECT_EQ(17u, b.m_dwValue);
    EXPECT_EQ(64, b.m_byValue);

    EXPECT_STREQ("CSample", b.GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(1u, b.GetRuntimeClass()->m_wSchema);
    CObject* made = RUNTIME_CLASS(CSample)->CreateObject();
    EXPECT_EQ(RUNTIME_CLASS(CSample), made->GetRuntimeClass());
    delete made;
}

TEST(Archive, ReadingPastTheDataFails)
{
    // Cut short at every length: the reads fail, read nothing outside, give zeros.
    std::vector<BYTE> full{3, 'a', 'b', 'c', 1, 2, 3, 4, 5};
    // The cuts run from 0 to 8 bytes of the 9, so every read sequence runs out before m_byValue.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<BYTE> bytes(full.begin(), full.begin() + static_cast<long>(cut));
        // The spare capacity means memory exists past the data, so only IsFailed and the zero
        // result show that the reads stopped at the end.
        bytes.reserve(64);
        CArchive in(bytes, CArchive::load);
        CSample s;
        s.Serialize(in);
        EXPECT_TRUE(in.IsFailed()) << cut;
        EXPECT_EQ(0, s.m_byValue) << cut;
    }
    // A length prefix beyond the data.
    std::vector<BYTE> lying{0xFF, 0x00, 0x10, 'a'};
    CArchive in(lying, CArchive::load);
    std::string text = "old";
    in >> text;
    EXPECT_TRUE(in.IsFailed());
    EXPECT_EQ("", text);
    // Writing into a loading archive changes nothing.
    std::vector<BYTE> data{1};
    CArchive load(data, CArchive::load);
    // Storing into a loading archive sets the failed state and does not grow the data.
    load << static_cast<DWORD>(5);
    EXPECT_EQ(1u, data.size());
    EXPECT_TRUE(load.IsFailed());
}
} // namespace
