// CCompressVideoDlg: the video compression dialog (195). The user picks one
// of the system's video compressors and starts; the clip is written as an
// AVI file into the import temporary folder while the dialog keeps
// answering (the run pumps its messages) and can be cancelled. DoModal
// answers IDOK only when a whole compressed file waits at the output path;
// otherwise no file is there.
#pragma once

#include <windows.h>

#include <mmreg.h>

#include <cstdint>

#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/HyperLinkCtrl.h"
#include "ui/LabelCtrl.h"

struct IBaseFilter;

class CCompressVideoDlg : public CDialog {
    DECLARE_DYNAMIC(CCompressVideoDlg)
public:
    explicit CCompressVideoDlg(CWnd* pParent = nullptr);
    ~CCompressVideoDlg() override;

    // Makes the output path from the source path (the import temporary
    // folder given, created when missing, the source's name with the
    // extension ".avi": the output is always AVI) and deletes an old file
    // there; then probes the source. False, with the message shown, when
    // the source cannot be read.
    bool ProbeMediaFile(const char* tempFolder);

    BOOL OnInitDialog() override;

    // The page on video formats the help link opens.
    static const char kHelpURL[];

    CString m_strSource;
    CString m_strOutput;
    // The source's picture size, as ProbeMediaFile read it (0 unknown).
    long m_nSourceWidth = 0;
    long m_nSourceHeight = 0;
    // The source's sound as it decodes, as ProbeMediaFile read it
    // (nChannels 0 without sound).
    WAVEFORMATEX m_sourceSound = {};
    // The compressed clip's size, read back after a whole run.
    int32_t m_nOutputWidth = 0;
    int32_t m_nOutputHeight = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnOK() override;

    afx_msg void OnStart();
    afx_msg void OnSelectCompressor();
    DECLARE_MESSAGE_MAP()

private:
    void FillCompressors();
    // Binds the compressor at the combo box's selection; false (message
    // shown) when it cannot be bound.
    bool BindSelected();
    // Runs the compression; true when the output is whole.
    bool RunCompression();
    // Shows a message of the run: a language key, or a text of the dialog
    // looked up through its own key.
    void ShowMessage(const CString& message);
    // Hands pending window messages on while the run goes; false when the
    // program is quitting.
    bool PumpMessages();

    CDialogFont m_font;
    IBaseFilter* m_pCompressor = nullptr;
    uint32_t m_compressorFourCC = 0;
    CLabelCtrl m_description;
    CButton m_btnStart;
    CComboBox m_cbCompressors;
    CProgressCtrl m_progress;
    CHyperLinkCtrl m_helpLink;
    bool m_bCancel = false;
    bool m_bRunning = false;
};

// The language key of a message of the compression ("Could not create a
// graph" and the others); null for a text that has none.
const char* CompressMessageKey(const char* text);
