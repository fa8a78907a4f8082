// Past papers from PDFs: booklets and answer lists drawn here with invented questions in every layout,
// read back through the reader process, and compared field by field with what was drawn.

#include "fixtures.h"
#include "pdfbooklet.h"

#include "core/bank/bankimport.h"
#include "core/bank/bankdomain.h"
#include "core/bank/pngcheck.h"
#include "core/pdfimport/categoryguess.h"
#include "core/pdfimport/paperimport.h"
#include "core/pdfimport/pdfreadprocess.h"
#include "core/editor/draftstore.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "ui/app/tform1.h"
#include "ui/pdfimport/pdfimportdialog.h"
#include "ui/editor/questioneditform.h"
#include "ui/pdfimport/pdfpageview.h"
#include "ui/editor/bankeditpage.h"
#include "ui/study/studypage.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::pdfimport;
using namespace mirevo::test;

namespace {

// The tests expect inventedPaper() to carry this name: everyFieldOfEveryQuestion compares the
// title read from the drawn booklet with it, and drawnFiles() heads the answer list with it. If
// the two differ, importPaper refuses the pair as different papers.
const QString kTitle = QStringLiteral("令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ");

QString answersTitle(const QString &paper = kTitle)
{
    // The answer list bears the paper's name plus 解答例, the booklet the same name plus 問題. The
    // reader has to strip these endings before it can tell that both belong to one paper.
    return paper + QStringLiteral(" 解答例");
}

Word word(const QString &text, double x, double y, double w = 0)
{
    return {text, QRectF(x, y, w > 0 ? w : 10.5 * text.size(), 14.5), false};
}

// A classified bank to suggest categories from: a few questions of three categories.
CategoryGuesser smallGuesser()
{
    // The categories differ in vocabulary, so a text sharing words with one entry has a clear
    // winner: WBS points to 14, 公開鍵 to 9. categorySuggestion depends on these exact words, so
    // change both together.
    CategoryGuesser g;
    g.add(QStringLiteral("作業分解構成図 WBS の要素 作業の順序 日数"), 14);
    g.add(QStringLiteral("アーンドバリュー分析 SPI CPI 進捗 費用"), 14);
    g.add(QStringLiteral("リスク登録簿 リスクの特定 対応計画"), 14);
    g.add(QStringLiteral("品質管理計画 レビュー 欠陥の密度"), 14);
    g.add(QStringLiteral("共通鍵暗号 公開鍵 認証局 ディジタル署名"), 9);
    g.add(QStringLiteral("データベースの正規化 関係 主キー 外部キー"), 6);
    return g;
}

// Keeps the folder and the paths into it together. QTemporaryDir removes its folder when
// destroyed, so the PDFs exist only as long as this object does; a test must hold on to it until
// its last read.
struct Files
{
    QTemporaryDir dir;
    DrawnPaper paper;
    QString booklet, answers;
};

// Draws a matching pair: n questions in the booklet and n answers under the same paper name. A
// positive pages asks for the long-text paper instead of the short one. The drawn description
// stays in paper, to be compared with what is read back.
std::unique_ptr<Files> drawnFiles(int n = 25, int pages = 0)
{
    auto f = std::make_unique<Files>();
    f->paper = pages > 0 ? longPaper(n, pages) : inventedPaper(n);
    f->booklet = f->dir.filePath(QStringLiteral("booklet.pdf"));
    f->answers = f->dir.filePath(QStringLiteral("answers.pdf"));
    drawBooklet(f->booklet, f->paper);
    drawAnswers(f->answers, answersTitle(), inventedAnswers(n));
    return f;
}

} // namespace

// Qt Test runs these slots in the order they are declared, and a slot ending in _data fills the
// rows for the one it is named after. They go from pages built in memory, through drawn files and
// the command line tool, to the dialog in a real window, so the first failure tends to point at
// the lowest layer.
class TestPdfImport : public QObject
{
    Q_OBJECT

private slots:
    void paperName_data();
    void paperName();
    void answersInBlocks();
    void furnitureLeftOut();
    void categorySuggestion();
    void flagsOfAnUnsureQuestion();
    void readsDrawnWords();
    void everyFieldOfEveryQuestion_data();
    void everyFieldOfEveryQuestion();
    void secondProducer();
    void refusedFiles_data();
    void refusedFiles();
    void malformedFilesNeverCrash();
    void readerFaults_data();
    void readerFaults();
    void commandLineWritesABank_data();
    void commandLineWritesABank();
    void reimportUpdatesByExamAndNumber();
    void reviewScreen();
    void reviewScreenRefusesAFile();
    void reviewScreenClosedWhileReading();
};

// Each row pairs the printed heading with the short exam name, the tidied title and whether the
// paper belongs here. The year is worked out from the era: 令和5 is 2018 + 5 = 2023 and 平成20 is 1988
// + 20 = 2008.
void TestPdfImport::paperName_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("examName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("ours");
    QTest::newRow("R5 autumn II") << "令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 問題" << "2023年プロマネ2"
                                  << "令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ" << true;
    // Full-width digits and ideographic spaces must come out as the ordinary ６ to 6 and single
    // spaces, or the same paper would get a different title depending on how its PDF was typeset.
    QTest::newRow("full-width digit, I") << "令和６年度　秋期　プロジェクトマネージャ試験　午前Ⅰ　問題" << "2024年プロマネ1"
                                         << "令和6年度 秋期 プロジェクトマネージャ試験 午前Ⅰ" << true;
    // 元 counts as year 1, so 2018 + 1 = 2019, yet it stays as 元 in the title. The two Latin
    // letters II become the single character Ⅱ.
    QTest::newRow("first year of Reiwa") << "令和元年度 秋期 プロジェクトマネージャ試験 午前II 問題" << "2019年プロマネ2"
                                         << "令和元年度 秋期 プロジェクトマネージャ試験 午前Ⅱ" << true;
    // With neither Ⅰ nor Ⅱ after 午前, the short name ends without a digit.
    QTest::newRow("morning alone, Heisei") << "平成20年度 春期 プロジェクトマネージャ試験 午前 問題" << "2008年プロマネ"
                                           << "平成20年度 春期 プロジェクトマネージャ試験 午前" << true;
    QTest::newRow("shared morning I") << "令和4年度 秋期 高度情報処理技術者試験 午前Ⅰ 問題" << "2022年プロマネ1"
                                      << "令和4年度 秋期 高度情報処理技術者試験 午前Ⅰ" << true;
    // The short name is the same as for our own paper of that year. isOurExam() is what tells them
    // apart, so the short name alone must not be used to accept a booklet.
    QTest::newRow("another exam") << "令和5年度 秋期 システム監査技術者試験 午前Ⅱ 問題" << "2023年プロマネ2"
                                  << "令和5年度 秋期 システム監査技術者試験 午前Ⅱ" << false;
}

