// mirevo-bank: loads a question bank folder into a Mirevo database. The reading, checks and writing live
// in the core library (bank/); this file is the command line around them.

#include "core/bank/bankimport.h"
#include "core/bank/pngcheck.h"
#include "core/merge/merge.h"
#include "core/pdfimport/paperimport.h"
#include "core/storage/databaselocation.h"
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

enum ExitCode { Ok = 0, BankHasProblems = 1, Usage = 2, DatabaseFailed = 3, MergeRefused = 4 };

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

const char *const kDescription = R"(Mirevo の問題集 (問題と図のフォルダ) をデータベースに読み込みます。

コマンド:
  create DB BANKDIR   新しいデータベース DB を作り、問題集 BANKDIR の問題を入れます。
                      DB が既にあれば何もしません (学習の記録を守るため、作り直しも上書きもしません)。
  update DB BANKDIR   既にあるデータベース DB の問題を問題集 BANKDIR に合わせます。
                      ID が同じ問題は問題集の内容に置き換え、新しい ID の問題は追加します。
                      学習者の記録 (HANTEI, CKMARK, study_date)、解答記録と起動記録は変えません。
                      問題集にない問題は削除せずに残し、その ID を知らせます。
                      学習者が Mirevo で編集した問題はそのまま残し、その数を知らせます。
  update --replace-edited DB BANKDIR
                      学習者が編集した問題も問題集の内容に置き換えます。
  check BANKDIR       問題集を検査するだけで、何も書きません。
  merge DB OTHER      別のPCの学習データ OTHER (その qbpm.db のコピー) を DB に取り込みます。
                      DB にない解答と起動履歴を加え、問題ごとに新しいほうの解答の印・日付と
                      チェックを使います。何度取り込んでも同じ解答が二重になることはありません。
                      OTHER は読むだけです。形 (表と列) と全部の値を検査してから、取り込むものが
                      あるときだけ先に DB のコピーを DB の横の backups フォルダに作ります。
  import-pdf QUESTIONS.pdf ANSWERS.pdf OUTDIR
                      試験の問題冊子と解答の PDF から問題集のフォルダ OUTDIR (bank.json と figures/) を
                      作ります。OUTDIR は新しいか空のフォルダにします (直した問題集を上書きしないため)。
                      確かめてほしい問題 (選択肢が4つでない、正解がない、図がある、ページをまたぐ、
                      中分類の推定が不確か) を理由とともに標準エラー出力に表示します。
                      中分類は学習データ (--db DB、なければいつもの qbpm.db、それもなければ見本の
                      問題集) の似た問題から推定します。同じ試験の同じ問番号の問題が DB にあれば、その
                      ID を使うので、update で入れ直すと学習の記録はそのまま残ります。
                      できたフォルダは check で検査し、update で DB に入れます。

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
  mirevo-bank import-pdf booklet.pdf answers.pdf r5-pm2

終了コード: 0 成功 / 1 問題集に誤りがある / 2 コマンドの使い方の誤り / 3 データベースを開けない・書けない /
            4 取り込めないファイル (merge: Mirevo の学習データでない、壊れている、新しい版、問題集が違う、
              正しくない行がある、DB と同じファイル; import-pdf: PDF でない、壊れている、パスワード付き、文字がない、
              別の試験、解答が別の試験のもの))";

// A progress line for banks large enough to take a while; small banks only get the summary.
BankProgress progressLine()
{
    const bool terminal = isatty(fileno(stderr));
    return [terminal](const QString &step, int done, int total) {
        if (total < 1000)
            return;
        if (terminal) {
            if (done % 100 == 0 || done == total)
                print(stderr, QStringLiteral("\r%1中 %2 / %3 問").arg(step).arg(done).arg(total)
                                  + (done == total ? QStringLiteral("\n") : QString()));
        } else if (done % 1000 == 0 || done == total) {
            print(stderr, QStringLiteral("%1中 %2 / %3 問\n").arg(step).arg(done).arg(total));
        }
    };
}

