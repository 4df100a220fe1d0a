// The TWAIN source manager's structures, codes and entry, declared from the
// protocol's public documentation (version 1.x): the platform headers have
// none. Structures are packed to 2 bytes, as the protocol lays them out on
// Windows.
#pragma once

#include <windows.h>

#include <cstdint>

typedef uint16_t TW_UINT16;
typedef int16_t TW_INT16;
typedef uint32_t TW_UINT32;
typedef int32_t TW_INT32;
// Two bytes wide, unlike the four-byte Windows BOOL, so the two cannot stand in for each other in
// a structure.
typedef uint16_t TW_BOOL;
typedef HANDLE TW_HANDLE;
typedef void* TW_MEMREF;
// Room for 33 characters and the terminator.
typedef char TW_STR32[34];

#pragma pack(push, 2)

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// The packing matters here: SupportedGroups lies at offset 50 (4 + 42 + 2 + 2), where default
// alignment would move it to 52 and shift the names after it.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

// Passed both to enable and to disable a source.
struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

// EOJ follows at offset 2 only because of the packing. Count is unsigned, so a source that reports
// -1 for an unknown number reads as 65535, which still counts as images pending.
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 EOJ;
};

// pEvent points to the window's MSG; the source writes its own notice into TWMessage.
struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

// A fixed-point number, Whole + Frac / 65536: 300.5 is Whole 300 and Frac 32768, and -0.5 is Whole
// -1 and Frac 32768.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

// BitsPerSample has one entry per sample, of which the first SamplesPerPixel count: 24-bit colour
// has 3 samples of 8 bits.
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

// hContainer is a global memory handle, and ConType tells which structure lies in it.
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

// Item takes 32 bits even for a 16-bit value; ItemType tells how to read it.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

#pragma pack(pop)

// The single entry for all requests: group, dat and msg together select the operation and so the
// type behind data. A null dest addresses the manager itself.
typedef TW_UINT16(WINAPI* DSMENTRYPROC)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data);

// Data groups.
const TW_UINT32 DG_CONTROL = 0x0001;
// Groups are bits and can be combined, as in SupportedGroups.
const TW_UINT32 DG_IMAGE = 0x0002;
// Data argument types.
const TW_UINT16 DAT_CAPABILITY = 0x0001;
const TW_UINT16 DAT_EVENT = 0x0002;
const TW_UINT16 DAT_IDENTITY = 0x0003;
const TW_UINT16 DAT_PARENT = 0x0004;
const TW_UINT16 DAT_PENDINGXFERS = 0x0005;
const TW_UINT16 DAT_STATUS = 0x0008;
const TW_UINT16 DAT_USERINTERFACE = 0x0009;
const TW_UINT16 DAT_IMAGEINFO = 0x0101;
const TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
// Messages.
const TW_UINT16 MSG_NULL = 0x0000;
const TW_UINT16 MSG_GET = 0x0001;
const TW_UINT16 MSG_GETDEFAULT = 0x0003;
const TW_UINT16 MSG_GETFIRST = 0x0004;
const TW_UINT16 MSG_GETNEXT = 0x0005;
const TW_UINT16 MSG_SET = 0x0006;
const TW_UINT16 MSG_RESET = 0x0007;
const TW_UINT16 MSG_XFERREADY = 0x0101;
const TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
const TW_UINT16 MSG_CLOSEDSOK = 0x0103;
const TW_UINT16 MSG_OPENDSM = 0x0301;
const TW_UINT16 MSG_CLOSEDSM = 0x0302;
const TW_UINT16 MSG_OPENDS = 0x0401;
const TW_UINT16 MSG_CLOSEDS = 0x0402;
const TW_UINT16 MSG_DISABLEDS = 0x0501;
const TW_UINT16 MSG_ENABLEDS = 0x0502;
const TW_UINT16 MSG_PROCESSEVENT = 0x0601;
const TW_UINT16 MSG_ENDXFER = 0x0701;
// Return codes.
const TW_UINT16 TWRC_SUCCESS = 0;
const TW_UINT16 TWRC_FAILURE = 1;
// A nonzero code is not always a failure: this one reports success with a changed value, and
// TWRC_XFERDONE a completed transfer.
const TW_UINT16 TWRC_CHECKSTATUS = 2;
const TW_UINT16 TWRC_CANCEL = 3;
const TW_UINT16 TWRC_DSEVENT = 4;
const TW_UINT16 TWRC_NOTDSEVENT = 5;
const TW_UINT16 TWRC_XFERDONE = 6;
const TW_UINT16 TWRC_ENDOFLIST = 7;
// Condition codes.
const TW_UINT16 TWCC_SUCCESS = 0;
const TW_UINT16 TWCC_BUMMER = 1;
const TW_UINT16 TWCC_BADPROTOCOL = 9;
const TW_UINT16 TWCC_SEQERROR = 11;
// Containers, item types, capabilities, countries and languages.
const TW_UINT16 TWON_ONEVALUE = 5;
// Leaves the choice of container to the source.
const TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
const TW_UINT16 TWTY_INT16 = 0x0001;
const TW_UINT16 TWTY_UINT16 = 0x0004;
const TW_UINT16 CAP_XFERCOUNT = 0x0001;
const TW_UINT16 TWLG_ENGLISH_USA = 13;
const TW_UINT16 TWCY_CHINA = 86;
