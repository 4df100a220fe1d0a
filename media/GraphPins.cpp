/*
 * Searches a graph's filters, their pins and the media types those pins list, and returns the
 * first fitting pin as an owning pointer, or null. The media types met on the way are released by
 * the same functions that callers use.
 */
#include "media/GraphPins.h"

using Microsoft::WRL::ComPtr;

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    if (type.cbFormat && type.pbFormat)
        CoTaskMemFree(type.pbFormat);
    // The cleared fields let a second call on the same type find nothing left to free.
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION wanted, bool unconnected, const GUID* major)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.GetAddressOf())))
        return nullptr;
    ComPtr<IPin> pin;
    // ReleaseAndGetAddressOf drops the previous pin before the next is stored, so a skipped pin
    // does not leak.
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (FAILED(pin->QueryDirection(&direction)) || direction != wanted)
            continue;
        ComPtr<IPin> peer;
        if (unconnected && SUCCEEDED(pin->ConnectedTo(peer.GetAddressOf())) && peer)
            continue;
        // A pin that lists no types, or cannot enumerate them, counts as no match.
        if (major) {
            ComPtr<IEnumMediaTypes> types;
            bool matches = false;
            AM_MEDIA_TYPE* type = nullptr;
            if (SUCCEEDED(pin->EnumMediaTypes(types.GetAddressOf())))
                while (!matches && types->Next(1, &type, nullptr) == S_OK) {
                    // The result is taken before the type holding it is freed.
                    matches = IsEqualGUID(type->majortype, *major) != 0;
                    DeleteMediaType(type);
                }
            if (!matches)
                continue;
        }
        return pin;
    }
    return nullptr;
}

ComPtr<IPin> FindUnconnectedOutput(IGraphBuilder* graph, const GUID& major)
{
    ComPtr<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.GetAddressOf())))
        return nullptr;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK)
        if (ComPtr<IPin> pin = FindPin(filter.Get(), PINDIR_OUTPUT, true, &major))
            return pin;
    return nullptr;
}
