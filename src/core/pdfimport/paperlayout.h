#pragma once

#include "core/pdfimport/pdftext.h"

#include <QMap>
#include <QStringList>

namespace mirevo::pdfimport {

// The paper a booklet or an answer list names near the top of its first page, e.g. "令和5年度 秋期
// プロジェクトマネージャ試験 午前Ⅱ 問題".
struct PaperName
{
    QString era;       // 平成 or 令和
    int eraYear = 0;   // 5 in 令和5年度 (元年 is 1)
    int year = 0;      // the 年度 in the Western calendar: 2023
    QString season;    // 春期, 秋期, 特別 or empty
    QString exam;      // the examination as named: "プロジェクトマネージャ試験"
    QString paper;     // 午前Ⅰ, 午前Ⅱ or 午前

    // "令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ"
    QString title() const;
    // The bank's exam name: 午前Ⅰ → "2023年プロマネ1", 午前Ⅱ → "…プロマネ2", 午前 → "…プロマネ".
    QString examName() const;
    // This examination's paper (the morning I paper is common to several examinations and may name them
    // together).
    bool isOurExam() const;
    bool samePaper(const PaperName &other) const;
};

// The paper named in the top part of the page, nullopt when there is none.
std::optional<PaperName> findPaperName(const Page &page);

// A line of words on one page, left to right.
struct Line
{
    int page = 0;
    QList<Word> words;
    QRectF box;
    QString text() const; // words joined as read (see joinWords)
};

// Words of a page grouped into lines, top to bottom.
QList<Line> pageLines(const QList<Word> &words, int page);
// Words as a reader reads them: a space where the file put one between two words, a full-width space
// where the gap is as wide as a character, nothing otherwise (Japanese runs need no space).
QString joinWords(const QList<Word> &words);

// Page numbers ("－ 3 －", "- 3 -") and the header line that every page repeats, to be left out.
QList<QList<Line>> contentLines(const Document &document);

struct Figure
{
    int page = -1;
    QRectF box;
    bool isValid() const { return page >= 0; }
};

// Where a question sits on one page.
struct Area
{
    int page = 0;
    QRectF box;
};

// A question as found in the booklet, before it is joined with its answer.
struct FoundQuestion
{
    int number = 0;
    QString text;
    QStringList choices; // the text of each choice without its letter, in the order ア イ ウ エ
    Figure figure;       // the drawn region between the text and the choices, when there is one
    QStringList figureWords; // text inside the figure, which belongs to the figure
    QList<Area> areas;   // one per page the question is on
    QString correct;     // ア–エ from the answer list, empty when it has none

    bool acrossPages() const { return areas.size() > 1; }
};

// The questions "問1", "問2", … of a booklet in order, each with its text, choices and figure.
QList<FoundQuestion> splitQuestions(const Document &booklet);

// The answer list: question number → ア–エ, from every 問番号/正解 pair on every page, whatever the
// number of blocks side by side; notes below the table are left alone.
QMap<int, QString> readAnswers(const Document &answers);

inline const QStringList kChoiceLetters{QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"),
                                        QStringLiteral("エ")};

// A booklet and its answer list read together, or why they cannot be.
struct Paper
{
    PaperName name;
    QList<FoundQuestion> questions;
    QString error;          // a Japanese message for the learner; empty when the paper was read
    bool errorInAnswers = false; // the error concerns the answer file rather than the booklet
    bool ok() const { return error.isEmpty(); }
};

Paper readPaper(const Document &booklet, const Document &answers);

// "出典：令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 問1"
QString sourceLine(const PaperName &name, int number);

} // namespace mirevo::pdfimport
