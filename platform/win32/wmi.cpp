/*
 * Checks an event query's namespace, language and text, then passes the class name to the
 * simulated WMI service, where a cookie identifies the subscription to cancel.
 */
#include "platform/win32/wmi.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/sim/Wmi.h"

HRESULT WmiExecNotificationQueryAsync(const char* nameSpace, const char* language, const char* query,
                                      WmiEventSink sink, void* context, DWORD* cookie) {
  if (!nameSpace || !language || !query || !sink) return WBEM_E_INVALID_PARAMETER;
  std::string ns = nameSpace;
  // Upper-casing lets "root\wmi" match; the unsigned char cast keeps toupper defined for negative
  // chars.
  for (char& c : ns) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ns != "ROOT\\WMI") return WBEM_E_INVALID_NAMESPACE;
  const std::string q = query;
  const std::string prefix = "SELECT * FROM ";
  // The prefix match is exact, case and spaces included; a query of just these 14 characters names
  // no class and is refused.
  if (std::strcmp(language, "WQL") != 0 || q.compare(0, prefix.size(), prefix) != 0 || q.size() == prefix.size())
    return WBEM_E_INVALID_QUERY;
  return sim::TheMachine().Get<sim::Wmi>().Subscribe(q.substr(prefix.size()), sink, context, cookie);
}

HRESULT WmiCancelAsyncCall(DWORD cookie) { return sim::TheMachine().Get<sim::Wmi>().Cancel(cookie); }
