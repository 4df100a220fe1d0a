// CSaverLibrary: the screen saver's access to the user's library.
//
// The saver reads the library the main program made and never makes one:
// without "VellumarXP.data" in the data folder it has no library (the show
// has nothing to show, the settings cannot be stored). A file that is busy
// beyond the wait or is no library is reported, not thrown. Every
// statement binds the outside values.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/CString.h"

class CSQLiteDatabase;

class CSaverLibrary {
public:
    enum class State { Missing, Open, Unusable };

    // Opens folder\VellumarXP.data when the file is there.
    explicit CSaverLibrary(const char* dataFolder);
    ~CSaverLibrary();
    CSaverLibrary(const CSaverLibrary&) = delete;
    CSaverLibrary& operator=(const CSaverLibrary&) = delete;

    State GetState() const { return m_state; }
    bool IsOpen() const { return m_state == State::Open; }
    const CString& GetDataFolder() const { return m_strDataFolder; }
    const CString& GetFileName() const { return m_strFileName; }
    // Why the library is unusable, or why the last statement failed.
    const CString& GetError() const { return m_strError; }

    // A Config value; fallback when there is no library, no such row, or
    // the read failed.
    CString GetConfig(const char* key, const char* fallback);
    // Stores a Config value (the row is added when the library has none).
    // False with GetError set when it could not be stored.
    bool SetConfig(const char* key, const char* value);

    struct Album {
        CString uid;
        CString name;
    };
    // The wallpaper albums chosen for the screen saver that hold photos.
    std::vector<Album> GetShowAlbums();
    struct Photo {
        CString uid, name, width, height, isJpg;
    };
    // The album's wallpaper photos.
    std::vector<Photo> GetAlbumPhotos(int32_t album);
    // Whether the photo is a wallpaper photo of that album; its IsJPG.
    bool FindAlbumPhoto(int32_t photo, int32_t album, CString* isJpg);

    // The milliseconds a statement waits for a library the main program
    // holds.
    static constexpr int kBusyWaitMs = 3000;

private:
    void Fail(const char* what, const char* message);

    CString m_strDataFolder;
    CString m_strFileName;
    CString m_strError;
    State m_state = State::Missing;
    CSQLiteDatabase* m_pDatabase = nullptr;
};
