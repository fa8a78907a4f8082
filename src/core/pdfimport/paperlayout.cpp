/*
 * Rebuilds questions, choices and answers from the positioned words of two PDFs. readPaper()
 * drives it: it finds the paper's name, has splitQuestions() cut the booklet into questions, joins
 * the answer list to them by number and refuses with a message when the files do not fit. Words
 * become lines in pageLines(), and contentLines() drops page numbers and running heads from the
 * booklet. Later steps judge by position, with gaps and indents measured in character widths so
 * that they scale with the print size. Y grows downwards, so a smaller top is higher on the page.
 */
#include "core/pdfimport/paperlayout.h"

#include <QRegularExpression>

#include <algorithm>

namespace mirevo::pdfimport {

namespace {

// A character's width, from the height of the word boxes (a glyph box is about 1.38 em high).
double emOf(const QRectF &box)
{
    // At least 1, so that a flat box does not turn the thresholds built on this into zero.
    return std::max(1.0, box.height() * 0.72);
}

bool isChoiceLetter(const Word &w)
{
    return kChoiceLetters.contains(w.text);
}

// "問12" (or "問" and "12" as two words) at the start of a line: its number, 0 when it is not.
int questionStart(const Line &line, int *wordsUsed)
{
    // wordsUsed is set only when the pattern matches; splitQuestions() removes that many words to
    // get the text alone.
    if (line.words.isEmpty())
        return 0;
    static const QRegularExpression joined(QStringLiteral("^問(\\d{1,3})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,3})$"));
    const QRegularExpressionMatch m = joined.match(matchForm(line.words[0].text));
    if (m.hasMatch()) {
        *wordsUsed = 1;
        return m.captured(1).toInt();
    }
    if (line.words.size() > 1 && line.words[0].text == u"問") {
        const QRegularExpressionMatch d = digits.match(matchForm(line.words[1].text));
        if (d.hasMatch()) {
            *wordsUsed = 2;
            return d.captured(1).toInt();
        }
    }
    return 0;
}

bool inMargin(const QRectF &box, const QSizeF &page, double share)
{
    // The whole box must lie in the band: with share 0.1 on a page 800 high, its bottom is above
    // 80 or its top below 720.
    return box.bottom() < page.height() * share || box.top() > page.height() * (1 - share);
}

QRectF grown(const QRectF &r, double by)
{
    return r.adjusted(-by, -by, by, by);
}

// A line of the question with the words that are left once the figure's are taken out.
struct QLine
{
    int page;
    QList<Word> words;
    QRectF box() const
    {
        // Worked out anew each time, as the words change when a figure's labels are taken out; a
        // line left empty gives a null box.
        QRectF r;
        for (const Word &w : words)
            r = r.united(w.box);
        return r;
    }
};

bool asciiLetterOrDigit(QChar c)
{
    // isLetterOrNumber() also accepts kana and kanji, so the ASCII limit is what keeps spaces out
    // of Japanese text.
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// Appends a continued line's text: nothing between Japanese runs, a space between two Latin words.
void appendRun(QString &to, const QString &more)
{
    if (!to.isEmpty() && !more.isEmpty() && asciiLetterOrDigit(to.back()) && asciiLetterOrDigit(more.front()))
        to += u' ';
    to += more;
}

} // namespace

QString PaperName::title() const
{
    QStringList parts{QStringLiteral("%1%2年度").arg(era, eraYear == 1 ? QStringLiteral("元") : QString::number(eraYear))};
    if (!season.isEmpty())
        parts << season;
    parts << exam << paper;
    return parts.join(u' ');
}

QString PaperName::examName() const
{
    // assignIds() reads this form back to build IDs, so the two must change together. 2023 and 午前Ⅱ
    // give 2023年プロマネ2; a plain 午前 adds no digit.
    const QString digit = paper == u"午前Ⅰ" ? QStringLiteral("1") : paper == u"午前Ⅱ" ? QStringLiteral("2") : QString();
    return QStringLiteral("%1年プロマネ%2").arg(year).arg(digit);
}

bool PaperName::isOurExam() const
{
    if (exam.contains(QStringLiteral("プロジェクトマネージャ")))
        return true;
    // The morning I paper is shared by the advanced examinations and is named for all of them.
    return paper == u"午前Ⅰ" && exam.contains(QStringLiteral("高度"));
}

bool PaperName::samePaper(const PaperName &other) const
{
    // The era is not compared, as the year already covers it. Two papers of our exam match even
    // when their printed exam names differ.
    return year == other.year && season == other.season && paper == other.paper && isOurExam() == other.isOurExam()
        && (exam == other.exam || (isOurExam() && other.isOurExam()));
}

std::optional<PaperName> findPaperName(const Page &page)
{
    QString top;
    for (const Line &line : pageLines(page.words, 0)) {
        if (line.box.top() > page.size.height() * 0.45)
            break;
        // Joined without separators, so a name printed over several lines still matches as one.
        top += matchForm(line.text());
    }
    static const QRegularExpression pattern(QStringLiteral(
        "(平成|令和)(\\d{1,2}|元)年度?(春期|秋期|特別)?(.{0,40}?試験)(午前(?:Ⅱ|Ⅰ|II|I|2|1)?)"));
    const QRegularExpressionMatch m = pattern.match(top);
    if (!m.hasMatch())
        return std::nullopt;
    PaperName name;
    name.era = m.captured(1);
    name.eraYear = m.captured(2) == u"元" ? 1 : m.captured(2).toInt();
    // 令和5 is 2018 + 5 = 2023, and 平成31 is 1988 + 31 = 2019.
    name.year = (name.era == u"令和" ? 2018 : 1988) + name.eraYear;
    name.season = m.captured(3);
    name.exam = m.captured(4);
    // The last group begins with 午前; what follows tells the paper. Its spellings are made one
    // because samePaper(), examName() and isOurExam() compare exact texts.
    const QString paper = m.captured(5).mid(2);
    name.paper = paper.isEmpty() ? QStringLiteral("午前")
               : (paper == u"Ⅱ" || paper == u"II" || paper == u"2") ? QStringLiteral("午前Ⅱ")
                                                                      : QStringLiteral("午前Ⅰ");
    return name;
}

QString Line::text() const
{
    return joinWords(words);
}

QString joinWords(const QList<Word> &words)
{
    QString out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            const QRectF &prev = words[i - 1].box;
            const double gap = words[i].box.left() - prev.right();
            const double em = emOf(prev);
            // With a previous box 14 high, em is about 10: a gap over 7 gives a full-width space,
            // one over 1.5 a normal space.
            if (gap > 0.7 * em)
                out += u'　';
            else if (gap > 0.15 * em || words[i - 1].spaceAfter)
                out += u' ';
        }
        out += words[i].text;
    }
    return out;
}

