// CSortHeaderCtrl: the header of a sortable list. It draws the columns it
// owns itself, with an arrow in the sort column pointing up for ascending
// and down for descending order, and keeps the column widths as a list of
// 32-bit values (the count, then each width).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Afx.h"

class CSortHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CSortHeaderCtrl)
public:
    // Makes the column owner-drawn with the arrow and repaints; columns
    // sorted before stay owner-drawn, without arrow.
    void SetSortArrow(int column, BOOL ascending);
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }

    // Storing: the count and every width, little-endian 32-bit values.
    void Serialize(std::vector<uint8_t>& out) const;
    // Loading: applies the widths only when the stored count is the
    // header's count; false when they were not applied.
    bool Serialize(const uint8_t* data, size_t size);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

private:
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
};
