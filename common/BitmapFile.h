#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <span>

class QImage;

// Uncompressed Windows bitmap files (BI_RGB, bottom-up rows padded to four bytes). Those we write
// carry a marker between the headers and the pixels, so that any copy of the program knows a
// composed picture wherever it lies.

// The file's bits per pixel when Path is a Windows bitmap file, otherwise 0.
int BitmapFileBitCount(const QString& Path);

// Whether Path is a bitmap file that this program composed.
bool IsComposedBitmapFile(const QString& Path);

// The user's own wallpaper that a composed picture was drawn on, kept in the picture's marker:
// whichever copy of the program, with whichever data folder, finds the picture on the desktop
// composes on the user's. Its mode stays in the desktop's own settings, which installing ours
// leaves as the user set them.
struct TUsersWallpaper {
  QString Path;               // empty: a plain colour
  bool WholeDesktop = false;  // Path holds a whole desktop's pixels, drawn 1:1 over all of it
  // Where the desktop keeps a picture for each colour style (GNOME), Path is the light style's
  // and this the dark style's; empty where there is none.
  QString DarkPath = {};
  // The user's mode, where the desktop's own settings may hold ours instead (GNOME's span over
  // several monitors); none where it was not kept.
  std::optional<quint8> Style = std::nullopt;
  bool operator==(const TUsersWallpaper&) const = default;
};

// What the composed picture at Path keeps of the user's wallpaper; none for any other file and
// for a picture of an older copy, which kept none.
std::optional<TUsersWallpaper> RecordedUsersWallpaper(const QString& Path);

// Width pixels of an RGB32 row as the 24-bit row of Format_BGR888 (and of a bitmap file).
void PackRow32To24(const uchar* From, uchar* To, int Width);

// Takes the next pieces of a file in order; false stops the writing.
using TPutPieces = std::function<bool(std::span<const QByteArrayView> Pieces)>;

// Hands the file for Picture to Put in pieces, in the order they are stored: the headers, then the
// rows from the bottom up, a batch at a time. Rows the picture holds as the file stores them are
// handed over where they lie; the others are packed first. False when Put said stop. Users, when
// known, is kept in the marker.
bool PutBitmapFile(const QImage& Picture, int BitCount, const TPutPieces& Put,
                   const std::optional<TUsersWallpaper>& Users = std::nullopt);

// The whole file for Picture at 24 or 32 bits per pixel. Pictures in Format_BGR888 (24 bits) and
// Format_RGB32 (either) are copied row by row; other formats are converted first.
QByteArray EncodeBitmapFile(const QImage& Picture, int BitCount,
                            const std::optional<TUsersWallpaper>& Users = std::nullopt);

// Replaces Path by Data in one step (WriteFileAtomically), so readers see the old or the new
// file whole and a failed write leaves the old one.
// Throws std::runtime_error with a message for the user when the file cannot be written.
void ReplaceFile(const QString& Path, const QByteArray& Data);

// Writes the file for Picture at Path straight from its rows, in one step as ReplaceFile does, but
// into the storage of the file it replaced the time before (kept under SpareFileName) and without
// forcing it to disk: for the composed picture, large, rewritten often and made again at will.
// Throws std::runtime_error with a message for the user when the file cannot be written.
void SaveBitmapFile(const QImage& Picture, int BitCount, const QString& Path,
                    const std::optional<TUsersWallpaper>& Users = std::nullopt);
