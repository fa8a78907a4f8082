#include "core/bank/pngcheck.h"

#include "core/bank/bank.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace mirevo {

namespace {

// libpng's simplified reader keeps its errors and warnings in image.message instead of printing them,
// and frees what it holds on failure or when told.
struct PngImage
{
    png_image image;

    PngImage()
    {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage &) = delete;
    PngImage &operator=(const PngImage &) = delete;
};

// libpng names the fault in English; the learner is told in the tool's own words whether the file was
// cut short (a copy that stopped early) or has wrong bytes inside.
bool cutShort(const png_image &image)
{
    const QByteArray message(image.message);
    return message.contains("beyond end") || message.contains("Not enough") || message.contains("out of data")
        || message.contains("truncated");
}

} // namespace

QString pngProblem(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return QStringLiteral("PNG 画像ではありません");
    PngImage png;
    const QString cut = QStringLiteral("ファイルが途中で切れています");
    if (!png_image_begin_read_from_memory(&png.image, bytes.constData(), size_t(bytes.size())))
        return cutShort(png.image) ? cut : QStringLiteral("画像の見出し (大きさと色の形式) が壊れています");
    // Measured from the header before decoding: a few kilobytes may hold an image of gigabytes.
    const png_uint_32 width = png.image.width, height = png.image.height;
    if (width > png_uint_32(kMaxFigureSide) || height > png_uint_32(kMaxFigureSide))
        return QStringLiteral("画像が大きすぎます (幅 %1 × 高さ %2 ピクセル、上限は一辺 %3 ピクセル)")
            .arg(width)
            .arg(height)
            .arg(kMaxFigureSide);
    png.image.format = PNG_FORMAT_RGBA;
    const std::unique_ptr<png_byte[]> pixels(new png_byte[PNG_IMAGE_SIZE(png.image)]);
    if (!png_image_finish_read(&png.image, nullptr, pixels.get(), 0, nullptr))
        return cutShort(png.image) ? cut : QStringLiteral("画像のデータが壊れています");
    return {};
}

} // namespace mirevo
