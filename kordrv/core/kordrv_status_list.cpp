/*
 * Builds the text of one row of the connection status dialog from a snapshot of configured and
 * added entries. Each public formatter first bounds the position or slot. It then filters the
 * entry by mode: every entry in VELT mode, only IsHeadEntry entries in IP mode. A kept entry goes
 * to BuildLine together with its head, looked up in the same snapshot. A skipped row comes back as
 * NotListed with an empty buffer.
 */
#include "kordrv/core/kordrv_status_list.h"

#include "shared/text_format.h"

namespace kordrv
{

using namespace kortext;

namespace
{

// Adds kRedirectionError twice, the whole name field, 10 more characters and kIpPrefix; keeping
// that below kStatusLineSize means BuildLine's output is never cut.
static_assert(sizeof(kRedirectionError) - 1 + sizeof(DRV_CONN_ENTRY::name) + 10 +
                      sizeof(kIpPrefix) - 1 + sizeof(kRedirectionError) - 1 <
                  kStatusLineSize,
              "the longest status line fits kStatusLineSize");

StatusLine BuildLine(const DRV_CONN_ENTRY& entry, const DRV_CONN_ENTRY* head, StatusMode mode,
                     char* buf, std::size_t size)
{
    TextWriter out(buf, size);
    // When no head was found, kRedirectionError stands in for both the state prefix and the
    // address, and the result is HeadMissing instead of Listed.
    if (head)
        out.Text(head->connected != 0 ? kConnectedPrefix : kDisconnectedPrefix);
    else
        out.Text(kRedirectionError);
    out.Text(entry.name, sizeof(entry.name)); // the service's terminator is not trusted
    // Only VELT rows show net and station, as " (net.station)" after the name; IP rows go straight
    // to the address.
    if (mode == StatusMode::Velt) {
        out.Text(" (");
        out.Unsigned(entry.net);
        out.Char('.');
        out.Unsigned(entry.station);
        out.Char(')');
    }
    out.Text(kIpPrefix);
    if (head)
        out.DottedIp(head->ip);
    else
        out.Text(kRedirectionError);
    return head ? StatusLine::Listed : StatusLine::HeadMissing;
}

StatusLine NotListed(char* buf, std::size_t size)
{
    // Tolerates a null or zero-sized buffer, so a caller may ask only for the classification.
    if (buf && size > 0)
        buf[0] = '\0';
    return StatusLine::NotListed;
}

bool Listed(const DRV_CONN_ENTRY& entry, StatusMode mode)
{
    return mode == StatusMode::Velt || IsHeadEntry(entry);
}

} // namespace

const char* StatusCaption(StatusMode mode)
{
    return mode == StatusMode::Velt ? kStatusCaptionVelt : kStatusCaptionIp;
}

StatusLine FormatConfiguredStatusLine(const DRV_ENTRY_COPIES& copies, std::uint32_t position,
                                      StatusMode mode, char* buf, std::size_t size)
{
    // cfg_count is capped at kDrvMaxEntries, so a larger count in the snapshot cannot index past
    // the cfg array.
    const std::uint32_t count =
        copies.cfg_count < kDrvMaxEntries ? copies.cfg_count : kDrvMaxEntries;
    if (position >= count)
        return NotListed(buf, size);
    const DRV_CONN_ENTRY& entry = copies.cfg[position];
    if (!Listed(entry, mode))
        return NotListed(buf, size);
    return BuildLine(entry, FindConfiguredHead(copies, entry), mode, buf, size);
}

StatusLine FormatAddedStatusLine(const DRV_ENTRY_COPIES& copies, std::uint32_t slot,
                                 std::uint32_t addedSlotBound, StatusMode mode, char* buf,
                                 std::size_t size)
{
    if (slot >= ClampAddedSlotBound(addedSlotBound))
        return NotListed(buf, size);
    const DRV_CONN_ENTRY& entry = copies.added[slot];
    // Slots whose id is 0 are skipped; for the others the head is looked up by the entry's link
    // among the slots below the bound.
    if (entry.id == 0 || !Listed(entry, mode))
        return NotListed(buf, size);
    return BuildLine(entry, FindEntryById(copies, addedSlotBound, entry.link), mode, buf, size);
}

} // namespace kordrv
