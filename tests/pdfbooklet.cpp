/*
 * Produces invented exam papers as PDFs, together with the facts a test needs to check what a
 * reader extracts from them. Papers are built from a fixed recipe, so the same arguments give the
 * same texts. One route draws through Qt's PDF writer at known coordinates and records pages and
 * figure boxes in the paper; the other turns the same questions into HTML and has weasyprint lay
 * them out, leaving the paper unchanged. Answer lists follow the same two routes, and a scan-like
 * page made of an image completes the set.
 */
#include "pdfbooklet.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QStandardPaths>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace mirevo::test {

namespace {

// Indexed by the choice's position, so a question can have at most four choices.
const QStringList kLetters{QStringLiteral("ア"), QStringLiteral("イ"), QStringLiteral("ウ"), QStringLiteral("エ")};
constexpr double kFont = 10.5;
// In points from the top left of an A4 sheet, about 595 by 842. Text runs from 80 to 770 down the
// page; the header at 40 and the page number at 812 lie outside that band, so body text does not
// meet them.
constexpr double kLeft = 60, kRight = 535, kTop = 80, kBottom = 770;

QFont font(double size = kFont)
{
    // Latin letters and digits from DejaVu Sans: drawn with the CJK font, Qt's PDF writer maps the digits
    // of a Latin run to no character, and a reader finds "SPI ." where "SPI 0.9" was drawn.
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")});
    f.setPointSizeF(size); // the writer runs at 72 dpi: a point is a pixel
    return f;
}

// Pieces a line may break between: a run of Latin letters and digits stays whole.
QStringList pieces(const QString &text)
{
    QStringList out;
    // Other characters become pieces of their own, including spaces and full stops. "案件A1で" gives
    // 案, 件, A1, で, while "0.9" gives 0, a full stop and 9.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i + 1;
        auto latin = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
        if (latin(text[i]))
            while (j < text.size() && latin(text[j]))
                ++j;
        out << text.mid(i, j - i);
        i = j;
    }
    return out;
}

// A cursor over the pages of one PDF. The y member is the top of the next free line and callers
// move it themselves; text() takes a baseline and leaves y alone, so drawing a line at the cursor
// means passing y + kFont.
class Writer
{
public:
    // Without a paper the pages get no header and no page number, which the answer list and the
    // scan use.
    Writer(const QString &path, DrawnPaper *paper) : m_writer(path), m_paper(paper)
    {
        // Page size, resolution and margins must be set before the painter begins, as they shape
        // the first page. With 72 dpi and no margins, one unit is one point counted from the
        // corner of the sheet.
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setResolution(72);
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        m_writer.setCreator(QStringLiteral("Mirevo tests"));
        m_painter.begin(&m_writer);
        m_painter.setFont(font());
        m_metrics = QFontMetricsF(font());
    }
    // Ending the painter finishes the PDF, so the file can be read only once the Writer has gone
    // out of scope.
    ~Writer() { m_painter.end(); }

    QPainter &p() { return m_painter; }
    const QFontMetricsF &metrics() const { return m_metrics; }
    double em() const { return kFont; }
    // 10.5 times 1.75 is 18.375 points a line.
    double lineHeight() const { return kFont * 1.75; }
    int page() const { return m_page; }
    double y = kTop;

    void text(double x, double baseline, const QString &t) { m_painter.drawText(QPointF(x, baseline), t); }

