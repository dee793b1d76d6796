// The remote-host editor's pure rules: the list line of a host, the entry fields and their
// validation, the record built from them, the duplicate test, and the small pieces of the
// profile list. The view (properties.h) reads the controls into EditorFormTexts, asks
// ReadEditorForm, and shows the prompt it names; everything here is portable.
#pragma once

#include "cnfkor/config/address_assoc.h"
#include "cnfkor/config/kor_config_data.h"

#include <cstdint>
#include <string>

// --- host line -----------------------------------------------------------------------------

// Width of the name column; a longer name shows its first kHostLineNameCut characters and "...".
constexpr int kHostLineNameWidth = 13;
constexpr int kHostLineNameCut = 10;

// The list line of one record: "%s  %03i.%s  %03i.%03i.%03i.%03i  %s" with the name fitted to
// 13 characters, the VELT network, the station ("*  " for 255), the four IP octets (first
// octet first) and the flags column ("DNS *", "DNS", "*" or empty).
std::string FormatHostLine(const _ADDRESSASSOC& host);

// --- entry fields ------------------------------------------------------------------------

// Limits of the text fields (also given to the edit controls).
constexpr int kHostNameMaxChars = kHostIdMaxChars; // 128
constexpr int kStationTextMaxChars = 3;
constexpr int kSeparatorMaxChars = 1;

// Ranges of the numeric fields.
constexpr int kVeltNetMax = 127;
constexpr int kRemoteStationMax = 63;
constexpr int kLocalStationMax = 254;
constexpr int kIpOctetMax = 255;
// Station value that stands for "*", a station on another network layer.
constexpr int kStationOtherLayer = 255;

// The fields of the form, in the order they are exchanged (which decides the prompt the user
// sees first). The view maps each to its control.
enum class EditorField {
    HostName,
    HostNet,
    HostSep,
    IpSep1,
    IpSep2,
    IpSep3,
    Dns,
    LocalSep,
    LocalNet,
    LocalStation,
    AutoDetect,
    Ip1,
    Ip2,
    Ip3,
    Ip4,
    StationText,
};

// What the controls hold, as text (check boxes as flags).
struct EditorFormTexts {
    std::string hostName;
    std::string hostNet;
    std::string hostSep = ".";
    std::string ipSep[3] = {".", ".", "."};
    bool dns = false;
    std::string localSep = ".";
    std::string localNet;
    std::string localStation;
    bool autoDetect = true;
    std::string ip[4];
    std::string stationText;
};

// The view's fields, with the values they start with.
struct EditorFields {
    std::string hostName;
    std::int16_t hostNet = 0;
    std::string hostSep = ".";
    std::string ipSep[3] = {".", ".", "."};
    bool dns = false;
    std::string localSep = ".";
    std::int16_t localNet = 0;
    std::int16_t localStation = 0;
    bool autoDetect = true;
    std::int16_t ip[4] = {0, 0, 0, 0};
    std::string stationText = "0";
    // The value of stationText (255 for "*").
    std::int16_t station = 0;
};

// Why a field was refused, and the prompt that says so.
enum class EditorFault {
    None,
    NotInteger, // prompt 61712
    OutOfRange, // prompt 61714, with low and high
    TooLong,    // prompt 61716, with low = the limit
    BadStation, // message 2009
};

struct EditorCheck {
    EditorFault fault = EditorFault::None;
    EditorField field = EditorField::HostName;
    int low = 0;
    int high = 0;

    bool ok() const { return fault == EditorFault::None; }
};

// Reads the form into fields in the exchange order and stops at the first field that breaks
// its rule (fields read before it are updated, the others keep their values), as the
// framework's validating data exchange does. Integers are whole decimal numbers of the 16-bit
// range with blanks around allowed; octets are range-tested only when DNS is cleared; the
// station text is trimmed and must be "*" or start with a number in 0..63.
EditorCheck ReadEditorForm(const EditorFormTexts& texts, EditorFields& fields);

