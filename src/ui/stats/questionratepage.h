#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class QuestionRatePage;
}

namespace mirevo {

class DatasetModel;
class QueryDataset;
class StudySession;

// "問題別正解率": every answered question with its answers, correct and wrong answers and correct rate
// over the whole history, weakest first, and the fields of the selected one.
class QuestionRatePage : public QWidget
{
    Q_OBJECT

public:
    explicit QuestionRatePage(StudySession &session, QWidget *parent = nullptr);
    ~QuestionRatePage() override;

    Ui::QuestionRatePage *form() const { return ui.get(); }

private:
    void Button16Click();
    void Button17Click();
    void showCurrent();

    std::unique_ptr<Ui::QuestionRatePage> ui;
    StudySession &m_session;
    QueryDataset &m_rates;
    DatasetModel *m_model;
};

// The unrounded rate of one question as the grid shows it: at most two decimals (66.67, 50, 100).
QString showQuestionRate(const QString &stored);

} // namespace mirevo
