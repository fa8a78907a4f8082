/*
 * Turns the questions read from a paper into editable records and then into bank questions.
 * addClassified() has to feed the guesser first, since importedQuestions() asks it for a category
 * per question; assignIds() then settles the IDs, and bankQuestion() combines a record with the
 * paper's name. writeBankFolder() stores the confirmed records as files, going through
 * bankQuestion() for each. Flags are worked out from a record's current fields whenever asked, so
 * nothing has to be refreshed after an edit.
 */
#include "core/pdfimport/importedpaper.h"

#include "core/bank/bankdomain.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>

namespace mirevo::pdfimport {

namespace {

// The text a suggestion and a search compare: the question and its choices.
QString comparedText(const QString &text, const QString &choices)
{
    return text + u'\n' + choices;
}

QString answerField(const QStringList &choices)
{
    // Choices past the known letters are marked ？ instead of being dropped, so a misread question
    // still shows all its text.
    QStringList lines;
    for (qsizetype i = 0; i < choices.size(); ++i)
        lines << (i < kChoiceLetters.size() ? kChoiceLetters[i] : QStringLiteral("？")) + u'　' + choices[i];
    return lines.join(u'\n');
}

QString figurePath(const ImportedQuestion &q)
{
    // At least two digits, padded with zeros: question 5 gives figures/q05.png.
    return QStringLiteral("figures/q%1.png").arg(q.number, 2, 10, QLatin1Char('0'));
}

void save(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no half-written file under this name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DbError(QStringLiteral("ファイルを書き込めません: %1").arg(path), DbFault::Other, path);
}

} // namespace

int ImportedQuestion::flags() const
{
    int f = 0;
    if (choices.size() != 4)
        f |= NotFourChoices;
    if (!kChoiceLetters.contains(correct))
        f |= NoAnswer;
    // Either the image or the place to cut it from is enough, so the flag shows even before the
    // figure is cut.
    if (!figurePng.isEmpty() || figure.isValid())
        f |= HasFigure;
    if (found.acrossPages())
        f |= AcrossPages;
    // Picking another category drops the flag; staying with the suggested one keeps it, whatever
    // else was edited.
    if (!guess.sure() && categoryNumber == suggestedCategory)
        f |= UnsureCategory;
    return f;
}

QStringList flagReasons(const ImportedQuestion &q)
{
    QStringList reasons;
    const int f = q.flags();
    if (f & NotFourChoices)
        reasons << QStringLiteral("選択肢が4つではありません（%1つ）").arg(q.choices.size());
    if (f & NoAnswer)
        reasons << QStringLiteral("解答の一覧に正解がありません");
    if (f & HasFigure)
        reasons << QStringLiteral("図があります（範囲を確かめてください）");
    if (f & AcrossPages)
        reasons << QStringLiteral("ページをまたいでいます");
    // Category 0 means the guesser found nothing comparable, so there is no percentage to show.
    if (f & UnsureCategory)
        reasons << (q.guess.category == 0
                        ? QStringLiteral("中分類を推定できません")
                        : QStringLiteral("中分類の推定が不確かです（確からしさ %1%）").arg(qRound(q.guess.confidence * 100)));
    return reasons;
}

QList<ImportedQuestion> importedQuestions(const Paper &paper, const CategoryGuesser &guesser)
{
    QList<ImportedQuestion> out;
    for (const FoundQuestion &found : paper.questions) {
        ImportedQuestion q;
        q.found = found;
        q.number = found.number;
        q.text = found.text;
        q.choices = found.choices;
        q.correct = found.correct;
        q.figure = found.figure;
        q.guess = guesser.guess(comparedText(found.text, found.choices.join(u'\n')));
        // With nothing similar to go by, the category most of this exam's questions are in, flagged.
        q.suggestedCategory = q.guess.category > 0 ? q.guess.category : middleCategoryNumber(QStringLiteral("プロジェクトマネジメント"));
        // guess.category stays 0 when the fallback was used, which makes guess.sure() false and so
        // raises UnsureCategory.
        q.categoryNumber = q.suggestedCategory;
        out.append(q);
    }
    return out;
}

void addClassified(CategoryGuesser &guesser, Database &db)
{
    QSqlQuery rows = db.exec(Statement(QStringLiteral("SELECT QUEST_STATE, ANSWER, category_number FROM %1")
                                           .arg(schema::kQuestionTable)));
    // A row without a category reads as 0, which add() ignores.
    while (rows.next())
        guesser.add(comparedText(rows.value(0).toString(), rows.value(1).toString()), rows.value(2).toInt());
}

void addClassified(CategoryGuesser &guesser, const QList<BankQuestion> &questions)
{
    for (const BankQuestion &q : questions)
        guesser.add(comparedText(q.questState, q.answer), q.categoryNumber);
}

void assignIds(QList<ImportedQuestion> &questions, const QString &examName, Database *db)
{
    QHash<int, qint64> byNumber; // this exam's questions already in the database
    QSet<qint64> taken;
    qint64 largest = 0;
    if (db) {
        QSqlQuery rows = db->exec(Statement(QStringLiteral("SELECT ID, EXAM_NAME, NUMBER FROM %1").arg(schema::kQuestionTable)));
        while (rows.next()) {
            const qint64 id = rows.value(0).toLongLong();
            taken.insert(id);
            largest = std::max(largest, id);
            // If the exam has the same number twice, the first row read keeps it.
            if (rows.value(1).toString() == examName && !byNumber.contains(rows.value(2).toInt()))
                byNumber.insert(rows.value(2).toInt(), id);
        }
    }
    static const QRegularExpression exam(QStringLiteral("^(\\d{4})年プロマネ(\\d?)$"));
    const QRegularExpressionMatch m = exam.match(examName);
    // 2023年プロマネ2 gives 2023 × 10000 + 2 × 1000 = 20232000. A missing digit counts as 0, and a name
    // of another form gives base 0, which sends new questions to the fallback below.
    const qint64 base = m.hasMatch() ? m.captured(1).toLongLong() * 10000 + m.captured(2).toLongLong() * 1000 : 0;
    for (ImportedQuestion &q : questions) {
        if (const auto it = byNumber.constFind(q.number); it != byNumber.constEnd()) {
            q.id = it.value();
            continue;
        }
        qint64 id = base + q.number;
        // Numbers from 1000 up would reach into the next digit's range. The fallback starts after
        // both this paper's range and the largest ID seen: with base 20232000, 20232005 taken and
        // 20232025 the largest, it gives 20233000, then 20233001.
        if (base == 0 || q.number >= 1000 || taken.contains(id))
            id = std::max(largest, base + 999) + 1;
        q.id = id;
        taken.insert(id);
        largest = std::max(largest, id);
    }
}

BankQuestion bankQuestion(const ImportedQuestion &q, const PaperName &name)
{
    BankQuestion b;
    b.id = q.id;
    b.examName = name.examName();
    b.number = q.number;
    b.categoryNumber = q.categoryNumber;
    // An unknown number leaves both category names unset while the number itself is still stored.
    if (const MiddleCategory *c = middleCategory(q.categoryNumber)) {
        b.category = c->name;
        b.categoryMain = c->large;
    }
    b.questState = q.text;
    b.answer = answerField(q.choices);
    b.correct = q.correct;
    b.questFig = q.figurePng;
    // The name is set only together with an image, and writeBankFolder() decides by it whether to
    // write a file and QUEST_FIG.
    b.questFigName = q.figurePng.isEmpty() ? QString() : figurePath(q);
    b.source = sourceLine(name, q.number);
    return b;
}

void writeBankFolder(const QString &folder, const QList<ImportedQuestion> &questions, const PaperName &name)
{
    QDir dir(folder);
    if (dir.exists() && !dir.isEmpty())
        throw DbError(QStringLiteral("書き出し先のフォルダが空ではありません（中の問題集を上書きしないため）: %1").arg(folder),
                      DbFault::Other, folder);
    // mkpath also creates the folder itself and its missing parents.
    if (!QDir().mkpath(dir.absoluteFilePath(QStringLiteral("figures"))))
        throw DbError(QStringLiteral("フォルダを作れません: %1").arg(folder), DbFault::Other, folder);
    QJsonArray rows;
    for (const ImportedQuestion &q : questions) {
        if (!q.confirmed)
            continue;
        const BankQuestion b = bankQuestion(q, name);
        QJsonObject row{{"ID", b.id},
                        {"EXAM_NAME", b.examName},
                        {"NUMBER", b.number},
                        {"category_number", b.categoryNumber},
                        {"CATEGORY", b.category},
                        {"category_main", b.categoryMain},
                        {"QUEST_STATE", b.questState},
                        {"ANSWER", b.answer},
                        {"CORRECT", b.correct}};
        if (!b.questFigName.isEmpty()) {
            save(dir.absoluteFilePath(b.questFigName), b.questFig);
            row.insert(QStringLiteral("QUEST_FIG"), b.questFigName);
        }
        row.insert(QStringLiteral("source"), b.source);
        rows.append(row);
    }
    const QJsonObject bank{{"format", "mirevo-bank"}, {"version", 1}, {"questions", rows}};
    // Written last: if saving a figure throws, there is no bank file that refers to a missing
    // image.
    save(dir.absoluteFilePath(kBankJsonFile), QJsonDocument(bank).toJson(QJsonDocument::Indented));
}

} // namespace mirevo::pdfimport
