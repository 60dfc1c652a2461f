/*
 * Moves values between dialog controls and variables, with one DoDataExchange routine serving both
 * directions. UpdateData builds a CDataExchange whose flag selects saving from the controls or
 * loading into them. DDX functions look up a control, record it as the last one and copy the
 * value; DDV functions then check that value or set limits on the recorded control. A DDV call
 * must therefore directly follow the DDX call for its control. A refused value shows a prompt,
 * focuses the recorded control and throws CUserException, which UpdateData turns into FALSE.
 */
#include "platform/afx/DataExchange.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/afx/WinApp.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Treats null as empty text. The kept part is [b, e), so text made only of blanks ends with b == e
// and gives an empty string.
std::string Trimmed(LPCSTR text) {
  std::string s = text ? text : "";
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A missing control reads as empty text.
CString WindowText(HWND h) {
  if (!h) return CString();
  CString s;
  CWnd::FromHandle(h)->GetWindowText(s);
  return s;
}

// Replaces the control's text only when it differs, so that an unchanged
// value sends no EN_CHANGE.
void SetTextIfChanged(HWND h, LPCSTR text) {
  if (!h) return;
  if (WindowText(h) != text) ::SetWindowTextA(h, text);
}

// Never returns, because Fail throws. Callers rely on this and assign the parsed value right after
// the check without an else. The prompt comes first so that focus is set once the box has closed.
[[noreturn]] void Refuse(CDataExchange* pDX, LPCSTR prompt) {
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Serves the integer types through one body, with if constexpr selecting the signed or unsigned
// parser and format. The variable is assigned only after a successful parse, so refused input
// leaves it as it was.
template <class T>
void IntText(CDataExchange* pDX, int id, T& value, LPCSTR prompt) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (!h) return;
  CString s;
  if (pDX->m_bSaveAndValidate) {
    s = WindowText(h);
    if constexpr (std::is_signed_v<T>) {
      long long v = 0;
      // The limits come from T, so 40000 is refused for a short, whose maximum is 32767, but
      // accepted for an int.
      if (!AfxParseInt(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v)) Refuse(pDX, prompt);
      value = static_cast<T>(v);
    } else {
      unsigned long long v = 0;
      // For a BYTE the maximum is 255, so 300 is refused here instead of being cut to 44 by the
      // cast below.
      if (!AfxParseUInt(s, std::numeric_limits<T>::max(), &v)) Refuse(pDX, prompt);
      value = static_cast<T>(v);
    }
  } else {
    // Widening to a 64-bit type lets one format fit each size and makes a BYTE of 65 appear as
    // "65", not as the letter A.
    if constexpr (std::is_signed_v<T>)
      s.Format("%lld", static_cast<long long>(value));
    else
      s.Format("%llu", static_cast<unsigned long long>(value));
    SetTextIfChanged(h, s);
  }
}

// Turns both limits into text first, so one prompt format serves the numeric types. That format
// must accept two strings, the lower limit and then the upper one.
template <class T>
void RangeFail(CDataExchange* pDX, T minVal, T maxVal, LPCSTR promptFormat) {
  CString lo, hi, prompt;
  if constexpr (std::is_floating_point_v<T>) {
    lo.Format("%.*g", 15, static_cast<double>(minVal));
    hi.Format("%.*g", 15, static_cast<double>(maxVal));
  } else if constexpr (std::is_signed_v<T>) {
    lo.Format("%lld", static_cast<long long>(minVal));
    hi.Format("%lld", static_cast<long long>(maxVal));
  } else {
    lo.Format("%llu", static_cast<unsigned long long>(minVal));
    hi.Format("%llu", static_cast<unsigned long long>(maxVal));
  }
  prompt.Format(promptFormat, lo, hi);
  Refuse(pDX, prompt);
}

// Both limits are allowed values: with 1 and 10, 10 passes and 11 is refused. Nothing is checked
// while loading, so a variable outside the range can still be displayed.
template <class T>
void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, LPCSTR promptFormat) {
  if (!pDX->m_bSaveAndValidate) return;
  if (value < minVal || value > maxVal) RangeFail(pDX, minVal, maxVal, promptFormat);
}

}  // namespace

// Accepts surrounding blanks, one optional sign and decimal digits. Empty text, a sign alone or
// any other character returns false. On failure *out is untouched, and out may be null when only
// the check matters.
bool AfxParseInt(LPCSTR text, long long minVal, long long maxVal, long long* out) {
  std::string s = Trimmed(text);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  if (i >= s.size()) return false;
  // Collected without a sign because the lowest long long has a magnitude of 2^63, one more than
  // the largest positive long long.
  unsigned long long mag = 0;
  for (; i < s.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(s[i]))) return false;
    mag = mag * 10 + static_cast<unsigned>(s[i] - '0');
    if (mag > (1ULL << 63)) return false;
  }
  long long v;
  if (neg) {
    if (mag > (1ULL << 63)) return false;
    // 2^63 has no positive long long form to negate, so this one magnitude maps directly to the
    // minimum. Smaller ones, such as 42, are converted and then negated.
    v = mag == (1ULL << 63) ? std::numeric_limits<long long>::min() : -static_cast<long long>(mag);
  } else {
    if (mag > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    v = static_cast<long long>(mag);
  }
  if (v < minVal || v > maxVal) return false;
  if (out) *out = v;
  return true;
}

