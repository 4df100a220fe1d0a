// CPixPoint2 and CPixRect2: a point with float coordinates and an
// axis-aligned rectangle of two such points, used by free rotation and area
// averaging. y grows upward, as the image's stored rows do.
#pragma once

class CPixPoint2 {
public:
    CPixPoint2() : x(0), y(0) {}
    CPixPoint2(float const x_, float const y_) : x(x_), y(y_) {}
    CPixPoint2(const CPixPoint2& p) = default;
    CPixPoint2& operator=(const CPixPoint2& p) = default;

    // Euclidean distance, computed in double.
    float Distance(CPixPoint2 const p) const;

    float x;
    float y;
};

class CPixRect2 {
public:
    CPixRect2() {}
    // The corners are stored as given, not reordered: a reversed rectangle
    // has a negative width.
    CPixRect2(float const x1, float const y1, float const x2, float const y2) : botLeft(x1, y1), topRight(x2, y2) {}
    CPixRect2(const CPixRect2& r) = default;
    CPixRect2& operator=(const CPixRect2& r) = default;

    float Width() const { return topRight.x - botLeft.x; }
    float Height() const { return topRight.y - botLeft.y; }
    float Surface() const;
    CPixPoint2 Center() const;
    // The overlap of the two rectangles; touching edges give a degenerate
    // rectangle, disjoint ones the empty rectangle (0, 0, 0, 0).
    CPixRect2 CrossSection(const CPixRect2& r) const;

    CPixPoint2 botLeft;
    CPixPoint2 topRight;
};
