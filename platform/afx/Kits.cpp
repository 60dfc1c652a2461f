/*
 * Owner-drawn and custom-painted controls: image and shaded buttons, a gradient progress bar, a
 * list that asks for its cells, a multi-column combo box, an icon menu and a scrolling bar graph.
 * Setters store state and usually invalidate the window; the paint or draw handler later turns
 * that state into pixels. Buttons also publish their role, check and image as window properties,
 * so those are refreshed whenever the state behind them changes. The list keeps no cell contents
 * but sends its parent a message for each cell, while the combo box and the menu keep extra data
 * beside the native items.
 */
#include "platform/afx/Kits.h"

#include <algorithm>

#include "platform/afx/WinApp.h"
#include "platform/win32/strings.h"

IMPLEMENT_DYNAMIC(CButtonST, CButton)
IMPLEMENT_DYNAMIC(CShadeButtonST, CButtonST)
IMPLEMENT_DYNAMIC(CXPStyleButton, CButton)
IMPLEMENT_DYNAMIC(CProgressCtrlX, CProgressCtrl)
IMPLEMENT_DYNAMIC(CQuickList, CListCtrl)
IMPLEMENT_DYNAMIC(CComboBoxSuper, CComboBox)
IMPLEMENT_DYNAMIC(CHistogramStatic, CStatic)

// ---------------------------------------------------------------------------
// CButtonST

BEGIN_MESSAGE_MAP(CButtonST, CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, &CButtonST::OnClicked)
END_MESSAGE_MAP()

void CButtonST::PreSubclassWindow() {
  // The kit draws the button itself; a check box keeps its role in the kit.
  UINT type = GetStyle() & BS_TYPEMASK;
  // The button types are values of one field, not separate bits, so they are compared after
  // masking. The type must be read before ModifyStyle below overwrites that field with
  // BS_OWNERDRAW.
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    // Set before PublishCheck, which does nothing while this flag is off.
    m_bIsCheckBox = TRUE;
    // The role stays readable once the button is the kit's to draw.
    ::SetPropA(m_hWnd, KV_KIT_ROLE_PROPERTY, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(type)));
    PublishCheck();
  }
  // Clears the whole type field before setting the new type; adding BS_OWNERDRAW to the old bits
  // could form a different type.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  // Replaces all six colours, including those set before the window was attached, so call SetColor
  // after subclassing.
  SetDefaultColors(FALSE);
  PublishImage();
}

// PublishImage comes after both ids are stored because it works out the shown image from them.
// Before a window exists, the ids are only kept, and PreSubclassWindow publishes them later.
DWORD CButtonST::SetIcon(UINT iconIn, UINT iconOut) {
  m_nIconIn = iconIn;
  m_nIconOut = iconOut;
  PublishImage();
  if (m_hWnd) Invalidate();
  return 0;
}

// Converts the handles to resource ids and continues with those; the button does not keep the
// handles.
DWORD CButtonST::SetIcon(HICON iconIn, HICON iconOut) {
  return SetIcon(static_cast<UINT>(GetImageResourceId(iconIn)), static_cast<UINT>(GetImageResourceId(iconOut)));
}

// Stores one transparent colour per bitmap, since DrawItem picks the colour that belongs to the
// bitmap it shows. An icon that loads takes precedence over these bitmaps.
DWORD CButtonST::SetBitmaps(UINT bitmapIn, COLORREF transparentIn, UINT bitmapOut, COLORREF transparentOut) {
  m_nBitmapIn = bitmapIn;
  m_nBitmapOut = bitmapOut;
  m_crTransparentIn = transparentIn;
  m_crTransparentOut = transparentOut;
  PublishImage();
  if (m_hWnd) Invalidate();
  return 0;
}

