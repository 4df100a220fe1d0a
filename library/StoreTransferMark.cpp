/*
 * Keeps a mark file in the data folder while a transfer runs, and repairs rows and files when a
 * run ended without removing it. The constructor writes the type and a folder, RecordSentPhoto
 * appends one line per photo, and the destructor deletes the file. RecoverInterruptedTransfers
 * takes each mark it finds for a broken run, so it must not be called while a mark object is
 * alive. It settles rows first, then files sent photos, and only then sweeps files, because the
 * sweep goes by the rows.
 */
#include "library/StoreTransferMark.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/WebPhotoCopy.h"

namespace fs = std::filesystem;

namespace {

const char kMarkPrefix[] = "WebTransfer-";
const char kMarkSuffix[] = ".mark";
// A line of the mark naming a photo the service took: "sent <photo>
// <source album> <web album> <service id> <stamp>"; other lines after the
// first name folders.
const char kSentPrefix[] = "sent ";

fs::path Native(const char* path)
{
    std::string p(path ? path : "");
#ifndef _WIN32
    // Outside Windows a backslash is an ordinary character in a name, so the store's paths would
    // otherwise not split into folders.
    for (char& c : p)
        if (c == '\\')
            c = '/';
#endif
    return fs::path(p);
}

// Store paths compared as the file system compares them.
std::string Key(const fs::path& path)
{
    // Works on the text alone, without looking at the disk, so a path whose file does not exist
    // gets a key too.
    std::string text = path.lexically_normal().string();
#ifdef _WIN32
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/')
            c = '\\';
    }
#endif
    return text;
}

CString MarkPath(CAlbumDB& db, const char* type)
{
    CString path;
    path.Format("%s\\%s%s%s", static_cast<const char*>(db.GetDataFolder()), kMarkPrefix, type, kMarkSuffix);
    return path;
}

// A type letter as the store names its folder; anything else in a mark's
// name is not ours.
bool IsTypeLetter(const std::string& type)
{
    return type.size() == 1 && std::isupper(static_cast<unsigned char>(type[0]));
}

// The deletion has to come before the updates: an empty Synching also differs from 'N', so the
// updates would make rows without a picture look finished.
void SettleRows(CAlbumDB& db, const char* type)
{
    // Rows made for a picture that never arrived: with their files, if a
    // part of them did.
    std::vector<std::pair<int32_t, int32_t>> fileless;
    // The rows are collected first, so that no cursor is open on Photo while DeletePhoto changes
    // it.
    for (CSQLiteCursor rows = db.ExecuteQuery(
             SqlText("Select UID, PUID From Photo Where Type='%q' and Synching=''", type));
         !rows.AtEnd(); rows.MoveNext())
        fileless.emplace_back(rows.GetIntColumn(0), rows.GetIntColumn(1));
    for (const auto& row : fileless)
        db.DeletePhoto(row.first, row.second, type, true, true);

    // If a statement below throws, the scope rolls these updates back together, and the caller
    // keeps the mark for another try.
    CLibraryTransaction transaction(db);
    db.ExecSQL(SqlText("Update Category Set Synching='N' Where Type='%q' and Synching<>'N'", type));
    db.ExecSQL(SqlText("Update AlbumG Set Synching='N' Where Type='%q' and Synching<>'N'", type));
    db.ExecSQL(SqlText("Update Photo Set Synching='N' Where Type='%q' and Synching<>'N'", type));
    std::vector<int32_t> albums;
    for (CSQLiteCursor rows = db.ExecuteQuery(SqlText("Select UID From AlbumG Where Type='%q'", type)); !rows.AtEnd();
         rows.MoveNext())
        albums.push_back(rows.GetIntColumn(0));
    for (int32_t album : albums) {
        // Counted again for every album of the type, since the deletions above may have left the
        // stored counts too high.
        db.RecountAlbumPhotos(type, album);
        // A cover that is not a photo of the album names the first one.
        if (db.QueryInt(SqlText("Select count(*) From AlbumG a Where UID=%d and DUID>0 and DUID not in "
                                "(Select UID From Photo Where PUID=%d and Type='%q')",
                                album, album, type)) > 0)
            db.UpdateNodeDUID(album, -1, 3, type);
    }
    transaction.Commit();
}

