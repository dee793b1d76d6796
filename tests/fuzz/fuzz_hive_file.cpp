// Fuzz target: the check of a file brought in by an import, before the registry sees it.
// Input: the file's bytes. The head is given in a heap buffer of exactly the size the
// program reads (at most 4096 bytes), so any read past it is caught. Checked: an empty file
// is Empty and only it; the result does not depend on bytes beyond the head except the last
// one; a file whose first bytes are neither header is never Plausible.
#include "cnfkor/transfer/hive_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t headLen = std::min(size, kHiveFileHeadBytes);
    std::unique_ptr<unsigned char[]> head(new unsigned char[headLen ? headLen : 1]);
    if (headLen)
        std::memcpy(head.get(), data, headLen);
    const unsigned char last = size ? data[size - 1] : 0;
    HiveFileState state = CheckHiveFile(head.get(), headLen, size, last);
    check((state == HiveFileState::Empty) == (size == 0));
    // A longer file with the same head and last byte gets the same answer, unless it is a
    // binary hive (whose announced length the size is compared with).
    if (size > 0 && !(headLen >= 4 && std::memcmp(data, "regf", 4) == 0))
        check(CheckHiveFile(head.get(), headLen, size + 4096, last) == state ||
              headLen < kHiveFileHeadBytes);
    const bool binary = headLen >= 4 && std::memcmp(data, "regf", 4) == 0;
    const bool text = headLen >= 23 && std::memcmp(data, "WINE REGISTRY Version 2", 23) == 0;
    if (!binary && !text)
        check(state != HiveFileState::Plausible);
    return 0;
}
