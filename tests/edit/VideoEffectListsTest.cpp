// The effect and transition lists against the test prefix's real registry,
// device enumerator and COM: empty and silent where the system has no such
// filters, then, after our registration, the 16 effects and 20 transitions
// in the table's order; filters the editor does not know stay out, and a
// ProgID the system resolves itself is left to the system.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/VideoEffectLists.h"
#include "edit/VideoEffectRegistration.h"
#include "edit/effects/VideoEffects.h"
#include "framework/MessageBox.h"

namespace {

const char kEffectInstances[] = "CLSID\\{CC7BFB42-F175-11D1-A392-00E0291F3959}\\Instance";
const char kTransitionInstances[] = "CLSID\\{CC7BFB43-F175-11D1-A392-00E0291F3959}\\Instance";
const char kForeignClassId[] = "{6A1E0C52-93B0-4C57-8E0B-1D2C3B4A5F60}";

std::string GuidText(const GUID& g)
{
    wchar_t wide[64] = {0};
    StringFromGUID2(g, wide, 64);
    char text[64] = {0};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
    return text;
}

std::vector<std::string> Names(CVideoFilterList& list)
{
    std::vector<std::string> names;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        names.push_back(static_cast<const char*>(list.GetNext(pos).name));
    return names;
}

std::vector<std::string> ClassIds(CVideoFilterList& list)
{
    std::vector<std::string> ids;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ids.push_back(GuidText(list.GetNext(pos).classId));
    return ids;
}

// The table's entries of one kind, as the lists should hold them.
void Expected(bool transitions, std::vector<std::string>& names, std::vector<std::string>& ids)
{
    for (size_t i = 0; i < VideoEffectCount(); ++i) {
        const CVideoEffectInfo& e = VideoEffectAt(i);
        if (e.transition != transitions)
            continue;
        names.push_back(VideoEffectFriendlyName(e));
        std::string id = e.classId;
        for (char& c : id)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        ids.push_back(id);
    }
}

void WriteText(const std::string& path, const char* name, const char* text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text) + 1));
    RegCloseKey(key);
}

class VideoEffectListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_previous = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text ? text : "");
            return IDOK;
        });
        UnregisterVideoEffects();
    }
    void TearDown() override
    {
        UnregisterVideoEffects();
        RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string(kEffectInstances) + "\\Foreign Effect").c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string(kEffectInstances) + "\\No Class").c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string(kTransitionInstances) + "\\An Effect Among Transitions").c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "Some.Vendor.Effect");
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "DXImageTransform.Microsoft.Fade");
        VideoEffectList().RemoveAll();
        VideoTransitionList().RemoveAll();
        AfxSetMessageBoxHandler(m_previous);
        CoUninitialize();
    }
    void Refresh()
    {
        RefreshVideoEffectList();
        RefreshVideoTransitionList();
    }

    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previous;
};

} // namespace

