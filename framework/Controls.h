// The control wrappers: CStatic, CButton, CEdit, CComboBox, CListBox,
// CScrollBar, CProgressCtrl, CSliderCtrl, CHeaderCtrl, CTabCtrl, CListCtrl,
// CTreeCtrl and CImageList.
//
// Behave as the framework's documented control classes: each is a CWnd over
// the system control class, made with Create (styles plus WS_CHILD) or bound
// to a dialog's control with DDX_Control/SubclassDlgItem, and its members
// send the control's own messages. Owner-drawn buttons, headers, list
// controls, list boxes and combo boxes get their parent's WM_DRAWITEM (and
// WM_MEASUREITEM) through reflection, as the virtual DrawItem (MeasureItem).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/Wnd.h"

class CImageList;
// Only pointers to it are used here; code that converts one to an HBITMAP needs the full class, as
// Controls.cpp gets from Gdi.h.
class CBitmap;

// A label, picture or icon. The window style given at creation decides which of these it can show.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // Unlike the other Create members here, nID may be left out. Statics made that way share one
    // id and can't be told apart by it.
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF)
    {
        return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // Needs the SS_BITMAP style. The result is the bitmap shown before, or null; the caller stays
    // responsible for both and must keep the new one alive while it is shown.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    // Needs the SS_ICON style and returns the previous icon. This message carries the handle in
    // wParam, where STM_SETIMAGE above has it in lParam.
    HICON SetIcon(HICON hIcon)
    {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
};

// Push buttons, check boxes, radio buttons and group boxes, told apart only by the BS_ style bits.
// An owner-drawn one overrides DrawItem.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    // BST_UNCHECKED, BST_CHECKED or, for three-state buttons, BST_INDETERMINATE, so it should not
    // be treated as a plain yes or no there.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    // Sets the mark without a BN_CLICKED to the parent, and does not clear the other radio buttons
    // of a group.
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    // A set of bits: the check state is combined with the pushed, focus and similar flags, so mask
    // it before comparing.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes only the pressed look; the check state stays as it is.
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
    // The button's own BS_ bits live in the low word and the general WS_ bits in the high one. A
    // style of 0x50010003 gives 0x0003, which is BS_AUTOCHECKBOX.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    // Takes BS_ bits only, the same low word that GetButtonStyle returns.
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // Needs the BS_BITMAP style to show the picture alone. Returns the previous bitmap and leaves
    // the deleting to the caller.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    // Owner-drawn buttons draw themselves here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    // Sends a reflected WM_DRAWITEM to DrawItem and everything else on to CWnd.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A single-line or multiline text box, depending on ES_MULTILINE. Its text is read and set as
// window text; the members here handle limits and the selection.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // Limits what the user can enter, not what the program sets as window text. Text already
    // longer than the limit is not cut.
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    // Positions count from 0 and nEndChar is the first one after the selection. 0 and -1 select
    // all the text; a start of -1 removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
    {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
        // Setting the selection does not scroll by itself, so the caret may be out of view until
        // this message is sent.
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        // The positions come back through pointers because the message's return value has only 16
        // bits for each. The control writes DWORDs, hence these locals. Equal values mean that
        // nothing is selected and give the caret position.
        DWORD start = 0, end = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        nStartChar = static_cast<int>(start);
        nEndChar = static_cast<int>(end);
    }
    // With nothing selected the text is inserted at the caret. By default the change can't be
    // undone by the user; pass TRUE to allow it.
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // At least 1, even when the box is empty. In a multiline box that wraps, the wrapped lines are
    // counted.
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

// An edit or static field with a drop-down list. Items are addressed by index from 0, and failing
// calls mostly answer CB_ERR, which is -1. Each item can carry one pointer-sized value beside its
// text.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // CB_ERR when nothing is selected, which includes text typed into the edit field without
    // picking an item.
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection and also returns CB_ERR, though nothing went wrong. The
    // parent gets no CBN_SELCHANGE, so a caller that depends on its handler must run that code
    // itself.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    // In a list with CBS_SORT the item goes to its sorted place, so use the returned index, not
    // the count, for a following SetItemData.
    int AddString(LPCSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the item exactly at nIndex even in a sorted list; -1 appends it.
    int InsertString(int nIndex, LPCSTR text)
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text)));
    }
    // Returns the number of items left. Later items move down by one, so a loop that deletes
    // several should run from the end.
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // -1 starts at the top; the match is a case-insensitive prefix.
    int FindString(int nStartAfter, LPCSTR text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(text)));
    }
    // Compares the whole string, still ignoring case. The search wraps round from the end to the
    // top, so the start index affects only which match comes first.
    int FindStringExact(int nIndexStart, LPCSTR text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(text)));
    }
    // Searches by prefix like FindString and selects the match. When there is none it returns
    // CB_ERR and the selection stays.
    int SelectString(int nStartAfter, LPCSTR text)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(text)));
    }
    void GetLBText(int nIndex, CString& text) const;
    // The length leaves out the terminator. GetLBText uses it to size its buffer and to recognize
    // a bad index.
    int GetLBTextLen(int nIndex) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))); }
    // A failed call returns CB_ERR, which looks the same as a stored value of -1.
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(data)));
    }
    void LimitText(int nMaxChars) { SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars)); }
    void ShowDropDown(BOOL bShow = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShow); }
    // Does nothing by default, so an owner-drawn combo box stays blank until a derived class
    // overrides it.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    // The handler fills in the item height. With a fixed item height the question comes while the
    // control is being created, so an object bound to an existing dialog control comes too late
    // for it.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {}
    // Reflects both WM_DRAWITEM and WM_MEASUREITEM, because this class has a MeasureItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Shares its shape with CComboBox: indexes from 0, LB_ERR (-1) on failure, one value per item and
