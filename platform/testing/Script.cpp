/*
 * Plays a script against one Host: a line is split into words, its first word picks a branch of a
 * long chain, and that branch turns the rest into calls on the host. Branches that click, type,
 * scroll or press keys find the window by title, act, then run the machine until idle, so that the
 * following line meets settled windows. Programs launched by start are remembered by name for stop
 * and waitexit. Words the chain does not know are offered to the machine commands last. A failed
 * check or a std::exception ends the run through one helper, which reports the line number and
 * gives 1.
 */
#include "platform/testing/Script.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <strings.h>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/ScriptMachine.h"

namespace kvtest {

namespace {

// Reads the next word or quoted text; false at the end of the line.
bool NextToken(std::istringstream& in, std::string* token) {
  in >> std::ws;
  // Only blanks were left. The token is not touched in this case, so a caller can preset a default
  // and ignore the result.
  if (in.eof()) return false;
  // A quote counts only at the start of a word; inside one, as in ab"c, it is an ordinary
  // character.
  if (in.peek() == '"') {
    in.get();
    // The quotes are dropped and there is no escape for a quote inside. A text without its closing
    // quote runs to the end of the line, and "" gives an empty token that still counts as read.
    std::getline(in, *token, '"');
    return true;
  }
  return static_cast<bool>(in >> *token);
}

// Takes what the words before it left over, unsplit: inner spacing, quotes and trailing blanks
// stay as typed. Empty when nothing is left.
std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

// Base 0 lets the prefix choose the base: 0x219 is 537, 010 is 8, 10 is 10. The whole text must be
// used up, so "12x" fails. A number too large for long long is clamped to its limit and still
// accepted, which leaves range checks to the callers.
bool ParseNumber(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 0);
  return end && *end == '\0';
}

// Turns a button's name, in any case, or its number into the id; "YES" and "yes" both give IDYES.
// 0 means the word was not understood, so a typed 0 is refused as well.
int AnswerId(const std::string& word) {
  static const std::map<std::string, int> names{{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                {"no", IDNO}};
  std::string lower = word;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  auto it = names.find(lower);
  if (it != names.end()) return it->second;
  long long n;
  return ParseNumber(word, &n) ? static_cast<int>(n) : 0;
}

// A year of machine time: anything longer is a slip of the keyboard.
constexpr long long kLongestWaitMs = 365LL * 24 * 3600 * 1000;

// Joins the topic names with ", " for the messages that reject an unknown topic.
std::string TopicList(Host& host) {
  std::string list;
  for (const std::string& t : host.Topics()) list += (list.empty() ? "" : ", ") + t;
  return list;
}

// Works like AnswerId: a known name in any case, else a number such as 0x70, and 0 for a word that
// is neither.
UINT KeyCode(const std::string& word) {
  if (strcasecmp(word.c_str(), "enter") == 0) return VK_RETURN;
  if (strcasecmp(word.c_str(), "escape") == 0) return VK_ESCAPE;
  if (strcasecmp(word.c_str(), "tab") == 0) return VK_TAB;
  if (strcasecmp(word.c_str(), "space") == 0) return VK_SPACE;
  if (strcasecmp(word.c_str(), "f1") == 0) return VK_F1;
  long long n;
  return ParseNumber(word, &n) ? static_cast<UINT>(n) : 0;
}

}  // namespace

// With one stream for both, a failure message lands right behind the output of the lines that ran
// before it.
int RunScript(Host& host, std::istream& script, std::ostream& out) { return RunScript(host, script, out, out); }

int RunScript(Host& host, std::istream& script, std::ostream& out, std::ostream& err) {
  // Keyed by the program word exactly as the start line spelled it. Copies that have ended stay in
  // the list; stop and waitexit filter them out.
  std::map<std::string, std::vector<ProcessRef>> started;
  std::string line;
  int number = 0;
  // Flushing first keeps the printed output ahead of the message when both streams end at the same
  // terminal. The result 1 lets a branch write "return fail(...)".
  auto fail = [&](const std::string& why) {
    out.flush();
    err << "script line " << number << ": " << why << "\n";
    return 1;
  };
  // The word active is reserved: quoted or not, it means the foreground window and is not looked
  // up as a title. False when there is no such window, with *hwnd null.
  auto windowOf = [&](const std::string& title, HWND* hwnd) {
    *hwnd = title == "active" ? GetForegroundWindow() : host.FindWindow(title);
    return *hwnd != nullptr;
  };
  while (std::getline(script, line)) {
    // Blank lines and comments count too, so the number in a message matches the one an editor
    // shows.
    ++number;
    // An editor's UTF-8 byte-order mark before the first line.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::istringstream in(line);
    std::string command;
    // Skips blank lines and comments. An empty quoted command passes this test, since command[0]
    // of an empty string is the zero character, and ends as an unknown command.
    if (!NextToken(in, &command) || command[0] == '#') continue;
    try {
      if (command == "start") {
        std::string program;
        if (!NextToken(in, &program)) return fail("start needs a program name");
        // The arguments go to the program as typed, quotes included. A second start of the same
        // name adds another copy to the list.
        started[program].push_back(host.Start(program, RestOfLine(in)));
        host.RunUntilIdle();
      } else if (command == "wait") {
        std::string ms;
        long long n;
        // The order matters: n has a value only once ParseNumber has been called, so the sign is
        // tested last.
        if (!NextToken(in, &ms) || !ParseNumber(ms, &n) || n < 0) return fail("wait needs a number of milliseconds");
        // The limit is 31,536,000,000 ms. A number clamped by ParseNumber is far above it and is
        // refused here too.
        if (n > kLongestWaitMs) return fail("wait " + ms + " is longer than a year of machine time");
        host.RunFor(static_cast<uint64_t>(n));
      } else if (command == "idle") {
        host.RunUntilIdle();
      } else if (command == "show") {
        std::string topic;
        if (!NextToken(in, &topic)) return fail("show needs a topic");
        std::string text = host.Describe(topic);
        // An empty description is taken as an unknown topic, so a topic with nothing to report
        // must still return some text.
        if (text.empty()) return fail("no topic \"" + topic + "\"; the topics are: " + TopicList(host));
        out << "--- " << topic << " at " << host.Now() << " ms\n" << text;
      } else if (command == "png") {
        std::string title, path;
        if (!NextToken(in, &title) || !NextToken(in, &path))
          return fail("png needs a window title (or active, or screen) and a file");
        bool ok;
        if (title == "screen") {
          ok = host.SaveScreenPng(path);
        } else {
          // The active window is handled apart from windowOf here only to give a clearer message
          // than a missing title would.
          HWND w = nullptr;
          if (title == "active") {
            w = GetForegroundWindow();
            if (!w) return fail("no window is active");
          } else if (!windowOf(title, &w)) {
            return fail("no window \"" + title + "\"");
          }
          ok = host.SaveWindowPng(w, path);
        }
        if (!ok) return fail("cannot write the picture " + path);
        // Quotes mark a real title in the output; the reserved words screen and active are printed
        // bare.
        bool named = title != "screen" && title != "active";
        out << "--- png " << (named ? "\"" + title + "\"" : title) << " at " << host.Now() << " ms: " << path
            << "\n";
      } else if (command == "view") {
        std::string title;
        HWND w;
        if (!NextToken(in, &title)) return fail("view needs a window title (or active)");
        if (!windowOf(title, &w)) return fail("no window \"" + title + "\"");
        out << "--- view \"" << title << "\" at " << host.Now() << " ms\n" << host.TextView(w);
      } else if (command == "cut") {
        std::string title;
        HWND w;
        if (!NextToken(in, &title)) return fail("cut needs a window title (or active)");
        if (!windowOf(title, &w)) return fail("no window \"" + title + "\"");
        std::vector<std::string> cut = host.CutTexts(w);
        out << "--- cut \"" << title << "\" at " << host.Now() << " ms: " << cut.size() << "\n";
        // This line hides the script line of the outer loop, but only inside this small loop.
        for (const std::string& line : cut) out << "  " << line << "\n";
      } else if (command == "expect") {
        std::string topic, title, text;
        if (!NextToken(in, &topic)) return fail("expect needs a topic and a text");
        // The title comes before the text, so for: expect view "Main" "OK" the words are read as
        // topic view, title Main, text OK.
        if (topic == "view" && !NextToken(in, &title)) return fail("expect view needs a window title and a text");
        if (!NextToken(in, &text)) return fail("expect needs a topic and a text");
        HWND w = nullptr;
        if (topic == "view" && !windowOf(title, &w)) return fail("no window \"" + title + "\"");
        std::string view = topic == "view" ? host.TextView(w) : host.Describe(topic);
        // A window's text view may be empty without being an error; only a named topic must give
        // some text.
        if (topic != "view" && view.empty()) return fail("no topic \"" + topic + "\"; the topics are: " + TopicList(host));
        // The topic is reworded for the message below, so this has to stay after the last
        // comparison with "view".
        if (topic == "view") topic = "the view of \"" + title + "\"";
        // A plain, case-sensitive search for part of the text; an empty expected text is found in
        // any view.
        if (view.find(text) == std::string::npos)
          return fail("expected \"" + text + "\" in " + topic + ", which shows:\n" + view);
      } else if (command == "tray") {
        // The defaults survive when words are missing: a bare "tray" double-clicks icon 0. The
        // words go by position, so an index can be given only after the kind of click.
        std::string how = "dblclick", index = "0";
        NextToken(in, &how);
        NextToken(in, &index);
        long long i;
        if (!ParseNumber(index, &i) || i < 0) return fail("tray needs an icon index");
        if (!host.ClickTray(how, static_cast<size_t>(i))) return fail("no tray icon " + index + " to " + how);
        host.RunUntilIdle();
      } else if (command == "answer") {
        std::string word;
        // AnswerId gives 0 for an unknown word, which stops a misspelt button before the message
        // box is touched.
        if (!NextToken(in, &word) || AnswerId(word) == 0) return fail("answer needs a button");
        if (!host.AnswerMessageBox(AnswerId(word))) return fail("no message box is open");
        host.RunUntilIdle();
      } else if (command == "click" || command == "type") {
        std::string title, id, error;
        HWND w;
        if (!NextToken(in, &title) || !NextToken(in, &id))
          return fail(command + " needs a window title and a control id (or a path of ids)");
        if (!windowOf(title, &w)) return fail("no window \"" + title + "\"");
        HWND control = host.FindControl(w, id, &error);
        // FindControl explains a null result in error, for instance an id that fits several
        // controls.
        if (!control) return fail("window \"" + title + "\": " + error);
        // A user reaches only what the window shows and lets them use: the
        // host refuses the rest, saying why.
        bool ok = command == "click" ? host.Click(control) : host.Type(control, RestOfLine(in));
        if (!ok) return fail("window \"" + title + "\": control " + id + " went before the " + command);
        host.RunUntilIdle();
      } else if (command == "scroll") {
        // scroll "Title" ID down [N] | scroll "Title" ID drag POS | hdrag POS
        std::string title, id, how, count = "1", error;
        HWND w;
        long long n = 0;
        if (!NextToken(in, &title) || !NextToken(in, &id) || !NextToken(in, &how))
          return fail("scroll needs a window title, a control id and where to click");
        NextToken(in, &count);
        // The upper bound also keeps n within an int for the casts below.
        if (!ParseNumber(count, &n) || n < 0 || n > 100000) return fail("scroll needs a count or a position");
        if (!windowOf(title, &w)) return fail("no window \"" + title + "\"");
        HWND control = host.FindControl(w, id, &error);
        if (!control) return fail("window \"" + title + "\": " + error);
        // The same number has two meanings: a thumb position for the drags, a repeat count for the
        // other words. The last argument of DragScrollThumb picks the horizontal bar.
        const bool ok = how == "drag" || how == "hdrag"
                            ? host.DragScrollThumb(control, static_cast<int>(n), how == "hdrag")
                            : host.Scroll(control, how, static_cast<int>(n));
        if (!ok)
          return fail("window \"" + title + "\": control " + id + " shows no scroll bar for " + how +
                      " (up, down, pageup, pagedown, left, right, pageleft, pageright, drag, hdrag)");
        host.RunUntilIdle();
      } else if (command == "key") {
        std::string title, key;
        HWND w;
        if (!NextToken(in, &title) || !NextToken(in, &key) || KeyCode(key) == 0)
          return fail("key needs a window title and a key");
        if (!windowOf(title, &w)) return fail("no window \"" + title + "\"");
        // The window itself gets the key when its thread is not found or has no focused control.
        HWND target = w;
        DWORD pid = 0;
        // Keys go to the focused control of the window's thread.
        DWORD tid = GetWindowThreadProcessId(w, &pid);
        {
          auto& k = host.kernel();
          // The kernel lock covers only the reading of the thread's focus; it is released at the
          // end of this block, before host.Key is called.
          std::lock_guard<std::mutex> lk(k.mu);
          if (auto t = k.FindThreadLocked(tid); t && t->focus) target = t->focus;
        }
        host.Key(target, KeyCode(key));
        host.RunUntilIdle();
      } else if (command == "command") {
        std::string title, id;
        long long n;
        HWND w;
        // The id must be one number, so a path such as 0/1124, which click accepts, is refused
        // here.
        if (!NextToken(in, &title) || !NextToken(in, &id) || !ParseNumber(id, &n))
          return fail("command needs a window title and a command id");
        if (!windowOf(title, &w)) return fail("no window \"" + title + "\"");
        // A control's id goes to the dialog that holds the control, as its
        // notification would; any other id is the window's own (a menu's).
        std::string error;
        HWND control = host.FindControl(w, id, &error);
        // A null control normally means a menu id and is no error. Only an id that fits several
        // controls stops the line, and it is recognised by the word "ambiguous" in the error text,
        // so that wording must stay in step with FindControl.
        if (!control && error.find("ambiguous") != std::string::npos) return fail("window \"" + title + "\": " + error);
        host.Command(control ? GetParent(control) : w, static_cast<int>(n));
        host.RunUntilIdle();
      } else if (command == "power") {
        std::string what;
        // A missing word leaves what empty, which falls through to the failure below.
        NextToken(in, &what);
        WPARAM event;
        if (what == "suspend")
          event = PBT_APMSUSPEND;
        else if (what == "resume")
          event = PBT_APMRESUMEAUTOMATIC;
        else if (what == "query")
          event = PBT_APMQUERYSUSPEND;
        else
          return fail("power takes suspend, resume or query");
        host.Broadcast(WM_POWERBROADCAST, event, 0);
        host.RunUntilIdle();
      } else if (command == "broadcast") {
        // Both parameters are optional. "broadcast 0x219 7" sends message 537 with 7 and 0.
        std::string msg, wp = "0", lp = "0";
        long long m, w, l;
        if (!NextToken(in, &msg) || !ParseNumber(msg, &m)) return fail("broadcast needs a message number");
        NextToken(in, &wp);
        NextToken(in, &lp);
        if (!ParseNumber(wp, &w) || !ParseNumber(lp, &l)) return fail("broadcast takes numbers");
        host.Broadcast(static_cast<UINT>(m), static_cast<WPARAM>(w), static_cast<LPARAM>(l));
        host.RunUntilIdle();
      } else if (command == "stop" || command == "waitexit") {
        std::string program, ms;
        long long n = 60000;
        // The name must match a start line of this script, letter for letter; programs started in
        // another way are not known here.
        if (!NextToken(in, &program) || !started.count(program)) return fail("no started program named " + program);
        // Only waitexit reads a time; without one it keeps the 60000 ms above.
        if (command == "waitexit" && NextToken(in, &ms) && (!ParseNumber(ms, &n) || n < 0 || n > kLongestWaitMs))
          return fail("waitexit takes a number of milliseconds up to a year");
        // A program started twice (a second copy that hands over to the
        // first and ends) is acted on in the copy still running.
        std::vector<ProcessRef> running;
        for (const ProcessRef& p : started[program])
          if (!host.HasExited(p)) running.push_back(p);
        if (running.size() > 1) {
          std::string ids;
          for (const ProcessRef& p : running) ids += " " + std::to_string(p->id);
          return fail(std::to_string(running.size()) + " copies of " + program + " run (processes" + ids +
                      "); the script cannot tell which to " + command);
        }
        if (running.empty()) {
          // With no copy left, stop fails because it has nothing to act on, while waitexit has
          // already got what it waits for and goes on to the next line.
          if (command == "stop") return fail("no copy of " + program + " is running");
          out << "--- waitexit " << program << ": every copy has ended\n";
          continue;
        }
        const ProcessRef p = running.front();
        out << "--- " << command << " " << program << " (process " << p->id << ")\n";
        if (command == "stop") {
          host.Terminate(p);
          // Runs the machine on, for up to 60000 ms, so that the next line finds the process gone.
          host.WaitForExit(p, 60000);
        } else if (!host.WaitForExit(p, static_cast<uint64_t>(n))) {
          return fail(program + " (process " + std::to_string(p->id) + ") did not end within " + std::to_string(n) +
                      " ms");
        }
      } else if (IsMachineCommand(command)) {
        std::vector<std::string> words;
        for (std::string word; NextToken(in, &word);) words.push_back(word);
        const std::string why = RunMachineCommand(host, command, words);
        if (!why.empty()) return fail(why);
      } else {
        return fail("unknown command \"" + command + "\"");
      }
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }
  return 0;
}

int RunScriptFile(Host& host, const std::string& path, std::ostream& out) { return RunScriptFile(host, path, out, out); }

int RunScriptFile(Host& host, const std::string& path, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // Tested first because on Linux opening a folder for reading can succeed and then yield no
  // lines, which would pass as an empty script. With ec a missing path does not throw here; the
  // open below reports it.
  if (std::filesystem::is_directory(path, ec)) {
    err << "the script " << path << " is a folder, not a file\n";
    return 1;
  }
  std::ifstream in(path);
  if (!in) {
    err << "cannot read the script " << path << "\n";
    return 1;
  }
  return RunScript(host, in, out, err);
}

}  // namespace kvtest