// Removes the files of the type's store that no row owns. Only names the
// store makes (a number first) are touched.
void SweepStore(CAlbumDB& db, const char* type)
{
    // Both tables are read before the folder is walked, because photos and videos share the album
    // folders; without the second query every video would count as a stray.
    const CString root = db.GetDataFolder();
    std::set<std::string> owned;
    for (CSQLiteCursor rows =
             db.ExecuteQuery(SqlText("Select UID, PUID, IsJPG From Photo Where Type='%q'", type));
         !rows.AtEnd(); rows.MoveNext()) {
        const int32_t uid = rows.GetIntColumn(0), album = rows.GetIntColumn(1);
        // The flag picks the extension: "Y" expects "12.jpg", another value "12.vlw". A file with
        // the wrong extension is therefore not owned.
        owned.insert(Key(Native(StorePhotoFile(root, type, album, uid, std::string(rows.GetTextColumn(2)) == "Y"))));
        owned.insert(Key(Native(StorePhotoThumb(root, type, album, uid))));
    }
    for (CSQLiteCursor rows =
             db.ExecuteQuery(SqlText("Select UID, PUID, ExName From video Where Type='%q'", type));
         !rows.AtEnd(); rows.MoveNext()) {
        const int32_t uid = rows.GetIntColumn(0), album = rows.GetIntColumn(1);
        owned.insert(Key(Native(StoreVideoFile(root, type, album, uid, rows.GetTextColumn(2)))));
        owned.insert(Key(Native(StoreVideoThumb(root, type, album, uid, rows.GetTextColumn(2)))));
    }
    std::error_code error;
    std::vector<fs::path> strays;
    const fs::path folder = Native(StoreTypeFolder(root, type));
    // Strays are only collected here and removed after the walk, so the iterator never runs over a
    // folder that is changing. A missing type folder or a failed step ends the walk, and files not
    // reached stay.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(error) && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) &&
            !owned.count(Key(it->path())))
            strays.push_back(it->path());
    }
    for (const fs::path& stray : strays)
        fs::remove(stray, error);
}

// A temporary copy made beside a stored picture: "<uid>.<ext>.jpg".
bool IsTemporaryCopyName(const std::string& name)
{
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    // The dot after the number must not be the last one. In "12.jpg" both are at index 2, so a
    // stored picture is refused; in "12.vlw.jpg" they are at 2 and 6.
    const size_t last = name.rfind('.');
    if (digits == 0 || digits >= name.size() || name[digits] != '.' || last == digits || last == std::string::npos)
        return false;
    std::string ending = name.substr(last);
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The next dot after the first must be the last, so "12.a.b.jpg" does not match.
    return ending == ".jpg" && name.find('.', digits + 1) == last;
}

// The temporary copies in the folders the mark names after its type.
void SweepTemporaryCopies(const CString& markPath)
{
    std::ifstream mark(Native(markPath), std::ios::binary);
    std::string line;
    std::getline(mark, line);  // the type
    std::error_code error;
    while (std::getline(mark, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Sent lines share the file with the folder names and must not be opened as folders.
        if (line.empty() || line.compare(0, sizeof(kSentPrefix) - 1, kSentPrefix) == 0)
            continue;
        std::vector<fs::path> copies;
        for (fs::directory_iterator it(Native(line.c_str()), error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error) && IsTemporaryCopyName(it->path().filename().string()))
                copies.push_back(it->path());
        for (const fs::path& copy : copies)
            fs::remove(copy, error);
    }
}

// Files the copies of the photos the service took, as the mark lists them,
// that were never filed: the local photo must still be in its album and
// the web album still there. A copy that cannot be filed is left out; the
// next upload sends that photo again.
void FileSentPhotos(CAlbumDB& db, const CString& markPath)
{
    // Lines look like "sent 7 3 12 900 a b": photo 7, source album 3, web album 12, service id
    // 900, stamp "a b".
    std::ifstream mark(Native(markPath), std::ios::binary);
    std::string line;
    std::getline(mark, line);  // the type
    while (std::getline(mark, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, sizeof(kSentPrefix) - 1, kSentPrefix) != 0)
            continue;
        std::istringstream fields(line.substr(sizeof(kSentPrefix) - 1));
        int32_t photo = 0, sourceAlbum = 0, webAlbum = 0, serviceId = 0;
        // A line cut short by the interruption, or one with an id of 0 or less, is skipped and the
        // next line is tried.
        if (!(fields >> photo >> sourceAlbum >> webAlbum >> serviceId) || photo <= 0 || webAlbum <= 0 ||
            serviceId <= 0)
            continue;
        std::string stamp;
        // Takes the rest of the line, so a stamp may contain blanks; an empty one stays empty.
        std::getline(fields >> std::ws, stamp);
        // The last of the three queries makes a repeated recovery harmless: a photo whose service
        // id is already in the web album is not filed twice.
        if (db.QueryInt(SqlText("Select count(*) From Photo Where UID=%d and PUID=%d and Type='L'", photo,
                                sourceAlbum)) == 0 ||
            db.QueryInt(SqlText("Select count(*) From AlbumG Where UID=%d and Type='O'", webAlbum)) == 0 ||
            db.QueryInt(SqlText("Select count(*) From Photo Where Type='O' and PUID=%d and VLUID=%d", webAlbum,
                                serviceId)) > 0)
            continue;
        // Counted anew for each line, as the copy filed before it adds to the number. With 4
        // photos present the call gets 5 and false; with none it gets 1 and true.
        const int32_t filed =
            db.QueryInt(SqlText("Select count(*) From Photo Where PUID=%d and Type='O'", webAlbum));
        CString error;
        FileWebPhotoCopy(db, photo, sourceAlbum, webAlbum, serviceId, filed + 1, stamp.c_str(), filed == 0, &error);
    }
}

}  // namespace