void TestPdfImport::paperName()
{
    QFETCH(QString, top);
    QFETCH(QString, examName);
    QFETCH(QString, title);
    QFETCH(bool, ours);
    // The name as a file gives it: split into words at its spaces, over two lines.
    Page page{QSizeF(595, 842), {}, {}};
    // Both the ordinary and the ideographic space split the heading, since the full-width row uses
    // the latter.
    const QStringList parts = top.split(QRegularExpression(QStringLiteral("[ 　]")));
    double x = 80;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Year and season go on the first line, the exam and the part on the second, so
        // findPaperName has to join lines before it can match.
        const double y = i < 2 ? 100 : 120;
        if (i == 2)
            x = 80;
        page.words.append(word(parts[i], x, y));
        // The step is wider than the word, which leaves a visible gap: 令和5年度 runs from 80 to 132.5
        // and the next word starts at 150.
        x += 12 * parts[i].size() + 10;
    }
    const auto name = findPaperName(page);
    QVERIFY(name);
    QCOMPARE(name->examName(), examName);
    QCOMPARE(name->title(), title);
    QCOMPARE(name->isOurExam(), ours);
    // A page with words but no paper name must give nothing, rather than a half-filled name.
    QVERIFY(!findPaperName(Page{QSizeF(595, 842), {word(QStringLiteral("問題冊子"), 80, 100)}, {}}));
}

void TestPdfImport::answersInBlocks()
{
    // Three blocks side by side, a row of headings, a note below that names a question.
    Document doc;
    Page page{QSizeF(595, 842), {}, {}};
    // Each block holds four questions, so block 1 row 0 is question 5. Reading straight across a
    // row meets 1, 5 and 9, so the pairing of number and letter has to go by position.
    for (int b = 0; b < 3; ++b) {
        page.words << word(QStringLiteral("問番号"), 60 + b * 170, 100) << word(QStringLiteral("正解"), 130 + b * 170, 100);
        for (int r = 0; r < 4; ++r) {
            const int n = b * 4 + r + 1;
            // The last block prints bare numbers and the others 問 with the number; both forms must
            // be understood. The letter index is n % 4, so 5 takes index 1 and 8 takes index 0.
            page.words << word(b == 2 ? QString::number(n) : QStringLiteral("問%1").arg(n), 60 + b * 170, 120 + r * 20)
                       << word(kChoiceLetters[n % 4], 140 + b * 170, 120 + r * 20);
        }
    }
    // The note names 問3 but has a sentence where a letter would be. It must neither replace the
    // answer read from the table nor add an entry.
    page.words << word(QStringLiteral("注"), 60, 300) << word(QStringLiteral("問3"), 80, 300)
               << word(QStringLiteral("は全員を正解とする。"), 110, 300);
    doc.pages << page;
    const QMap<int, QString> answers = readAnswers(doc);
    QCOMPARE(answers.size(), 12);
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(answers.value(n), kChoiceLetters[n % 4]);
}

