// A small line-based script that drives a host as a user would; the
// programs' --script FILE option and the demos use it.
//
//   # a comment
//   start Corvina -s            start a program with its arguments
//   wait 2000                   move the machine clock 2000 ms on (a
//                               year at most)
//   idle                        let every thread settle (the clock stands)
//   show windows                print a view: windows, tray, boxes,
//                               launches or a topic a component added
//   view "Title"                print what a user sees of the window
//                               "Title" (or of the active one): its text
//                               view, platform/render/TextView.h
//   cut "Title"                 print each caption of the window that its
//                               picture shows cut (Host::CutTexts)
//   expect tray "Corvina"       fail unless the view contains the text
//   expect view "Title" "OK"    ... unless the window's text view does
//   png "Title" main.png        write a PNG picture of the window "Title",
//   png active main.png         ... of the active (foreground) window
//   png screen screen.png       ... or of the whole screen
//   tray dblclick [index]       click, dblclick or rclick a tray icon
//   answer yes                  answer the open message box (ok, cancel,
//                               yes, no, abort, retry, ignore or a number)
//   click "Title" 1001          click the button 1001 of the window "Title";
//                               the control may sit in a child dialog:
//                               a lone id is searched in the whole tree,
//                               "0/1124" is a path of ids (Host::FindControl);
//                               a control no user could reach (hidden,
//                               disabled, under a modal dialog) is refused
//   type "Title" 1002 some text type into the control 1002
//   scroll "Title" 1279 down 3  click the down arrow of the control's own
//                               scroll bar 3 times (up, down, pageup,
//                               pagedown, left, right, pageleft, pageright:
//                               an arrow or the track beside the thumb);
//                               "drag 40" / "hdrag 40" drag the vertical /
//                               horizontal thumb to 40; refused as click is
//   key "Title" enter           press enter, escape, tab or a key number
//   command "Title" 32771       send WM_COMMAND 32771 to the window (to the
//                               dialog holding the control, for a control's id)
//   power suspend               broadcast WM_POWERBROADCAST: suspend,
//                               resume (PBT_APMRESUMEAUTOMATIC) or query
//   broadcast 0x219 7 0         send a message to every top-level window
//   stop Corvina                end the program (as TerminateProcess)
//   waitexit Corvina 5000       run until the program ends (fail after 5 s)
//   menu 32773                  choose this item in the next popup menu
//   session 2                   switch the console session (and back: 1)
//   driver ready 0              the driver's ready answer; driver signal -75
//   radio off                   the adapter's hardware radio switch
//   wps HomeNet                 press the adapter's WPS button (ScriptMachine.h)
//
// stop and waitexit act on the copy of the program the script started that
// still runs, and print its process id; when several run they refuse.
// A title is one word or a quoted text; a byte-order mark before the first
// line is skipped. Output goes to `out`; the first line that fails stops
// the script with a message naming it, written to `err`.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/testing/Host.h"

namespace kvtest {

// 0 when every line ran, 1 at the first line that failed.
int RunScript(Host& host, std::istream& script, std::ostream& out, std::ostream& err);
int RunScriptFile(Host& host, const std::string& path, std::ostream& out, std::ostream& err);
// The same with failures written to `out`.
int RunScript(Host& host, std::istream& script, std::ostream& out);
int RunScriptFile(Host& host, const std::string& path, std::ostream& out);

}  // namespace kvtest
