#pragma once

#include "core/pdfimport/pdftext.h"

#include <QByteArray>
#include <QString>

namespace mirevo::pdfimport {

// A PDF is read by the small program mirevo-pdfread in a process of its own, with a time limit: a file
// that makes the PDF library crash or loop ends that process, never the window or the bank tool.

// Exit codes of mirevo-pdfread, each a refusal the learner is told about in words.
enum ReaderExit { ReaderOk = 0, ReaderUsage = 2, ReaderCannotOpen = 10, ReaderNotPdf = 11, ReaderDamaged = 12,
                  ReaderEncrypted = 13, ReaderTooLarge = 14, ReaderNoPage = 15 };

// The reader program: MIREVO_PDFREAD when set, else ../libexec/mirevo/mirevo-pdfread beside the running
// program's folder (the package, the build tree's tools and tests), or libexec/mirevo/ inside it.
QString readerProgram();

struct ReadResult
{
    std::optional<Document> document;
    QString error; // Japanese, what is wrong with the file; empty on success
    bool ok() const { return document.has_value(); }
};

// The words and drawn regions of every page.
ReadResult readPdf(const QString &file, int timeoutMs = 60000);

struct RenderResult
{
    QByteArray png;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// One page, or the region of it given in points, as PNG at dpi dots per inch.
RenderResult renderPdf(const QString &file, int page, double dpi, const QRectF &region = {}, int timeoutMs = 30000);

// Regions of pages (page index, box in points) cut out as PNG at dpi, all in one run of the reader.
struct Cut
{
    int page = 0;
    QRectF box;
};
struct CutResult
{
    QList<QByteArray> pngs; // one per cut, in order
    QString error;
    bool ok() const { return error.isEmpty(); }
};
CutResult cutPdf(const QString &file, const QList<Cut> &cuts, double dpi, int timeoutMs = 60000);

// What an exit code of the reader means for the learner.
QString readerExitText(int code);

} // namespace mirevo::pdfimport