QList<Line> pageLines(const QList<Word> &words, int page)
{
    QList<Word> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Word &a, const Word &b) { return a.box.center().y() < b.box.center().y(); });
    QList<Line> lines;
    double lineCentre = 0;
    for (const Word &w : std::as_const(sorted)) {
        const double cy = w.box.center().y();
        // The centre of the line's first word stays the reference, so a line cannot creep down
        // word by word. Two boxes 14 high may differ by 4.9.
        if (!lines.isEmpty() && std::abs(cy - lineCentre) <= 0.35 * std::max(w.box.height(), lines.back().box.height())) {
            lines.back().words.append(w);
            lines.back().box = lines.back().box.united(w.box);
        } else {
            lines.append({page, {w}, w.box});
            lineCentre = cy;
        }
    }
    for (Line &line : lines)
        std::stable_sort(line.words.begin(), line.words.end(),
                         [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
    return lines;
}

QList<QList<Line>> contentLines(const Document &document)
{
    static const QRegularExpression pageNumber(QStringLiteral("^[-−–—―‐ー]*\\(?\\d{1,3}\\)?[-−–—―‐ー]*$"));
    QList<QList<Line>> pages;
    QHash<QString, int> repeated; // text of a line in the top or bottom margin → pages it is on
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        pages.append(pageLines(document.pages[p].words, int(p)));
        // A set, so that a text printed twice on one page counts as one page.
        QSet<QString> seen;
        for (const Line &line : std::as_const(pages.back()))
            if (inMargin(line.box, document.pages[p].size, 0.1))
                seen.insert(matchForm(line.text()));
        for (const QString &text : std::as_const(seen))
            ++repeated[text];
    }
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QSizeF size = document.pages[p].size;
        // This needs the finished counts, hence the second pass. A page number goes from the outer
        // 12%, a repeated text from the outer 10% only. A page may end up empty but stays in the
        // list, because its position is the page index used for document.pages too.
        pages[p].removeIf([&](const Line &line) {
            if (!inMargin(line.box, size, 0.12))
                return false;
            const QString text = matchForm(line.text());
            return pageNumber.match(text).hasMatch() || (inMargin(line.box, size, 0.1) && repeated.value(text) > 1);
        });
    }
    return pages;
}

