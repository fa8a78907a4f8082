/*
 * Keeps one timed exam attempt in the tables mock_attempt and mock_question, from its start
 * through choices and pauses to scoring, and reads scored attempts back. A row whose finished is
 * NULL is the attempt being sat: start refuses a second one, running rebuilds it from the rows,
 * and finish closes it. MockAttempt holds the questions in memory beside their rows; a choice or
 * flag goes to the database first and into memory after, so a throw leaves memory as it was. The
 * countdown is the seconds left at the last resume plus the moment of that resume, from which
 * timeLeft works out the rest.
 */
#include "core/mock/mockattempt.h"

#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/timetext.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>

namespace mirevo::mock {

// Minutes are not carried into hours: 2400 gives 40:00, 65 gives 01:05, and a negative value shows
// as 00:00.
QString countdownText(int seconds)
{
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString usedText(int seconds)
{
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Rounded for display only: 127 of 213 is 59.6 % and shows as 60. That is why passed compares
// counts of questions and not this figure. An empty paper gives 0 instead of a division by zero.
int AttemptScore::percent() const
{
    return questions ? int(std::lround(100.0 * right / questions)) : 0;
}

bool AttemptScore::passed() const
{
    return questions && right >= stats::questionsFor(stats::kPassMark, questions);
}

QString AttemptScore::verdict() const
{
    return passed() ? QStringLiteral("合格") : QStringLiteral("不合格");
}

QString AttemptScore::scoreText() const
{
    return QStringLiteral("%1/%2問（%3%） %4").arg(right).arg(questions).arg(percent()).arg(verdict());
}

QString AttemptScore::paperName() const
{
    return exam.isEmpty() ? QStringLiteral("出題傾向") : exam;
}

namespace {

// readScore takes these columns by index, so a change of order or a new column here has to be made
// there too.
const QString kScoreColumns = QStringLiteral("id,started,finished,questions,score,time_limit,time_left,pass_chance,expected_score,exam_name");

AttemptScore readScore(const QSqlQuery &q)
{
    AttemptScore s;
    s.attempt = q.value(0).toLongLong();
    s.started = timetext::readDateTime(q.value(1).toString());
    s.finished = timetext::readDateTime(q.value(2).toString());
    s.questions = q.value(3).toInt();
    s.right = q.value(4).toInt();
    // Limit minus seconds left, held between 0 and the limit: 2400 with 600 left is 1800 used.
    s.secondsUsed = std::clamp(q.value(5).toInt() - q.value(6).toInt(), 0, q.value(5).toInt());
    // NULL stays an empty optional, so that an attempt without a forecast is told apart from a
    // forecast of 0.
    if (!q.isNull(7))
        s.passChance = q.value(7).toDouble();
    if (!q.isNull(8))
        s.expectedScore = q.value(8).toDouble();
    s.exam = q.value(9).toString();
    return s;
}

// Serves both a running and a scored attempt, in paper order. The LEFT JOIN keeps a question whose
// bank row is gone. On a drawn paper exam_name is NULL, so the CASE yields NULL and number reads
// as 0.
QList<AttemptQuestion> readQuestions(Database &db, qint64 attempt)
{
    // A past exam's own numbers come from the bank as it is now.
    QSqlQuery q = db.exec(Statement("SELECT m.position,m.ID,m.category_number,m.chosen,m.time_left,m.flagged,m.correct,"
                                    "CASE WHEN a.exam_name=b.EXAM_NAME THEN b.NUMBER END "
                                    "FROM mock_question m JOIN mock_attempt a ON a.id=m.attempt "
                                    "LEFT JOIN qbpm b ON b.ID=m.ID WHERE m.attempt=:a ORDER BY m.position")
                              .bind(QStringLiteral(":a"), attempt));
    QList<AttemptQuestion> questions;
    while (q.next()) {
        AttemptQuestion a;
        a.position = q.value(0).toInt();
        a.id = q.value(1).toLongLong();
        a.category = q.value(2).toInt();
        a.chosen = q.value(3).toString();
        // -1 and not 0 stands for no choice, since 0 is a real value: a choice stored when the
        // countdown had run out.
        a.timeLeft = q.isNull(4) ? -1 : q.value(4).toInt();
        a.flagged = q.value(5).toInt() != 0;
        a.correct = q.value(6).toString();
        a.number = q.value(7).toInt();
        questions << a;
    }
    return questions;
}

} // namespace

QList<AttemptScore> scoredAttempts(Database &db)
{
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT %1 FROM mock_attempt WHERE finished IS NOT NULL ORDER BY id")
                                        .arg(kScoreColumns)));
    QList<AttemptScore> all;
    while (q.next())
        all << readScore(q);
    return all;
}

// With 18 of 25 against an expected 65 the gap is +7, with 12 of 25 against 58 it is -10: the mean
// absolute error is 8.5 and the signed one -1.5. When no attempt counts, both means stay 0, so
// read attempts before trusting them.
PredictionError predictionError(const QList<AttemptScore> &attempts)
{
    PredictionError e;
    for (const AttemptScore &a : attempts) {
        if (!a.expectedScore || a.questions <= 0)
            continue;
        const double gap = 100.0 * a.right / a.questions - *a.expectedScore;
        ++e.attempts;
        e.meanAbsolute += std::abs(gap);
        e.meanSigned += gap;
    }
    if (e.attempts) {
        e.meanAbsolute /= e.attempts;
        e.meanSigned /= e.attempts;
    }
    return e;
}

MockResult loadResult(Database &db, qint64 attempt)
{
    MockResult result;
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT %1 FROM mock_attempt WHERE id=:a").arg(kScoreColumns))
                              .bind(QStringLiteral(":a"), attempt));
    if (!q.next())
        throw DbError(QStringLiteral("模擬試験の記録がありません (番号 %1)").arg(attempt));
    result.score = readScore(q);
    result.questions = readQuestions(db, attempt);
    // The map's key order puts the categories in number order; questions stored with category 0
    // form a group of their own ahead of the rest.
    std::map<int, CategoryScore> byCategory;
    for (const AttemptQuestion &a : result.questions) {
        CategoryScore &c = byCategory[a.category];
        c.category = a.category;
        ++c.questions;
        c.right += a.right() ? 1 : 0;
    }
    for (const auto &[number, score] : byCategory)
        result.categories << score;
    return result;
}

