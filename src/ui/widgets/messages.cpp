#include "ui/widgets/messages.h"

#include <QApplication>

namespace mirevo::messages {

namespace {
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
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}
} // namespace

void info(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, text);
}

void critical(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Critical, text);
}

Sink setSink(Sink s)
{
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

} // namespace mirevo::messages
