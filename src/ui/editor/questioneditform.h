#pragma once

#include "core/bank/bank.h"
#include "core/editor/draftcheck.h"

#include <QWidget>

#include <memory>

namespace Ui {
class QuestionEditForm;
}

class QLabel;

namespace mirevo {

class FigureView;

// Every field of one question draft, editable, with each check's message beside its field. It holds the
// draft only: storing is the caller's (editor::storeDrafts through the study session). The bank list page
// and the import of past papers show it beside their own controls.
//
//   setExamNames(names)  the exams offered in the exam list (a new name may be typed)
//   setDraft(draft)      shows a draft and its checks; the form is then unmodified
//   draft()              the draft as edited (ID, file and line as set)
//   problems()           the bank tool's checks of draft(), as shown beside the fields
//   showProblems(list)   adds checks found elsewhere (e.g. storeDrafts' duplicate number) beside their fields
//   draftChanged()       a field changed (a typed letter, a figure pasted)
//   examChosen(name)     an exam was picked from the list or typed and left (setNumber may follow)
class QuestionEditForm : public QWidget
{
    Q_OBJECT

public:
    explicit QuestionEditForm(QWidget *parent = nullptr);
    ~QuestionEditForm() override;

    Ui::QuestionEditForm *form() const { return ui.get(); }

    void setExamNames(const QStringList &names);
    void setDraft(const BankQuestion &draft);
    BankQuestion draft() const;
    QList<editor::FieldProblem> problems() const { return m_problems; }
    void showProblems(const QList<editor::FieldProblem> &problems);
    bool isModified() const { return m_modified; }
    // The question number shown (a new question's next free number in the exam chosen).
    void setNumber(int number);
    void setModified(bool modified) { m_modified = modified; }

    // A figure from image bytes of any format Qt reads (a PNG is kept byte for byte, others are written
    // as PNG); false, with the reason beside the field, when it cannot be read. Also what the file and
    // paste buttons use.
    bool setQuestionFigure(const QByteArray &bytes);
    bool setExplainFigure(const QByteArray &bytes);

signals:
    void draftChanged();
    void examChosen(const QString &name);

private:
    enum class Figure { Question, Explain };
    void fieldChanged();
    void recheck();
    void largeChanged();
    void fillMiddle(const QString &large, int keepNumber);
    bool setFigure(Figure which, const QByteArray &bytes);
    void figureFromFile(Figure which);
    void figureFromClipboard(Figure which);
    void removeFigure(Figure which);
    QLabel *problemLabel(const QString &field) const;

    std::unique_ptr<Ui::QuestionEditForm> ui;
    BankQuestion m_draft; // what the fields do not show (file, line) and the figures
    QString m_questFigProblem;
    QString m_explainFigProblem;
    QList<editor::FieldProblem> m_problems;
    QList<editor::FieldProblem> m_extra;
    bool m_modified = false;
    bool m_filling = false;
};

// The four choices of an ANSWER text without their letters, and back.
QStringList splitChoices(const QString &answer);
QString joinChoices(const QStringList &choices);

} // namespace mirevo