QList<FoundQuestion> splitQuestions(const Document &booklet)
{
    const QList<QList<Line>> pages = contentLines(booklet);
    // The cover holds instructions that may mention questions by number; questions start after it.
    const int firstPage = (booklet.pages.size() > 1 && findPaperName(booklet.pages[0])) ? 1 : 0;

    struct Start
    {
        int page;
        int line;
        int wordsUsed;
        int number;
    };
    QList<Start> starts;
    for (int p = firstPage; p < pages.size(); ++p) {
        double left = 1e9;
        for (const Line &line : pages[p])
            left = std::min(left, line.box.left());
        for (int i = 0; i < pages[p].size(); ++i) {
            const Line &line = pages[p][i];
            int used = 0;
            const int number = questionStart(line, &used);
            // Only the next number in sequence opens a question, at most 1.5 characters in from
            // the page's leftmost line, so a 問3 mentioned inside question 5 is not taken for a
            // start. Entry s of starts thus holds question s + 1.
            if (number == int(starts.size()) + 1 && line.box.left() <= left + 1.5 * emOf(line.words[0].box))
                starts.append({p, i, used, number});
        }
    }

    QList<FoundQuestion> questions;
    for (qsizetype s = 0; s < starts.size(); ++s) {
        const Start &start = starts[s];
        // The last question ends at a made-up start past the last page; the loop below stops
        // before that page, so its line is not used as an index.
        const Start end = s + 1 < starts.size() ? starts[s + 1] : Start{int(pages.size()), 0, 0, 0};
        FoundQuestion q;
        q.number = start.number;

        // The question's lines, and per page the band of the page it has (for the drawn regions).
        QList<QLine> lines;
        QList<Area> bands;
        for (int p = start.page; p <= end.page && p < pages.size(); ++p) {
            // The range runs up to but not including to. When the next question opens a page, that
            // page gives nothing to this one.
            const int from = p == start.page ? start.line : 0;
            const int to = p == end.page ? end.line : int(pages[p].size());
            if (from >= to)
                continue;
            QRectF band;
            for (int i = from; i < to; ++i) {
                QList<Word> words = pages[p][i].words;
                // Only the number is removed; the band still measures the full line, and a number
                // alone on its line leaves no QLine.
                if (p == start.page && i == start.line)
                    words.remove(0, start.wordsUsed);
                band = band.united(pages[p][i].box);
                if (!words.isEmpty())
                    lines.append({p, words});
            }
            const QSizeF size = booklet.pages[p].size;
            // The band reaches down to the next question or to 92% of the page, so that a figure
            // below the last text line is still inside.
            const double bottom = p == end.page ? pages[p][end.line].box.top() : size.height() * 0.92;
            band.setBottom(std::max(band.bottom(), bottom - 1));
            // On a page the question runs onto, a figure may come before its first line.
            if (p != start.page)
                band.setTop(std::min(band.top(), size.height() * 0.08));
            bands.append({p, band});
        }
        if (lines.isEmpty())
            continue;

        // The choices come last: the last line that begins with ア.
        qsizetype choiceStart = -1;
        // Searching from the end keeps an earlier text line that begins with ア from being taken.
        // An ア alone on its line counts only if another line follows to hold its text.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (!lines[i].words.isEmpty() && lines[i].words[0].text == u"ア"
                && (lines[i].words.size() > 1 || i + 1 < lines.size())) {
                choiceStart = i;
                break;
            }
        }
        // A choice table: the line above the choices heads its columns with a, b, …
        QList<double> columns;
        QStringList columnNames;
        // Each word must be a single letter from a to h, on the same page as the choices; one
        // other word and the line is ordinary text.
        if (choiceStart > 0) {
            const QLine &head = lines[choiceStart - 1];
            bool allHeads = head.page == lines[choiceStart].page && !head.words.isEmpty();
            for (const Word &w : head.words) {
                const QString t = matchForm(w.text);
                allHeads = allHeads && t.size() == 1 && t[0] >= u'a' && t[0] <= u'h';
            }
            if (allHeads) {
                for (const Word &w : head.words) {
                    columns << w.box.center().x();
                    columnNames << matchForm(w.text);
                }
            }
        }
        // Everything before choiceBlock is question text, so a table's head line is left out of
        // it; without choices all lines are text.
        const qsizetype choiceBlock = choiceStart < 0 ? lines.size() : choiceStart - (columns.isEmpty() ? 0 : 1);
        // Without choices these limits are too large to be reached, so no drawing is ruled out by
        // them.
        const double choiceTop = choiceBlock < lines.size() ? lines[choiceBlock].box().top() : 1e9;
        const int choicePage = choiceBlock < lines.size() ? lines[choiceBlock].page : 1 << 30;

        // Drawn regions above the choices are the question's figure (a choice table's rules are not).
        for (const Area &band : std::as_const(bands)) {
            const Page &page = booklet.pages[band.page];
            for (const QRectF &ink : page.ink) {
                // An ink box belongs to the band by its centre, with 2 of slack, so it may reach
                // past the edge.
                if (inMargin(ink, page.size, 0.08) || ink.center().y() < band.box.top() - 2
                    || ink.center().y() > band.box.bottom() + 2)
                    continue;
                if (band.page > choicePage || (band.page == choicePage && ink.bottom() > choiceTop - 2))
                    continue;
                // The first page with fitting ink settles the figure's page; ink there is merged
                // into one box, and ink on later pages is ignored.
                if (!q.figure.isValid())
                    q.figure = {band.page, ink};
                else if (q.figure.page == band.page)
                    q.figure.box = q.figure.box.united(ink);
            }
        }
        if (q.figure.isValid()) {
            // The small growth catches labels centred on the edge of the drawing; they go to
            // figureWords instead of the text.
            const QRectF inside = grown(q.figure.box, 2);
            for (QLine &line : lines) {
                if (line.page != q.figure.page)
                    continue;
                QList<Word> kept;
                for (const Word &w : std::as_const(line.words)) {
                    if (inside.contains(w.box.center()))
                        q.figureWords << w.text;
                    else
                        kept << w;
                }
                // The line stays even when emptied, because choiceStart and choiceBlock are
                // positions in this list; later loops allow for empty lines.
                line.words = kept;
            }
        }

        // The text: lines joined as one paragraph until a line starts further right or the one before
        // ended short.
        double textLeft = 0, right = 0;
        for (qsizetype i = 0; i < choiceBlock; ++i)
            if (!lines[i].words.isEmpty())
                right = std::max(right, lines[i].box().right());
        bool first = true;
        QRectF previous;
        int previousPage = -1;
        for (qsizetype i = 0; i < choiceBlock; ++i) {
            if (lines[i].words.isEmpty())
                continue;
            const QRectF box = lines[i].box();
            const QString text = joinWords(lines[i].words);
            if (first) {
                textLeft = box.left();
                q.text = text;
                first = false;
            } else {
                const double em = emOf(lines[i].words[0].box);
                // With em 10, text starting at 100 and a right edge at 500, a line from beyond 105
                // is indented and one ending before 480 ended short; either breaks the paragraph.
                const bool indented = box.left() > textLeft + 0.5 * em;
                const bool endedShort = previous.right() < right - 2 * em;
                // A line above the figure and the next one below it are kept apart even if both
                // look full.
                const bool afterFigure = q.figure.isValid() && previousPage == q.figure.page
                                      && lines[i].page == q.figure.page && previous.bottom() < q.figure.box.top()
                                      && box.top() > q.figure.box.bottom();
                if (indented || endedShort || afterFigure)
                    q.text += u'\n' + text;
                else
                    appendRun(q.text, text);
            }
            previous = box;
            previousPage = lines[i].page;
        }

        // The choices, one per line, two per line, in a 2 × 2 grid or as table rows.
        for (qsizetype i = choiceStart < 0 ? lines.size() : choiceStart; i < lines.size(); ++i) {
            const QList<Word> &words = lines[i].words;
            QList<QList<Word>> runs; // this line's words split at each letter
            bool continues = true;   // the line's first run continues the choice before
            for (qsizetype k = 0; k < words.size(); ++k) {
                // A choice letter opens the line or stands more than 0.9 character from the word
                // before. A letter mentioned closer than that stays text, while ア and イ side by
                // side in a grid are split.
                const bool startsChoice = isChoiceLetter(words[k])
                    && (k == 0 || words[k].box.left() - words[k - 1].box.right() > 0.9 * emOf(words[k - 1].box));
                if (startsChoice) {
                    if (k == 0)
                        continues = false;
                    runs.append(QList<Word>{words[k]});
                } else {
                    if (runs.isEmpty())
                        runs.append(QList<Word>());
                    runs.back().append(words[k]);
                }
            }
            for (qsizetype r = 0; r < runs.size(); ++r) {
                QList<Word> run = runs[r];
                const bool newChoice = !(r == 0 && continues);
                if (newChoice)
                    run.removeFirst();
                QString text;
                // Each word goes to the column with the nearest centre: centres 100 and 200 put a
                // word at 140 under a. The choice then reads as heading and cell pairs, and a cell
                // without words keeps its heading. Wrapped lines skip this and are appended as
                // plain text.
                if (!columns.isEmpty() && newChoice) {
                    QList<QList<Word>> cells(columns.size());
                    for (const Word &w : std::as_const(run)) {
                        qsizetype best = 0;
                        for (qsizetype c = 1; c < columns.size(); ++c)
                            if (std::abs(w.box.center().x() - columns[c]) < std::abs(w.box.center().x() - columns[best]))
                                best = c;
                        cells[best].append(w);
                    }
                    QStringList parts;
                    for (qsizetype c = 0; c < columns.size(); ++c)
                        parts << columnNames[c] + u'：' + joinWords(cells[c]);
                    text = parts.join(u'　');
                } else {
                    text = joinWords(run);
                }
                // back() needs a choice to exist, so a run with none before it opens one.
                if (newChoice || q.choices.isEmpty())
                    q.choices.append(text);
                else
                    appendRun(q.choices.back(), text);
            }
        }

        for (const Area &band : std::as_const(bands)) {
            QRectF box;
            for (const QLine &line : std::as_const(lines))
                if (line.page == band.page && !line.words.isEmpty())
                    box = box.united(line.box());
            if (q.figure.isValid() && q.figure.page == band.page)
                box = box.united(q.figure.box);
            // The number's words were taken out of lines, so the original line is added to make
            // the area include them.
            if (band.page == start.page)
                box = box.united(pages[start.page][start.line].box);
            if (!box.isEmpty())
                q.areas.append({band.page, grown(box, 3)});
        }
        questions.append(q);
    }
    return questions;
}

