/*
 * A list view that sorts its rows through records of its own. AddItem stores a Row pointer as the
 * item data, and that pointer is the only link to the record, so FreeRows must run while the
 * control still has its items. A header click goes through OnColumnClick either to SortByColumn,
 * which numbers the rows and lets the control call CompareRows, or, in check-box mode on column 0,
 * to ticking all rows. OnItemChanged then keeps the header box in step with the rows. Column count
 * and columns have to be set before rows are added or stored widths loaded.
 */
#include "browser/SortListViewEx.h"

#include <cstdlib>
#include <cstring>

#include "ui/HandCursor.h"

IMPLEMENT_DYNCREATE(CSortListViewEx, CListView)

BEGIN_MESSAGE_MAP(CSortListViewEx, CListView)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CSortListViewEx::OnColumnClick)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CSortListViewEx::OnItemChanged)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CSortListViewEx::OnCustomDraw)
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// Indexes into the image list built from MakeHeaderBitmap; index 0 is the empty picture.
const int kHeaderClear = 1;
const int kHeaderTicked = 2;

// Digits with at most one point anywhere, nothing else.
bool IsNumberText(const char* s)
{
    int points = 0;
    if (!*s)
        return false;
    for (; *s; ++s) {
        if (*s == '.') {
            // A second point makes the text an ordinary one, as does a sign: "1.2.3" and "-5" are
            // not numbers here.
            if (++points > 1)
                return false;
        } else if (*s < '0' || *s > '9') {
            return false;
        }
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// DD-MM-YYYY.
bool IsDateText(const char* s)
{
    // The length is checked first, so that the fixed positions read after it lie inside the text.
    // Only the shape counts, not whether the day or month exists.
    if (std::strlen(s) != 10 || s[2] != '-' || s[5] != '-')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!IsDigit(s[i]))
            return false;
    return true;
}

// The result is also the rank in CompareTexts, so the values must keep their order: "" (0), "7"
// (1), "01-02-2020" (2), "abc" (3).
int Kind(const char* s)
{
    if (!*s)
        return 0;
    if (IsNumberText(s))
        return 1;
    if (IsDateText(s))
        return 2;
    return 3;
}

int Sign(long long value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

HBITMAP MakeHeaderBitmap()
{
    // Three 16 x 16 pictures: none, a clear box, a ticked box; magenta is
    // transparent.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and a
    // bitmap compatible with it would have no colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 48, 16);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    const RECT all = {0, 0, 48, 16};
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    // Picture 1 covers x 16 to 32 and picture 2 x 32 to 48; each box keeps 2 pixels clear on every
    // side.
    RECT clear = {18, 2, 30, 14};
    ::DrawFrameControl(dc, &clear, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
    RECT ticked = {34, 2, 46, 14};
    ::DrawFrameControl(dc, &ticked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The caller owns the bitmap and deletes it.
    return bitmap;
}
}  // namespace

CSortListViewEx::~CSortListViewEx()
{
    FreeRows();
}

int CSortListViewEx::CompareTexts(const char* a, const char* b)
{
    const int kindA = Kind(a), kindB = Kind(b);
    // Different kinds never compare by content. Each pair within a kind then follows one single
    // rule, which keeps the order consistent for the sort.
    if (kindA != kindB)
        return kindA < kindB ? -1 : 1;
    switch (kindA) {
    case 0:
        return 0;
    case 1: {
        // By value, "9" comes before "10", which a comparison of characters would reverse.
        const double x = std::strtod(a, nullptr), y = std::strtod(b, nullptr);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
        // Cuts n characters from position `at`. Year, month and day are compared in turn, and the
        // first difference decides: 31-12-2020 comes before 01-01-2021 because 2020 - 2021 is
        // negative.
        auto field = [](const char* s, int at, int n) { return std::atoi(std::string(s + at, static_cast<size_t>(n)).c_str()); };
        if (int d = Sign(field(a, 6, 4) - field(b, 6, 4)))
            return d;
        if (int d = Sign(field(a, 3, 2) - field(b, 3, 2)))
            return d;
        return Sign(field(a, 0, 2) - field(b, 0, 2));
    }
    default:
        // CompareString answers 1, 2 or 3 for less, equal or greater; taking off CSTR_EQUAL, which
        // is 2, gives -1, 0 or 1.
        return ::CompareStringA(LOCALE_USER_DEFAULT, 0, a, -1, b, -1) - CSTR_EQUAL;
    }
}

// Null for an index outside the list and also for a row whose item data is 0, as FreeRows leaves
// it.
CSortListViewEx::Row* CSortListViewEx::GetRow(int row) const
{
    if (row < 0 || row >= GetListCtrl().GetItemCount())
        return nullptr;
    return reinterpret_cast<Row*>(GetListCtrl().GetItemData(row));
}

int CSortListViewEx::AddItem(const std::vector<CString>& texts)
{
    CListCtrl& list = GetListCtrl();
    std::unique_ptr<Row> row(new Row);
    // At least one text, so that texts[0] exists below even when no column count was set. With 3
    // columns and 2 texts given the third stays empty; surplus texts are dropped.
    row->texts.resize(static_cast<size_t>(std::max(m_nColumnCount, 1)));
    for (size_t i = 0; i < row->texts.size() && i < texts.size(); ++i)
        row->texts[i] = texts[i];
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = list.GetItemCount();
    item.pszText = const_cast<char*>(static_cast<const char*>(row->texts[0]));
    item.lParam = reinterpret_cast<LPARAM>(row.get());
    const int index = list.InsertItem(&item);
    if (index < 0)
        return -1;
    // From here the item data owns the record. Until the insertion has succeeded the unique_ptr
    // holds it, so the early return frees it.
    Row* kept = row.release();
    for (int column = 1; column < m_nColumnCount; ++column)
        list.SetItemText(index, column, kept->texts[static_cast<size_t>(column)]);
    return index;
}

bool CSortListViewEx::SetItemKey(int row, int key)
{
    Row* record = GetRow(row);
    if (!record)
        return false;
    record->key = key;
    return true;
}

int CSortListViewEx::GetItemKey(int row) const
{
    const Row* record = GetRow(row);
    // A record starts with key 0, so 0 can also mean a row whose key was not set.
    return record ? record->key : 0;
}

bool CSortListViewEx::SetRowText(int row, int column, const CString& text)
{
    Row* record = GetRow(row);
    // The limit is the number of texts the row got in AddItem, not the present column count.
    if (!record || column < 0 || column >= static_cast<int>(record->texts.size()))
        return false;
    // The copy is what CompareRows reads. The list is not sorted again here, so the row keeps its
    // place until the next SortByColumn.
    record->texts[static_cast<size_t>(column)] = text;
    return GetListCtrl().SetItemText(row, column, text) != FALSE;
}

void CSortListViewEx::FreeRows()
{
    // Without a window there are no items to ask for their records. OnDestroy has freed them by
    // then, which makes the later call from the destructor do nothing.
    if (!GetSafeHwnd())
        return;
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    for (int i = 0; i < count; ++i) {
        delete reinterpret_cast<Row*>(list.GetItemData(i));
        // Clearing the pointer lets FreeRows run again over the same items, since deleting null
        // does nothing.
        list.SetItemData(i, 0);
    }
}

BOOL CSortListViewEx::DeleteAllItems()
{
    // The records go first: once the items are removed, nothing points to them any more.
    FreeRows();
    return GetListCtrl().DeleteAllItems();
}

void CSortListViewEx::OnInitialUpdate()
{
    CListView::OnInitialUpdate();
    CListCtrl& list = GetListCtrl();
    list.SetBkColor(RGB(0xE7, 0xE7, 0xE7));
    // The view type is a field of several bits, so the whole mask is cleared before report mode is
    // set.
    ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS);
    // This call replaces all extended styles. Reading m_bCheckBoxMode keeps the check boxes when
    // SetupHeader(true) ran earlier.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | (m_bCheckBoxMode ? LVS_EX_CHECKBOXES : 0));
}

void CSortListViewEx::SetupHeader(bool checkBoxes)
{
    CListCtrl& list = GetListCtrl();
    // The header is subclassed once. If the list has none yet, the flag stays false and a later
    // call tries again.
    if (!m_bHeaderSubclassed) {
        if (CHeaderCtrl* header = list.GetHeaderCtrl()) {
            m_header.SubclassWindow(header->GetSafeHwnd());
            m_bHeaderSubclassed = true;
        }
    }
    if (!checkBoxes) {
        BYTE* data = nullptr;
        UINT size = 0;
        CString entry;
        // The entry name is the view's control ID in decimal, so views with the same ID share
        // their widths.
        entry.Format("%d", GetDlgCtrlID());
        if (CWinApp* app = AfxGetApp()) {
            if (app->GetProfileBinary("ListCtrls", entry, &data, &size) && data && size > 0) {
                // Widths are applied only if the stored count matches the header's, so the columns
                // must already be inserted.
                m_header.Serialize(data, size);
                m_header.Invalidate();
            }
        }
        // GetProfileBinary allocates the buffer with new[] and leaves it to the caller; it is
        // still null when nothing was read.
        delete[] data;
        return;
    }
    m_bCheckBoxMode = true;
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    // A second call must not create the image list again.
    if (m_bHeaderImageReady)
        return;
    m_headerImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 3);
    HBITMAP bitmap = MakeHeaderBitmap();
    // The list copies the pictures, three from a width of 48, and makes the magenta parts
    // transparent, so the bitmap can be deleted next.
    m_headerImages.Add(bitmap, RGB(255, 0, 255));
    ::DeleteObject(bitmap);
    m_header.SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_headerImages.GetSafeHandle()));
    HDITEMA item = {};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    m_header.GetItem(0, &item);
    item.fmt |= HDF_IMAGE;
    item.iImage = kHeaderClear;
    m_header.SetItem(0, &item);
    // Set last, because OnItemChanged writes the header picture as soon as this is true.
    m_bHeaderImageReady = TRUE;
}

