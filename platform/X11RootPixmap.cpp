#include "platform/X11RootPixmap.h"

#include <xcb/xcb.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/DesktopColor.h"

namespace {
struct TFreeReply {
  void operator()(void* Reply) const { std::free(Reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFreeReply>;

struct TDisconnect {
  void operator()(xcb_connection_t* Connection) const { xcb_disconnect(Connection); }
};
using TConnection = std::unique_ptr<xcb_connection_t, TDisconnect>;

[[noreturn]] void Refuse(const QString& Reason) {
  throw std::runtime_error(
      QStringLiteral("The wallpaper could not be set: %1.").arg(Reason).toStdString());
}

// How the root window's pixels are laid out in memory.
struct TPixelLayout {
  int BitsPerPixel = 0;
  int ScanlinePad = 0;
  quint32 RedMask = 0, GreenMask = 0, BlueMask = 0;
  bool MostSignificantFirst = false;
};

const xcb_visualtype_t* FindVisual(const xcb_screen_t* Screen) {
  for (auto Depth = xcb_screen_allowed_depths_iterator(Screen); Depth.rem; xcb_depth_next(&Depth))
    for (auto Visual = xcb_depth_visuals_iterator(Depth.data); Visual.rem;
         xcb_visualtype_next(&Visual))
      if (Visual.data->visual_id == Screen->root_visual)
        return Visual.data;
  return nullptr;
}

// Empty for a display whose pixels we cannot write or read: not true colour, or an odd size.
std::optional<TPixelLayout> FindLayout(xcb_connection_t* Connection, const xcb_screen_t* Screen) {
  const xcb_setup_t* Setup = xcb_get_setup(Connection);
  TPixelLayout Layout;
  for (auto Format = xcb_setup_pixmap_formats_iterator(Setup); Format.rem; xcb_format_next(&Format))
    if (Format.data->depth == Screen->root_depth) {
      Layout.BitsPerPixel = Format.data->bits_per_pixel;
      Layout.ScanlinePad = Format.data->scanline_pad;
    }
  const xcb_visualtype_t* Visual = FindVisual(Screen);
  const bool TrueColor = Visual && (Visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                    Visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
  const bool Supported =
      Layout.BitsPerPixel == 16 || Layout.BitsPerPixel == 24 || Layout.BitsPerPixel == 32;
  if (!TrueColor || !Supported)
    return std::nullopt;
  Layout.RedMask = Visual->red_mask;
  Layout.GreenMask = Visual->green_mask;
  Layout.BlueMask = Visual->blue_mask;
  Layout.MostSignificantFirst = Setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  return Layout;
}

TPixelLayout RootLayout(xcb_connection_t* Connection, const xcb_screen_t* Screen) {
  const std::optional<TPixelLayout> Layout = FindLayout(Connection, Screen);
  if (!Layout)
    Refuse(QStringLiteral("the display's colour depth of %1 bits is not supported")
               .arg(Screen->root_depth));
  return *Layout;
}

int RowStride(int Width, const TPixelLayout& Layout) {
  const int PadBits = Layout.ScanlinePad > 0 ? Layout.ScanlinePad : 32;
  return (Width * Layout.BitsPerPixel + PadBits - 1) / PadBits * PadBits / 8;
}

// The 8-bit channel held in the bits of Mask.
int FromMask(quint32 Pixel, quint32 Mask) {
  if (Mask == 0)
    return 0;
  const int Shift = std::countr_zero(Mask);
  const quint32 Max = Mask >> Shift;
  return int(((Pixel & Mask) >> Shift) * 255 + Max / 2) / int(Max);
}

QImage DecodePixels(const quint8* Data, int Width, int Height, const TPixelLayout& Layout) {
  const int BytesPerPixel = Layout.BitsPerPixel / 8;
  const int RowBytes = RowStride(Width, Layout);
  QImage Picture(Width, Height, QImage::Format_RGB32);
  if (Picture.isNull())
    return {};
  for (int Y = 0; Y < Height; ++Y) {
    const quint8* In = Data + std::size_t(Y) * std::size_t(RowBytes);
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
    for (int X = 0; X < Width; ++X, In += BytesPerPixel) {
      quint32 Pixel = 0;
      for (int B = 0; B < BytesPerPixel; ++B) {
        const int Shift = 8 * (Layout.MostSignificantFirst ? BytesPerPixel - 1 - B : B);
        Pixel |= quint32(In[B]) << Shift;
      }
      Row[X] = qRgb(FromMask(Pixel, Layout.RedMask), FromMask(Pixel, Layout.GreenMask),
                    FromMask(Pixel, Layout.BlueMask));
    }
  }
  return Picture;
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* Connection, xcb_window_t Root) {
  for (auto Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection)); Screens.rem;
       xcb_screen_next(&Screens))
    if (Screens.data->root == Root)
      return Screens.data;
  return nullptr;
}

// Scales an 8-bit channel into the bits of Mask.
quint32 IntoMask(int Channel, quint32 Mask) {
  if (Mask == 0)
    return 0;
  const int Shift = std::countr_zero(Mask);
  const quint32 Max = Mask >> Shift;
  return ((quint32(Channel) * Max + 127) / 255) << Shift;
}

// Whether rows of Format_RGB32 are the server's pixels as they are: 32 bits, least significant
// byte first, blue, green, red from the bottom byte up.
bool IsRgb32(const TPixelLayout& Layout) {
  return Layout.BitsPerPixel == 32 && !Layout.MostSignificantFirst && Layout.RedMask == 0xFF0000 &&
         Layout.GreenMask == 0xFF00 && Layout.BlueMask == 0xFF && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
}

// The server's pixel for each value of each channel, looked up rather than computed per pixel.
struct TPixelTables {
  explicit TPixelTables(const TPixelLayout& Layout) : BytesPerPixel(Layout.BitsPerPixel / 8) {
    for (int Value = 0; Value < 256; ++Value) {
      Red[Value] = IntoMask(Value, Layout.RedMask);
      Green[Value] = IntoMask(Value, Layout.GreenMask);
      Blue[Value] = IntoMask(Value, Layout.BlueMask);
    }
    MostSignificantFirst = Layout.MostSignificantFirst;
  }
  std::array<quint32, 256> Red{}, Green{}, Blue{};
  int BytesPerPixel;
  bool MostSignificantFirst = false;
};

// One row of Width pixels of Row (RGB32 or BGR888, both blue, green, red in their first three
// bytes on little-endian machines) in the server's format.
void EncodeRow(const uchar* Row, int InStep, int Width, const TPixelTables& Tables, quint8* Out) {
  const bool Whole32 =
      Tables.BytesPerPixel == 4 && !Tables.MostSignificantFirst && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  for (int X = 0; X < Width; ++X, Row += InStep, Out += Tables.BytesPerPixel) {
    const quint32 Pixel = Tables.Red[Row[2]] | Tables.Green[Row[1]] | Tables.Blue[Row[0]];
    if (Whole32) {
      std::memcpy(Out, &Pixel, 4);
      continue;
    }
    for (int B = 0; B < Tables.BytesPerPixel; ++B) {
      const int Shift = 8 * (Tables.MostSignificantFirst ? Tables.BytesPerPixel - 1 - B : B);
      Out[B] = quint8(Pixel >> Shift);
    }
  }
}

// The picture in one of the two formats whose rows go to the server as they are or in one pass:
// the composed picture already is; a file's picture with transparency lies on the background.
QImage InSendableFormat(const QImage& Picture, TColor Background) {
  if (Picture.format() == QImage::Format_RGB32 || Picture.format() == QImage::Format_BGR888)
    return Picture;
  if (!Picture.hasAlphaChannel())
    return Picture.convertToFormat(QImage::Format_RGB32);
  QImage Flat(Picture.size(), QImage::Format_RGB32);
  Flat.fill(FromDesktopColor(Background));
  QPainter Painter(&Flat);
  Painter.drawImage(0, 0, Picture);
  return Flat;
}

// Sends Picture's top-left part that the screen holds into Pixmap, in requests as large as the
// server takes. Rows the server can take as they are go straight from the picture; others are
// converted a few at a time into one small buffer.
class TPixelSender {
public:
  TPixelSender(xcb_connection_t* Connection, xcb_pixmap_t Pixmap, const xcb_screen_t* Screen,
               const TPixelLayout& Layout)
      : m_Connection(Connection),
        m_Pixmap(Pixmap),
        m_Screen(Screen),
        m_Layout(Layout),
        m_Gc(xcb_generate_id(Connection)) {
    xcb_create_gc(Connection, m_Gc, Pixmap, 0, nullptr);
  }
  ~TPixelSender() { xcb_free_gc(m_Connection, m_Gc); }
  TPixelSender(const TPixelSender&) = delete;
  TPixelSender& operator=(const TPixelSender&) = delete;

  void Fill(TColor Background) {
    const QColor Colour = FromDesktopColor(Background);
    const TPixelTables Tables(m_Layout);
    const quint32 Pixel =
        Tables.Red[Colour.red()] | Tables.Green[Colour.green()] | Tables.Blue[Colour.blue()];
    xcb_change_gc(m_Connection, m_Gc, XCB_GC_FOREGROUND, &Pixel);
    const xcb_rectangle_t Whole{0, 0, m_Screen->width_in_pixels, m_Screen->height_in_pixels};
    m_Cookies.push_back(xcb_poly_fill_rectangle_checked(m_Connection, m_Pixmap, m_Gc, 1, &Whole));
  }

  void Send(const QImage& Picture) {
    const int Width = std::min<int>(Picture.width(), m_Screen->width_in_pixels);
    const int Height = std::min<int>(Picture.height(), m_Screen->height_in_pixels);
    const int Stride = RowStride(Width, m_Layout);
    const bool AsTheyAre = Picture.format() == QImage::Format_RGB32 && IsRgb32(m_Layout) &&
                           Width == Picture.width() && Picture.bytesPerLine() == Stride;
    // One request may carry only so much; the header of PutImage takes 24 bytes of it. The
    // server reads each request whole before it handles it: the picture in one request would
    // have it take and fault in a buffer the picture's size at every install.
    const quint64 MaxBytes = quint64(xcb_get_maximum_request_length(m_Connection)) * 4 - 24;
    constexpr quint64 RequestBytes = 1024 * 1024;
    const quint64 ChunkBytes = std::min(MaxBytes, RequestBytes);
    const int RowsPerChunk = std::max(1, int(ChunkBytes / quint64(Stride)));
    const TPixelTables Tables(m_Layout);
    std::vector<quint8> Buffer;
    if (!AsTheyAre)
      Buffer.resize(std::size_t(Stride) * std::size_t(std::min(RowsPerChunk, Height)));
    for (int Y = 0; Y < Height; Y += RowsPerChunk) {
      const int Rows = std::min(RowsPerChunk, Height - Y);
      const quint8* Data = Picture.constScanLine(Y);
      if (!AsTheyAre) {
        for (int Row = 0; Row < Rows; ++Row)
          EncodeRow(Picture.constScanLine(Y + Row), Picture.depth() / 8, Width, Tables,
                    Buffer.data() + std::size_t(Row) * std::size_t(Stride));
        Data = Buffer.data();
      }
      // XCB has written or copied the data when the call returns: the buffer may be refilled.
      m_Cookies.push_back(xcb_put_image_checked(
          m_Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_Pixmap, m_Gc, quint16(Width), quint16(Rows), 0,
          qint16(Y), 0, m_Screen->root_depth, quint32(Rows * Stride), Data));
    }
  }

  void Check() {
    for (const auto Cookie : m_Cookies)
      if (TReply<xcb_generic_error_t> Error{xcb_request_check(m_Connection, Cookie)})
        Refuse(
            QStringLiteral("the X server refused the picture (error %1)").arg(Error->error_code));
    m_Cookies.clear();
  }

private:
  xcb_connection_t* m_Connection;
  xcb_pixmap_t m_Pixmap;
  const xcb_screen_t* m_Screen;
  TPixelLayout m_Layout;
  xcb_gcontext_t m_Gc;
  std::vector<xcb_void_cookie_t> m_Cookies;
};

// The previous setter kept its pixmap alive by retaining its connection; killing that client
// frees it. Only when both properties agree is the pixmap known to be a setter's, not a live
// program's.
void FreePreviousPixmap(xcb_connection_t* Connection, xcb_window_t Root) {
  const quint32 RootAtom = InternAtom(Connection, "_XROOTPMAP_ID", true);
  const quint32 EsetrootAtom = InternAtom(Connection, "ESETROOT_PMAP_ID", true);
  if (RootAtom == 0 || EsetrootAtom == 0)
    return;
  const quint32 Old = RootPixmapProperty(Connection, Root, RootAtom);
  if (Old != 0 && Old == RootPixmapProperty(Connection, Root, EsetrootAtom))
    // A client that already went away answers BadValue, which changes nothing here.
    std::free(xcb_request_check(Connection, xcb_kill_client_checked(Connection, Old)));
}

// Up to Count 32-bit values of a root-window property of Type; none when it is of another.
std::vector<quint32> RootProperty(xcb_connection_t* Connection, quint32 Root, quint32 Atom,
                                  xcb_atom_t Type, quint32 Count) {
  const TReply<xcb_get_property_reply_t> Reply{xcb_get_property_reply(
      Connection, xcb_get_property(Connection, false, Root, Atom, Type, 0, Count), nullptr)};
  if (!Reply || Reply->type != Type || Reply->format != 32)
    return {};
  const auto* Values = static_cast<const quint32*>(xcb_get_property_value(Reply.get()));
  return {Values, Values + xcb_get_property_value_length(Reply.get()) / 4};
}

// Where the root's own colour is looked for: a grid over the screen, so that a panel or a window
// over some points leaves the others.
constexpr int SamplesPerSide = 5;
constexpr int SampleCount = SamplesPerSide * SamplesPerSide;

// Asks for the root's pixels at the sample points, each copied onto a black pixel in row 0 and a
// white one in row 1 of a small pixmap. The copies are clipped by the windows over the root,
// which leave both as they were: only the root's own pixels come out alike.
xcb_get_image_cookie_t AskRootSamples(xcb_connection_t* Connection, const xcb_screen_t* Screen,
                                      const TPixelLayout& Layout) {
  const xcb_pixmap_t Samples = xcb_generate_id(Connection);
  xcb_create_pixmap(Connection, Screen->root_depth, Samples, Screen->root, SampleCount, 2);
  const xcb_gcontext_t Gc = xcb_generate_id(Connection);
  const quint32 Clipped[] = {XCB_SUBWINDOW_MODE_CLIP_BY_CHILDREN, 0};
  xcb_create_gc(Connection, Gc, Samples, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES,
                Clipped);
  const quint32 Backdrops[] = {0, Layout.RedMask | Layout.GreenMask | Layout.BlueMask};
  for (qint16 Row = 0; Row < 2; ++Row) {
    xcb_change_gc(Connection, Gc, XCB_GC_FOREGROUND, &Backdrops[Row]);
    const xcb_rectangle_t Line{0, Row, SampleCount, 1};
    xcb_poly_fill_rectangle(Connection, Samples, Gc, 1, &Line);
  }
  for (int I = 0; I < SampleCount; ++I) {
    const auto X =
        qint16(Screen->width_in_pixels * (2 * (I % SamplesPerSide) + 1) / (2 * SamplesPerSide));
    const auto Y =
        qint16(Screen->height_in_pixels * (2 * (I / SamplesPerSide) + 1) / (2 * SamplesPerSide));
    for (qint16 Row = 0; Row < 2; ++Row)
      xcb_copy_area(Connection, Screen->root, Samples, Gc, X, Y, qint16(I), Row, 1, 1);
  }
  const xcb_get_image_cookie_t Asked =
      xcb_get_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Samples, 0, 0, SampleCount, 2, ~0u);
  xcb_free_gc(Connection, Gc);
  xcb_free_pixmap(Connection, Samples);
  return Asked;
}

// The one colour of the samples that are the root's own; empty when none is or they differ (the
// server's own pattern, say).
std::optional<QRgb> AgreedColor(const QImage& Samples) {
  std::optional<QRgb> Found;
  for (int I = 0; I < Samples.width(); ++I) {
    const QRgb Pixel = Samples.pixel(I, 0);
    if (Pixel != Samples.pixel(I, 1))
      continue;  // under a window
    if (Found && *Found != Pixel)
      return std::nullopt;
    Found = Pixel;
  }
  return Found;
}

constexpr char RootColorRecord[] = "_TASKLUME_ROOT_COLOR";

void PublishPixmap(xcb_connection_t* Connection, xcb_window_t Root, xcb_pixmap_t Pixmap) {
  for (const char* Name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Root,
                        InternAtom(Connection, Name, false), XCB_ATOM_PIXMAP, 32, 1, &Pixmap);
  xcb_change_window_attributes(Connection, Root, XCB_CW_BACK_PIXMAP, &Pixmap);
  xcb_clear_area(Connection, 0, Root, 0, 0, 0, 0);
}
}  // namespace

quint32 InternAtom(xcb_connection_t* Connection, const char* Name, bool OnlyIfExists) {
  const TReply<xcb_intern_atom_reply_t> Reply{xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, OnlyIfExists, quint16(std::strlen(Name)), Name),
      nullptr)};
  return Reply ? Reply->atom : 0;
}