Bank readChecked(const QString &folder, const BankProgress &progress)
{
    Bank bank = readBank(folder, pngProblem, progress);
    for (const BankProblem &problem : std::as_const(bank.problems))
        print(stderr, problem.text() + u'\n');
    if (!bank.ok())
        print(stderr, QStringLiteral("問題集に誤りが %1 件あります。何も書き込んでいません。\n").arg(bank.problems.size()));
    return bank;
}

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
    if (!s.keptEdited.isEmpty())
        text += QStringLiteral("\n学習者が編集した問題 %1 問はそのまま残しました (問題集の内容にするには --replace-edited)")
                    .arg(s.keptEdited.size());
    if (!s.replacedEdited.isEmpty())
        text += QStringLiteral("\n学習者が編集した問題 %1 問を問題集の内容に置き換えました").arg(s.replacedEdited.size());
    return text + u'\n';
}

// merge TARGET OTHER: the same merge as the help page's button, with its progress on stderr.
int mergeCommand(const QString &target, const QString &other)
{
    const bool terminal = isatty(fileno(stderr));
    int shown = -1; // the percentage last printed
    try {
        auto db = Database::openExisting(target);
        const merge::Merged merged =
            merge::mergeFrom(*db, other, SystemClock().now(), [&](qint64 done, qint64 total) {
                if (total == 0) { // a copy of DB and the search for what is new come first
                    if (shown < 0)
                        print(stderr, QStringLiteral("ファイルを検査し、取り込む解答を探しています…\n"));
                    shown = 0;
                    return;
                }
                const int percent = int(done * 100 / total);
                if (percent == shown || (!terminal && percent % 10 != 0 && done != total))
                    return;
                shown = percent;
                print(stderr, QStringLiteral("%1取り込み中 %2%").arg(terminal ? QStringLiteral("\r") : QString()).arg(percent)
                                  + (terminal && done != total ? QString() : QStringLiteral("\n")));
            });
        if (merged.counts.nothing())
            print(stdout, QStringLiteral("%1: 取り込むものはありません (何も書き換えていません)。\n").arg(target));
        else
            print(stdout, QStringLiteral("%1: %2を取り込みました (最後の解答の印と日付を取り込んだ問題 %3 問)。取り込む前のコピー: %4\n")
                              .arg(target, merge::countsText(merged.counts))
                              .arg(merged.counts.questions)
                              .arg(merged.backup));
        return Ok;
    } catch (const merge::Refused &refused) {
        print(stderr, refused.text() + u'\n');
        return MergeRefused;
    } catch (const DbError &error) {
        print(stderr, QStringLiteral("%1: %2 (取り込んでいません)\n").arg(target, error.text()));
        return DatabaseFailed;
    }
}

