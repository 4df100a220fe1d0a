/*
 * Computes where a dialog's controls go from a flat array of entries, which the constructor links
 * into a tree of groups and children. ReadRects ties the entries to the dialog's windows, Layout
 * then works down the tree and stores a rectangle in each entry, and Apply moves the windows to
 * those rectangles; the calls are needed in that order. GetMinMax works out the size limits of an
 * entry, asking the dialog and the control on the way. The array itself is changed, as links,
 * rectangles and measured sizes are kept in its entries, and it must outlive the manager.
 */
#include "ui/LayoutManager.h"

#include <algorithm>

namespace {
void Add(CSize& sum, const CSize& more)
{
    sum.cx += more.cx;
    sum.cy += more.cy;
}
// The direction is a value within the group bits, so the whole mask is compared instead of testing
// one bit.
bool IsVertical(const CWinMapEntry* group) { return (group->flags & CWinMapEntry::kGroupMask) == CWinMapEntry::kVertical; }
int32_t Along(const CSize& size, bool vertical) { return vertical ? size.cy : size.cx; }
}  // namespace

// Windows gives the same number for the same name, so a dialog or control can recognise the query
// by registering that name too. The static keeps it to one registration.
UINT CLayoutManager::QueryMessage()
{
    static const UINT message = ::RegisterWindowMessageA("WM_VELLUMARUPLOADERWINMGR");
    return message;
}

CLayoutManager::CLayoutManager(CWinMapEntry* pMap) : m_pMap(pMap)
{
    if (m_pMap && !m_pMap->IsEnd())
        LinkMap(m_pMap);
}

// Returns the entry after the group's end entry, where the caller goes on. For group G, A, group
// H, B, end, C, end: A.next is H, H.child is B, the inner call returns C, and H.next becomes C.
// Each group, the root included, needs its end entry, or the walk runs past the array.
CWinMapEntry* CLayoutManager::LinkMap(CWinMapEntry* entry)
{
    // entry is a group: its children follow it up to its end entry.
    CWinMapEntry* previous = nullptr;
    CWinMapEntry* current = entry + 1;
    while (!current->IsEnd()) {
        if (previous)
            previous->next = current;
        else
            entry->child = current;
        previous = current;
        current = current->IsGroup() ? LinkMap(current) : current + 1;
    }
    return current + 1;
}

HWND CLayoutManager::ControlOf(const CWinMapEntry* entry) const
{
    const auto found = m_controls.find(entry);
    return found == m_controls.end() ? nullptr : found->second;
}