DWORD CButtonST::SetColor(BYTE index, COLORREF color, BOOL repaint) {
  // Returns 1 for an index outside the colour table, leaving it unchanged; success is 0.
  if (index >= BTNST_MAX_COLORS) return 1;
  m_crColors[index] = color;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

DWORD CButtonST::SetDefaultColors(BOOL repaint) {
  m_crColors[BTNST_COLOR_BK_IN] = ::GetSysColor(COLOR_BTNFACE);
  m_crColors[BTNST_COLOR_FG_IN] = ::GetSysColor(COLOR_BTNTEXT);
  m_crColors[BTNST_COLOR_BK_OUT] = ::GetSysColor(COLOR_BTNFACE);
  m_crColors[BTNST_COLOR_FG_OUT] = ::GetSysColor(COLOR_BTNTEXT);
  m_crColors[BTNST_COLOR_BK_FOCUS] = ::GetSysColor(COLOR_BTNFACE);
  m_crColors[BTNST_COLOR_FG_FOCUS] = ::GetSysColor(COLOR_BTNTEXT);
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

DWORD CButtonST::SetFlat(BOOL flat, BOOL repaint) {
  m_bIsFlat = flat;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

DWORD CButtonST::SetAlign(BYTE align, BOOL repaint) {
  m_byAlign = align;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

DWORD CButtonST::DrawTransparent(BOOL repaint) {
  m_bDrawTransparent = TRUE;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

DWORD CButtonST::DrawBorder(BOOL enable, BOOL repaint) {
  m_bDrawBorder = enable;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

// Any nonzero check is stored as 1. Only a check-box role publishes the state, but the value is
// kept for other buttons too.
void CButtonST::SetCheck(int check, BOOL repaint) {
  m_nCheck = check ? 1 : 0;
  PublishCheck();
  PublishImage();
  if (repaint && m_hWnd) Invalidate();
}

// Needs both the check-box role and a window; otherwise nothing is published. SetCheck and
// OnClicked call it after changing m_nCheck, so the property follows the drawn state.
void CButtonST::PublishCheck() {
  if (m_bIsCheckBox && m_hWnd)
    ::SetPropA(m_hWnd, KV_KIT_CHECK_PROPERTY,
               reinterpret_cast<HANDLE>(static_cast<uintptr_t>(m_nCheck ? BST_CHECKED : BST_UNCHECKED)));
}

// Picks the image for the current state and returns its id, or 0 when none loads, in which case
// *icon is not written. Icons are tried before bitmaps.
UINT CButtonST::ShownImage(bool* icon) const {
  // A check box shows its check; other buttons light up under the pointer.
  const bool in = m_bIsCheckBox ? m_nCheck != 0 : m_bMouseOnButton != FALSE;
  // Without an "out" icon the "in" icon serves both states: ids 5 and 0 give 5 with or without the
  // pointer over the button.
  const UINT iconId = in || !m_nIconOut ? m_nIconIn : m_nIconOut;
  if (iconId) {
    // Loaded just to learn whether the resource exists; the caller loads it again to draw. An icon
    // id that fails to load falls through to the bitmaps.
    if (HICON h = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(iconId))) {
      ::DestroyIcon(h);
      *icon = true;
      return iconId;
    }
  }
  const UINT bitmapId = in || !m_nBitmapOut ? m_nBitmapIn : m_nBitmapOut;
  if (bitmapId) {
    if (HBITMAP h = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId))) {
      ::DeleteObject(h);
      *icon = false;
      return bitmapId;
    }
  }
  return 0;
}

void CButtonST::PublishImage() {
  // A check box's icon is its check, which views already read.
  if (!m_hWnd || m_bIsCheckBox) return;
  bool icon = false;
  ::SetPropA(m_hWnd, KV_KIT_IMAGE_PROPERTY, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(ShownImage(&icon))));
}

// A click opens the menu only if parent is not null, since TrackPopupMenu needs a window to
// receive the commands. DrawItem shows the arrow on the strength of menuId alone.
DWORD CButtonST::SetMenu(UINT menuId, HWND parent, BOOL repaint) {
  m_nMenu = menuId;
  m_hParentWndMenu = parent;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

// The message is sent just before the menu opens, with the popup's handle as wParam and lParam as
// given here. A null window or a zero message turns the callback off.
DWORD CButtonST::SetMenuCallback(HWND wnd, UINT message, LPARAM lParam) {
  m_hCallbackWnd = wnd;
  m_nCallbackMsg = message;
  m_lCallbackParam = lParam;
  return 0;
}

// Returns early when nothing changes, so repeated pointer moves do not cause repaints. The flag
// must change before PublishImage, because it decides which image a plain button shows.
void CButtonST::SetHover(BOOL hover) {
  if (m_bMouseOnButton == hover) return;
  m_bMouseOnButton = hover;
  PublishImage();
  if (m_hWnd) Invalidate();
}

BOOL CButtonST::OnClicked() {
  if (m_bIsCheckBox) {
    // A radio role checks; a check-box role toggles.
    UINT type = GetStyle();
    (void)type;
    m_nCheck = !m_nCheck;
    PublishCheck();
    PublishImage();
    Invalidate();
  }
  // The menu is loaded afresh for each click, so changes made by the callback do not carry over to
  // the next one.
  if (m_nMenu && m_hParentWndMenu) {
    CMenu menu;
    if (menu.LoadMenu(m_nMenu)) {
      CMenu* popup = menu.GetSubMenu(0);
      if (popup) {
        // SendMessage returns only after the receiver has handled it, so items can be enabled,
        // checked or added before the menu appears.
        if (m_hCallbackWnd && m_nCallbackMsg)
          ::SendMessageA(m_hCallbackWnd, m_nCallbackMsg, reinterpret_cast<WPARAM>(popup->m_hMenu), m_lCallbackParam);
        CRect r;
        // TrackPopupMenu takes screen coordinates, as GetWindowRect gives them: the menu's top
        // left corner goes to the button's bottom left. The call returns once the menu is closed,
        // so the local CMenu outlives its display.
        GetWindowRect(&r);
        ::TrackPopupMenu(popup->m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, r.left, r.bottom, 0, m_hParentWndMenu,
                         nullptr);
      }
    }
    return TRUE;  // a menu button's click is the menu, not a command
  }
  return FALSE;  // the parent sees BN_CLICKED as well
}

// The transparent mode leaves whatever is already in the context under the text and image.
void CButtonST::DrawBackground(CDC* dc, const CRect& r) {
  if (m_bDrawTransparent) return;
  BYTE index = m_bMouseOnButton ? BTNST_COLOR_BK_IN : BTNST_COLOR_BK_OUT;
  dc->FillSolidRect(&r, m_crColors[index]);
}

// Paints from back to front: face, edge, menu arrow, image, text. Each step narrows the rectangle
// left for the next, so the order matters for layout as well as for overlap.
void CButtonST::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect r(dis->rcItem);
  DrawBackground(dc, r);
  if (m_bDrawBorder && (!m_bIsFlat || HasFace())) {
    // Pressed, or the selected one of a strip: sunk into the face.
    bool down = (dis->itemState & ODS_SELECTED) || DrawnSunk();
    dc->DrawEdge(&r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  if (m_nMenu) {
    // A menu button: the arrow of the menu it opens, at its right end.
    CRect arrow(r.right - 12, r.top, r.right - 4, r.bottom);
    // Takes the arrow's strip away from the space for image and text. With r.right = 100 the arrow
    // box is 88..96 and the rest ends at 88. The loop then draws rows 7, 5, 3 and 1 pixels wide,
    // starting at x = 89, 90, 91 and 92, which form a triangle pointing down.
    r.right = arrow.left;
    int cx = arrow.left + 4, cy = arrow.top + arrow.Height() / 2 - 1;
    for (int k = 0; k < 4; ++k)
      dc->FillSolidRect(cx - 3 + k, cy + k, 7 - 2 * k, 1,
                        (dis->itemState & ODS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT) : ::GetSysColor(COLOR_BTNTEXT));
  }
  CString text;
  GetWindowText(text);
  bool isIcon = false;
  const UINT image = ShownImage(&isIcon);
  bool textBesideIcon = false;
  CRect tr(r);
  if (image && isIcon) {
    HICON h = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(image));
    ::DrawIconEx(dis->hDC, r.left + 2, r.top + (r.Height() - 16) / 2, h, 16, 16, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(h);
    // The icon takes 2 pixels of margin, 16 of picture and 2 of gap.
    tr.left += 20;
    textBesideIcon = m_byAlign == ST_ALIGN_HORIZ;
  } else if (image) {
    // A bitmap at its own size: alone it stands in the middle; with a text,
    // at the left with the text centred in the rest, or above the text.
    HBITMAP h = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(image));
    // Zeroed first, so a bitmap that could not be read has size 0 and leads to no pixel loop.
    BITMAP bm{};
    ::GetObjectA(h, sizeof bm, &bm);
    // Tells which of the two bitmaps was chosen, and so which transparent colour applies. If both
    // ids are the same, the "in" colour is used.
    const bool in = image == m_nBitmapIn;
    int x = r.left + (r.Width() - bm.bmWidth) / 2, y = r.top + (r.Height() - bm.bmHeight) / 2;
    if (!text.IsEmpty() && m_byAlign == ST_ALIGN_VERT) {
      y = r.top + 3;
      tr.top = y + bm.bmHeight;
    } else if (!text.IsEmpty()) {
      x = r.left + 2;
      tr.left = x + bm.bmWidth;
    }
    HDC mem = ::CreateCompatibleDC(dis->hDC);
    // The previous bitmap is kept so that it can be selected back: h cannot be deleted while a
    // context still holds it.
    HGDIOBJ oldBitmap = ::SelectObject(mem, h);
    const COLORREF clear = in ? m_crTransparentIn : m_crTransparentOut;
    if (dis->itemState & ODS_DISABLED) {
      // A disabled button's picture goes grey, in the light half of the
      // scale, so that it reads as out of reach like its text.
      for (int py = 0; py < bm.bmHeight; ++py)
        for (int px = 0; px < bm.bmWidth; ++px) {
          const COLORREF c = ::GetPixel(mem, px, py);
          // Pixels of the transparent colour keep their exact value; greying them would stop
          // TransparentBlt from leaving them out.
          if (c == clear) continue;
          // The weights add up to 100, so dividing by 200 halves the brightness before 128 is
          // added: black becomes 128 and white 128 + 127 = 255. The pixels are changed in the
          // bitmap loaded for this drawing.
          const int grey = 128 + (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 200;
          ::SetPixel(mem, px, py, RGB(grey, grey, grey));
        }
    }
    ::TransparentBlt(dis->hDC, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, bm.bmWidth, bm.bmHeight, clear);
    ::SelectObject(mem, oldBitmap);
    ::DeleteDC(mem);
    ::DeleteObject(h);
  }
  dc->SetBkMode(TRANSPARENT);
  // Focus outranks the pointer for the text colour, and the disabled grey below outranks both.
  BYTE fg = (dis->itemState & ODS_FOCUS) ? BTNST_COLOR_FG_FOCUS : (m_bMouseOnButton ? BTNST_COLOR_FG_IN : BTNST_COLOR_FG_OUT);
  dc->SetTextColor((dis->itemState & ODS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT) : m_crColors[fg]);
  // An owner-drawn control must select its own font. When WM_GETFONT gives null, the context's
  // current font is used and nothing needs restoring.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? ::SelectObject(dis->hDC, font) : nullptr;
  dc->DrawText(text, &tr, DT_SINGLELINE | DT_VCENTER | (textBesideIcon ? DT_LEFT : DT_CENTER));
  if (old) ::SelectObject(dis->hDC, old);
}

// ---------------------------------------------------------------------------
// CShadeButtonST

void CShadeButtonST::SetShade(UINT shadeId, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color) {
  m_nShadeId = shadeId;
  m_byGranularity = granularity;
  m_byHighlight = highlight;
  m_byColoring = coloring;
  m_crShadeColor = color;
  if (m_hWnd) Invalidate();
}

// Any nonzero value counts as selected. The flag affects the shade through lift in DrawBackground.
void CShadeButtonST::SetSelected(int selected, BOOL repaint) {
  m_nSelected = selected ? 1 : 0;
  if (repaint && m_hWnd) Invalidate();
}

void CShadeButtonST::DrawBackground(CDC* dc, const CRect& r) {
  // The face takes `coloring` percent of the shade colour; the shade runs
  // from the face lightened by the highlight at the top to the face itself
  // at the bottom, in bands of `granularity` rows. Selected and hovered
  // buttons are lighter.
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Kept within 0..100 so that the two weights in blend are never negative. With mix = 25, a face
  // value of 240 and a shade value of 0 give 180.
  int mix = std::clamp(static_cast<int>(m_byColoring), 0, 100);
  auto blend = [&](int a, int b) { return (a * (100 - mix) + b * mix) / 100; };
  COLORREF base = RGB(blend(GetRValue(face), GetRValue(m_crShadeColor)), blend(GetGValue(face), GetGValue(m_crShadeColor)),
                      blend(GetBValue(face), GetBValue(m_crShadeColor)));
  // Selection and hover add up: a highlight of 10 gives a lift of 20 when selected, 10 when
  // hovered and 30 for both.
  int lift = (m_nSelected ? m_byHighlight * 2 : 0) + (m_bMouseOnButton ? m_byHighlight : 0);
  // At least 12 even with no highlight, so the gradient remains visible.
  int top = std::max(static_cast<int>(m_byHighlight), 12) + lift;
  // A band is half the granularity high and at least 2 rows, which also keeps the loop advancing
  // when the granularity is 0.
  int band = std::max(2, static_cast<int>(m_byGranularity) / 2);
  for (int y = r.top; y < r.bottom; y += band) {
    // Falls in proportion to the rows left. With top = 12 and a height of 20, the first band is
    // lightened by 12 and the band starting at row 10 by 6.
    int up = r.Height() > 1 ? top * (r.bottom - y) / r.Height() : top;
    // Capped at 255, because RGB keeps only the low byte of each channel and a larger sum would
    // wrap to a dark value.
    COLORREF c = RGB(std::min(255, GetRValue(base) + up), std::min(255, GetGValue(base) + up),
                     std::min(255, GetBValue(base) + up));
    dc->FillSolidRect(r.left, y, r.Width(), std::min(band, static_cast<int>(r.bottom - y)), c);
  }
}

// ---------------------------------------------------------------------------
// CProgressCtrlX

BEGIN_MESSAGE_MAP(CProgressCtrlX, CProgressCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CProgressCtrlX::SetGradientColors(COLORREF start, COLORREF end) {
  // CLR_NONE marks the absence of a middle colour, which OnPaint tests to choose between one
  // gradient and two.
  SetGradientColors(start, CLR_NONE, end);
}

void CProgressCtrlX::SetGradientColors(COLORREF start, COLORREF middle, COLORREF end) {
  m_crStart = start;
  m_crMiddle = middle;
  m_crEnd = end;
  if (m_hWnd) Invalidate();
}

void CProgressCtrlX::SetTextColor(COLORREF fg, COLORREF bg) {
  m_crText = fg;
  m_crTextBk = bg;
  if (m_hWnd) Invalidate();
}

void CProgressCtrlX::SetBkColor(COLORREF bk) {
  m_crBk = bk;
  if (m_hWnd) Invalidate();
}

void CProgressCtrlX::SetShowPercent(BOOL show) {
  m_bShowPercent = show;
  if (m_hWnd) Invalidate();
}

// The text replaces the percentage in GetShownText; setting an empty text lets the percentage show
// again if it is enabled.
void CProgressCtrlX::SetText(LPCSTR text) {
  m_strText = text;
  // Also the window's text, so that the windows text view shows the caption.
  if (m_hWnd) {
    ::SetWindowTextA(m_hWnd, text ? text : "");
    Invalidate();
  }
}

// The explicit text wins. Otherwise the percentage is measured from the lower bound: range
// 100..300 at position 150 gives 25%. An empty range gives 0% and avoids a division by zero.
CString CProgressCtrlX::GetShownText() const {
  if (!m_strText.IsEmpty() || !m_bShowPercent || !m_hWnd) return m_strText;
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  CString s;
  s.Format("%d%%", hi > lo ? (GetPos() - lo) * 100 / (hi - lo) : 0);
  return s;
}

void CProgressCtrlX::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  // The product is computed in 64 bits, since a width times a wide range may not fit an int. A
  // width of 200 at position 25 of 0..100 fills 50 pixels; an empty range fills none.
  int filled = hi > lo ? static_cast<int>(static_cast<long long>(r.Width()) * (GetPos() - lo) / (hi - lo)) : 0;
  dc.FillSolidRect(&r, m_crBk == CLR_DEFAULT ? ::GetSysColor(COLOR_BTNFACE) : m_crBk);
  // The gradient spans the whole bar, so a full bar ends in the closing
  // colour and a part-filled one shows as far as it has come, in bands of
  // a few columns.
  const int band = 4;
  for (int x = r.left; x < r.left + filled; x += band) {
    int w = std::min(band, r.left + filled - x);
    // Percentage of the band's last column along the whole bar, so the last column of a full bar
    // gets exactly 100. A width of 1 would divide by zero and takes 100 directly.
    int t = r.Width() > 1 ? (x + w - 1 - r.left) * 100 / (r.Width() - 1) : 100;
    // With a middle colour the bar runs start to middle over its first half
    // and middle to end over its second.
    COLORREF from = m_crStart, to = m_crEnd;
    // Each half is stretched to its own 0..100: t = 30 becomes 60 between start and middle, and t
    // = 75 becomes 50 between middle and end. At t = 50 the colour is exactly the middle one.
    if (m_crMiddle != CLR_NONE) {
      if (t <= 50) {
        to = m_crMiddle;
        t *= 2;
      } else {
        from = m_crMiddle;
        t = (t - 50) * 2;
      }
    }
    auto mix = [&](int a, int b) { return (a * (100 - t) + b * t) / 100; };
    dc.FillSolidRect(x, r.top, w, r.Height(),
                     RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                         mix(GetBValue(from), GetBValue(to))));
  }
  CString text = GetShownText();
  if (!text.IsEmpty()) {
    dc.SetBkMode(m_crTextBk == CLR_NONE ? TRANSPARENT : OPAQUE);
    if (m_crTextBk != CLR_NONE) dc.SetBkColor(m_crTextBk);
    dc.SetTextColor(m_crText);
    dc.DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}

// ---------------------------------------------------------------------------
// CQuickList

BEGIN_MESSAGE_MAP(CQuickList, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_GETDISPINFO, &CQuickList::OnGetDispInfo)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CQuickList::OnCustomDraw)
END_MESSAGE_MAP()

void CQuickList::OnCustomDraw(NMHDR* hdr, LRESULT* result) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
  LRESULT answer = CDRF_DODEFAULT;
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      answer = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT:
      answer = CDRF_NOTIFYSUBITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      DrawCell(cd->nmcd.hdc, cd->nmcd.rc, static_cast<int>(cd->nmcd.dwItemSpec), cd->iSubItem,
               (cd->nmcd.uItemState & CDIS_SELECTED) != 0);
      // DrawCell has painted the entire cell, so the control must not draw its own version over
      // it.
      answer = CDRF_SKIPDEFAULT;
      break;
    default:
      break;
  }
  if (result) *result = answer;
}

void CQuickList::DrawCell(HDC dc, const RECT& cell, int item, int subitem, bool selected) {
  const CListItemData data = AskCell(item, subitem);
  const bool fullRow = (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
  // A disabled list is drawn as Windows draws a disabled list view: grey
  // cells, grey text and no selection, whatever colours its owner gives.
  const bool enabled = IsWindowEnabled() != FALSE;
  // Without full-row selection only the first column shows the highlight. A disabled list shows
  // none.
  const bool highlight = enabled && selected && (fullRow || subitem == 0);
  CDC* cdc = CDC::FromHandle(dc);
  COLORREF back = data.m_colors.m_backColor;
  if (!enabled)
    back = ::GetSysColor(COLOR_BTNFACE);
  else if (highlight)
    back = ::GetSysColor(COLOR_HIGHLIGHT);
  else if (back == CLR_DEFAULT)
    back = ::GetSysColor(COLOR_WINDOW);
  cdc->FillSolidRect(&cell, back);
  LVCOLUMNA column{};
  // Only the format is requested. The structure starts zeroed, so a failed call leaves left
  // alignment.
  column.mask = LVCF_FMT;
  GetColumn(subitem, &column);
  const int align = column.fmt & LVCFMT_JUSTIFYMASK;
  RECT inner{cell.left + 2, cell.top + 1, cell.right - 2, cell.bottom - 1};
  // A positive maximum marks the cell as a bar; it is also the divisor below. Such a cell shows
  // neither image nor text.
  if (data.m_progressBar.m_maxvalue > 0) {
    // A bar: its frame, then the part filled by the value.
    RECT bar{inner.left, inner.top + 1, inner.right, inner.bottom - 1};
    if (data.m_progressBar.m_edge) cdc->DrawEdge(&bar, BDR_SUNKENOUTER, BF_RECT);
    // Clamped so that the fill cannot leave the frame. With bar.left = 10 and bar.right = 112 the
    // inside is 100 wide, and a value of 50 out of 200 fills 11..36.
    const int value = std::clamp(data.m_progressBar.m_value, 0, data.m_progressBar.m_maxvalue);
    const LONG width = bar.right - bar.left - 2;
    RECT filled{bar.left + 1, bar.top + 1, bar.left + 1 + width * value / data.m_progressBar.m_maxvalue,
                bar.bottom - 1};
    const COLORREF fill = data.m_progressBar.m_fillColor == CLR_DEFAULT ? ::GetSysColor(COLOR_HIGHLIGHT)
                                                                       : data.m_progressBar.m_fillColor;
    if (filled.right > filled.left) cdc->FillSolidRect(&filled, fill);
    return;
  }
  if (data.m_image.m_imageID >= 0 && data.m_image.m_imageList && data.m_image.m_imageList->m_hImageList) {
    // Defaults in case the size query fails and leaves them untouched.
    int cx = 16, cy = 16;
    ImageList_GetIconSize(data.m_image.m_imageList->m_hImageList, &cx, &cy);
    int x = inner.left;
    // Centres an image only when it stands alone; beside a text it stays at the left and the text
    // is aligned in the remaining space.
    if (align == LVCFMT_CENTER && data.m_text.IsEmpty()) x = (cell.left + cell.right - cx) / 2;
    const int y = cell.top + (cell.bottom - cell.top - cy) / 2;
    ImageList_Draw(data.m_image.m_imageList->m_hImageList, data.m_image.m_imageID, dc, x, y, ILD_TRANSPARENT);
    inner.left = x + cx + 2;
  }
  if (data.m_text.IsEmpty()) return;
  // A text leaves the list view's margin from the cell's edges (from the
  // image, where the cell shows one).
  if (!(data.m_image.m_imageID >= 0 && data.m_image.m_imageList && data.m_image.m_imageList->m_hImageList))
    inner.left = cell.left + LV_CELL_TEXT_MARGIN;
  // In a column narrower than the margins right could fall below left; the limit makes the
  // rectangle empty and not inverted.
  inner.right = std::max(inner.left, static_cast<LONG>(cell.right - LV_CELL_TEXT_MARGIN));
  COLORREF ink = data.m_colors.m_textColor;
  if (!enabled)
    ink = ::GetSysColor(COLOR_GRAYTEXT);
  else if (highlight)
    ink = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  else if (ink == CLR_DEFAULT)
    ink = ::GetSysColor(COLOR_WINDOWTEXT);
  // The list's font (the GUI font while it has none, as the list view's
  // own); the owner's bold or italic cell in that style.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  HFONT styled = nullptr;
  if (data.m_textStyle.m_bold || data.m_textStyle.m_italic) {
    LOGFONTA lf{};
    // Starts from the list's font, so size and face carry over to the bold or italic variant. If
    // the font cannot be read or created, the cell keeps the plain font.
    if (::GetObjectA(font, sizeof lf, &lf) == static_cast<int>(sizeof lf)) {
      if (data.m_textStyle.m_bold) lf.lfWeight = FW_BOLD;
      if (data.m_textStyle.m_italic) lf.lfItalic = TRUE;
      styled = ::CreateFontIndirectA(&lf);
    }
  }
  if (styled) font = styled;
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ink);
  // DT_NOPREFIX shows an ampersand in the data as it is, and text that does not fit ends in an
  // ellipsis.
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (align == LVCFMT_CENTER) format |= DT_CENTER;
  if (align == LVCFMT_RIGHT) format |= DT_RIGHT;
  ::DrawTextA(dc, data.m_text, data.m_text.GetLength(), &inner, format);
  // The old font goes back before the styled one is deleted, because GDI would not delete a font
  // still selected.
  if (old) ::SelectObject(dc, old);
  if (styled) ::DeleteObject(styled);
}

// Sends a request with the item, subitem and list filled in and returns what the parent added. The
// message is synchronous and carries a pointer to a local, so the parent must not keep that
// pointer. Without a parent the defaults come back.
CQuickList::CListItemData CQuickList::AskCell(int item, int subitem) {
  CListItemData data;
  data.m_item = item;
  data.m_subitem = subitem;
  data.m_list = this;
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_QUICKLIST_GETLISTITEMDATA, reinterpret_cast<WPARAM>(&data), reinterpret_cast<LPARAM>(this));
  return data;
}