void TestPdfImport::furnitureLeftOut()
{
    Document doc;
    // Three pages are needed for a heading to be seen repeating. The heading sits at 30 and the
    // page number at 805 on a page 842 high, with the content between them at 100.
    for (int p = 0; p < 3; ++p) {
        Page page{QSizeF(595, 842), {}, {}};
        page.words << word(QStringLiteral("PM"), 60, 30, 20) << word(QStringLiteral("午前Ⅱ"), 84, 30, 30)
                   << word(QStringLiteral("問%1").arg(p + 1), 60, 100) << word(QStringLiteral("本文"), 90, 100);
        // "- 2 -" as one word, "－ 1 －" as three.
        if (p == 1)
            page.words << word(QStringLiteral("- %1 -").arg(p + 1), 290, 805);
        else
            page.words << word(QStringLiteral("－"), 280, 805) << word(QString::number(p + 1), 295, 805)
                       << word(QStringLiteral("－"), 310, 805);
        doc.pages << page;
    }
    const QList<QList<Line>> lines = contentLines(doc);
    for (const QList<Line> &page : lines) {
        QStringList texts;
        for (const Line &line : page)
            texts << line.text();
        // The question number and its text share a height and so form one line. Anything more
        // means that a heading or page number got through, and the message then shows all the
        // lines of that page.
        QVERIFY2(page.size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY(page[0].text().startsWith(u"問"));
    }
}

void TestPdfImport::categorySuggestion()
{
    const CategoryGuesser g = smallGuesser();
    // The query is not a copy of any learned text; it shares only some words with the first entry,
    // which must be enough for a sure suggestion.
    const CategoryGuess wbs = g.guess(QStringLiteral("WBS の要素ごとに作業の順序を決める"));
    QCOMPARE(wbs.category, 14);
    QVERIFY(wbs.sure());
    const CategoryGuess crypto = g.guess(QStringLiteral("公開鍵と認証局によるディジタル署名"));
    QCOMPARE(crypto.category, 9);
    // Nothing in common: no suggestion, flagged.
    const CategoryGuess none = g.guess(QStringLiteral("魚釣り"));
    // Category 0 means that there is no suggestion. It is not a category to store, and
    // importedQuestions puts the usual one in its place.
    QCOMPARE(none.category, 0);
    QVERIFY(!none.sure());
    // A guesser that has learned nothing must also answer 0 instead of failing, as happens with a
    // bank that has no questions yet.
    QCOMPARE(CategoryGuesser().guess(QStringLiteral("WBS")).category, 0);
}

void TestPdfImport::flagsOfAnUnsureQuestion()
{
    // A cover, then 問1 with only three choices whose text mentions ア, and 問2 that the answer list lacks.
    Document booklet;
    Page cover{QSizeF(595, 842), {}, {}};
    // The size is taken before the word is added, so the four parts start at 60, 156, 252 and 348
    // on one line.
    for (const QString &part : kTitle.split(u' '))
        cover.words << word(part, 60 + 12 * cover.words.size() * 8, 100);
    Page page{QSizeF(595, 842), {}, {}};
    // Choice letters stand alone at the left edge of the text, with their choices 32 points
    // further on. The ア and エ inside the sentence of 問1 belong to a longer word and must stay in
    // the text. 問2 sets its choices in two columns, so one row holds both ア and イ.
    page.words << word(QStringLiteral("問1"), 60, 100, 20) << word(QStringLiteral("次のア～エのうち、正しいものはどれか。"), 92, 100)
               << word(QStringLiteral("ア"), 92, 120) << word(QStringLiteral("一つ目"), 124, 120)
               << word(QStringLiteral("イ"), 92, 140) << word(QStringLiteral("二つ目"), 124, 140)
               << word(QStringLiteral("ウ"), 92, 160) << word(QStringLiteral("三つ目"), 124, 160)
               << word(QStringLiteral("問2"), 60, 200, 20) << word(QStringLiteral("二問目の問題文"), 92, 200)
               << word(QStringLiteral("ア"), 92, 220) << word(QStringLiteral("甲"), 124, 220)
               << word(QStringLiteral("イ"), 300, 220) << word(QStringLiteral("乙"), 332, 220)
               << word(QStringLiteral("ウ"), 92, 240) << word(QStringLiteral("丙"), 124, 240)
               << word(QStringLiteral("エ"), 300, 240) << word(QStringLiteral("丁"), 332, 240);
    booklet.pages << cover << page;
    Document answers;
    // This list has no title and no headings, and is still accepted: readPaper refuses a list that
    // names another paper, not one that names none. It leaves out 問2 to bring up NoAnswer.
    answers.pages << Page{QSizeF(595, 842), {word(QStringLiteral("問1"), 60, 100, 20), word(QStringLiteral("ウ"), 100, 100)}, {}};
    const Paper paper = readPaper(booklet, answers);
    QVERIFY2(paper.ok(), qPrintable(paper.error));
    QCOMPARE(paper.questions.size(), 2);
    QCOMPARE(paper.questions[0].text, QStringLiteral("次のア～エのうち、正しいものはどれか。"));
    QCOMPARE(paper.questions[0].choices, (QStringList{QStringLiteral("一つ目"), QStringLiteral("二つ目"), QStringLiteral("三つ目")}));
    QCOMPARE(paper.questions[1].choices, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")}));
    // An empty guesser makes every category unsure, so that flag is expected on both questions
    // besides their own fault.
    const QList<ImportedQuestion> questions = importedQuestions(paper, CategoryGuesser());
    // The whole value is compared, so a stray flag, for instance a figure or a page break seen
    // where there is none, fails here too.
    QCOMPARE(questions[0].flags(), NotFourChoices | UnsureCategory);
    QCOMPARE(questions[1].flags(), NoAnswer | UnsureCategory);
    QVERIFY(flagReasons(questions[0]).contains(QStringLiteral("選択肢が4つではありません（3つ）")));
    // With nothing to suggest from, the usual category, flagged until the learner sets another.
    QCOMPARE(questions[0].categoryNumber, middleCategoryNumber(QStringLiteral("プロジェクトマネジメント")));
    ImportedQuestion chosen = questions[0];
    // flags() works from the current fields, so setting a category is enough to clear
    // UnsureCategory; nothing has to be reset by hand. The missing choice is still reported.
    chosen.categoryNumber = 9;
    QCOMPARE(chosen.flags(), int(NotFourChoices));
}

void TestPdfImport::readsDrawnWords()
{
    // The reader gets back what QPdfWriter drew with the Japanese font, kanji as kanji (no radical forms).
    auto f = drawnFiles(3);
    const ReadResult read = readPdf(f->booklet);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.document->pages.size(), f->paper.pages);
    QStringList texts;
    for (const Word &w : read.document->pages[0].words)
        texts << w.text;
    // Words are joined with spaces, so this holds only if the exam name came back as one unbroken
    // word.
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("プロジェクトマネージャ試験")), qPrintable(texts.join(u' ')));
    const ReadResult answers = readPdf(f->answers);
    QVERIFY(answers.ok());
    QString all;
    // Joined without spaces, unlike above, so that a heading split into several words is still
    // found.
    for (const Word &w : answers.document->pages[0].words)
        all += w.text;
    // U+2F47 is the radical form of 日. It looks the same but compares as a different character, so
    // text holding it would fail searches and comparisons.
    QVERIFY2(all.contains(QStringLiteral("問番号")) && !all.contains(QChar(0x2F47)), qPrintable(all));
}

void TestPdfImport::everyFieldOfEveryQuestion_data()
{
    QTest::addColumn<int>("pages");
    // 0 makes drawnFiles() use the short paper; any positive number asks for the long one.
    QTest::newRow("short texts") << 0;
    // Long texts: many questions run onto the next page, some with their figure at its top.
    QTest::newRow("30 pages") << 30;
}

