// The framework's per-thread state: the handle maps, the message being
// handled now (for CWnd::Default), and the window being created (for the
// creation hook). Internal to the framework.
#pragma once

#include <windows.h>

#include "framework/DC.h"
#include "framework/Gdi.h"
#include "framework/HandleMap.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"

class CWinThread;

struct AFX_THREAD_STATE {
    CHandleMap<CWnd, HWND> wndMap;
    CHandleMap<CMenu, HMENU> menuMap;
    CHandleMap<CDC, HDC> dcMap;
    CHandleMap<CGdiObject, HGDIOBJ> gdiMap;
    MSG lastSentMsg = {};
    CWnd* pWndInit = nullptr;
    HHOOK hHookCbt = nullptr;
    CWinThread* pThread = nullptr;
    // The pop-up that most recently got WM_INITMENUPOPUP, where owner-drawn
    // items of WM_MEASUREITEM are looked for.
    HMENU hLastPopup = nullptr;

    void DeleteTempMaps()
    {
        wndMap.DeleteTemp();
        menuMap.DeleteTemp();
        dcMap.DeleteTemp();
        gdiMap.DeleteTemp();
    }
};

AFX_THREAD_STATE* AfxGetThreadState();
