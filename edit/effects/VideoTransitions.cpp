// The two-input transitions: from `from` at progress 0 to `to` at 1.
//
// Most transitions are a wipe: each pixel has a threshold in 0..1 and shows
// the second input once the progress passes it. The threshold maps depend
// only on the transition, its properties and the frame size, so the last few
// are kept and a frame costs one pass of blending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "edit/effects/EffectPixels.h"

namespace vfx {
namespace {

// ---- threshold maps ---------------------------------------------------------

// The transitions that are wipes, by their position among the transitions.
enum WipeKind {
    kBarn = 0, kBlinds = 1, kCheckerBoard = 2, kGradientWipe = 4, kInset = 5, kIris = 6, kRadialWipe = 8,
    kRandomBars = 9, kRandomDissolve = 10, kSpiral = 12, kStrips = 14, kWheel = 15, kZigzag = 16, kSmpte = 17,
};

struct WipeMap {
    size_t kind = 0;
    int32_t width = 0, height = 0;
    std::vector<double> params;
    std::vector<float> threshold; // 0 <= t < 1 per pixel
    double softness = 0.0;        // width of the blended edge, as a fraction of the progress
};

// The properties a wipe reads, in a fixed order per kind, with defaults.
std::vector<double> WipeParams(size_t kind, const Props& p)
{
    switch (kind) {
    case kBarn: return {Prop(p, "Orientation", 0), Prop(p, "Motion", 0)};
    case kBlinds: return {Prop(p, "Bands", 10), Prop(p, "Direction", 1)};
    case kCheckerBoard: return {Prop(p, "SquaresX", 12), Prop(p, "SquaresY", 10), Prop(p, "Direction", 3)};
    case kGradientWipe: return {Prop(p, "GradientSize", 0.25), Prop(p, "WipeStyle", 0), Prop(p, "Motion", 0)};
    case kIris: return {Prop(p, "IrisStyle", 3), Prop(p, "Motion", 0)};
    case kRadialWipe: return {Prop(p, "WipeStyle", 0)};
    case kRandomBars: return {Prop(p, "Orientation", 0)};
    case kSpiral:
    case kZigzag: return {Prop(p, "GridSizeX", 16), Prop(p, "GridSizeY", 16)};
    case kStrips: return {Prop(p, "Motion", 0)};
    case kWheel: return {Prop(p, "Spokes", 4)};
    case kSmpte:
        return {Prop(p, "MaskNum", 1), Prop(p, "ReplicateX", 1), Prop(p, "ReplicateY", 1),
                Prop(p, "BorderSoftness", 0)};
    default: return {};
    }
}

double Frac(double v)
{
    return v - std::floor(v);
}

// Clockwise angle from twelve o'clock, 0..1 of a turn.
double ClockTurn(double dx, double dy)
{
    double a = std::atan2(dx, -dy) / (2.0 * kPi);
    return a < 0.0 ? a + 1.0 : a;
}

uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A fixed shuffle, so a bar or cell keeps its turn from frame to frame.
std::vector<int> Shuffled(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    uint32_t seed = 0x2545F491U;
    for (int i = n - 1; i > 0; --i) {
        seed = Hash(seed + static_cast<uint32_t>(i));
        std::swap(order[static_cast<size_t>(i)], order[seed % static_cast<uint32_t>(i + 1)]);
    }
    std::vector<int> rank(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rank[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
    return rank;
}

// The cells of a gx x gy grid in a clockwise inward spiral from the top left.
std::vector<int> SpiralRanks(int gx, int gy)
{
    std::vector<int> rank(static_cast<size_t>(gx * gy), 0);
    int left = 0, top = 0, right = gx - 1, bottom = gy - 1, n = 0;
    while (left <= right && top <= bottom) {
        for (int x = left; x <= right; ++x)
            rank[static_cast<size_t>(top * gx + x)] = n++;
        for (int y = top + 1; y <= bottom; ++y)
            rank[static_cast<size_t>(y * gx + right)] = n++;
        if (top < bottom)
            for (int x = right - 1; x >= left; --x)
                rank[static_cast<size_t>(bottom * gx + x)] = n++;
        if (left < right)
            for (int y = bottom - 1; y > top; --y)
                rank[static_cast<size_t>(y * gx + left)] = n++;
        ++left, ++top, --right, --bottom;
    }
    return rank;
}

// The SMPTE wipe codes we draw, as a threshold over the unit square; an
// unknown code is the plain left-to-right wipe.
double SmpteShape(int code, double u, double v)
{
    const double cx = std::fabs(2.0 * u - 1.0), cy = std::fabs(2.0 * v - 1.0);
    switch (code) {
    case 2: return v;
    case 3: return std::max(1.0 - u, v);
    case 4: return std::max(1.0 - u, 1.0 - v);
    case 5: return std::max(u, 1.0 - v);
    case 6: return std::max(u, v);
    case 7: return std::max(1.0 - cx, 1.0 - cy);
    case 21: return cx;
    case 22: return cy;
    case 23: return std::max(cx, v);
    case 24: return std::max(1.0 - u, cy);
    case 25: return std::max(cx, 1.0 - v);
    case 26: return std::max(u, cy);
    case 101: return std::max(cx, cy);
    case 102: return (cx + cy) / 2.0;
    case 119: return std::sqrt(cx * cx + cy * cy) / std::sqrt(2.0);
    case 201: return ClockTurn(u - 0.5, v - 0.5);
    default: return u;
    }
}

// The raw shape value of one pixel (u, v are its centre in 0..1, x, y its
// position); the map is normalised afterwards, so only order matters.
struct ShapeContext {
    size_t kind;
    const std::vector<double>& q;
    int32_t w, h;
    std::vector<int> ranks; // bars or cells, when the kind orders them
    int gx = 1, gy = 1;
};

double Shape(const ShapeContext& c, int32_t x, int32_t y, double u, double v)
{
    const std::vector<double>& q = c.q;
    switch (c.kind) {
    case kBarn: {
        double d = q[0] >= 1 ? std::fabs(2.0 * v - 1.0) : std::fabs(2.0 * u - 1.0);
        return q[1] >= 1 ? 1.0 - d : d;
    }
    case kBlinds: {
        double bands = Count(q[0], 1, 1000);
        int dir = Count(q[1], 0, 3);
        double f = Frac((dir <= 1 ? v : u) * bands);
        return (dir == 0 || dir == 2) ? 1.0 - f : f;
    }
    case kCheckerBoard: {
        int sx = Count(q[0], 1, 1000), sy = Count(q[1], 1, 1000), dir = Count(q[2], 0, 3);
        bool vertical = dir <= 1;
        double along = vertical ? v * sy : u * sx;
        int across = vertical ? static_cast<int>(u * sx) : static_cast<int>(v * sy);
        double pos = std::fmod(along + (across & 1), 2.0) / 2.0;
        return (dir == 0 || dir == 2) ? 1.0 - pos : pos;
    }
    case kGradientWipe: {
        double t = q[1] >= 1 ? v : u;
        return q[2] >= 1 ? 1.0 - t : t;
    }
    case kInset: return std::max(u, v);
    case kIris: {
        double dx = std::fabs(2.0 * u - 1.0), dy = std::fabs(2.0 * v - 1.0), d;
        switch (Count(q[0], 0, 5)) {
        case 0: d = dx + dy; break;
        case 1: d = std::sqrt(dx * dx + dy * dy); break;
        case 2: d = std::min(std::fabs(dx - dy), dx + dy); break;
        case 4: d = std::max(dx, dy); break;
        case 5: {
            double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(2.0 * u - 1.0, 1.0 - 2.0 * v);
            d = r / (0.65 + 0.35 * std::cos(5.0 * a));
            break;
        }
        default: d = std::min(dx, dy); break;
        }
        return q[1] >= 1 ? -d : d;
    }
    case kRadialWipe: {
        int style = Count(q[0], 0, 2);
        double dx = (x + 0.5) - c.w / 2.0, dy = (y + 0.5) - c.h / 2.0;
        if (style == 1) {
            double t = ClockTurn(dx, dy);
            return t > 0.5 ? 1.0 - t : t;
        }
        if (style == 2)
            return std::atan2(x + 0.5, y + 0.5) * 2.0 / kPi;
        return ClockTurn(dx, dy);
    }
    case kRandomBars: return c.ranks[static_cast<size_t>(q[0] >= 1 ? x : y)];
    case kRandomDissolve: return Hash(static_cast<uint32_t>(y) * 0x9E3779B1U + static_cast<uint32_t>(x));
    case kSpiral:
    case kZigzag: {
        int cx = std::min(c.gx - 1, static_cast<int>(u * c.gx)), cy = std::min(c.gy - 1, static_cast<int>(v * c.gy));
        return c.ranks[static_cast<size_t>(cy * c.gx + cx)];
    }
    case kStrips: {
        const int g = 16;
        int cx = std::min(g - 1, static_cast<int>(u * g)), cy = std::min(g - 1, static_cast<int>(v * g));
        int motion = Count(q[0], 0, 3); // left-down, left-up, right-down, right-up
        int across = motion <= 1 ? g - 1 - cx : cx;
        int down = (motion & 1) ? g - 1 - cy : cy;
        return across + down;
    }
    case kWheel: {
        int spokes = Count(q[0], 1, 360);
        return Frac(ClockTurn((x + 0.5) - c.w / 2.0, (y + 0.5) - c.h / 2.0) * spokes);
    }
    case kSmpte: {
        double rx = Count(q[1], 1, 100), ry = Count(q[2], 1, 100);
        return SmpteShape(Count(q[0], 0, 100000), Frac(u * rx), Frac(v * ry));
    }
    default: return u;
    }
}

void BuildWipe(WipeMap& m)
{
    ShapeContext c{m.kind, m.params, m.width, m.height, {}, 1, 1};
    if (m.kind == kRandomBars)
        c.ranks = Shuffled(m.params[0] >= 1 ? m.width : m.height);
    if (m.kind == kSpiral || m.kind == kZigzag) {
        c.gx = std::min(Count(m.params[0], 1, 512), static_cast<int>(m.width));
        c.gy = std::min(Count(m.params[1], 1, 512), static_cast<int>(m.height));
        if (m.kind == kSpiral) {
            c.ranks = SpiralRanks(c.gx, c.gy);
        } else {
            c.ranks.resize(static_cast<size_t>(c.gx * c.gy));
            for (int y = 0; y < c.gy; ++y)
                for (int x = 0; x < c.gx; ++x)
                    c.ranks[static_cast<size_t>(y * c.gx + x)] = y * c.gx + ((y & 1) ? c.gx - 1 - x : x);
        }
    }
    const size_t n = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
    std::vector<double> raw(n);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int32_t y = 0; y < m.height; ++y) {
        const double v = (y + 0.5) / m.height;
        for (int32_t x = 0; x < m.width; ++x) {
            double s = Shape(c, x, y, (x + 0.5) / m.width, v);
            raw[static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)] = s;
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
    // Ordered kinds (ranks) step by whole cells: the last cell must still
    // wait for the end, so the scale leaves room above the highest value.
    const bool ranked = m.kind == kRandomBars || m.kind == kSpiral || m.kind == kZigzag || m.kind == kStrips;
    const double span = ranked ? (hi - lo + 1.0) : (hi - lo) * 1.000001 + 1e-12;
    m.threshold.resize(n);
    for (size_t i = 0; i < n; ++i)
        m.threshold[i] = static_cast<float>(std::min((raw[i] - lo) / span, 0.999999));
    m.softness = 0.0;
    if (m.kind == kGradientWipe)
        m.softness = std::max(0.0, std::min(1.0, m.params[0]));
    if (m.kind == kSmpte && m.params[3] > 0)
        m.softness = std::min(1.0, m.params[3] / std::max(m.width, m.height));
}

// The maps are shared by the threads that render: a thread_local cache
// would be destroyed at thread exit, which MinGW's emulated thread-local
// storage does after freeing that storage on threads the C runtime starts
// (a double free that brought the program down). A map handed out stays
// alive for its user even when the cache lets it go meanwhile.
std::shared_ptr<const WipeMap> CachedWipe(size_t kind, const Props& props, int32_t w, int32_t h)
{
    static std::mutex lock;
    static auto* const cache = new std::vector<std::shared_ptr<const WipeMap>>;  // never destroyed
    std::vector<double> params = WipeParams(kind, props);
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i < cache->size(); ++i) {
            const WipeMap& m = *(*cache)[i];
            if (m.kind == kind && m.width == w && m.height == h && m.params == params) {
                std::rotate(cache->begin(), cache->begin() + static_cast<ptrdiff_t>(i),
                            cache->begin() + static_cast<ptrdiff_t>(i) + 1);
                return cache->front();
            }
        }
    }
    auto m = std::make_shared<WipeMap>();
    m->kind = kind;
    m->width = w;
    m->height = h;
    m->params = std::move(params);
    BuildWipe(*m);
    std::lock_guard<std::mutex> guard(lock);
    cache->insert(cache->begin(), m);
    if (cache->size() > 8)
        cache->pop_back();
    return m;
}

void Blend(const uint8_t* a, const uint8_t* b, uint8_t* d, int wb)
{
    const int wa = 256 - wb;
    d[0] = static_cast<uint8_t>((a[0] * wa + b[0] * wb + 128) >> 8);
    d[1] = static_cast<uint8_t>((a[1] * wa + b[1] * wb + 128) >> 8);
    d[2] = static_cast<uint8_t>((a[2] * wa + b[2] * wb + 128) >> 8);
    d[3] = 255;
}

void Take(const uint8_t* s, uint8_t* d)
{
    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
}

bool Wipe(size_t kind, const Props& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b,
          const CVideoFrameRef& t)
{
    const std::shared_ptr<const WipeMap> shared = CachedWipe(kind, props, t.width, t.height);
    const WipeMap& m = *shared;
    const float* thr = m.threshold.data();
    const double soft = m.softness;
    const float edge = static_cast<float>(p);
    const float leadF = static_cast<float>(p * (1.0 + soft));
    const float invSoft = soft > 0.0 ? static_cast<float>(1.0 / soft) : 0.0f;
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* pa = Row(a, y);
        const uint8_t* pb = Row(b, y);
        uint8_t* d = Row(t, y);
        const float* tr = thr + static_cast<size_t>(y) * static_cast<size_t>(t.width);
        for (int32_t x = 0; x < t.width; ++x) {
            if (soft <= 0.0) {
                // Without a branch: scattered thresholds (a dissolve) would
                // defeat the branch predictor.
                uint32_t va, vb;
                std::memcpy(&va, pa + 4 * x, 4);
                std::memcpy(&vb, pb + 4 * x, 4);
                const uint32_t pick = 0u - static_cast<uint32_t>(tr[x] < edge);
                const uint32_t v = ((vb & pick) | (va & ~pick)) | 0xFF000000u;
                std::memcpy(d + 4 * x, &v, 4);
            } else {
                const float k = (leadF - tr[x]) * invSoft;
                const int wb = static_cast<int>((k <= 0.0f ? 0.0f : (k >= 1.0f ? 1.0f : k)) * 256.0f + 0.5f);
                Blend(pa + 4 * x, pb + 4 * x, d + 4 * x, wb);
            }
        }
    }
    return true;
}

template <size_t Kind>
bool WipeOf(const Props& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b, const CVideoFrameRef& t)
{
    return Wipe(Kind, props, p, a, b, t);
}

// ---- the others ------------------------------------------------------------

// A cross-fade; Overlap 0 fades out to black before the second input fades
// in, 1 (the default) blends the two all the way.
bool Fade(const Props& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b, const CVideoFrameRef& t)
{
    const double overlap = Clamp01(Prop(props, "Overlap", 1.0));
    const double s = (1.0 - overlap) / 2.0;
    const int wa = static_cast<int>(Clamp01(1.0 - p / (1.0 - s)) * 256.0 + 0.5);
    const int wb = static_cast<int>(Clamp01((p - s) / (1.0 - s)) * 256.0 + 0.5);
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* pa = Row(a, y);
        const uint8_t* pb = Row(b, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width * 4; x += 4) {
            d[x] = static_cast<uint8_t>((pa[x] * wa + pb[x] * wb + 128) >> 8);
            d[x + 1] = static_cast<uint8_t>((pa[x + 1] * wa + pb[x + 1] * wb + 128) >> 8);
            d[x + 2] = static_cast<uint8_t>((pa[x + 2] * wa + pb[x + 2] * wb + 128) >> 8);
            d[x + 3] = 255;
        }
    }
    return true;
}

