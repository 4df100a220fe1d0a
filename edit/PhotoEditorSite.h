// What the photo editor needs from the program around it: the web service
// (replacing a web album's photo, the signature picture, the on-line help)
// and the main window (going back to the album browser). The program
// installs one site; without one the editor works on local albums only and
// says so when it would need the service.
#pragma once

#include "framework/CString.h"

class CWnd;

class CPhotoEditorSite {
public:
    virtual ~CPhotoEditorSite() = default;

    // Connects to the web service for one replacement; false when no
    // connection could be made.
    virtual bool OpenWebRequest() = 0;
    // Sends the photo file now at its place in the store as the new file of
    // the web photo, on the connection OpenWebRequest made, and closes it.
    // True when the service took it; on a refusal the site has told the user.
    virtual bool SendReplacedPhoto(int serviceId, int photoUID, int albumUID) = 0;
    // Makes pictureFile the stored signature picture and sends it to the
    // service; true when the stored picture was written.
    virtual bool SetSignaturePicture(const char* pictureFile) = 0;
    // Where the stored signature picture is kept.
    virtual CString GetSignatureFilePath() = 0;
    // Opens the service's on-line help in the browser.
    virtual void OpenOnlineHelp() = 0;
    // Shows the album browser again; with refresh, the edited photo's
    // preview is drawn anew and its thumbnail from the "TH" folder of
    // albumFolder (the folder the editor was given with the photo).
    virtual void LeaveEditor(bool refresh, const CString& albumFolder) = 0;
    // Opens the signature text window beside the signature panel; it
    // writes the text, font and colour into the current editor and puts the
    // text on the photo, and enables the panel's two buttons again when it
    // closes. False when the site has no such window (the panel then goes
    // on to the placement with the text the editor holds).
    virtual bool ShowSignatureTextDialog(CWnd* panel) { return false; }
};
