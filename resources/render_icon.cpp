// Build tool: renders the program icon's drawing at the icon theme's sizes.
// Usage: talven_render_icon <in.svg> <out-dir> <size>...
// writes <out-dir>/<size>x<size>/apps/talven.png for every size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

// Returns 2 for wrong arguments and 1 when the drawing cannot be read or a picture cannot be
// written. Sizes are handled in turn, so files written before a failure stay.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <in.svg> <out-dir> <size>...\n", argv[0]);
    return 2;
  }
  QSvgRenderer drawing(QString::fromLocal8Bit(argv[1]));
  if (!drawing.isValid()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    // atoi gives 0 for text that does not start with a number, so such text is refused here too.
    if (size <= 0) {
      std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the drawing may not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter);
    // Painting must end before the image is converted and saved.
    painter.end();
    const QString dir =
        QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    const QString out = dir + QStringLiteral("/talven.png");
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir) || !image.convertToFormat(QImage::Format_ARGB32).save(out, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(out));
      return 1;
    }
  }
  return 0;
}