    // Furniture is drawn from here alone, so the first page, the cover, stays without it.
    void newPage()
    {
        m_writer.newPage();
        ++m_page;
        furniture();
        y = kTop;
    }
    void furniture()
    {
        if (!m_paper)
            return;
        // A page may break in the middle of a paragraph, so the body font has to be put back
        // before returning, or the remaining lines would continue in the smaller size.
        m_painter.setFont(font(9));
        text(kLeft, 40, m_paper->header);
        m_painter.drawLine(QPointF(kLeft, 50), QPointF(kRight, 50));
        // Pages are counted from 0 inside and from 1 in print: the page after the cover has index
        // 1 and shows 2.
        const QString number = QStringLiteral("－ %1 －").arg(m_page + 1);
        // 297 is about half the width of the sheet; taking off half the text's width centres the
        // number.
        text(297 - QFontMetricsF(font(9)).horizontalAdvance(number) / 2, 812, number);
        m_painter.setFont(font());
    }
    // Room for h points more on this page, else the next page.
    bool ensure(double h)
    {
        // With y at 760 a line would end at 778.375, beyond 770, so it goes to the next page. A
        // block that ends exactly at 770 still fits.
        if (y + h <= kBottom)
            return false;
        newPage();
        return true;
    }
    // Lays text out from x (first line) and wraps at left (later lines); returns whether it broke a page.
    bool paragraph(const QString &t, double first, double left)
    {
        // Pieces are gathered into line until the next one would pass the right edge, then the
        // line is drawn at the cursor. The check for room is made per line, so a paragraph may run
        // on over a page break.
        bool broke = false;
        double x = first;
        QString line;
        double lineX = first;
        auto flush = [&] {
            // ensure() stands first because it has to run for each line; with broke in front, ||
            // would skip it after the first break and later lines would run off the page.
            broke = ensure(lineHeight()) || broke;
            text(lineX, y + kFont, line);
            y += lineHeight();
            line.clear();
        };
        for (const QString &piece : pieces(t)) {
            const double w = m_metrics.horizontalAdvance(piece);
            // A line never starts with a full stop or a comma: they hang at the end of the line before.
            const bool hangs = piece == u"。" || piece == u"、";
            // A piece too wide for the column is still placed when the line is empty; breaking
            // there would just draw an empty line.
            if (x + w > kRight && !line.isEmpty() && !hangs) {
                flush();
                x = lineX = left;
            }
            line += piece;
            x += w;
        }
        // Empty text draws nothing and leaves the cursor where it was.
        if (!line.isEmpty())
            flush();
        return broke;
    }

private:
    QPdfWriter m_writer;
    QPainter m_painter;
    // QFontMetricsF has no default constructor, so it starts with a placeholder font that the
    // constructor replaces.
    QFontMetricsF m_metrics{QFont()};
    DrawnPaper *m_paper;
    int m_page = 0;
};

// One picture serves both routes, so a figure taken from either PDF can be compared with the same
// pixels.
QImage pictureImage()
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawEllipse(QRect(10, 10, 100, 100));
    p.fillRect(QRect(130, 30, 90, 60), Qt::darkGreen);
    p.drawLine(0, 0, 239, 119);
    return image;
}

