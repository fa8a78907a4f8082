// mirevo-pdfread: reads one PDF for Mirevo and answers on standard output, in a process of its own so a
// file that breaks the PDF library cannot take the window or the bank tool down (pdfreadprocess.h).
//   mirevo-pdfread read FILE                       the words and drawn regions of every page, as JSON
//   mirevo-pdfread render FILE PAGE DPI [X Y W H]  a page or a region of it (points) as PNG
//   mirevo-pdfread cut FILE DPI PAGE:X,Y,W,H …     regions of pages as a JSON list of base64 PNGs

#include "pdf/popplerreader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace mirevo::pdfimport;

namespace {

int write(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) && std::fflush(stdout) == 0
             ? ReaderOk
             : ReaderCannotOpen;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

int usage()
{
    std::fputs("usage: mirevo-pdfread read FILE | render FILE PAGE DPI [X Y W H] | cut FILE DPI PAGE:X,Y,W,H ...\n", stderr);
    return ReaderUsage;
}

} // namespace

int main(int argc, char **argv)
{
    // Poppler draws into images of its own: no screen, no platform plugin.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    PopplerReader reader;
    if (const int opened = reader.open(args[1]); opened != ReaderOk)
        return opened;
    if (args[0] == u"read" && args.size() == 2)
        return write(toJson(reader.read()));
    if (args[0] == u"render" && (args.size() == 4 || args.size() == 8)) {
        bool ok = true, each = true;
        const int page = args[2].toInt(&ok);
        const double dpi = args[3].toDouble(&each);
        ok = ok && each && dpi >= 10 && dpi <= 600;
        QRectF region;
        if (args.size() == 8) {
            double v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = args[4 + i].toDouble(&each);
                ok = ok && each && v[i] >= -1 && v[i] < 10000;
            }
            region = QRectF(v[0], v[1], v[2], v[3]);
            ok = ok && region.width() >= 1 && region.height() >= 1;
        }
        if (!ok)
            return usage();
        if (page < 0 || page >= reader.pageCount())
            return ReaderNoPage;
        const QByteArray png = pngOf(reader.render(page, dpi, region));
        return png.isEmpty() ? ReaderDamaged : write(png);
    }
    if (args[0] == u"cut" && args.size() >= 4) {
        bool ok = true;
        const double dpi = args[2].toDouble(&ok);
        if (!ok || dpi < 10 || dpi > 600)
            return usage();
        QJsonArray images;
        for (const QString &cut : args.mid(3)) {
            const QStringList parts = cut.split(u':');
            const QStringList box = parts.value(1).split(u',');
            if (parts.size() != 2 || box.size() != 4)
                return usage();
            const int page = parts[0].toInt(&ok);
            if (!ok)
                return usage();
            double v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = box[i].toDouble(&ok);
                if (!ok || v[i] < -1 || v[i] > 10000)
                    return usage();
            }
            if (page < 0 || page >= reader.pageCount())
                return ReaderNoPage;
            const QImage image = reader.render(page, dpi, QRectF(v[0], v[1], std::max(1.0, v[2]), std::max(1.0, v[3])));
            const QByteArray png = pngOf(image);
            if (png.isEmpty())
                return ReaderDamaged;
            images.append(QString::fromLatin1(png.toBase64()));
        }
        return write(QJsonDocument(images).toJson(QJsonDocument::Compact));
    }
    return usage();
}
