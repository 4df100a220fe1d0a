/*
 * Computes the lengths and positions of one row's bars as plain arithmetic on a vector of RowBar,
 * changing entries in place. ShareRowLength tests whether the minimum lengths fit, then spreads
 * the difference between the room and the present lengths; AlignRow turns lengths into start
 * positions. For a drag, InnerEdgeLimits sums what both sides can give up, and MoveInnerEdge takes
 * length from one side and adds it to the other, so the sum of the lengths stays the same.
 */
#include "ui/BarRowLayout.h"

#include <algorithm>

namespace barrow {

ShareResult ShareRowLength(std::vector<RowBar>& row, size_t self, int32_t total)
{
    ShareResult result;
    // Starting at 2 makes the sum count one overlap fewer than there are bars: minimums of 50 and
    // 60 need 2 + 48 + 58 = 108.
    int32_t running = 2;
    int32_t available = total;
    int64_t actual = 0;
    int32_t thickness = 0;
    size_t end = row.size();
    for (size_t i = 0; i < row.size(); ++i) {
        RowBar& bar = row[i];
        running += bar.minLength - 2;
        if (running > total) {
            if (i < self) {
                result.settled = false;
                result.breakAt = static_cast<int>(i + 1);
                return result;
            }
            if (i == self) {
                bar.length = bar.minLength;
                return result;
            }
            // The bars from here on go to a row of their own.
            result.breakAt = static_cast<int>(i);
            end = i;
            break;
        }
        if (bar.sizing) {
            actual += bar.length;
            thickness = std::max(thickness, bar.thickness);
        } else {
            available -= bar.minLength - 2;
        }
    }

    std::vector<RowBar*> sizing;
    for (size_t i = 0; i < end; ++i)
        if (row[i].sizing)
            sizing.push_back(&row[i]);
    if (sizing.empty())
        return result;
    int64_t diff = available - actual;
    // The fit test above leaves at least this bar's minimum in available, so taking the whole
    // difference cannot push it below that.
    if (sizing.size() == 1) {
        if (diff != 0) {
            sizing[0]->keepSize = false;
            sizing[0]->length += static_cast<int32_t>(diff);
        }
        return result;
    }
    for (RowBar* bar : sizing)
        bar->thickness = thickness;
    // One pixel per bar and pass keeps the split even: a diff of 5 over two free bars gives 3 and
    // 2. Bars with keepSize join in after a pass that changed nothing.
    while (diff != 0) {
        const int32_t step = diff > 0 ? 1 : -1;
        bool changed = false;
        for (RowBar* bar : sizing) {
            if (diff == 0)
                break;
            if ((bar->length <= bar->minLength && step < 0) || bar->keepSize)
                continue;
            bar->length += step;
            diff -= step;
            changed = true;
        }
        if (!changed) {
            bool anyKept = false;
            for (RowBar* bar : sizing) {
                anyKept = anyKept || bar->keepSize;
                bar->keepSize = false;
            }
            // Every bar at its minimum and still too long: nothing more to give.
            if (!anyKept)
                break;
        }
    }
    for (RowBar* bar : sizing)
        bar->keepSize = false;
    return result;
}

std::vector<int32_t> AlignRow(const std::vector<RowBar>& row)
{
    std::vector<int32_t> starts;
    int32_t pos = 0;
    for (const RowBar& bar : row) {
        starts.push_back(pos);
        pos += bar.length - 2;
    }
    return starts;
}

void InnerEdgeLimits(const std::vector<RowBar>& row, size_t edge, int32_t& lower, int32_t& upper)
{
    lower = upper = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        const int32_t spare = std::max(row[i].length - row[i].minLength, 0);
        if (i < edge)
            lower -= spare;
        else
            upper += spare;
    }
}

void MoveInnerEdge(std::vector<RowBar>& row, size_t edge, int32_t d)
{
    if (d == 0 || edge == 0 || edge >= row.size())
        return;
    int32_t need = d > 0 ? d : -d;
    int32_t given = 0;
    if (d > 0) {
        for (size_t i = edge; i < row.size() && need > 0; ++i) {
            const int32_t take = std::min(need, std::max(row[i].length - row[i].minLength, 0));
            row[i].length -= take;
            need -= take;
            given += take;
        }
        // With 5 and 20 to spare from the edge onwards, d = 12 takes 5 and 7, and this bar grows
        // by 12.
        row[edge - 1].length += given;
    } else {
        for (size_t i = edge; i-- > 0 && need > 0;) {
            const int32_t take = std::min(need, std::max(row[i].length - row[i].minLength, 0));
            row[i].length -= take;
            need -= take;
            given += take;
        }
        row[edge].length += given;
    }
}

}  // namespace barrow
