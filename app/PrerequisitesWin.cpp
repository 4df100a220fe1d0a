/*
 * Finds the installed DirectX release and the Media Player version text on Windows. GetDXVersion
 * asks the DxDiag COM provider first and reads the version resources of system files only if that
 * fails, handing them to DXVersionFromFiles. Both routes fill a local DXVersion, whose letter is
 * put in lower case before the caller sees it.
 */
#include "app/Prerequisites.h"

#include <initguid.h>
#include <dxdiag.h>

#include "base/RegistryHelpers.h"

namespace {

// Reads one property of a diagnostics container; false when it is missing
// or of another type.
bool ReadProperty(IDxDiagContainer* container, const wchar_t* name, VARTYPE type, VARIANT* value)
{
    VariantInit(value);
    if (FAILED(container->GetProp(name, value)))
        return false;
    // On success the caller owns the variant and must clear it if it holds a string; on failure it
    // is left empty.
    if (value->vt == type)
        return true;
    VariantClear(value);
    return false;
}

bool DXVersionFromProvider(DXVersion* version)
{
    // COM must already be initialised on this thread; otherwise creation fails and the system
    // files are used instead.
    IDxDiagProvider* provider = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                                reinterpret_cast<void**>(&provider))))
        return false;
    bool ok = false;
    DXDIAG_INIT_PARAMS params = {};
    // Initialize checks the size and header version, so both must be set.
    params.dwSize = sizeof(params);
    params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
    params.bAllowWHQLChecks = FALSE;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* systemInfo = nullptr;
    // The chain stops at the first failure. Both pointers start as null, so the clean-up below
    // releases just what was obtained.
    if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) &&
        SUCCEEDED(root->GetChildContainer(L"DxDiag_SystemInfo", &systemInfo))) {
        VARIANT major, minor, letter;
        // The string is read last: if it fails, the two numbers before it need no clearing.
        if (ReadProperty(systemInfo, L"dwDirectXVersionMajor", VT_UI4, &major) &&
            ReadProperty(systemInfo, L"dwDirectXVersionMinor", VT_UI4, &minor) &&
            ReadProperty(systemInfo, L"szDirectXVersionLetter", VT_BSTR, &letter)) {
            version->major = major.ulVal;
            version->minor = minor.ulVal;
            // A null BSTR counts as an empty string. An empty text or a character outside ASCII
            // gives a blank letter.
            const wchar_t first = letter.bstrVal ? letter.bstrVal[0] : L' ';
            version->letter = first > 0 && first < 128 ? static_cast<char>(first) : ' ';
            VariantClear(&letter);
            ok = true;
        }
    }
    if (systemInfo)
        systemInfo->Release();
    if (root)
        root->Release();
    provider->Release();
    return ok;
}

// The fixed version of a file in the system folder; 0 when it is missing or
// has none.
uint64_t SystemFileVersion(const char* name)
{
    char path[MAX_PATH] = {0};
    const UINT length = GetSystemDirectoryA(path, sizeof(path));
    // The 1 is for the backslash, and >= keeps room for the terminating zero. A folder path too
    // long for the buffer also ends here, since the call then returns the size it needs.
    if (length == 0 || length + 1 + lstrlenA(name) >= sizeof(path))
        return 0;
    lstrcatA(path, "\\");
    lstrcatA(path, name);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return 0;
    char* block = new char[size];
    uint64_t version = 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (GetFileVersionInfoA(path, 0, size, block) &&
        VerQueryValueA(block, "\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
        infoSize >= sizeof(VS_FIXEDFILEINFO))
        version = (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
    delete[] block;
    return version;
}

}  // namespace

HRESULT GetDXVersion(DXVersion* version)
{
    DXVersion found;
    bool ok = DXVersionFromProvider(&found);
    if (!ok) {
        DXFileVersions files;
        files.ddraw = SystemFileVersion("ddraw.dll");
        files.d3drg8x = SystemFileVersion("d3drg8x.dll");
        files.dplayx = SystemFileVersion("dplayx.dll");
        files.dinput = SystemFileVersion("dinput.dll");
        files.d3d8 = SystemFileVersion("d3d8.dll");
        files.mpg2splt = SystemFileVersion("mpg2splt.ax");
        files.dpnet = SystemFileVersion("dpnet.dll");
        files.d3d9 = SystemFileVersion("d3d9.dll");
        ok = DXVersionFromFiles(files, &found);
    }
    if (!ok)
        return E_FAIL;
    // DirectXVerdict compares with a lower-case 'c'; 'C' sorts below it, so an unfolded 9.0C would
    // be refused.
    if (found.letter >= 'A' && found.letter <= 'Z')
        found.letter = static_cast<char>(found.letter - 'A' + 'a');
    *version = found;
    return S_OK;
}

CString GetMediaPlayerVersion()
{
    // A missing value gives an empty text, which MediaPlayerVerdict answers with its "no player"
    // key.
    return ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\MediaPlayer\\PlayerUpgrade", "PlayerVersion");
}