// Answers the control's own queries from the same source as DrawCell, so both see the same data.
// lstrcpynA cuts the text to the buffer and ends it with a zero: a size of 10 takes at most 9
// characters.
void CQuickList::OnGetDispInfo(NMHDR* hdr, LRESULT* result) {
  auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
  CListItemData data = AskCell(di->item.iItem, di->item.iSubItem);
  if ((di->item.mask & LVIF_TEXT) && di->item.pszText && di->item.cchTextMax > 0)
    lstrcpynA(di->item.pszText, data.m_text, di->item.cchTextMax);
  if (di->item.mask & LVIF_IMAGE) di->item.iImage = data.m_image.m_imageID;
  if (result) *result = 0;
}

// ---------------------------------------------------------------------------
// CComboBoxSuper

void CComboBoxSuper::Sync() const {
  int n = m_hWnd ? GetCount() : 0;
  if (n < 0) n = 0;
  rows_.resize(static_cast<size_t>(n));
}

// Columns that remain keep their width and new ones get 100; a negative count is taken as 0.
void CComboBoxSuper::SetColumnCount(int count) { m_widths.resize(static_cast<size_t>(std::max(count, 0)), 100); }

void CComboBoxSuper::SetColumnWidth(int column, int width) {
  if (column < 0) return;
  // Setting a width beyond the last column creates those between: setting column 3 when there is
  // one column makes four, with columns 1 and 2 at 100 wide.
  if (static_cast<size_t>(column) >= m_widths.size()) m_widths.resize(static_cast<size_t>(column) + 1, 100);
  m_widths[static_cast<size_t>(column)] = width;
}

