#pragma once

#include <QWidget>

#include <memory>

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

signals:
    // A selection found questions and the learner wants to answer them at once.
    void studyWanted();

private:
    void sessionChanged(const SessionChange &change);
    void showCategoryCounts();

    std::unique_ptr<Ui::MenuPage> ui;
    StudySession &m_session;
    QString m_countdownCaption;     // "です。　　試験まであと"
    int m_countdownCaptionWidth = 0;
};

} // namespace mirevo
