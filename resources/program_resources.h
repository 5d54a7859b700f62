// The program's own pictures, compiled into the program file: the program
// icon, the brush cursor, the tool-bar glyphs and the about box's picture.
// The version record is in the generated header "resources/talven_version.h".
//
// All of these need a QGuiApplication (QPixmap, QIcon, QCursor).
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <optional>

// The program icon "MAINICON": one 32 x 32 image in the 16 standard colours,
// transparent around the brush.
QImage MainIconImage();
// The icon every window shows: MAINICON at 32 x 32 and the same design drawn
// at the icon theme's other sizes (kMainIconSizes), rendered by the build.
QIcon MainIcon();
inline constexpr int kMainIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The brush cursor "TALVCUR", with its hot spot at the brush tip (11, 31) as
// stored in the picture, or nothing when the resource cannot be loaded. On a
// screen of device pixel ratio 2 (or more) the picture is drawn that many
// device pixels per pixel, so the cursor keeps its size beside everything
// else, and the hot spot stays at the tip: (11, 31) in device-independent
// pixels, or scaled to the picture's device pixels with
// `hotSpotInDevicePixels`, which Qt's X11 plugin needs (it hands the hot
// spot to the X server as it is, beside the picture's device pixels).
std::optional<QCursor> BrushCursor(int scale, bool hotSpotInDevicePixels);
// The cursor for the application's device pixel ratio (rounded) and
// platform.
std::optional<QCursor> BrushCursor();

// The compiled translation with the Japanese texts of Qt's dialogs that Qt's
// own translation lacks, for QTranslator::load.
QString QtTranslationAdditions();

// Tool-bar glyph of SpeedButton1..SpeedButton9.
//
// The strip is the stored bitmap: the normal image, then (for the buttons
// that have two images) the greyed image beside it. Its bottom-left pixel
// holds the background colour. Returns a null image for an unknown number.
QImage ToolGlyphStrip(int speedButtonNumber);
// Number of images in a strip (1 or 2; 0 for an unknown number).
int ToolGlyphImageCount(int speedButtonNumber);
// One image of the strip, ready to show: the background colour made
// transparent. A button with one image gets its greyed look computed.
QPixmap ToolGlyph(int speedButtonNumber, bool greyed = false);

// The about box's picture: 163 x 92, the program's name in brush strokes,
// stored as an 8-bit BMP and decoded with the program's own BMP reader.
QByteArray AboutPictureBmp();
QImage AboutPicture();
