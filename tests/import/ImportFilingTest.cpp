// Staging real picture files on the import thread and filing them into an
// album of a real library: staged names, thumbnails, lists, totals and
// progress, the report of a file that cannot be read, and the rows, order
// numbers, cover, count and store files of the filing.
#include <gtest/gtest.h>

#include <comdef.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "framework/MessageBox.h"
#include "image/codecs/PixImageJPG.h"
#include "picture/PictureHelpers.h"
#include "import/ImportManager.h"
#include "tests/import/AviFixture.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/LibraryFixture.h"

namespace {

// Read in binary, so that no line end is converted and the JPEG's bytes stay exact. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const CString& path)
{
    std::ifstream in(static_cast<const char*>(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A width x height JPEG in one colour; with a date, an EXIF block holding
// it as the date taken ("YYYY:MM:DD hh:mm:ss") follows the start marker.
void WriteJpeg(const CString& path, int width, int height, const char* exifDate)
{
    // A failed ASSERT leaves only this function; the test that called it goes on, with the failure
    // recorded.
    CPixImage image;
    ASSERT_TRUE(image.Create(width, height, 24, PIXIMAGE_FORMAT_JPG));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x), static_cast<BYTE>(y), 200, 0});
    ASSERT_TRUE(image.Save(path, PIXIMAGE_FORMAT_JPG));
    if (!exifDate)
        return;
    // The lengths are given because the text holds nulls, which would otherwise end it early. The
    // offsets inside count from the first byte of this header: 8 bytes of header, 2 for the entry
    // count, 12 for the one entry and 4 for the next directory make 26, where the date begins.
    std::string tiff("II\x2a\x00\x08\x00\x00\x00", 8);
    tiff += std::string("\x01\x00", 2);                  // one entry
    tiff += std::string("\x03\x90\x02\x00", 4);          // date taken, ASCII
    tiff += std::string("\x14\x00\x00\x00\x1a\x00\x00\x00", 8);  // 20 bytes at 26
    tiff += std::string("\x00\x00\x00\x00", 4);          // no next directory
    // The date is exactly 19 characters; with its null it fills the 20 bytes the entry announces.
    tiff += std::string(exifDate, 19) + '\0';
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The length field counts its own two bytes but not the marker. The TIFF part is 46 bytes, the
    // payload with its "Exif" header 52, so 54 is written, high byte first.
    const size_t length = payload.size() + 2;
    std::string app1("\xff\xe1", 2);
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xff);
    app1 += payload;
    std::string jpeg = ReadBytes(path);
    // Two bytes in is right behind the start marker, before the segments that the encoder wrote.
    jpeg.insert(2, app1);
    // ReadBytes has closed the file by now, so it can be opened again and written over from the
    // start.
    std::ofstream(static_cast<const char*>(path), std::ios::binary) << jpeg;
}