// Draws at the cursor without checking for room; the caller reserves 140 points first. The tallest
// figure, the image, moves the cursor by 6 + 132 = 138. The page and the box are recorded as
// drawn, so a break must happen before this call.
void drawFigure(Writer &w, DrawnQuestion &q, double left)
{
    const double top = w.y + 6;
    q.figurePage = w.page();
    QPainter &p = w.p();
    p.setPen(QPen(Qt::black, 0.8));
    switch (q.figure) {
    case FigureKind::None:
        return;
    case FigureKind::Boxes: {
        // Boxes joined by arrows, a label in each.
        for (qsizetype i = 0; i < q.figureTexts.size(); ++i) {
            // Boxes are 80 wide and start 120 apart, which leaves the gap of 40 that the
            // connecting line spans.
            const QRectF box(left + 20 + i * 120, top + 10, 80, 36);
            p.drawRect(box);
            w.text(box.left() + 10, box.top() + 23, q.figureTexts[i]);
            if (i > 0) {
                p.drawLine(QPointF(box.left() - 40, box.center().y()), QPointF(box.left(), box.center().y()));
                p.drawLine(QPointF(box.left() - 6, box.center().y() - 4), QPointF(box.left(), box.center().y()));
            }
        }
        // One rectangle around the whole row: three boxes give 80 + 2 × 120 = 320 points.
        q.figureBox = QRectF(left + 20, top + 10, 80 + (q.figureTexts.size() - 1) * 120, 36);
        w.y = top + 60;
        break;
    }
    // The texts are read in pairs, heading first: six of them make three rows. An odd last text
    // would be dropped by the division.
    case FigureKind::Table: {
        // A table of the question: two columns, a heading row and rows of figures.
        const int rows = int(q.figureTexts.size() / 2);
        const double cw = 110, rh = 20;
        for (int r = 0; r <= rows; ++r)
            p.drawLine(QPointF(left + 20, top + r * rh), QPointF(left + 20 + 2 * cw, top + r * rh));
        for (int c = 0; c <= 2; ++c)
            p.drawLine(QPointF(left + 20 + c * cw, top), QPointF(left + 20 + c * cw, top + rows * rh));
        // The remainder picks the column and the quotient the row: text 3 lands in the second
        // column of the second row.
        for (int i = 0; i < rows * 2; ++i)
            w.text(left + 28 + (i % 2) * cw, top + (i / 2) * rh + 14, q.figureTexts[i]);
        q.figureBox = QRectF(left + 20, top, 2 * cw, rows * rh);
        w.y = top + rows * rh + 12;
        break;
    }
    case FigureKind::Image: {
        const QRectF box(left + 40, top, 240, 120);
        p.drawImage(box, pictureImage());
        q.figureBox = box;
        w.y = top + 132;
        break;
    }
    }
}

// Draws each choice on a single line without wrapping, so its text must be short enough for the
// column. In the layouts other than the table, room is checked line by line, so the choices of one
// question may be split between two pages.
void drawChoices(Writer &w, DrawnQuestion &q, double left)
{
    const double em = w.em();
    const double x = left + em;
    auto choice = [&](int i, double cx) {
        w.text(cx, w.y + kFont, kLetters[i]);
        w.text(cx + 2 * em, w.y + kFont, q.choices[i]);
    };
    switch (q.layout) {
    case ChoiceLayout::OnePerLine:
        for (int i = 0; i < q.choices.size(); ++i) {
            w.ensure(w.lineHeight());
            choice(i, x);
            w.y += w.lineHeight();
        }
        break;
    // The second choice follows the end of the first at a distance of three ems, so the second
    // column starts at a different place when the texts differ in width.
    case ChoiceLayout::TwoPerLine:
        for (int i = 0; i < q.choices.size(); i += 2) {
            w.ensure(w.lineHeight());
            choice(i, x);
            if (i + 1 < q.choices.size())
                choice(i + 1, x + 2 * em + w.metrics().horizontalAdvance(q.choices[i]) + 3 * em);
            w.y += w.lineHeight();
        }
        break;
    // Here the second choice has a fixed offset, so the columns line up whatever the first one's
    // width.
    case ChoiceLayout::Grid:
        for (int i = 0; i < q.choices.size(); i += 2) {
            w.ensure(w.lineHeight());
            choice(i, x);
            if (i + 1 < q.choices.size())
                choice(i + 1, x + 230);
            w.y += w.lineHeight();
        }
        break;
    case ChoiceLayout::Table: {
        // Headed columns a, b; one row per choice, ruled.
        const double rh = 20, c0 = x + 3 * em, cw = 150;
        // The table is kept on one page. Five rows are ruled, a heading and four choices, so this
        // layout expects exactly four.
        w.ensure(rh * 5 + 4);
        const double top = w.y;
        QPainter &p = w.p();
        p.setPen(QPen(Qt::black, 0.8));
        for (int r = 0; r <= 5; ++r)
            p.drawLine(QPointF(x - 4, top + r * rh), QPointF(c0 + 2 * cw, top + r * rh));
        for (double cx : {x - 4, c0, c0 + cw, c0 + 2 * cw})
            p.drawLine(QPointF(cx, top), QPointF(cx, top + 5 * rh));
        w.text(c0 + cw / 2 - 3, top + 14, QStringLiteral("a"));
        w.text(c0 + cw + cw / 2 - 3, top + 14, QStringLiteral("b"));
        for (int i = 0; i < q.choices.size(); ++i) {
            // A table choice holds its cells in one string: "計画|実績" puts 計画 under a and 実績 under
            // b.
            const QStringList cells = q.choices[i].split(u'|');
            const double base = top + (i + 1) * rh + 14;
            w.text(x + 2, base, kLetters[i]);
            for (int c = 0; c < cells.size(); ++c)
                w.text(c0 + 8 + c * cw, base, cells[c]);
        }
        w.y = top + 5 * rh + 6;
        break;
    }
    }
}

} // namespace