void TestPdfImport::everyFieldOfEveryQuestion()
{
    QFETCH(int, pages);
    auto f = drawnFiles(25, pages);
    // With fewer pages there would be little chance of a question crossing from one to the next,
    // which this test relies on.
    QVERIFY(f->paper.pages >= 4);
    const PaperImport read = importPaper(f->booklet, f->answers, smallGuesser(), nullptr);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.paper.name.title(), kTitle);
    QCOMPARE(read.paper.name.examName(), QStringLiteral("2023年プロマネ2"));
    QCOMPARE(read.questions.size(), 25);
    const QMap<int, QString> answers = inventedAnswers(25);
    // Comparing acrossPages for each question proves nothing if no question crosses a page. This
    // remembers whether one did, and is checked after the loop.
    bool sawAcross = false;
    for (int i = 0; i < 25; ++i) {
        const DrawnQuestion &drawn = f->paper.questions[i];
        const ImportedQuestion &q = read.questions[i];
        const QString where = QStringLiteral("問%1").arg(drawn.number);
        QCOMPARE(q.number, drawn.number);
        // Compared as a whole and exactly, so a lost line, a doubled character or a page number in
        // the middle of the text all fail.
        QVERIFY2(q.text == drawn.text, qPrintable(where + u'\n' + q.text + u'\n' + drawn.text));
        QVERIFY2(q.choices == drawn.expectedChoices(), qPrintable(where + u'\n' + q.choices.join(u'|')));
        QCOMPARE(q.correct, answers.value(drawn.number));
        QCOMPARE(q.found.acrossPages(), drawn.acrossPages);
        sawAcross = sawAcross || drawn.acrossPages;
        // The ID is the year, the part and a three-digit question number: 問5 of the 2023 paper Ⅱ
        // gets 20232005. Other tests look questions up by these IDs.
        QCOMPARE(q.id, qint64(20232000 + drawn.number));
        // A question may cover several areas; the first must be on the page where the question
        // begins, as the dialog opens that page for it.
        QCOMPARE(q.found.areas.first().page, drawn.page);
        // Without a figure all three signs must agree: no place, no picture and no flag.
        if (drawn.figure == FigureKind::None) {
            QVERIFY2(!q.figure.isValid(), qPrintable(where));
            QVERIFY(q.figurePng.isEmpty());
            QVERIFY(!(q.flags() & HasFigure));
        } else {
            QVERIFY2(q.figure.isValid(), qPrintable(where));
            // The figure's page is checked apart from the question's, because a figure may stand
            // at the top of the following page.
            QCOMPARE(q.figure.page, drawn.figurePage);
            const QRectF box = q.figure.box;
            // Each edge may be off by up to 3 points, which allows for line widths and rounding
            // but not for a neighbouring line of text being cut along.
            QVERIFY2(std::abs(box.left() - drawn.figureBox.left()) < 3 && std::abs(box.top() - drawn.figureBox.top()) < 3
                         && std::abs(box.right() - drawn.figureBox.right()) < 3
                         && std::abs(box.bottom() - drawn.figureBox.bottom()) < 3,
                     qPrintable(QStringLiteral("%1 %2,%3 %4x%5").arg(where).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
            // Words printed inside the figure belong to it and are listed here. That they are also
            // missing from the question text follows from the exact comparison above.
            QCOMPARE(q.found.figureWords, drawn.figureTexts);
            const QImage figure = QImage::fromData(q.figurePng, "PNG");
            QVERIFY(!figure.isNull());
            // The picture is 4 points wider in all than the box and is drawn at kFigureDpi, with
            // 72 points to the inch. A box 100 points wide thus gives 104 * kFigureDpi / 72
            // pixels, within 4.
            QVERIFY(std::abs(figure.width() - (box.width() + 4) * kFigureDpi / 72) < 4);
            QVERIFY(q.flags() & HasFigure);
            // The same check is applied when a bank is read and when drafts are stored, so a
            // picture failing here could not be kept.
            QVERIFY(pngProblem(q.figurePng).isEmpty());
        }
        // A masked flag is its bit value, not 1, so it is turned into a bool before it is compared
        // with one.
        QCOMPARE(bool(q.flags() & AcrossPages), drawn.acrossPages);
        QCOMPARE(bool(q.flags() & NotFourChoices), false);
        QCOMPARE(bool(q.flags() & NoAnswer), false);
    }
    QVERIFY(sawAcross);
}

void TestPdfImport::secondProducer()
{
    // The same invented paper laid out and written by WeasyPrint: its own line breaks, tables and an SVG
    // figure; every field but the figure's place is compared.
    QTemporaryDir dir;
    DrawnPaper paper = inventedPaper(14);
    const QString booklet = dir.filePath(QStringLiteral("booklet.pdf")), answers = dir.filePath(QStringLiteral("answers.pdf"));
    QString why;
    // The second file is not tried if the first fails, so why holds the reason of the step that
    // went wrong.
    if (!printBooklet(booklet, paper, &why) || !printAnswers(answers, answersTitle(), inventedAnswers(14), &why)) {
        // Only a missing program skips the test. Any other trouble in printing fails it, so that a
        // broken template is not passed over unseen.
        if (why.contains(QStringLiteral("not installed")))
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    const PaperImport read = importPaper(booklet, answers, smallGuesser(), nullptr);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.paper.name.examName(), QStringLiteral("2023年プロマネ2"));
    QCOMPARE(read.questions.size(), 14);
    const QMap<int, QString> letters = inventedAnswers(14);
    for (int i = 0; i < 14; ++i) {
        const DrawnQuestion &drawn = paper.questions[i];
        const ImportedQuestion &q = read.questions[i];
        const QString where = QStringLiteral("問%1").arg(drawn.number);
        QVERIFY2(q.text == drawn.text, qPrintable(where + u'\n' + q.text));
        QVERIFY2(q.choices == drawn.expectedChoices(), qPrintable(where + u'\n' + q.choices.join(u'|')));
        QCOMPARE(q.correct, letters.value(drawn.number));
        // Only whether there is a figure is compared, as its place is decided by the other
        // program's layout.
        QVERIFY2(q.figure.isValid() == (drawn.figure != FigureKind::None), qPrintable(where));
        QCOMPARE(q.found.figureWords, drawn.figureTexts);
    }
}

// message is a part of the expected text, not all of it. inAnswers tells which of the two places
// the bad file takes, and so which file the error has to name.
void TestPdfImport::refusedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inAnswers");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a PDF") << "text" << false << "PDFではありません";
    QTest::newRow("damaged") << "damaged" << false << "PDFが壊れていて読み取れません";
    QTest::newRow("encrypted") << "encrypted" << false << "パスワードで保護されたPDFです";
    QTest::newRow("scan") << "scan" << false << "文字を含まないPDFです";
    QTest::newRow("another exam") << "other exam" << false << "プロジェクトマネージャ試験の問題冊子ではありません";
    QTest::newRow("answers of another paper") << "other answers" << true << "解答のPDFは別の試験のものです";
    QTest::newRow("answers without a table") << "no table" << true << "問番号と正解";
    // No branch of the test creates a file for this kind, so the path points at nothing.
    QTest::newRow("missing") << "missing" << true << "ファイルを開けません";
    QTest::newRow("files swapped") << "swapped" << false << "問題冊子と解答のPDFが逆のようです";
}

