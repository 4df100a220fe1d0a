// The editing timeline as data: groups, compositions and tracks in priority order, sources placed in time with
// the part of their media they play, effects and transitions over spans, and the properties an effect or a
// transition is given. Portable, so the arithmetic of times and priorities is tested natively; the COM objects
// of the engine each wrap one node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Node kinds, with the values the editing services give them.
enum ETimelineNodeType {
    kTimelineComposite = 1,
    kTimelineTrack = 2,
    kTimelineSource = 4,
    kTimelineTransition = 8,
    kTimelineEffect = 16,
    kTimelineGroup = 128,
};

// Search directions of the "at time" look-ups.
enum ETimelineSearch { kSearchExactlyAt = 0, kSearchBounding = -1, kSearchForwards = 1 };

struct CTimelineProperty {
    std::string name;
    double value;
    double time;  // seconds from the start of the object's span at which the value takes effect
};

// One node. Parent and children are plain pointers: whoever owns the nodes (the engine's COM objects hold a
// reference to each child they link) keeps them alive while they are linked.
struct CTimelineNode {
    explicit CTimelineNode(int nodeType) : type(nodeType) {}

    int type;
    CTimelineNode* parent = nullptr;
    void* owner = nullptr;  // the object that wraps this node

    std::vector<CTimelineNode*> layers;       // composition and group: tracks and compositions, by priority
    std::vector<CTimelineNode*> sources;      // track: sources by start time
    std::vector<CTimelineNode*> effects;      // composition, group, track, source: by priority
    std::vector<CTimelineNode*> transitions;  // composition, group, track: by start time

    double start = 0.0, stop = 0.0;  // timeline span, seconds

    // Source.
    std::wstring mediaName;
    double mediaStart = 0.0, mediaStop = 0.0, mediaLength = 0.0;
    double defaultFps = 0.0;
    int streamNumber = 0;

    // Effect and transition.
    std::string classId;  // "{XXXXXXXX-XXXX-...}", upper case
    bool hasProperties = false;
    std::vector<CTimelineProperty> properties;
    bool swapInputs = false;
    bool cutsOnly = false;
    double cutPoint = 0.0;  // from the transition's start

    // Group.
    bool video = true;
    int32_t width = 0, height = 0;  // 0: taken from the first picture of the content
    double outputFps = 0.0;         // 0: the engine's default
    std::wstring groupName;

    bool muted = false;
};

// Inserts a track or composition into a composition or group at `priority` (-1 or past the end: appended).
// False when the child already has a parent or cannot sit in that parent.
bool TimelineInsertLayer(CTimelineNode& parent, CTimelineNode& child, long priority);

// Places a source on a track, keeping the track's sources ordered by start. False when the source is
// linked already or the parent is no track.
bool TimelineAddSource(CTimelineNode& track, CTimelineNode& source);

// Inserts an effect at `priority` (-1: appended).
bool TimelineInsertEffect(CTimelineNode& parent, CTimelineNode& effect, long priority);

// Adds a transition; false when it overlaps one already there (two transitions never share a moment).
bool TimelineAddTransition(CTimelineNode& parent, CTimelineNode& transition);

// Unlinks a node from its parent (its own children stay with it). Returns the parent it had.
CTimelineNode* TimelineDetach(CTimelineNode& node);

// The node's priority within its parent's list, -1 when unlinked.
long TimelinePriority(const CTimelineNode& node);

// Keeps a source's or transition's place in its parent's time order after its times changed.
void TimelineReorder(CTimelineNode& node);

// The transition of `parent` at `time`: exactly starting there, covering it, or the first starting at or after
// it (ETimelineSearch). Null when none.
CTimelineNode* TimelineTransitionAt(const CTimelineNode& parent, double time, int direction);

// The source of a track at `time`, searched as for transitions.
CTimelineNode* TimelineSourceAt(const CTimelineNode& track, double time, int direction);

// The span of a group, composition or track from its content: it begins at 0 and ends where its last source,
// effect or transition ends. Other nodes: their own span.
void TimelineSpan(const CTimelineNode& node, double& start, double& stop);

// The media time a source plays at timeline time `time` (its media span stretched over its timeline span).
double TimelineMediaTime(const CTimelineNode& source, double time);

// A property by name (case-insensitive) in force at `time` from the object's start, or `fallback`.
double TimelineProperty(const CTimelineNode& node, const char* name, double time, double fallback);
