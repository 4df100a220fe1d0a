// COcx1: the window that hosts the system's media player control, in which
// the video import screen plays a clip. The player is driven through its
// automation interface; where the system's player does not implement that,
// through its own interface. A player that cannot be made or cannot show its
// pictures in the window is said to the user once, one that cannot take a
// clip each time; the window stays as an empty pane so the screen around it
// goes on working.
#pragma once

#include <windows.h>

#include "framework/Afx.h"

class COcx1 : public CWnd {
    DECLARE_DYNCREATE(COcx1)
public:
    // The media player control's class.
    static const CLSID kPlayerClsid;

    // Makes the window in pParent at rect with nID, hosting the control of
    // clsid. Without the control (class missing, activation refused) the
    // window is an empty one, and the user is told with the first clip;
    // FALSE only when no window at all could be made.
    BOOL Create(const RECT& rect, CWnd* pParent, UINT nID, REFCLSID clsid = kPlayerClsid);
    ~COcx1() override;
    // Whether a player object serves the window, and whether it shows its
    // pictures in it (hosted as a control).
    bool HasPlayer() const { return Player() != nullptr; }
    bool IsHosted() const { return GetControlUnknown() != nullptr; }

    // Gives the player the clip (its URL property), which it then plays.
    // False, with the user told, when the player cannot take it.
    bool SetURL(const char* url);
    // The player's URL as it reads it back; empty without a player.
    CString GetURL() const;
    // Closes the clip so its file is free again. False without a player or
    // when it refuses.
    bool Close();

    // The control's events, with their dispatch id, flags, arguments and
    // result; the import screen needs none of them.
    virtual void OnControlEvent(DISPID, WORD, DISPPARAMS*, VARIANT*) {}

private:
    // The hosted control, or the player object made without a site where
    // the control would not be hosted; null for none.
    IUnknown* Player() const;
    // Sets or calls member `id` through the control's dispatch interface;
    // E_NOTIMPL (or E_NOINTERFACE) when the control does not offer it.
    HRESULT Invoke(DISPID id, WORD flags, VARIANT* argument);
    bool m_bToldUnavailable = false;
    IUnknown* m_pPlayer = nullptr;
};
