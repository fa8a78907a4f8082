#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace mirevo::pdfimport {

// What the PDF reader process hands back for one file: the words of each page with their boxes and the
// drawn regions that are not words. Boxes are in points from the page's top left corner (A4 is 595 × 842).
// The layout rules (paperlayout.h) work on these plain values only, so most of them are tested without a
// PDF at all.

struct Word
{
    QString text;
    QRectF box;
    bool spaceAfter = false; // the file put a space after the word
};

struct Page
{
    QSizeF size;
    QList<Word> words;
    // Ink that is not a word (lines, boxes, images), one box per connected drawing, words masked out.
    QList<QRectF> ink;
};

struct Document
{
    QList<Page> pages;
};

// Limits the reader keeps to, so a hostile file cannot make the program read or hold without end.
constexpr qint64 kMaxPdfBytes = 200 * 1024 * 1024;
constexpr int kMaxPages = 400;
constexpr int kMaxWordsPerPage = 20000;

QByteArray toJson(const Document &document);
// The reader's answer, read as the hostile input it is: every value's type and range is checked, and
// nullopt (with why) for anything not of the expected shape.
std::optional<Document> fromJson(const QByteArray &json, QString *why);

// A word's text as stored: the Kangxi radical forms that some fonts map their kanji to (⽇ U+2F47 for 日)
// become the usual kanji, so a search or a check finds them. Everything else is kept as drawn.
QString cleanText(const QString &text);
// The text in the form the layout rules compare: full-width digits and letters as ASCII, no spaces.
QString matchForm(const QString &text);

} // namespace mirevo::pdfimport
