/*
 * Hands bounds and minimum size to AdjustTrackerRect, which edits lpRect in place.
 */
#include "edit/CropTracker.h"

#include "edit/EditGeometry.h"

void CCropTracker::AdjustRect(int nHandle, LPRECT lpRect)
{
    AdjustTrackerRect(nHandle, *lpRect, m_rectBounds, m_sizeMin.cx, m_sizeMin.cy);
}
