/*
 * Draws the main window's button pictures from text art and registers them as bitmap resources. A
 * drawing is an array of strings with one character per pixel; FromArt turns it into a Picture,
 * OnDisc lays a white glyph on a coloured disc, and Mirrored derives the right arrow and the Less
 * picture from their opposites. RegisterStripBitmaps runs these steps once and registers images
 * that point into the finished pictures, so pictures and image records both live in static storage
 * and must not move afterwards.
 */
#include "station/resources/StripBitmaps.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "station/resources/PixelArt.h"

namespace corvina {

namespace {

// The see-through magenta is the same as 0x00RRGGBB and as a COLORREF.
constexpr DWORD kSeeThrough = 0xFF00FF;

using art::Picture;
using art::RowsOfWidth;

// Fixes the see-through colour for palette lookups, so fills and rims come from the same palette
// as the drawings.
DWORD Ink(char c) { return art::Ink(c, kSeeThrough); }

// The row count H is deduced from the array, so a drawing's height follows from how many strings
// it has.
template <size_t H>
Picture FromArt(const char* const (&rows)[H]) {
  return art::FromArt(rows, kSeeThrough);
}

constexpr const char* kProfileArt[] = {
    "................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwbbwwwwkwk...",
    "..kwbbwwwwkkkk..", "..kwwwwwwwwwwk..", "..kwggggggggwk..", "..kwwwwwwwwwwk..",
    "..kwggggggggwk..", "..kwwwwwwwwwwk..", "..kwggggggggwk..", "..kwwwwwwwwwwk..",
    "..kwggggggwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................",
};
// A mast sending on both sides.
constexpr const char* kSiteSurveyArt[] = {
    "................", ".b............b.", "b..b........b..b", "b.b..b....b..b.b",
    "b.b.b.kkkk.b.b.b", "b.b..b.kk.b..b.b", "b..b...kk...b..b", ".b.....kk.....b.",
    ".......kk.......", ".......kk.......", ".......kk.......", ".......kk.......",
    "......kkkk......", ".....kkkkkk.....", "....kkkkkkkk....", "................",
};
// Three sliders.
constexpr const char* kAdvanceArt[] = {
    "................", "...bb...........", "...bb...........", "kkkbbkkkkkkkkkkk",
    "...bb...........", "...bb...........", "..........bb....", "..........bb....",
    "kkkkkkkkkkbbkkkk", "..........bb....", "..........bb....", "......bb........",
    "......bb........", "kkkkkkbbkkkkkkkk", "......bb........", "......bb........",
};
// Three bars rising to the right between an axis on the left and one below: 8, 11 and 13 rows
// tall, all ending on row 13 just above the base line.
constexpr const char* kStatisticsArt[] = {
    "................", "k...........GG..", "k...........GG..", "k.......bb..GG..",
    "k.......bb..GG..", "k.......bb..GG..", "k...rr..bb..GG..", "k...rr..bb..GG..",
    "k...rr..bb..GG..", "k...rr..bb..GG..", "k...rr..bb..GG..", "k...rr..bb..GG..",
    "k...rr..bb..GG..", "k...rr..bb..GG..", "kkkkkkkkkkkkkkkk", "................",
};
// Four queues of falling priority.
constexpr const char* kWmmArt[] = {
    "................", "..rrrrrrrrrrrr..", "..rrrrrrrrrrrr..", "................",
    "..yyyyyyyyyy....", "..yyyyyyyyyy....", "................", "..GGGGGGGG......",
    "..GGGGGGGG......", "................", "..bbbbbb........", "..bbbbbb........",
    "................", "..kkkkkkkkkkkk..", "................", "................",
};
// A padlock.
constexpr const char* kWpsArt[] = {
    "................", ".....kkkkkk.....", "....kk....kk....", "....k......k....",
    "....k......k....", "....k......k....", "..kkkkkkkkkkkk..", "..kyyyyyyyyyyk..",
    "..kyyyykkyyyyk..", "..kyyyykkyyyyk..", "..kyyyyykyyyyk..", "..kyyyyykyyyyk..",
    "..kyyyyyyyyyyk..", "..kyyyyyyyyyyk..", "..kkkkkkkkkkkk..", "................",
};
// A key.
constexpr const char* kSsoArt[] = {
    "................", "................", "................", "..kkkk..........",
    ".kyyyyk.........", "kyykkyyk........", "kyk..kykkkkkkkkk", "kyk..kyyyyyyyyyk",
    "kyykkyykkkykykkk", ".kyyyyk...k.k...", "..kkkk....kkk...", "................",
    "................", "................", "................", "................",
};
// A shield with a tick.
constexpr const char* kCcxArt[] = {
    "................", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..", "..kbbbbbbbbwbk..",
    "..kbbbbbbbwwbk..", "..kbbbbbbwwbbk..", "..kbwbbbwwbbbk..", "..kbwwbwwbbbbk..",
    "..kbbwwwbbbbbk..", "...kbbwbbbbbk...", "....kbbbbbbk....", ".....kbbbbk.....",
    "......kbbk......", ".......kk.......", "................", "................",
};
constexpr const char* k80211nArt[] = {
    "................", ".kkkkkkkkkkkkkk.", ".kppppppppppppk.", ".kppppppppppppk.",
    ".kppwwpwwwppppk.", ".kppwwwppwwpppk.", ".kppwwppppwwppk.", ".kppwwppppwwppk.",
    ".kppwwppppwwppk.", ".kppwwppppwwppk.", ".kppwwppppwwppk.", ".kppwwppppwwppk.",
    ".kppppppppppppk.", ".kppppppppppppk.", ".kkkkkkkkkkkkkk.", "................",
};
// Glyphs drawn in white over a disc ('.' keeps the disc).
constexpr const char* kAboutGlyph[] = {
    "................", "................", "................", ".......ww.......",
    ".......ww.......", "................", "......www.......", ".......ww.......",
    ".......ww.......", ".......ww.......", ".......ww.......", "......wwww......",
    "................", "................", "................", "................",
};
constexpr const char* kHelpGlyph[] = {
    "................", "................", "................", "......wwww......",
    ".....ww..ww.....", ".........ww.....", "........ww......", ".......ww.......",
    ".......ww.......", "................", ".......ww.......", ".......ww.......",
    "................", "................", "................", "................",
};
// Shared by the radio-on and radio-off pictures, which differ only in the disc colour passed to
// OnDisc; a change here alters both.
constexpr const char* kPowerGlyph[] = {
    "................", "................", ".......ww.......", ".....w.ww.w.....",
    "....ww.ww.ww....", "...ww..ww..ww...", "...w...ww...w...", "...w........w...",
    "...ww......ww...", "....ww....ww....", ".....wwwwww.....", "................",
    "................", "................", "................", "................",
};
// The left scroll arrow; the right one is its mirror.
constexpr const char* kScrollLeftArt[] = {
    "................", "................", "..........kk....", ".........kkk....",
    "........kkkk....", ".......kkkkk....", "......kkkkkk....", ".....kkkkkkk....",
    ".....kkkkkkk....", "......kkkkkk....", ".......kkkkk....", "........kkkk....",
    ".........kkk....", "..........kk....", "................", "................",
};
// More opens the lower area downwards; Less is its upside-down.
constexpr const char* kMoreArt[] = {"k...k", ".k.k.", "..k..", "k...k", ".k.k.", "..k.."};
// The four blank rows push the bar to the bottom and give the picture the same 5 by 6 size as More
// and Less.
constexpr const char* kMinimizeArt[] = {".....", ".....", ".....", ".....", "kkkkk", "kkkkk"};

// Stops the build when a row does not have the stated width. Pixels are addressed as y * width +
// x, so rows of uneven length would not fit that layout. A new drawing should be added here too.
static_assert(RowsOfWidth(kProfileArt, 16) && RowsOfWidth(kSiteSurveyArt, 16) && RowsOfWidth(kAdvanceArt, 16) &&
              RowsOfWidth(kStatisticsArt, 16) && RowsOfWidth(kWmmArt, 16) && RowsOfWidth(kWpsArt, 16) &&
              RowsOfWidth(kSsoArt, 16) && RowsOfWidth(kCcxArt, 16) && RowsOfWidth(k80211nArt, 16) &&
              RowsOfWidth(kAboutGlyph, 16) && RowsOfWidth(kHelpGlyph, 16) && RowsOfWidth(kPowerGlyph, 16) &&
              RowsOfWidth(kScrollLeftArt, 16) && RowsOfWidth(kMoreArt, 5) && RowsOfWidth(kMinimizeArt, 5));

// A 16 by 16 disc with a dark rim and a glyph over it.
template <size_t H>
Picture OnDisc(DWORD fill, const char* const (&glyph)[H]) {
  // The glyph is laid down first and the disc is then filled in around it.
  Picture p = FromArt(glyph);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      DWORD& px = p.pixels[static_cast<size_t>(y * p.width + x)];
      // A pixel the glyph has already inked stays as it is, so the disc never covers the glyph.
      if (px != kSeeThrough) continue;
      // The centre of pixels 0 to 15 is 7.5, which suits 16 by 16 glyphs only. Squared distances
      // are compared, so no root is needed.
      const double dx = x - 7.5, dy = y - 7.5, d2 = dx * dx + dy * dy;
      // On row 7, x = 0 gives 56.5, within 57.76 but beyond 40.96, so it becomes rim; x = 2 gives
      // 30.5 and takes the fill. The corner (0,0) gives 112.5 and stays see-through.
      if (d2 <= 7.6 * 7.6) px = d2 <= 6.4 * 6.4 ? fill : Ink('k');
    }
  return p;
}

// Flips top to bottom when acrossRows is true, otherwise left to right. It writes to a second
// copy, because flipping in place would read pixels that were already overwritten.
Picture Mirrored(Picture p, bool acrossRows) {
  Picture m = p;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // In a 16 pixel wide picture x = 4 reads column 11, so the left arrow's columns 5 to 11 land
      // on 4 to 10. With acrossRows, row 0 of a 6-row picture reads row 5.
      const int sx = acrossRows ? x : p.width - 1 - x, sy = acrossRows ? p.height - 1 - y : y;
      m.pixels[static_cast<size_t>(y * p.width + x)] = p.pixels[static_cast<size_t>(sy * p.width + sx)];
    }
  return m;
}

}  // namespace