int CComboBoxSuper::GetColumnWidth(int column) const {
  return column >= 0 && static_cast<size_t>(column) < m_widths.size() ? m_widths[static_cast<size_t>(column)] : 0;
}

BOOL CComboBoxSuper::SetItemText(int item, int column, LPCSTR text) {
  Sync();
  // Column 0 is refused because its text is the combo box's own string, which GetItemText reads
  // with GetLBText. The extra texts start at column 1, so columns[0] of a row stays unused.
  if (item < 0 || static_cast<size_t>(item) >= rows_.size() || column < 1) return FALSE;
  auto& cols = rows_[static_cast<size_t>(item)].columns;
  if (static_cast<size_t>(column) >= cols.size()) cols.resize(static_cast<size_t>(column) + 1);
  cols[static_cast<size_t>(column)] = text ? text : "";
  return TRUE;
}

CString CComboBoxSuper::GetItemText(int item, int column) const {
  if (column == 0) {
    CString s;
    GetLBText(item, s);
    return s;
  }
  Sync();
  if (item < 0 || static_cast<size_t>(item) >= rows_.size() || column < 0) return CString();
  const auto& cols = rows_[static_cast<size_t>(item)].columns;
  // A column that was never set reads as empty, since a row grows only as far as the highest
  // column written to it.
  return static_cast<size_t>(column) < cols.size() ? CString(cols[static_cast<size_t>(column)]) : CString();
}

