// The video editor's two lists of usable effects and transitions: refilled
// from the editing services' two filter categories and kept only where a
// filter's class id is that of one of the effect (or transition) ProgIDs the
// editor knows how to drive.
#pragma once

#include <windows.h>

#include "framework/Collections.h"
#include "framework/CString.h"

// One usable filter: its name as the category gives it, and its class id.
struct CVideoFilterEntry {
    CString name;
    GUID classId;
};

typedef CList<CVideoFilterEntry> CVideoFilterList;

// The two lists; they live for the whole run.
CVideoFilterList& VideoEffectList();
CVideoFilterList& VideoTransitionList();

// The editing services' video effect and transition categories.
extern const GUID kVideoEffectsCategory;     // {CC7BFB42-F175-11D1-A392-00E0291F3959}
extern const GUID kVideoTransitionsCategory; // {CC7BFB43-F175-11D1-A392-00E0291F3959}

// Empty the list, then fill it from its category.
void RefreshVideoEffectList();
void RefreshVideoTransitionList();

// Appends to `list`, in the category's order, every filter whose property
// bag gives a "FriendlyName" and a "guid" and whose class id is one of the
// allowed ProgIDs' (effects for the effect category, transitions for any
// other). A system without the category, or COM not started, adds nothing
// and says nothing.
void EnumFilterCategory(const GUID& category, CVideoFilterList& list);
