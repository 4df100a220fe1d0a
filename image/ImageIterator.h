// CImageIterator: a cursor over the stored rows of a CPixImage. Decoders
// that produce the picture top row first start at the top stored row and
// step down; encoders read rows out the same way. It never owns the image.
#pragma once

#include "image/PixImage.h"

class CImageIterator {
public:
    explicit CImageIterator(CPixImage* image = nullptr);

    void MoveToTopRow();
    // False, with the pointer left on the last row, once the bottom is passed.
    bool StepDownRow();
    // Copies n bytes (at most the row; a negative n means the whole row).
    void WriteRow(const BYTE* buffer, int n);
    // Copies n bytes of the current row (the caller passes at most the row).
    void ReadRow(BYTE* buffer, int n);
    // Moves to stored row y when 0 <= y < height; otherwise stays put.
    void SetRow(int y);
    BYTE* GetRowPointer(int y);
    // Copy column x (bpp / 8 bytes a pixel, bottom row first) out of or
    // into the picture; false for a null buffer, bpp < 8 or x past the
    // width. Defined with the image operations that use them.
    bool GetColumn(BYTE* col, uint32_t x);
    bool SetColumn(BYTE* col, uint32_t x);
    int GetRow() const { return m_Itj; }

protected:
    int32_t m_Iti = 0;
    int32_t m_Itj = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    BYTE* m_IterImage = nullptr;
    CPixImage* m_ima;
};