// Follows the same rules as AfxParseInt but permits only a plus sign; a minus fails the digit
// test, so even "-0" is refused.
bool AfxParseUInt(LPCSTR text, unsigned long long maxVal, unsigned long long* out) {
  std::string s = Trimmed(text);
  size_t i = 0;
  if (i < s.size() && s[i] == '+') ++i;
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  for (; i < s.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(s[i]))) return false;
    unsigned d = static_cast<unsigned>(s[i] - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With v at
    // 1844674407370955161, a next digit of 5 reaches exactly the 64-bit maximum and passes, while
    // 6 is refused.
    if (v > (std::numeric_limits<unsigned long long>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  if (v > maxVal) return false;
  if (out) *out = v;
  return true;
}

bool AfxParseReal(LPCSTR text, double* out) {
  std::string s = Trimmed(text);
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  double v = strtod(s.c_str(), &end);
  // The end test demands that the whole text was used: "12abc" stops at 'a' and fails. A value too
  // large for a double, such as "1e999", fails through ERANGE.
  if (!end || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  // Hexadecimal and "inf"/"nan" spellings are not numbers a user types here.
  for (char c : s)
    if (!(isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  if (out) *out = v;
  return true;
}

// ---------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

// Records the lookup even when the control is missing. A null handle then replaces the previous
// one, so a later check cannot act on the wrong control.
HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  m_hWndLastControl = h;
  m_idLastControl = id;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  // Must come after PrepareCtrl, which clears the flag. Fail uses it to select the text, and
  // DDV_MaxChars uses it to decide whether a length limit can be set.
  m_bEditLastControl = TRUE;
  return h;
}

// Throws in both directions, but moves the focus only when saving and only if the recorded window
// still exists.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl && IsWindow(m_hWndLastControl)) {
    ::SetFocus(m_hWndLastControl);
    // Selects the whole text so that the user's next typing replaces the refused entry.
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw CUserException();
}

// There is no rollback: variables saved before the refused one keep their new values when this
// returns FALSE. Exceptions other than CUserException pass through to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException&) {
    return FALSE;
  }
  return TRUE;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    value = WindowText(h);
  else
    SetTextIfChanged(h, value);
}

// maxLen is the full buffer size including the terminator. Longer text is cut without a prompt: a
// size of 8 keeps at most 7 characters.
void DDX_Text(CDataExchange* pDX, int id, LPSTR value, int maxLen) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (!h || !value || maxLen <= 0) return;
  if (pDX->m_bSaveAndValidate) {
    CString s = WindowText(h);
    int n = std::min(s.GetLength(), maxLen - 1);
    memcpy(value, s.GetString(), static_cast<size_t>(n));
    value[n] = 0;
  } else {
    SetTextIfChanged(h, CString(value, maxLen));
  }
}

void DDX_Text(CDataExchange* pDX, int id, int& value) { IntText(pDX, id, value, AFX_IDP_PARSE_INT_TEXT); }
void DDX_Text(CDataExchange* pDX, int id, UINT& value) { IntText(pDX, id, value, AFX_IDP_PARSE_UINT_TEXT); }
void DDX_Text(CDataExchange* pDX, int id, BYTE& value) { IntText(pDX, id, value, AFX_IDP_PARSE_BYTE_TEXT); }
void DDX_Text(CDataExchange* pDX, int id, short& value) { IntText(pDX, id, value, AFX_IDP_PARSE_INT_TEXT); }
void DDX_Text(CDataExchange* pDX, int id, long long& value) { IntText(pDX, id, value, AFX_IDP_PARSE_INT_TEXT); }
void DDX_Text(CDataExchange* pDX, int id, unsigned long long& value) {
  IntText(pDX, id, value, AFX_IDP_PARSE_UINT_TEXT);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
  HWND h = pDX->PrepareEditCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // Parsed into a local, so a refusal leaves value unchanged.
    double v = 0;
    if (!AfxParseReal(WindowText(h), &v)) Refuse(pDX, AFX_IDP_PARSE_REAL_TEXT);
    value = v;
  } else {
    CString s;
    // Fifteen significant digits hide binary rounding noise, so 0.1 shows as "0.1". Digits beyond
    // that are lost when the text is read back.
    s.Format("%.*g", 15, value);
    SetTextIfChanged(h, s);
  }
}

