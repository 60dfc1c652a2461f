// Stand-ins of the UI kits the station utility's dialogs use: bitmap and
// shaded buttons, themed buttons, gradient progress bars, the virtual list
// that asks its owner for each cell, the multi-column combo box, menus with
// icons and a histogram static. Each keeps the state its users set and read
// and draws a plain picture of it (recorded like any painting).
#pragma once

#include <string>
#include <vector>

#include "platform/afx/CommonControls.h"
#include "platform/afx/Controls.h"
#include "platform/afx/Gdi.h"

// ---- CButtonST: a button with icons, colours, an optional check-box role
// and an optional menu.
class CButtonST : public CButton {
  DECLARE_DYNAMIC(CButtonST)
 public:
  enum { BTNST_COLOR_BK_IN = 0, BTNST_COLOR_FG_IN, BTNST_COLOR_BK_OUT, BTNST_COLOR_FG_OUT, BTNST_COLOR_BK_FOCUS,
         BTNST_COLOR_FG_FOCUS, BTNST_MAX_COLORS };
  enum { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT, ST_ALIGN_HORIZ_RIGHT };

  // Icons by resource id (in: checked for a check box, hovered for other
  // buttons; out: otherwise). 0 keeps none.
  DWORD SetIcon(UINT iconIn, UINT iconOut = 0);
  DWORD SetIcon(HICON iconIn, HICON iconOut = nullptr);
  // Bitmaps by resource id, chosen as the icons are, each drawn without the
  // pixels of its transparent colour; an icon, when set, is shown instead.
  DWORD SetBitmaps(UINT bitmapIn, COLORREF transparentIn, UINT bitmapOut = 0, COLORREF transparentOut = 0);
  DWORD SetColor(BYTE index, COLORREF color, BOOL repaint = TRUE);
  COLORREF GetColor(BYTE index) const { return index < BTNST_MAX_COLORS ? m_crColors[index] : CLR_INVALID; }
  DWORD SetDefaultColors(BOOL repaint = TRUE);
  DWORD SetFlat(BOOL flat = TRUE, BOOL repaint = TRUE);
  DWORD SetAlign(BYTE align, BOOL repaint = TRUE);
  DWORD DrawTransparent(BOOL repaint = FALSE);
  DWORD DrawBorder(BOOL enable = TRUE, BOOL repaint = TRUE);
  void SetTooltipText(LPCSTR text) { m_strTooltip = text; }
  // A check-box role: a click toggles the check, which the icons show.
  void SetCheck(int check, BOOL repaint = TRUE);
  int GetCheck() const { return m_nCheck; }
  // A menu button: a click sends `callbackMessage` (wParam: the menu) to the
  // callback window, then pops the first submenu of menu resource `menuId`
  // up under the button; the choice goes to `parent` as WM_COMMAND.
  DWORD SetMenu(UINT menuId, HWND parent, BOOL repaint = TRUE);
  DWORD SetMenuCallback(HWND wnd, UINT message, LPARAM lParam = 0);
  // Hover, as the mouse moving in and out would set it.
  void SetHover(BOOL hover);
  BOOL IsHover() const { return m_bMouseOnButton; }

  COLORREF m_crColors[BTNST_MAX_COLORS] = {};
  UINT m_nIconIn = 0, m_nIconOut = 0;
  UINT m_nBitmapIn = 0, m_nBitmapOut = 0;
  COLORREF m_crTransparentIn = 0, m_crTransparentOut = 0;
  BOOL m_bIsFlat = TRUE;
  BYTE m_byAlign = ST_ALIGN_HORIZ;
  BOOL m_bDrawTransparent = FALSE;
  BOOL m_bDrawBorder = TRUE;
  BOOL m_bIsCheckBox = FALSE;
  int m_nCheck = 0;
  BOOL m_bMouseOnButton = FALSE;
  UINT m_nMenu = 0;
  HWND m_hParentWndMenu = nullptr;
  HWND m_hCallbackWnd = nullptr;
  UINT m_nCallbackMsg = 0;
  LPARAM m_lCallbackParam = 0;
  CString m_strTooltip;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  void PreSubclassWindow() override;
  virtual void DrawBackground(CDC* dc, const CRect& r);
  // A button whose face is its own drawing (a shade) shows its edge even
  // when flat, so that it reads as a button and not as a label.
  virtual bool HasFace() const { return false; }
  // Drawn sunk while not pressed: the selected button of a strip.
  virtual bool DrawnSunk() const { return false; }
  BOOL OnClicked();
  // Keeps the check where views of the window read it.
  void PublishCheck();
  // The icon (true) or bitmap the button shows now, by resource id; 0 when
  // it has none or its resource does not load.
  UINT ShownImage(bool* icon) const;
  // Keeps a push button's shown image where views of the window read it.
  void PublishImage();
  DECLARE_MESSAGE_MAP()
};