QMap<int, QString> readAnswers(const Document &answers)
{
    static const QRegularExpression number(QStringLiteral("^問?(\\d{1,3})$"));
    QMap<int, QString> found;
    for (qsizetype p = 0; p < answers.pages.size(); ++p) {
        for (const Line &line : pageLines(answers.pages[p].words, int(p))) {
            // A row may hold several pairs, such as 問1 ア 問2 イ. A number counts only with a letter
            // directly after it, and that letter is skipped once used.
            for (qsizetype i = 0; i + 1 < line.words.size(); ++i) {
                const QRegularExpressionMatch m = number.match(matchForm(line.words[i].text));
                if (m.hasMatch() && isChoiceLetter(line.words[i + 1])) {
                    const int n = m.captured(1).toInt();
                    // The first answer to a number stands; later ones are ignored.
                    if (n > 0 && !found.contains(n))
                        found.insert(n, line.words[i + 1].text);
                    ++i;
                }
            }
        }
    }
    return found;
}

namespace {

bool hasText(const Document &document)
{
    for (const Page &page : document.pages)
        for (const Word &w : page.words)
            if (!w.text.trimmed().isEmpty())
                return true;
    return false;
}

std::optional<PaperName> nameOf(const Document &document)
{
    for (qsizetype p = 0; p < std::min<qsizetype>(2, document.pages.size()); ++p)
        if (auto name = findPaperName(document.pages[p]))
            return name;
    return std::nullopt;
}

} // namespace