quint32 RootPixmapProperty(xcb_connection_t* Connection, quint32 Root, quint32 Atom) {
  const std::vector<quint32> Values = RootProperty(Connection, Root, Atom, XCB_ATOM_PIXMAP, 1);
  return Values.empty() ? 0 : Values.front();
}

QImage ReadRootPixmap(xcb_connection_t* Connection, quint32 Pixmap) {
  // Taken here, an error for an id that names no drawable (a setter that went away) does not
  // reach the connection's event queue.
  xcb_generic_error_t* Error = nullptr;
  const TReply<xcb_get_geometry_reply_t> Geometry{
      xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Pixmap), &Error)};
  std::free(Error);
  if (!Geometry || Geometry->width == 0 || Geometry->height == 0)
    return {};
  const xcb_screen_t* Screen = ScreenOfRoot(Connection, Geometry->root);
  // A drawable of another depth is no picture of this root window (a window id, a bitmap).
  if (!Screen || Geometry->depth != Screen->root_depth)
    return {};
  const std::optional<TPixelLayout> Layout = FindLayout(Connection, Screen);
  if (!Layout)
    return {};
  Error = nullptr;
  const TReply<xcb_get_image_reply_t> Image{
      xcb_get_image_reply(Connection,
                          xcb_get_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap, 0, 0,
                                        Geometry->width, Geometry->height, ~0u),
                          &Error)};
  std::free(Error);
  const auto Needed = std::size_t(RowStride(Geometry->width, *Layout)) * Geometry->height;
  if (!Image || std::size_t(xcb_get_image_data_length(Image.get())) < Needed)
    return {};
  return DecodePixels(xcb_get_image_data(Image.get()), Geometry->width, Geometry->height, *Layout);
}