// ---- CShadeButtonST: a CButtonST with a shaded background; the tab strips
// use its selected mark and position index.
class CShadeButtonST : public CButtonST {
  DECLARE_DYNAMIC(CShadeButtonST)
 public:
  enum { SHS_NOISE = 0, SHS_DIAGSHADE, SHS_HSHADE, SHS_VSHADE, SHS_HBUMP, SHS_VBUMP, SHS_SOFTBUMP, SHS_HARDBUMP,
         SHS_METAL };
  void SetShade(UINT shadeId = 0, BYTE granularity = 8, BYTE highlight = 10, BYTE coloring = 0,
                COLORREF color = 0);
  void SetSelected(int selected, BOOL repaint = TRUE);
  int GetSelected() const { return m_nSelected; }
  void SetIndex(int index) { m_nIndex = index; }
  int GetIndex() const { return m_nIndex; }
  void CancelHover() { SetHover(FALSE); }

  UINT m_nShadeId = 0;
  BYTE m_byGranularity = 8;
  BYTE m_byHighlight = 10;
  BYTE m_byColoring = 0;
  COLORREF m_crShadeColor = 0;
  int m_nSelected = 0;  // 1 while the button draws its selected shade
  int m_nIndex = 0;     // position among the strip's buttons

 protected:
  void DrawBackground(CDC* dc, const CRect& r) override;
  bool HasFace() const override { return true; }
  bool DrawnSunk() const override { return m_nSelected != 0; }
};

// ---- CXPStyleButton (with CThemeHelper): a themed push button.
class CThemeHelper {
 public:
  // Themes are never active here: buttons draw the classic way.
  BOOL IsAppThemed() const { return FALSE; }
  BOOL IsThemeLibAvailable() const { return FALSE; }
};

class CXPStyleButton : public CButton {
  DECLARE_DYNAMIC(CXPStyleButton)
 public:
  void SetThemeHelper(CThemeHelper* helper) { m_pThemeHelper = helper; }
  CThemeHelper* m_pThemeHelper = nullptr;
};

// ---- CProgressCtrlX: a progress bar with a gradient and a text.
class CProgressCtrlX : public CProgressCtrl {
  DECLARE_DYNAMIC(CProgressCtrlX)
 public:
  void SetGradientColors(COLORREF start, COLORREF end);
  // A gradient that passes through `middle` half way along the bar.
  void SetGradientColors(COLORREF start, COLORREF middle, COLORREF end);
  void GetGradientColors(COLORREF& start, COLORREF& end) const {
    start = m_crStart;
    end = m_crEnd;
  }
  void SetTextColor(COLORREF fg, COLORREF bg = CLR_NONE);
  void SetBkColor(COLORREF bk);
  void SetShowPercent(BOOL show = TRUE);
  void SetText(LPCSTR text);
  CString GetText() const { return m_strText; }
  // The text as shown: the set text, or the percentage when asked for.
  CString GetShownText() const;

  COLORREF m_crStart = RGB(0, 0, 255), m_crEnd = RGB(0, 255, 0);
  COLORREF m_crMiddle = CLR_NONE;  // CLR_NONE: a gradient of two colours
  COLORREF m_crText = RGB(0, 0, 0), m_crTextBk = CLR_NONE, m_crBk = CLR_DEFAULT;
  BOOL m_bShowPercent = FALSE;
  CString m_strText;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// ---- CQuickList: an owner-data report list that asks its parent for every
// cell with WM_QUICKLIST_GETLISTITEMDATA (wParam: the answer record, lParam:
// the list). The parent fills the text, the two style bytes and the image.
#define WM_QUICKLIST_GETLISTITEMDATA (WM_USER + 1979)

class CQuickList : public CListCtrl {
  DECLARE_DYNAMIC(CQuickList)
 public:
  struct CListItemData {
    int m_item = 0;
    int m_subitem = 0;
    CString m_text;
    struct {
      BYTE m_bold = 0;
      BYTE m_italic = 0;
    } m_textStyle;
    struct {
      int m_imageID = -1;
      CImageList* m_imageList = nullptr;
      BYTE m_noSelection = 0;
    } m_image;
    struct {
      COLORREF m_textColor = CLR_DEFAULT;
      COLORREF m_backColor = CLR_DEFAULT;
    } m_colors;
    // A cell drawn as a bar (m_maxvalue above 0): its value, edge style and
    // fill colour.
    struct {
      int m_maxvalue = 0;
      int m_value = 0;
      int m_edge = 0;
      COLORREF m_fillColor = CLR_DEFAULT;
    } m_progressBar;
    CQuickList* m_list = nullptr;
  };
  // Asks the parent for one cell (as painting does for each cell shown).
  CListItemData AskCell(int item, int subitem);