void TestPdfImport::refusedFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, inAnswers);
    QFETCH(QString, message);
    auto f = drawnFiles(3);
    const QString bad = f->dir.filePath(QStringLiteral("bad.pdf"));
    if (kind == u"text") {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed by its destructor at the end of this branch, which also writes out
        // what is buffered before importPaper opens it. The damaged file below relies on the same.
        file.write("問1 これはPDFではなく、名前だけがPDFのテキストです。\n");
    } else if (kind == u"damaged") {
        QFile in(f->booklet);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(60)); // the header and nothing of the body
    } else if (kind == u"encrypted") {
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QSKIP("qpdf is not installed (scripts/install-deps installs it)");
        // The user password is what makes the file unreadable without asking; with an owner
        // password alone a PDF still opens. The lone -- ends the encryption options, and the
        // result must be 0 or there is no file to test.
        QCOMPARE(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user-pw"),
                                                             QStringLiteral("owner-pw"), QStringLiteral("256"), QStringLiteral("--"),
                                                             f->booklet, bad}),
                 0);
    } else if (kind == u"scan") {
        drawScan(bad);
    } else if (kind == u"other exam") {
        // The answer list keeps our paper's name, so both files are wrong for each other as well.
        // The expected message is the one about the booklet, which shows that the booklet's exam
        // is judged first.
        DrawnPaper other = inventedPaper(3);
        other.title = QStringLiteral("令和5年度 秋期 システム監査技術者試験 午前Ⅱ 問題");
        drawBooklet(bad, other);
    } else if (kind == u"other answers") {
        // Same exam and part, one year earlier: the year alone must be enough to refuse the list.
        drawAnswers(bad, answersTitle(QStringLiteral("令和4年度 秋期 プロジェクトマネージャ試験 午前Ⅱ")), inventedAnswers(3));
    } else if (kind == u"no table") {
        // The title matches the booklet, so the only thing left to refuse is the absence of
        // answers.
        drawAnswers(bad, answersTitle(), {}, 1);
    }
    // inAnswers is false for this kind, so bad becomes the booklet. f->answers is turned to the
    // real booklet only after the copy has been made from it.
    if (kind == u"swapped") { // the answer list picked as the booklet, the booklet as the answers
        QFile::copy(f->answers, bad);
        f->answers = f->booklet;
    }
    const QString booklet = inAnswers ? f->booklet : bad;
    const QString answers = inAnswers ? bad : f->answers;
    const PaperImport read = importPaper(booklet, answers, smallGuesser(), nullptr);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // The learner picks two files, so the error must say which one to replace.
    QCOMPARE(read.errorFile, bad);
    QVERIFY(read.questions.isEmpty());

    // And the command line writes nothing.
    const QString out = f->dir.filePath(QStringLiteral("bank"));
    QProcess tool;
    // The tool gets the same two files as the call above and must give the same reason. Its exit
    // code is 4 for a refused file, 3 for a folder already in use and 0 on success.
    tool.start(QStringLiteral(MIREVO_BANK_TOOL), {QStringLiteral("import-pdf"), booklet, answers, out});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 4);
    QVERIFY2(QString::fromUtf8(tool.readAllStandardError()).contains(message), qPrintable(read.error));
    // Not even an empty folder may be left behind.
    QVERIFY(!QFileInfo::exists(out));
}

void TestPdfImport::malformedFilesNeverCrash()
{
    // Truncated and scrambled copies of a booklet: each is read or refused in words, and this process
    // (standing in for the window) goes on.
    auto f = drawnFiles(4);
    QFile in(f->booklet);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    // A fixed seed gives the same damage for the same input bytes, so a failure can be repeated.
    QRandomGenerator random(32);
    for (int i = 0; i < 16; ++i) {
        QByteArray bytes = good;
        if (i < 6) {
            // Keeps one to six sevenths of the file: of 7000 bytes, 1000 in the first round and
            // 6000 in the sixth.
            bytes.truncate(qsizetype(good.size() * (i + 1) / 7.0));
        } else {
            // Overwrites up to 40 bytes, as a position may come up twice. The first 20 bytes are
            // spared so that the file still begins like a PDF and gets past a check of its header.
            for (int k = 0; k < 40; ++k)
                bytes[random.bounded(qsizetype(20), bytes.size())] = char(random.bounded(256));
        }
        const QString path = f->dir.filePath(QStringLiteral("fuzz%1.pdf").arg(i));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed by hand because out is still in scope when the file is read; without this the
        // last bytes could still be in the buffer.
        out.close();
        const PaperImport read = importPaper(path, f->answers, smallGuesser(), nullptr);
        // Some damage does no harm, so either outcome passes. A refusal without a reason does not.
        QVERIFY(read.ok() || !read.error.isEmpty());
    }
}