Paper readPaper(const Document &booklet, const Document &answers)
{
    Paper paper;
    auto fail = [&](const QString &message, bool inAnswers) {
        // paper.name may already be set when this runs; only the questions are dropped.
        paper.error = message;
        paper.errorInAnswers = inAnswers;
        paper.questions.clear();
        return paper;
    };
    if (!hasText(booklet))
        return fail(QStringLiteral("文字を含まないPDFです（スキャンした画像だけのPDFからは問題を読み取れません）"), false);
    const auto name = nameOf(booklet);
    if (!name)
        return fail(QStringLiteral("問題冊子の表紙に試験の名前（例: 令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ）が見つかりません"), false);
    if (!name->isOurExam())
        return fail(QStringLiteral("プロジェクトマネージャ試験の問題冊子ではありません（表紙: %1）").arg(name->title()), false);
    paper.name = *name;
    paper.questions = splitQuestions(booklet);
    // An answer list has question numbers but never four choices to one of them; picked as the booklet,
    // with the booklet as the answers.
    auto noFourChoices = [](const QList<FoundQuestion> &questions) {
        return std::none_of(questions.begin(), questions.end(), [](const FoundQuestion &q) { return q.choices.size() == 4; });
    };
    // All three must hold: no four-choice question in this file, an answer list in it, and
    // four-choice questions in the other. It runs before the answers are checked, or a swap would
    // be reported as one of the errors below.
    if (noFourChoices(paper.questions) && !readAnswers(booklet).isEmpty() && !noFourChoices(splitQuestions(answers)))
        return fail(QStringLiteral("問題冊子と解答のPDFが逆のようです。入れ替えて選んでください"), false);
    if (!hasText(answers))
        return fail(QStringLiteral("文字を含まないPDFです（スキャンした画像だけのPDFからは解答を読み取れません）"), true);
    // An answer list without a recognisable name is accepted; only the name of another paper is
    // refused.
    if (const auto answerName = nameOf(answers); answerName && !answerName->samePaper(*name))
        return fail(QStringLiteral("解答のPDFは別の試験のものです（解答: %1、問題冊子: %2）")
                        .arg(answerName->title(), name->title()),
                    true);
    const QMap<int, QString> letters = readAnswers(answers);
    if (letters.isEmpty())
        return fail(QStringLiteral("解答のPDFに問番号と正解（ア～エ）の一覧が見つかりません"), true);
    if (paper.questions.isEmpty())
        return fail(QStringLiteral("問題冊子に問題（問1、問2、…）が見つかりません"), false);
    // A question missing from the list gets an empty letter and does not stop the import.
    for (FoundQuestion &q : paper.questions)
        q.correct = letters.value(q.number);
    return paper;
}

QString sourceLine(const PaperName &name, int number)
{
    return QStringLiteral("出典：%1 問%2").arg(name.title()).arg(number);
}

} // namespace mirevo::pdfimport
