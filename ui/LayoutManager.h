// CLayoutManager: lays out a dialog's controls from a window map, a tree of
// rows and columns whose entries are fixed, proportional, of a fixed size
// or filling. Each entry names its control by id; several entries may name
// the same id (the dialog's unnamed static texts), and the n-th of them is
// the n-th control of that id in the order the dialog created them.
//
// A control may give its own size limits: the dialog, then the control, is
// sent the registered message "WM_VELLUMARUPLOADERWINMGR" with wParam = the
// control id and lParam = a CLayoutManager::SizeInfo to fill; a non-zero
// answer means the block was filled.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "framework/Afx.h"

// One entry of a window map. The map is an array: a group entry is followed
// by its children and closed by an end entry; the whole map is closed by an
// end entry (or an entry with flags 0).
struct CWinMapEntry {
    // The group kinds, in the high nibble of the low byte of the flags.
    enum : uint16_t { kVertical = 0x10, kHorizontal = 0x20, kEnd = 0xF0, kGroupMask = 0xF0 };
    // The leaf kinds, in the low nibble: size along the parent's axis fixed
    // (value; a negative value fixes the size at its magnitude but lets it
    // shrink to 0), a percentage of the parent's extent, the room left over,
    // a fixed width and height (low and high 16 bits of the value; 0 takes
    // the control's first size), half of the room left over.
    enum : uint16_t { kFixed = 1, kPercent = 2, kFill = 3, kSize = 4, kHalfFill = 5, kKindMask = 0x0F };

    CWinMapEntry(uint16_t flags, int32_t id = 0, int32_t value = 0) : flags(flags), id(id), value(value) {}

    bool IsGroup() const { return (flags & kGroupMask) == kVertical || (flags & kGroupMask) == kHorizontal; }
    bool IsEnd() const { return flags == 0 || (flags & kGroupMask) == kEnd; }
    uint16_t Kind() const { return flags & kKindMask; }
    bool IsFilling() const { return Kind() == kFill || Kind() == kHalfFill; }
    CRect Rect() const { return CRect(left, top, right, bottom); }
    void SetRect(const CRect& rect)
    {
        left = rect.left;
        top = rect.top;
        right = rect.right;
        bottom = rect.bottom;
    }

    CWinMapEntry* next = nullptr;   // next sibling
    CWinMapEntry* child = nullptr;  // first child of a group
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint16_t flags;
    int32_t id;
    // A group: horizontal margin in the low, vertical margin in the high
    // 16 bits. A leaf: by kind (see above).
    int32_t value;
};

// Map-building helpers, as a derived dialog writes its map.
inline CWinMapEntry BeginRows(int32_t marginX = 0, int32_t marginY = 0, uint16_t kind = 0)
{
    return CWinMapEntry(CWinMapEntry::kVertical | kind, 0, (marginY << 16) | (marginX & 0xFFFF));
}
inline CWinMapEntry BeginColumns(int32_t marginX = 0, int32_t marginY = 0, uint16_t kind = 0)
{
    return CWinMapEntry(CWinMapEntry::kHorizontal | kind, 0, (marginY << 16) | (marginX & 0xFFFF));
}
inline CWinMapEntry EndGroup() { return CWinMapEntry(CWinMapEntry::kEnd); }

class CLayoutManager : public CObject {
public:
    // The block a control fills in answer to the size query.
    struct SizeInfo {
        int32_t id;
        int32_t flag;  // 1
        int32_t prefWidth;
        int32_t prefHeight;
        int32_t minWidth;
        int32_t minHeight;
        int32_t maxWidth;
        int32_t maxHeight;
        int32_t width;   // the entry's current width and height
        int32_t height;
    };
    static constexpr int32_t kMaxExtent = 32767;

    // Links the map (it must outlive the manager).
    explicit CLayoutManager(CWinMapEntry* pMap);
    ~CLayoutManager() override = default;

    // Binds the entries to the dialog's controls and takes their places.
    virtual void ReadRects(CWnd* pDialog);
    // Lays the tree out into rect (dialog client coordinates).
    virtual void Layout(const CRect& rect);
    // Moves the controls to their entries' places in one batch.
    virtual void Apply();
    // The root's minimum and maximum client size.
    void GetRootLimits(CSize& minimum, CSize& maximum);

    CWinMapEntry* GetRoot() const { return m_pMap; }
    // The control bound to the entry (null for none).
    HWND ControlOf(const CWinMapEntry* entry) const;
    // The registered size-query message.
    static UINT QueryMessage();

protected:
    struct Limits {
        CSize pref;
        CSize min;
        CSize max;
    };
    virtual Limits GetMinMax(CWinMapEntry* entry, const CWinMapEntry* parent);
    virtual void PlaceChild(CWinMapEntry* entry, const CRect& rect);
    virtual void PositionChildren(CWinMapEntry* group, const CRect& inner, const std::vector<int32_t>& extents);

private:
    static CWinMapEntry* LinkMap(CWinMapEntry* entry);
    CRect Inner(const CWinMapEntry* group, const CRect& rect) const;

    CWinMapEntry* m_pMap;
    CWnd* m_pDialog = nullptr;
    std::map<const CWinMapEntry*, HWND> m_controls;
};
