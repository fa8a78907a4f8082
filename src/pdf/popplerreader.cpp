#include "pdf/popplerreader.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <poppler-qt6.h>

#include <algorithm>

namespace mirevo::pdfimport {

namespace {

// Pages are looked at for drawn regions at this resolution: a point a pixel is enough to find a box or
// a line and fast for a booklet of 30 pages.
constexpr double kInkDpi = 72;
// Dark pixels this near (in points) belong to one drawing: the parts of a diagram, a table's cells.
constexpr int kJoinPoints = 6;

} // namespace

int PopplerReader::open(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return ReaderCannotOpen;
    if (in.size() > kMaxPdfBytes)
        return ReaderTooLarge;
    // A PDF begins with its header within the first kilobyte; anything else is not one, whatever its name.
    if (!in.read(1024).contains("%PDF-"))
        return ReaderNotPdf;
    in.close();
    m_document = Poppler::Document::load(file);
    if (!m_document)
        return ReaderDamaged;
    if (m_document->isLocked())
        return ReaderEncrypted;
    if (m_document->numPages() <= 0)
        return ReaderDamaged;
    if (m_document->numPages() > kMaxPages)
        return ReaderTooLarge;
    return ReaderOk;
}

PopplerReader::PopplerReader() = default;
PopplerReader::~PopplerReader() = default;

int PopplerReader::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

Document PopplerReader::read() const
{
    // Without smoothing a hairline stays one dark pixel instead of a pale grey smear.
    m_document->setRenderHint(Poppler::Document::Antialiasing, false);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing, false);
    Document document;
    for (int p = 0; p < pageCount(); ++p) {
        std::unique_ptr<Poppler::Page> page = m_document->page(p);
        Page out;
        if (!page) {
            document.pages.append(out);
            continue;
        }
        out.size = page->pageSizeF();
        for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
            if (out.words.size() >= kMaxWordsPerPage)
                break;
            const QString text = cleanText(box->text());
            if (!text.trimmed().isEmpty())
                out.words.append({text, box->boundingBox(), box->hasSpaceAfter()});
        }
        // A page without words holds no question, so its drawings are not looked for (a scanned booklet
        // is refused for its missing text without rendering every page).
        if (!out.words.isEmpty())
            out.ink = inkRegions(page->renderToImage(kInkDpi, kInkDpi), kInkDpi, out.words);
        document.pages.append(out);
    }
    return document;
}

QImage PopplerReader::render(int page, double dpi, const QRectF &region) const
{
    m_document->setRenderHint(Poppler::Document::Antialiasing, true);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    std::unique_ptr<Poppler::Page> p = m_document->page(page);
    if (!p)
        return {};
    if (region.isNull())
        return p->renderToImage(dpi, dpi);
    const double scale = dpi / 72.0;
    const QRect pixels = QRectF(region.topLeft() * scale, region.size() * scale).toAlignedRect();
    return p->renderToImage(dpi, dpi, pixels.x(), pixels.y(), pixels.width(), pixels.height());
}

QList<QRectF> inkRegions(QImage image, double dpi, const QList<Word> &words)
{
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_Grayscale8);
    const double scale = dpi / 72.0;
    {
        QPainter blank(&image);
        for (const Word &w : words)
            blank.fillRect(QRectF(w.box.topLeft() * scale, w.box.size() * scale).adjusted(-1, -1, 1, 1), Qt::white);
    }
    const int width = image.width(), height = image.height();
    const int join = std::max(1, int(kJoinPoints * scale));
    // Regions grow by joining dark pixels within `join` of each other: a label of each pixel's region,
    // found by a flood over the dark pixels with that reach.
    QList<int> label(qsizetype(width) * height, -1);
    auto dark = [&](int x, int y) { return image.constScanLine(y)[x] < 200; };
    QList<QRectF> regions;
    QList<QPoint> stack;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!dark(x, y) || label[qsizetype(y) * width + x] >= 0)
                continue;
            const int id = int(regions.size());
            QRect box(x, y, 1, 1);
            stack = {QPoint(x, y)};
            label[qsizetype(y) * width + x] = id;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                box = box.united(QRect(p, QSize(1, 1)));
                const int x0 = std::max(0, p.x() - join), x1 = std::min(width - 1, p.x() + join);
                const int y0 = std::max(0, p.y() - join), y1 = std::min(height - 1, p.y() + join);
                for (int yy = y0; yy <= y1; ++yy) {
                    const uchar *line = image.constScanLine(yy);
                    for (int xx = x0; xx <= x1; ++xx) {
                        int &l = label[qsizetype(yy) * width + xx];
                        if (l < 0 && line[xx] < 200) {
                            l = id;
                            stack.append(QPoint(xx, yy));
                        }
                    }
                }
            }
            regions.append(QRectF(box.x() / scale, box.y() / scale, box.width() / scale, box.height() / scale));
        }
    }
    // Specks (a dot left of a glyph's anti-aliased edge) are no drawing.
    regions.removeIf([](const QRectF &r) { return r.width() < 4 && r.height() < 4; });
    return regions;
}

} // namespace mirevo::pdfimport