// the same two owner-draw handlers.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // Meant for single-selection lists, where LB_ERR means none. In a multiple-selection list it
    // gives the item with the focus, selected or not.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // For single-selection lists only. As in the combo box, -1 clears the selection and returns
    // LB_ERR, and the parent is not notified.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    // With LBS_SORT the returned index is the sorted place, not necessarily the end.
    int AddString(LPCSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Does not sort, even with LBS_SORT; -1 appends.
    int InsertString(int nIndex, LPCSTR text)
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text)));
    }
    // Returns the number of items left, and the items after nIndex move down by one.
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    void GetText(int nIndex, CString& text) const;
    DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(data)));
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A scroll bar that is a window of its own. SB_CTL makes the calls act on that window and not on a
// standard bar at a window's edge.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // The :: prefix is needed here and below, since the plain name would find the member itself.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position. A value outside the range is moved to its nearest end.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw); }
};

// Shows progress between a lower and an upper limit. Set the range before the position, as
// positions are held within it.
class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // Both limits are packed into one 32-bit value, 16 bits each: 0 and 100 travel as 0x00640000.
    // Use SetRange32 for limits that do not fit into a short.
    void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
    // Returns the position before the change, not the new one.
    int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
    // Moves on by the amount given to SetStep, which is 10 until set. Going past the upper limit
    // starts again from the lower one.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    // This colour and the background colour below have no effect while the control is drawn with
    // visual styles.
    COLORREF SetBarColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, c)); }
    COLORREF SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, c)); }
};

// A track bar. Its parent hears of movement through WM_HSCROLL or WM_VSCROLL, depending on the
// orientation.
class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // The minimum is sent without a redraw and only the maximum carries bRedraw, so the control is
    // not painted with half of the new range.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
        SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
    }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // TRUE asks the control to redraw with the thumb at its new place.
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    // Takes effect only with the TBS_AUTOTICKS style. A frequency of 10 on a range from 0 to 100
    // puts a tick at every tenth value.
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
    // The distance moved by Page Up, Page Down or a click beside the thumb. Returns the previous
    // size.
    int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
};

