/*
 * Every message, whatever its severity, ends in one private function that either calls the
 * replaceable sink or blocks on a modal box. The severity functions differ only in the icon they
 * pass. A database fault is first worded from its kind and path and then takes the same route, so
 * one setSink call redirects everything shown from here.
 */
#include "ui/widgets/messages.h"

#include <QDir>

#include <QApplication>

namespace mirevo::messages {

namespace {
// Empty until setSink fills it; returned by reference so that setSink can replace the stored
// function in place.
Sink &sink()
{
    static Sink s;
    return s;
}

void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    if (sink()) {
        sink()(icon, text);
        return;
    }
    // The first line is what the learner must read; the rest is the detail.
    const qsizetype lineEnd = text.indexOf(u'\n');
    // Without a line break lineEnd is -1 and left(-1) gives the whole text, so a one-line message
    // is shown complete and gets no detail.
    QMessageBox box(icon, QApplication::applicationName(), text.left(lineEnd), QMessageBox::Ok, parent);
    if (lineEnd >= 0)
        box.setInformativeText(text.mid(lineEnd + 1));
    box.exec();
}
} // namespace

QString pathText(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    QString wrapped;
    wrapped.reserve(native.size() + 8);
    // With "/" as separator, "a/b" becomes a, joiner, /, zero-width space, b. The invisible
    // characters make the result fit for display only, not for opening the file.
    for (const QChar c : native) {
        // Every other character is joined to the next (a word joiner), so names stay whole.
        if (!wrapped.isEmpty() && wrapped.back() != QChar(0x200B))
            wrapped += QChar(0x2060);
        wrapped += c;
        if (c == QDir::separator())
            wrapped += QChar(0x200B);
    }
    return wrapped;
}

void info(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, text);
}

void warning(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Warning, text);
}

void critical(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Critical, text);
}

QString faultLine(const DbError &error)
{
    const QString file = error.path().isEmpty() ? QStringLiteral("データベースファイル")
                                                : QStringLiteral("データベースファイル「%1」").arg(error.path());
    // Other leaves the switch for the general sentence at the end.
    switch (error.fault()) {
    case DbFault::Missing:
        return QStringLiteral("%1が見つかりません。ファイルを元の場所に戻すか、backups フォルダのバックアップから復元してください。")
            .arg(file);
    case DbFault::NotDatabase:
        return QStringLiteral("%1はデータベースではありません (空か、別の内容のファイルです)。backups フォルダのバックアップから復元してください。")
            .arg(file);
    case DbFault::Damaged:
        return QStringLiteral("%1が壊れています。backups フォルダのバックアップから復元してください。").arg(file);
    case DbFault::Foreign:
        return QStringLiteral("%1は別のプログラムのデータベースです。Mirevo の qbpm.db を置いてください。").arg(file);
    case DbFault::Locked:
        return QStringLiteral("%1を別のプログラムが使っています。そのプログラムを終了してから、もう一度操作してください。")
            .arg(file);
    case DbFault::ReadOnly:
        return QStringLiteral("%1 (またはそのフォルダ) は読み取り専用のため、保存できません。書き込めるようにしてから、Mirevo を起動し直してください。")
            .arg(file);
    case DbFault::DiskFull:
        return QStringLiteral("ディスクの空き容量が不足しています。%1に保存できません。空き容量を増やしてから、もう一度操作してください。")
            .arg(file);
    case DbFault::Newer:
        return QStringLiteral("%1は新しい版の Mirevo で作られています。新しい版の Mirevo を使ってください。").arg(file);
    case DbFault::CannotOpen:
        return QStringLiteral("%1を開けません。ファイルとフォルダの場所と権限を確かめてください。").arg(file);
    case DbFault::Other:
        break;
    }
    return QStringLiteral("%1の処理に失敗しました。もう一度操作してください。").arg(file);
}

void databaseError(QWidget *parent, const DbError &error, const QString &notDone)
{
    // show splits at the first line break, so notDone must not contain one, or the fault line
    // would slip into the detail.
    show(parent, QMessageBox::Critical, notDone + faultLine(error) + u'\n' + error.text());
}

Sink setSink(Sink s)
{
    // Taken out before the assignment overwrites it; the caller can hand it back to setSink later.
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

} // namespace mirevo::messages
