#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace mirevo {

// "試験日を設定": the learner picks the day of their own exam in a date field with a calendar.
class ExamDateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExamDateDialog(const QDate &current, QWidget *parent = nullptr);

    QDate date() const;

private:
    QDateEdit *m_date;
};

} // namespace mirevo