MockAttempt MockAttempt::start(Database &db, const Clock &clock, const QList<PaperQuestion> &paper,
                               std::optional<double> passChance, std::optional<double> expectedScore,
                               const QString &exam)
{
    if (paper.isEmpty())
        throw DbError(QStringLiteral("模擬試験に出せる問題がありません"));
    MockAttempt attempt(db, clock);
    attempt.m_started = clock.now();
    attempt.m_exam = exam;
    // The check for a running attempt and all the inserts share one transaction, so that no
    // attempt is stored with only part of its questions.
    db.transaction([&] {
        if (db.scalar(Statement("SELECT count(*) FROM mock_attempt WHERE finished IS NULL")).toInt())
            throw DbError(QStringLiteral("採点していない模擬試験があります"));
        // The one value :limit fills both time_limit and time_left: a new attempt has its full
        // time left.
        Statement insert("INSERT INTO mock_attempt (started,time_limit,time_left,questions,pass_chance,expected_score,exam_name) "
                         "VALUES (:started,:limit,:limit,:questions,:pass,:expected,:exam)");
        insert.bind(QStringLiteral(":started"), timetext::storeDateTime(attempt.m_started))
            .bind(QStringLiteral(":limit"), kTimeLimitSeconds)
            .bind(QStringLiteral(":questions"), int(paper.size()))
            .bind(QStringLiteral(":pass"), passChance ? QVariant(*passChance) : QVariant())
            .bind(QStringLiteral(":expected"), expectedScore ? QVariant(*expectedScore) : QVariant())
            .bind(QStringLiteral(":exam"), exam.isEmpty() ? QVariant() : QVariant(exam));
        attempt.m_id = db.exec(insert).lastInsertId().toLongLong();
        for (int i = 0; i < paper.size(); ++i) {
            AttemptQuestion a;
            // Places run from 1 without gaps, in list order; choose, setFlagged and question rely
            // on this when they index with position - 1.
            a.position = i + 1;
            a.id = paper[i].id;
            a.category = paper[i].category;
            a.number = exam.isEmpty() ? 0 : paper[i].number;
            db.exec(Statement("INSERT INTO mock_question (attempt,position,ID,category_number) VALUES (:a,:p,:id,:c)")
                        .bind(QStringLiteral(":a"), attempt.m_id)
                        .bind(QStringLiteral(":p"), a.position)
                        .bind(QStringLiteral(":id"), a.id)
                        .bind(QStringLiteral(":c"), a.category));
            attempt.m_questions << a;
        }
    });
    // Started only after the rows are written, so the time spent storing the paper is not taken
    // from the countdown.
    attempt.resumeCountdown(kTimeLimitSeconds);
    return attempt;
}

