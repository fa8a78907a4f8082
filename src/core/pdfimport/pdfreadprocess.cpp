/*
 * Runs the external reader once per request, with the subcommand read, render or cut, and turns
 * its output into a document or PNG bytes. The three public calls build an argument list and share
 * runReader, which blocks the calling thread until the process has ended or been killed. It gives
 * back either the output or a Japanese message, and a non-empty message is the sign of failure, so
 * callers test it before they look at the bytes. Nothing is kept between calls.
 */
#include "core/pdfimport/pdfreadprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QProcess>

namespace mirevo::pdfimport {

namespace {

// When error is set, out is empty.
struct Run
{
    QByteArray out;
    QString error;
};

// timeoutMs counts from the moment the process has started; the start itself has its own limit of
// 10 seconds.
Run runReader(const QStringList &arguments, int timeoutMs)
{
    const QString program = readerProgram();
    if (!QFileInfo(program).isExecutable())
        return {{}, QStringLiteral("PDFを読み取るプログラムが見つかりません: %1").arg(program)};
    QProcess process;
    // Standard output carries the JSON or PNG bytes, so messages mixed into it would spoil the
    // parsing.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return {{}, QStringLiteral("PDFを読み取るプログラムを起動できません: %1").arg(process.errorString())};
    // Read as it comes: a large answer, or the library's complaints about a damaged file, would otherwise
    // fill a pipe and the reader would wait for ever. Of the complaints only the last few lines are kept.
    QByteArray out, err;
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0) {
            process.kill();
            // kill() does not wait, so the process gets up to 5 seconds to go before its QProcess
            // is destroyed.
            process.waitForFinished(5000);
            return {{}, QStringLiteral("PDFを時間内に読み取れませんでした（%1 秒）。壊れたPDFの可能性があります").arg(timeoutMs / 1000)};
        }
        // waitForReadyRead watches standard output alone. The 200 ms cap brings the loop round to
        // drain standard error and check the deadline even while the output is silent.
        process.waitForReadyRead(std::min(left, 200));
        out += process.readAllStandardOutput();
        err = (err + process.readAllStandardError()).right(4096);
        if (out.size() > 512 * 1024 * 1024) {
            process.kill();
            process.waitForFinished(5000);
            return {{}, QStringLiteral("PDFの読み取り結果が大きすぎます")};
        }
    }
    // Bytes that came in between the last read and the end of the process are still buffered.
    out += process.readAllStandardOutput();
    err = (err + process.readAllStandardError()).right(4096);
    // Tested before the exit code, which means nothing after a crash.
    if (process.exitStatus() == QProcess::CrashExit)
        return {{}, QStringLiteral("PDFを読み取る途中で読み取りが異常終了しました。壊れたPDFの可能性があります")};
    if (process.exitCode() != ReaderOk) {
        const QString detail = QString::fromUtf8(err).trimmed();
        QString text = readerExitText(process.exitCode());
        // Only a usage error shows the reader's own words, on a line below the message.
        if (process.exitCode() == ReaderUsage && !detail.isEmpty())
            text += u'\n' + detail;
        return {{}, text};
    }
    return {out, {}};
}

} // namespace

QString readerProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("MIREVO_PDFREAD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The bank tool and the tests sit one folder below the build's top, the program at the top itself.
    const QDir here(QCoreApplication::applicationDirPath());
    const QString besideBin = here.absoluteFilePath(QStringLiteral("../libexec/mirevo/mirevo-pdfread"));
    const QString below = here.absoluteFilePath(QStringLiteral("libexec/mirevo/mirevo-pdfread"));
    // The path inside the folder is taken only when it alone is executable. When neither is, the
    // one beside it is returned, and runReader names it in its message.
    return QFileInfo(besideBin).isExecutable() || !QFileInfo(below).isExecutable() ? QDir::cleanPath(besideBin) : below;
}

QString readerExitText(int code)
{
    switch (code) {
    case ReaderCannotOpen:
        return QStringLiteral("ファイルを開けません");
    case ReaderNotPdf:
        return QStringLiteral("PDFではありません");
    case ReaderDamaged:
        return QStringLiteral("PDFが壊れていて読み取れません");
    case ReaderEncrypted:
        return QStringLiteral("パスワードで保護されたPDFです。保護のない元のファイルを選んでください");
    case ReaderTooLarge:
        return QStringLiteral("PDFが大きすぎます（%1 MB、%2 ページまで）").arg(kMaxPdfBytes / 1024 / 1024).arg(kMaxPages);
    case ReaderNoPage:
        return QStringLiteral("PDFにそのページがありません");
    // ReaderUsage ends here too, as does a code outside the enum, so the number is shown.
    default:
        return QStringLiteral("PDFを読み取れませんでした（終了コード %1）").arg(code);
    }
}

ReadResult readPdf(const QString &file, int timeoutMs)
{
    const Run run = runReader({QStringLiteral("read"), file}, timeoutMs);
    if (!run.error.isEmpty())
        return {std::nullopt, run.error};
    QString why;
    // Exit code 0 is not enough: the output must also pass the checks in fromJson, whose reason
    // goes into the message.
    auto document = fromJson(run.out, &why);
    if (!document)
        return {std::nullopt, QStringLiteral("PDFを読み取れませんでした: %1").arg(why)};
    return {std::move(document), {}};
}

RenderResult renderPdf(const QString &file, int page, double dpi, const QRectF &region, int timeoutMs)
{
    QStringList arguments{QStringLiteral("render"), file, QString::number(page), QString::number(dpi)};
    // A null region, width and height both 0, adds no box to the arguments and so stands for the
    // whole page.
    if (!region.isNull())
        arguments << QString::number(region.x()) << QString::number(region.y()) << QString::number(region.width())
                  << QString::number(region.height());
    const Run run = runReader(arguments, timeoutMs);
    if (!run.error.isEmpty())
        return {{}, run.error};
    if (!run.out.startsWith("\x89PNG"))
        return {{}, QStringLiteral("PDFのページを画像にできませんでした")};
    return {run.out, {}};
}

CutResult cutPdf(const QString &file, const QList<Cut> &cuts, double dpi, int timeoutMs)
{
    // No cuts is a success without images, and no process is started.
    if (cuts.isEmpty())
        return {};
    QStringList arguments{QStringLiteral("cut"), file, QString::number(dpi)};
    // Page 2 with a box at (10, 20) of 100 × 50 points becomes "2:10,20,100,50".
    for (const Cut &cut : cuts)
        arguments << QStringLiteral("%1:%2,%3,%4,%5")
                         .arg(cut.page)
                         .arg(cut.box.x())
                         .arg(cut.box.y())
                         .arg(cut.box.width())
                         .arg(cut.box.height());
    const Run run = runReader(arguments, timeoutMs);
    if (!run.error.isEmpty())
        return {{}, run.error};
    const QJsonArray images = QJsonDocument::fromJson(run.out).array();
    CutResult result;
    for (const QJsonValue &image : images) {
        const QByteArray png = QByteArray::fromBase64(image.toString().toLatin1());
        // One bad image fails the whole call. Skipping it would shift the later images away from
        // their cuts.
        if (!png.startsWith("\x89PNG"))
            return {{}, QStringLiteral("PDFの図を画像にできませんでした")};
        result.pngs << png;
    }
    // Output that is not a JSON array ends here as well: it parses to an empty array, while cuts
    // has at least one entry.
    if (result.pngs.size() != cuts.size())
        return {{}, QStringLiteral("PDFの図を画像にできませんでした")};
    return result;
}

} // namespace mirevo::pdfimport
