// CListViewEx: the list view that shows an album's, a folder's or a
// preview's pictures as a grid of 100 x 100 thumbnails with a caption under
// each, or as a plain report list.
//
// The fills record one file name, caption and key per item and start a
// background loader. The loader works on its own copy of those lists: it
// fits the captions, decodes the thumbnail files and renders them off the
// user-interface thread, and hands every change of the control (items,
// images, selection) to that thread in batches through a queue, so the
// grid shows its first screen at once, decoding goes on while the view
// takes the batches, and the window keeps answering while thousands of
// pictures load. When it has finished it sends the
// registered message "VELLUMAR_16238BA5E530483aB599AFB94BFD8FAD" to the
// view.
//
// Each item's data (its LPARAM) points to the view's own copy of the
// item's key, valid until the items are deleted by the next fill or the
// view goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "framework/Afx.h"
#include "framework/Collections.h"

class CSQLiteCursor;

// True while the move-album view wants check boxes in the thumbnail lists.
extern bool g_bShowCheckBoxes;

class CListViewEx : public CListView {
    DECLARE_DYNCREATE(CListViewEx)
public:
    CListViewEx();
    ~CListViewEx() override;

    enum { kThumbSize = 100, kThumbPitch = 108, kCaptionWidth = 120, kMaxDragItems = 128 };
    // GetPictureFormat for a picture file the image library does not read.
    enum { kPictureNotRead = -1 };
    // Posted to the view when the loader has queued batches for it.
    enum { kLoaderMessage = WM_APP + 0x2F0 };

    // Thumbnail look (icon list with the 100 x 100 image list) or report
    // look; either way the items go.
    void SetThumbnailMode(bool on);
    bool IsThumbnailMode() const { return m_bThumbnailMode; }
    void SetDragMode(bool on) { m_bDragMode = on; }
    bool IsDragMode() const { return m_bDragMode; }

    // The fills (thumbnail look only): a Photo query (caption Name, key
    // "<UID>.jpg" or "<UID>.vlw"), a Video query (key "<UID>.<ExName>") or
    // the pictures of a folder (lower-case names). uidToSelect names the
    // item the loader selects (item 0 when none matches). The query fills
    // start no loader for an empty result.
    void FillFromQuery(CSQLiteCursor& cursor, const char* folder, int uidToSelect);
    void FillFromVideoQuery(CSQLiteCursor& cursor, const char* folder, int uidToSelect);
    void FillFromFolder(const char* folder, int uidToSelect);

    // Starts the loader on the present lists (stopping a running one); the
    // thread handle, or null when it could not start.
    HANDLE StartLoader();
    // Asks the loader to stop and waits for it, answering sent messages
    // meanwhile, for at most `timeoutMs`; a loader that does not end in
    // time is left to finish on its own copy of the lists and nothing it
    // queues later reaches the control. Always true.
    bool StopLoader(DWORD timeoutMs = 10000);
    bool IsLoaderRunning() const { return m_bLoaderRunning; }

    // Redraws one item after its picture or caption changed; an empty
    // path or caption leaves that part. A caption is shown fitted to the
    // caption width and kept whole in the view's caption list.
    void DrawThumbnail(int item, const CString& path, const CString& caption);
    // Places the items in rows, 108 pixels apart from x = 8; the loader's
    // next items follow on from the last.
    void ArrangeThumbnails();
    bool IsTicked(const char* key) const;
    // Ticks or unticks the item of that key (the move-album bar's choice);
    // ClearTicks unticks every item. The caller redraws.
    void SetTicked(const char* key, bool ticked);
    void ClearTicks() { m_tickedKeys.RemoveAll(); }
    COLORREF GetBkColor() const;
    void SetBkColor(COLORREF color);

    // The key an item carries; null for no such item.
    const char* GetItemKey(int item) const;
    // Gives an item another key (a stored video renamed for a new container).
    void SetItemKey(int item, const char* key);
    const CString& GetFolder() const { return m_strFolder; }
    // After the loader: the index of the item it selected.
    int GetItemToSelect() const { return m_nItemToSelect; }
    int GetFileCount() const { return static_cast<int>(m_fileNames.size()); }

    // The image library's format for a file name by its extension; 0 for
    // no picture, kPictureNotRead for a known one it does not read.
    static int GetPictureFormat(const char* name);
    // The text cut to fit maxWidth in the device context, ending in "..",
    // never inside a double-byte character. Every pass removes at least
    // one character, so it ends for any width.
    static CString FitCaption(HDC hdc, int maxWidth, const CString& text, int charWidth);
    // Up to `count` bytes of `text` from `start` (at most 255), without a
    // trailing first half of a double-byte character; *cut (may be null)
    // becomes -1 when one was dropped, else 0.
    static CString DoubleByteSafeHead(const CString& text, int start, int count, int* cut = nullptr);