// The date expected for a picture without a date taken, in local time and in the form of the
// staged "Date" attribute.
CString Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString text;
    text.Format("%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Stands in for the language file. The few texts the tests look into get short patterns with known
// places for the numbers. Any other key comes back as itself, so a test can tell which text was
// asked for.
CString ProgressText(const char* key)
{
    if (CString(key) == "IMPORT_PHOTO_PROGRESS")
        return "%d of %d (%s)";
    if (CString(key) == "IMPORT_PHOTO_STOPPED")
        return "stopped after %d of %d, %d staged";
    if (CString(key) == "IDS_FRAMEGRABBER_ERROR")
        return "no frame in %s";
    return key;
}

// Sets up a library with an import manager whose texts, message boxes and events are all caught,
// and offers the helpers that make sources, run a staging and list what it left.
class ImportFilingTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_previousText = SetLangTextSource(ProgressText);
        // Keeps the texts and answers OK without a window, so a report of unreadable files does
        // not halt the run.
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
        m_source = CString(m_folder.c_str()) + "\\source";
        m_manager.reset(new CImportManager);
        // Progress texts are gathered in the order they arrive. Any other event counts as the end
        // of the run and lets Stage leave its loop.
        m_manager->SetObserver([this](CImportManager::ImportEvent event, const CString& progress) {
            if (event == CImportManager::kImportProgress)
                m_progress.push_back(progress);
            else
                m_finished = true;
        });
    }

    void TearDown() override
    {
        // The manager goes first: its observer points into this fixture, and the handlers and the
        // library below should still be in place while it shuts down.
        m_manager.reset();
        AfxSetMessageBoxHandler(m_previousBox);
        SetLangTextSource(m_previousText);
        LibraryTest::TearDown();
    }

    // An "ImportRoot" list naming the files, as the pickers build it.
    XmlElementPtr MakeList(const std::vector<CString>& paths)
    {
        // The elements are made by the library's own XML document, the same one whose lock the
        // import thread has to respect.
        XmlElementPtr root;
        EXPECT_EQ(S_OK, db().GetXmlDocument()->createElement(_bstr_t("ImportRoot"), root.GetAddressOf()));
        for (const CString& path : paths) {
            Microsoft::WRL::ComPtr<IXMLDOMNode> node;
            // Attach takes over the reference that AppendXMLChild hands out without adding
            // another, so the node is released once.
            node.Attach(AppendXMLChild(nullptr, root.Get(), "Import"));
            XmlElementPtr child;
            node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
            SetXMLAttribute(child.Get(), "Action", "Image");
            SetXMLAttribute(child.Get(), "Name", path);
        }
        return root;
    }

    // Runs one staging run to its end, answering its messages meanwhile.
    void Stage(IXMLDOMElement* list)
    {
        // Cleared before the start, so that the end of an earlier run in the same test is not
        // taken for the end of this one.
        m_finished = false;
        ASSERT_TRUE(m_manager->StartImport(list));
        // Half a minute is the limit, so a run that never reports its end fails the test instead
        // of hanging it.
        const DWORD until = GetTickCount() + 30000;
        while (!m_finished && GetTickCount() < until) {
            // Wakes for a message or after 50 ms, whichever is first. The timeout lets the loop
            // look at the limit even when no message comes.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG msg;
            // The run sends its messages to this thread, and they are answered only if they are
            // dispatched here, so a plain wait for the end would not do.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        ASSERT_TRUE(m_finished) << "the run did not end";
        EXPECT_FALSE(m_manager->IsImportRunning());
    }

    // Lists files only, so the "Th" folder inside the staging folder does not appear. A folder
    // that is missing or cannot be listed gives an empty result.
    std::vector<CString> FilesIn(const CString& folder)
    {
        std::vector<CString> names;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(folder + "\\*", &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        // Compare heeds case, and capitals sort before small letters: "O'Brien.jpg" comes before
        // "a.jpg". The expected lists in the tests are written in this order.
        std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
        return names;
    }

    // Four sources: two "a.jpg" of different folders (one with a date
    // taken), a corrupt "bad.jpg" and "O'Brien.jpg".
    std::vector<CString> MakeSources()
    {
        CreateDirectoryRecursive(m_source + "\\one");
        CreateDirectoryRecursive(m_source + "\\two");
        // The two files named a.jpg differ in size and only this one has a date, so a test can
        // tell which source became a.jpg and which a_1.jpg.
        WriteJpeg(m_source + "\\one\\a.jpg", 320, 240, "2021:07:04 10:11:12");
        WriteJpeg(m_source + "\\two\\a.jpg", 200, 300, nullptr);
        WriteFile(m_source + "\\bad.jpg", "this is no picture at all");
        WriteJpeg(m_source + "\\O'Brien.jpg", 64, 48, nullptr);
        return {m_source + "\\one\\a.jpg", m_source + "\\two\\a.jpg", m_source + "\\bad.jpg",
                m_source + "\\O'Brien.jpg"};
    }

    LangTextSource m_previousText = nullptr;
    AfxMessageBoxHandler m_previousBox;
    std::vector<CString> m_messages;
    std::vector<CString> m_progress;
    bool m_finished = false;
    CString m_source;
    std::unique_ptr<CImportManager> m_manager;
};

TEST_F(ImportFilingTest, StagesReadablePicturesAndReportsTheOthers)
{
    const std::vector<CString> sources = MakeSources();
    XmlElementPtr list = MakeList(sources);
    Stage(list.Get());

    const CString temp = m_manager->GetTempFolder();
    // In the order of FilesIn, not of the sources. The second a.jpg gets a number, and bad.jpg
    // must leave neither a picture nor a thumbnail.
    const std::vector<CString> staged = {"O'Brien.jpg", "a.jpg", "a_1.jpg"};
    EXPECT_EQ(staged, FilesIn(temp));
    EXPECT_EQ(staged, FilesIn(temp + "\\Th"));
    for (const CString& name : staged) {
        CPixImageJPG thumb;
        ASSERT_TRUE(thumb.Load(temp + "\\Th\\" + name)) << static_cast<const char*>(name);
        // Wide, tall and small sources (320x240, 200x300, 64x48) all give a thumbnail of the same
        // 100x100.
        EXPECT_EQ(100u, thumb.GetWidth());
        EXPECT_EQ(100u, thumb.GetHeight());
    }

    // Each staged element now names its staged copy; the corrupt one still
    // names its source.
    struct Expected {
        const char* name;
        CString date;
        int width, height;
    };
    // One row per source in list order; the null name marks the corrupt file. Only the first
    // picture has its own date, the other two get today's.
    const Expected expected[] = {{"a.jpg", "2021-07-04", 320, 240},
                                 {"a_1.jpg", Today(), 200, 300},
                                 {nullptr, "", 0, 0},
                                 {"O'Brien.jpg", Today(), 64, 48}};
    const std::vector<XmlElementPtr> children = GetXMLChildElements(list.Get());
    ASSERT_EQ(4u, children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        IXMLDOMElement* child = children[i].Get();
        if (!expected[i].name) {
            // The element of the unreadable file keeps the full source path and gets no date,
            // where a staged one now has only a file name.
            EXPECT_STREQ(sources[i], GetXMLAttribute(child, "Name"));
            EXPECT_STREQ("", GetXMLAttribute(child, "Date"));
            continue;
        }
        EXPECT_STREQ(expected[i].name, GetXMLAttribute(child, "Name"));
        EXPECT_STREQ(expected[i].date, GetXMLAttribute(child, "Date"));
        EXPECT_EQ(expected[i].width, GetXMLAttributeInt(child, "W", -1));
        EXPECT_EQ(expected[i].height, GetXMLAttributeInt(child, "H", -1));
    }
    // The staged list is separate from the list that was passed in and has entries only for the
    // files that worked. Entry 2 is therefore the fourth source, because bad.jpg was left out.
    const std::vector<XmlElementPtr> entries = GetXMLChildElements(m_manager->GetStagedList().Get());
    ASSERT_EQ(3u, entries.size());
    EXPECT_STREQ("Image", GetXMLAttribute(entries[2].Get(), "Action"));
    EXPECT_STREQ("O'Brien.jpg", GetXMLAttribute(entries[2].Get(), "Name"));
    EXPECT_STREQ("48", GetXMLAttribute(entries[2].Get(), "H"));

    EXPECT_EQ(3, m_manager->GetStagedTotal());
    // A file that cannot be read still counts as done: the third step of four is bad.jpg, and the
    // run reaches 100% although only three pictures are staged.
    const std::vector<CString> progress = {"1 of 4 (25.0%)", "2 of 4 (50.0%)", "3 of 4 (75.0%)",
                                           "4 of 4 (100.0%)"};
    EXPECT_EQ(progress, m_progress);
    ASSERT_EQ(1u, m_messages.size()) << "one report for the run";
    EXPECT_NE(-1, m_messages[0].Find(m_source + "\\bad.jpg"));
    // The readable files must not be named in the report. The name bad.jpg does not itself contain
    // "a.jpg", so the search is not misled.
    EXPECT_EQ(-1, m_messages[0].Find("a.jpg"));
}

// Counts the releases of the document's elements that a thread other than
// the test's makes without the document lock: the element class's Release
// in its interface table is replaced for the object's lifetime (every
// element of the document shares that table).
class CUnlockedReleaseCounter {
public:
    // A COM object begins with a pointer to its table of functions, in which QueryInterface,
    // AddRef and Release come first, so index 2 is Release. The slot is changed in the shared
    // table, not in the sample, which is why one element is enough to watch all of them.
    explicit CUnlockedReleaseCounter(IXMLDOMElement* sample)
    {
        // The thread id and the count are set before the slot is changed, because the replacement
        // may be called and read them from that moment on.
        s_testThread = GetCurrentThreadId();
        s_unlocked = 0;
        m_slot = &(*reinterpret_cast<void***>(sample))[2];
        DWORD old = 0;
        // The table may lie in read-only memory, so the page is opened for the one write and then
        // given back its former protection. If that is refused nothing is replaced and Patched
        // tells so.
        m_patched = VirtualProtect(m_slot, sizeof(void*), PAGE_READWRITE, &old) != FALSE;
        if (!m_patched)
            return;
        // The real function must be known before the replacement goes in, as CountingRelease
        // passes each call on to it.
        s_release = reinterpret_cast<ReleaseFn>(*m_slot);
        *m_slot = reinterpret_cast<void*>(&CountingRelease);
        VirtualProtect(m_slot, sizeof(void*), old, &old);
    }
    // Puts the real Release back. The table outlives this object, so without this step later tests
    // would go on counting.
    ~CUnlockedReleaseCounter()
    {
        if (!m_patched)
            return;
        DWORD old = 0;
        VirtualProtect(m_slot, sizeof(void*), PAGE_READWRITE, &old);
        *m_slot = reinterpret_cast<void*>(s_release);
        VirtualProtect(m_slot, sizeof(void*), old, &old);
    }
    // A copy would write to the same slot again when destroyed, possibly while the other object
    // still counts.
    CUnlockedReleaseCounter(const CUnlockedReleaseCounter&) = delete;
    CUnlockedReleaseCounter& operator=(const CUnlockedReleaseCounter&) = delete;
    bool Patched() const { return m_patched; }
    static int Unlocked() { return s_unlocked.load(); }

private:
    using ReleaseFn = ULONG(STDMETHODCALLTYPE*)(IUnknown*);
    // Has the same calling convention as the method it replaces, with the object as its first
    // argument. It is called for any element and knows no counter object, so all it needs is
    // static and only one counter can be in use at a time.
    static ULONG STDMETHODCALLTYPE CountingRelease(IUnknown* self)
    {
        // The test's own thread releases elements without the lock by design of this check; only
        // the other threads are held to the rule. The count is atomic since several of them may
        // come here at once.
        if (GetCurrentThreadId() != s_testThread && !CXmlDocumentLock::HeldByThisThread())
            ++s_unlocked;
        return s_release(self);
    }
    static inline DWORD s_testThread = 0;
    static inline std::atomic<int> s_unlocked{0};
    static inline ReleaseFn s_release = nullptr;
    void** m_slot = nullptr;
    bool m_patched = false;
};

TEST_F(ImportFilingTest, TheImportThreadLetsGoOfTheListsElementsOnlyUnderTheDocumentLock)
{
    CreateDirectoryRecursive(m_source);
    WriteJpeg(m_source + "\\a.jpg", 64, 48, nullptr);
    WriteJpeg(m_source + "\\b.jpg", 48, 64, nullptr);
    WriteFile(m_source + "\\bad.jpg", "no picture");
    // The unreadable file stands between two good ones, so the elements are let go of both after a
    // success and after a failure.
    XmlElementPtr list = MakeList({m_source + "\\a.jpg", m_source + "\\bad.jpg", m_source + "\\b.jpg"});
    // Declared after the list, so it is destroyed first and the real Release is back before the
    // list's elements are finally released.
    CUnlockedReleaseCounter counter(list.Get());
    ASSERT_TRUE(counter.Patched());
    Stage(list.Get());
    // Without this, a count of zero would also come from a run that never touched the list.
    EXPECT_EQ(2u, FilesIn(m_manager->GetTempFolder()).size()) << "the run staged what it could";
    EXPECT_EQ(0, CUnlockedReleaseCounter::Unlocked());
}

TEST_F(ImportFilingTest, FilingAddsRowsAfterTheAlbumsPhotosAndMovesTheFiles)
{
    // Five photos take the order numbers 1 to 5, so the filed ones have to go on from 6.
    const int32_t album = AddAlbum("L", AddCategory("L", "Trips"), "Coast");
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        AddPhoto("L", album, name);
    XmlElementPtr list = MakeList(MakeSources());
    Stage(list.Get());
    // A picture deleted from the preview after staging is not filed.
    WriteJpeg(m_source + "\\gone.jpg", 30, 30, nullptr);
    XmlElementPtr second = MakeList({m_source + "\\gone.jpg"});
    // A second run adds to what the first one staged, so four pictures wait for filing at this
    // point.
    Stage(second.Get());
    // Picture and thumbnail are both removed, while the staged entry for gone.jpg remains.
    ASSERT_TRUE(DeleteFileA(m_manager->GetTempFolder() + "\\gone.jpg"));
    ASSERT_TRUE(DeleteFileA(m_manager->GetTempFolder() + "\\Th\\gone.jpg"));

    CString error;
    std::vector<CString> skipped;
    // Three of the four entries are filed. The deleted one is passed over without an error and
    // without being named among the skipped.
    EXPECT_EQ(3, m_manager->FilePhotos(db(), album, &error, &skipped));
    EXPECT_STREQ("", error);
    EXPECT_TRUE(skipped.empty());

    CSQLiteCursor rows = db().ExecuteQuery(
        SqlText("Select UID, Name, OrderNum, TakeDate, Width, Height, FileSize From Photo Where PUID=%d And "
                "OrderNum>5 Order By OrderNum",
                album));
    struct Row {
        const char* name;
        int orderNum;
        int width, height;
    };
    // The names lose their extension on filing. The apostrophe in O'Brien has to come through the
    // SQL text unchanged.
    const Row expected[] = {{"a", 6, 320, 240}, {"a_1", 7, 200, 300}, {"O'Brien", 8, 64, 48}};
    std::vector<int32_t> uids;
    for (const Row& row : expected) {
        // Ends the test if a row is missing, so no column is read past the last row.
        ASSERT_FALSE(rows.AtEnd());
        uids.push_back(rows.GetIntColumn(0));
        EXPECT_STREQ(row.name, rows.GetTextColumn(1));
        EXPECT_EQ(row.orderNum, rows.GetIntColumn(2));
        EXPECT_EQ(row.width, rows.GetIntColumn(4));
        EXPECT_EQ(row.height, rows.GetIntColumn(5));
        // The store names the file by the row's UID, so the path can be worked out only after the
        // row has been read.
        const CString file = StorePhotoFile(db().GetDataFolder(), "L", album, uids.back(), true);
        // The size in the row must be that of the file as it lies in the store now.
        EXPECT_EQ(static_cast<int64_t>(rows.GetIntColumn(6)), GetFileLength(file));
        CPixImageJPG stored;
        EXPECT_TRUE(stored.Load(file));
        EXPECT_TRUE(IsExistingFile(StorePhotoThumb(db().GetDataFolder(), "L", album, uids.back())));
        rows.MoveNext();
    }
    EXPECT_TRUE(rows.AtEnd());
    EXPECT_EQ(uids[0], db().GetAlbumDUID(album, false)) << "the first filed photo is the cover";
    // The five photos from before and the three filed ones make 8.
    EXPECT_EQ(8, db().GetAlbumPhotoCount(album, "L"));
    // The date taken goes from the staged entry into the row, so filing does not replace it with
    // the day of the import.
    EXPECT_EQ(std::vector<std::string>{"2021-07-04"},
              Column(SqlText("Select TakeDate From Photo Where UID=%d", uids[0])));
    // The pictures and thumbnails are moved, not copied: nothing is left in either staging folder.
    EXPECT_TRUE(FilesIn(m_manager->GetTempFolder()).empty());
    EXPECT_TRUE(FilesIn(m_manager->GetTempFolder() + "\\Th").empty());
    ExpectConsistent();
}

TEST_F(ImportFilingTest, AFailedMoveLeavesLibraryAndStagingAsTheyWere)
{
    const int32_t album = AddAlbum("L", AddCategory("L", "Trips"), "Coast");
    const int32_t first = AddPhoto("L", album, "p1");
    XmlElementPtr list = MakeList(MakeSources());
    Stage(list.Get());
    // The second new photo's place in the store is taken by a folder.
    const int32_t nextUID = db().QueryInt("Select max(UID) From Photo") + 2;
    // A folder at the very path where the file should go makes the move fail. Only the second
    // photo is blocked, so a filing already under way has to be taken back as a whole.
    ASSERT_TRUE(CreateDirectoryRecursive(StorePhotoFile(db().GetDataFolder(), "L", album, nextUID, true)));

    CString error;
    EXPECT_EQ(0, m_manager->FilePhotos(db(), album, &error, nullptr));
    EXPECT_STRNE("", error);
    EXPECT_EQ(1, db().GetAlbumPhotoCount(album, "L"));
    // The cover must still be the photo from before, although filing makes its first new photo the
    // cover when it succeeds.
    EXPECT_EQ(first, db().GetAlbumDUID(album, false));
    // Asks the Photo table itself, as the album's own count could be right while rows of the
    // failed filing remained.
    EXPECT_EQ(std::vector<std::string>{"1"}, Column(SqlText("Select count(*) From Photo Where PUID=%d", album)));
    EXPECT_EQ((std::vector<CString>{"O'Brien.jpg", "a.jpg", "a_1.jpg"}), FilesIn(m_manager->GetTempFolder()));
    EXPECT_EQ((std::vector<CString>{"O'Brien.jpg", "a.jpg", "a_1.jpg"}),
              FilesIn(m_manager->GetTempFolder() + "\\Th"));
    // The blocking folder belongs to no photo, so it is taken away before the library is checked.
    RemoveDirectoryA(StorePhotoFile(db().GetDataFolder(), "L", album, nextUID, true));
    ExpectConsistent();
}

// A library that refuses the new rows (a trigger here stands in for a full
// disk or a file another program locked) files nothing, and the person is
// told so in the language's words: the database's own English message once
// stood in the message box of a Chinese system.
TEST_F(ImportFilingTest, ALibraryThatRefusesTheRowsIsReportedInTheLanguagesWords)
{
    const int32_t album = AddAlbum("L", AddCategory("L", "Trips"), "Coast");
    XmlElementPtr list = MakeList(MakeSources());
    Stage(list.Get());
    // The trigger refuses each new row with a text of its own, which must not turn up in the error
    // below.
    db().ExecSQL("Create Trigger refuse Before Insert On Photo Begin Select Raise(Abort, 'disk is full'); End",
                 false);

    CString error;
    EXPECT_EQ(0, m_manager->FilePhotos(db(), album, &error, nullptr));
    // ProgressText has no text for this key and returns the key, so the comparison shows that the
    // error was built from the language texts and not from the trigger's message.
    EXPECT_STREQ("IDS_IMPORT_LIBRARY_ERROR", error);
    EXPECT_EQ(0, db().GetAlbumPhotoCount(album, "L"));
    EXPECT_EQ((std::vector<CString>{"O'Brien.jpg", "a.jpg", "a_1.jpg"}), FilesIn(m_manager->GetTempFolder()))
        << "the pictures stay staged for another try";
    // Dropped before the final check, so the library is seen without the test's own addition.
    db().ExecSQL("Drop Trigger refuse", false);
    ExpectConsistent();
}

TEST_F(ImportFilingTest, VideosAreStagedWithAFrameThumbnailAndFiledIntoAVideoAlbum)
{
    const int32_t album = AddAlbum("V", AddCategory("V", "Clips"), "Summer");
    // Takes order number 1, so the two filed clips are expected at 2 and 3.
    AddVideo(album, "older", "avi");
    CreateDirectoryRecursive(m_source);
    // The extension in capitals must come out as "avi" in the staged name, while the name itself
    // keeps its capital.
    ASSERT_TRUE(WriteQuadrantAvi(m_source + "\\Clip.AVI", 320, 240, 3));
    // A name with a dot of its own: only the part after the last dot is the extension, so the clip
    // is filed as "trip.part1".
    ASSERT_TRUE(WriteQuadrantAvi(m_source + "\\trip.part1.avi", 160, 120, 3));
    WriteFile(m_source + "\\broken.avi", "no video here");
    // Set before the staging, since the run has to treat its files as clips and not as photos.
    m_manager->SetVideoMode(true);
    XmlElementPtr list =
        MakeList({m_source + "\\Clip.AVI", m_source + "\\broken.avi", m_source + "\\trip.part1.avi"});
    Stage(list.Get());

    const CString temp = m_manager->GetTempFolder();
    // Making a thumbnail needs a frame of the clip on disk for a while; neither a bitmap nor a
    // JPEG of it may remain beside the clips.
    EXPECT_EQ((std::vector<CString>{"Clip.avi", "trip.part1.avi"}), FilesIn(temp)) << "no frame file is left";
    EXPECT_EQ((std::vector<CString>{"Clip.avi", "trip.part1.avi"}), FilesIn(temp + "\\Th"));
    CPixImageJPG thumb;
    // The thumbnail carries the clip's name with "avi" at its end, but its content is a JPEG, so
    // it is loaded as one whatever the extension says.
    ASSERT_TRUE(thumb.Load(temp + "\\Th\\Clip.avi"));
    EXPECT_EQ(100u, thumb.GetWidth());
    EXPECT_EQ(2, m_manager->GetStagedTotal());
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_NE(-1, m_messages[0].Find("broken.avi"));

    CString error;
    // Two of the three sources are filed; broken.avi was never staged.
    EXPECT_EQ(2, m_manager->FileVideos(db(), album, &error, nullptr));
    EXPECT_STREQ("", error);
    // The older clip has order number 1 and is left out here. Unlike photos, clips keep their
    // extension in a column of its own, which is also needed to find their files in the store.
    CSQLiteCursor rows = db().ExecuteQuery(
        SqlText("Select UID, Name, ExName, OrderNum, Width, Height From Video Where PUID=%d And OrderNum>1 "
                "Order By OrderNum",
                album));
    struct Row {
        const char* name;
        int orderNum, width, height;
    };
    for (const Row& row : {Row{"Clip", 2, 320, 240}, Row{"trip.part1", 3, 160, 120}}) {
        ASSERT_FALSE(rows.AtEnd());
        const int32_t uid = rows.GetIntColumn(0);
        EXPECT_STREQ(row.name, rows.GetTextColumn(1));
        EXPECT_STREQ("avi", rows.GetTextColumn(2));
        EXPECT_EQ(row.orderNum, rows.GetIntColumn(3));
        EXPECT_EQ(row.width, rows.GetIntColumn(4));
        EXPECT_EQ(row.height, rows.GetIntColumn(5));
        EXPECT_TRUE(IsExistingFile(StoreVideoFile(db().GetDataFolder(), "V", album, uid, "avi")));
        EXPECT_TRUE(IsExistingFile(StoreVideoThumb(db().GetDataFolder(), "V", album, uid, "avi")));
        if (row.orderNum == 2) {
            EXPECT_EQ(uid, db().GetDUID(album, "AlbumV")) << "the first filed clip is the cover";
        }
        rows.MoveNext();
    }
    // The older clip and the two filed ones.
    EXPECT_EQ(3, db().GetVideoAlbumCount(album));
    EXPECT_TRUE(FilesIn(temp).empty());
    ExpectConsistent();
}

// Photos are staged on several threads; what the run leaves must be what
// one thread working down the list would have left.
TEST_F(ImportFilingTest, ManyPhotosAreStagedInTheListsOrder)
{
    // The first photos are the largest, so later ones are done first; the
    // names repeat across folders (and in other case), and two files
    // cannot be read.
    std::vector<CString> sources;
    std::vector<CString> names;
    // Sizes of the readable photos only, in list order, so that index i matches entry i of the
    // staged list.
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 24; ++i) {
        CString folder;
        folder.Format("%s\\f%d", static_cast<const char*>(m_source), i);
        CreateDirectoryRecursive(folder);
        // The names go round in threes: a.jpg, A.JPG, b.jpg, each in a folder of its own.
        const char* file = i % 3 == 0 ? "a.jpg" : (i % 3 == 1 ? "A.JPG" : "b.jpg");
        sources.push_back(folder + "\\" + file);
        // Number 5 is a b.jpg and number 13 an A.JPG, so each of the two series of names has one
        // gap.
        if (i == 5 || i == 13) {
            WriteFile(sources.back(), "not a photo");
            continue;
        }
        // From 1400x300 for the first down to 250x323 for the last. No two photos have the same
        // size, so an entry's W and H tell which source it came from.
        const int width = 1400 - 50 * i, height = 300 + i;
        WriteJpeg(sources.back(), width, height, nullptr);
        sizes.emplace_back(width, height);
    }
    XmlElementPtr list = MakeList(sources);
    Stage(list.Get());

    // a.jpg and A.JPG are one name on this file system: they share numbers.
    // The name a file that could not be read was given is not given again
    // (b_1, A_9).
    const std::vector<CString> expected = {
        "a.jpg",   "A_1.JPG",  "b.jpg",   "a_2.jpg", "A_3.JPG",  "a_4.jpg",  "A_5.JPG", "b_2.jpg",
        "a_6.jpg", "A_7.JPG",  "b_3.jpg", "a_8.jpg", "b_4.jpg",  "a_10.jpg", "A_11.JPG", "b_5.jpg",
        "a_12.jpg", "A_13.JPG", "b_6.jpg", "a_14.jpg", "A_15.JPG", "b_7.jpg"};
    const std::vector<XmlElementPtr> entries = GetXMLChildElements(m_manager->GetStagedList().Get());
    // 24 sources less the two unreadable ones give 22.
    ASSERT_EQ(sizes.size(), entries.size());
    std::vector<CString> staged;
    for (size_t i = 0; i < entries.size(); ++i) {
        staged.push_back(GetXMLAttribute(entries[i].Get(), "Name"));
        // An entry with the right name but the size of another photo would show that results of
        // different threads were mixed up.
        EXPECT_EQ(sizes[i].first, GetXMLAttributeInt(entries[i].Get(), "W", -1)) << i;
        EXPECT_EQ(sizes[i].second, GetXMLAttributeInt(entries[i].Get(), "H", -1)) << i;
        CPixImageJPG thumb;
        EXPECT_TRUE(thumb.Load(m_manager->GetTempFolder() + "\\Th\\" + staged.back())) << i;
    }
    EXPECT_EQ(expected, staged);
    std::vector<CString> sorted = staged;
    std::sort(sorted.begin(), sorted.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    // The entries are in list order and FilesIn sorts, so a sorted copy is compared.
    EXPECT_EQ(sorted, FilesIn(m_manager->GetTempFolder())) << "no file is staged without its entry";
    EXPECT_EQ(sorted, FilesIn(m_manager->GetTempFolder() + "\\Th"));

    EXPECT_EQ(22, m_manager->GetStagedTotal());
    ASSERT_EQ(24u, m_progress.size());
    // The numbers must rise from 1 to 24 one by one, although the photos may be finished in
    // another order.
    for (size_t i = 0; i < m_progress.size(); ++i) {
        CString text;
        text.Format("%d of 24 (", static_cast<int>(i + 1));
        // The text has to stand at the very start, so "1 of 24 (" is not found inside "11 of 24
        // (".
        EXPECT_EQ(0, m_progress[i].Find(text)) << static_cast<const char*>(m_progress[i]);
    }
    ASSERT_EQ(1u, m_messages.size());
    const int first = m_messages[0].Find(sources[5]);
    EXPECT_NE(-1, first);
    // Both files are in one message, and the position of number 13's path must come after that of
    // number 5.
    EXPECT_GT(m_messages[0].Find(sources[13]), first) << "the files left out are named in the list's order";
}

TEST_F(ImportFilingTest, StopEndsTheRunWithinASecondLeavingOnlyWholeStagedPhotos)
{
    CreateDirectoryRecursive(m_source);
    // One large picture is encoded once and then copied, which gives a run long enough to be
    // stopped midway without spending that time on making 120 pictures.
    WriteJpeg(m_source + "\\big.jpg", 2400, 1800, nullptr);
    std::vector<CString> sources;
    for (int i = 0; i < 120; ++i) {
        CString path;
        // Three digits keep the order of names equal to the order of the list, which the
        // comparison with FilesIn below depends on.
        path.Format("%s\\p%03d.jpg", static_cast<const char*>(m_source), i);
        ASSERT_TRUE(CopyFileA(m_source + "\\big.jpg", path, FALSE));
        sources.push_back(path);
    }
    XmlElementPtr list = MakeList(sources);
    // Zero stands for "has not happened yet" in both times; the loop and the observer test for it.
    DWORD stopped = 0, ended = 0;
    int reached = 0;
    CString last;
    // Replaces the fixture's observer, so m_finished is not set in this test and Stage cannot be
    // used to wait for the end.
    m_manager->SetObserver([&](CImportManager::ImportEvent event, const CString& text) {
        if (event == CImportManager::kImportFinished) {
            ended = GetTickCount();
            last = text;
            return;
        }
        int index = 0;
        // Progress may still arrive after the stop is asked for. The last number is kept, because
        // that is where the closing text must say the run stopped.
        if (std::sscanf(text, "%d of 120", &index) == 1)
            reached = index;
        // The stop is asked for once, at the first progress event, when most of the 120 files are
        // still to be done.
        if (!stopped) {
            stopped = GetTickCount();
            m_manager->RequestStop();
        }
    });
    ASSERT_TRUE(m_manager->StartImport(list.Get()));
    // The same waiting as in Stage, but ended by the finish event noting its time; the limit is
    // again 30 seconds.
    for (const DWORD until = GetTickCount() + 30000; !ended && GetTickCount() < until;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    ASSERT_NE(0u, ended) << "the run did not end";
    // Both times are in milliseconds. Photos being worked on when the stop comes have to be
    // finished or given up within this second.
    EXPECT_LE(ended - stopped, 1000u);
    EXPECT_FALSE(m_manager->IsImportRunning());

    const std::vector<XmlElementPtr> entries = GetXMLChildElements(m_manager->GetStagedList().Get());
    EXPECT_LT(entries.size(), sources.size()) << "the run went on after the stop";
    std::vector<CString> staged;
    for (const XmlElementPtr& entry : entries)
        staged.push_back(GetXMLAttribute(entry.Get(), "Name"));
    // The entries are compared unsorted: their list order is also the name order. A file without
    // an entry, an entry without a file or an entry out of order would each break the match.
    EXPECT_EQ(staged, FilesIn(m_manager->GetTempFolder())) << "every staged file has its entry, and only those";
    EXPECT_EQ(staged, FilesIn(m_manager->GetTempFolder() + "\\Th"));
    EXPECT_EQ(static_cast<int32_t>(entries.size()), m_manager->GetStagedTotal());
    // Files not reached because of the stop are not failures, so no report may appear.
    EXPECT_TRUE(m_messages.empty());
    // What the strip shows at the end: where the run stopped and how many
    // wait, not the last file's progress.
    CString told;
    told.Format("stopped after %d of 120, %d staged", reached, static_cast<int>(entries.size()));
    EXPECT_STREQ(told, last);
}

// A camera's photo carries its own thumbnail: staging uses it, and the
// thumbnail looks as the one made from the photo itself does.
TEST_F(ImportFilingTest, ACamerasOwnThumbnailIsUsedWhereItLooksTheSame)
{
    CreateDirectoryRecursive(m_source);
    CPixImage photo = GradientPicture(2000, 1500);
    // Has the same 4:3 shape and the same gradient as the photo, so a thumbnail made from either
    // should look alike apart from the mark.
    CPixImage embedded = GradientPicture(160, 120);
    // A mark only the camera's thumbnail has shows which one was used.
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 14; x++)
            embedded.SetPixelColor(x, 119 - y, RGBQUAD{255, 255, 255, 0});
    ExifJpegParts parts;
    parts.orientation = 6;
    parts.dateTaken = "2018:02:03 04:05:06";
    parts.thumbnail = &embedded;
    const std::vector<unsigned char> bytes = JpegWithExif(photo, parts);
    WriteFile(m_source + "\\cam.jpg", std::string(bytes.begin(), bytes.end()));
    // The same photo saved without any EXIF data, so that its thumbnail can come only from the
    // photo itself and serves as the one to compare with.
    ASSERT_TRUE(photo.Save(m_source + "\\plain.jpg", PIXIMAGE_FORMAT_JPG));
    ASSERT_TRUE(MakeThumbnailFromJpegFile(m_source + "\\plain.jpg", m_source + "\\plain_th.jpg", nullptr, nullptr));

    XmlElementPtr list = MakeList({m_source + "\\cam.jpg"});
    Stage(list.Get());
    const std::vector<XmlElementPtr> entries = GetXMLChildElements(m_manager->GetStagedList().Get());
    ASSERT_EQ(1u, entries.size());
    EXPECT_STREQ("2018-02-03", GetXMLAttribute(entries[0].Get(), "Date"));
    // Width and height are those of the photo, not of the 160x120 thumbnail, and they are not
    // exchanged on account of the orientation value.
    EXPECT_EQ(2000, GetXMLAttributeInt(entries[0].Get(), "W", -1));
    EXPECT_EQ(1500, GetXMLAttributeInt(entries[0].Get(), "H", -1));
    const CString thumb = m_manager->GetTempFolder() + "\\Th\\cam.jpg";
    // An empty answer means the two are near enough; otherwise the text tells the difference. They
    // cannot be identical, as one has the mark and was made from a smaller picture.
    EXPECT_EQ("", CompareThumbnailFiles(static_cast<const char*>(thumb),
                                        static_cast<const char*>(m_source + "\\plain_th.jpg"), 6.0));
    CPixImageJPG made;
    ASSERT_TRUE(made.Load(thumb));
    // Column 2, row 15 from the top of the 100. A 160x120 picture fitted whole into the square
    // becomes 100x75 with about 12 rows free above it. The 14 pixel mark shrinks to about 9, so it
    // covers roughly rows 12 to 21 and this point lies inside it.
    const RGBQUAD corner = made.GetPixelColor(2, 99 - 15);
    // The mark is pure white, but it has been scaled and compressed again, so a little less than
    // 255 is accepted.
    EXPECT_GT(corner.rgbRed, 225) << "the camera's thumbnail was not used";
    EXPECT_GT(corner.rgbGreen, 225);
}

}  // namespace
