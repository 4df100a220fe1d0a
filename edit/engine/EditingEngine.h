// The editing engine of our own: timeline, render engine, media detector and property setter objects that
// behave as the system's editing services do, for where the system lacks them (Wine has the timeline object
// only in part, and no render engine or media detector bitmaps).
#pragma once

#include "edit/engine/EditingServices.h"

// Creates one of our engine's objects by the system's class id (CLSID_AMTimeline, CLSID_RenderEngine,
// CLSID_MediaDet, CLSID_PropertySetter) and returns the interface asked for with one reference the caller
// releases. Returns REGDB_E_CLASSNOTREG for any other class and E_NOINTERFACE when the object has no such
// interface; *object is null on failure. Callers try CoCreateInstance first and use this where it fails.
HRESULT CreateEditingObject(REFCLSID clsid, REFIID iid, void** object);