    void OnInitialUpdate() override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    // One loader's work, its results in flight and the queue that carries
    // them; defined with the loader.
    struct LoaderJob;
    struct LoaderBatch;
    struct LoaderChannel;

protected:
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnInfoTip(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    // A click at the client point: the item under it selected, and its
    // key ticked or unticked when the point is on its tick box.
    void ClickAt(CPoint point);
    // The item whose tick box holds the client point, -1 for none.
    int TickBoxAt(CPoint point);
    // The items a click can reach: from the top index through a page of
    // them, never past the last.
    void GetVisibleItems(int* first, int* last);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnLoaderBatch(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

    // Shared by the fills: stops the loader and empties the lists.
    bool BeginFill(const char* folder, int uidToSelect);
    void AddEntry(const CString& fileName, const CString& caption, const CString& key);
    // The hand cursor over an item (size-all in drag mode), else the arrow.
    void UpdateCursor(CPoint point);
    // The thumbnail look paints itself: the background of `area`, then
    // only the items whose bounds reach into it, found from the rows' order
    // rather than by walking every item (the control's own paint costs the
    // same for a page of items as for an album of thousands).
    void PaintThumbnails(HDC hdc, const CRect& area);
    // An item's rectangles as offsets from its place on the screen, and
    // what one paint shares between its items.
    struct ThumbnailShape {
        CRect bounds, icon, label;
        CSize scroll;
        bool focused = false;
        HPEN framePen = nullptr;
        // The image list's bitmap, when its pixels can be read in place.
        DIBSECTION images = {};
        HBITMAP bitmap = nullptr;
    };
    // Where an item of the thumbnail look shows its parts, from the icon
    // and label rectangles the control gives it: the picture square,
    // centred across the icon rectangle from its top; the move bar's tick
    // box, 12 pixels square at the square's left edge on the caption line;
    // and the caption beside the box. The paint and the click both take
    // the box from here, so a click lands where the box is drawn whatever
    // width the control gives the icon rectangle.
    struct ThumbnailCell {
        CRect square, tickBox, caption;
    };
    static ThumbnailCell CellOf(const CRect& icon, const CRect& label);
    void DrawThumbnailImage(HDC hdc, int image, CPoint at, const ThumbnailShape& shape);
    void PaintThumbnailItem(HDC hdc, int item, CPoint at, const ThumbnailShape& shape);
    void DrawFrame(HDC hdc, const CRect& iconRect, const CRect& square, bool selected, HPEN framePen);
    bool BuildDragImage(CPoint point);
    void MoveSelectedItems(int delta);
    void SwapItems(int a, int b);
    void EndDrag();
    // Applies the queued batches for a bounded time and arranges to come
    // back for the rest.
    void ApplyQueuedBatches();
    // False when the turn that began at turnStart ran out before the batch
    // was applied in full; it is then continued on the next turn.
    bool ApplyBatch(LoaderBatch& batch, DWORD turnStart);
    // Invalidates the part of the window that items first..last cover.
    void InvalidateShownItems(int first, int last);
    // The image list's pixel pages are written to for the first time ahead
    // of the loader's images, on a thread of their own (see the loader).
    // Stopped before anything may free or move those pixels.
    void StartTouchingImagePages();
    void StopTouchingImagePages();
    // Gives the grid its scroll range after the loader's inserts.
    void EndQuietInserts();
    // Makes the items' bounds no wider than the rows' pitch.
    void FitItemsToThePitch();
    // How many items a row of the grid holds in a client area that wide.
    static int ColumnsFor(int clientWidth);
    // Puts the item `index` at the next place of the grid's rows.
    void PlaceNextItem(int index, int clientWidth);

    bool m_bThumbnailMode = false;
    bool m_bDragMode = false;
    CImageList* m_pDragImage = nullptr;
    int m_nDropItem = -1;
    int m_dragSelection[kMaxDragItems];
    BOOL m_bDragging = FALSE;
    int m_nDragPosition = 0;
    CString m_strFolder;
    std::vector<CString> m_fileNames;
    std::vector<CString> m_captions;
    std::vector<CString> m_keys;
    bool m_bLoaderRunning = false;
    unsigned m_nLoaderThreadId = 0;
    HANDLE m_hLoaderThread = nullptr;
    std::shared_ptr<LoaderChannel> m_pLoaderChannel;
    uint32_t m_nLoaderGeneration = 0;
    CImageList m_thumbnails;
    int m_nMaxCharWidth = 0;
    int m_nCaptionLineHeight = 0;
    int m_nItemToSelect = 0;
    // The item the loader selected stays in view when the grid's size
    // changes, until the user scrolls the grid.
    bool m_bFollowSelection = false;
    int m_nItemHeight = 0;
    // The scroll bars are held for the loader's inserts, until the item
    // count reaches m_nInsertsToCome.
    bool m_bInsertingQuietly = false;
    int m_nInsertsToCome = 0;
    // Where the next inserted item goes.
    int m_nArrangeX = 8;
    // The row length ArrangeThumbnails last placed the items for.
    int m_nArrangedColumns = -1;
    int m_nArrangeY = 0;
    CMapStringToPtr m_tickedKeys;
    std::thread m_pageToucher;
    std::atomic<bool> m_bStopTouching{false};
    // The image list whose pages are being or were touched.
    HIMAGELIST m_touchedImages = nullptr;
    // The items' key copies their LPARAMs point to.
    std::vector<std::unique_ptr<char[]>> m_itemKeys;
};
