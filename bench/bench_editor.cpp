// Prints what the learner's own edits cost at 5,000 questions and a growing history: the bank list (whole,
// and filtered by a text), the exam list, storing a text edit, storing a category move of the question with
// the most answers (its history rows and kept figures move), a memo, and the text selection with memos.
//   build/bench/bench_editor             # 1k and 1M answers
//   build/bench/bench_editor 100000      # only the sizes given
#include "benchdb.h"

#include "core/bank/bankdomain.h"
#include "core/bank/examlist.h"
#include "core/editor/banklist.h"
#include "core/editor/draftstore.h"
#include "core/memo/memo.h"
#include "core/selection/statements.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "timing.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirevo;

namespace {

constexpr int kQuestions = 5000;
const QDateTime kNow(QDate(2024, 5, 1), QTime(21, 0));

int rowsOf(Database &db, const Statement &statement)
{
    QSqlQuery q = db.exec(statement);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

void run(int answers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    bench::writeDatabase(path, kQuestions, answers);
    auto db = Database::openExisting(path);
    const auto none = [](const QByteArray &) { return QString(); };

    const double list = bench::millis([&] { editor::bankRows(*db, {}); });
    const double filtered = bench::millis([&] { editor::bankRows(*db, {QString(), 0, QStringLiteral("管理")}); });
    const double exams = bench::millis([&] { examList(*db); });

    BankQuestion text = *editor::loadDraft(*db, 2);
    if (const auto stored = editor::storeDrafts(*db, {text}, none, kNow); !stored.ok())
        for (const auto &p : stored.refused.value(0).problems)
            std::printf("refused: %s %s\n", qPrintable(p.field), qPrintable(p.reason));
    int round = 0;
    const double textEdit = bench::millis([&] {
        text.explainState = QStringLiteral("書き直した解説 %1").arg(++round);
        editor::storeDrafts(*db, {text}, none, kNow);
    });

    const qint64 busiest = db->scalar(Statement("SELECT ID FROM question_counts ORDER BY answers DESC LIMIT 1")).toLongLong();
    const qint64 itsAnswers = editor::answerCount(*db, busiest);
    BankQuestion moved = *editor::loadDraft(*db, busiest);
    const double move = bench::millis([&] {
        const MiddleCategory *next = middleCategory(moved.categoryNumber % 23 + 1);
        moved.categoryNumber = next->number;
        moved.category = next->name;
        moved.categoryMain = next->large;
        editor::storeDrafts(*db, {moved}, none, kNow);
    });

    const double memo = bench::millis([&] { memo::store(*db, 3, QStringLiteral("メモ %1").arg(++round), kNow); });
    const double search = bench::millis(
        [&] { rowsOf(*db, selection::byQuestionOrMemoText(QStringLiteral("管理"), selection::SelectionMode::All)); });

    std::printf("%9d answers: bank list %.1f ms (text filter %.1f ms), exam list %.2f ms, text edit %.2f ms, "
                "category move of %lld answers %.1f ms, memo %.2f ms, text selection with memos %.1f ms (best of 5)\n",
                answers, list, filtered, exams, textEdit, static_cast<long long>(itsAnswers), move, memo, search);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runEachSize(argc, argv, {1000, 1000000}, run);
}
