#include "pngcheck.h"

#include "core/bank/bankimport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace mirevo {

QString pngProblem(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return QStringLiteral("PNG 画像ではありません");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Measured from the header before decoding: a few kilobytes may hold an image of gigabytes.
    const QSize size = reader.size();
    if (size.width() > kMaxFigureSide || size.height() > kMaxFigureSide)
        return QStringLiteral("画像が大きすぎます (幅 %1 × 高さ %2 ピクセル、上限は一辺 %3 ピクセル)")
            .arg(size.width())
            .arg(size.height())
            .arg(kMaxFigureSide);
    const QImage image = reader.read();
    if (image.isNull())
        return reader.errorString();
    return {};
}

} // namespace mirevo
