// mirevo-bank: loads a question bank folder into a Mirevo database. The reading, checks and writing live
// in the core library (bank/); this file is the command line around them.

#include "core/bank/bankimport.h"
#include "core/bank/pngcheck.h"
#include "core/merge/merge.h"
#include "core/review/reviewstate.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

using namespace mirevo;

namespace {

// The process's exit status, also listed at the end of kDescription for people who script this
// tool: a number changed here must change there too.
enum ExitCode { Ok = 0, BankHasProblems = 1, Usage = 2, DatabaseFailed = 3, MergeRefused = 4 };

// Writes UTF-8 whatever the locale says, to stdout for results and to stderr for progress and
// faults, so a redirected result holds no progress lines.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    // A progress line redrawn with \r has no newline yet, so without the flush it could sit in a
    // buffer and show late.
    std::fflush(stream);
}

// A raw string, so line breaks and quotes stand as typed. It ends at the first closing parenthesis
// followed directly by a double quote, so the text itself must never hold that pair.
const char *const kDescription = R"(Mirevo の問題集 (問題と図のフォルダ) をデータベースに読み込みます。

コマンド:
  create DB BANKDIR   新しいデータベース DB を作り、問題集 BANKDIR の問題を入れます。
                      DB が既にあれば何もしません (学習の記録を守るため、作り直しも上書きもしません)。
  update DB BANKDIR   既にあるデータベース DB の問題を問題集 BANKDIR に合わせます。
                      ID が同じ問題は問題集の内容に置き換え、新しい ID の問題は追加します。
                      学習者の記録 (HANTEI, CKMARK, study_date)、解答記録と起動記録は変えません。
                      問題集にない問題は削除せずに残し、その ID を知らせます。
  check BANKDIR       問題集を検査するだけで、何も書きません。
  merge DB OTHER      別のPCの学習データ OTHER (その qbpm.db のコピー) を DB に取り込みます。
                      DB にない解答と起動履歴を加え、問題ごとに新しいほうの解答の印・日付と
                      チェックを使います。何度取り込んでも同じ解答が二重になることはありません。
                      先に DB のコピーを DB の横の backups フォルダに作ります。OTHER は読むだけです。

BANKDIR は bank.json (または表計算ソフトから保存した bank.csv) と、それが名前で指す PNG の図を入れた
フォルダです。書き方は /usr/share/doc/mirevo/bank-format.md (ソースでは docs/bank-format.md) にあります。

書き込む前に全部の行を検査します。問題があれば「ファイル:行: 理由」の形ですべてを報告し、
データベースには何も書きません。

学習データの場所:
  実行ファイルと同じフォルダに qbpm.db があれば Mirevo はそれを使います (持ち運び用)。
  なければ ~/.local/share/Mirevo/qbpm.db を使い、初めての起動で見本の問題集
  (/usr/share/mirevo/sample-bank) から作ります。使っているファイルは Mirevo の「学習方法」ページに出ます。
  update は Mirevo を閉じてから実行してください。

例:
  mirevo-bank check my-bank
  mirevo-bank update ~/.local/share/Mirevo/qbpm.db my-bank
  mirevo-bank create ~/other.db /usr/share/mirevo/sample-bank

終了コード: 0 成功 / 1 問題集に誤りがある / 2 コマンドの使い方の誤り / 3 データベースを開けない・書けない /
            4 取り込めないファイル (merge: Mirevo の学習データでない、壊れている、新しい版、問題集が違う、DB と同じファイル))";

// A progress line for banks large enough to take a while; small banks only get the summary.
BankProgress progressLine()
{
    const bool terminal = isatty(fileno(stderr));
    // The flag is captured by value because the returned function outlives this call.
    return [terminal](const QString &step, int done, int total) {
        if (total < 1000)
            return;
        if (terminal) {
            // With 2350 questions a terminal redraws one line at 100, 200 and so on to 2300, then
            // at 2350, where the newline ends it.
            if (done % 100 == 0 || done == total)
                print(stderr, QStringLiteral("\r%1中 %2 / %3 問").arg(step).arg(done).arg(total)
                                  + (done == total ? QStringLiteral("\n") : QString()));
        } else if (done % 1000 == 0 || done == total) {
            // Output sent to a file or pipe gets whole lines and fewer of them: for 2350
            // questions, at 1000, 2000 and 2350.
            print(stderr, QStringLiteral("%1中 %2 / %3 問\n").arg(step).arg(done).arg(total));
        }
    };
}

// Reports every problem, not just the first, and returns the bank even when it has some: the
// caller must test ok() before using the questions.
Bank readChecked(const QString &folder, const BankProgress &progress)
{
    Bank bank = readBank(folder, pngProblem, progress);
    for (const BankProblem &problem : std::as_const(bank.problems))
        print(stderr, problem.text() + u'\n');
    if (!bank.ok())
        print(stderr, QStringLiteral("問題集に誤りが %1 件あります。何も書き込んでいません。\n").arg(bank.problems.size()));
    return bank;
}

