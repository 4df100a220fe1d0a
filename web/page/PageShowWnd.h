// CPageShowWnd: the slide show drawn by the program itself, for systems
// whose browser control renders no page. It is a second front end of the
// same show page: it sends the page's very requests (BasePath, Language,
// Loaded, Popup "DP", Slide "D", Popup "Close") to the page callback
// object, exactly as the page's script does through window.external, and
// shows what the answers give: the settings and photo list of the Loaded
// answer, one picture file a request, one picture after another on the
// answer's interval.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Afx.h"

struct IXMLDOMDocument;
struct IXMLDOMElement;

class CPageShowWnd : public CWnd {
public:
    enum : UINT_PTR { kAdvanceTimer = 1, kFadeTimer = 2 };
    static constexpr UINT kFadeStepMs = 40;

    // external: the object the page would reach as window.external (kept
    // referenced while the window lives); pageName: the page the show
    // stands for ("SS"), sent with the Loaded request.
    CPageShowWnd(IDispatch* external, const char* pageName);
    ~CPageShowWnd() override;

    // A child window over rect of the parent; the show starts at once.
    BOOL Create(CWnd* pParent, const RECT& rect, UINT nID);

    // What a key does, also for tests and the host.
    void Next();
    void Previous();
    void TogglePause();
    // Asks the program to end the show (Popup, Action "Close").
    void RequestClose();

    // Read back by tests and the host.
    struct Photo {
        int32_t uid = 0;
        CString name;
    };
    const std::vector<Photo>& GetPhotos() const { return m_photos; }
    int GetCurrentIndex() const { return m_nCurrent; }
    int32_t GetCurrentPhoto() const;
    bool IsPaused() const { return m_bPaused; }
    bool IsStarted() const { return m_bStarted; }
    // The picture file the program gave for the current photo.
    const CString& GetCurrentPath() const { return m_strCurrentPath; }
    const CString& GetLanguage() const { return m_strLanguage; }
    const CString& GetBasePath() const { return m_strBasePath; }
    UINT GetIntervalMs() const { return m_nIntervalMs; }
    // Pictures shown since the start (the first counts).
    int GetShownCount() const { return m_nShown; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnStart(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // A request element of tag with the attribute pairs, sent; the answer
    // (referenced) or null.
    IXMLDOMElement* Send(const char* tag, const std::vector<std::pair<const char*, CString>>& attributes);
    void Start();
    void ShowPhoto(int index);
    void RestartTimer();
    // Draws the current picture, its title and notes into a bitmap of the
    // window's size.
    HBITMAP RenderFrame();
    void FreeFrames();

    IDispatch* m_pExternal;
    CString m_strPageName;
    IXMLDOMDocument* m_pDocument = nullptr;
    bool m_bStarted = false;

    // The Loaded answer.
    std::vector<Photo> m_photos;
    int32_t m_nAlbum = 0;
    CString m_strType;
    int32_t m_nStartPhoto = 0;
    UINT m_nIntervalMs = 5000;
    UINT m_nEffectMs = 0;
    bool m_bShowName = true;
    bool m_bShowEffect = true;
    bool m_bRepeat = true;
    bool m_bFullView = true;
    CString m_strLanguage;
    CString m_strBasePath;

    int m_nCurrent = -1;
    int m_nShown = 0;
    bool m_bPaused = false;
    bool m_bClosing = false;
    CString m_strCurrentPath;
    CString m_strTitle;
    CString m_strNotes;
    class CPixImage* m_pImage = nullptr;

    // The frame shown and the one before it, for the fade between them.
    HBITMAP m_hFrame = nullptr;
    HBITMAP m_hPreviousFrame = nullptr;
    UINT m_nFadeElapsed = 0;
};