// Block averages of a frame, one per size x size square (the last ones
// clipped to the frame).
void BlockAverages(const CVideoFrameRef& f, int size, std::vector<uint32_t>& sums, int& bx, int& by)
{
    bx = (f.width + size - 1) / size;
    by = (f.height + size - 1) / size;
    sums.assign(static_cast<size_t>(bx) * static_cast<size_t>(by) * 3, 0);
    for (int32_t y = 0; y < f.height; ++y) {
        const uint8_t* s = Row(f, y);
        uint32_t* rowSums = &sums[static_cast<size_t>(y / size) * static_cast<size_t>(bx) * 3];
        for (int32_t x = 0; x < f.width; ++x) {
            uint32_t* c = rowSums + static_cast<size_t>(x / size) * 3;
            c[0] += s[4 * x], c[1] += s[4 * x + 1], c[2] += s[4 * x + 2];
        }
    }
    for (int j = 0; j < by; ++j) {
        int hh = std::min(size, f.height - j * size);
        for (int i = 0; i < bx; ++i) {
            int ww = std::min(size, f.width - i * size);
            uint32_t n = static_cast<uint32_t>(ww * hh);
            uint32_t* c = &sums[(static_cast<size_t>(j) * static_cast<size_t>(bx) + static_cast<size_t>(i)) * 3];
            c[0] = (c[0] + n / 2) / n, c[1] = (c[1] + n / 2) / n, c[2] = (c[2] + n / 2) / n;
        }
    }
}

