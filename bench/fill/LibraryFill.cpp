/*
 * Generates a small set of JPEG pictures once per process and reuses their bytes to populate
 * albums, so a large library costs database rows and file writes rather than encoding. FillLibrary
 * walks type letters, categories and albums, and hands each album to FillAlbum. That adds a row
 * per photo, then writes the photo and thumbnail under the UID the row received. The cached set is
 * shared by every album, and the first failure ends the whole fill with the reason in *error.
 */
#include "bench/fill/LibraryFill.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "picture/PictureHelpers.h"
#include "image/PixImage.h"

namespace {
const int kVariants = 24;

struct Picture {
    std::string photo;  // JPEG bytes of the photo
    std::string thumb;  // JPEG bytes of its 100 x 100 thumbnail
    int width;
    int height;
};

// A file that cannot be opened yields an empty string, not an error. Binary mode keeps Windows
// from translating bytes inside the JPEG.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TempName(const char* what, int i)
{
    char name[64];
    std::snprintf(name, sizeof(name), "vl-fill-%s-%d.jpg", what, i);
#ifdef _WIN32
    char folder[260];
    ::GetTempPathA(sizeof(folder), folder);
    return std::string(folder) + name;
#else
    return std::string("/tmp/") + name;
#endif
}

// A few pictures of different shapes and colours, encoded once: the store
// gets real JPEG files without encoding thousands.
const std::vector<Picture>& Pictures()
{
    // Filled on the first call that succeeds and unchanged afterwards, so references to it stay
    // valid. If no variant could be encoded it is still empty, and the next call tries again.
    static std::vector<Picture> pictures;
    if (!pictures.empty())
        return pictures;
    for (int v = 0; v < kVariants; ++v) {
        const int width = v % 3 == 0 ? 240 : 320;
        // The shapes cycle through 240x320, 320x240 and 320x180, so thumbnails are made from
        // portrait, landscape and wide pictures.
        const int height = v % 3 == 0 ? 320 : v % 3 == 1 ? 240 : 180;
        CPixImage image;
        image.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, PIXIMAGE_FORMAT_JPG);
        for (int y = 0; y < height; ++y) {
            BYTE* row = image.GetBits(static_cast<uint32_t>(y));
            for (int x = 0; x < width; ++x) {
                // The per-variant offset shifts the gradient and the mask wraps it into a byte: at
                // x = 0, variant 10 gives 370 & 0xFF = 114.
                row[3 * x + 0] = static_cast<BYTE>((x * 255 / width + v * 37) & 0xFF);
                row[3 * x + 1] = static_cast<BYTE>((y * 255 / height + v * 71) & 0xFF);
                row[3 * x + 2] = static_cast<BYTE>(((x + y) / 4 + v * 13) & 0xFF);
            }
        }
        const std::string photoPath = TempName("photo", v), thumbPath = TempName("thumb", v);
        if (!image.Save(photoPath.c_str(), PIXIMAGE_FORMAT_JPG) || !MakeThumbnail(&image, thumbPath.c_str()))
            continue;
        pictures.push_back({ReadAll(photoPath), ReadAll(thumbPath), width, height});
        std::remove(photoPath.c_str());
        std::remove(thumbPath.c_str());
    }
    return pictures;
}

bool WriteBytes(const CString& path, const std::string& bytes)
{
    std::string p(path);
#ifndef _WIN32
    // Store paths may hold backslashes, which are ordinary file name characters outside Windows
    // and would not separate folders.
    for (char& c : p)
        if (c == '\\')
            c = '/';
#endif
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}
}  // namespace

int32_t FillAlbum(CAlbumDB& db, const char* type, int32_t categoryUID, const char* albumName, int photos,
                  const char* captionPrefix, std::string* error)
{
    const std::vector<Picture>& pictures = Pictures();
    if (pictures.empty()) {
        *error = "the image library could not make the pictures";
        return -1;
    }
    bool created = false;
    const int32_t album = db.GetOrAddAlbum(&created, type, albumName, categoryUID, 0, true);
    db.CreateAlbumThumbFolder(album, type);
    // One transaction for the rows of the whole album.
    try {
        CLibraryTransaction transaction(db);
        for (int i = 0; i < photos; ++i) {
            // Pictures repeat once the set is used up: with all 24 variants present, photo 24 gets
            // the bytes of photo 0 again.
            const Picture& picture = pictures[static_cast<size_t>(i) % pictures.size()];
            char caption[128];
            std::snprintf(caption, sizeof(caption), "%s %d", captionPrefix, i + 1);
            char date[32];
            // Dates depend only on the index, so repeated fills match: i = 13 gives 2006-02-14.
            // Days stop at 28, which keeps them valid in every month.
            std::snprintf(date, sizeof(date), "%04d-%02d-%02d 12:00:00", 2005 + i % 3, 1 + i % 12, 1 + i % 28);
            const int32_t uid = db.AddLocalPhoto(type, album, caption, picture.width, picture.height,
                                                 static_cast<int32_t>(picture.photo.size()), date);
            // The row has to come first, because its UID selects both file paths.
            if (!WriteBytes(StorePhotoFile(db.GetDataFolder(), type, album, uid, true), picture.photo) ||
                !WriteBytes(StorePhotoThumb(db.GetDataFolder(), type, album, uid), picture.thumb)) {
                *error = "a photo file could not be written";
                return -1;
            }
        }
        // Reached only when every row was added and both files of each photo were written.
        transaction.Commit();
    } catch (...) {
        *error = "the library refused a photo";
        return -1;
    }
    return album;
}

bool FillLibrary(CAlbumDB& db, const char* types, int categories, int albums, int photos, std::string* error)
{
    for (const char* type = types; *type; ++type) {
        const char letter[2] = {*type, 0};
        for (int c = 0; c < categories; ++c) {
            char name[64];
            std::snprintf(name, sizeof(name), "%s category %d", letter, c + 1);
            bool created = false;
            const int32_t category = db.GetOrAddCategory(&created, letter, name, 0, true, c == 0);
            for (int a = 0; a < albums; ++a) {
                char album[64];
                // The doubled per cent sign prints as one, giving for instance "Album 1-2 (O'Neil
                // 100%)".
                std::snprintf(album, sizeof(album), "Album %d-%d (O'Neil 100%%)", c + 1, a + 1);
                if (FillAlbum(db, letter, category, album, photos, "Photo", error) < 0)
                    return false;
            }
        }
    }
    return true;
}