std::optional<MockAttempt> MockAttempt::running(Database &db, const Clock &clock)
{
    QSqlQuery q = db.exec(Statement("SELECT id,started,time_left,exam_name FROM mock_attempt WHERE finished IS NULL"));
    if (!q.next())
        return std::nullopt;
    MockAttempt attempt(db, clock);
    attempt.m_id = q.value(0).toLongLong();
    attempt.m_started = timetext::readDateTime(q.value(1).toString());
    const int left = q.value(2).toInt();
    attempt.m_exam = q.value(3).toString();
    // Ends this read before the next query runs on the same database; the values needed from it
    // are copied out above.
    q.finish();
    attempt.m_questions = readQuestions(db, attempt.m_id);
    attempt.resumeCountdown(left);
    // While this is set, timeLeft returns the stored seconds unchanged, so the countdown stands
    // still until the caller calls resume.
    attempt.m_suspended = true;
    return attempt;
}

// Sets the two values timeLeft subtracts from, always as a pair. The clamp keeps a stored number
// outside 0 to 2400 from entering the countdown.
void MockAttempt::resumeCountdown(int secondsLeft)
{
    m_leftAtResume = std::clamp(secondsLeft, 0, kTimeLimitSeconds);
    m_resumedAt = m_clock->now();
}

void MockAttempt::suspend()
{
    if (m_suspended)
        return;
    // Must come before the flag is set: once suspended, timeLeft returns m_leftAtResume, which
    // would still be the value of the last resume. The flag in turn comes before the save, so a
    // failed save still leaves the countdown stopped.
    m_leftAtResume = timeLeft();
    m_suspended = true;
    saveTimeLeft();
}

void MockAttempt::resume()
{
    // Without this a second call would give time back: resumed at 900 with 60 seconds gone, it
    // would count from 900 again instead of 840.
    if (!m_suspended)
        return;
    m_suspended = false;
    resumeCountdown(m_leftAtResume);
}

int MockAttempt::timeLeft() const
{
    if (m_suspended)
        return m_leftAtResume;
    // A clock set back never gives time back beyond the last resume.
    const qint64 elapsed = std::max<qint64>(0, m_resumedAt.secsTo(m_clock->now()));
    return int(std::max<qint64>(0, m_leftAtResume - elapsed));
}

int MockAttempt::unanswered() const
{
    return int(std::count_if(m_questions.begin(), m_questions.end(), [](const AttemptQuestion &a) { return !a.answered(); }));
}

int MockAttempt::flagged() const
{
    return int(std::count_if(m_questions.begin(), m_questions.end(), [](const AttemptQuestion &a) { return a.flagged; }));
}

// The countdown only falls, so the answered question with the least time left was chosen last. A
// question answered again carries its new time and so can be the one found, wherever it is on the
// paper.
int MockAttempt::resumePosition() const
{
    int position = 1;
    int least = -1;
    for (const AttemptQuestion &a : m_questions)
        if (a.answered() && a.timeLeft >= 0 && (least < 0 || a.timeLeft <= least)) { // ties: the later place
            least = a.timeLeft;
            position = a.position;
        }
    return position;
}

void MockAttempt::choose(int position, const QString &letter)
{
    AttemptQuestion &a = m_questions[position - 1];
    // Read once, so that the question's row, the attempt's row and the copy in memory hold the
    // same second. The position must be from 1 to size(); it is not checked here.
    const int left = timeLeft();
    m_db->transaction([&] {
        m_db->exec(Statement("UPDATE mock_question SET chosen=:c,time_left=:t WHERE attempt=:a AND position=:p")
                       .bind(QStringLiteral(":c"), letter.isEmpty() ? QVariant() : QVariant(letter))
                       .bind(QStringLiteral(":t"), letter.isEmpty() ? QVariant() : QVariant(left))
                       .bind(QStringLiteral(":a"), m_id)
                       .bind(QStringLiteral(":p"), position));
        m_db->exec(Statement("UPDATE mock_attempt SET time_left=:t WHERE id=:a")
                       .bind(QStringLiteral(":t"), left)
                       .bind(QStringLiteral(":a"), m_id));
    });
    a.chosen = letter;
    a.timeLeft = letter.isEmpty() ? -1 : left;
}

void MockAttempt::setFlagged(int position, bool flagged)
{
    m_db->exec(Statement("UPDATE mock_question SET flagged=:f WHERE attempt=:a AND position=:p")
                   .bind(QStringLiteral(":f"), flagged ? 1 : 0)
                   .bind(QStringLiteral(":a"), m_id)
                   .bind(QStringLiteral(":p"), position));
    m_questions[position - 1].flagged = flagged;
}

