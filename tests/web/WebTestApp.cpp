// The application object of the web client's tests, which have none of
// their own: the profile (saved login) lives under its own key. The tests
// of the running program take the program's application object instead.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/Afx.h"

namespace {

class CWebTestApp : public CWinApp {
public:
    CWebTestApp() : CWinApp("VellumarWebTest") { SetRegistryKey("VellumarWebTest"); }
};
CWebTestApp theTestApp;

class WebEnvironment : public ::testing::Environment {
public:
    void SetUp() override { AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_HIDE); }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WebEnvironment);

}  // namespace