QStringList DrawnQuestion::expectedChoices() const
{
    if (layout != ChoiceLayout::Table)
        return choices;
    QStringList out;
    for (const QString &c : choices) {
        const QStringList cells = c.split(u'|');
        out << QStringLiteral("a：%1　b：%2").arg(cells.value(0), cells.value(1));
    }
    return out;
}

// Layouts and figures repeat every seven questions, so n must be at least 7 to cover them all.
// There are seven subjects as well, so questions 1 and 8 share both subject and layout and differ
// by the number in their text.
DrawnPaper inventedPaper(int n)
{
    // Invented texts, built from parts so each question differs.
    const QStringList subjects{QStringLiteral("作業分解構成図"), QStringLiteral("アーンドバリュー分析"),
                               QStringLiteral("リスク登録簿"), QStringLiteral("変更管理委員会"),
                               QStringLiteral("ステークホルダ登録簿"), QStringLiteral("品質管理計画"),
                               QStringLiteral("クリティカルチェーン法")};
    DrawnPaper paper;
    for (int i = 1; i <= n; ++i) {
        DrawnQuestion q;
        q.number = i;
        const QString subject = subjects[(i - 1) % subjects.size()];
        q.text = QStringLiteral("架空の工房Xが進める第%1期の案件で、%2の使い方について述べたもののうち、最も適切なものはどれか。")
                     .arg(i)
                     .arg(subject);
        // Every third question gets a second paragraph with Latin letters and digits. A table
        // question loses it again below, where its text is replaced: 18 is divisible by 3 but has
        // kind 3.
        if (i % 3 == 0)
            q.text += QStringLiteral("\nここで、案件の規模は SPI 0.9 の状態から始まるものとする。");
        const int kind = (i - 1) % 7;
        // Kinds 1 to 3 vary the choices and kinds 4 to 6 add a figure, so a question never has
        // both an unusual layout and a figure.
        q.layout = kind == 1 ? ChoiceLayout::TwoPerLine
                 : kind == 2 ? ChoiceLayout::Grid
                 : kind == 3 ? ChoiceLayout::Table
                             : ChoiceLayout::OnePerLine;
        if (q.layout == ChoiceLayout::Table) {
            q.text = QStringLiteral("%1について、a、bに入れる字句の適切な組合せはどれか。").arg(subject);
            q.choices = {QStringLiteral("計画|実績"), QStringLiteral("計画|予測"), QStringLiteral("実績|計画"),
                         QStringLiteral("予測|実績")};
        } else if (q.layout == ChoiceLayout::OnePerLine) {
            q.choices = {QStringLiteral("%1は、作業の順序を決めるために第%2週に作る。").arg(subject).arg(i),
                         QStringLiteral("%1は、費用の見積りを締めた後に見直さない。").arg(subject),
                         QStringLiteral("%1は、WBS の要素ごとに責任者を一人決める。").arg(subject),
                         QStringLiteral("%1は、完了した案件の記録から毎回作り直す。").arg(subject)};
        } else {
            // Short texts, so that two fit on a line: question 2 offers 2日, 4日, 6日 and 8日.
            q.choices = {QStringLiteral("%1日").arg(i), QStringLiteral("%1日").arg(i + 2), QStringLiteral("%1日").arg(i + 4),
                         QStringLiteral("%1日").arg(i + 6)};
        }
        q.figure = kind == 4 ? FigureKind::Boxes : kind == 5 ? FigureKind::Table : kind == 6 ? FigureKind::Image
                                                                                            : FigureKind::None;
        if (q.figure == FigureKind::Boxes)
            q.figureTexts = {QStringLiteral("作業A"), QStringLiteral("作業B"), QStringLiteral("作業C")};
        if (q.figure == FigureKind::Table)
            q.figureTexts = {QStringLiteral("工程"), QStringLiteral("日数"), QStringLiteral("設計"),
                             QStringLiteral("12日"), QStringLiteral("試験"), QStringLiteral("8日")};
        // Question 5 also has the boxes figure. When it starts in the last two lines of a page,
        // the room reserved for the figure forces a break, which gives a question that spans two
        // pages.
        q.nearPageEnd = i == 5;
        paper.questions.append(q);
    }
    return paper;
}