 protected:
  void OnGetDispInfo(NMHDR* hdr, LRESULT* result);
  // The kit draws every cell itself through the list's custom draw: its
  // image (from the cell's image list, in any column), its bar or its
  // text, in the cell's colours.
  void OnCustomDraw(NMHDR* hdr, LRESULT* result);
  void DrawCell(HDC dc, const RECT& cell, int item, int subitem, bool selected);
  DECLARE_MESSAGE_MAP()
};

// ---- CComboBoxSuper: a drop list with several text columns and images.
class CComboBoxSuper : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxSuper)
 public:
  void SetColumnCount(int count);
  int GetColumnCount() const { return static_cast<int>(m_widths.size()); }
  void SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  // Column 0 is the item's own text.
  BOOL SetItemText(int item, int column, LPCSTR text);
  CString GetItemText(int item, int column) const;
  void SetImageList(CImageList* list) { m_pImageList = list; }
  BOOL SetItemImage(int item, int image);
  int GetItemImage(int item) const;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

  std::vector<int> m_widths;
  CImageList* m_pImageList = nullptr;

 private:
  struct Row {
    std::vector<std::string> columns;
    int image = -1;
  };
  mutable std::vector<Row> rows_;
  void Sync() const;
};

// ---- A menu with 16 by 16 icons from a bitmap strip, drawn by its owner.
// A menu loaded with LoadMenu has every command of its popups owner-drawn:
// the owner window's WM_MEASUREITEM and WM_DRAWITEM reach MeasureItem and
// DrawItem, which draw the command's image (when it has one) in a column
// of its own, then its caption; grey while the command is disabled, in the
// highlight colours while it is selected. Captions are the kit's own:
// SetItemText changes them and leaves the command owner-drawn.
class CIconMenu : public CMenu {
 public:
  CIconMenu() = default;
  ~CIconMenu() override;
  BOOL LoadMenu(UINT id);
  // The strip's images in order; the transparent colour is kept as given.
  BOOL SetImages(UINT bitmapId, int imageWidth = 16, COLORREF transparent = RGB(255, 0, 255));
  // The image (index into the strip) shown beside a command; -1 for none.
  void SetItemImage(UINT commandId, int image);
  int GetItemImage(UINT commandId) const;
  // Replaces the caption of a command (the language table's text).
  BOOL SetItemText(UINT commandId, LPCSTR text);
  CString GetItemText(UINT commandId) const;
  CImageList m_images;
  COLORREF m_crTransparent = RGB(255, 0, 255);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

  static constexpr int kImageColumn = 24;

 private:
  struct Item {
    UINT id = 0;
    std::string text;
    bool ownerDrawn = false;
  };
  Item* FindItem(UINT id);
  const Item* FindItem(UINT id) const;
  void MakeOwnerDrawn(HMENU popup);
  std::vector<std::pair<UINT, int>> images_;
  std::vector<Item> items_;
};

// ---- CHistogramStatic: a static that shows the latest values as bars.
class CHistogramStatic : public CStatic {
  DECLARE_DYNAMIC(CHistogramStatic)
 public:
  void SetRange(int low, int high);
  void SetCapacity(int count);
  void AddValue(int value);
  void ClearValues();
  const std::vector<int>& Values() const { return m_values; }
  void SetBarColor(COLORREF c) { m_crBar = c; }

  int m_nLow = 0, m_nHigh = 100;
  int m_nCapacity = 60;
  std::vector<int> m_values;
  COLORREF m_crBar = RGB(0, 128, 0);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