TEST_F(VideoEffectListsTest, WithoutTheFiltersBothListsStayEmptyAndNothingIsReported)
{
    // Left over from an earlier refresh: a refresh empties the list first.
    VideoEffectList().AddTail(CVideoFilterEntry{"stale", GUID_NULL});
    Refresh();
    EXPECT_EQ(VideoEffectList().GetCount(), 0);
    EXPECT_EQ(VideoTransitionList().GetCount(), 0);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(VideoEffectListsTest, AfterRegistrationTheListsHoldTheTableInItsOrder)
{
    ASSERT_EQ(RegisterVideoEffects(), 36);
    Refresh();
    std::vector<std::string> names, ids;
    Expected(false, names, ids);
    ASSERT_EQ(VideoEffectList().GetCount(), 16);
    EXPECT_EQ(Names(VideoEffectList()), names);
    EXPECT_EQ(ClassIds(VideoEffectList()), ids);
    names.clear(), ids.clear();
    Expected(true, names, ids);
    ASSERT_EQ(VideoTransitionList().GetCount(), 20);
    EXPECT_EQ(Names(VideoTransitionList()), names);
    EXPECT_EQ(ClassIds(VideoTransitionList()), ids);
    EXPECT_TRUE(m_messages.empty());

    // The editor compares against the class ids the ProgIDs resolve to.
    CLSID wipe;
    ASSERT_EQ(CLSIDFromProgID(L"qedit.DxtJpeg.1", &wipe), S_OK);
    EXPECT_EQ(GuidText(wipe), "{DE75D012-7A65-11D2-8CEA-00A0C9441E20}");
    CLSID basic;
    ASSERT_EQ(CLSIDFromProgID(L"DXImageTransform.Microsoft.BasicImage", &basic), S_OK);
    EXPECT_STREQ(FindVideoEffect(GuidText(basic).c_str())->progId, "DXImageTransform.Microsoft.BasicImage");

    // Registering again, then refreshing again, adds nothing twice.
    ASSERT_EQ(RegisterVideoEffects(), 36);
    Refresh();
    EXPECT_EQ(VideoEffectList().GetCount(), 16);
    EXPECT_EQ(VideoTransitionList().GetCount(), 20);

    // Removal takes it all away again.
    UnregisterVideoEffects();
    Refresh();
    EXPECT_EQ(VideoEffectList().GetCount(), 0);
    EXPECT_EQ(VideoTransitionList().GetCount(), 0);
    EXPECT_NE(CLSIDFromProgID(L"qedit.DxtJpeg.1", &wipe), S_OK);
}

TEST_F(VideoEffectListsTest, FiltersOutsideTheTableOrWithoutTheirPropertiesStayOut)
{
    ASSERT_EQ(RegisterVideoEffects(), 36);
    // A filter with a ProgID of its own that the editor does not know.
    WriteText("Some.Vendor.Effect\\CLSID", nullptr, kForeignClassId);
    const std::string foreign = std::string(kEffectInstances) + "\\Foreign Effect";
    WriteText(foreign, "FriendlyName", "Foreign Effect");
    WriteText(foreign, "guid", kForeignClassId);
    // One of ours, but its entry has no "guid".
    const std::string noClass = std::string(kEffectInstances) + "\\No Class";
    WriteText(noClass, "FriendlyName", "No Class");
    // An effect's class id entered among the transitions.
    const std::string misplaced = std::string(kTransitionInstances) + "\\An Effect Among Transitions";
    WriteText(misplaced, "FriendlyName", "An Effect Among Transitions");
    WriteText(misplaced, "guid", FindVideoEffect("DXImageTransform.Microsoft.Blur")->classId);

    Refresh();
    const std::vector<std::string> effects = Names(VideoEffectList());
    const std::vector<std::string> transitions = Names(VideoTransitionList());
    EXPECT_EQ(effects.size(), 16u);
    EXPECT_EQ(transitions.size(), 20u);
    for (const char* name : {"Foreign Effect", "No Class", "An Effect Among Transitions"}) {
        EXPECT_EQ(std::count(effects.begin(), effects.end(), name), 0) << name;
        EXPECT_EQ(std::count(transitions.begin(), transitions.end(), name), 0) << name;
    }
}

TEST_F(VideoEffectListsTest, AProgIdTheSystemResolvesItselfIsLeftToTheSystem)
{
    // The system's own fade, with a class id of its own and no category entry.
    const char systemFade[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    WriteText("DXImageTransform.Microsoft.Fade\\CLSID", nullptr, systemFade);
    EXPECT_EQ(RegisterVideoEffects(), 35);
    Refresh();
    const std::vector<std::string> transitions = Names(VideoTransitionList());
    EXPECT_EQ(transitions.size(), 19u);
    EXPECT_EQ(std::count(transitions.begin(), transitions.end(), "Fade"), 0);
    CLSID fade;
    ASSERT_EQ(CLSIDFromProgID(L"DXImageTransform.Microsoft.Fade", &fade), S_OK);
    EXPECT_EQ(GuidText(fade), systemFade);

    // Our removal leaves the system's registration alone.
    UnregisterVideoEffects();
    ASSERT_EQ(CLSIDFromProgID(L"DXImageTransform.Microsoft.Fade", &fade), S_OK);
    EXPECT_EQ(GuidText(fade), systemFade);
}