// Ties map entries to the dialog's windows and takes over their present rectangles, in the
// dialog's client coordinates. Calling it again starts afresh, so it also serves after controls
// were added or removed.
void CLayoutManager::ReadRects(CWnd* pDialog)
{
    m_pDialog = pDialog;
    m_controls.clear();
    if (!m_pMap || !pDialog)
        return;
    // The dialog's children in the order they were made; several entries
    // naming one id take its controls in that order.
    std::map<int32_t, std::vector<HWND>> byId;
    // Ids are cut to 16 signed bits on both sides, so 65535 and -1 count as the same id.
    for (HWND child = ::GetWindow(pDialog->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        byId[static_cast<int32_t>(static_cast<int16_t>(::GetDlgCtrlID(child)))].push_back(child);
    std::map<int32_t, size_t> taken;
    // Walk the tree in map order.
    auto visit = [&](auto&& self, CWinMapEntry* entry) -> void {
        for (; entry; entry = entry->next) {
            if (entry->id != 0) {
                const int32_t key = static_cast<int32_t>(static_cast<int16_t>(entry->id));
                auto& controls = byId[key];
                // Counts the uses of each id: the second entry with id -1 gets the second such
                // control. An entry beyond the last control stays without one.
                const size_t index = taken[key]++;
                if (index < controls.size()) {
                    HWND control = controls[index];
                    m_controls[entry] = control;
                    CRect rect;
                    ::GetWindowRect(control, &rect);
                    pDialog->ScreenToClient(&rect);
                    entry->SetRect(rect);
                    // A kSize entry with value 0 takes the control's present size, height in the
                    // high word and width in the low: 200 x 30 is stored as (30 << 16) | 200. The
                    // value is no longer 0 afterwards, so a later call keeps this first size.
                    if (entry->Kind() == CWinMapEntry::kSize && !entry->IsGroup() && entry->value == 0)
                        entry->value = (rect.Height() << 16) | (rect.Width() & 0xFFFF);
                }
            }
            if (entry->IsGroup())
                self(self, entry->child);
        }
    };
    visit(visit, m_pMap);
}

// Takes the group's margins off each side. A margin is at most half the extent, so the result
// never turns inside out: a width of 10 with a margin of 8 uses 5 and leaves 0.
CRect CLayoutManager::Inner(const CWinMapEntry* group, const CRect& rect) const
{
    const int32_t marginX = std::min<int32_t>(group->value & 0xFFFF, rect.Width() / 2);
    const int32_t marginY = std::min<int32_t>((group->value >> 16) & 0xFFFF, rect.Height() / 2);
    return CRect(rect.left + marginX, rect.top + marginY, rect.right - marginX, rect.bottom - marginY);
}

// Works out the smallest, largest and preferred size of an entry. Later steps override earlier
// ones: the present rectangle, the children's sums, the entry's kind, then the control's
// visibility or the answer to the query.
CLayoutManager::Limits CLayoutManager::GetMinMax(CWinMapEntry* entry, const CWinMapEntry* parent)
{
    Limits limits;
    limits.min = CSize(0, 0);
    limits.max = CSize(kMaxExtent, kMaxExtent);
    limits.pref = CSize(entry->right - entry->left, entry->bottom - entry->top);
    // The root has no parent and is treated as if it stood in a vertical group.
    const bool parentVertical = parent ? IsVertical(parent) : true;

    if (entry->IsGroup()) {
        const bool vertical = IsVertical(entry);
        CSize minSum(0, 0), maxSum(0, 0), prefSum(0, 0);
        CSize minBig(0, 0), maxSmall(kMaxExtent, kMaxExtent), prefBig(0, 0);
        // Both the sum and the extreme are gathered for each direction, as the group's direction
        // decides which applies: along it sizes add up, across it the most demanding child counts.
        // Two children of 50 x 20 and 80 x 30 prefer 80 x 50 in a vertical group and 130 x 30 in a
        // horizontal one.
        for (CWinMapEntry* child = entry->child; child; child = child->next) {
            const Limits c = GetMinMax(child, entry);
            Add(minSum, c.min);
            Add(maxSum, c.max);
            Add(prefSum, c.pref);
            minBig = CSize(std::max(minBig.cx, c.min.cx), std::max(minBig.cy, c.min.cy));
            maxSmall = CSize(std::min(maxSmall.cx, c.max.cx), std::min(maxSmall.cy, c.max.cy));
            prefBig = CSize(std::max(prefBig.cx, c.pref.cx), std::max(prefBig.cy, c.pref.cy));
        }
        if (entry->child) {
            if (vertical) {
                limits.min = CSize(minBig.cx, minSum.cy);
                limits.max = CSize(maxSmall.cx, std::min<int32_t>(maxSum.cy, kMaxExtent));
                limits.pref = CSize(prefBig.cx, prefSum.cy);
            } else {
                limits.min = CSize(minSum.cx, minBig.cy);
                limits.max = CSize(std::min<int32_t>(maxSum.cx, kMaxExtent), maxSmall.cy);
                limits.pref = CSize(prefSum.cx, prefBig.cy);
            }
        }
        // Margins lie on both sides, so a margin of 5 adds 10. The maximum is capped again, since
        // kMaxExtent stands for no limit.
        const CSize margins(2 * (entry->value & 0xFFFF), 2 * ((entry->value >> 16) & 0xFFFF));
        Add(limits.min, margins);
        Add(limits.pref, margins);
        limits.max = CSize(std::min<int32_t>(limits.max.cx + margins.cx, kMaxExtent),
                           std::min<int32_t>(limits.max.cy + margins.cy, kMaxExtent));
    }

    switch (entry->Kind()) {
    case CWinMapEntry::kFixed: {
        // A negative value makes the size an upper bound: 40 gives a minimum of 40, while -40
        // gives a minimum of 0, with 40 preferred and largest in both cases.
        const int32_t size = entry->value < 0 ? -entry->value : entry->value;
        if (parentVertical) {
            limits.pref.cy = limits.max.cy = size;
            limits.min.cy = entry->value < 0 ? 0 : size;
        } else {
            limits.pref.cx = limits.max.cx = size;
            limits.min.cx = entry->value < 0 ? 0 : size;
        }
        break;
    }
    case CWinMapEntry::kPercent:
        if (parent) {
            // The share is taken of the parent's rectangle inside its margins, so PlaceChild must
            // have set that rectangle first. With 200 pixels of inner height, 30 percent is 60.
            const CRect room = Inner(parent, parent->Rect());
            if (parentVertical)
                limits.pref = CSize(room.Width(), room.Height() * entry->value / 100);
            else
                limits.pref = CSize(room.Width() * entry->value / 100, room.Height());
        }
        break;
    case CWinMapEntry::kSize:
        if (!entry->IsGroup())
            limits.pref = CSize(entry->value & 0xFFFF, (entry->value >> 16) & 0xFFFF);
        break;
    case CWinMapEntry::kFill:
    case CWinMapEntry::kHalfFill:
        // A filling entry asks for its minimum along the axis; the room
        // left over is added when it is placed.
        if (parentVertical)
            limits.pref.cy = limits.min.cy;
        else
            limits.pref.cx = limits.min.cx;
        break;
    default:
        break;
    }

    if (HWND control = ControlOf(entry)) {
        // The dialog's own visibility is checked because a child of a hidden window counts as
        // invisible too; otherwise a layout made before the dialog is shown would shrink its
        // controls to nothing.
        if (!::IsWindowVisible(control) && m_pDialog && m_pDialog->IsWindowVisible()) {
            // A control hidden while the dialog shows takes no room.
            limits.pref = CSize(0, 0);
            limits.min = CSize(0, 0);
        } else {
            // The structure goes out filled with the limits found so far, so a receiver needs to
            // change only the fields it cares about. The control is asked only when the dialog
            // returns 0, and without a non-zero answer the limits stay as they are.
            SizeInfo info = {entry->id, 1, limits.pref.cx, limits.pref.cy, limits.min.cx, limits.min.cy,
                             limits.max.cx, limits.max.cy, entry->right - entry->left, entry->bottom - entry->top};
            const WPARAM id = static_cast<WPARAM>(static_cast<UINT>(entry->id));
            LRESULT answered = m_pDialog ? m_pDialog->SendMessage(QueryMessage(), id, reinterpret_cast<LPARAM>(&info)) : 0;
            if (!answered)
                answered = ::SendMessageA(control, QueryMessage(), id, reinterpret_cast<LPARAM>(&info));
            if (answered) {
                limits.pref = CSize(info.prefWidth, info.prefHeight);
                limits.min = CSize(info.minWidth, info.minHeight);
                limits.max = CSize(std::min(info.maxWidth, kMaxExtent), std::min(info.maxHeight, kMaxExtent));
            }
        }
    }

    // The minimum is applied last and wins over a smaller maximum: a preference of 50 with minimum
    // 60 and maximum 40 becomes 60.
    limits.pref.cx = std::max(limits.min.cx, std::min(limits.pref.cx, limits.max.cx));
    limits.pref.cy = std::max(limits.min.cy, std::min(limits.pref.cy, limits.max.cy));
    return limits;
}

void CLayoutManager::Layout(const CRect& rect)
{
    if (m_pMap && !m_pMap->IsEnd())
        PlaceChild(m_pMap, rect);
}

// Stores the entry's rectangle, then shares a group's inner room among its children. The rectangle
// has to be stored first, because GetMinMax reads it for percent children.
void CLayoutManager::PlaceChild(CWinMapEntry* entry, const CRect& rect)
{
    entry->SetRect(rect);
    if (!entry->IsGroup())
        return;
    const bool vertical = IsVertical(entry);
    const CRect inner = Inner(entry, rect);
    int32_t room = vertical ? inner.Height() : inner.Width();
    std::vector<int32_t> extents;
    CWinMapEntry* filling = nullptr;
    size_t fillingIndex = 0;
    for (CWinMapEntry* child = entry->child; child; child = child->next) {
        const Limits limits = GetMinMax(child, entry);
        // Room is given out in map order. When it runs short, later children get what is left,
        // down to 0, even below their minimum.
        const int32_t extent = std::max(0, std::min(Along(limits.pref, vertical), room));
        room -= extent;
        // Only the first filling child gets the leftover room; further ones keep the extent they
        // were given above.
        if (child->IsFilling() && !filling) {
            filling = child;
            fillingIndex = extents.size();
        }
        extents.push_back(extent);
    }
    // With 100 pixels and children of 30, filling (minimum 0) and 20, 50 are left over. A kFill
    // child gets all 50; a kHalfFill child gets 25, and the other 25 stay empty at the group's
    // end.
    if (filling && room > 0)
        extents[fillingIndex] += filling->Kind() == CWinMapEntry::kFill ? room : room / 2;
    PositionChildren(entry, inner, extents);
}

// Lays the children end to end along the group's direction and gives each the full inner extent
// across it. Needs one extent per child, in the same order. Calling PlaceChild for each one
// carries the layout down into nested groups.
void CLayoutManager::PositionChildren(CWinMapEntry* group, const CRect& inner, const std::vector<int32_t>& extents)
{
    const bool vertical = IsVertical(group);
    int32_t at = vertical ? inner.top : inner.left;
    size_t index = 0;
    for (CWinMapEntry* child = group->child; child; child = child->next, ++index) {
        const int32_t extent = extents[index];
        const CRect place = vertical ? CRect(inner.left, at, inner.right, at + extent)
                                     : CRect(at, inner.top, at + extent, inner.bottom);
        at += extent;
        PlaceChild(child, place);
    }
}

// Limits for the whole map, margins included. Without a usable map they are 0 and kMaxExtent, that
// is, no restriction.
void CLayoutManager::GetRootLimits(CSize& minimum, CSize& maximum)
{
    minimum = CSize(0, 0);
    maximum = CSize(kMaxExtent, kMaxExtent);
    if (!m_pMap || m_pMap->IsEnd())
        return;
    const Limits limits = GetMinMax(m_pMap, nullptr);
    minimum = limits.min;
    maximum = limits.max;
}

void CLayoutManager::Apply()
{
    if (!m_pDialog || !m_pMap)
        return;
    // The moves are collected and carried out together, so the controls are not seen shifting one
    // by one.
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_controls.size()));
    auto visit = [&](auto&& self, CWinMapEntry* entry) -> void {
        for (; entry; entry = entry->next) {
            HWND control = ControlOf(entry);
            if (control && batch) {
                // The handle may change with each call, so the returned one must be used from then
                // on.
                batch = ::DeferWindowPos(batch, control, nullptr, entry->left, entry->top, entry->right - entry->left,
                                         entry->bottom - entry->top, SWP_NOZORDER | SWP_NOACTIVATE);
            } else if (!control) {
                // Room without a control: the dialog repaints it.
                const CRect rect = entry->Rect();
                m_pDialog->InvalidateRect(&rect);
            }
            if (entry->IsGroup())
                self(self, entry->child);
        }
    };
    visit(visit, m_pMap);
    if (batch)
        ::EndDeferWindowPos(batch);
}
