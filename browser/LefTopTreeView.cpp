#include "browser/LefTopTreeView.h"

#include "app/library/AlbumDB.h"

IMPLEMENT_DYNCREATE(CLefTopTreeView, CPaneView)

void CLefTopTreeView::FillTree(const char* type)
{
    ++m_nFills;
    m_items.clear();
    if (!g_pAlbumDB)
        return;
    try {
        std::vector<std::pair<int, CString>> branches;
        CSQLiteCursor rows = CAlbumDB::QueryBranches(type);
        if (rows.NumFields() == 0)
            return;
        for (; !rows.AtEnd(); rows.MoveNext())
            branches.emplace_back(rows.GetIntColumn(0), CString(rows.GetTextColumn(1)));
        for (const auto& branch : branches) {
            m_items.push_back(branch.second);
            CSQLiteCursor categories = CAlbumDB::QueryCategories(type, branch.first);
            for (; !categories.AtEnd(); categories.MoveNext())
                m_items.push_back(CString("  ") + categories.GetTextColumn(1));
        }
    } catch (...) {
        // A library that cannot be read shows an empty tree.
        m_items.clear();
    }
    Invalidate();
}

void CLefTopTreeView::OnDraw(CDC* pDC)
{
    CPaneView::OnDraw(pDC);
    int y = 2;
    ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    for (const CString& item : m_items) {
        pDC->TextOut(2, y, item);
        y += 16;
    }
}