void TestPdfImport::readerFaults_data()
{
    // Stand-ins for a reader that the library took down, that hangs, or that answers nonsense.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // The shell sends the signal to itself, so the process really ends by a crash and not with an
    // error code.
    QTest::newRow("crash") << "kill -SEGV $$" << "異常終了しました";
    // exec puts sleep in the place of the shell, so stopping the reader stops sleep too and leaves
    // no child behind. 30 seconds is far beyond the 1.5 the test allows.
    QTest::newRow("hang") << "exec sleep 30" << "時間内に読み取れませんでした";
    // The reader ends normally and its JSON is well formed; the negative size has to be caught by
    // checking the values.
    QTest::newRow("nonsense") << "printf '{\"pages\": [{\"w\": -1}]}'" << "ページ目の大きさが読めません";
    // The page is sound here and the position of 90000 on a height of 842 is not, so each word is
    // checked as well as the page.
    QTest::newRow("box far off the page") << "printf '{\"pages\": [{\"w\": 595, \"h\": 842, \"words\": "
                                             "[{\"t\": \"問1\", \"b\": [0, 90000, 10, 10]}]}]}'"
                                          << "ページ目の語が読めません";
}

void TestPdfImport::readerFaults()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString reader = dir.filePath(QStringLiteral("reader.sh"));
    QFile file(reader);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
    // The script must be closed before it is run: its text has to be on disk, and Linux refuses to
    // execute a file that is open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The variable makes readPdf start this script in place of the real reader. The script ignores
    // its arguments, so any.pdf need not exist.
    qputenv("MIREVO_PDFREAD", reader.toUtf8());
    const ReadResult read = readPdf(dir.filePath(QStringLiteral("any.pdf")), 1500);
    // Unset before the first check, since a failing QVERIFY returns at once and later tests would
    // then go on using the script.
    qunsetenv("MIREVO_PDFREAD");
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
}

void TestPdfImport::commandLineWritesABank_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("examName");
    QTest::newRow("2023") << kTitle << "2023年プロマネ2";
    QTest::newRow("2024, morning I") << "令和6年度 秋期 プロジェクトマネージャ試験 午前Ⅰ" << "2024年プロマネ1";
}

void TestPdfImport::commandLineWritesABank()
{
    QFETCH(QString, title);
    QFETCH(QString, examName);
    // drawnFiles() is not used here because the title has to be changed before the booklet is
    // drawn.
    auto f = std::make_unique<Files>();
    f->paper = inventedPaper(25);
    f->paper.title = title + QStringLiteral(" 問題");
    f->booklet = f->dir.filePath(QStringLiteral("booklet.pdf"));
    f->answers = f->dir.filePath(QStringLiteral("answers.pdf"));
    drawBooklet(f->booklet, f->paper);
    drawAnswers(f->answers, answersTitle(title), inventedAnswers(25));
    const QString out = f->dir.filePath(QStringLiteral("bank"));
    QProcess tool;
    tool.start(QStringLiteral(MIREVO_BANK_TOOL), {QStringLiteral("import-pdf"), f->booklet, f->answers, out});
    QVERIFY(tool.waitForFinished(60000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(tool.exitCode() == 0, qPrintable(err));
    // The unsure questions are listed with their reasons: the one across the page break, those with figures.
    QVERIFY2(err.contains(QStringLiteral("問5: ")) && err.contains(QStringLiteral("ページをまたいでいます")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("図があります")), qPrintable(err));

    // Read back through the ordinary bank reader, pictures checked, so the folder must be one that
    // the rest of the program accepts.
    const Bank bank = readBank(out, pngProblem);
    QVERIFY2(bank.ok(), qPrintable(bank.problems.isEmpty() ? QString() : bank.problems.first().text()));
    QCOMPARE(bank.questions.size(), 25);
    // The same files are imported again in this process to compare with. The category is left out
    // of the comparison, as the tool does not suggest from smallGuesser().
    const PaperImport read = importPaper(f->booklet, f->answers, smallGuesser(), nullptr);
    for (int i = 0; i < 25; ++i) {
        const BankQuestion &b = bank.questions[i];
        const ImportedQuestion &q = read.questions[i];
        QCOMPARE(b.examName, examName);
        QCOMPARE(b.number, q.number);
        QCOMPARE(b.questState, q.text);
        QCOMPARE(b.correct, q.correct);
        QCOMPARE(b.questFig.isEmpty(), q.figurePng.isEmpty());
        // The source line uses the paper's title without 問題, followed by the question number.
        QCOMPARE(b.source, QStringLiteral("出典：%1 問%2").arg(title).arg(q.number));
        // The choices are stored in the answer field, each after its letter and an ideographic
        // space.
        QVERIFY(b.answer.startsWith(QStringLiteral("ア　") + q.choices[0]));
    }
    // A second run does not overwrite the bank written (and perhaps corrected) by the first.
    tool.start(QStringLiteral(MIREVO_BANK_TOOL), {QStringLiteral("import-pdf"), f->booklet, f->answers, out});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 3);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("空ではありません")));
}

void TestPdfImport::reimportUpdatesByExamAndNumber()
{
    // The database already has question 2 of this paper under its own ID, answered; another paper's
    // question holds the ID that question 3 would get.
    TempDb t;
    // The ID 7 is far from the 20232002 that the paper would give, so finding it again shows that
    // exam and number decide the match.
    t.addQuestion(7, QStringLiteral("2023年プロマネ2"), 2, 14);
    t.addQuestion(20232003, QStringLiteral("2022年プロマネ2"), 3, 14);
    t.addAnswer(7, 1, QDate(2024, 4, 30));
    QList<ImportedQuestion> questions;
    for (int n = 1; n <= 3; ++n) {
        ImportedQuestion q;
        q.number = n;
        questions << q;
    }
    assignIds(questions, QStringLiteral("2023年プロマネ2"), &t.db());
    QCOMPARE(questions[0].id, qint64(20232001));
    QCOMPARE(questions[1].id, qint64(7));
    // 20232003 is taken by another paper, and overwriting it would destroy that question. The new
    // ID comes from just above the paper's own block of 20232001 to 20232999, which is 20233000.
    QCOMPARE(questions[2].id, qint64(20232999 + 1));
    // Giving out IDs must leave the learner's recorded answers alone.
    QCOMPARE(t.db().scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::kAnswerTable))).toInt(), 1);
}