// Opens and closes the file for each photo, so the line has left the program's own buffer when the
// method returns and is still there if the process ends later.
void CStoreTransferMark::RecordSentPhoto(int32_t photo, int32_t sourceAlbum, int32_t webAlbum, int32_t serviceId,
                                         const char* stamp)
{
    std::string text(stamp ? stamp : "");
    // A line break in the stamp would split the entry, and its second half would be read as a
    // folder name.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::ofstream mark(Native(m_path), std::ios::binary | std::ios::app);
    mark << kSentPrefix << photo << ' ' << sourceAlbum << ' ' << webAlbum << ' ' << serviceId << ' ' << text << "\n";
}

CStoreTransferMark::CStoreTransferMark(CAlbumDB& db, const char* type, const char* tempFolder)
    : m_path(MarkPath(db, type))
{
    // Truncating drops an older mark of the same type with its sent lines, so recovery has to run
    // before a new transfer starts.
    std::ofstream mark(Native(m_path), std::ios::binary | std::ios::trunc);
    mark << type << "\n";
    if (tempFolder && *tempFolder)
        mark << tempFolder << "\n";
}

// Runs on a normal end and when an exception unwinds the scope, so the mark stays behind when the
// process ends without either, or when the removal fails.
CStoreTransferMark::~CStoreTransferMark()
{
    std::error_code error;
    fs::remove(Native(m_path), error);
}

bool RecoverInterruptedTransfers(CAlbumDB& db)
{
    std::error_code error;
    std::vector<std::string> types;
    for (fs::directory_iterator it(Native(db.GetDataFolder()), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const size_t prefix = sizeof(kMarkPrefix) - 1, suffix = sizeof(kMarkSuffix) - 1;
        // "WebTransfer-O.mark" has 18 characters, 12 of prefix and 5 of suffix, which leaves "O"
        // as the type. The size test refuses a name with nothing between the two.
        if (name.size() > prefix + suffix && name.compare(0, prefix, kMarkPrefix) == 0 &&
            name.compare(name.size() - suffix, suffix, kMarkSuffix) == 0) {
            const std::string type = name.substr(prefix, name.size() - prefix - suffix);
            if (IsTypeLetter(type))
                types.push_back(type);
        }
    }
    bool settled = true;
    for (const std::string& type : types) {
        // Each type is handled on its own, so a failure in one does not keep the others from being
        // repaired.
        try {
            SettleRows(db, type.c_str());
            FileSentPhotos(db, MarkPath(db, type.c_str()));
            SweepStore(db, type.c_str());
            SweepTemporaryCopies(MarkPath(db, type.c_str()));
        } catch (...) {
            // Skips the removal below, so this type's mark stays and the next call tries it again.
            settled = false;
            continue;
        }
        fs::remove(Native(MarkPath(db, type.c_str())), error);
    }
    return settled;
}
