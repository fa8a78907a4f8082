#pragma once

#include "core/pdfimport/pdfreadprocess.h"

#include <QImage>

#include <memory>

namespace Poppler {
class Document;
}

namespace mirevo::pdfimport {

// A PDF opened with Poppler. Only mirevo-pdfread uses it, in a process of its own (pdfreadprocess.h): a
// file that breaks the library takes that process down and nothing else.
class PopplerReader
{
public:
    // ReaderOk, or the ReaderExit that says why the file cannot be read.
    int open(const QString &file);
    PopplerReader();
    ~PopplerReader();

    int pageCount() const;
    // The words of every page and the ink that is not a word.
    Document read() const;
    // A page, or the region of it given in points, at dpi.
    QImage render(int page, double dpi, const QRectF &region = {}) const;

private:
    std::unique_ptr<Poppler::Document> m_document;
};

// The drawn regions of a page image at dpi once the words' boxes are blanked: the bounding boxes (in
// points) of the dark pixels, pixels nearer than a few points joined into one region.
QList<QRectF> inkRegions(QImage image, double dpi, const QList<Word> &words);

} // namespace mirevo::pdfimport
