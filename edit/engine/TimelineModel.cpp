/*
 * Keeps the timeline's tree of nodes in order and answers questions about times in it. Parents and
 * children point at each other with plain pointers, and the functions here link and unlink nodes
 * without freeing them. Layers and effects stand in priority order, while sources and transitions
 * are sorted by start, which the searches by time rely on. Code that changes the start of a linked
 * source or transition must therefore call TimelineReorder.
 */
#include "edit/engine/TimelineModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// Times closer than this are one moment: seconds arrive as doubles from 100-ns units and back.
const double kTimeEpsilon = 1e-7;

std::vector<CTimelineNode*>* ListOf(CTimelineNode& parent, const CTimelineNode& child)
{
    // Tracks and composites share one list, so their priorities count together. A group belongs in
    // no list and gives null.
    switch (child.type) {
    case kTimelineTrack:
    case kTimelineComposite:
        return &parent.layers;
    case kTimelineSource:
        return &parent.sources;
    case kTimelineEffect:
        return &parent.effects;
    case kTimelineTransition:
        return &parent.transitions;
    default:
        return nullptr;
    }
}

bool InsertAt(std::vector<CTimelineNode*>& list, CTimelineNode& parent, CTimelineNode& child, long priority)
{
    // A node has at most one parent, so it must be detached before it can be inserted elsewhere.
    if (child.parent || &child == &parent)
        return false;
    // A negative priority or one past the end appends. In a list of three, priority 1 moves the
    // last two back, while 3, 5 and -1 all put the child last.
    if (priority < 0 || static_cast<size_t>(priority) > list.size())
        list.push_back(&child);
    else
        list.insert(list.begin() + priority, &child);
    child.parent = &parent;
    return true;
}

void InsertByStart(std::vector<CTimelineNode*>& list, CTimelineNode& child)
{
    // The list must already be sorted. A child goes after those with the same start: with starts
    // 0, 2, 2, 5 a new 2 lands at index 3.
    auto at = std::upper_bound(list.begin(), list.end(), &child,
                               [](const CTimelineNode* a, const CTimelineNode* b) { return a->start < b->start; });
    list.insert(at, &child);
}

