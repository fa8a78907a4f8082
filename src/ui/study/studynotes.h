#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace Ui {
class StudyPage;
}

namespace mirevo {

class QueryDataset;
class StudySession;
struct SessionChange;

// What the study page shows of the learner's own work on a question: the source line (出典) under the
// question, the memo (メモ) once the question is answered, and the way to the editor ("この問題を編集…",
// Ctrl+E). A memo is stored a moment after typing stops, when another question is shown and when the
// page is left; a memo that could not be stored stays in the field and says so.
class StudyNotes : public QObject
{
    Q_OBJECT

public:
    StudyNotes(StudySession &session, Ui::StudyPage &form, QWidget *page);

    // Stores a memo typed and not stored yet; false when it could not be stored (the error was shown).
    bool flushMemo();
    // The question whose memo the field holds; 0 for none.
    qint64 memoQuestion() const { return m_memoId; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The learner asked to edit this question.
    void editWanted(qint64 id);

private:
    void sessionChanged(const SessionChange &change);
    void questionShown();
    void showMemo(qint64 id);
    void hideMemo();
    void memoTyped();
    qint64 currentId() const;

    StudySession &m_session;
    Ui::StudyPage &ui;
    QWidget *m_page;
    QueryDataset &m_selection;
    QTimer *m_saveTimer;
    qint64 m_memoId = 0;
    bool m_dirty = false;
    bool m_filling = false;
};

} // namespace mirevo