namespace {

// The click returns while the dialog is open, and the dialog is then found as a child of the
// window. An earlier one must be gone first, or findChild could return that instead; the result is
// null if none opened.
PdfImportDialog *openDialog(WindowSession &s)
{
    click(s.window->page<BankEditPage>(), "btnEditPdfImport");
    return s.window->findChild<PdfImportDialog *>();
}

// Reading goes on in the background, so this runs the event loop until it ends, for a minute at
// most. True means finished, not successful: a refused file gives true as well.
bool readIn(PdfImportDialog *dialog, const Files &f)
{
    dialog->setFiles(f.booklet, f.answers);
    dialog->btnPdfReadClick();
    return QTest::qWaitFor([&] { return !dialog->reading(); }, 60000);
}

// The reasons stand in column 3. Rows count from 0, so 問5 is row 4, and the row must exist.
QString flagsOf(PdfImportDialog *dialog, int row)
{
    return control<QTableWidget>(dialog, "dbgPdfQuestions")->item(row, 3)->text();
}

} // namespace

void TestPdfImport::reviewScreen()
{
    // The learner's database has question 2 of the paper already (typed by hand), answered once.
    TempDb t;
    t.addQuestion(7, QStringLiteral("2023年プロマネ2"), 2, 14);
    t.addAnswer(7, 1, QDate(2024, 4, 30));
    auto f = drawnFiles(25);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    PdfImportDialog *dialog = openDialog(s);
    QVERIFY(dialog);
    auto *list = control<QTableWidget>(dialog, "dbgPdfQuestions");
    auto *form = control<QuestionEditForm>(dialog, "frmPdfQuestion");
    auto *view = control<PdfPageView>(dialog, "pdfPageView");
    QVERIFY(readIn(dialog, *f));
    // No message box may have appeared; the log would hold its text.
    QCOMPARE(s.log.texts, QStringList());
    QCOMPARE(list->rowCount(), 25);
    QVERIFY(text(dialog, "lblPdfPaper").contains(QStringLiteral("令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ")));
    Database &db = *s.window->session().database();
    // Nothing is written before 取り込む.
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM qbpm"))).toInt(), 1);

    // 問5 runs onto the next page and has a figure: flagged for both, its page shown with its area.
    QVERIFY(flagsOf(dialog, 4).contains(QStringLiteral("ページをまたいでいます")));
    QVERIFY(flagsOf(dialog, 4).contains(QStringLiteral("図があります")));
    QVERIFY(!flagsOf(dialog, 0).contains(QStringLiteral("図があります")));
    // Selecting a row must bring both sides along: the page view shows where the question begins
    // and the form shows its draft.
    list->selectRow(4);
    const DrawnQuestion &fifth = f->paper.questions[4];
    QCOMPARE(dialog->currentPage(), fifth.page);
    QVERIFY(view->hasPage());
    QCOMPARE(form->draft().questState, fifth.text);
    QCOMPARE(form->draft().source, QStringLiteral("出典：令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 問5"));
    QVERIFY(!form->draft().questFig.isEmpty());
    // A picture of the screen for a developer to look at: MIREVO_SCREENSHOTS=folder.
    if (const QString shots = qEnvironmentVariable("MIREVO_SCREENSHOTS"); !shots.isEmpty()) {
        dialog->resize(1326, 708);
        QTest::qWait(50);
        dialog->grab().save(QDir(shots).filePath(QStringLiteral("pdfimport.png")));
    }

    // The figure of 問6 is set again by dragging a smaller rectangle on its page.
    list->selectRow(5);
    const DrawnQuestion &sixth = f->paper.questions[5];
    // The dialog opens at the question's first page. If the figure is on the next one, a single
    // step must reach it.
    if (dialog->currentPage() != sixth.figurePage)
        click(dialog, "btnPdfNextPage");
    QCOMPARE(dialog->currentPage(), sixth.figurePage);
    // The left half at full height, so that only the width changes and can be told from the figure
    // found by the reader.
    const QRectF half(sixth.figureBox.topLeft(), QSizeF(sixth.figureBox.width() / 2, sixth.figureBox.height()));
    // Places are given in page points and turned into widget pixels, whatever the zoom. Press,
    // move and release must come in this order to count as one drag.
    QTest::mousePress(view, Qt::LeftButton, {}, view->toWidget(half.topLeft()).toPoint());
    QTest::mouseMove(view, view->toWidget(half.center()).toPoint());
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->toWidget(half.bottomRight()).toPoint());
    const QImage cut = QImage::fromData(form->draft().questFig, "PNG");
    // The picture is cut to the dragged rectangle. Rounding to whole pixels on the screen makes
    // the result slightly inexact, hence the 6 pixels allowed.
    QVERIFY(std::abs(cut.width() - half.width() * kFigureDpi / 72) < 6);
    QVERIFY(dialog->questions()[5].figure.box.width() < sixth.figureBox.width() * 0.6);

    // The learner corrects 問1's text and leaves 問25 out.
    list->selectRow(0);
    form->findChild<QPlainTextEdit *>(QStringLiteral("memEditQuestion"))->setPlainText(QStringLiteral("直した問題文"));
    // The box is named after the question number, not the row: 問25 is in row 24.
    dialog->findChild<QCheckBox *>(QStringLiteral("chkPdfImport25"))->setChecked(false);
    // Leaves 問1 before importing, so the form now shows another question and the correction
    // survives only if the dialog took it over.
    list->selectRow(1);

    // Has to exist before the click, as it only records changes made from then on.
    SessionChanges changes(s.window->session());
    click(dialog, "btnPdfImport");
    QCOMPARE(s.log.texts, QStringList());
    // One change of its own kind, naming the 24 questions.
    QCOMPARE(changes.all.size(), 1);
    QCOMPARE(changes.count(SessionChange::Kind::QuestionsEdited), 1);
    QCOMPARE(changes.all.first().editedIds.size(), 24);
    // 25 read, less the one left out: 23 new questions and the learner's own, which was updated
    // and not doubled.
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM qbpm WHERE EXAM_NAME = '2023年プロマネ2'"))).toInt(), 24);
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT QUEST_STATE FROM qbpm WHERE NUMBER = 1"))).toString(), QStringLiteral("直した問題文"));
    // 問2 went onto the question the learner had, keeping its answer.
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT QUEST_STATE FROM qbpm WHERE ID = 7"))).toString(),
             f->paper.questions[1].text);
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 7").arg(schema::kAnswerTable))).toInt(), 1);
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM qbpm WHERE NUMBER = 25"))).toInt(), 0);
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT SOURCE FROM qbpm WHERE NUMBER = 3"))).toString(),
             QStringLiteral("出典：令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 問3"));
    QVERIFY(!db.scalar(Statement(QStringLiteral("SELECT QUEST_FIG FROM qbpm WHERE NUMBER = 7"))).toByteArray().isEmpty());
    // A question without a figure stores NULL and not an empty picture.
    QVERIFY(db.scalar(Statement(QStringLiteral("SELECT QUEST_FIG FROM qbpm WHERE NUMBER = 1"))).isNull());

    // They study them: the study page with the 24, the screen closed.
    QPointer<PdfImportDialog> open(dialog);
    click(dialog, "btnPdfStudy");
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<StudyPage>());
    QCOMPARE(s.window->session().qryQuestSelect().recordCount(), 24);
    QTRY_VERIFY(open.isNull());
    QCOMPARE(text(s.window->page<StudyPage>(), "lblSource"), QStringLiteral("出典：令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 問1"));

    // The learner edits 問3 in the editor; the same paper brought in again updates the rest and keeps it.
    BankQuestion edited = *editor::loadDraft(db, 20232003);
    edited.questState = QStringLiteral("学習者が書き直した問題文");
    // Stored by way of the editor, which is what makes the next import respect it. The correction
    // typed into the import dialog has no such effect, as 問1 shows below.
    QVERIFY(editor::storeDrafts(db, {edited}, pngProblem, tokyo(2024, 5, 1, 10)).ok());
    dialog = openDialog(s);
    QVERIFY(readIn(dialog, *f));
    QCOMPARE(dialog->questions()[1].id, qint64(7));
    click(dialog, "btnPdfImport");
    QCOMPARE(s.log.texts, QStringList());
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT QUEST_STATE FROM qbpm WHERE ID = 20232003"))).toString(),
             QStringLiteral("学習者が書き直した問題文"));
    // 問1 was corrected in the dialog during the first import, not in the editor, so the second
    // import puts the booklet's text back.
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT QUEST_STATE FROM qbpm WHERE NUMBER = 1"))).toString(),
             f->paper.questions[0].text);
    // The new dialog starts with every question ticked, so 問25 comes in this time and makes 25.
    QCOMPARE(db.scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM qbpm WHERE EXAM_NAME = '2023年プロマネ2'"))).toInt(), 25);
    QVERIFY(text(dialog, "lblPdfStatus").contains(QStringLiteral("編集済みの 1問")));
}