// Both inputs break into squares that grow to MaxSquare pixels half way and
// shrink again, while the first gives way to the second.
bool Pixelate(const Props& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b,
              const CVideoFrameRef& t)
{
    const double maxSquare = std::max(1.0, std::min(Prop(props, "MaxSquare", 50.0), 4096.0));
    const int size = std::max(1, static_cast<int>(1.0 + (maxSquare - 1.0) * (1.0 - std::fabs(2.0 * p - 1.0)) + 0.5));
    const int wb = static_cast<int>(p * 256.0 + 0.5);
    std::vector<uint32_t> sa, sb;
    int bx = 0, by = 0;
    if (size > 1) {
        BlockAverages(a, size, sa, bx, by);
        BlockAverages(b, size, sb, bx, by);
    }
    for (int32_t y = 0; y < t.height; ++y) {
        uint8_t* d = Row(t, y);
        if (size == 1) {
            const uint8_t* pa = Row(a, y);
            const uint8_t* pb = Row(b, y);
            for (int32_t x = 0; x < t.width; ++x)
                Blend(pa + 4 * x, pb + 4 * x, d + 4 * x, wb);
            continue;
        }
        const size_t rowBase = static_cast<size_t>(y / size) * static_cast<size_t>(bx);
        for (int32_t x = 0; x < t.width; ++x) {
            const size_t c = (rowBase + static_cast<size_t>(x / size)) * 3;
            uint8_t ca[4] = {static_cast<uint8_t>(sa[c]), static_cast<uint8_t>(sa[c + 1]),
                             static_cast<uint8_t>(sa[c + 2]), 255};
            uint8_t cb[4] = {static_cast<uint8_t>(sb[c]), static_cast<uint8_t>(sb[c + 1]),
                             static_cast<uint8_t>(sb[c + 2]), 255};
            Blend(ca, cb, d + 4 * x, wb);
        }
    }
    return true;
}

