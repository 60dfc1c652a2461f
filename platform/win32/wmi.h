// WMI event subscriptions, the least the station utility's watch of the
// adapter's media events needs.
//
// What the stand-in guarantees:
// - Only the namespace "ROOT\WMI" exists (others give WBEM_E_INVALID_NAMESPACE);
//   queries must be "SELECT * FROM <class>" in WQL (else WBEM_E_INVALID_QUERY).
// - Each event of a subscribed class calls the sink on a thread of the WMI
//   service (never the caller's) with the event's "__CLASS".
// - After WmiCancelSubscription returns, the sink is not called again.
#pragma once

#include "platform/win32/types.h"

#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100EL)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017L)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008L)

// Called once per event object; `className` is its "__CLASS" property, null
// when the object has none.
typedef void (*WmiEventSink)(void* context, const char* className);

HRESULT WmiExecNotificationQueryAsync(const char* nameSpace, const char* language, const char* query,
                                      WmiEventSink sink, void* context, DWORD* cookie);
HRESULT WmiCancelAsyncCall(DWORD cookie);
