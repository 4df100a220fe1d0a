// The editing engine of our own: timeline, render engine, media detector and property setter objects that
// behave as the system's editing services do, for where the system lacks them (Wine has the timeline object
// only in part, and no render engine or media detector bitmaps).
#pragma once

#include "edit/engine/EditingServices.h"

#include <cstdint>
#include <vector>

// Creates one of our engine's objects by the system's class id (CLSID_AMTimeline, CLSID_RenderEngine,
// CLSID_MediaDet, CLSID_PropertySetter) and returns the interface asked for with one reference the caller
// releases. Returns REGDB_E_CLASSNOTREG for any other class and E_NOINTERFACE when the object has no such
// interface; *object is null on failure. Callers try CoCreateInstance first and use this where it fails.
HRESULT CreateEditingObject(REFCLSID clsid, REFIID iid, void** object);

// Renders the render range of our render engine's timeline (the whole timeline when no range was set) straight
// into an AVI file at `path`: the video group's frames, uncompressed or Motion-JPEG, and the audio group's
// sound as 16-bit PCM. For where the system cannot write the engine's graph to a file (its file writer does not
// run under Wine). The file is whole or absent. E_INVALIDARG when `engine` is not ours.
HRESULT RenderEditingTimelineToFile(IRenderEngine* engine, const wchar_t* path, bool motionJpeg);

// Composes, without running the graph, the frame our render engine's preview shows when its graph starts at
// `position` seconds from the render range's start (the graph's media time): the first video group's picture,
// top-down rows of 0x00RRGGBB in `pixels`. For where the system's renderer keeps no picture of its own once the
// graph stops. E_INVALIDARG when `engine` is not ours, E_UNEXPECTED before its front end is connected.
HRESULT ComposeEditingPreviewFrame(IRenderEngine* engine, double position, std::vector<uint32_t>& pixels,
                                   int32_t& width, int32_t& height);

// Whether the system's editing services do the work: its timeline takes a group with a media type into itself
// and its render engine exists. Under Wine the timeline object is created but its nodes answer E_NOTIMPL, so a
// failed CoCreateInstance alone does not tell. Probed once per process (COM must be initialised).
bool SystemEditingServicesWork();

// Creates the object from the system's editing services where they work, else from our engine: the timeline,
// render engine, media detector and property setter always come from the same side, since a render engine
// renders only its own side's timeline.
HRESULT CreateEditingServicesObject(REFCLSID clsid, REFIID iid, void** object);
