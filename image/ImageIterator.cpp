/*
 * Walks the stored rows of a picture through one raw pointer, which must stay in step with the row
 * number kept beside it. Stored row 0 is the bottom, so going down the picture subtracts the row
 * stride from the pointer. The row copies act on the current row and do not advance; the caller
 * steps between them.
 */
#include "image/ImageIterator.h"

#include <cstring>

CImageIterator::CImageIterator(CPixImage* image) : m_ima(image)
{
    if (m_ima)
        m_IterImage = m_ima->GetBits(0);
}

void CImageIterator::MoveToTopRow()
{
    m_Iti = 0;
    m_Itj = static_cast<int32_t>(m_ima->GetHeight()) - 1;
    BYTE* bits = m_ima->GetBits(0);
    m_IterImage = bits ? bits + static_cast<size_t>(m_ima->GetEffWidth()) * (m_ima->GetHeight() - 1) : nullptr;
}

bool CImageIterator::StepDownRow()
{
    // The test comes before the pointer moves: from row 0 the number becomes -1, and the pointer
    // is not carried below the pixel area.
    if (--m_Itj < 0)
        return false;
    m_IterImage -= m_ima->GetEffWidth();
    return true;
}

void CImageIterator::WriteRow(const BYTE* buffer, int n)
{
    if (!m_IterImage || !buffer || n == 0)
        return;
    uint32_t eff = m_ima->GetEffWidth();
    uint32_t count = (n < 0 || static_cast<uint32_t>(n) > eff) ? eff : static_cast<uint32_t>(n);
    memcpy(m_IterImage, buffer, count);
}

void CImageIterator::ReadRow(BYTE* buffer, int n)
{
    if (!m_IterImage || !buffer || n < 1)
        return;
    // Never read past the row, whatever the caller asked for.
    uint32_t eff = m_ima->GetEffWidth();
    memcpy(buffer, m_IterImage, static_cast<uint32_t>(n) > eff ? eff : static_cast<size_t>(n));
}

void CImageIterator::SetRow(int y)
{
    // The height itself is not a row: a pointer there would lie past the
    // pixel area.
    if (!m_ima || y < 0 || static_cast<uint32_t>(y) >= m_ima->GetHeight())
        return;
    m_Itj = y;
    m_IterImage = m_ima->GetBits(0) + static_cast<size_t>(m_ima->GetEffWidth()) * y;
}

BYTE* CImageIterator::GetRowPointer(int y)
{
    SetRow(y);
    return m_IterImage;
}
