#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class MenuPage;
}

namespace mirevo {

class CategoryPanel;
class SelectionPanels;
class StudySession;
struct SessionChange;

// "メニュー": the header strip (question counts, today's date, days until the exam), the selection
// panels and the category statistics panel. It follows the session: the counts and the countdown move with
// every change, and each selection goes to the session.
class MenuPage : public QWidget
{
    Q_OBJECT

public:
    explicit MenuPage(StudySession &session, QWidget *parent = nullptr);
    ~MenuPage() override;

    void showAllCount(int count);
    void showSelectedCount(int count);
    void showDateLine(const QString &text);
    void showDaysUntilExam(int days);

    SelectionPanels *selectionPanels() const;
    CategoryPanel *categoryPanel() const;

    Ui::MenuPage *form() const { return ui.get(); }

    // The three first steps (問題を選ぶ → 問題と解答で解く → 結果を見る), shown until the first answer. The
    // window places it below the page's header; it has no parent until then.
    QWidget *firstSteps() const;
    // "模擬試験の途中です…": a paper left open, with its time left; placed by the window like firstSteps.
    QWidget *openPaper() const;
    // "選択中の問題：…": what the study page's set is; placed by the window like firstSteps.
    QWidget *setWhat() const;

signals:
    // A selection found questions and the learner wants to answer them at once.
    void studyWanted();

protected:
    // The open paper's time left as it stands when the menu comes to the front.
    void showEvent(QShowEvent *event) override;

private:
    void sessionChanged(const SessionChange &change);
    void showCategoryCounts();
    // The menu's exam list from the bank's exams.
    void showExams();
    void showFirstSteps();
    void showOpenPaper();

    std::unique_ptr<Ui::MenuPage> ui;
    StudySession &m_session;
    QLabel *m_firstSteps;
    QLabel *m_openPaper;
    QLabel *m_setWhat;
    QString m_menuChoice; // set while a selection of the menu is applied
    QString m_countdownCaption;     // "です。　　試験まであと"
    int m_countdownCaptionWidth = 0;
};

} // namespace mirevo