// Adds the same number of extra paragraphs to each question, by whole-number division: 25
// questions over 21 pages give 400 / 25 - 5 = 11. Small requests give none, so the result may have
// a different page count. questions must be above zero.
DrawnPaper longPaper(int questions, int pages)
{
    DrawnPaper paper = inventedPaper(questions);
    // Longer texts, so the booklet fills about the pages asked for.
    const int extra = std::max(0, (pages - 1) * 20 / questions - 5);
    // The paragraphs are added to the finished texts, so table questions, whose text was replaced,
    // get them too.
    for (DrawnQuestion &q : paper.questions)
        for (int i = 0; i < extra; ++i)
            q.text += QStringLiteral("\n架空の条件%1として、各工程の担当者は週に一度、進捗と課題を記録して報告する。").arg(i + 1);
    return paper;
}

// Fills in the paper while drawing: the page, figure place and split of each question, and the
// page count at the end. Read those fields after the call. Pages are counted from 0 with the cover
// as page 0, so the first question is on page 1.
void drawBooklet(const QString &path, DrawnPaper &paper)
{
    Writer w(path, &paper);
    // The cover: the paper's name near the top, and instructions that mention questions by number.
    w.p().setFont(font(16));
    w.text(kLeft + 20, 120, paper.title);
    w.p().setFont(font());
    w.y = 200;
    for (const QString &line : {QStringLiteral("1. 試験時間は 40 分です。"), QStringLiteral("2. 問1 ～ 問25 のすべてに解答してください。"),
                                QStringLiteral("3. 解答は、解答用紙の記号をマークしてください。")}) {
        w.text(kLeft, w.y + kFont, line);
        w.y += w.lineHeight();
    }
    w.newPage();
    const double em = w.em();
    for (DrawnQuestion &q : paper.questions) {
        // Moves the cursor down to exactly two lines above the bottom, 733.25, which still passes
        // the check for room below. If the page is already fuller, the question moves to the next
        // page instead.
        if (q.nearPageEnd)
            w.y = std::max(w.y, kBottom - 2 * w.lineHeight());
        w.ensure(w.lineHeight() * 2);
        const int firstPage = w.page();
        // Taken after the check for room, so it is the page where the label really stands.
        q.page = firstPage;
        const QString label = QStringLiteral("問%1").arg(q.number);
        w.text(kLeft, w.y + kFont, label);
        // The indent depends on the label's width, so questions with two digits have their text
        // further right.
        const double textLeft = kLeft + w.metrics().horizontalAdvance(label) + em;
        const QStringList paragraphs = q.text.split(u'\n');
        // The first paragraph continues on the label's line. Later ones start one em further in
        // and wrap back to the common left edge.
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            w.paragraph(paragraphs[i], i == 0 ? textLeft : textLeft + em, textLeft);
        if (q.figure != FigureKind::None) {
            // Reserved before drawing so that a figure is not cut by the page end; the question's
            // text then stays behind on the page before.
            w.ensure(140);
            drawFigure(w, q, textLeft);
        }
        drawChoices(w, q, textLeft);
        // Compared after the choices, so a break in the text, before the figure or among the
        // choices counts.
        q.acrossPages = w.page() != firstPage;
        w.y += w.lineHeight();
    }
    paper.pages = w.page() + 1;
}

