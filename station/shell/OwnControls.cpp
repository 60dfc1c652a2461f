/*
 * Draws and runs the small controls of the dialogs: a captioned line, an edit box that filters
 * typed characters, a slider tied to it, a list with icons, and two sortable arrays. Edit and
 * slider hold plain pointers to each other. LinkSlider has to come before SetRange, or the slider
 * misses its limits; from then on a scroll of the slider runs through HScroll into
 * ValueFromSlider, which writes the number into the edit.
 */
#include "station/shell/OwnControls.h"

#include <cctype>
#include <cstdlib>

namespace corvina {

// ---------------------------------------------------------------------------
// CSeparator

BEGIN_MESSAGE_MAP(CSeparator, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CSeparator::OnPaint() {
  CPaintDC dc(this);
  RECT client = {};
  GetClientRect(&client);
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // A control taller than wide is a vertical line and gets no caption; otherwise the line runs
  // across at half height.
  if (h > w) {
    dc.Draw3dRect(w / 2, 0, 2, h, shadow, light);
    return;
  }
  dc.Draw3dRect(0, h / 2, w, 2, shadow, light);

  CString text;
  GetWindowText(text);
  const DWORD style = GetStyle();
  UINT format = 0;
  CString caption;
  if (style & SS_CENTER) {
    // The added blanks are painted in the face colour with the text and leave a gap between
    // caption and line.
    caption = "  " + text + "  ";
    format = DT_CENTER;
  } else if (style & SS_RIGHT) {
    caption = "  " + text;
    format = DT_RIGHT;
  } else {
    caption = text + "  ";
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
  // Opaque text cell: the caption interrupts the line.
  dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  dc.DrawText(caption, &client, format);
  // The control's font must be out of the device context before that is destroyed at the end of
  // the method.
  if (old) dc.SelectObject(old);
}

// ---------------------------------------------------------------------------
// CSmartEdit

WORD SmartEditCharClass(UINT ch) {
  // Control characters, backspace among them, get every class, so that a narrow mask does not
  // block editing keys.
  if (ch < 0x20) return SE_ALL;
  const CHAR c = static_cast<CHAR>(ch & 0xFF);
  if (IsCharAlphaNumericA(c) && !IsCharAlphaA(c)) return 0x55;
  if (IsCharAlphaA(c)) {
    const int upper = std::toupper(static_cast<unsigned char>(c));
    // Classes are bit sets that OnChar tests against the mask. E has 0x46, the 0x42 of the other
    // hex letters plus 0x04, a bit also set for digits (0x55) and '-' (0x14).
    if (upper == 'E') return 0x46;
    if (upper >= 'A' && upper <= 'F') return 0x42;
    return SE_LETTER;
  }
  switch (c) {
    case '-':
      return 0x14;
    case '.':
      return SE_REAL;
    case '_':
      return 0x28;
    default:
      return SE_OTHER;
  }
}

BEGIN_MESSAGE_MAP(CSmartEdit, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSmartEdit::CSmartEdit() : m_pTip(new CInfoWnd(kInfoWndColor)) {}

// The tip object is created in the constructor and owned by this edit; the slider is only borrowed
// and is not deleted.
CSmartEdit::~CSmartEdit() { delete m_pTip; }

BOOL CSmartEdit::SetRange(int minimum, int maximum, int lineSize, int pageSize) {
  m_Min = minimum;
  m_Max = maximum;
  if (m_pSlider && m_pSlider->m_hWnd) {
    m_pSlider->SetBuddyEdit(this);
    m_pSlider->SetLinkRange(minimum, maximum);
    m_pSlider->SendMessage(TBM_SETLINESIZE, 0, lineSize);
    m_pSlider->SendMessage(TBM_SETPAGESIZE, 0, pageSize);
  }
  // A range from -10 to 10 adds the signed class to the mask; one from 0 to 100 takes decimal
  // input alone.
  m_CharMask = minimum < 0 ? (SE_DECIMAL | SE_SIGNED) : SE_DECIMAL;
  return TRUE;
}

BOOL CSmartEdit::SetValue(int value) {
  // Both limits are allowed values. Anything outside them leaves the text as it was and returns
  // FALSE.
  if (value < m_Min || value > m_Max) return FALSE;
  CString text;
  text.Format("%d", value);
  SetWindowText(text);
  return TRUE;
}

void CSmartEdit::LinkSlider(CWnd* parent, UINT sliderId) {
  if (!parent) return;
  // The cast yields null unless the dialog item is already attached to a CLinkSlider object, so
  // the slider must be subclassed before this call.
  m_pSlider = dynamic_cast<CLinkSlider*>(parent->GetDlgItem(static_cast<int>(sliderId)));
  if (m_pSlider) m_pSlider->SetBuddyEdit(this);
}

BOOL CSmartEdit::ValueFromSlider(int position) {
  // Compares with the last slider position, not with the text, so repeated scroll messages do not
  // rewrite the edit.
  if (position == m_LastSliderValue) return FALSE;
  m_LastSliderValue = position;
  CString text;
  text.Format("%d", position);
  SetWindowText(text);
  return TRUE;
}

void CSmartEdit::OnBadInput() { ::MessageBeep(0xFFFFFFFF); }

void CSmartEdit::PreSubclassWindow() {
  CEdit::PreSubclassWindow();
  // Waits until the edit has a window, because the tip is created with the edit's parent.
  if (m_pTip && !m_pTip->m_hWnd) m_pTip->Create(GetParent());
}

void CSmartEdit::OnChar(UINT ch, UINT repCnt, UINT flags) {
  if (SmartEditCharClass(ch) & m_CharMask) {
    CEdit::OnChar(ch, repCnt, flags);
    return;
  }
  OnBadInput();
}

void CSmartEdit::OnKillFocus(CWnd* newWnd) { CEdit::OnKillFocus(newWnd); }

// ---------------------------------------------------------------------------
// CLinkSlider

BEGIN_MESSAGE_MAP(CLinkSlider, CSliderCtrl)
ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

void CLinkSlider::SetBuddyEdit(CSmartEdit* buddy) {
  m_pBuddy = buddy;
  if (m_hWnd && (GetStyle() & TBS_VERT)) m_bReversed = 1;
}

void CLinkSlider::SetLinkRange(int minimum, int maximum) {
  m_Min = minimum;
  m_Max = maximum;
  SetRange(minimum, maximum, TRUE);
}

void CLinkSlider::SetLinkPos(int value) {
  m_LastPos = value;
  // A vertical slider has its minimum at the top, so the position is mirrored to make larger
  // values sit higher: in a range of 0 to 100, value 30 is set as 70.
  SetPos(m_bReversed ? m_Min + m_Max - value : value);
}

void CLinkSlider::HScroll(UINT code, UINT pos) {
  // The control must handle the message first; GetPos would otherwise still return the position
  // before a line or page step.
  Default();
  if (!m_pBuddy) return;
  int position = 0;
  if (code <= SB_PAGEDOWN) {
    position = GetPos();
  } else if (code == SB_THUMBTRACK) {
    position = static_cast<int>(pos);
  } else {
    return;
  }
  m_LastPos = position;
  m_pBuddy->ValueFromSlider(position);
}

// ---------------------------------------------------------------------------
// CSiteListCtrl and the sort helpers

void CSiteListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
}

BOOL CSiteListCtrl::CreateSmallImages() {
  if (!m_Images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 1)) return FALSE;
  CBitmap bitmap;
  // Add cuts the strip into 16-pixel icons. If the bitmap cannot be loaded, the list still gets
  // its image list, only without icons.
  if (bitmap.LoadBitmap(155)) m_Images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
  SetImageList(&m_Images, LVSIL_SMALL);
  return TRUE;
}

namespace {

int CompareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  // Compares instead of subtracting, since a difference such as INT_MIN - 1 would overflow and
  // give the wrong order.
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

void CSortIntArray::Sort() {
  if (GetSize() > 1) std::qsort(GetData(), static_cast<size_t>(GetSize()), sizeof(int), CompareInts);
}

void CSortIntArray::Reverse() {
  const INT_PTR n = GetSize();
  // Swaps from both ends towards the middle; with five elements two pairs change places and the
  // third stays.
  for (INT_PTR i = 0; i < n / 2; ++i) {
    int t = GetAt(i);
    SetAt(i, GetAt(n - 1 - i));
    SetAt(n - 1 - i, t);
  }
}

void CSortStringArray::Sort() {
  const INT_PTR n = GetSize();
  for (INT_PTR i = 0; i + 1 < n; ++i) {
    // Each pass moves the largest remaining text to the end, so the last i places are settled and
    // left out.
    for (INT_PTR j = 0; j + 1 < n - i; ++j) {
      const CString& a = GetAt(j);
      const CString& b = GetAt(j + 1);
      // Case is ignored and equal texts are not swapped, so "abc" and "ABC" keep their order.
      if (_mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(a)),
                   reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(b))) >= 1) {
        // The copy is needed because a refers to slot j itself, which the next line overwrites.
        CString t = a;
        SetAt(j, b);
        SetAt(j + 1, t);
      }
    }
  }
}

}  // namespace corvina
