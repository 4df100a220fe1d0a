// CSaverRequests: the screen saver's answers to its show page (and to the
// program's own drawing of the show, which sends the same requests).
//
// A request is an element whose Name attribute names the command:
//   BasePath          -> Result BasePath="<data folder>"
//   Loaded            -> Result with an Album child per chosen album that
//                        holds photos (UID, Name, Interval, EffectTime,
//                        ShowName, ShowEffect)
//   Album  UID        -> Result with a Photo child per photo (UID, Name,
//                        W, H, IsJPG)
//   Photo  UID AUID   -> Result Path="<plain copy of the picture>"
//   Close             -> no answer; the show ends
// Any other name gets an empty Result.
#pragma once

#include <functional>

#include "framework/CString.h"

struct IXMLDOMElement;
class CSaverLibrary;
class CShowPictureFiles;

class CSaverRequests {
public:
    // Neither is owned; both outlive this object.
    CSaverRequests(CSaverLibrary* library, CShowPictureFiles* pictures);

    // What "Close" does (the application ends the show).
    void SetCloseHandler(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // The answer with one reference for the caller, or null for none.
    // Throws _com_error when the XML document refuses.
    IXMLDOMElement* Answer(IXMLDOMElement* request);

    // The values the show uses when the library has no row for them (the
    // settings dialog's defaults).
    static const char* DefaultValue(const char* key);

private:
    IXMLDOMElement* AnswerLoaded(IXMLDOMElement* answer);
    IXMLDOMElement* AnswerAlbum(IXMLDOMElement* request, IXMLDOMElement* answer);
    IXMLDOMElement* AnswerPhoto(IXMLDOMElement* request, IXMLDOMElement* answer);
    CString Config(const char* key);

    CSaverLibrary* m_pLibrary;
    CShowPictureFiles* m_pPictures;
    std::function<void()> m_onClose;
};