// Everything goes on one page without a check for room, so answers and blocks must be chosen to
// fit. blocks must be at least 1.
void drawAnswers(const QString &path, const QString &title, const QMap<int, QString> &answers, int blocks)
{
    Writer w(path, nullptr);
    w.p().setFont(font(14));
    w.text(kLeft, 90, title);
    w.p().setFont(font());
    const QList<int> numbers = answers.keys();
    // Rounded up, so the last block takes what is left: 25 answers in two blocks give 13 and 12.
    const qsizetype perBlock = (numbers.size() + blocks - 1) / blocks;
    const double top = 130, rh = 20, bw = 150;
    w.p().setPen(QPen(Qt::black, 0.8));
    for (int b = 0; b < blocks; ++b) {
        const double left = kLeft + b * (bw + 40);
        w.text(left + 8, top + 14, QStringLiteral("問番号"));
        w.text(left + 88, top + 14, QStringLiteral("正解"));
        const qsizetype from = b * perBlock, to = std::min<qsizetype>(numbers.size(), from + perBlock);
        for (qsizetype i = from; i < to; ++i) {
            // Row 0 holds the headings, hence the + 1.
            const double base = top + (i - from + 1) * rh + 14;
            w.text(left + 8, base, QStringLiteral("問%1").arg(numbers[i]));
            w.text(left + 96, base, answers.value(numbers[i]));
        }
        // Each block is ruled to its own length, so a shorter last block has no empty rows.
        const double bottom = top + (to - from + 1) * rh;
        for (qsizetype r = 0; r <= to - from + 1; ++r)
            w.p().drawLine(QPointF(left, top + r * rh), QPointF(left + bw, top + r * rh));
        for (double x : {left, left + 80, left + bw})
            w.p().drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    // Placed by the longest block, with one free row: 13 answers a block put the notes at 130 + 15
    // × 20 = 430.
    const double notes = top + (perBlock + 2) * rh;
    w.text(kLeft, notes, QStringLiteral("注 問3は、選択肢イも正解として扱う架空の注記です。"));
    w.text(kLeft, notes + 18, QStringLiteral("（この一覧は試験のための架空のものです）"));
}

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Writes the HTML next to the PDF, under the same name with .html added, and leaves it there. why
// must point to a string, which receives the reason when the program is not found or its run
// fails.
bool weasyprint(const QString &html, const QString &path, QString *why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("weasyprint"));
    if (program.isEmpty()) {
        *why = QStringLiteral("weasyprint is not installed (scripts/install-deps installs it)");
        return false;
    }
    const QString source = path + QStringLiteral(".html");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0)
        return false;
    // Closing flushes the text to disk before the other process reads it.
    file.close();
    QProcess process;
    process.start(program, {source, path});
    // Waits up to two minutes. A program that does not start also ends here, as there is nothing
    // to wait for.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *why = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

// Imitates the drawn pages: nearly the same margins, and a first page without header or number.
// The header text is fixed here and is not taken from the paper. Both print functions insert this
// block, so a change affects booklets and answer lists alike.
const char *const kPageStyle = R"(
@page { size: A4; margin: 80pt 60pt 70pt 60pt;
  @top-left { content: "PM 午前Ⅱ"; font-size: 9pt; }
  @bottom-center { content: "－ " counter(page) " －"; font-size: 9pt; } }