// Horizontal bands slide sideways, alternately left and right: HIDE (0)
// moves the first input off over the second, PUSH (1) pushes it off with the
// second, SWAP (2) slides the second in over the first.
bool Slide(const Props& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b, const CVideoFrameRef& t)
{
    const int bands = Count(Prop(props, "Bands", 1), 1, std::max(1, static_cast<int>(t.height)));
    const int style = Count(Prop(props, "SlideStyle", 0), 0, 2);
    const int32_t w = t.width;
    const int32_t shift = static_cast<int32_t>(p * w + 0.5);
    for (int32_t y = 0; y < t.height; ++y) {
        const bool left = ((static_cast<int64_t>(y) * bands / t.height) & 1) == 0;
        const uint8_t* pa = Row(a, y);
        const uint8_t* pb = Row(b, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x) {
            // Position in the moving first input, and in the arriving second one.
            int32_t xa = left ? x + shift : x - shift;
            int32_t xb = left ? x + shift - w : x - shift + w;
            const uint8_t* s;
            if (style == 0)
                s = (xa >= 0 && xa < w) ? pa + 4 * xa : pb + 4 * x;
            else if (style == 1)
                s = (xa >= 0 && xa < w) ? pa + 4 * xa : pb + 4 * xb;
            else
                s = (xb >= 0 && xb < w) ? pb + 4 * xb : pa + 4 * x;
            Take(s, d + 4 * x);
        }
    }
    return true;
}