void TestPdfImport::reviewScreenRefusesAFile()
{
    TempDb t;
    auto f = drawnFiles(3);
    const QString scan = f->dir.filePath(QStringLiteral("scan.pdf"));
    drawScan(scan);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    PdfImportDialog *dialog = openDialog(s);
    // Only the booklet is replaced; the answer list is good, so the message has to name the scan.
    f->booklet = scan;
    QVERIFY(readIn(dialog, *f));
    // One box: what happened to which file and what to do first, the reason after.
    QCOMPARE(s.log.criticals().size(), 1);
    QCOMPARE(s.log.firstLines(), QStringList{QStringLiteral("過去問PDFを読み取れませんでした: %1").arg(scan)});
    QVERIFY(s.log.texts.first().contains(QStringLiteral("文字を含まないPDFです")));
    // After a refusal there is nothing to review and nothing to import, so the button must be off
    // and the table of questions stays empty.
    QCOMPARE(control<QTableWidget>(dialog, "dbgPdfQuestions")->rowCount(), 0);
    QVERIFY(!control<QPushButton>(dialog, "btnPdfImport")->isEnabled());
    QCOMPARE(s.window->session().database()->scalar(Statement(QStringLiteral("SELECT COUNT(*) FROM qbpm"))).toInt(), 0);
}

void TestPdfImport::reviewScreenClosedWhileReading()
{
    TempDb t;
    auto f = drawnFiles(25);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    // Guarded, because the dialog is destroyed during this test and the checks below must notice
    // it.
    QPointer<PdfImportDialog> dialog = openDialog(s);
    dialog->setFiles(f->booklet, f->answers);
    dialog->btnPdfReadClick();
    // No event has been handled since the click, so the reading is still going on; otherwise
    // closing would not test anything.
    QVERIFY(dialog->reading());
    dialog->close();
    QVERIFY(!dialog->isVisible());
    // The window disappears at once, but the object may live on until the reading has ended, hence
    // the long wait.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 60000);
    // The result of a reading that nobody waits for must not raise a message box.
    QCOMPARE(s.log.texts, QStringList());
}

// The widgets need a QApplication, which this main creates. The moc file is included below because
// the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestPdfImport)
#include "test_pdfimport.moc"