@page :first { @top-left { content: none; } @bottom-center { content: none; } }
body { font-family: "Noto Sans CJK JP"; font-size: 10.5pt; line-height: 1.7; }
h1 { font-size: 16pt; font-weight: normal; }
.cover { page-break-after: always; }
.q { padding-left: 2.5em; margin: 0 0 1.4em 0; }
.q p { margin: 0; }
.q p.first { text-indent: -2.5em; }
.q p.next { text-indent: 1em; }
.n { display: inline-block; width: 2.5em; text-indent: 0; }
.c { padding-left: 1em; }
.l { display: inline-block; width: 2em; }
.cell { display: inline-block; }
.pair .cell { padding-right: 3em; }
.grid .cell { width: 16em; }
table { border-collapse: collapse; margin: 4pt 0 4pt 1em; }
td { border: 0.8pt solid black; padding: 2pt 10pt; text-align: center; }
table.choices td { width: 9em; }
table.choices td.l { width: 1.5em; }
figure { margin: 6pt 0 6pt 1em; }
)";

} // namespace

// Page breaks are left to weasyprint and the paper is const, so no page or figure box is recorded;
// tests on this PDF can compare texts but not places.
bool printBooklet(const QString &path, const DrawnPaper &paper, QString *why)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>%1</style></head><body>")
                       .arg(QString::fromUtf8(kPageStyle));
    html += QStringLiteral("<div class=\"cover\"><h1>%1</h1><p>1. 試験時間は 40 分です。</p><p>2. 問1 ～ 問25 のすべてに解答してください。</p></div>")
                .arg(escaped(paper.title));
    for (const DrawnQuestion &q : paper.questions) {
        html += QStringLiteral("<div class=\"q\">");
        const QStringList paragraphs = q.text.split(u'\n');
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            html += i == 0 ? QStringLiteral("<p class=\"first\"><span class=\"n\">問%1</span>%2</p>").arg(q.number).arg(escaped(paragraphs[i]))
                           : QStringLiteral("<p class=\"next\">%1</p>").arg(escaped(paragraphs[i]));
        switch (q.figure) {
        case FigureKind::None:
            break;
        case FigureKind::Boxes: {
            // Uses the same spacing as drawFigure. The view is 380 wide and three boxes end at
            // 320; a fourth would reach 440 and be cut off.
            QString svg = QStringLiteral("<figure><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"380pt\" height=\"50pt\" viewBox=\"0 0 380 50\">");
            for (qsizetype i = 0; i < q.figureTexts.size(); ++i) {
                svg += QStringLiteral("<rect x=\"%1\" y=\"5\" width=\"80\" height=\"36\" fill=\"none\" stroke=\"black\"/>"
                                      "<text x=\"%2\" y=\"28\" font-family=\"Noto Sans CJK JP\" font-size=\"10.5\">%3</text>")
                           .arg(i * 120)
                           .arg(i * 120 + 10)
                           .arg(escaped(q.figureTexts[i]));
                if (i > 0)
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"23\" x2=\"%2\" y2=\"23\" stroke=\"black\"/>").arg(i * 120 - 40).arg(i * 120);
            }
            html += svg + QStringLiteral("</svg></figure>");
            break;
        }
        case FigureKind::Table: {
            html += QStringLiteral("<table>");
            for (qsizetype i = 0; i + 1 < q.figureTexts.size(); i += 2)
                html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(escaped(q.figureTexts[i]), escaped(q.figureTexts[i + 1]));
            html += QStringLiteral("</table>");
            break;
        }
        case FigureKind::Image: {
            // The picture is embedded as base64, so the HTML needs no second file beside it.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            pictureImage().save(&buffer, "PNG");
            html += QStringLiteral("<figure><img style=\"width: 240pt\" src=\"data:image/png;base64,%1\"></figure>")
                        .arg(QString::fromLatin1(png.toBase64()));
            break;
        }
        }
        switch (q.layout) {
        case ChoiceLayout::OnePerLine:
            for (int i = 0; i < q.choices.size(); ++i)
                html += QStringLiteral("<div class=\"c\"><span class=\"l\">%1</span>%2</div>").arg(kLetters[i], escaped(q.choices[i]));
            break;
        // Both layouts share the markup of two cells a line and differ by the class: grid gives
        // the cells a fixed width, pair just a space after each.
        case ChoiceLayout::TwoPerLine:
        case ChoiceLayout::Grid:
            for (int i = 0; i < q.choices.size(); i += 2) {
                html += QStringLiteral("<div class=\"c %1\">").arg(q.layout == ChoiceLayout::Grid ? u"grid" : u"pair");
                // The upper limit lets an odd last choice stand alone on its line.
                for (int k = i; k < std::min<int>(i + 2, int(q.choices.size())); ++k)
                    html += QStringLiteral("<span class=\"cell\"><span class=\"l\">%1</span>%2</span>").arg(kLetters[k], escaped(q.choices[k]));
                html += QStringLiteral("</div>");
            }
            break;
        case ChoiceLayout::Table:
            html += QStringLiteral("<table class=\"choices\"><tr><td class=\"l\"></td><td>a</td><td>b</td></tr>");
            for (int i = 0; i < q.choices.size(); ++i) {
                const QStringList cells = q.choices[i].split(u'|');
                html += QStringLiteral("<tr><td class=\"l\">%1</td><td>%2</td><td>%3</td></tr>")
                            .arg(kLetters[i], escaped(cells.value(0)), escaped(cells.value(1)));
            }
            html += QStringLiteral("</table>");
            break;
        }
        html += QStringLiteral("</div>");
    }
    return weasyprint(html + QStringLiteral("</body></html>"), path, why);
}

