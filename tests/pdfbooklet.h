#pragma once

#include <QImage>
#include <QMap>
#include <QRectF>
#include <QStringList>

namespace mirevo::test {

// Booklets and answer lists drawn with QPdfWriter and the Noto Sans CJK JP font, laid out as the
// examination body lays its papers out: a cover with the paper's name and instructions, a header line and
// "－ N －" on every other page, questions "問N" at the left margin, figures between the text and the
// choices. Every question is invented; what was drawn is kept so a test can compare what was read.

enum class ChoiceLayout { OnePerLine, TwoPerLine, Grid, Table };
enum class FigureKind { None, Boxes, Table, Image };

struct DrawnQuestion
{
    int number = 0;
    QString text;          // paragraphs separated by '\n'
    QStringList choices;   // without letters; for a table "cell a|cell b"
    ChoiceLayout layout = ChoiceLayout::OnePerLine;
    FigureKind figure = FigureKind::None;
    QStringList figureTexts; // drawn inside the figure
    bool nearPageEnd = false; // start close to the bottom of the page, so the question runs onto the next

    // Filled in while drawing.
    int page = -1;
    QRectF figureBox; // in points
    int figurePage = -1;
    bool acrossPages = false;

    // The choices as the bank stores them (a table's row as "a：…　b：…").
    QStringList expectedChoices() const;
};

struct DrawnPaper
{
    QString title = QStringLiteral("令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 問題");
    QString header = QStringLiteral("PM 午前Ⅱ");
    QList<DrawnQuestion> questions;
    int pages = 0; // filled in
};

// A paper of n invented questions that uses every layout in turn (one per line, two per line, grid,
// table, and the three kinds of figure), one of them across a page break.
DrawnPaper inventedPaper(int n);
// The same with about `pages` pages (longer texts), for the benchmark.
DrawnPaper longPaper(int questions, int pages);

// Draws the booklet; fills in where each question landed.
void drawBooklet(const QString &path, DrawnPaper &paper);
// The answer list: a title, the table 問番号/正解 in `blocks` blocks side by side, notes below.
void drawAnswers(const QString &path, const QString &title, const QMap<int, QString> &answers, int blocks = 2);
// The same paper and answer list as HTML for WeasyPrint, a second producer (cairo's PDF, its own text
// layout, tables, SVG figures): false with why when weasyprint is missing or fails. Where each question
// lands is not known here: only the fields are to be compared.
bool printBooklet(const QString &path, const DrawnPaper &paper, QString *why);
bool printAnswers(const QString &path, const QString &title, const QMap<int, QString> &answers, QString *why);

// A page with only an image on it, as a scanner makes it.
void drawScan(const QString &path);

// The correct letters of the invented paper: question n → ア イ ウ エ in turn.
QMap<int, QString> inventedAnswers(int n);

} // namespace mirevo::test