// Kept questions add a second line with their IDs: for 7 and 12 it ends in "7, 12". With none kept
// the text is a single line.
QString summaryText(const BankSummary &s)
{
    QString text = QStringLiteral("追加 %1 問、更新 %2 問、変更なし %3 問、問題集にない問題 %4 問")
                       .arg(s.added)
                       .arg(s.changed)
                       .arg(s.unchanged)
                       .arg(s.kept.size());
    if (!s.kept.isEmpty()) {
        // Their answers refer to them, so they stay in the database.
        text += QStringLiteral(" (学習の記録が参照しているため削除せず残しました)");
        QStringList ids;
        for (qint64 id : s.kept)
            ids << QString::number(id);
        text += QStringLiteral("\n問題集にない問題の ID: ") + ids.join(QStringLiteral(", "));
    }
    return text + u'\n';
}

// merge TARGET OTHER: the same merge as the help page's button, with its progress on stderr.
int mergeCommand(const QString &target, const QString &other)
{
    const bool terminal = isatty(fileno(stderr));
    // -1 means nothing has been printed yet; the notice about the backup sets it to 0, which keeps
    // that notice from being repeated.
    int shown = -1; // the percentage last printed
    try {
        auto db = Database::openExisting(target);
        const merge::Merged merged =
            merge::mergeFrom(*db, other, SystemClock().now(), [&](qint64 done, qint64 total) {
                // Returning here also keeps a zero total away from the division below.
                if (total == 0) { // a copy of DB and the search for what is new come first
                    if (shown < 0)
                        print(stderr, QStringLiteral("バックアップを作り、取り込む解答を探しています…\n"));
                    shown = 0;
                    return;
                }
                // Multiplied before dividing, since done / total in whole numbers would stay 0
                // until the end: 150 of 400 gives 37.
                const int percent = int(done * 100 / total);
                // A terminal shows each new percentage. Elsewhere 37 is skipped and 40 printed,
                // and the last call gets through even off a multiple of ten.
                if (percent == shown || (!terminal && percent % 10 != 0 && done != total))
                    return;
                shown = percent;
                print(stderr, QStringLiteral("%1取り込み中 %2%").arg(terminal ? QStringLiteral("\r") : QString()).arg(percent)
                                  + (terminal && done != total ? QString() : QStringLiteral("\n")));
            });
        print(stdout, QStringLiteral("%1: %2を取り込みました (最後の解答の印と日付を取り込んだ問題 %3 問)。取り込む前のコピー: %4\n")
                          .arg(target, merge::countsText(merged.counts))
                          .arg(merged.counts.questions)
                          .arg(merged.backup));
        return Ok;
    } catch (const merge::Refused &refused) {
        // The merge turned OTHER down, which has its own exit code; failures of the database
        // itself go to the handler below.
        print(stderr, refused.text() + u'\n');
        return MergeRefused;
    } catch (const DbError &error) {
        print(stderr, QStringLiteral("%1: %2 (取り込んでいません)\n").arg(target, error.text()));
        return DatabaseFailed;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirevo-bank"));
    // Stays ahead of every command, since merge, create and update all go on to work on a
    // database.
    review::installUpgradeStep();
    QCoreApplication::setApplicationVersion(QStringLiteral(MIREVO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, update, check または merge"));
    parser.addPositionalArgument(QStringLiteral("args"), QStringLiteral("DB BANKDIR (check は BANKDIR だけ)"),
                                 QStringLiteral("[DB] BANKDIR"));
    // Answers --help and --version and rejects unknown options by itself, ending the process
    // without coming back here.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty string when there are no arguments, which matches no command and
    // ends in the usage text.
    const QString command = args.value(0);
    if (command == u"merge" && args.size() == 3)
        return mergeCommand(args.at(1), args.at(2));
    const bool check = command == u"check";
    // The sizes count the command word itself. A merge with the wrong number of arguments also
    // lands here, as neither form accepts it.
    if (!(check && args.size() == 2) && !((command == u"create" || command == u"update") && args.size() == 3)) {
        print(stderr, QStringLiteral("使い方: mirevo-bank create DB BANKDIR | update DB BANKDIR | check BANKDIR | merge DB OTHER\n"
                                     "詳しくは mirevo-bank --help\n"));
        return Usage;
    }

    const BankProgress progress = progressLine();
    // The folder is the last argument of check, create and update alike. It is read and checked in
    // full before the database is touched.
    const Bank bank = readChecked(args.last(), progress);
    if (!bank.ok())
        return BankHasProblems;
    // Must return before args.at(1) is taken as the database: for check that argument is the bank
    // folder.
    if (check) {
        print(stdout, QStringLiteral("%1: %2 問、誤りはありません\n").arg(bank.file).arg(bank.questions.size()));
        return Ok;
    }

    const QString db = args.at(1);
    try {
        const BankSummary summary = command == u"create" ? createBankDatabase(db, bank.questions, progress)
                                                         : updateBankDatabase(db, bank.questions, progress);
        print(stdout, QStringLiteral("%1: ").arg(db) + summaryText(summary));
    } catch (const DbError &error) {
        print(stderr, QStringLiteral("%1: %2\n").arg(db, error.text()));
        return DatabaseFailed;
    }
    return Ok;
}