// The column headings, usually those of a report list reached through CListCtrl::GetHeaderCtrl.
// There is no Create of its own, as such a header is made by the list.
class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    // The caller sets the mask in pItem to choose the fields. To read text it also supplies the
    // buffer and its size.
    BOOL GetItem(int nPos, HDITEMA* pItem) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMA, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItem(int nPos, HDITEMA* pItem)
    {
        return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// CImageList: owns the HIMAGELIST it created (destroyed with the object).
class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    // Null while no list is held. Assigning to it directly goes round Attach, and the destructor
    // destroys whatever it holds.
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }
    // Gives the handle away for use only; the object still owns it.
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // From a bitmap resource: cx wide images, crMask the transparent colour.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    // Takes over a list made elsewhere; see Detach for giving it up again.
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // For raw bitmap handles, beside the CBitmap overloads further down. The images are copied, so
    // the caller still deletes the bitmaps.
    int Add(HBITMAP hbmImage, HBITMAP hbmMask) { return ImageList_Add(m_hImageList, hbmImage, hbmMask); }
    int Add(HBITMAP hbmImage, COLORREF crMask) { return ImageList_AddMasked(m_hImageList, hbmImage, crMask); }
    // Copies the icon into the list, so the caller may destroy it afterwards. Returns the new
    // index, or -1.
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    // Later images move down by one, which changes what stored indexes refer to; -1 removes them
    // all.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    // Writing class CDC here also declares the name, which is why there is no forward declaration
    // of it above.
    BOOL Draw(class CDC* pDC, int nImage, POINT pt, UINT nStyle);
    // Returns the previous colour. With CLR_NONE the images are drawn transparently through their
    // masks.
    COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
    // The bitmap handles put into pInfo still belong to the list and must not be deleted or
    // changed.
    BOOL GetImageInfo(int nImage, IMAGEINFO* pInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pInfo); }
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    // Grows with empty images or drops the last ones.
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }

    // Drag images: one drag runs at a time in the whole thread, so all but
    // BeginDrag act on that drag whatever list they are called on. Points
    // are relative to the locked window's top-left corner (its window
    // rectangle, not its client area); a null window locks the desktop.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot) { return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y); }
    // Locks updates of the window and shows the drag image; call it after BeginDrag. DragLeave
    // with the same window unlocks it again, and EndDrag then finishes the drag.
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    static BOOL DragLeave(CWnd* pWndLock);
    // Shows or hides the image without locking the window's updates.
    static BOOL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
    static void EndDrag() { ImageList_EndDrag(); }
};

// Has no Create, so an object is bound to an existing control. It only reads and changes tabs;
// showing the page that belongs to a tab is up to the parent.
class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    // As with the other item structures, the mask set by the caller decides which fields are
    // filled.
    BOOL GetItem(int nItem, TCITEMA* pItem) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItem(int nItem, TCITEMA* pItem)
    {
        return static_cast<BOOL>(SendMessage(TCM_SETITEMA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pItem)));
    }
    // The result is -1 when no tab is selected.
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
};

