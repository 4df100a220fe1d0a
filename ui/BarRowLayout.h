// The row arithmetic of sizing control bars, apart from any window: how the
// bars of one docking row share its length, where each stands, how far an
// edge may be dragged and what a drag does to the bars' lengths. Lengths run
// along the row (cx in a horizontal row, cy in a vertical one), thickness
// across it; neighbouring bars overlap by 2 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barrow {

struct RowBar {
    int32_t length = 0;
    int32_t thickness = 0;
    int32_t minLength = 0;
    int32_t minThickness = 0;
    // A sizing bar shares the row; any other bar keeps its length.
    bool sizing = true;
    // Left alone by the next sharing (a bar just shown keeps its size once).
    bool keepSize = false;
};

struct ShareResult {
    // FALSE: a row break goes before entry breakAt, above the bar asking,
    // and the row is to be laid out again.
    bool settled = true;
    // Where a row break is to be inserted (index into the row), -1: none.
    int breakAt = -1;
};

// Shares total among the row's visible bars for the bar at self (the row
// as the bar sees it, visible bars only). Bars that no longer fit move to a
// new row (breakAt); the remaining sizing bars take the difference pixel by
// pixel, never below their minimum, and take the row's common thickness.
ShareResult ShareRowLength(std::vector<RowBar>& row, size_t self, int32_t total);

// Where each bar of the row starts: 0, then each bar's length - 2 further.
std::vector<int32_t> AlignRow(const std::vector<RowBar>& row);

// How far the edge between row[edge - 1] and row[edge] may go from where it
// is: lower (negative or zero) and upper (positive or zero) offsets, the
// bars on each side giving up their length down to their minimum.
void InnerEdgeLimits(const std::vector<RowBar>& row, size_t edge, int32_t& lower, int32_t& upper);

// Moves the edge between row[edge - 1] and row[edge] by d: the bar on the
// side the edge moves away from grows by what the bars on the other side,
// nearest first, give up down to their minimum.
void MoveInnerEdge(std::vector<RowBar>& row, size_t edge, int32_t d);

}  // namespace barrow
