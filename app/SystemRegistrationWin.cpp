/*
 * Writes and removes the program's shell integration in the registry. RegisterSystem works through
 * short-lived CRegWriter objects, one for each key, while UnregisterSystem deletes the keys and
 * values through DeleteRegEntry. The two share the names below, and whatever one writes must be
 * matched by hand in the other. Both end by telling the shell that associations changed, once the
 * entries are in place or gone.
 */
#include "app/SystemRegistration.h"

#include <shlobj.h>

#include <cstring>

#include "base/RegistryHelpers.h"
#include "edit/VideoEffectRegistration.h"
#include "edit/mjpeg/MjpegCodecSetup.h"
#include "framework/CString.h"

namespace {

// Changing one of these names strands the entries of existing installations, because
// UnregisterSystem would then look for the new name.
const char kProgId[] = "Vellumar.Extension";
const char kMimeType[] = "application/x-vellumar";
const char kAutoPlayHandler[] = "VellumarImportPicturesOnArrival";
const char kAutoPlayProgId[] = "vellumar.autoplay";
// RegisterSystem does not write this value; it is here so that UnregisterSystem can delete it.
const char kRunValue[] = "Vellumar Media Manager";
const char kExplorerKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer";
const char kNetscapeKey[] = "Software\\Netscape\\Netscape Navigator";
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A key opened (or made) for writing, closed when it goes.
class CRegWriter {
public:
    // defaultText becomes the key's unnamed value. While m_key is null the setters do nothing, so
    // callers need not check whether the key opened. Use it as a scoped local: a copy would close
    // the same handle twice.
    CRegWriter(HKEY root, const char* subKey, const char* defaultText = nullptr)
    {
        SetRegKeyDefault(&m_key, root, subKey, defaultText);
    }
    ~CRegWriter()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Strings are stored with their terminating zero counted.
    void SetString(const char* name, const char* text)
    {
        // text must not be null, since strlen reads it.
        if (m_key)
            RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>(std::strlen(text) + 1));
    }
    void SetEditFlags()
    {
        static const BYTE kFlags[4] = {0x00, 0x00, 0x01, 0x00};
        if (m_key)
            RegSetValueExA(m_key, "EditFlags", 0, REG_BINARY, kFlags, sizeof(kFlags));
    }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// The ".vlw" type and its open command under root\\<prefix>.
void RegisterFileType(HKEY root, const char* prefix, const char* command)
{
    // The prefix is joined as it stands, so it must be empty or end in a backslash: "" gives
    // ".vlw" at the root itself.
    const CString key(prefix);
    {
        // The shell goes from the extension's default value to the kProgId key, and from there to
        // shell\open\command.
        CRegWriter extension(root, key + ".vlw", kProgId);
        extension.SetString("Content Type", kMimeType);
    }
    {
        CRegWriter open(root, key + kProgId + "\\shell\\open\\command", command);
    }
    CRegWriter type(root, key + kProgId);
    type.SetEditFlags();
}

// RegDeleteKeyA refuses a key that still has subkeys, so the children are deleted first, depth
// first, and the key itself last.
LONG DeleteTree(HKEY root, const char* subKey)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(root, subKey, 0, KEY_READ | KEY_WRITE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    // Key names have at most 255 characters, so one always fits with its terminating zero.
    char child[257];
    for (;;) {
        // Must be set again on every pass, because the call overwrites it with the length of the
        // name it found.
        DWORD length = sizeof(child);
        // The index stays 0 because each deletion moves the remaining subkeys down; counting up
        // would skip some.
        if (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        result = DeleteTree(key, child);
        // Without this exit a child that cannot be deleted would be found at index 0 again and
        // again.
        if (result != ERROR_SUCCESS) {
            RegCloseKey(key);
            return result;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(root, subKey);
}

}  // namespace

LONG DeleteRegEntry(HKEY root, const char* subKey, const char* valueName)
{
    // Only null selects the whole tree. An empty string goes on to the value path, where it means
    // the key's unnamed value.
    if (!valueName)
        return DeleteTree(root, subKey);
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(root, subKey, 0, KEY_READ | KEY_WRITE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegDeleteValueA(key, valueName);
    RegCloseKey(key);
    return result;
}

void RegisterSystem(const char* programPath, const char* actionText)
{
    // The program path is quoted as well as the argument: a path with a
    // blank ("C:\Program Files\...") would otherwise start "C:\Program".
    CString command;
    // %%1 comes out as %1, which the shell replaces with the path of the opened file.
    command.Format("\"%s\" \"%%1\"", programPath);

    // The file type, in the classes root and in the applications list.
    RegisterFileType(HKEY_CLASSES_ROOT, "", command);
    RegisterFileType(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Applications\\", command);

    // Netscape: trust the program and let it view the MIME type.
    {
        CRegWriter trusted(HKEY_CURRENT_USER, CString(kNetscapeKey) + "\\User Trusted External Applications");
        trusted.SetString(programPath, "Yes");
    }
    {
        CRegWriter viewers(HKEY_CURRENT_USER, CString(kNetscapeKey) + "\\Viewers");
        viewers.SetString(kMimeType, programPath);
        // A null key must not be searched. An existing entry for the MIME type is kept, so
        // registering again adds no second one; otherwise the returned slot names the new value,
        // for example 3 gives "TYPE3".
        if (viewers.Get()) {
            bool found = false;
            const int slot = FindMimeTypeEntry(viewers.Get(), &found);
            if (!found) {
                CString name;
                name.Format("TYPE%d", slot);
                viewers.SetString(name, kMimeType);
            }
        }
    }
    // The flush flag makes the call wait until the notice has been delivered.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);

    // AutoPlay: offer the import when a drive with pictures arrives.
    const CString explorer(kExplorerKey);
    {
        // The event key lists handlers by value name, and that name must equal the subkey under
        // Handlers written next.
        CRegWriter event(HKEY_LOCAL_MACHINE, explorer + "\\AutoplayHandlers\\EventHandlers\\ShowPicturesOnArrival");
        event.SetString(kAutoPlayHandler, "");
    }
    {
        CRegWriter handler(HKEY_LOCAL_MACHINE, explorer + "\\AutoplayHandlers\\Handlers\\" + kAutoPlayHandler);
        handler.SetString("Action", actionText);
        handler.SetString("DefaultIcon", programPath);
        // The ProgID and the verb together lead to kAutoPlayProgId\shell\import\command, so
        // "import" must match the key names used below.
        handler.SetString("InvokeProgID", kAutoPlayProgId);
        handler.SetString("InvokeVerb", "import");
        handler.SetString("Provider", "Vellumar");
    }
    {
        CRegWriter import(HKEY_CLASSES_ROOT, CString(kAutoPlayProgId) + "\\shell\\import\\command", command);
    }
    {
        CRegWriter progId(HKEY_CLASSES_ROOT, kAutoPlayProgId);
        progId.SetString("DefaultIcon", programPath);
    }
    {
        CRegWriter import(HKEY_LOCAL_MACHINE,
                          CString("SOFTWARE\\Classes\\") + kAutoPlayProgId + "\\shell\\import\\command", command);
    }
    {
        CRegWriter progId(HKEY_LOCAL_MACHINE, CString("SOFTWARE\\Classes\\") + kAutoPlayProgId);
        progId.SetString("DefaultIcon", programPath);
    }
    {
        // Nothing is written through this object; constructing it is enough to make the key.
        CRegWriter own(HKEY_CURRENT_USER, "SOFTWARE\\Vellumar");
    }
    // The Motion-JPEG compressor shipped beside the program becomes one of
    // the system's video compressors.
    {
        CString codec(programPath);
        // For "C:\Apps\v.exe" the last backslash is at 7, so Left(8) keeps "C:\Apps\". A path
        // without a backslash leaves the bare DLL name.
        const int slash = codec.ReverseFind('\\');
        codec = (slash >= 0 ? codec.Left(slash + 1) : CString()) + "vlmjpeg.dll";
        if (::GetFileAttributesA(codec) != INVALID_FILE_ATTRIBUTES)
            InstallMjpegCodec(codec);
    }
    // Our video effects and transitions, for each one the system lacks.
    RegisterVideoEffects();
    // The notice is repeated because the AutoPlay ProgID was written after the first one.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
}

// The results are ignored on purpose of order: an entry that is already gone does not keep the
// later ones from being removed.
void UnregisterSystem()
{
    DeleteRegEntry(HKEY_CLASSES_ROOT, ".vlw", nullptr);
    DeleteRegEntry(HKEY_CLASSES_ROOT, kProgId, nullptr);
    DeleteRegEntry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Applications\\.vlw", nullptr);
    // The ProgID is spelled out here and must change together with kProgId.
    DeleteRegEntry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Applications\\Vellumar.Extension", nullptr);
    DeleteRegEntry(HKEY_CURRENT_USER, kRunKey, kRunValue);
    DeleteRegEntry(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
    const CString explorer(kExplorerKey);
    DeleteRegEntry(HKEY_LOCAL_MACHINE, explorer + "\\AutoplayHandlers\\Handlers\\" + kAutoPlayHandler, nullptr);
    // Just our value is deleted: the event key also lists the handlers of other programs.
    DeleteRegEntry(HKEY_LOCAL_MACHINE, explorer + "\\AutoplayHandlers\\EventHandlers\\ShowPicturesOnArrival",
                   kAutoPlayHandler);
    DeleteRegEntry(HKEY_CLASSES_ROOT, kAutoPlayProgId, nullptr);
    DeleteRegEntry(HKEY_LOCAL_MACHINE, CString("SOFTWARE\\Classes\\") + kAutoPlayProgId, nullptr);
    // This drops the program's own settings too, such as the stored data folder, so anything that
    // needs them must run earlier.
    DeleteRegEntry(HKEY_CURRENT_USER, "SOFTWARE\\Vellumar", nullptr);
    RemoveMjpegCodec();
    UnregisterVideoEffects();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
}
