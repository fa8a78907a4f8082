/*
 * Lets the learner pick an exam day and stores it in the open study session. askExamDate reads the
 * present day and today from the session, runs the dialog modally and writes the picked day back
 * after OK. The dialog itself knows nothing of the session, so Cancel leaves the stored day
 * untouched.
 */
#include "ui/menu/examdatedialog.h"

#include "core/session/studysession.h"
#include "core/settings/settings.h"
#include "core/storage/clock.h"
#include "ui/widgets/messages.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace mirevo {

ExamDateDialog::ExamDateDialog(const QDate &current, const QDate &today, QWidget *parent, const QString &prompt)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExamDateDialog"));
    setWindowTitle(QStringLiteral("試験日を設定"));
    m_date = new QDateEdit(this);
    m_date->setMinimumDate(today);
    // With today 2030/05/10, a current day of 2030/05/20 is kept, while 2030/05/01 goes through
    // nextExamDay. A null QDate compares less than a valid one, so an unset day takes the second
    // path too.
    m_date->setDate(current >= today ? current : nextExamDay(today, current));
    m_date->setObjectName(QStringLiteral("dteExamDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    if (!prompt.isEmpty()) {
        auto *label = new QLabel(prompt, this);
        label->setObjectName(QStringLiteral("lblExamDatePrompt"));
        label->setWordWrap(true);
        form->addRow(label);
    }
    form->addRow(QStringLiteral("試験日"), m_date);
    form->addRow(buttons);
}

QDate ExamDateDialog::date() const
{
    return m_date->date();
}

bool askExamDate(QWidget *parent, StudySession &session, const QString &prompt)
{
    if (!session.isOpen())
        return false;
    ExamDateDialog dialog(session.examDate(), session.clock().today(), parent, prompt);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A caller gets the same false for a closed session, Cancel and a failed store.
    return guarded(parent, [&] { session.setExamDate(dialog.date()); });
}

} // namespace mirevo
