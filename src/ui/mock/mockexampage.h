#pragma once

#include "core/mock/mockattempt.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QChart;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QTimer;
class QValueAxis;

namespace Ui {
class MockExamPage;
}

namespace mirevo {

class StudySession;
struct SessionChange;

// "模擬試験": a timed paper of 25 questions drawn as the recent papers spread theirs (or one past exam's
// paper as it was set), answered without
// judgement, scored at the end into the answer history, and every attempt kept with the forecast's
// chance of passing at its start.
class MockExamPage : public QWidget
{
    Q_OBJECT

public:
    explicit MockExamPage(StudySession &session, QWidget *parent = nullptr);
    ~MockExamPage() override;

    Ui::MockExamPage *form() const { return ui.get(); }
    // The paper being sat (the session's); null when none runs.
    const mock::MockAttempt *attempt() const;
    int currentPosition() const { return m_position; }
    // The strip's button of a place on the paper (1 to the paper's size).
    QPushButton *stripButton(int position) const;

    void btnMockStartClick();
    void btnMockFinishClick();
    void btnMockPrevClick();
    void btnMockNextClick();
    void btnMockSelectWrongClick();
    // Shows the question at this place on the paper.
    void showQuestion(int position);
    // Stops the countdown and stores the seconds left: when the page is left.
    void suspendAttempt();

    // Asks the learner whether to score a paper with unanswered questions; tests answer for them.
    using Confirm = std::function<bool(QWidget *parent, const QString &text)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

public slots:
    // The countdown's tick.
    void tick();

signals:
    // The wrong answers of a scored paper were selected: show the study page.
    void studyWanted();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sessionChanged(const SessionChange &change);
    // Reads the running attempt and the scored ones after the database opened.
    void load();
    // The papers cbxMockPaper offers: a drawn one, then every past paper the bank holds.
    void fillPapers();
    void buildStrip();
    void clearStrip();
    void updateStrip();
    void showCountdown();
    void choose(int letter);
    void flagChanged(bool flagged);
    // Scores the paper; timeUp says the countdown ran out (nothing is asked then).
    void finish(bool timeUp);
    void showSitting(bool sitting);
    void showResult(const mock::MockResult &result);
    void showReviewed(int row);
    void showAttempts();
    void buildChart();
    // The fonts, hints and stretches of the two screens.
    void setUpSitting();
    void setUpResults();

    std::unique_ptr<Ui::MockExamPage> ui;
    StudySession &m_session;
    std::optional<mock::MockResult> m_result;
    int m_position = 1;
    QTimer *m_timer = nullptr;
    QList<QPushButton *> m_strip;
    int m_savedLeft = -1; // the seconds left last stored by a tick
    Confirm m_confirm;
    QChart *m_chart = nullptr;
    QLineSeries *m_scores = nullptr;
    QScatterSeries *m_points = nullptr;
    QLineSeries *m_expected = nullptr;       // the expected score kept at each attempt's start
    QScatterSeries *m_expectedPoints = nullptr;
    QValueAxis *m_attemptAxis = nullptr;
};

} // namespace mirevo
