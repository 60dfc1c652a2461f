/*
 * Exercises the Win32 service-control calls against a simulated machine, checking return values,
 * last errors and the states that result. A systest::Machine is built first from a description,
 * then a manager handle is opened, and service handles are opened from that. The Win32 calls take
 * no machine argument, while (*m).Get<sim::Services>() reads the same services from behind the
 * API, so a test can confirm what a call really changed. Pending transitions depend on sim::Clock,
 * which the test moves by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Services.h"
#include "tests/platform/SysFixture.h"

namespace {

// Closes the service handle before the manager it was opened from, and skips null members, so an
// ASSERT that returns early still cleans up. Declare it after the Machine: locals are destroyed in
// reverse order, so the handles close while the machine still exists.
struct Handles {
  SC_HANDLE scm = nullptr;
  SC_HANDLE svc = nullptr;
  ~Handles() {
    if (svc) CloseServiceHandle(svc);
    if (scm) CloseServiceHandle(scm);
  }
};

// A failed query is recorded but does not stop the test. Because st starts zeroed, a failure that
// writes nothing returns 0, which is no SERVICE_ state, since those start at 1.
DWORD StateOf(SC_HANDLE svc) {
  SERVICE_STATUS st{};
  EXPECT_TRUE(QueryServiceStatus(svc, &st));
  return st.dwCurrentState;
}

TEST(Services, StopStartAndStartTypeWithTheirErrors) {
  systest::Machine m;  // Vista: Wlansvc runs, automatic start
  Handles h;
  h.scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(h.scm, nullptr);
  // The lower-case name must find the service that is looked up as "Wlansvc" below, so this also
  // covers case-insensitive names.
  h.svc = OpenServiceA(h.scm, "wlansvc", SERVICE_ALL_ACCESS);
  ASSERT_NE(h.svc, nullptr);
  EXPECT_EQ(StateOf(h.svc), SERVICE_RUNNING);

  // The rows are one sequence on one service: each starts from the state the row before left, so
  // they cannot be reordered freely.
  struct Step {
    const char* what;
    BOOL (*op)(SC_HANDLE);
    bool ok;
    DWORD error;
    // Expected after the call whether it succeeded or not; a refused call must leave the state
    // alone.
    DWORD state;
  } steps[] = {
      {"stop", [](SC_HANDLE s) { SERVICE_STATUS st; return ControlService(s, SERVICE_CONTROL_STOP, &st); }, true, 0,
       SERVICE_STOPPED},
      {"stop again", [](SC_HANDLE s) { SERVICE_STATUS st; return ControlService(s, SERVICE_CONTROL_STOP, &st); },
       false, ERROR_SERVICE_NOT_ACTIVE, SERVICE_STOPPED},
      {"demand start", [](SC_HANDLE s) {
         // SERVICE_NO_CHANGE and the null strings keep the other settings, so just the start type
         // changes and the service stays stopped.
         return ChangeServiceConfigA(s, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr);
       }, true, 0, SERVICE_STOPPED},
      {"start", [](SC_HANDLE s) { return StartServiceA(s, 0, nullptr); }, true, 0, SERVICE_RUNNING},
      {"start again", [](SC_HANDLE s) { return StartServiceA(s, 0, nullptr); }, false, ERROR_SERVICE_ALREADY_RUNNING,
       SERVICE_RUNNING},
      {"unknown control", [](SC_HANDLE s) { SERVICE_STATUS st; return ControlService(s, 77, &st); }, false,
       ERROR_INVALID_SERVICE_CONTROL, SERVICE_RUNNING},
  };
  for (const auto& s : steps) {
    // Cleared so that an error left by an earlier row cannot satisfy this row's check.
    SetLastError(0);
    EXPECT_EQ(s.op(h.svc) != 0, s.ok) << s.what;
    if (!s.ok) {
      EXPECT_EQ(GetLastError(), s.error) << s.what;
    }
    // Queried after GetLastError has been read, because this is another API call and could replace
    // the error.
    EXPECT_EQ(StateOf(h.svc), s.state) << s.what;
  }
  EXPECT_EQ((*m).Get<sim::Services>().Get("Wlansvc")->startType, SERVICE_DEMAND_START);

  // Every call was logged, in order.
  std::vector<std::string> ops;
  // StateOf adds a query per row, so queries are filtered out. A nonzero result is marked "!": two
  // opens and six steps give eight entries.
  for (const auto& c : (*m).Get<sim::Services>().Log())
    if (c.op != "QueryServiceStatus") ops.push_back(c.op + (c.result ? "!" : ""));
  EXPECT_EQ(ops, (std::vector<std::string>{"OpenSCManager", "OpenService", "ControlService", "ControlService!",
                                           "ChangeServiceConfig", "StartService", "StartService!",
                                           "ControlService!"}));
}

TEST(Services, PendingTransitionsFollowTheClock) {
  systest::Machine m("[service]\nname=WZCSVC\nstate=running\nstart=auto\npending=500\n");
  auto& clock = (*m).Get<sim::Clock>();
  Handles h;
  h.scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  h.svc = OpenServiceA(h.scm, "WZCSVC", SERVICE_ALL_ACCESS);
  ASSERT_NE(h.svc, nullptr);
  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(h.svc, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(st.dwCurrentState, SERVICE_STOP_PENDING);
  EXPECT_FALSE(ControlService(h.svc, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  // Brackets the 500 ms limit: still pending at 499, stopped at exactly 500.
  clock.AdvanceTo(clock.NowMs() + 499);
  EXPECT_EQ(StateOf(h.svc), SERVICE_STOP_PENDING);
  clock.AdvanceTo(clock.NowMs() + 1);
  EXPECT_EQ(StateOf(h.svc), SERVICE_STOPPED);
  ASSERT_TRUE(StartServiceA(h.svc, 0, nullptr));
  EXPECT_EQ(StateOf(h.svc), SERVICE_START_PENDING);
  // The start gets its own full 500 ms, counted from StartServiceA.
  clock.AdvanceTo(clock.NowMs() + 500);
  EXPECT_TRUE((*m).Get<sim::Services>().IsRunning("wzcsvc"));
}

TEST(Services, StandardUserMayOnlyLook) {
  systest::Machine m("[user]\nname=Bob\nadmin=0\n");
  // Declared after m, so the previous process is restored before the machine's destructor clears
  // the current one.
  systest::RunAs bob("Bob", false);
  EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  Handles h;
  h.scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(h.scm, nullptr);
  EXPECT_EQ(OpenServiceA(h.scm, "Wlansvc", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  h.svc = OpenServiceA(h.scm, "Wlansvc", SERVICE_QUERY_STATUS);
  ASSERT_NE(h.svc, nullptr);
  EXPECT_EQ(StateOf(h.svc), SERVICE_RUNNING);
  SERVICE_STATUS st{};
  // Rights are also checked on use: this handle is valid but was opened for status queries alone.
  EXPECT_FALSE(ControlService(h.svc, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE((*m).Get<sim::Services>().IsRunning("Wlansvc"));
}

TEST(Services, UnknownRefusedCreatedAndDeleted) {
  systest::Machine m("[service]\nname=odClientService\nstate=running\nstoppable=0\n");
  Handles h;
  h.scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  EXPECT_EQ(OpenServiceA(h.scm, "NoSuch", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(OpenSCManagerA("\\\\OTHER", nullptr, SC_MANAGER_CONNECT), nullptr);

  SC_HANDLE od = OpenServiceA(h.scm, "odClientService", SERVICE_ALL_ACCESS);
  SERVICE_STATUS st{};
  // The service is running but not stoppable. As st was zeroed, SERVICE_RUNNING afterwards shows
  // that the refused call still filled in the status.
  EXPECT_FALSE(ControlService(od, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  EXPECT_EQ(st.dwCurrentState, SERVICE_RUNNING);
  CloseServiceHandle(od);

  SC_HANDLE created = CreateServiceA(h.scm, "KvTestDriver", "Test driver", SERVICE_ALL_ACCESS,
                                     SERVICE_KERNEL_DRIVER, SERVICE_DISABLED, SERVICE_ERROR_NORMAL,
                                     "system32\\drivers\\kvtest.sys", nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(created, nullptr);
  // Differs from the existing name in case alone, which still counts as a duplicate.
  EXPECT_EQ(CreateServiceA(h.scm, "kvtestdriver", nullptr, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                           SERVICE_DEMAND_START, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);
  EXPECT_FALSE(StartServiceA(created, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_DISABLED);
  // Deletion only marks the service while a handle is open: it can still be looked up, a second
  // delete is refused, and the entry goes when the handle closes.
  ASSERT_TRUE(DeleteService(created));
  EXPECT_FALSE(DeleteService(created));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
  EXPECT_TRUE((*m).Get<sim::Services>().Get("KvTestDriver").has_value());
  CloseServiceHandle(created);
  EXPECT_FALSE((*m).Get<sim::Services>().Get("KvTestDriver").has_value());
  EXPECT_FALSE(CloseServiceHandle(created));
}

}  // namespace