std::optional<TColor> ReadRootColor(xcb_connection_t* Connection, quint32 Root) {
  const xcb_screen_t* Screen = ScreenOfRoot(Connection, Root);
  const std::optional<TPixelLayout> Layout = Screen ? FindLayout(Connection, Screen) : std::nullopt;
  if (!Layout)
    return std::nullopt;
  const xcb_get_image_cookie_t Asked = AskRootSamples(Connection, Screen, *Layout);
  xcb_generic_error_t* Error = nullptr;
  const TReply<xcb_get_image_reply_t> Image{xcb_get_image_reply(Connection, Asked, &Error)};
  std::free(Error);
  if (!Image || std::size_t(xcb_get_image_data_length(Image.get())) <
                    std::size_t(RowStride(SampleCount, *Layout)) * 2)
    return std::nullopt;
  const std::optional<QRgb> Color =
      AgreedColor(DecodePixels(xcb_get_image_data(Image.get()), SampleCount, 2, *Layout));
  if (!Color)
    return std::nullopt;
  return ToDesktopColor(QColor(*Color));
}

void RecordRootColor(xcb_connection_t* Connection, quint32 Root, quint32 Pixmap,
                     std::optional<TColor> Color) {
  const quint32 Atom = InternAtom(Connection, RootColorRecord, !Color);
  if (Atom == 0)
    return;  // nothing recorded, nothing to forget
  if (Color) {
    const quint32 Record[] = {Pixmap, quint32(*Color)};
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Root, Atom, XCB_ATOM_CARDINAL, 32, 2,
                        Record);
  } else {
    xcb_delete_property(Connection, Root, Atom);
  }
  xcb_flush(Connection);
}