// The second input stretches in: HIDE (0) from the left edge over the first,
// PUSH (1) squeezing the first to the right, SPIN (2, the default) from the
// middle outwards.
bool Stretch(const Props& props, double p, const CVideoFrameRef& a, const CVideoFrameRef& b,
             const CVideoFrameRef& t)
{
    const int style = Count(Prop(props, "StretchStyle", 2), 0, 2);
    const int32_t w = t.width;
    const int32_t span = static_cast<int32_t>(p * w + 0.5);
    const int32_t x0 = style == 2 ? (w - span) / 2 : 0;
    std::vector<int32_t> src(static_cast<size_t>(w));
    std::vector<uint8_t> useB(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) {
        if (x >= x0 && x < x0 + span) {
            useB[static_cast<size_t>(x)] = 1;
            src[static_cast<size_t>(x)] = static_cast<int32_t>((static_cast<int64_t>(x - x0) * w + w / 2) / span);
        } else {
            useB[static_cast<size_t>(x)] = 0;
            src[static_cast<size_t>(x)] = style == 1 ? static_cast<int32_t>((static_cast<int64_t>(x - span) * w +
                                                                            (w - span) / 2) / (w - span))
                                                     : x;
        }
        src[static_cast<size_t>(x)] = std::min(w - 1, std::max(0, src[static_cast<size_t>(x)]));
    }
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* pa = Row(a, y);
        const uint8_t* pb = Row(b, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < w; ++x)
            Take((useB[static_cast<size_t>(x)] ? pb : pa) + 4 * src[static_cast<size_t>(x)], d + 4 * x);
    }
    return true;
}

