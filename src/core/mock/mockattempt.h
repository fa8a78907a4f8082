#pragma once

#include "core/mock/mockdraw.h"
#include "core/study/answering.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mirevo {

class Clock;
class Database;

namespace mock {

// The real morning paper's time: 40 minutes for 25 questions. The countdown warns in its last 5 minutes.
inline constexpr int kTimeLimitSeconds = 40 * 60;
inline constexpr int kWarningSeconds = 5 * 60;

// The countdown as the page shows it, "mm:ss" (40:00 down to 00:00).
QString countdownText(int seconds);
// Time used as the result list shows it, "m分ss秒".
QString usedText(int seconds);

// One question of an attempt, by its place on the paper.
struct AttemptQuestion
{
    int position = 0; // 1 to the paper's size
    qint64 id = 0;
    int category = 0;
    QString chosen;     // the letter chosen last; empty while unanswered
    int timeLeft = -1;  // seconds left on the countdown when it was chosen
    bool flagged = false;
    QString correct;    // the right letter, kept when the attempt is scored
    int number = 0;     // the question's number in its exam on a paper of one past exam; else 0
    bool answered() const { return !chosen.isEmpty(); }
    bool right() const { return study::judge(chosen, correct).right; }
};

// The right answers of one category on the paper.
struct CategoryScore
{
    int category = 0;
    int questions = 0;
    int right = 0;
};

// A scored attempt: what the list shows per attempt, and the result page's figures.
struct AttemptScore
{
    qint64 attempt = 0;
    QDateTime started;
    QDateTime finished;
    int questions = 0;
    int right = 0;
    int secondsUsed = 0;
    std::optional<double> passChance; // the forecast's chance of passing when the attempt began
    std::optional<double> expectedScore; // and its expected score, in points of 100
    QString exam; // the past exam the paper was; empty for a drawn paper

    // What the paper was, as the attempts list names it: the exam's name, or 出題傾向 for a drawn one.
    QString paperName() const;

    int percent() const;
    // 15 right of 25: the real exam's 60 %.
    bool passed() const;
    QString verdict() const; // 合格 / 不合格
    // "18/25問（72%） 合格"
    QString scoreText() const;
};

struct MockResult
{
    AttemptScore score;
    QList<AttemptQuestion> questions;  // in paper order
    QList<CategoryScore> categories;   // the paper's categories in number order
};

// Every scored attempt, oldest first.
QList<AttemptScore> scoredAttempts(Database &db);
// How far the expected score kept at each attempt's start was from the score it got, in points of 100,
// over the scored attempts that kept one: the check of the whole forecast.
struct PredictionError
{
    int attempts = 0;
    double meanAbsolute = 0;
    double meanSigned = 0; // above 0: the learner scored more than expected
};
inline constexpr int kAttemptsForError = 3; // the forecast page names the error from this many on
PredictionError predictionError(const QList<AttemptScore> &attempts);

// A scored attempt with its questions and the per-category table.
MockResult loadResult(Database &db, qint64 attempt);

// The attempt being sat. Every choice is stored as it is made with the seconds left, so the attempt can
// be taken up again after the program closed or crashed. The countdown reads the program's clock and
// runs only while the learner has the paper in front of them: it stands still while suspended (another
// page, the program closed). One attempt runs at a time.
class MockAttempt
{
public:
    // Stores a new attempt on the paper with the forecast's figures of the moment; `exam` names the past
    // exam it is (empty: a drawn paper). Throws DbError when an attempt is running already or the paper
    // is empty.
    static MockAttempt start(Database &db, const Clock &clock, const QList<PaperQuestion> &paper,
                             std::optional<double> passChance, std::optional<double> expectedScore = {},
                             const QString &exam = {});
    // The running attempt, if there is one, suspended at the seconds stored.
    static std::optional<MockAttempt> running(Database &db, const Clock &clock);

    qint64 id() const { return m_id; }
    // The past exam the paper is; empty for a drawn paper.
    const QString &exam() const { return m_exam; }
    int size() const { return int(m_questions.size()); }
    const QList<AttemptQuestion> &questions() const { return m_questions; }
    const AttemptQuestion &question(int position) const { return m_questions.at(position - 1); }
    int unanswered() const;
    // The questions marked "あとで見直す".
    int flagged() const;
    // Where a resumed paper opens: the place of the choice made last (the least time left at it), the
    // first place while nothing is chosen.
    int resumePosition() const;

    // Seconds left, never below 0.
    int timeLeft() const;
    bool timeUp() const { return timeLeft() == 0; }
    // Stops the countdown and stores the seconds left. Throws DbError; the countdown is stopped anyway.
    void suspend();
    // Counts down again from the seconds left.
    void resume();
    bool isSuspended() const { return m_suspended; }

    // Stores a choice (an empty letter takes it back) and the seconds left. Throws DbError; the choice
    // is then not taken.
    void choose(int position, const QString &letter);
    void setFlagged(int position, bool flagged);
    // Stores the seconds left, so that a crash loses little of the countdown.
    void saveTimeLeft();

    // What scoring stores, given by the caller so that views can follow: the answered questions as
    // answers, written with sameTransaction's writes in one transaction.
    using Recorder = std::function<void(const QList<study::Answer> &answers, const std::function<void()> &sameTransaction)>;
    // Judges every question, and stores the answered ones through record together with the attempt's
    // score; unanswered questions go into no history. Throws DbError; the attempt then still runs.
    MockResult finish(const Recorder &record);

private:
    MockAttempt(Database &db, const Clock &clock) : m_db(&db), m_clock(&clock) {}
    void resumeCountdown(int secondsLeft);

    Database *m_db;
    const Clock *m_clock;
    qint64 m_id = 0;
    QDateTime m_started;
    QString m_exam;
    QList<AttemptQuestion> m_questions;
    int m_leftAtResume = kTimeLimitSeconds;
    QDateTime m_resumedAt;
    bool m_suspended = false;
};

} // namespace mock
} // namespace mirevo
