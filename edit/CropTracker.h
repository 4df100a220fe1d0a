// CCropTracker: the photo editor's rubber-band rectangle for the crop, the
// signature text and picture and the red-eye area. A rectangle tracker
// whose rectangle never leaves its bounds (the shown picture) and never
// shrinks below its minimum size.
#pragma once

#include "framework/RectTracker.h"

class CCropTracker : public CRectTracker {
public:
    CCropTracker() { m_sizeMin = CSize(20, 20); }

    void AdjustRect(int nHandle, LPRECT lpRect) override;

    CRect m_rectBounds;
};
