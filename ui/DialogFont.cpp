/*
 * Parses a dialog template from the resources and applies its font and geometry to a live dialog.
 * TemplateReader walks the bytes, ReadTemplate collects them into a TemplateLayout, and Apply
 * creates the font, measures its base units and scales the dialog and its matched children by
 * them. Apply changes no window until the template is read and the font exists, so a failure
 * leaves the dialog's own font and layout alone. Restore undoes the fonts but not the sizes and
 * positions, and runs at the start of Apply as well as from the destructor.
 */
#include "ui/DialogFont.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Wnd.h"

namespace {
// Reads a dialog template, either form, without trusting it to be well
// made: every read is checked against the resource's size.
class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    size_t Offset() const { return m_offset; }

    uint16_t Word()
    {
        uint16_t value = 0;
        Read(&value, sizeof(value));
        return value;
    }
    uint32_t Dword()
    {
        uint32_t value = 0;
        Read(&value, sizeof(value));
        return value;
    }
    uint8_t Byte()
    {
        uint8_t value = 0;
        Read(&value, sizeof(value));
        return value;
    }
    // A field that is empty (0), an ordinal (0xFFFF and a word) or a string.
    void SkipStringOrOrdinal()
    {
        // The word read here may already be the first character of a string; losing it does not
        // matter, as the text is discarded.
        const uint16_t first = Word();
        if (first == 0xFFFF)
            Word();
        else if (first != 0)
            String();
    }
    std::wstring String()
    {
        std::wstring text;
        // A failed read yields 0 and clears m_ok, so a string cut off by the end of the data still
        // ends the loop.
        for (uint16_t c = Word(); m_ok && c != 0; c = Word())
            text.push_back(static_cast<wchar_t>(c));
        return text;
    }
    void Skip(size_t bytes)
    {
        // m_offset never exceeds m_size, so the subtraction cannot wrap, whereas adding bytes to
        // the offset first could.
        if (bytes > m_size - m_offset)
            m_ok = false;
        else
            m_offset += bytes;
    }
    // Counts from the start of the resource: offset 30 skips 2 bytes, offset 32 skips none.
    void AlignDword() { Skip((4 - (m_offset & 3)) & 3); }

private:
    void Read(void* out, size_t bytes)
    {
        // The first failure sticks: later reads leave their output at 0, so callers can read a run
        // of fields and check Ok once.
        if (!m_ok || bytes > m_size - m_offset) {
            m_ok = false;
            return;
        }
        memcpy(out, m_data + m_offset, bytes);
        m_offset += bytes;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_ok = true;
};

struct TemplateItem {
    UINT id;
    short x, y, cx, cy;
};

struct TemplateLayout {
    short cx = 0, cy = 0;
    bool hasFont = false;
    int pointSize = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    std::wstring face;
    std::vector<TemplateItem> items;
};

// Accepts a template that breaks off among its items, keeping those read whole; one that fails
// before its first complete item gives false. A template with no items at all is valid.
bool ReadTemplate(const uint8_t* data, size_t size, TemplateLayout& layout)
{
    TemplateReader reader(data, size);
    const uint32_t head = reader.Dword();
    // An extended template opens with version 1 and the signature 0xFFFF, which read together as
    // this value. In the plain form the same four bytes are the style.
    const bool extended = head == 0xFFFF0001;
    uint32_t style = head;
    if (extended) {
        reader.Dword();  // help id
        reader.Dword();  // extended style
        style = reader.Dword();
    } else {
        reader.Dword();  // extended style
    }
    const uint16_t count = reader.Word();
    // The template's x and y are passed over, because Apply keeps the dialog where it stands.
    reader.Word();
    reader.Word();
    layout.cx = static_cast<short>(reader.Word());
    layout.cy = static_cast<short>(reader.Word());
    reader.SkipStringOrOrdinal();  // menu
    reader.SkipStringOrOrdinal();  // class
    reader.String();               // title
    if (style & DS_SETFONT) {
        layout.hasFont = true;
        // Read as signed, so a stored 0xFFF8 becomes -8, which FontHeight turns back into 8.
        layout.pointSize = static_cast<int16_t>(reader.Word());
        if (extended) {
            layout.weight = reader.Word();
            layout.italic = reader.Byte() != 0;
            reader.Byte();  // character set: the font is made with the default one
        }
        layout.face = reader.String();
    }
    for (uint16_t i = 0; i < count && reader.Ok(); ++i) {
        // Items start on a 4-byte boundary, while the strings and creation data before them can
        // end anywhere.
        reader.AlignDword();
        TemplateItem item = {};
        if (extended) {
            reader.Dword();  // help id
            reader.Dword();  // extended style
            reader.Dword();  // style
        } else {
            reader.Dword();  // style
            reader.Dword();  // extended style
        }
        item.x = static_cast<short>(reader.Word());
        item.y = static_cast<short>(reader.Word());
        item.cx = static_cast<short>(reader.Word());
        item.cy = static_cast<short>(reader.Word());
        item.id = extended ? reader.Dword() : reader.Word();
        reader.SkipStringOrOrdinal();  // class
        reader.SkipStringOrOrdinal();  // title
        reader.Skip(reader.Word());    // creation data
        if (reader.Ok())
            layout.items.push_back(item);
    }
    return reader.Ok() || !layout.items.empty();
}

// Adding 0.5 rounds positive results to the nearest pixel: 7 units at base 6 and factor 0.25 give
// 10.5, hence 11.
int Scale(int units, int base, double factor) { return static_cast<int>(units * base * factor + 0.5); }
}  // namespace