BOOL CComboBoxSuper::SetItemImage(int item, int image) {
  Sync();
  if (item < 0 || static_cast<size_t>(item) >= rows_.size()) return FALSE;
  rows_[static_cast<size_t>(item)].image = image;
  return TRUE;
}

// Returns -1 for an index outside the list; DrawItem draws an image only for 0 and above.
int CComboBoxSuper::GetItemImage(int item) const {
  Sync();
  return item >= 0 && static_cast<size_t>(item) < rows_.size() ? rows_[static_cast<size_t>(item)].image : -1;
}

void CComboBoxSuper::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (mis) mis->itemHeight = 16;
}

void CComboBoxSuper::DrawItem(LPDRAWITEMSTRUCT dis) {
  // Windows sends item -1 when there is no item to draw, as in an empty combo box.
  if (!dis || dis->itemID == static_cast<UINT>(-1)) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  int item = static_cast<int>(dis->itemID);
  CRect r(dis->rcItem);
  int left = r.left;
  int image = GetItemImage(item);
  if (m_pImageList && image >= 0) {
    m_pImageList->Draw(dc, image, CPoint(left, r.top), ILD_NORMAL);
    left += 18;
  }
  // At least one pass is made, so a box with no columns set still shows its main text, in a cell
  // as wide as the item.
  size_t columns = std::max<size_t>(m_widths.size(), 1);
  for (size_t c = 0; c < columns; ++c) {
    int w = c < m_widths.size() ? m_widths[c] : r.Width();
    CRect cell(left, r.top, left + w, r.bottom);
    dc->DrawText(GetItemText(item, static_cast<int>(c)), &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    left += w;
  }
}

// ---------------------------------------------------------------------------
// CIconMenu

BOOL CIconMenu::SetImages(UINT bitmapId, int imageWidth, COLORREF transparent) {
  m_crTransparent = transparent;
  m_images.DeleteImageList();
  CBitmap strip;
  if (!strip.LoadBitmap(bitmapId)) return FALSE;
  if (!m_images.Create(imageWidth, imageWidth, ILC_COLOR8 | ILC_MASK, 0, 1)) return FALSE;
  return m_images.Add(&strip, transparent) >= 0;
}

// Keeps one entry per command id: setting an id again replaces its image. The mapping is separate
// from items_, so it may be filled before or after LoadMenu.
void CIconMenu::SetItemImage(UINT commandId, int image) {
  for (auto& [id, img] : images_)
    if (id == commandId) {
      img = image;
      return;
    }
  images_.emplace_back(commandId, image);
}

int CIconMenu::GetItemImage(UINT commandId) const {
  for (auto& [id, img] : images_)
    if (id == commandId) return img;
  return -1;
}

// Withdraws this object from the search for owner-drawn items while it is still a CIconMenu; the
// base destructor then destroys the menu itself.
CIconMenu::~CIconMenu() { SetDrawsOwnItems(false); }

CIconMenu::Item* CIconMenu::FindItem(UINT id) {
  for (Item& item : items_)
    if (item.id == id) return &item;
  return nullptr;
}

const CIconMenu::Item* CIconMenu::FindItem(UINT id) const {
  for (const Item& item : items_)
    if (item.id == id) return &item;
  return nullptr;
}

// Converts the items inside the popups, while the top-level entries stay ordinary text. The old
// records are cleared only after a successful load, and ownership of the drawing is claimed once
// the records are complete.
BOOL CIconMenu::LoadMenu(UINT id) {
  if (!CMenu::LoadMenu(id)) return FALSE;
  items_.clear();
  const int count = ::GetMenuItemCount(m_hMenu);
  for (int i = 0; i < count; ++i)
    if (HMENU popup = ::GetSubMenu(m_hMenu, i)) MakeOwnerDrawn(popup);
  SetDrawsOwnItems(true);
  return TRUE;
}

void CIconMenu::MakeOwnerDrawn(HMENU popup) {
  const int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = ::GetSubMenu(popup, i)) {
      // Submenus are handled before the id and state are read: a popup has no command id, and
      // GetMenuState packs its item count into the result. The entry that opens the submenu keeps
      // its normal drawing.
      MakeOwnerDrawn(sub);
      continue;
    }
    const UINT id = ::GetMenuItemID(popup, i);
    const UINT state = ::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    Item item;
    item.id = id;
    // The text must be copied before ModifyMenuA turns the item into an owner-drawn one without a
    // string. Texts longer than 255 characters are cut.
    char text[256] = {};
    ::GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    item.text = text;
    item.ownerDrawn = true;
    items_.push_back(item);
    ::ModifyMenuA(popup, static_cast<UINT>(i),
                  MF_BYPOSITION | MF_OWNERDRAW | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, nullptr);
  }
}

