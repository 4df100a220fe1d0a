/*
 * Computes distances, areas, centres and overlaps from the stored corners alone, so area averaging
 * can clip a pixel's square and then measure what is left.
 */
#include "image/processing/PixRect2.h"

#include <cmath>

float CPixPoint2::Distance(CPixPoint2 const p) const
{
    double dx = static_cast<double>(x) - p.x;
    double dy = static_cast<double>(y) - p.y;
    return static_cast<float>(sqrt(dx * dx + dy * dy));
}

float CPixRect2::Surface() const
{
    return static_cast<float>(static_cast<double>(Width()) * static_cast<double>(Height()));
}

CPixPoint2 CPixRect2::Center() const
{
    return CPixPoint2((topRight.x + botLeft.x) / 2.0f, (topRight.y + botLeft.y) / 2.0f);
}

CPixRect2 CPixRect2::CrossSection(const CPixRect2& r) const
{
    CPixRect2 cs;
    // The overlap begins at the larger lower bound and ends at the smaller upper one: 0 to 3
    // against 2 to 5 gives 2 to 3.
    cs.botLeft.x = botLeft.x > r.botLeft.x ? botLeft.x : r.botLeft.x;
    cs.botLeft.y = botLeft.y > r.botLeft.y ? botLeft.y : r.botLeft.y;
    cs.topRight.x = topRight.x < r.topRight.x ? topRight.x : r.topRight.x;
    cs.topRight.y = topRight.y < r.topRight.y ? topRight.y : r.topRight.y;
    if (cs.botLeft.x <= cs.topRight.x && cs.botLeft.y <= cs.topRight.y)
        return cs;
    return CPixRect2(0, 0, 0, 0);
}
