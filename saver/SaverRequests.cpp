/*
 * Answers one request element at a time: Answer reads its Name, makes a Result beside it and
 * passes that to the matching handler, which fills it from the library. The caller receives the
 * reference to the Result, while child elements are released here once they are appended and
 * filled. An album or photo request that cannot be served still gets a Result, only without
 * children or Path, so the page has to look for those. Settings fall back to built-in values when
 * the library has none.
 */
#include "saver/SaverRequests.h"

#include <windows.h>
#include <comdef.h>
#include <msxml.h>

#include <cstring>

#include "base/DebugLog.h"
#include "base/XmlHelpers.h"
#include "library/PhotoStore.h"
#include "saver/SaverLibrary.h"
#include "web/page/ShowPictureFiles.h"

namespace {
void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

// A child element of the answer, referenced for the caller.
IXMLDOMElement* AppendChildElement(IXMLDOMElement* parent, const char* tag)
{
    IXMLDOMNode* node = AppendXMLChild(nullptr, parent, tag);
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    // Released before the check, so a failed query does not leave the node's reference behind.
    node->Release();
    ThrowIfFailed(hr);
    return element;
}

// Anything but exactly "0" counts as yes, including an empty value or "00". The result is a
// literal, so it outlives the temporary string passed in.
const char* YesUnlessZero(const CString& value)
{
    return value == "0" ? "N" : "Y";
}
}  // namespace

CSaverRequests::CSaverRequests(CSaverLibrary* library, CShowPictureFiles* pictures)
    : m_pLibrary(library), m_pPictures(pictures)
{
}

const char* CSaverRequests::DefaultValue(const char* key)
{
    static const struct {
        const char* key;
        const char* value;
    } kDefaults[] = {
        {"SS_IdleTime", "30"},   {"SS_PlayTime", "6"},  {"SS_EffectTime", "4"},
        {"SS_PwdProtect", "1"}, {"SS_ShowTitle", "0"}, {"SS_EnableEffect", "1"},
    };
    for (const auto& entry : kDefaults)
        if (std::strcmp(entry.key, key) == 0)
            return entry.value;
    // An unlisted key gives an empty string, not null, so the result can go straight into a
    // CString.
    return "";
}

CString CSaverRequests::Config(const char* key)
{
    return m_pLibrary ? m_pLibrary->GetConfig(key, DefaultValue(key)) : CString(DefaultValue(key));
}

IXMLDOMElement* CSaverRequests::Answer(IXMLDOMElement* request)
{
    if (!request)
        _com_issue_error(E_POINTER);
    const CString name = GetXMLAttribute(request, "Name");
    // Handled before a Result exists, so there is nothing to release when the handler is done.
    if (name == "Close") {
        if (m_onClose)
            m_onClose();
        return nullptr;
    }
    IXMLDOMElement* answer = CreateXMLElementBeside(request, "Result");
    try {
        if (name == "BasePath") {
            SetXMLAttribute(answer, "BasePath", m_pLibrary ? static_cast<const char*>(m_pLibrary->GetDataFolder()) : "");
            return answer;
        }
        if (name == "Loaded")
            return AnswerLoaded(answer);
        if (name == "Album")
            return AnswerAlbum(request, answer);
        if (name == "Photo")
            return AnswerPhoto(request, answer);
    } catch (...) {
        // Until it is returned the Result belongs to this method, so an exception from a handler
        // must give up its reference before passing on.
        answer->Release();
        throw;
    }
    return answer;
}

IXMLDOMElement* CSaverRequests::AnswerLoaded(IXMLDOMElement* answer)
{
    // Read once ahead of the loop, so all albums in one answer carry the same settings.
    const CString interval = Config("SS_PlayTime");
    const CString effectTime = Config("SS_EffectTime");
    const char* showName = YesUnlessZero(Config("SS_ShowTitle"));
    const char* showEffect = YesUnlessZero(Config("SS_EnableEffect"));
    if (!m_pLibrary)
        return answer;
    for (const CSaverLibrary::Album& album : m_pLibrary->GetShowAlbums()) {
        IXMLDOMElement* child = AppendChildElement(answer, "Album");
        SetXMLAttribute(child, "UID", album.uid);
        SetXMLAttribute(child, "Name", album.name);
        SetXMLAttribute(child, "Interval", interval);
        SetXMLAttribute(child, "EffectTime", effectTime);
        SetXMLAttribute(child, "ShowName", showName);
        SetXMLAttribute(child, "ShowEffect", showEffect);
        child->Release();
    }
    return answer;
}

IXMLDOMElement* CSaverRequests::AnswerAlbum(IXMLDOMElement* request, IXMLDOMElement* answer)
{
    const int album = GetXMLAttributeNumber(request, "UID", -1);
    // The -1 fallback fails the same test as an explicit 0 or negative number, and the Result goes
    // back without children.
    if (album <= 0 || !m_pLibrary)
        return answer;
    for (const CSaverLibrary::Photo& photo : m_pLibrary->GetAlbumPhotos(album)) {
        IXMLDOMElement* child = AppendChildElement(answer, "Photo");
        SetXMLAttribute(child, "UID", photo.uid);
        SetXMLAttribute(child, "Name", photo.name);
        SetXMLAttribute(child, "W", photo.width);
        SetXMLAttribute(child, "H", photo.height);
        SetXMLAttribute(child, "IsJPG", photo.isJpg);
        child->Release();
    }
    return answer;
}

IXMLDOMElement* CSaverRequests::AnswerPhoto(IXMLDOMElement* request, IXMLDOMElement* answer)
{
    const int photo = GetXMLAttributeNumber(request, "UID", -1);
    const int album = GetXMLAttributeNumber(request, "AUID", -1);
    // The numbers become a path: only a photo the library lists in that
    // album is read.
    CString isJpg;
    // The tests run left to right: the library is queried only when there is one and both numbers
    // are positive.
    if (photo <= 0 || album <= 0 || !m_pLibrary || !m_pLibrary->FindAlbumPhoto(photo, album, &isJpg))
        return answer;
    const CString root = m_pLibrary->GetDataFolder();
    const std::string bytes = ReadStoredPicture(StorePhotoFile(root, "W", album, photo, true),
                                                StorePhotoFile(root, "W", album, photo, false));
    if (bytes.empty()) {
        DebugLog(CString("Can not read the picture of photo ") + GetXMLAttribute(request, "UID"));
        return answer;
    }
    // Without a picture files object the path stays empty and takes the same exit as a failed
    // write.
    const CString path = m_pPictures ? m_pPictures->Write(bytes) : CString();
    if (path.IsEmpty()) {
        DebugLog(CString("Can not Open file for write:") +
                 (m_pPictures ? static_cast<const char*>(m_pPictures->GetFolder()) : ""));
        return answer;
    }
    SetXMLAttribute(answer, "Path", path);
    return answer;
}