// The local address as typed, with the rules and prompts of the form's exchange (network
// 0..127, station 0..254, network first). Only when both pass are fields.localNet and
// fields.localStation set; otherwise they keep their values.
EditorCheck ReadLocalAddressFields(const std::string& netText, const std::string& stationText,
                                   EditorFields& fields);

// The texts the fields write into the controls.
EditorFormTexts WriteEditorForm(const EditorFields& fields);

// The station text trimmed of blanks on both sides.
std::string TrimBlanks(const std::string& text);
// The number a station text stands for after trimming: 255 for "*", else the number it
// starts with (optional sign, then digits). False when it is neither.
bool ParseStationText(const std::string& text, int& station);

// All four octet fields hold 255: Add and Update refuse the broadcast address (message
// 57691), whatever the DNS state.
bool IsBroadcastEntry(const EditorFields& fields);

// The record the entry fields describe: Velt from the low 8 bits of the network and the
// station text, Ip from the octets (first octet in the most significant byte, low 8 bits of
// each), Id (cut to kHostIdMaxChars), UseDNS and Dynamic from the fields.
_ADDRESSASSOC BuildHostRecord(const EditorFields& fields);

// The entry fields showing a record (a selection in the list): network, station "*" for 255
// or the number without leading zeros, octets, name, automatic detection, DNS. The local
// address and the separators are left as they are.
void LoadHostIntoFields(const _ADDRESSASSOC& host, EditorFields& fields);

// --- dotted addresses ------------------------------------------------------------------------

// The address edits that work as one dotted address: "." typed in one moves to the next, a
// dotted address pasted into one fills them all.
enum class AddressGroup {
    HostVelt,  // new host's VELT network . station
    HostIp,    // new host's four IP octets
    LocalVelt, // local VELT network . station
};
constexpr int kMaxAddressParts = 4;

// The fields of a group in order; returns how many (2 or 4).
int AddressGroupFields(AddressGroup group, EditorField fields[kMaxAddressParts]);

// A dotted address pasted into a group ("192.168.1.10", "2.5", "0.*"): the text of each field
// of the group, when every part passes its field's rule (network 0..127, remote station "*"
// or 0..63, local station 0..254, octet 0..255; blanks around a part are dropped). Otherwise
// the check names the first field that refuses its part and the prompt the exchange shows for
// it: a missing part is an empty field (not an integer), extra parts stay in the last field.
EditorCheck SplitDottedAddress(const std::string& text, AddressGroup group,
                               std::string parts[kMaxAddressParts]);

// --- duplicates ----------------------------------------------------------------------------

// Whether candidate clashes with table[i] for some i other than skipIndex (-1: none skipped):
// equal Velt; or, for a DNS candidate, equal names; or, for a candidate by IP, equal Ip or
// equal names. Names compare exactly.
bool IsDuplicateHost(const _ADDRESSASSOC& candidate, const CAddressAssocArray& table,
                     int skipIndex = -1);

// The record Add or Update stores: built from the fields, tested against the table (except
// skipIndex) into *clash, then a DNS record gets Ip 0.0.0.0.
_ADDRESSASSOC PrepareHostRecord(const EditorFields& fields, const CAddressAssocArray& table,
                                int skipIndex, bool* clash);

// The line to select after removing line removed from a list that now has remaining lines:
// the same position, the last line when the removed one was last, -1 when none remain.
int SelectionAfterDelete(int removed, int remaining);

// --- profiles ------------------------------------------------------------------------------

// "KOR%02i" of the profile number.
std::string FormatProfileName(int number);
// The profile number of a "KOR%02u" entry; false when the text is not one or names no profile
// (1..9).
bool ParseProfileName(const std::string& name, int& number);

// A profile that could not be loaded: local VELT 0.0, adapter number n, and one host
// "LOCALHOST" (DNS, automatic detection, VELT 0, IP 0.0.0.0). False for a bad slot.
bool ResetUnloadableProfile(CKorConfigData& doc, int slot);
