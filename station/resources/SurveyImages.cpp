/*
 * Draws the list icons from character grids and joins them into one strip. Each grid becomes a
 * picture in which '.' is the clear colour; Badge then paints a coloured plate behind a letter and
 * Lock colours the padlock's body, while the other pictures are used as drawn. SurveyImageStrip
 * does this on its first call and keeps the finished pixels, so later calls only return the same
 * data. The order of the pictures in that function has to match the SurveyImage indices, and the
 * check at the end of the code holds the grids to 16 columns.
 */
#include "station/resources/SurveyImages.h"

#include <cstddef>
#include <vector>

#include "station/resources/PixelArt.h"

namespace corvina {

namespace {

// White is the strip's see-through colour: the lists' image list masks it.
constexpr DWORD kClear = 0xFFFFFF;

// Two computers talking to each other directly.
constexpr const char* kAdHocArt[] = {
    "................", "................", "................", "kkkkkk....kkkkkk",
    "kbbbbk....kbbbbk", "kbbbbk....kbbbbk", "kbbbbkGGGGkbbbbk", "kbbbbk....kbbbbk",
    "kkkkkk....kkkkkk", "..kk........kk..", ".kkkk......kkkk.", "................",
    "................", "................", "................", "................",
};
// An access point with its two aerials, a computer beside it.
constexpr const char* kInfrastructureArt[] = {
    "................", ".k...k..........", ".k...k..........", ".k...k..........",
    ".k...k..........", "kkkkkkk.........", "kgggggk...kkkkkk", "kgGgggk...kbbbbk",
    "kkkkkkk...kbbbbk", "...k......kbbbbk", "...kkkkkkkkkkkkk", "............kk..",
    "...........kkkk.", "................", "................", "................",
};
// The band letters, white on a badge of the band's colour ('.' keeps the badge).
constexpr const char* kLetterA[] = {
    "................", "................", "................", "................",
    "......WWWW......", "..........W.....", "......WWWWW.....", ".....W....W.....",
    ".....W...WW.....", "......WWW.W.....", "................", "................",
    "................", "................", "................", "................",
};
// The tall stem starts in row 3, the first row inside the badge's rim. Badge leaves drawn pixels
// alone, so a letter that reached row 2 or 12, or column 2 or 13, would break the rim.
constexpr const char* kLetterB[] = {
    "................", "................", "................", ".....W..........",
    ".....W..........", ".....WWWWW......", ".....W....W.....", ".....W....W.....",
    ".....W....W.....", ".....WWWWW......", "................", "................",
    "................", "................", "................", "................",
};
constexpr const char* kLetterG[] = {
    "................", "................", "................", "................",
    "......WWWWW.....", ".....W....W.....", ".....W....W.....", "......WWWWW.....",
    "..........W.....", ".....WWWWW......", "................", "................",
    "................", "................", "................", "................",
};
constexpr const char* kLetterN[] = {
    "................", "................", "................", "................",
    ".....W.WWW......", ".....WW...W.....", ".....W....W.....", ".....W....W.....",
    ".....W....W.....", ".....W....W.....", "................", "................",
    "................", "................", "................", "................",
};
// A padlock; the WPS mark is the same lock in blue with a push button on it.
constexpr const char* kLockArt[] = {
    "................", ".....kkkkkk.....", "....kk....kk....", "....k......k....",
    "....k......k....", "....k......k....", "..kkkkkkkkkkkk..", "..kXXXXXXXXXXk..",
    "..kXXXXkkXXXXk..", "..kXXXXkkXXXXk..", "..kXXXXXkXXXXk..", "..kXXXXXkXXXXk..",
    "..kXXXXXXXXXXk..", "..kXXXXXXXXXXk..", "..kkkkkkkkkkkk..", "................",
};
// The body colour is written into this grid as 'b' and there are no 'X' cells, so it goes through
// FromArt alone and not through Lock.
constexpr const char* kWpsArt[] = {
    "................", ".....kkkkkk.....", "....kk....kk....", "....k......k....",
    "....k......k....", "....k......k....", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..",
    "..kbbbWWWWbbbk..", "..kbbWbbbbWbbk..", "..kbbWbWWbWbbk..", "..kbbWbbbbWbbk..",
    "..kbbbWWWWbbbk..", "..kbbbbbbbbbbk..", "..kkkkkkkkkkkk..", "................",
};
// Connected: a green tick.
constexpr const char* kConnectedArt[] = {
    "................", "................", "..............GG", ".............GGG",
    "............GGG.", "...........GGG..", "GG........GGG...", "GGG......GGG....",
    ".GGG....GGG.....", "..GGG..GGG......", "...GGGGGG.......", "....GGGG........",
    ".....GG.........", "................", "................", "................",
};
// Connecting: an orange hourglass.
constexpr const char* kConnectingArt[] = {
    "................", "...kkkkkkkkkk...", "...kooooooook...", "....kooooook....",
    ".....kooook.....", "......kook......", ".......kk.......", "......k..k......",
    ".....k.oo.k.....", "....k.oooo.k....", "...k.oooooo.k...", "...kkkkkkkkkk...",
    "................", "................", "................", "................",
};
// WAPI: a red shield with a white keyhole.
constexpr const char* kWapiArt[] = {
    "................", "..kkkkkkkkkkkk..", "..krrrrrrrrrrk..", "..krrrrWWrrrrk..",
    "..krrrWWWWrrrk..", "..krrrWWWWrrrk..", "..krrrrWWrrrrk..", "..krrrrWWrrrrk..",
    "..krrrWWWWrrrk..", "...krrrrrrrrk...", "....krrrrrrk....", ".....krrrrk.....",
    "......krrk......", ".......kk.......", "................", "................",
};

// A letter on a rounded badge of `fill` with a dark rim.
template <size_t H>
art::Picture Badge(DWORD fill, const char* const (&letter)[H]) {
  // The letter is drawn first and the badge is filled in around it. This works only while the ink
  // for 'W' is a value other than kClear; with equal values the fill would cover the letter.
  art::Picture p = art::FromArt(letter, kClear);
  // The badge spans columns 2 to 13 and rows 2 to 12, which is 12 by 11 pixels; what lies outside
  // stays clear. Inside the one-pixel rim, 10 by 9 pixels are left for the letter.
  for (int y = 2; y <= 12; ++y)
    for (int x = 2; x <= 13; ++x) {
      DWORD& px = p.At(x, y);
      if (px != kClear) continue;
      // The four corner pixels keep the clear colour, which is what makes the badge look rounded.
      const bool corner = (x == 2 || x == 13) && (y == 2 || y == 12);
      if (corner) continue;
      // For example, (2, 7) lies on the left edge and gets the dark rim, while (3, 3) lies inside
      // and gets the fill.
      px = (x == 2 || x == 13 || y == 2 || y == 12) ? art::Ink('k', kClear) : fill;
    }
  return p;
}

// The padlock with its body ('X') in `fill`.
art::Picture Lock(DWORD fill) {
  // Whatever colour FromArt gives an 'X' cell is temporary, since the loop below overwrites each
  // of them.
  art::Picture p = art::FromArt(kLockArt, kClear);
  // The picture's coordinates also index the grid, so the picture has to be as large as kLockArt,
  // with one pixel for each character.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (kLockArt[y][x] == 'X') p.At(x, y) = fill;
  return p;
}

}  // namespace

// Both objects are function statics: the first call builds them, callers on other threads wait
// until that is done, and the returned reference stays valid afterwards.
const IMAGERESOURCEDATA& SurveyImageStrip() {
  // A picture's position here is its index in the strip. The letter N badge is the tenth entry,
  // for instance, and so answers to IMG_HT, which is 9. An entry put in the middle would shift the
  // later ones, so SurveyImage and kSurveyImageCount have to change together with this list.
  static const art::Picture strip = art::SideBySide({
      art::FromArt(kAdHocArt, kClear),
      art::FromArt(kInfrastructureArt, kClear),
      Badge(art::Ink('b', kClear), kLetterA),
      Badge(art::Ink('G', kClear), kLetterB),
      Badge(art::Ink('o', kClear), kLetterG),
      Lock(art::Ink('y', kClear)),
      art::FromArt(kConnectedArt, kClear),
      art::FromArt(kConnectingArt, kClear),
      art::FromArt(kWpsArt, kClear),
      Badge(art::Ink('p', kClear), kLetterN),
      art::FromArt(kWapiArt, kClear),
  });
  // The data holds a pointer into the strip's pixels and no copy of them. The strip therefore has
  // to be static too, built before this line and left unchanged afterwards.
  static const IMAGERESOURCEDATA data{strip.width, strip.height, "survey-images", strip.pixels.data()};
  return data;
}

// A row with a character too many or too few stops the build here instead of giving a skewed
// picture. Lock also relies on it when it indexes the rows by column. A new grid has to be added
// to this list by hand.
static_assert(art::RowsOfWidth(kAdHocArt, 16) && art::RowsOfWidth(kInfrastructureArt, 16) &&
              art::RowsOfWidth(kLetterA, 16) && art::RowsOfWidth(kLetterB, 16) && art::RowsOfWidth(kLetterG, 16) &&
              art::RowsOfWidth(kLetterN, 16) && art::RowsOfWidth(kLockArt, 16) && art::RowsOfWidth(kWpsArt, 16) &&
              art::RowsOfWidth(kConnectedArt, 16) && art::RowsOfWidth(kConnectingArt, 16) &&
              art::RowsOfWidth(kWapiArt, 16));

}  // namespace corvina