int CALLBACK CSortListViewEx::CompareRows(LPARAM a, LPARAM b, LPARAM view)
{
    const CSortListViewEx* self = reinterpret_cast<const CSortListViewEx*>(view);
    const Row* first = reinterpret_cast<const Row*>(a);
    const Row* second = reinterpret_cast<const Row*>(b);
    // Swapping the records reverses the whole order for a descending sort, kinds included, so
    // empty texts come last.
    if (!self->m_bAscending)
        std::swap(first, second);
    const size_t column = static_cast<size_t>(self->m_nSortColumn);
    // A column beyond a row's texts counts as empty. This also covers rows added while the column
    // count was smaller.
    const char* x = column < first->texts.size() ? static_cast<const char*>(first->texts[column]) : "";
    const char* y = column < second->texts.size() ? static_cast<const char*>(second->texts[column]) : "";
    if (int order = CompareTexts(x, y))
        return order;
    // Equal keys keep the order they had, in either direction.
    const int d = self->m_bAscending ? first->order - second->order : second->order - first->order;
    // Example for a descending tie: a has order 2 and b order 5. After the swap `second` is a, so
    // 2 - 5 is negative and a stays in front.
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

void CSortListViewEx::SortByColumn(int column)
{
    CListCtrl& list = GetListCtrl();
    // The same column again flips the direction, a new one starts ascending. A caller that only
    // wants to sort again after adding rows therefore flips it too.
    m_bAscending = column == m_nSortColumn ? !m_bAscending : TRUE;
    m_nSortColumn = column;
    if (m_header.GetSafeHwnd())
        m_header.SetSortArrow(column, m_bAscending);
    const int count = list.GetItemCount();
    // The present places are noted before the control starts moving rows; CompareRows needs them
    // to settle ties.
    for (int i = 0; i < count; ++i)
        if (Row* row = GetRow(i))
            row->order = i;
    // The control hands CompareRows the item data of two rows, and it uses both without a null
    // check, so each row must have its record.
    list.SortItems(&CSortListViewEx::CompareRows, reinterpret_cast<DWORD_PTR>(this));
}

void CSortListViewEx::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    if (m_bCheckBoxMode && column == 0) {
        HDITEMA item = {};
        item.mask = HDI_IMAGE;
        m_header.GetItem(0, &item);
        item.iImage = item.iImage == kHeaderClear ? kHeaderTicked : kHeaderClear;
        m_header.SetItem(0, &item);
        CListCtrl& list = GetListCtrl();
        // State image 2 is ticked and 1 is not. The state is fixed before the loop because each
        // change comes back through OnItemChanged, which may redraw the header box: while three
        // clear rows are being ticked it shows clear after the first two and ticked after the
        // third.
        const UINT state = INDEXTOSTATEIMAGEMASK(item.iImage == kHeaderTicked ? 2 : 1);
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, state, LVIS_STATEIMAGEMASK);
        return;
    }
    SortByColumn(column);
}