void MockAttempt::saveTimeLeft()
{
    m_db->exec(Statement("UPDATE mock_attempt SET time_left=:t WHERE id=:a")
                   .bind(QStringLiteral(":t"), timeLeft())
                   .bind(QStringLiteral(":a"), m_id));
}

MockResult MockAttempt::finish(const Recorder &record)
{
    // Time and seconds left are taken once, before any query: every answer and the attempt itself
    // then carry the same moment.
    const QDateTime now = m_clock->now();
    const int left = timeLeft();

    // The question fields an answer copies into the history, and the right letter.
    struct Stored
    {
        study::Answer answer;
        QString correct;
    };
    // Keyed by place on the paper. The inner join leaves out a question no longer in the bank; it
    // has no entry here and is skipped in the steps below.
    std::map<int, Stored> stored;
    {
        QSqlQuery q = m_db->exec(Statement("SELECT m.position,b.ID,b.EXAM_NAME,b.NUMBER,b.CATEGORY,b.category_number,"
                                           "b.category_main,b.KEYWORD,b.CORRECT FROM mock_question m "
                                           "JOIN qbpm b ON b.ID=m.ID WHERE m.attempt=:a")
                                     .bind(QStringLiteral(":a"), m_id));
        while (q.next()) {
            Stored s;
            s.answer.id = q.value(1).toLongLong();
            s.answer.examName = q.value(2).toString();
            s.answer.number = q.value(3).toInt();
            s.answer.category = q.value(4).toString();
            s.answer.categoryNumber = q.value(5).toInt();
            s.answer.categoryMain = q.value(6).toString();
            s.answer.keyword = q.value(7).toString();
            s.correct = q.value(8).toString();
            stored[q.value(0).toInt()] = s;
        }
    }

    // The seconds an answer took: from the choice made before it (or the start) to its own, in the order
    // the choices were made.
    QList<const AttemptQuestion *> byTime;
    for (const AttemptQuestion &a : m_questions)
        if (a.answered() && stored.count(a.position))
            byTime << &a;
    // More time left means chosen earlier, so descending order is the order of the choices; equal
    // seconds keep paper order.
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const AttemptQuestion *a, const AttemptQuestion *b) { return a->timeLeft > b->timeLeft; });
    std::map<int, int> seconds;
    int before = kTimeLimitSeconds;
    for (const AttemptQuestion *a : byTime) {
        // With place 5 chosen at 2300 and then place 2 at 2240, place 5 took 100 seconds and place
        // 2 took 60.
        seconds[a->position] = std::max(0, before - a->timeLeft);
        before = a->timeLeft;
    }

    QList<study::Answer> answers;
    int right = 0;
    // Back in paper order for the history. Unanswered questions are passed over here but still
    // count in the total stored at the start: 16 right among 20 answered on a paper of 25 scores
    // 16/25.
    for (const AttemptQuestion &a : m_questions) {
        if (!a.answered() || !stored.count(a.position))
            continue;
        study::Answer answer = stored[a.position].answer;
        answer.chosen = a.chosen;
        answer.judgement = study::judge(a.chosen, stored[a.position].correct);
        answer.seconds = seconds[a.position];
        answer.at = now;
        right += answer.judgement.right ? 1 : 0;
        answers << answer;
    }

    // The recorder has to run the function it is given, since the score and the finished time are
    // written there, beside the answers. It captures locals by reference, so it must be run before
    // finish returns and not kept for later.
    record(answers, [&] {
        // Unanswered questions get their right letter too, so the result can show it without
        // depending on later changes to the bank.
        for (const auto &[position, s] : stored)
            m_db->exec(Statement("UPDATE mock_question SET correct=:c WHERE attempt=:a AND position=:p")
                           .bind(QStringLiteral(":c"), s.correct)
                           .bind(QStringLiteral(":a"), m_id)
                           .bind(QStringLiteral(":p"), position));
        m_db->exec(Statement("UPDATE mock_attempt SET finished=:f,time_left=:t,score=:s WHERE id=:a")
                       .bind(QStringLiteral(":f"), timetext::storeDateTime(now))
                       .bind(QStringLiteral(":t"), left)
                       .bind(QStringLiteral(":s"), right)
                       .bind(QStringLiteral(":a"), m_id));
    });
    // Read back from the rows just written, so this has to follow record.
    return loadResult(*m_db, m_id);
}

} // namespace mirevo::mock
