// CSelectAlbumDlg: the import's album picker. It asks for the category and
// album that the staged pictures go into, can have a new album made for
// them, and files them itself before it closes with OK.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/Afx.h"
#include "ui/DialogFont.h"

class CAlbumDB;
class CImportManager;

class CSelectAlbumDlg : public CDialog {
public:
    enum {
        IDD = 151,
        kNewAlbumId = 1089,
        kCategoryComboId = 1090,
        kAlbumComboId = 1091,
        kImportId = 1058,
    };
    // Runs the album editor for a new album of kind over parent; true on
    // OK with the new album's UID and its category's UID.
    using NewAlbumEditor = std::function<bool(CWnd* parent, const char* kind, int32_t* album, int32_t* category)>;

    // kind "L" files photos into a local photo album, "V" clips into a
    // video album. preselectAlbum: the album the picker opens on (0: none).
    CSelectAlbumDlg(CAlbumDB& db, CImportManager& manager, const char* kind, int32_t preselectAlbum,
                    CWnd* pParent = nullptr);

    // The kind that chooses the albums listed; clears the choice.
    void SetAlbumKind(const char* kind);
    // Without an editor a new album cannot be made here: the picker's New
    // button is greyed.
    void SetNewAlbumEditor(NewAlbumEditor editor) { m_editor = std::move(editor); }

    // After OK: where the pictures went and how many were filed.
    int32_t GetAlbumUID() const { return m_nAlbumUID; }
    int32_t GetCategoryUID() const { return m_nCategoryUID; }
    int32_t GetFiledCount() const { return m_nFiled; }

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnNewAlbum();
    afx_msg void OnCategoryChanged();
    afx_msg void OnAlbumChanged();
    afx_msg void OnImport();
    DECLARE_MESSAGE_MAP()

private:
    // Files the staged pictures into the album and closes with OK; on a
    // failure says why and stays open.
    void FileInto(int32_t albumUID, int32_t categoryUID);
    int32_t SelectedData(CComboBox& combo) const;

    CAlbumDB& m_db;
    CImportManager& m_manager;
    CString m_strKind;
    int32_t m_nPreselectAlbum = 0;
    int32_t m_nAlbumUID = 0;
    int32_t m_nCategoryUID = 0;
    int32_t m_nFiled = 0;
    CComboBox m_categories;
    CComboBox m_albums;
    CDialogFont m_font;
    NewAlbumEditor m_editor;
};
