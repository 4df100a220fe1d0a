// A real library in a fresh temporary data folder for the tests that need one:
// CTestLibrary for any test (the window tests fill it with generated photos),
// LibraryTest for the library's own tests, with helpers that file photos and
// videos as the program does (rows and files) and a check of every
// consistency rule the operations keep.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/AlbumDB.h"
#include "base/XmlAttributeSource.h"

// Attributes of an element given as name/value pairs.
class CTestAttributes : public CXmlAttributeSource {
public:
    CTestAttributes(std::initializer_list<std::pair<const char*, const char*>> values);
    CString GetAttribute(const char* name) const override;

private:
    std::vector<std::pair<std::string, std::string>> m_values;
};

// A library folder that does not exist yet, under the temporary folder,
// named after the running test (prefix, time, process, a serial number,
// test name).
std::string FreshLibraryFolder(const char* prefix);

// A real library in a fresh data folder named after the running test: the
// program's library (g_pAlbumDB) while the object lives. The folder goes
// with the object, and the library before and a data folder setting found
// are put back.
class CTestLibrary {
public:
    explicit CTestLibrary(const char* prefix = "vl-library-");
    // The library in an existing folder (another process's, say), which
    // stays when the object goes.
    CTestLibrary(const char* prefix, const std::string& existingFolder);
    ~CTestLibrary();
    CTestLibrary(const CTestLibrary&) = delete;
    CTestLibrary& operator=(const CTestLibrary&) = delete;

    CAlbumDB& Db() { return *m_db; }
    // Closes the library (no program's library meanwhile), as a program
    // that ends does; Reopen opens it again, as the next start does.
    void Close();
    CAlbumDB& Reopen();
    const std::string& Folder() const { return m_folder; }

    // The category of the type with that name under the type's FID 0
    // branch, made when missing.
    int32_t Category(const char* type, const char* name);
    // An album of `photos` generated photos, captioned "<captionPrefix> <n>"
    // (real pictures and thumbnails); a failure fails the test.
    int32_t Album(const char* type, int32_t category, const char* name, int photos,
                  const char* captionPrefix = "Photo");
    // The album its category's default and the category its branch's, so
    // the type's tab opens on the album.
    void MakeDefault(const char* type, int32_t category, int32_t album);
    // A category "Trips" with one album "Summer" of `photos` photos "Sea
    // <n>", the tab's default: the album.
    int32_t OpenableAlbum(const char* type, int photos);

private:
    std::string m_folder;
    CString m_savedDataPath;
    std::unique_ptr<CAlbumDB> m_db;
    CAlbumDB* m_previous = nullptr;
    bool m_keepFolder = false;
};

// Adds a failure for every rule the library breaks (as
// LibraryTest::ExpectConsistent, for a library opened elsewhere).
void ExpectLibraryConsistent(CAlbumDB& library);

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CAlbumDB& db() { return *m_db; }
    // A category under the type's FID 0 branch.
    int32_t AddCategory(const char* type, const char* name);
    // An album with its folders (AlbumW, AlbumV or AlbumG by type).
    int32_t AddAlbum(const char* type, int32_t category, const char* name);
    // A photo filed last in its album, counted, with its file and
    // thumbnail; the first photo becomes the cover.
    int32_t AddPhoto(const char* type, int32_t album, const char* name, bool isJpeg = true, int32_t fileSize = 100);
    int32_t AddVideo(int32_t album, const char* name, const char* exName = "AVI");
    std::vector<int32_t> OrderedPhotos(const char* type, int32_t album);
    std::vector<std::string> Column(const char* sql);
    // Adds a failure for every rule the library breaks: counts equal rows,
    // covers and defaults exist (or are 0/-1), order numbers run 1..n,
    // every row has its file and every stored file has its row.
    void ExpectConsistent();

    static void WriteFile(const CString& path, const std::string& bytes);
    static bool Exists(const CString& path);

    std::string m_folder;
    std::unique_ptr<CAlbumDB> m_db;
};