// Callers that arrive while the first one is still registering wait in call_once until it has
// finished, so the pictures are ready on return.
void RegisterStripBitmaps() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct Entry {
      WORD id;
      const char* name;
      Picture picture;
    };
    // Kept for the life of the process: the registered images point at them.
    static const std::vector<Entry> entries = {
        {IDB_TAB_PROFILE, "tab-profile", FromArt(kProfileArt)},
        {IDB_TAB_SITESURVEY, "tab-site-survey", FromArt(kSiteSurveyArt)},
        {IDB_TAB_ADVANCE, "tab-advanced", FromArt(kAdvanceArt)},
        {IDB_TAB_STATISTICS, "tab-statistics", FromArt(kStatisticsArt)},
        {IDB_TAB_WMM, "tab-wmm", FromArt(kWmmArt)},
        {IDB_TAB_WPS, "tab-wps", FromArt(kWpsArt)},
        {IDB_TAB_SSO, "tab-sso", FromArt(kSsoArt)},
        {IDB_TAB_CCX_CONFIG, "tab-ccx", FromArt(kCcxArt)},
        {IDB_TAB_ABOUT, "tab-about", OnDisc(Ink('b'), kAboutGlyph)},
        {IDB_TAB_80211N, "tab-80211n", FromArt(k80211nArt)},
        {IDB_RADIO_ON, "radio-on", OnDisc(Ink('G'), kPowerGlyph)},
        {IDB_RADIO_OFF, "radio-off", OnDisc(Ink('r'), kPowerGlyph)},
        {IDB_HELP, "help", OnDisc(Ink('b'), kHelpGlyph)},
        {IDB_SCROLL_LEFT, "scroll-left", FromArt(kScrollLeftArt)},
        {IDB_SCROLL_RIGHT, "scroll-right", Mirrored(FromArt(kScrollLeftArt), false)},
        {IDB_MORE, "more", FromArt(kMoreArt)},
        {IDB_LESS, "less", Mirrored(FromArt(kMoreArt), true)},
        {IDB_MINIMIZE, "minimize", FromArt(kMinimizeArt)},
    };
    // Static for the same reason as the entries: the address of each element is handed to the
    // registration.
    static std::vector<IMAGERESOURCEDATA> images;
    // Reserving room for every entry before the loop is essential. If push_back had to grow the
    // vector, the elements would move and the addresses registered in earlier rounds would dangle.
    images.reserve(entries.size());
    for (const Entry& e : entries) {
      // The record borrows the pixel buffer instead of copying it; this holds because entries is
      // const and its pictures are not resized.
      images.push_back(IMAGERESOURCEDATA{e.picture.width, e.picture.height, e.name, e.picture.pixels.data()});
      RegisterBitmapResource(nullptr, e.id, &images.back());
    }
  });
}

}  // namespace corvina