// Goes through the double overload. While loading, or with no control, d comes back unchanged and
// converts to the same float; a refusal throws before the assignment.
void DDX_Text(CDataExchange* pDX, int id, float& value) {
  double d = value;
  DDX_Text(pDX, id, d);
  value = static_cast<float>(d);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
  } else {
    // The valid states are 0 unchecked, 1 checked and 2 indeterminate. Any other value is shown as
    // unchecked, but the variable itself is not altered.
    int v = value >= 0 && value <= 2 ? value : 0;
    ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(v), 0);
  }
}

// id must name the first button of the group. The value is the zero-based position among its radio
// buttons, or -1 when none is checked; loading -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group runs from this button to the next control with WS_GROUP.
  int index = 0;
  HWND c = h;
  // The first button normally carries WS_GROUP itself, so the style is tested only after moving
  // on. Testing it up front would end the walk at once.
  do {
    // Only radio buttons advance the index. In a group of radio, label, radio, the second radio is
    // number 1, not 2.
    if (::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        // The test for -1 keeps the first checked button if more than one is checked.
        if (::SendMessageA(c, BM_GETCHECK, 0, 0) != 0 && value == -1) value = index;
      } else {
        ::SendMessageA(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      ++index;
    }
    c = ::GetWindow(c, GW_HWNDNEXT);
  } while (c && !(static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)) & WS_GROUP));
}

// Attaches the object to its control in whichever direction runs first. Later runs return at once,
// which avoids subclassing twice; they also leave the last recorded control as it was.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(id);
  if (h) control.SubclassWindow(h);
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading selects the first item that begins with value, so "Red" may pick "Reddish" if that comes
// first. Without a match the text goes into the edit part. Saving reads the displayed text, which
// need not be in the list.
void DDX_CBString(CDataExchange* pDX, int id, CString& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    value = WindowText(h);
  } else if (::SendMessageA(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
             CB_ERR) {
    SetTextIfChanged(h, value);
  }
}

void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    value = WindowText(h);
    return;
  }
  // Finds the whole string, ignoring case, and starts from the top because of the -1. Selection is
  // a separate step, as this message only searches.
  LRESULT i = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  if (i == CB_ERR)
    SetTextIfChanged(h, value);
  else
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {
// Returns empty text when the index is not valid.
CString ListBoxText(HWND h, int i) {
  LRESULT n = ::SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n == LB_ERR) return CString();
  CString s;
  ::SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.GetBuffer(static_cast<int>(n))));
  // The control wrote directly into the string's buffer, so the CString has to find its length
  // again from the terminator.
  s.ReleaseBuffer();
  return s;
}
}  // namespace

// Saving with nothing selected gives an empty string. Loading selects by prefix, and a failed
// search leaves the current selection alone.
void DDX_LBString(CDataExchange* pDX, int id, CString& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    int i = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
    value = i == LB_ERR ? CString() : ListBoxText(h, i);
  } else {
    ::SendMessageA(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  }
}

// Saving is the same as for DDX_LBString. Loading needs a full match and, unlike that function,
// clears the selection when there is none.
void DDX_LBStringExact(CDataExchange* pDX, int id, CString& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, id, value);
    return;
  }
  LRESULT i = ::SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  ::SendMessageA(h, LB_SETCURSEL, i == LB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i), 0);
}

void DDX_Slider(CDataExchange* pDX, int id, int& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageA(h, TBM_GETPOS, 0, 0));
  else
    ::SendMessageA(h, TBM_SETPOS, TRUE, value);
}

// The address is one DWORD with the first field in the highest byte, so the fields 1, 2, 3, 4
// become 0x01020304.
void DDX_IPAddress(CDataExchange* pDX, int id, DWORD& value) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    ::SendMessageA(h, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
  else
    ::SendMessageA(h, IPM_SETADDRESS, 0, static_cast<LPARAM>(value));
}

// Saving refuses text longer than maxChars, and exactly maxChars is accepted. Loading instead
// tells the recorded edit control to stop typing at that length, so the call has to come right
// after the DDX_Text it belongs to.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars) {
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > maxChars) {
      CString n, prompt;
      n.Format("%d", maxChars);
      prompt.Format(AFX_IDP_PARSE_STRING_SIZE_TEXT, n);
      Refuse(pDX, prompt);
    }
  } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
    ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
}
// Keeps its own unsigned type so that values above the int maximum compare and print correctly,
// not as negatives.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
}
void DDV_MinMaxLongLong(CDataExchange* pDX, long long value, long long minVal, long long maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
}
// Uses the prompt for real numbers, with the limits printed to at most 15 significant digits.
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_REAL_RANGE_TEXT);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_REAL_RANGE_TEXT);
}
// Saving checks the position, while loading gives the limits to the slider recorded by the
// preceding DDX call. Only the second range message asks for a redraw, so the control is not
// painted with half of the new range.
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  if (pDX->m_bSaveAndValidate) {
    MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE_TEXT);
  } else if (pDX->m_hWndLastControl) {
    ::SendMessageA(pDX->m_hWndLastControl, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(minVal));
    ::SendMessageA(pDX->m_hWndLastControl, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(maxVal));
  }
}
