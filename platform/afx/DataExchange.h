// Dialog data exchange and validation: CDataExchange and the DDX_/DDV_
// functions that move values between a dialog's controls and its members.
//
// Saving (m_bSaveAndValidate TRUE) reads the controls; a text that is not a
// number of the member's type (the member is left alone), or a value a DDV_
// check refuses (the member already holds it, as in the framework), shows
// the framework's prompt in a message box (MB_ICONEXCLAMATION), focuses the
// control and ends the exchange: UpdateData returns FALSE. Loading writes the members into the controls; a control's text
// is only replaced when it differs, so no needless EN_CHANGE is sent.
#pragma once

#include <exception>

#include "platform/afx/String.h"
#include "platform/afx/Wnd.h"

class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "framework exception"; }
  void Delete() {}
};

// Thrown by CDataExchange::Fail; UpdateData catches it.
class CUserException : public CException {
 public:
  const char* what() const noexcept override { return "data exchange failed"; }
};

// Thrown where a window class or another system resource cannot be made.
class CResourceException : public CException {
 public:
  const char* what() const noexcept override { return "resource failure"; }
};
[[noreturn]] inline void AfxThrowResourceException() { throw CResourceException(); }

class CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;

  // The control with this id (null when the dialog has none), remembered as
  // the one a failure focuses.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  [[noreturn]] void Fail();
};

// The framework's prompts.
#define AFX_IDP_PARSE_INT_TEXT "Please enter an integer."
#define AFX_IDP_PARSE_UINT_TEXT "Please enter a positive integer."
#define AFX_IDP_PARSE_REAL_TEXT "Please enter a number."
#define AFX_IDP_PARSE_BYTE_TEXT "Please enter an integer between 0 and 255."
#define AFX_IDP_PARSE_INT_RANGE_TEXT "Please enter an integer between %s and %s."
#define AFX_IDP_PARSE_REAL_RANGE_TEXT "Please enter a number between %s and %s."
#define AFX_IDP_PARSE_STRING_SIZE_TEXT "Please enter no more than %s characters."

void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, short& value);
void DDX_Text(CDataExchange* pDX, int id, long long& value);
void DDX_Text(CDataExchange* pDX, int id, unsigned long long& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, LPSTR value, int maxLen);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBString(CDataExchange* pDX, int id, CString& value);
void DDX_LBStringExact(CDataExchange* pDX, int id, CString& value);
void DDX_Slider(CDataExchange* pDX, int id, int& value);
void DDX_IPAddress(CDataExchange* pDX, int id, DWORD& value);

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxLongLong(CDataExchange* pDX, long long value, long long minVal, long long maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);

// The framework's number parsing, usable on its own: leading and trailing
// blanks are allowed, an optional sign (not for unsigned), decimal digits
// only; a text that overflows the type is refused.
bool AfxParseInt(LPCSTR text, long long minVal, long long maxVal, long long* out);
bool AfxParseUInt(LPCSTR text, unsigned long long maxVal, unsigned long long* out);
bool AfxParseReal(LPCSTR text, double* out);
