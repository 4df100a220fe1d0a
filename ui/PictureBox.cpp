/*
 * Keeps a heap-allocated picture and, beside it, a cached layout: the fitted size and two offsets.
 * Setting or clearing the picture drops the cached size, and the next paint or resize computes it
 * again, so a null size means that a layout is due. Painting composes background and picture in a
 * memory bitmap and copies the result to the window in one step.
 */
#include "ui/PictureBox.h"

#include "image/PixImage.h"

IMPLEMENT_DYNCREATE(CPictureBox, CStatic)

BEGIN_MESSAGE_MAP(CPictureBox, CStatic)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPictureBox::CPictureBox() = default;

CPictureBox::~CPictureBox() { Clear(); }

UINT CPictureBox::PaintedMessage()
{
    static const UINT message = ::RegisterWindowMessageA("VELLUMAR_312507ADA241440aAB7D43225B86B8EC");
    return message;
}

// Nothing is invalidated here, so the screen changes only at the next paint. pImage must not be
// the picture already held, since that one is deleted first.
void CPictureBox::SetImage(CPixImage* pImage)
{
    Clear();
    m_pImage = pImage;
}

void CPictureBox::Clear()
{
    delete m_pImage;
    m_pImage = nullptr;
    delete m_pDrawSize;
    m_pDrawSize = nullptr;
}

// Fits by width first and turns to the height when that comes out too tall: 200 x 400 in a 100 x
// 100 box gives 100 x 200, then 50 x 100. Fractions are dropped, so a very flat picture can end
// with height 0.
CSize CPictureBox::FitSize(int32_t imageWidth, int32_t imageHeight, int32_t boxWidth, int32_t boxHeight)
{
    if (imageWidth <= 0 || imageHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return CSize(0, 0);
    const double ratio = static_cast<double>(imageHeight) / imageWidth;
    int32_t width = boxWidth;
    int32_t height = static_cast<int32_t>(boxWidth * ratio);
    if (height > boxHeight) {
        width = static_cast<int32_t>(boxHeight / ratio);
        height = boxHeight;
    }
    // Undoes an enlargement: 40 x 20 in a 200 x 200 box has grown to 200 x 100 and goes back to 40
    // x 20.
    if (width > imageWidth) {
        width = imageWidth;
        height = static_cast<int32_t>(imageWidth * ratio);
    }
    if (height > imageHeight) {
        height = imageHeight;
        width = static_cast<int32_t>(imageHeight / ratio);
    }
    return CSize(width, height);
}

void CPictureBox::ComputeLayout()
{
    delete m_pDrawSize;
    m_pDrawSize = nullptr;
    if (!m_pImage)
        return;
    CRect client;
    GetClientRect(&client);
    const int32_t width = static_cast<int32_t>(m_pImage->GetWidth());
    const int32_t height = static_cast<int32_t>(m_pImage->GetHeight());
    if (width == client.Width() && height == client.Height())
        m_pDrawSize = new CSize(width, height);
    else
        m_pDrawSize = new CSize(FitSize(width, height, client.Width(), client.Height()));
    CRect window;
    GetWindowRect(&window);
    m_nOffsetX = (window.Width() - m_pDrawSize->cx) / 2;
    m_nOffsetY = (window.Height() - m_pDrawSize->cy) / 2;
}

CRect CPictureBox::GetDrawRect() const
{
    if (!m_pImage || !m_pDrawSize)
        return CRect(0, 0, 0, 0);
    return CRect(m_nOffsetX, m_nOffsetY, m_nOffsetX + m_pDrawSize->cx, m_nOffsetY + m_pDrawSize->cy);
}

void CPictureBox::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!m_pImage) {
        // The background is never erased: an empty box would keep whatever
        // was on the screen before.
        HBRUSH brush = ::CreateSolidBrush(m_crBackground);
        ::FillRect(dc.GetSafeHdc(), &client, brush);
        ::DeleteObject(brush);
        return;
    }
    if (!m_pDrawSize)
        ComputeLayout();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc.GetSafeHdc(), client.Width(), client.Height());
    if (memory && bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        HBRUSH brush = ::CreateSolidBrush(m_crBackground);
        ::FillRect(memory, &client, brush);
        ::DeleteObject(brush);
        m_pImage->Draw2(memory, m_nOffsetX, m_nOffsetY, m_pDrawSize->cx, m_pDrawSize->cy);
        ::BitBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    if (memory)
        ::DeleteDC(memory);
    // SendMessage returns only once the parent has handled it, so the parent's drawing lands on
    // the finished copy. A box without a picture has returned earlier and sends nothing.
    if (m_bNotify && GetParent())
        GetParent()->SendMessage(PaintedMessage(), 0, 0);
}

void CPictureBox::OnSize(UINT, int, int)
{
    Default();
    if (m_pImage) {
        // OnPaint computes a layout only when there is none, so the old one has to be replaced
        // here.
        ComputeLayout();
        Invalidate();
    }
}

BOOL CPictureBox::OnEraseBkgnd(CDC*)
{
    // The paint covers every pixel it owns.
    return TRUE;
}
