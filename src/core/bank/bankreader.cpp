/*
 * Turns a bank folder into a Bank that holds either questions or a list of problems. It picks the
 * one bank file, checks its encoding, hands the content to the JSON or CSV reader, and passes each
 * resulting row through one RowChecker. All stages add to the same Problems object, and finish()
 * copies its list into the result on each way out. Failures that make later stages pointless, such
 * as a missing file or broken encoding, return early; row problems are gathered to the end.
 */
#include "core/bank/bankreader.h"

#include "core/bank/bankcsv.h"
#include "core/bank/bankjson.h"
#include "core/bank/rowchecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace mirevo {

namespace {

// Lines that are not valid UTF-8. A newline byte never occurs inside a multi-byte UTF-8 sequence, so each
// line can be decoded on its own and the first damaged one named exactly.
QList<int> badUtf8Lines(const QByteArray &bytes)
{
    QList<int> lines;
    int line = 1;
    qsizetype start = 0;
    // The test is <= so that the empty piece after a final newline, or an empty file, gives one
    // last harmless pass; start then moves past the size and the loop ends.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // A new decoder for each line keeps the error state of one damaged line from marking the
        // lines after it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding takes place when the result is converted to a QString, so the otherwise
        // unused variable is needed before hasError() can tell anything.
        const QString ignored = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        Q_UNUSED(ignored);
        if (decoder.hasError())
            lines.append(line);
        start = end + 1;
        ++line;
    }
    return lines;
}

} // namespace

Bank readBank(const QString &folder, const ImageCheck &imageCheck, const BankProgress &progress)
{
    Bank bank;
    const QDir dir(folder);
    const QString jsonPath = dir.filePath(kBankJsonFile);
    const QString csvPath = dir.filePath(kBankCsvFile);
    const bool haveJson = QFileInfo(jsonPath).isFile(), haveCsv = QFileInfo(csvPath).isFile();
    // With both files or neither, this names the JSON path for the moment; the check below then
    // reports the folder instead.
    bank.file = haveCsv && !haveJson ? csvPath : jsonPath;
    bankfile::Problems problems{bank.file, {}};
    auto finish = [&] {
        bank.problems = problems.list;
        return bank;
    };
    if (!QFileInfo(folder).isDir()) {
        problems.file = folder;
        problems.add(0, QFileInfo::exists(folder)
                            ? QStringLiteral("フォルダではなくファイルです。問題集は %1 または %2 の入ったフォルダで指定します")
                                  .arg(kBankJsonFile, kBankCsvFile)
                            : QStringLiteral("問題集のフォルダがありません"));
        return finish();
    }
    // Equal flags mean both files or none. Either way there is no single file to blame, so the
    // problem names the folder, with 0 because no line applies.
    if (haveJson == haveCsv) {
        problems.file = dir.path();
        problems.add(0, haveJson ? QStringLiteral("%1 と %2 の両方があります。どちらか一つにしてください")
                                       .arg(kBankJsonFile, kBankCsvFile)
                                 : QStringLiteral("問題のファイル %1 または %2 がありません").arg(kBankJsonFile, kBankCsvFile));
        return finish();
    }
    QFile file(bank.file);
    if (!file.open(QIODevice::ReadOnly)) {
        problems.add(0, QStringLiteral("読めません: %1").arg(file.errorString()));
        return finish();
    }
    QByteArray bytes = file.readAll();
    // Spreadsheets write a byte order mark in front of UTF-8; it is no part of the first field name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QList<int> badLines = badUtf8Lines(bytes);
    for (int line : badLines)
        problems.add(line, QStringLiteral("UTF-8 として読めない文字があります (文字コードを UTF-8 にして保存してください)"));
    // Stops before decoding the whole text, which would put replacement characters into the
    // questions and cause misleading follow-up problems.
    if (!badLines.isEmpty())
        return finish();
    const QString text = QString::fromUtf8(bytes);

    const QList<bankfile::RawRow> rows = haveJson ? bankfile::readJsonRows(problems, bytes, text)
                                                  : bankfile::readCsvRows(problems, text);
    // Reported only when the reader found nothing wrong, since an unreadable file also gives no
    // rows and has already been explained.
    if (rows.isEmpty() && problems.list.isEmpty())
        problems.add(0, QStringLiteral("問題が一つもありません"));

    // One checker serves all rows because it remembers the IDs and figures seen so far. The last
    // argument makes it insist on real numbers for JSON.
    bankfile::RowChecker checker(problems, dir, imageCheck, haveJson);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (auto question = checker.check(rows[i]))
            bank.questions.append(*question);
        if (progress)
            progress(QStringLiteral("検査"), int(i + 1), int(rows.size()));
    }
    std::stable_sort(problems.list.begin(), problems.list.end(),
                     [](const BankProblem &a, const BankProblem &b) { return a.line < b.line; });
    // One problem empties the whole bank, even when it came from the reader and the row itself
    // passed the check, for instance with an unknown field name. Callers therefore get a complete
    // bank or none.
    if (!problems.list.isEmpty())
        bank.questions.clear();
    return finish();
}

} // namespace mirevo
