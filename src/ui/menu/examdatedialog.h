#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace mirevo {

class StudySession;

// "試験日を設定": the learner picks the day of their own exam in a date field with a calendar. A past day
// cannot be chosen: a day that has passed is offered as the next exam day (nextExamDay).
class ExamDateDialog : public QDialog
{
    Q_OBJECT

public:
    ExamDateDialog(const QDate &current, const QDate &today, QWidget *parent = nullptr, const QString &prompt = QString());

    QDate date() const;

private:
    QDateEdit *m_date;
};

// "試験日を設定…": asks for the learner's exam day (with `prompt` above the date when given) and stores it in
// the session. A failure is shown. Returns whether a day was stored.
bool askExamDate(QWidget *parent, StudySession &session, const QString &prompt = QString());

} // namespace mirevo
