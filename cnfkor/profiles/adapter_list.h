// The adapter list of the creation and bind dialogs: one line per adapter of the system's
// adapter table, in the order the system reports them (the line's position is the adapter
// number), and the adapter's name kept per line.
#pragma once

#include "cnfkor/profiles/profile_rules.h"
#include "framework/framework.h"

class CAdapterList
{
public:
    // Buffer the adapter table is read into; a larger table counts as a failed call.
    static const unsigned long kTableBufferSize = 165888;

    CAdapterList();

    // Asks the system for the adapter table and adds one line per adapter (the first
    // kMaxAdapterLines) to the combo box. False when the call fails: nothing is added.
    bool Fill(HWND hCombo);
    // Lines added by Fill.
    int Count() const { return m_nCount; }
    // The kept name of line `line` (empty for lines without an adapter name, or out of range).
    const char* Name(int line) const;
    // The first line whose name equals `stored` exactly; -1 when none.
    int Find(const char* stored) const;

private:
    char m_szNames[kMaxAdapterLines][260];
    int m_nCount;
};

// Bounded copy of a text into a field of `size` characters, always terminated.
void CopyBounded(char* dst, size_t size, const char* src);
