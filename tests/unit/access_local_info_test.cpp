// Init_srce_adr reads the local node's address text only up to its terminating zero: a node
// record that its producer ends right after the text is never read past.
#include "access/access_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// A node record on the heap that ends right after `text` and its zero (or, for a text of
// 64 characters, at the end of the field), so that ASan reports any byte read beyond.
struct ShortNode {
    explicit ShortNode(const std::string& text)
    {
        const std::size_t field = offsetof(_LOCAL_INFO_NET, adr_text);
        const std::size_t used = std::min(text.size() + 1, sizeof(_LOCAL_INFO_NET::adr_text));
        bytes.reset(new unsigned char[field + used]);
        std::memset(bytes.get(), 0, field);
        std::memcpy(bytes.get() + field, text.data(), used == text.size() ? used : text.size());
        if (used > text.size())
            bytes[field + text.size()] = 0;
    }
    const _LOCAL_INFO_NET* info() const
    {
        return reinterpret_cast<const _LOCAL_INFO_NET*>(bytes.get());
    }
    std::unique_ptr<unsigned char[]> bytes;
};

TEST(AccessLocalInfo, TextReadUpToItsZeroOnly)
{
    const struct {
        const char* name;
        std::string text;
        short rc;
        unsigned char net, sta, gate;
    } cases[] = {
        {"short text", "1.2.3", 0, 1, 2, 3},
        {"one character", "7", 0, 7, 254, 0},
        {"bad token", "1.x", -91, 1, 254, 0},
        {"text fills the field", "4.5.6." + std::string(58, '9'), 0, 4, 5, 6},
    };
    const CAccessServices services;
    for (const auto& c : cases) {
        ShortNode node(c.text);
        DTGR_ADR adr;
        adr.length = sizeof adr;
        ASSERT_EQ(services.Init_def_adr(&adr), 0);
        EXPECT_EQ(services.Init_srce_adr(&adr, node.info()), c.rc) << c.name;
        EXPECT_EQ(adr.srce_net, c.net) << c.name;
        EXPECT_EQ(adr.srce_sta, c.sta) << c.name;
        EXPECT_EQ(adr.srce_gate, c.gate) << c.name;
    }
}

} // namespace
