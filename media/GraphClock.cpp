/*
 * Sets or clears a graph's sync source through its IMediaFilter interface; the one clock is
 * created on first request and handed out with no reference for the caller to release.
 */
#include "media/GraphClock.h"

#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {
bool SetClock(IUnknown* graph, IReferenceClock* clock)
{
    ComPtr<IMediaFilter> filter;
    return graph && SUCCEEDED(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(filter.GetAddressOf()))) &&
           SUCCEEDED(filter->SetSyncSource(clock));
}
}  // namespace

IReferenceClock* ProgramClock()
{
    // The static's initialiser runs once even when threads arrive together, and a failed creation
    // stays null for good, not tried again.
    static IReferenceClock* const clock = [] {
        IReferenceClock* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                    reinterpret_cast<void**>(&made))))
            made = nullptr;
        return made;
    }();
    return clock;
}

bool RunWithProgramClock(IUnknown* graph)
{
    IReferenceClock* clock = ProgramClock();
    return clock && SetClock(graph, clock);
}

bool RunWithoutClock(IUnknown* graph)
{
    return SetClock(graph, nullptr);
}
