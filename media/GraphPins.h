// Pins and media types of DirectShow filters, as every graph of the program
// builds them: the first pin of a direction (unconnected, of a major type),
// an unconnected output of a major type anywhere in a graph, and the freeing
// of a media type's format block.
#pragma once

#include <windows.h>

#include <dshow.h>
#include <wrl/client.h>

// The first pin of `filter` in direction `wanted`; only an unconnected one
// when `unconnected`, and only one that offers `major` when given. Null when
// there is none.
Microsoft::WRL::ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION wanted, bool unconnected,
                                     const GUID* major = nullptr);
// An unconnected output offering `major` on any filter of the graph (a
// splitter's second stream), or null.
Microsoft::WRL::ComPtr<IPin> FindUnconnectedOutput(IGraphBuilder* graph, const GUID& major);
// Frees the format block and the object a media type holds (not the type).
void FreeMediaType(AM_MEDIA_TYPE& type);
// Frees a media type an enumerator or a pin allocated, with its block.
void DeleteMediaType(AM_MEDIA_TYPE* type);