// import-pdf BOOKLET ANSWERS OUTDIR: the same reading as the program's review screen, written as a bank
// folder for a learner who fixes the text in an editor.
int importPdfCommand(const QString &booklet, const QString &answers, const QString &out, const QString &dbOption)
{
    pdfimport::CategoryGuesser guesser;
    std::unique_ptr<Database> db;
    QString dbPath = dbOption;
    if (dbPath.isEmpty()) {
        const DatabaseLocation location = locateDatabase(QCoreApplication::applicationDirPath(), userDataFolder());
        if (location.exists)
            dbPath = location.path;
    }
    try {
        if (!dbPath.isEmpty()) {
            db = Database::openForReading(dbPath);
            pdfimport::addClassified(guesser, *db);
        } else {
            // The tool of a build tree sits one folder below the program.
            QString sample = findSampleBank(QCoreApplication::applicationDirPath());
            if (sample.isEmpty())
                sample = findSampleBank(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
            if (!sample.isEmpty())
                pdfimport::addClassified(guesser, readBank(sample, pngProblem).questions);
        }
    } catch (const DbError &error) {
        print(stderr, QStringLiteral("%1: %2\n").arg(dbPath, error.text()));
        return DatabaseFailed;
    }
    if (guesser.size() == 0)
        print(stderr, QStringLiteral("中分類を推定するための分類済みの問題がありません (--db で学習データを指定できます)\n"));

    const pdfimport::PaperImport read = pdfimport::importPaper(booklet, answers, guesser, db.get());
    if (!read.ok()) {
        print(stderr, QStringLiteral("%1: %2 (何も書き出していません)\n").arg(read.errorFile, read.error));
        return MergeRefused;
    }
    try {
        pdfimport::writeBankFolder(out, read.questions, read.paper.name);
    } catch (const DbError &error) {
        print(stderr, error.text() + u'\n');
        return DatabaseFailed;
    }
    int unsure = 0;
    for (const pdfimport::ImportedQuestion &q : read.questions) {
        const QStringList reasons = pdfimport::flagReasons(q);
        if (reasons.isEmpty())
            continue;
        ++unsure;
        print(stderr, QStringLiteral("問%1: %2\n").arg(q.number).arg(reasons.join(QStringLiteral("、"))));
    }
    print(stdout, QStringLiteral("%1: %2 の %3 問を書き出しました (確かめてほしい問題 %4 問)\n")
                      .arg(out, read.paper.name.title())
                      .arg(read.questions.size())
                      .arg(unsure));
    // What was written must pass the same checks as any bank.
    const Bank bank = readChecked(out, {});
    return bank.ok() ? Ok : BankHasProblems;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirevo-bank"));
    review::installUpgradeStep();
    QCoreApplication::setApplicationVersion(QStringLiteral(MIREVO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption replaceEdited(QStringLiteral("replace-edited"),
                                           QStringLiteral("update: 学習者が編集した問題も問題集の内容に置き換えます"));
    parser.addOption(replaceEdited);
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("import-pdf: 中分類の推定と ID に使う学習データ"),
                                      QStringLiteral("DB"));
    parser.addOption(dbOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, update, check, merge または import-pdf"));
    parser.addPositionalArgument(QStringLiteral("args"), QStringLiteral("DB BANKDIR (check は BANKDIR だけ)"),
                                 QStringLiteral("[DB] BANKDIR"));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command == u"merge" && args.size() == 3)
        return mergeCommand(args.at(1), args.at(2));
    if (command == u"import-pdf" && args.size() == 4)
        return importPdfCommand(args.at(1), args.at(2), args.at(3), parser.value(dbOption));
    const bool check = command == u"check";
    const bool badOption = parser.isSet(replaceEdited) && command != u"update";
    if (badOption || (!(check && args.size() == 2) && !((command == u"create" || command == u"update") && args.size() == 3))) {
        print(stderr, QStringLiteral("使い方: mirevo-bank create DB BANKDIR | update [--replace-edited] DB BANKDIR | "
                                     "check BANKDIR | merge DB OTHER\n"
                                     "       mirevo-bank import-pdf QUESTIONS.pdf ANSWERS.pdf OUTDIR\n"
                                     "詳しくは mirevo-bank --help\n"));
        return Usage;
    }

    const BankProgress progress = progressLine();
    const Bank bank = readChecked(args.last(), progress);
    if (!bank.ok())
        return BankHasProblems;
    if (check) {
        print(stdout, QStringLiteral("%1: %2 問、誤りはありません\n").arg(bank.file).arg(bank.questions.size()));
        return Ok;
    }

    const QString db = args.at(1);
    try {
        const BankSummary summary = command == u"create" ? createBankDatabase(db, bank.questions, progress)
                                                         : updateBankDatabase(db, bank.questions, progress,
                                                                              parser.isSet(replaceEdited)
                                                                                  ? EditedRule::Replace
                                                                                  : EditedRule::Keep);
        print(stdout, QStringLiteral("%1: ").arg(db) + summaryText(summary));
    } catch (const DbError &error) {
        print(stderr, QStringLiteral("%1: %2\n").arg(db, error.text()));
        return DatabaseFailed;
    }
    return Ok;
}
