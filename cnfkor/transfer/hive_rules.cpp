#include "cnfkor/transfer/hive_rules.h"

#include <cstring>

bool HiveFitsKind(HiveKind kind, const HiveShape& shape)
{
    switch (kind) {
    case HiveKind::WholeConfiguration:
        return !shape.hasNumberValue;
    case HiveKind::RemoteHosts:
        return shape.hasNumberValue && shape.subkeyCount == 0;
    }
    return false;
}

namespace
{
constexpr std::size_t kBaseBlockSize = 4096;
constexpr std::size_t kChecksumOffset = 0x1FC;
constexpr std::size_t kDataSizeOffset = 0x28;
const char kTextHeader[] = "WINE REGISTRY Version 2";

std::uint32_t ReadLe32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool StartsWith(const unsigned char* head, std::size_t headLen, const char* text,
                std::size_t textLen)
{
    return headLen >= textLen && std::memcmp(head, text, textLen) == 0;
}

// The whole file is a strict beginning of text.
bool IsCutPrefix(const unsigned char* head, std::size_t headLen, const char* text,
                 std::size_t textLen)
{
    return headLen < textLen && std::memcmp(head, text, headLen) == 0;
}

HiveFileState CheckBinaryHive(const unsigned char* head, std::size_t headLen,
                              std::uint64_t fileSize)
{
    if (headLen < kBaseBlockSize || fileSize < kBaseBlockSize)
        return HiveFileState::CutShort;
    // The base block's checksum: XOR of the 127 double words before it (0 is written as 1,
    // all ones as all ones minus one).
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kChecksumOffset; i += 4)
        sum ^= ReadLe32(head + i);
    if (sum == 0xFFFFFFFFu)
        sum = 0xFFFFFFFEu;
    else if (sum == 0)
        sum = 1;
    if (sum != ReadLe32(head + kChecksumOffset))
        return HiveFileState::NotAnExport;
    std::uint64_t dataSize = ReadLe32(head + kDataSizeOffset);
    if (fileSize - kBaseBlockSize < dataSize)
        return HiveFileState::CutShort;
    return HiveFileState::Plausible;
}
} // namespace

HiveFileState CheckHiveFile(const unsigned char* head, std::size_t headLen, std::uint64_t fileSize,
                            unsigned char lastByte)
{
    if (fileSize == 0)
        return HiveFileState::Empty;
    if (head == nullptr)
        return HiveFileState::NotAnExport;
    if (headLen > fileSize)
        headLen = static_cast<std::size_t>(fileSize);
    if (StartsWith(head, headLen, "regf", 4))
        return CheckBinaryHive(head, headLen, fileSize);
    const std::size_t headerLen = sizeof(kTextHeader) - 1;
    if (StartsWith(head, headLen, kTextHeader, headerLen)) {
        if (headLen == headerLen)
            return HiveFileState::CutShort; // the header line and nothing after it
        if (head[headerLen] != '\n' && head[headerLen] != '\r')
            return HiveFileState::NotAnExport; // another first line
        // Every line of the text form ends with a line break: a file whose last line lacks
        // one was cut.
        return lastByte == '\n' ? HiveFileState::Plausible : HiveFileState::CutShort;
    }
    // A file that stops inside either header was cut there.
    if (IsCutPrefix(head, headLen, "regf", 4) || IsCutPrefix(head, headLen, kTextHeader, headerLen))
        return HiveFileState::CutShort;
    return HiveFileState::NotAnExport;
}

RestoreResult RunSafeRestore(CHiveRestoreSteps& steps, HiveKind kind)
{
    RestoreResult result;
    long rc = steps.LoadFile();
    if (rc != 0) {
        result.code = rc;
        return result;
    }
    HiveShape shape;
    rc = steps.ReadShape(shape);
    if (rc == 0 && !HiveFitsKind(kind, shape)) {
        steps.UnloadFile();
        result.status = RestoreStatus::WrongKind;
        return result;
    }
    if (rc == 0) {
        rc = steps.CopyTargetAside();
        if (rc == 0) {
            rc = steps.ClearTarget();
            if (rc == 0)
                rc = steps.CopyIntoTarget();
            if (rc == 0)
                rc = steps.AfterCopy();
            if (rc != 0)
                result.putBackFailed = steps.PutTargetBack() != 0;
        }
        // Once the target is back (or untouched), its aside copy is no longer needed; when
        // putting it back failed, the aside copy is all that is left of the old content.
        if (!result.putBackFailed)
            steps.DropAside();
    }
    steps.UnloadFile();
    result.code = rc;
    result.status = rc == 0 ? RestoreStatus::Done : RestoreStatus::Failed;
    return result;
}