// A list view. An item is a row with an index, a text and a value of its own, and its subitems
// supply the further columns of the report view. Indexes change when rows are inserted, deleted or
// sorted, so the item value is the better way to tie a row to program data.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // The -1 makes the longer overload leave the image unset.
    int InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(nItem, lpszItem, -1); }
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    // The other two overloads end here. The result is the index the row really got, which can
    // differ from iItem in a sorted list, or -1 on failure.
    int InsertItem(const LVITEMA* pItem)
    {
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The caller fills in mask, iItem and iSubItem, and for text also the buffer and its size.
    BOOL GetItem(LVITEMA* pItem) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const LVITEMA* pItem) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    // Only the bits asked for in nMask are meaningful in the result.
    UINT GetItemState(int nItem, UINT nMask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // -1 starts at the top; nFlags such as LVNI_SELECTED.
    int GetNextItem(int nItem, int nFlags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // TRUE for bPartialOK accepts an item that is only partly in view and does not scroll for it.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK)
    {
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
    }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    int HitTest(POINT pt, UINT* pFlags = nullptr) const;
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
    int GetColumnWidth(int nCol) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol))); }
    // Besides a width in pixels, cx can be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER to fit the
    // contents.
    BOOL SetColumnWidth(int nCol, int cx) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx)); }
    CHeaderCtrl* GetHeaderCtrl() const;
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // The 0 in wParam is an empty mask, which makes the control replace the whole set of extended
    // styles. To add one style, combine it with GetExtendedStyle first. Returns the previous
    // styles.
    DWORD SetExtendedStyle(DWORD dwNewStyle)
    {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle));
    }
    // Returns the list's previous image list as a temporary-free handle.
    HIMAGELIST SetImageList(CImageList* pImageList, int nImageListType)
    {
        // A null pImageList removes the list. The control destroys its image lists along with
        // itself unless it has LVS_SHAREIMAGELISTS, and a CImageList destroys its own too, so give
        // the control that style while the object keeps the handle.
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                                        reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
    }
    // The callback gets the two items' stored values, not their indexes, with dwData as its third
    // argument. Set the values through SetItemData or on insertion before sorting, and do not rely
    // on old indexes afterwards.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
    {
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, dwData, reinterpret_cast<LPARAM>(pfnCompare)));
    }
    // Only marks the rows from nFirst to nLast for repainting; they are drawn with the next
    // WM_PAINT.
    BOOL RedrawItems(int nFirst, int nLast) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast)); }
    BOOL SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, c)); }
    BOOL SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, c)); }
    BOOL SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, c)); }
    // The old spacing comes back packed, with the width in the low word: 0x004B0050 becomes a
    // CSize of 80 by 75.
    CSize SetIconSpacing(int cx, int cy) { DWORD r = static_cast<DWORD>(SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy))); return CSize(LOWORD(r), HIWORD(r)); }
    // Called for rows of a list with LVS_OWNERDRAWFIXED. The class has no MeasureItem, so
    // WM_MEASUREITEM goes on to CWnd.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A tree view. Items are known by handles, which stay valid until the item is deleted, and null
// means that there is no such item. Walking the tree goes through GetNextItem; reading and
// changing an item goes through GetItem and SetItem with a mask.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // By default the item becomes the last one at the top level.
    HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Both text overloads end here. Returns the new item's handle, or null on failure.
    HTREEITEM InsertItem(TVINSERTSTRUCTA* pInsert)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pInsert)));
    }
    // Deletes the item's whole subtree too, so all handles below it become invalid.
    BOOL DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
    // Deleting TVI_ROOT, the invisible parent of the top level, empties the tree.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    // nCode: TVGN_NEXT, TVGN_CHILD, TVGN_CARET, TVGN_FIRSTVISIBLE, ...
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    // Gives the first top-level item; its siblings are the other ones. It needs no starting item,
    // hence the null.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    // Null for an item at the top level, which ends a walk upwards.
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    // TVGN_CARET selects the item, TVGN_DROPHILITE marks it as a drop target and TVGN_FIRSTVISIBLE
    // scrolls it to the top if possible.
    BOOL Select(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem))); }
    // A null item clears the selection. The parent is notified as for a click, so its handler can
    // run within this call.
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    // nCode is a TVE_ action such as TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem))); }
    // Expands parents and scrolls as needed. FALSE is not a failure: the message answers nonzero
    // only when it scrolled without expanding anything.
    BOOL EnsureVisible(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem))); }
    // The item is named by hItem inside the structure, so that field and the mask must be set
    // before the call.
    BOOL GetItem(TVITEMA* pItem) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(TVITEMA* pItem) { return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    // With bTextOnly the rectangle covers only the label, otherwise the whole line of the item.
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(POINT pt, UINT* pFlags = nullptr) const;
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // Unlike a list view, the tree does not destroy its image lists. The CImageList has to outlive
    // its use here, and the returned previous list is still its owner's to destroy.
    HIMAGELIST SetImageList(CImageList* pImageList, int nImageListType)
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                                        reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
    }
    // Returns the previous colour; a colour of -1 goes back to the system's.
    COLORREF SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, c)); }
    COLORREF SetTextColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, c)); }
};
