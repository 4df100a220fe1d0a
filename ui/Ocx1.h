// COcx1: the window in which the program plays a clip: the media player
// control where the system hosts one that shows its pictures, otherwise a
// DirectShow graph of our own drawing into this window, with a strip of
// play, pause and stop buttons and a position bar under the picture. The
// views use one interface for both. A player that cannot be made at all is
// said to the user once, a clip that cannot be played each time; the window
// stays as an empty pane so the screen around it goes on working. A right
// click on it reaches the window around it, whose menu serves the clip.
#pragma once

#include <windows.h>

#include "framework/Afx.h"
#include "media/DirectShowPlayer.h"

class COcx1 : public CWnd {
    DECLARE_DYNCREATE(COcx1)
public:
    // The media player control's class.
    static const CLSID kPlayerClsid;
    enum PlayState { kNoClip, kStopped, kPaused, kPlaying };
    enum {
        kPlayButtonId = 1,
        kPauseButtonId = 2,
        kStopButtonId = 3,
        kPositionBarId = 4,
        kStripHeight = 28,
        kPositionRange = 1000,
    };
    // Sent to the parent as a WM_COMMAND notification from this window's
    // id when the strip's play button is pressed with no clip loaded: the
    // parent knows which clip is chosen and gives it.
    enum { kClipWanted = 0x0F01 };

    // Makes the window in pParent at rect with nID, playing through the
    // control of clsid. For the media player's class, where the system's
    // player cannot show its pictures in the window, the clip plays through
    // our own graph. Without any player the window is an empty one, and the
    // user is told with the first clip; FALSE only when no window at all
    // could be made.
    BOOL Create(const RECT& rect, CWnd* pParent, UINT nID, REFCLSID clsid = kPlayerClsid);
    ~COcx1() override;
    // Whether a player serves the window, whether it is the system's
    // control (hosted), and whether it is our own graph.
    bool HasPlayer() const { return Player() != nullptr || m_bGraph; }
    bool IsHosted() const { return GetControlUnknown() != nullptr; }
    bool PlaysThroughGraph() const { return m_bGraph; }

    // Gives the player the clip (its URL property), which it then plays.
    // False, with the user told, when the player cannot take it; false
    // too when a message answered while the clip opened closed the player
    // or gave it another clip, which then stands.
    bool SetURL(const char* url);
    // The player's URL as it reads it back; empty without a player.
    CString GetURL() const;
    // Closes the clip so its file is free again. False without a player or
    // when it refuses.
    bool Close();

    // The clip's transport; false without a clip or when the player
    // refuses. Stop goes back to the start.
    bool Play();
    bool Pause();
    bool Stop();
    // Position and length in seconds.
    bool SetPosition(double seconds);
    double GetPosition() const;
    double GetDuration() const;
    PlayState GetPlayState() const;
    // Waits up to timeoutMs for a pause, stop or seek to show its picture.
    bool WaitUntilShown(DWORD timeoutMs) const;
    // The player's user-interface mode: "full" (picture and transport
    // strip), "none" (picture only) or "invisible" (nothing shown).
    void SetUiMode(const char* mode);
    CString GetUiMode() const { return m_uiMode; }
    // The picture's rectangle in this window's client coordinates.
    CRect GetPictureRect() const;

    // The control's events, with their dispatch id, flags, arguments and
    // result; the views need none of them.
    virtual void OnControlEvent(DISPID, WORD, DISPPARAMS*, VARIANT*) {}

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnDestroy();
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPlayButton();
    afx_msg void OnPauseButton() { Pause(); }
    afx_msg void OnStopButton() { Stop(); }
    afx_msg LRESULT OnGraphEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The hosted control, or the player object made without a site where
    // the control would not be hosted; null for none.
    IUnknown* Player() const;
    // Sets or calls member `id` through the control's dispatch interface;
    // E_NOTIMPL (or E_NOINTERFACE) when the control does not offer it.
    HRESULT Invoke(DISPID id, WORD flags, VARIANT* argument);
    // The system player's transport call by name ("play", "pause", ...).
    bool SystemControl(const char* verb);
    void CreateStrip();
    void LayoutStrip();
    void UpdatePositionBar();
    void ReportCannotPlay(const char* url, HRESULT hr);
    bool StripShown() const { return m_bGraph && m_uiMode != "none" && m_uiMode != "invisible"; }

    bool m_bToldUnavailable = false;
    IUnknown* m_pPlayer = nullptr;
    bool m_bGraph = false;
    CDirectShowPlayer m_graph;
    CString m_url;
    CString m_uiMode = "full";
    HWND m_hButtons[3] = {nullptr, nullptr, nullptr};
    HWND m_hPositionBar = nullptr;
    bool m_bDragging = false;
};
