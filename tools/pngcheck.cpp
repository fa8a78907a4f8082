#include "pngcheck.h"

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
    const QImage image = reader.read();
    if (image.isNull())
        return reader.errorString();
    return {};
}

} // namespace mirevo
