#include "import/FrameGrabber.h"

CFrameGrabber::CFrameGrabber() : m_hrCom(CoInitialize(nullptr)) {}

CFrameGrabber::~CFrameGrabber()
{
    if (SUCCEEDED(m_hrCom))
        CoUninitialize();
}

HRESULT CFrameGrabber::GrabFrame(const char*, const char*, int32_t)
{
    return E_NOTIMPL;
}