int CDialogFont::FontHeight(int pointSize, double resolution)
{
    if (pointSize < 0 || pointSize > 0x7FFF)
        pointSize = (-pointSize) & 0xFFFF;
    // A negative height asks for the character height without internal leading: 8 points at 96
    // give 10.67, rounded to -11.
    return -static_cast<int>(pointSize * resolution / 72.0 + 0.5);
}

bool CDialogFont::Apply(HINSTANCE hInstance, CWnd* pDialog, UINT nTemplateID, double resolution)
{
    // A null pDialog returns before the other overload runs, so an earlier font stays applied.
    return pDialog && Apply(hInstance, pDialog->GetSafeHwnd(), nTemplateID, resolution);
}

bool CDialogFont::Apply(HINSTANCE hInstance, HWND hDialog, UINT nTemplateID, double resolution)
{
    // Must come first: otherwise the WM_GETFONT below could return the font made by an earlier
    // call, and that font's handle would be overwritten without being deleted.
    Restore();
    m_hInstance = hInstance;
    m_nTemplateID = nTemplateID;
    if (!hDialog || !::IsWindow(hDialog))
        return false;

    HRSRC found = ::FindResourceA(hInstance, MAKEINTRESOURCEA(nTemplateID), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? ::LoadResource(hInstance, found) : nullptr;
    const auto* data = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
    TemplateLayout layout;
    if (!data || !ReadTemplate(data, ::SizeofResource(hInstance, found), layout) || !layout.hasFont)
        return false;

    m_hFont = ::CreateFontW(FontHeight(layout.pointSize, resolution), 0, 0, 0, layout.weight, layout.italic, FALSE,
                            FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH, layout.face.c_str());
    if (!m_hFont)
        return false;
    m_hDialog = hDialog;
    m_hOldFont = reinterpret_cast<HFONT>(::SendMessageA(hDialog, WM_GETFONT, 0, 0));
    ::SendMessageA(hDialog, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);

    // The dialog base units of the new font, as the dialog manager takes them.
    HDC hDC = ::GetDC(hDialog);
    // The old object has to go back before the DC is released, since a font still selected into a
    // DC cannot be deleted.
    HGDIOBJ old = ::SelectObject(hDC, m_hFont);
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(hDC, &metrics);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE extent = {0, 0};
    ::GetTextExtentPoint32A(hDC, kLetters, static_cast<int>(sizeof(kLetters) - 1), &extent);
    ::SelectObject(hDC, old);
    ::ReleaseDC(hDialog, hDC);
    const int baseHeight = metrics.tmHeight;
    // Averages the 52 letters with rounding: an extent of 312 gives (12 + 1) / 2 = 6, one of 338
    // gives (13 + 1) / 2 = 7.
    const int baseWidth = (extent.cx / 26 + 1) / 2;

    // The template gives the client size in quarters of the base width and eighths of the base
    // height. AdjustWindowRectEx adds the frame and moves left and top below zero, hence the
    // differences in MoveWindow.
    RECT window = {0, 0, Scale(layout.cx, baseWidth, 0.25), Scale(layout.cy, baseHeight, 0.125)};
    ::AdjustWindowRectEx(&window, static_cast<DWORD>(::GetWindowLongPtrA(hDialog, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(hDialog, GWL_EXSTYLE)));
    RECT current = {};
    ::GetWindowRect(hDialog, &current);
    POINT origin = {current.left, current.top};
    // MoveWindow wants parent coordinates for a child window and screen coordinates otherwise.
    // GetParent also returns the owner of a popup, so the style has to be tested too.
    if (HWND parent = ::GetParent(hDialog); parent && (::GetWindowLongPtrA(hDialog, GWL_STYLE) & WS_CHILD))
        ::ScreenToClient(parent, &origin);
    ::MoveWindow(hDialog, origin.x, origin.y, window.right - window.left, window.bottom - window.top, TRUE);

    // Several items may share an id (the -1 of labels): each takes the next
    // child of that id, so every label goes to its own place. The children
    // are listed once: each step through them is a trip to Wine's server.
    struct Child {
        HWND window;
        UINT id;
        bool taken;
    };
    std::vector<Child> children;
    for (HWND candidate = ::GetWindow(hDialog, GW_CHILD); candidate; candidate = ::GetWindow(candidate, GW_HWNDNEXT))
        children.push_back({candidate, static_cast<UINT>(::GetDlgCtrlID(candidate)), false});
    for (const TemplateItem& item : layout.items) {
        HWND child = nullptr;
        for (Child& candidate : children) {
            // An extended template stores -1 as 0xFFFFFFFF, so a child matches by either the full
            // id or its low 16 bits.
            if (candidate.taken || (candidate.id != (item.id & 0xFFFF) && candidate.id != item.id))
                continue;
            candidate.taken = true;
            child = candidate.window;
            break;
        }
        // A template item whose control no longer exists is passed over; the others are still
        // placed.
        if (!child)
            continue;
        m_controls.push_back(child);
        ::MoveWindow(child, Scale(item.x, baseWidth, 0.25), Scale(item.y, baseHeight, 0.125),
                     Scale(item.cx, baseWidth, 0.25), Scale(item.cy, baseHeight, 0.125), TRUE);
        ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    }
    return true;
}

void CDialogFont::Restore()
{
    if (m_hDialog) {
        // The windows may be gone by the time the destructor runs.
        if (::IsWindow(m_hDialog))
            ::SendMessageA(m_hDialog, WM_SETFONT, reinterpret_cast<WPARAM>(m_hOldFont), TRUE);
        for (HWND control : m_controls)
            if (::IsWindow(control))
                ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_hOldFont), TRUE);
    }
    m_controls.clear();
    // Deleted after the windows have been given the old font, so none of them is left drawing with
    // a dead handle. Clearing the handles makes a second Restore do nothing.
    if (m_hFont)
        ::DeleteObject(m_hFont);
    m_hFont = nullptr;
    m_hOldFont = nullptr;
    m_hDialog = nullptr;
}