void CSortListViewEx::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (!m_bHeaderImageReady || !(change->uChanged & LVIF_STATE))
        return;
    CListCtrl& list = GetListCtrl();
    // An empty list counts as not all ticked, and the first unticked row ends the loop.
    bool all = list.GetItemCount() > 0;
    // The state image index lies in bits 12 to 15, hence the shift.
    for (int i = 0; all && i < list.GetItemCount(); ++i)
        all = (list.GetItemState(i, LVIS_STATEIMAGEMASK) >> 12) == 2;
    HDITEMA item = {};
    item.mask = HDI_IMAGE;
    item.iImage = all ? kHeaderTicked : kHeaderClear;
    m_header.SetItem(0, &item);
}

void CSortListViewEx::OnMouseMove(UINT nFlags, CPoint point)
{
    LVHITTESTINFO hit = {};
    hit.pt = point;
    const int row = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0 && hit.iSubItem >= 0) {
        ::SetCursor(LoadHandCursor());
    } else {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    }
    Default();
}

void CSortListViewEx::ShowSelectedRow()
{
    CListCtrl& list = GetListCtrl();
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    list.EnsureVisible(row, FALSE);
    // Set only when a row is selected; OnSize then scrolls to it after each size change.
    m_bFollowSelection = true;
}

void CSortListViewEx::OnSize(UINT, int, int)
{
    // The control handles the new size first, so that EnsureVisible below works with the new
    // visible area.
    Default();
    // When a size change moves the rows (the list scrolled back as more
    // rows fit), Wine's control leaves the old pixels where they were: the
    // list then shows rows that are not there and a click on a row's text
    // reaches its neighbour. The whole list paints anew.
    Invalidate();
    if (m_bFollowSelection) {
        CListCtrl& list = GetListCtrl();
        // The selection is looked up anew, so the row followed is the one selected now, not
        // necessarily the one ShowSelectedRow found.
        const int row = list.GetNextItem(-1, LVNI_SELECTED);
        if (row >= 0)
            list.EnsureVisible(row, FALSE);
    }
}

void CSortListViewEx::OnVScroll(UINT, UINT, CScrollBar*)
{
    // The user has chosen what to look at.
    m_bFollowSelection = false;
    Default();
}

BOOL CSortListViewEx::OnMouseWheel(UINT, short, CPoint)
{
    m_bFollowSelection = false;
    return static_cast<BOOL>(Default());
}

void CSortListViewEx::OnDestroy()
{
    // The last moment at which the items, and through them the records, can still be reached.
    FreeRows();
    CListView::OnDestroy();
}

void CSortListViewEx::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // The control sends the per-row stages only if this first stage asks for them.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    // Without the focus the control marks the selected row in the face
    // colour, which is the list's own background: the row the thumbnails
    // come from would not show. It keeps the highlight instead.
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    if (::GetFocus() != m_hWnd && (GetListCtrl().GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) {
        // With the selected flag left on, the control would use its own selection colours instead
        // of the two set here.
        draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
        draw->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        draw->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
    }
}