// The second input, or the part of it from SrcOffsetX/Y of SrcWidth x
// SrcHeight, scaled into Width x Height at OffsetX/Y over the first (a size
// below 0 means the whole frame): picture in picture.
bool PictureInPicture(const Props& props, double, const CVideoFrameRef& a, const CVideoFrameRef& b,
                const CVideoFrameRef& t)
{
    auto size = [&](const char* name, int32_t whole) {
        double v = Prop(props, name, -1.0);
        return v < 0.0 ? whole : static_cast<int32_t>(std::min(v, 65536.0));
    };
    auto pos = [&](const char* name) {
        double v = Prop(props, name, 0.0);
        return static_cast<int32_t>(std::max(-65536.0, std::min(v, 65536.0)));
    };
    const int32_t dx = pos("OffsetX"), dy = pos("OffsetY");
    const int32_t dw = size("Width", t.width), dh = size("Height", t.height);
    int32_t sx = std::max(0, pos("SrcOffsetX")), sy = std::max(0, pos("SrcOffsetY"));
    sx = std::min(sx, b.width - 1), sy = std::min(sy, b.height - 1);
    const int32_t sw = std::min(size("SrcWidth", b.width), b.width - sx);
    const int32_t sh = std::min(size("SrcHeight", b.height), b.height - sy);
    std::vector<int32_t> cols;
    if (dw > 0 && sw > 0) {
        cols.resize(static_cast<size_t>(dw));
        for (int32_t i = 0; i < dw; ++i)
            cols[static_cast<size_t>(i)] = sx + static_cast<int32_t>(static_cast<int64_t>(i) * sw / dw);
    }
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* pa = Row(a, y);
        uint8_t* d = Row(t, y);
        const int32_t iy = y - dy;
        const bool inRow = !cols.empty() && sh > 0 && dh > 0 && iy >= 0 && iy < dh;
        const uint8_t* pb = inRow ? Row(b, sy + static_cast<int32_t>(static_cast<int64_t>(iy) * sh / dh)) : nullptr;
        for (int32_t x = 0; x < t.width; ++x) {
            const int32_t ix = x - dx;
            if (pb && ix >= 0 && ix < dw)
                Take(pb + 4 * cols[static_cast<size_t>(ix)], d + 4 * x);
            else
                Take(pa + 4 * x, d + 4 * x);
        }
    }
    return true;
}

