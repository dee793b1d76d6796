// The decisions of the import and export commands that need no platform: whether a file can
// be a configuration export at all, whether the tree it holds is of the kind the command
// expects, and the order of the steps of a safe restore with what each failure undoes.
#pragma once

#include <cstddef>
#include <cstdint>

// What a file brought back is meant to hold.
enum class HiveKind {
    WholeConfiguration, // the application key: profile keys, test options, CurrentVersion
    RemoteHosts,        // one profile's Connections<n> key
};

// What the top key of a loaded file holds, as far as the kind check needs it.
struct HiveShape {
    bool hasNumberValue = false; // a value named "Number" at the top
    std::uint32_t subkeyCount = 0;
};

// Whether a tree of this shape may replace a key of this kind. Remote hosts hold a Number
// value and no subkey; a whole configuration holds no Number at its top. A profile's file
// brought in as a whole configuration would wipe every profile, and a whole configuration
// brought in as remote hosts would empty the profile: both are refused.
bool HiveFitsKind(HiveKind kind, const HiveShape& shape);

// What the bytes of a file say about it before the platform is asked to load it.
enum class HiveFileState {
    Plausible,   // looks like a complete hive file
    Empty,       // no byte at all
    CutShort,    // the start of a hive file, but not all of it
    NotAnExport, // not a hive file
};

// The first bytes of the file the check needs (fewer when the file is shorter).
constexpr std::size_t kHiveFileHeadBytes = 4096;

// Checks a file from its first bytes (head, up to kHiveFileHeadBytes), its size and its last
// byte (ignored when fileSize is 0). Two formats are known: the platform's binary hive
// ("regf" base block, whose checksum and data length are checked against the file size) and
// the text form some registries write ("WINE REGISTRY Version 2" first line, ending with a
// line break). A text file cut exactly at a line break cannot be told from a shorter export.
HiveFileState CheckHiveFile(const unsigned char* head, std::size_t headLen, std::uint64_t fileSize,
                            unsigned char lastByte);

// The steps of a restore that replaces a target key with the tree of a file. Each step
// returns 0 on success, else the platform's result code. The program implements them over
// the registry (hive_io.cpp); tests implement them in memory.
class CHiveRestoreSteps
{
public:
    virtual ~CHiveRestoreSteps() = default;
    // Loads the file as a temporary tree.
    virtual long LoadFile() = 0;
    // Reads the shape of the loaded tree.
    virtual long ReadShape(HiveShape& shape) = 0;
    // Copies the target's whole content aside.
    virtual long CopyTargetAside() = 0;
    // Deletes the target's values and subkeys.
    virtual long ClearTarget() = 0;
    // Copies the loaded tree into the (empty) target.
    virtual long CopyIntoTarget() = 0;
    // A further change that belongs to the same restore (e.g. keeping a subkey); 0 when there
    // is nothing to do.
    virtual long AfterCopy() = 0;
    // Empties the target and copies the aside copy back into it.
    virtual long PutTargetBack() = 0;
    // Removes the aside copy (also what a failed CopyTargetAside left).
    virtual void DropAside() = 0;
    // Unloads the temporary tree.
    virtual void UnloadFile() = 0;
};

enum class RestoreStatus {
    Done,      // the target holds the file's tree
    WrongKind, // the file holds another kind of tree; nothing was changed
    Failed,    // a step failed (code); the target was put back as it was
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Failed;
    long code = 0; // the first failed step's code; 0 when Done or WrongKind
    // The target could not be put back after a failure: its aside copy is kept, not dropped.
    bool putBackFailed = false;
};

// Runs a restore: load, check the kind, copy the target aside, clear it, copy the file's tree
// in, the further change; on a failure after the copy aside, the target is put back. The
// aside copy is dropped unless putting it back failed; the temporary tree is unloaded on
// every path once it was loaded.
RestoreResult RunSafeRestore(CHiveRestoreSteps& steps, HiveKind kind);