CTimelineNode* FindAt(const std::vector<CTimelineNode*>& list, double time, int direction)
{
    for (CTimelineNode* node : list) {
        switch (direction) {
        case kSearchExactlyAt:
            if (std::fabs(node->start - time) < kTimeEpsilon)
                return node;
            break;
        case kSearchBounding:
            // The stop is exclusive: with nodes from 0 to 4 and 4 to 8, time 4 finds the second
            // one.
            if (node->start <= time + kTimeEpsilon && time < node->stop - kTimeEpsilon)
                return node;
            break;
        case kSearchForwards:
            // The first match is the earliest one, because both callers pass lists sorted by
            // start.
            if (node->start >= time - kTimeEpsilon)
                return node;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

bool SameName(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both names must end together, so "level" matches "Level" but not "Level2".
    return i == a.size() && !b[i];
}
}  // namespace

bool TimelineInsertLayer(CTimelineNode& parent, CTimelineNode& child, long priority)
{
    if ((parent.type != kTimelineGroup && parent.type != kTimelineComposite) ||
        (child.type != kTimelineTrack && child.type != kTimelineComposite))
        return false;
    return InsertAt(parent.layers, parent, child, priority);
}

bool TimelineAddSource(CTimelineNode& track, CTimelineNode& source)
{
    if (track.type != kTimelineTrack || source.type != kTimelineSource || source.parent)
        return false;
    InsertByStart(track.sources, source);
    source.parent = &track;
    return true;
}

bool TimelineInsertEffect(CTimelineNode& parent, CTimelineNode& effect, long priority)
{
    if (effect.type != kTimelineEffect || parent.type == kTimelineEffect || parent.type == kTimelineTransition)
        return false;
    return InsertAt(parent.effects, parent, effect, priority);
}

bool TimelineAddTransition(CTimelineNode& parent, CTimelineNode& transition)
{
    if (transition.type != kTimelineTransition || transition.parent ||
        (parent.type != kTimelineTrack && parent.type != kTimelineComposite && parent.type != kTimelineGroup))
        return false;
    // Transitions on one parent may touch but not overlap: beside one from 2 to 4, another from 0
    // to 2 is accepted and one from 1 to 3 is refused.
    for (const CTimelineNode* other : parent.transitions)
        if (transition.start < other->stop - kTimeEpsilon && other->start < transition.stop - kTimeEpsilon)
            return false;
    InsertByStart(parent.transitions, transition);
    transition.parent = &parent;
    return true;
}

CTimelineNode* TimelineDetach(CTimelineNode& node)
{
    CTimelineNode* parent = node.parent;
    if (!parent)
        return nullptr;
    // The list is chosen by the node's type, so the type must not change while the node is linked.
    if (std::vector<CTimelineNode*>* list = ListOf(*parent, node))
        list->erase(std::remove(list->begin(), list->end(), &node), list->end());
    node.parent = nullptr;
    return parent;
}

long TimelinePriority(const CTimelineNode& node)
{
    if (!node.parent)
        return -1;
    const std::vector<CTimelineNode*>* list = ListOf(*node.parent, node);
    if (!list)
        return -1;
    // The priority is not stored but is the current position in the list, so it shifts when
    // siblings are inserted or detached.
    auto at = std::find(list->begin(), list->end(), &node);
    return at == list->end() ? -1 : static_cast<long>(at - list->begin());
}

void TimelineReorder(CTimelineNode& node)
{
    CTimelineNode* parent = node.parent;
    // For these two types ListOf returns a list, so its result can be dereferenced below without a
    // check.
    if (!parent || (node.type != kTimelineSource && node.type != kTimelineTransition))
        return;
    std::vector<CTimelineNode*>& list = *ListOf(*parent, node);
    // The node comes out before the search, since its changed start would leave the list unsorted
    // for the binary search.
    list.erase(std::remove(list.begin(), list.end(), &node), list.end());
    InsertByStart(list, node);
}

CTimelineNode* TimelineTransitionAt(const CTimelineNode& parent, double time, int direction)
{
    return FindAt(parent.transitions, time, direction);
}

CTimelineNode* TimelineSourceAt(const CTimelineNode& track, double time, int direction)
{
    return FindAt(track.sources, time, direction);
}

void TimelineSpan(const CTimelineNode& node, double& start, double& stop)
{
    if (node.type != kTimelineGroup && node.type != kTimelineComposite && node.type != kTimelineTrack) {
        start = node.start;
        stop = node.stop;
        return;
    }
    // A container starts at 0 and ends at the latest stop below it, effects and transitions
    // included: a source ending at 5 and a transition ending at 6 give 0 to 6. An empty one gives
    // 0 to 0. Times of nested layers are compared without any offset.
    double end = 0.0;
    for (const CTimelineNode* layer : node.layers) {
        double s, e;
        TimelineSpan(*layer, s, e);
        end = std::max(end, e);
    }
    for (const std::vector<CTimelineNode*>* list : {&node.sources, &node.effects, &node.transitions})
        for (const CTimelineNode* child : *list)
            end = std::max(end, child->stop);
    start = 0.0;
    stop = end;
}

double TimelineMediaTime(const CTimelineNode& source, double time)
{
    double span = source.stop - source.start;
    double mediaSpan = source.mediaStop - source.mediaStart;
    // A source with practically no length would divide by zero, so it stays at its first media
    // moment.
    if (span <= kTimeEpsilon)
        return source.mediaStart;
    // The media range is stretched evenly over the source's span: for a source from 10 to 14
    // showing media 2 to 10, time 11 gives 2 + 1 * 8 / 4 = 4. Times outside the source are not
    // clamped.
    return source.mediaStart + (time - source.start) * mediaSpan / span;
}

double TimelineProperty(const CTimelineNode& node, const char* name, double time, double fallback)
{
    double value = fallback;
    double at = -1.0;
    // The latest property at or before the time wins, whatever the list order, and its value holds
    // until the next one: with 0 at 0 s and 1 at 2 s, time 1.5 gives 0. Among equal times the last
    // in the list wins, and before the first one the fallback is returned.
    for (const CTimelineProperty& property : node.properties)
        if (SameName(property.name, name) && property.time <= time + kTimeEpsilon && property.time >= at) {
            value = property.value;
            at = property.time;
        }
    return value;
}