int Hue(const uint8_t* p) // 0..359, of a BGRA pixel
{
    int r = p[2], g = p[1], b = p[0];
    int mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    if (mx == mn)
        return 0;
    double h;
    if (mx == r)
        h = 60.0 * (g - b) / (mx - mn);
    else if (mx == g)
        h = 120.0 + 60.0 * (b - r) / (mx - mn);
    else
        h = 240.0 + 60.0 * (r - g) / (mx - mn);
    return (static_cast<int>(h) + 360) % 360;
}

// The second input over the first with its key colour see-through. KeyType
// 0 keys the RGB colour (0xRRGGBB), 1 every pixel that is not mainly red,
// 2 a Luminance (0..100), 4 a Hue (0..360); Similarity (0..100) widens the
// key, Invert keys everything else.
bool Key(const Props& props, double, const CVideoFrameRef& a, const CVideoFrameRef& b, const CVideoFrameRef& t)
{
    const int type = Count(Prop(props, "KeyType", 0), 0, 4);
    const Rgb key = ColorProp(props, "RGB", 0);
    const double similarity = std::max(0.0, std::min(100.0, Prop(props, "Similarity", 0.0)));
    const int tolerance = static_cast<int>(similarity * 2.55 + 0.5);
    const int luminance = static_cast<int>(std::max(0.0, std::min(100.0, Prop(props, "Luminance", 0.0))) * 2.55);
    const int hue = static_cast<int>(std::fmod(std::fabs(Prop(props, "Hue", 0.0)), 360.0));
    const bool invert = Prop(props, "Invert", 0.0) != 0.0;
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* pa = Row(a, y);
        const uint8_t* pb = Row(b, y);
        uint8_t* d = Row(t, y);
        for (int32_t x = 0; x < t.width; ++x) {
            const uint8_t* s = pb + 4 * x;
            bool keyed;
            switch (type) {
            case 1: keyed = s[2] <= std::max(s[1], s[0]); break;
            case 2: keyed = std::abs(Luma(s) - luminance) <= tolerance; break;
            case 4: {
                int dh = std::abs(Hue(s) - hue);
                keyed = std::min(dh, 360 - dh) <= static_cast<int>(similarity * 1.8);
                break;
            }
            default:
                keyed = std::abs(s[2] - key.r) <= tolerance && std::abs(s[1] - key.g) <= tolerance &&
                        std::abs(s[0] - key.b) <= tolerance;
                break;
            }
            Take(keyed != invert ? pa + 4 * x : s, d + 4 * x);
        }
    }
    return true;
}

} // namespace

TransitionFn TransitionAt(size_t index)
{
    static const TransitionFn kFns[] = {
        WipeOf<kBarn>, WipeOf<kBlinds>, WipeOf<kCheckerBoard>, Fade, WipeOf<kGradientWipe>, WipeOf<kInset>,
        WipeOf<kIris>, Pixelate, WipeOf<kRadialWipe>, WipeOf<kRandomBars>, WipeOf<kRandomDissolve>, Slide,
        WipeOf<kSpiral>, Stretch, WipeOf<kStrips>, WipeOf<kWheel>, WipeOf<kZigzag>, WipeOf<kSmpte>, PictureInPicture,
        Key,
    };
    static_assert(sizeof(kFns) / sizeof(kFns[0]) == 20, "one function per transition");
    return kFns[index < 20 ? index : 0];
}

} // namespace vfx
