// The photo view's request to the album web service over the program's web
// session: one client opened on the session's synchronisation address for
// the object's lifetime.
#pragma once

class CPhotoWebRequest;
class CWebSession;

// A request on the session's synchronisation address, or null when none
// could be opened (nothing shown). The caller deletes it.
CPhotoWebRequest* OpenSessionPhotoRequest(CWebSession& session);
