// vl_fill_library: fills the library of the data folder (the registry's
// VLDataBasePath, else My Documents\Vellumar, as the program finds it) with
// generated photos, for trying the program on a full library.
//
//   vl_fill_library [TYPES [CATEGORIES [ALBUMS [PHOTOS]]]]
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <objbase.h>
#endif

#include "library/AlbumDB.h"
#include "bench/fill/LibraryFill.h"

int main(int argc, char** argv)
{
#ifdef _WIN32
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    const char* types = argc > 1 ? argv[1] : "WLOACF";
    const int categories = argc > 2 ? std::atoi(argv[2]) : 3;
    const int albums = argc > 3 ? std::atoi(argv[3]) : 4;
    const int photos = argc > 4 ? std::atoi(argv[4]) : 60;
    std::string error;
    try {
        CAlbumDB db;
        g_pAlbumDB = &db;
        if (!FillLibrary(db, types, categories, albums, photos, &error)) {
            std::fprintf(stderr, "vl_fill_library: %s\n", error.c_str());
            return 1;
        }
        std::printf("filled %s in %s: %d categories x %d albums x %d photos each\n", types,
                    static_cast<const char*>(db.GetDataFolder()), categories, albums, photos);
        g_pAlbumDB = nullptr;
    } catch (...) {
        std::fprintf(stderr, "vl_fill_library: the library could not be opened or written\n");
        return 1;
    }
    return 0;
}