bool printAnswers(const QString &path, const QString &title, const QMap<int, QString> &answers, QString *why)
{
    // Two tables side by side, notes below.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>%1 "
                                  "table.a { display: inline-table; margin-right: 40pt; vertical-align: top; }</style></head><body><h1>%2</h1>")
                       .arg(QString::fromUtf8(kPageStyle), escaped(title));
    const QList<int> numbers = answers.keys();
    // Rounded up, so the left table has the extra row: 25 answers split into 13 and 12.
    const qsizetype half = (numbers.size() + 1) / 2;
    for (int b = 0; b < 2; ++b) {
        html += QStringLiteral("<table class=\"a\"><tr><td>問番号</td><td>正解</td></tr>");
        for (qsizetype i = b * half; i < std::min(numbers.size(), (b + 1) * half); ++i)
            html += QStringLiteral("<tr><td>問%1</td><td>%2</td></tr>").arg(numbers[i]).arg(answers.value(numbers[i]));
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<p>注 問3は、選択肢イも正解として扱う架空の注記です。</p></body></html>");
    return weasyprint(html, path, why);
}

// The page holds one image and no text, so a reader finds no characters on it.
void drawScan(const QString &path)
{
    Writer w(path, nullptr);
    QImage scan(600, 840, QImage::Format_Grayscale8);
    scan.fill(235);
    QPainter p(&scan);
    // Dark bars stand in for lines of print. Their width varies with y: the bar at 100 is 430 wide
    // and the one at 124 is 454.
    for (int y = 100; y < 700; y += 24)
        p.fillRect(QRect(60, y, 400 + (y % 70), 10), Qt::black);
    w.p().drawImage(QRectF(0, 0, 595, 842), scan);
}

QMap<int, QString> inventedAnswers(int n)
{
    QMap<int, QString> answers;
    // The step of 3 runs through the four letters in a fixed cycle: 1 gives ア, 2 エ, 3 ウ, 4 イ, and
    // 5 ア again. Tests can thus work out the expected letter for each number.
    for (int i = 1; i <= n; ++i)
        answers.insert(i, kLetters[(i * 3 + 1) % 4]);
    return answers;
}

} // namespace mirevo::test