std::optional<TColor> RecordedRootColor(xcb_connection_t* Connection, quint32 Root,
                                        quint32 Pixmap) {
  const quint32 Atom = InternAtom(Connection, RootColorRecord, true);
  const std::vector<quint32> Record =
      Atom ? RootProperty(Connection, Root, Atom, XCB_ATOM_CARDINAL, 2) : std::vector<quint32>();
  // A record left under a picture that has been replaced since tells nothing.
  if (Record.size() != 2 || Record[0] != Pixmap)
    return std::nullopt;
  return TColor(Record[1]);
}

quint32 PaintRootPixmap(const QImage& Picture, TColor Background) {
  int ScreenNumber = 0;
  const TConnection Connection{xcb_connect(nullptr, &ScreenNumber)};
  if (xcb_connection_has_error(Connection.get()))
    Refuse(QStringLiteral("there is no connection to the X display \"%1\"")
               .arg(qEnvironmentVariable("DISPLAY")));
  auto Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection.get()));
  for (int I = 0; I < ScreenNumber && Screens.rem; ++I)
    xcb_screen_next(&Screens);
  const xcb_screen_t* Screen = Screens.data;
  const TPixelLayout Layout = RootLayout(Connection.get(), Screen);

  const QImage Sendable = InSendableFormat(Picture, Background);
  const xcb_pixmap_t Pixmap = xcb_generate_id(Connection.get());
  if (TReply<xcb_generic_error_t> Error{xcb_request_check(
          Connection.get(),
          xcb_create_pixmap_checked(Connection.get(), Screen->root_depth, Pixmap, Screen->root,
                                    Screen->width_in_pixels, Screen->height_in_pixels))})
    Refuse(QStringLiteral("the X server has no room for a %1x%2 picture")
               .arg(Screen->width_in_pixels)
               .arg(Screen->height_in_pixels));
  {
    TPixelSender Sender(Connection.get(), Pixmap, Screen, Layout);
    if (Sendable.width() < Screen->width_in_pixels || Sendable.height() < Screen->height_in_pixels)
      Sender.Fill(Background);
    Sender.Send(Sendable);
    Sender.Check();
  }

  // Grabbed, so that two setters cannot free each other's pixmaps half-way.
  xcb_grab_server(Connection.get());
  FreePreviousPixmap(Connection.get(), Screen->root);
  PublishPixmap(Connection.get(), Screen->root, Pixmap);
  xcb_ungrab_server(Connection.get());
  xcb_set_close_down_mode(Connection.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  std::free(
      xcb_get_input_focus_reply(Connection.get(), xcb_get_input_focus(Connection.get()), nullptr));
  if (xcb_connection_has_error(Connection.get()))
    Refuse(QStringLiteral("the connection to the X display was lost"));
  return Pixmap;
}
