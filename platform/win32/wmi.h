// WMI event subscriptions through the WMI locator and services objects, the
// least the station utility's watch of the adapter's media events needs.
//
// What the stand-in guarantees:
// - CoCreateInstance(CLSID_WbemLocator, ..., IID_IWbemLocator) gives a
//   locator while the machine has WMI; ConnectServer knows only the
//   namespace "ROOT\WMI" (without case; others give WBEM_E_INVALID_NAMESPACE)
//   and takes default credentials (null user, password and authority).
// - ExecNotificationQueryAsync takes "WQL" and "SELECT * FROM <class>"
//   (else WBEM_E_INVALID_QUERY) and holds a reference to the sink until
//   CancelAsyncCall(sink), after which the sink is not called again.
// - Each event of a subscribed class reaches the sink's Indicate on a thread
//   of the WMI service (never the caller's), with objects whose Get of
//   "__CLASS" gives the event's class as a VT_BSTR (WBEM_E_NOT_FOUND for an
//   object without one). The objects belong to the service: a sink that
//   keeps one AddRefs it.
// - Objects count their references; the last Release frees them.
#pragma once

#include "platform/win32/com.h"
#include "platform/win32/types.h"

#define WBEM_S_NO_ERROR ((HRESULT)0L)
#define WBEM_E_NOT_FOUND ((HRESULT)0x80041002L)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008L)
#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100EL)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017L)
#define WBEM_FLAG_SEND_STATUS 0x80
typedef LONG CIMTYPE;

struct IWbemContext;

struct IWbemClassObject : IUnknown {
  virtual HRESULT Get(const WCHAR* name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;

 protected:
  ~IWbemClassObject() = default;
};

struct IWbemObjectSink : IUnknown {
  virtual HRESULT Indicate(LONG objectCount, IWbemClassObject** objects) = 0;
  virtual HRESULT SetStatus(LONG flags, HRESULT result, BSTR param, IWbemClassObject* object) = 0;

 protected:
  ~IWbemObjectSink() = default;
};

struct IWbemServices : IUnknown {
  virtual HRESULT ExecNotificationQueryAsync(const BSTR language, const BSTR query, LONG flags, IWbemContext* context,
                                             IWbemObjectSink* sink) = 0;
  virtual HRESULT CancelAsyncCall(IWbemObjectSink* sink) = 0;

 protected:
  ~IWbemServices() = default;
};

struct IWbemLocator : IUnknown {
  virtual HRESULT ConnectServer(const BSTR nameSpace, const BSTR user, const BSTR password, const BSTR locale,
                                LONG securityFlags, const BSTR authority, IWbemContext* context,
                                IWbemServices** services) = 0;

 protected:
  ~IWbemLocator() = default;
};

extern const CLSID CLSID_WbemLocator;
extern const IID IID_IWbemLocator;
extern const IID IID_IWbemServices;
extern const IID IID_IWbemObjectSink;
extern const IID IID_IWbemClassObject;
