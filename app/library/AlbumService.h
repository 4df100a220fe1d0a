// CAlbumService: what the library's records need of the album web service.
// The web client implements it; the program hands it to the records, so
// the library never depends on the web client.
#pragma once

#include <cstdint>

class CAlbumService {
public:
    virtual ~CAlbumService() = default;
    // Creates the category on the service; its service id, 0 or less when
    // the service refused or could not be reached (the service reports).
    virtual int32_t AddCategory(const char* name, const char* notes) = 0;
};