BOOL CIconMenu::SetItemText(UINT commandId, LPCSTR text) {
  UINT state = GetMenuState(commandId, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1)) return FALSE;
  // An owner-drawn item changes only its record, from which it is measured and drawn; giving it
  // MF_STRING would end its owner drawing. Other items get a new string and keep their grey and
  // check state.
  if (Item* item = FindItem(commandId); item && item->ownerDrawn) {
    item->text = text ? text : "";
    return TRUE;
  }
  return ModifyMenu(commandId, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), commandId, text);
}

CString CIconMenu::GetItemText(UINT commandId) const {
  if (const Item* item = FindItem(commandId)) return item->text.c_str();
  CString text;
  GetMenuString(commandId, text, MF_BYCOMMAND);
  return text;
}

void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis) return;
  const CString text = GetItemText(mis->itemID);
  // Measuring needs a context with the font that DrawItem uses. A temporary memory context serves,
  // and its stock font needs neither restoring nor deleting.
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  ::DeleteDC(dc);
  mis->itemWidth = static_cast<UINT>(kImageColumn + size.cx + 16);
  // The larger of a minimum and the text height plus 6. With a text height of 13, a menu without
  // images gets 19 and one with images gets 20.
  mis->itemHeight = static_cast<UINT>(std::max<LONG>(m_images.m_hImageList ? 20 : 18, size.cy + 6));
}

void CIconMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  HDC dc = dis->hDC;
  const RECT& r = dis->rcItem;
  const bool grayed = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  // A grey item never shows the highlight, so its background and text colour stay in step.
  const bool selected = (dis->itemState & ODS_SELECTED) != 0 && !grayed;
  ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  const int image = GetItemImage(dis->itemID);
  if (image >= 0 && m_images.m_hImageList) {
    const int top = r.top + (r.bottom - r.top - 16) / 2;
    ImageList_Draw(m_images.m_hImageList, image, dc, r.left + 4, top, ILD_TRANSPARENT);
  }
  const CString text = GetItemText(dis->itemID);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  // The text starts after the fixed image column whether or not the item has an image, so texts
  // line up. Prefix handling is left on, so an ampersand underlines the next letter.
  RECT box{r.left + kImageColumn, r.top, r.right - 4, r.bottom};
  ::DrawTextA(dc, text, text.GetLength(), &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::SelectObject(dc, font);
}

// ---------------------------------------------------------------------------
// CHistogramStatic

BEGIN_MESSAGE_MAP(CHistogramStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CHistogramStatic::SetRange(int low, int high) {
  m_nLow = low;
  // Kept above low so that the division by the range in OnPaint is never by zero: a range of 5..5
  // becomes 5..6.
  m_nHigh = std::max(high, low + 1);
  if (m_hWnd) Invalidate();
}

void CHistogramStatic::SetCapacity(int count) {
  // At least 1, because OnPaint divides the width by it. The oldest values, at the front, are
  // dropped first.
  m_nCapacity = std::max(count, 1);
  while (static_cast<int>(m_values.size()) > m_nCapacity) m_values.erase(m_values.begin());
}

void CHistogramStatic::AddValue(int value) {
  // Clamped to the current range so that a bar is neither negative nor taller than the control.
  // Once the capacity is reached, each new value pushes out the oldest.
  m_values.push_back(std::clamp(value, m_nLow, m_nHigh));
  while (static_cast<int>(m_values.size()) > m_nCapacity) m_values.erase(m_values.begin());
  if (m_hWnd) Invalidate();
}

void CHistogramStatic::ClearValues() {
  m_values.clear();
  if (m_hWnd) Invalidate();
}

void CHistogramStatic::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  dc.FillSolidRect(&r, RGB(0, 0, 0));
  int n = static_cast<int>(m_values.size());
  // Sized for a full history, so bars do not change width as values arrive. With more capacity
  // than pixels the width stays 1, and the oldest bars fall beyond the left edge.
  int w = std::max(1, r.Width() / m_nCapacity);
  for (int i = 0; i < n; ++i) {
    // Scaled in 64 bits to avoid overflow with large values. A height of 60 and a value of 25 in
    // 0..100 give 15 pixels.
    int h = static_cast<int>(static_cast<long long>(r.Height()) * (m_values[static_cast<size_t>(i)] - m_nLow) /
                             (m_nHigh - m_nLow));
    // Bars are packed against the right edge with the newest last: for 10 values 2 pixels wide,
    // the oldest starts 20 pixels from the right and the newest 2.
    int x = r.right - (n - i) * w;
    dc.FillSolidRect(x, r.bottom - h, w, h, m_crBar);
  }
  // The caption (the scale's top, such as the highest rate) over the bars,
  // at the top left, in the bars' colour.
  CString caption;
  GetWindowText(caption);
  if (!caption.IsEmpty()) {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    // The background is black, so a caption in a black bar colour would vanish; white is used
    // instead.
    dc.SetTextColor(m_crBar == RGB(0, 0, 0) ? RGB(255, 255, 255) : m_crBar);
    CRect text(r.left + 2, r.top + 1, r.right - 2, r.bottom);
    dc.DrawText(caption, &text, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
    if (old) ::SelectObject(dc.m_hDC, old);
  }
}
