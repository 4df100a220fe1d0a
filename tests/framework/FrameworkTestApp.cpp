/*
 * Hosts the framework tests: one global application object, start-up done once before the first
 * test, message pumps for tests that need a loop, and a replaceable answer to message boxes. The
 * handler installed at start-up fails the test on an unexpected box. A ScopedMessageBoxAnswer
 * replaces it for its lifetime and then puts back the handler it found. Both pumps pass each
 * message through the application's PreTranslateMessage first and dispatch it only if that did not
 * take it.
 */
#include "tests/framework/FrameworkTestApp.h"

#include <gtest/gtest.h>

#include "tests/framework/FrameworkTestIds.h"

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_CMD_APP, &CTestApp::OnAppCommand)
END_MESSAGE_MAP()

namespace {

CTestApp theApp;

// Fills in the instance and names before any test runs, as the entry does.
class FrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_HIDE);
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        // No test may ever wait for a person: an unexpected box fails.
        AfxSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
            ADD_FAILURE() << "unexpected message box: " << text;
            return IDCANCEL;
        });
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

}  // namespace

CTestApp& TestApp() { return theApp; }

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    MSG msg;
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps past zero.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!theApp.PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

ScopedMessageBoxAnswer::ScopedMessageBoxAnswer(int answer)
{
    // The handler captures this object, and nested scopes must end in reverse order for the right
    // handler to come back.
    previous = AfxSetMessageBoxHandler([this, answer](HWND, const char* text, const char* caption, UINT) {
        texts.push_back(text);
        captions.push_back(caption);
        return answer;
    });
}

ScopedMessageBoxAnswer::~ScopedMessageBoxAnswer() { AfxSetMessageBoxHandler(previous); }
