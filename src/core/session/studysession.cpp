/*
 * Runs a study session on one database file: it owns the connection, the results the pages show
 * and the followers that keep the figures current. startUp has to come first, because calls that
 * need the file go through openDatabase, which throws without one. A write goes to the database
 * first, then to the followers or results it touches, and last out as a changed signal, so a page
 * that hears of it finds the new figures. A follower's DbError is gathered and told after the
 * change. The undo list and the set's answers are cleared by steps that would make them stale.
 */
#include "core/session/studysession.h"

#include "core/forecast/history.h"
#include "core/memory/fsrs.h"
#include "core/merge/merge.h"
#include "core/bank/examname.h"
#include "core/mock/mockattempt.h"
#include "core/mock/mockdraw.h"
#include "core/review/reviewstate.h"
#include "core/runlog/runlog.h"
#include "core/selection/statements.h"
#include "core/session/followers.h"
#include "core/settings/displayscale.h"
#include "core/settings/settings.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"

namespace mirevo {

StudySession::StudySession(const QString &databasePath, const Clock &clock, QObject *parent)
    : QObject(parent), m_databasePath(databasePath), m_clock(clock), m_retention(review::kDefaultRetention),
      m_examDate(defaultExamDate())
{
    // An older file opened by this session replays its history into the review memory.
    review::installUpgradeStep();
    // Each result declares the columns its pages read, so a statement that lost one fails when it runs.
    m_qryQuestSelect = new QueryDataset(QStringLiteral("qryQuestSelect"), selection::listColumns(), this);
    m_qryPointSelect = new QueryDataset(QStringLiteral("qryPointSelect"), selection::pointColumns(), this);
    m_qryDateStudyTime = new QueryDataset(QStringLiteral("qryDateStudyTime"), studyMinutesColumns(), this);
    m_qryQuestCRate = new QueryDataset(QStringLiteral("qryQuestCRate"), stats::questionRateColumns(), this);
    m_qryMcatCRate = new QueryDataset(QStringLiteral("qryMcatCRate"), stats::categoryRateColumns(), this);
    m_qryExamCRate = new QueryDataset(QStringLiteral("qryExamCRate"), stats::examRateColumns(), this);
    m_qryAnsDateCRate = new QueryDataset(QStringLiteral("qryAnsDateCRate"), stats::dayRateColumns(), this);
    m_tblAnsRecord = new TableDataset(schema::kAnswerTable, schema::answerColumns(), this);
    m_tblAnsRecord->setObjectName(QStringLiteral("tblAnsRecord"));
    m_tblProgSCount = new TableDataset(schema::kRunTable, schema::runColumns(), this);
    m_tblProgSCount->setObjectName(QStringLiteral("tblProgSCount"));
    m_runLog = std::make_unique<RunLog>(*m_tblProgSCount, m_clock);

    // m_followers takes ownership; the pointer handed back is a plain view of the same object,
    // kept for figures the session asks for by type. It stays valid as long as the list keeps the
    // follower.
    auto follow = [this](auto *follower) {
        m_followers.emplace_back(follower);
        return follower;
    };
    // The order here is the order of each walk, and so decides which fault comes first in the
    // list. The datasets and the run log must exist by now, since followers bind references to
    // them.
    m_counts = follow(new CountsFollower);
    follow(new HistoryFollower(*m_tblAnsRecord));
    follow(new RunLogFollower(*m_tblProgSCount, *m_runLog));
    follow(new StatementFollower(*m_qryQuestSelect, selection::allQuestions()));
    follow(new StatementFollower(*m_qryPointSelect, selection::allPoints()));
    follow(new RatesFollower(rateDatasets()));
    follow(new StatementFollower(*m_qryDateStudyTime, studyMinutesPerDay()));
    m_papers = follow(new PaperWeightsFollower);
    m_examDay = follow(new ExamDayFollower);
    m_calendar = follow(new CalendarFollower(m_clock));
    m_duePlan = follow(new DuePlanFollower(m_clock));
}

StudySession::~StudySession()
{
    // shutDown may throw, and an exception must not leave a destructor. After an earlier explicit
    // close its flag makes this call return at once.
    try {
        shutDown();
    } catch (const DbError &) {
        // Nothing is left to tell at destruction; a window closes the session before it is destroyed.
    }
}

QList<Dataset *> StudySession::datasets() const
{
    // startUp and adopt hand the connection to the datasets listed here, so a new dataset must be
    // added or it is left without a database.
    return {m_tblAnsRecord,    m_tblProgSCount, m_qryQuestSelect, m_qryPointSelect, m_qryDateStudyTime,
            m_qryQuestCRate,   m_qryMcatCRate,  m_qryExamCRate,   m_qryAnsDateCRate};
}

stats::RateDatasets StudySession::rateDatasets() const
{
    return {*m_qryQuestCRate, *m_qryMcatCRate, *m_qryExamCRate, *m_qryAnsDateCRate};
}

// Some methods, such as applySelection, call this for its throw alone, so that they stop before
// anything has changed.
Database &StudySession::openDatabase() const
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    return *m_db;
}

// Faults come back in walk order, one for each follower that failed. An exception of another type
// is not caught here: it ends the walk and goes to the caller.
QList<DbError> StudySession::walkFollowers(const FollowerStep &step)
{
    QList<DbError> faults;
    for (const std::unique_ptr<SessionFollower> &follower : m_followers) {
        try {
            step(*follower);
        } catch (const DbError &error) {
            faults << error;
        }
    }
    return faults;
}

// The change goes out even when figures failed, because the write itself is done. Of several
// faults the first is signalled: with three in the list, failed is emitted once.
void StudySession::emitChange(SessionChange change, const QList<DbError> &faults)
{
    emit changed(change);
    if (!faults.isEmpty())
        emit failed(faults.first());
}

// A failure to open goes to the caller as an exception and no signal is sent. Once the file is
// open, a DbError in a later step lands in the report instead, so the pages still open with what
// could be read.
StudySession::StartUpReport StudySession::startUp(const std::function<void(int done, int total)> &progress)
{
    // The database the caller found; the program never creates an empty one. A file from an older
    // version is brought up to date first, which takes a few seconds on a long history.
    m_db = Database::openExisting(m_databasePath, progress);
    for (Dataset *dataset : datasets())
        dataset->setDatabase(m_db.get());

    StartUpReport report;
    auto step = [&](auto &&work) {
        try {
            work();
        } catch (const DbError &error) {
            report.faults << error;
        }
    };
    if (!m_db->readOnly()) {
        step([&] {
            // After a crash the newest answers may be in the write-ahead log only: bring them into the
            // file, so that a copy of the one file holds everything.
            m_db->checkpoint();
        });
    }
    // The three settings share one step: a throw skips those after it, which keep the values they
    // had. If examDateSet throws, for instance, m_retention stays at the default set in the
    // constructor.
    step([&] {
        // The learner's settings.
        m_examDate = mirevo::examDate(*m_db);
        m_examDateSet = mirevo::examDateSet(*m_db);
        m_retention = review::targetRetention(*m_db);
    });
    report.faults << walkFollowers([&](SessionFollower &f) { f.load(*m_db); });
    step([&] {
        // A paper left unfinished in an earlier run is taken up again. It has to be in place
        // before Opened goes out, so that a page asking mockPaper() then gets it.
        if (auto running = mock::MockAttempt::running(*m_db, m_clock))
            m_mockPaper = std::make_unique<mock::MockAttempt>(std::move(*running));
    });
    emit changed({SessionChange::Kind::Opened});
    return report;
}

// Swaps the connection and nothing more: no figure is read again and no signal goes out. With a
// null db the datasets lose their database and openDatabase throws until another one is adopted.
void StudySession::adopt(std::unique_ptr<Database> db)
{
    m_db = std::move(db);
    for (Dataset *dataset : datasets())
        dataset->setDatabase(m_db.get());
}

void StudySession::startDailyBackup()
{
    // One job per session: m_backup is not cleared when the job ends, so a later call does
    // nothing, and backupRunning has to ask the job itself.
    if (!m_db || m_db->readOnly() || m_backup || m_shutDown)
        return;
    m_backup = new backup::DailyJob(m_databasePath, m_clock.today(), this);
    connect(m_backup, &backup::DailyJob::finished, this,
            [this](const QString &, const std::optional<DbError> &error) {
                if (error)
                    emit backupFailed(*error);
            });
    m_backup->start();
}

bool StudySession::backupRunning() const
{
    return m_backup && m_backup->isRunning();
}

void StudySession::shutDown()
{
    if (m_shutDown || !m_db)
        return;
    // Set before the work, so that a second call, from the destructor for example, does not repeat
    // the steps even if this one throws.
    m_shutDown = true;
    // A running mock paper keeps its seconds left for the next start.
    std::optional<DbError> fault;
    if (m_mockPaper && !m_mockPaper->isSuspended()) {
        try {
            m_mockPaper->suspend();
        } catch (const DbError &error) {
            // Held back and thrown at the end: a paper that could not be suspended must not keep
            // the run log from being finished or the log from being copied into the file.
            fault = error;
        }
    }
    // The copy reads the file until it is through; the log is copied into the file after it.
    if (m_backup)
        m_backup->wait();
    m_runLog->finish();
    // Everything into the one database file, so a copy of it alone holds the whole history.
    m_db->checkpoint();
    if (fault)
        throw *fault;
}

const stats::LastAnswerCounts *StudySession::counts() const
{
    return m_counts->counts();
}

const review::ExamDayData *StudySession::examDayData() const
{
    // Null when the last read failed. A load destroys the old data before it reads, so the pointer
    // must not be kept across a reload.
    return m_examDay->data();
}

const stats::StudyCalendar &StudySession::calendar() const
{
    return m_calendar->calendar();
}

const review::DuePlan &StudySession::duePlan() const
{
    return m_duePlan->plan();
}

std::optional<stats::Forecast> StudySession::forecast() const
{
    // weights() without a database reads nothing, so this stays a pure calculation. The result is
    // worked out on each call from the held weights and counts, and needs no update after an
    // answer.
    if (!m_papers->weights() || !counts())
        return std::nullopt;
    return stats::computeForecast(m_papers->weights()->with(*counts()));
}

std::optional<stats::Forecast> StudySession::modelForecast(const QDate &day) const
{
    const std::optional<stats::Forecast> rate = forecast();
    const review::ExamDayData *data = examDayData();
    if (!rate || !data)
        return std::nullopt;
    return data->forecastOn(*rate, day);
}

int StudySession::daysUntilExam() const
{
    return mirevo::daysUntilExam(m_clock.today(), m_examDate);
}

void StudySession::setExamDate(const QDate &day)
{
    Database &db = openDatabase();
    // Yesterday is refused, today is accepted. The members change after the store, so a failed
    // write leaves the old exam day in force.
    if (day.isValid() && day < m_clock.today())
        throw DbError(QStringLiteral("試験日に過ぎた日 (%1) は設定できません").arg(day.toString(QStringLiteral("yyyy/MM/dd"))));
    mirevo::setExamDate(db, day);
    m_examDate = day;
    m_examDateSet = true;
    emit changed({SessionChange::Kind::ExamDateChanged});
}

void StudySession::startNewDay()
{
    Database &db = openDatabase();
    // The calendar and the due plan are loaded against the clock's today, so they go stale at
    // midnight. If either load throws, DayChanged is not sent.
    m_calendar->load(db);
    m_duePlan->load(db);
    emit changed({SessionChange::Kind::DayChanged});
}

int StudySession::displayScale() const
{
    return m_db ? displayscale::stored(*m_db) : 0;
}

void StudySession::setDisplayScale(int percent)
{
    displayscale::store(openDatabase(), percent);
    emit changed({SessionChange::Kind::SettingChanged});
}

bool StudySession::opensStudyAfterSelection() const
{
    return m_db ? mirevo::opensStudyAfterSelection(*m_db) : true;
}

void StudySession::setOpensStudyAfterSelection(bool open)
{
    mirevo::setOpensStudyAfterSelection(openDatabase(), open);
    emit changed({SessionChange::Kind::SettingChanged});
}

bool StudySession::applySelectionIfAny(const Statement &statement)
{
    Database &db = openDatabase();
    Statement any = statement;
    // The statement becomes a subquery: "SELECT a FROM b" turns into "SELECT EXISTS (SELECT 1 FROM
    // (SELECT a FROM b))". Only the text of the copy is replaced, so whatever else the statement
    // carries goes along. An empty result leaves the current set and its answers untouched.
    any.sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM (%1))").arg(statement.sql);
    if (!db.scalar(any).toBool())
        return false;
    applySelection(statement);
    return true;
}

void StudySession::applySelection(const Statement &statement)
{
    openDatabase();
    // Refreshed before the answers are cleared: if the statement fails, the record of answers is
    // kept and no page is told of a new set.
    m_qryQuestSelect->refresh(statement);
    m_setAnswers.clear();
    emit changed({SessionChange::Kind::SelectionApplied});
}

void StudySession::jumpToQuestion(qint64 id)
{
    openDatabase();
    m_qryQuestSelect->refresh(selection::oneQuestion(id));
    m_setAnswers.clear();
    SessionChange change{SessionChange::Kind::SelectionApplied};
    change.oneQuestion = true;
    emit changed(change);
}

void StudySession::retryWrong()
{
    // The set's order is kept: the statement lists the ids as they came.
    const int column = m_qryQuestSelect->columnIndex(selection::list::kId);
    QList<qint64> setOrder;
    for (int row = 0; row < m_qryQuestSelect->recordCount(); ++row)
        setOrder << m_qryQuestSelect->value(row, column).toLongLong();
    // Worked out before applySelection, which replaces the rows and clears m_setAnswers. With
    // nothing wrong the current set stays and no signal goes out.
    const QList<qint64> wrong = m_setAnswers.wrongInOrder(setOrder);
    if (!wrong.isEmpty())
        applySelection(selection::byIds(wrong));
}

void StudySession::setCheckMark(qint64 id, bool checked)
{
    study::setCheckMark(openDatabase(), id, checked);
    // The rows the selection read show the stored mark from now on.
    const QString mark = checked ? kChecked : kUnchecked;
    const int idColumn = m_qryQuestSelect->columnIndex(selection::list::kId);
    const int markColumn = m_qryQuestSelect->columnIndex(selection::list::kCkmark);
    // The rows are patched in place because running the statement again could change the set, for
    // example one chosen by check mark. The loop does not stop at the first match, so a question
    // listed twice is patched twice.
    for (int row = 0; row < m_qryQuestSelect->recordCount(); ++row)
        if (m_qryQuestSelect->value(row, idColumn).toLongLong() == id)
            m_qryQuestSelect->setValue(row, markColumn, mark);
    SessionChange change{SessionChange::Kind::QuestionMarked};
    change.question = id;
    change.checked = checked;
    emit changed(change);
}

void StudySession::setTargetRetention(double retention)
{
    Database &db = openDatabase();
    review::setTargetRetention(db, retention);
    // Read back from the database, so the due dates below use the value that was kept rather than
    // the argument.
    m_retention = review::targetRetention(db);
    // Every due date moved to the new retention: so does each due date an undo of this run would put
    // back, and the one its answer set. The undo then leaves the file as if the answer had never been
    // given after the retention was set.
    auto dueAt = [this](review::QuestionMemory &m) {
        // Counted from the last review, not from today: an interval of 12 days gives last plus 12,
        // whatever the due date was before.
        m.due = m.last.addDays(review::interval(m.state.stability, m_retention));
    };
    for (study::RecordedAnswer &recorded : m_undoable) {
        if (recorded.memoryBefore)
            dueAt(*recorded.memoryBefore);
        // memoryAfter is not optional, so its id tells whether it holds this question's memory;
        // one with another id is left alone.
        if (recorded.memoryAfter.id == recorded.answer.id)
            dueAt(recorded.memoryAfter);
    }
    QList<DbError> faults;
    try {
        m_duePlan->load(db);
    } catch (const DbError &error) {
        faults << error;
    }
    emitChange({SessionChange::Kind::RetentionChanged}, faults);
}

study::RecordedAnswer StudySession::recordAnswer(const study::Answer &answer)
{
    Database &db = openDatabase();
    // If the store throws, nothing after it runs: no figure moves, no undo entry is added and no
    // page is told.
    const study::RecordedAnswer recorded = study::recordAnswer(db, *m_tblAnsRecord, answer);
    const QList<DbError> faults = walkFollowers([&](SessionFollower &f) { f.applyAnswer(db, recorded); });
    m_undoable << recorded;
    m_setAnswers.record(answer.id, answer.judgement.right, answer.seconds, answer.chosen);
    SessionChange change{SessionChange::Kind::AnswerRecorded};
    change.answer = recorded;
    emitChange(change, faults);
    return recorded;
}

QList<DbError> StudySession::storeAnswers(const QList<study::Answer> &answers,
                                          const std::function<void()> &sameTransaction)
{
    Database &db = openDatabase();
    const QList<study::RecordedAnswer> recorded = study::recordAnswers(db, *m_tblAnsRecord, answers, sameTransaction);
    // An undo takes the last entry of this list. The answers just stored are newer and not in it,
    // so an undo would reach past them to an older one.
    m_undoable.clear();
    QList<DbError> faults;
    // Each answer is a walk of its own, so one failing follower can add a fault per answer. The
    // signal is left to the caller, which may have more to finish first.
    for (const study::RecordedAnswer &r : recorded)
        faults << walkFollowers([&](SessionFollower &f) { f.applyAnswer(db, r); });
    return faults;
}

void StudySession::recordAnswers(const QList<study::Answer> &answers, const std::function<void()> &sameTransaction)
{
    const QList<DbError> faults = storeAnswers(answers, sameTransaction);
    emitChange({SessionChange::Kind::PaperScored}, faults);
}

const mock::MockAttempt *StudySession::mockPaper() const
{
    return m_mockPaper.get();
}

void StudySession::startMockPaper()
{
    Database &db = openDatabase();
    if (m_mockPaper)
        throw DbError(QStringLiteral("模擬試験はすでに始まっています"));
    // Given the database, this reads the weights now if start-up could not, so an early read
    // failure does not block a paper for the whole run.
    const stats::PaperWeights *weights = m_papers->weights(&db);
    if (!weights || weights->papers.isEmpty())
        throw DbError(QStringLiteral("問題集に試験の問題がないため、模擬試験を作れません"));
    // The draw is seeded with the session clock's milliseconds, so the same clock reading gives
    // the same seed.
    startPaper(mock::drawPaper(db, weights->paperQuestions, quint64(m_clock.now().toMSecsSinceEpoch())), {});
}

void StudySession::startPastPaper(const QString &exam)
{
    Database &db = openDatabase();
    if (m_mockPaper)
        throw DbError(QStringLiteral("模擬試験はすでに始まっています"));
    if (!isMorningTwoPaper(exam))
        throw DbError(QStringLiteral("「%1」は過去の午前Ⅱの試験ではありません").arg(exam));
    const QList<mock::PaperQuestion> paper = mock::examPaper(db, exam);
    if (paper.isEmpty())
        throw DbError(QStringLiteral("%1 には出せる問題がありません（問題集にないか、すべて「使わない」にしてあります）").arg(exam));
    startPaper(paper, exam);
}

// Both callers have checked that the database is open and that no paper is running, so m_db is
// used directly.
void StudySession::startPaper(const QList<mock::PaperQuestion> &paper, const QString &exam)
{
    // The forecast of this moment is kept with the attempt, to be compared with its score.
    const std::optional<stats::Forecast> now = modelForecast(m_clock.today());
    // Both stay unset when there is no valid forecast; the paper starts all the same.
    std::optional<double> pass, expected;
    if (now && now->valid()) {
        pass = now->passChance;
        expected = now->expectedScore;
    }
    m_mockPaper = std::make_unique<mock::MockAttempt>(mock::MockAttempt::start(*m_db, m_clock, paper, pass, expected, exam));
    emit changed({SessionChange::Kind::MockPaperChanged});
}

void StudySession::chooseOnPaper(int position, const QString &letter)
{
    openDatabase();
    if (!m_mockPaper)
        throw DbError(QStringLiteral("模擬試験は始まっていません"));
    m_mockPaper->choose(position, letter);
    emit changed({SessionChange::Kind::MockPaperChanged});
}

void StudySession::flagOnPaper(int position, bool flagged)
{
    openDatabase();
    if (!m_mockPaper)
        throw DbError(QStringLiteral("模擬試験は始まっていません"));
    m_mockPaper->setFlagged(position, flagged);
    emit changed({SessionChange::Kind::MockPaperChanged});
}

// Does nothing where chooseOnPaper would throw: no paper, no database or a read-only file. No
// signal goes out either.
void StudySession::saveMockTimeLeft()
{
    if (m_mockPaper && m_db && !m_db->readOnly())
        m_mockPaper->saveTimeLeft();
}

void StudySession::suspendMockPaper()
{
    if (m_mockPaper && !m_mockPaper->isSuspended())
        m_mockPaper->suspend();
}

void StudySession::resumeMockPaper()
{
    if (m_mockPaper)
        m_mockPaper->resume();
}

mock::MockResult StudySession::scoreMockPaper()
{
    openDatabase();
    if (!m_mockPaper)
        throw DbError(QStringLiteral("模擬試験は始まっていません"));
    QList<DbError> faults;
    // The attempt hands over its answers together with its own writes, and storeAnswers passes
    // both on to be stored in one transaction. If finish throws, the paper stays in place and
    // PaperScored is not sent.
    const mock::MockResult result = m_mockPaper->finish(
        [&](const QList<study::Answer> &answers, const std::function<void()> &also) { faults = storeAnswers(answers, also); });
    // Scored: no paper runs when the pages hear of it.
    m_mockPaper.reset();
    emitChange({SessionChange::Kind::PaperScored}, faults);
    return result;
}

study::RecordedAnswer StudySession::undoLastAnswer()
{
    if (!m_db || m_undoable.isEmpty())
        throw DbError(QStringLiteral("取り消せる解答がありません"));
    // A copy, because removeLast destroys the entry while the steps below still need it. The entry
    // is removed after the database undo, so a failed undo can be tried again.
    const study::RecordedAnswer recorded = m_undoable.last();
    study::undoAnswer(*m_db, recorded);
    m_undoable.removeLast();
    m_setAnswers.forget(recorded.answer.id);
    QList<DbError> faults = walkFollowers([&](SessionFollower &f) { f.applyUndo(*m_db, recorded); });

    // Where the study page goes: the question again, in the set when it is there, else alone.
    SessionChange change{SessionChange::Kind::AnswerUndone};
    change.answer = recorded;
    const qint64 id = recorded.answer.id;
    const int column = m_qryQuestSelect->columnIndex(selection::list::kId);
    // In a set of questions 7, 3, 9 an undo of 9 gives row 2. An undo of 5 finds nothing, so the
    // set is replaced by question 5 alone and the row is 0.
    int found = -1;
    for (int row = 0; row < m_qryQuestSelect->recordCount() && found < 0; ++row)
        if (m_qryQuestSelect->value(row, column).toLongLong() == id)
            found = row;
    try {
        if (found < 0) {
            m_qryQuestSelect->refresh(selection::oneQuestion(id));
            m_setAnswers.clear();
            change.oneQuestion = true;
            found = 0;
        }
        m_qryQuestSelect->moveTo(found);
        // Set last, so a failed refresh or move leaves the row at -1, as SessionChange promises.
        // The answer is undone in either case and the change still goes out.
        change.row = found;
    } catch (const DbError &error) {
        faults << error;
    }
    emitChange(change, faults);
    return recorded;
}

merge::Counts StudySession::previewMerge(const QString &otherPath) const
{
    return merge::preview(openDatabase(), otherPath, m_clock.now());
}

merge::Merged StudySession::mergeFrom(const QString &otherPath,
                                      const std::function<void(qint64 done, qint64 total)> &progress)
{
    const merge::Merged merged = merge::mergeFrom(openDatabase(), otherPath, m_clock.now(), progress);
    reloadAfterMerge();
    return merged;
}

void StudySession::reloadAfterMerge()
{
    if (!m_db)
        return;
    Database &db = *m_db;
    // Undo entries carry memories taken before the merge, which may no longer fit the file. The
    // set's answers go too, since the selection's statement is run again and may list other
    // questions.
    m_undoable.clear();
    m_setAnswers.clear();
    const QList<DbError> faults = walkFollowers([&](SessionFollower &f) { f.reload(db); });
    emitChange({SessionChange::Kind::HistoryMerged}, faults);
}

void StudySession::adoptFit(const forecast::FitReport &report)
{
    Database &db = openDatabase();
    const review::FitRecord record = forecast::adoptFit(db, report);
    QList<DbError> faults;
    if (record.adopted) {
        // Every memory was replayed with the new weights: the memory an undo would put back was not.
        m_undoable.clear();
        // These two figures rest on the memories, so the others need no new read. The casts give
        // the list one element type, which its deduction requires.
        for (SessionFollower *f : {static_cast<SessionFollower *>(m_examDay), static_cast<SessionFollower *>(m_duePlan)}) {
            try {
                f->reload(db);
            } catch (const DbError &error) {
                faults << error;
            }
        }
    }
    // Sent for a fit that was not adopted too, since its record was kept; no figure has moved
    // then.
    emitChange({SessionChange::Kind::WeightsFitted}, faults);
}

void StudySession::reloadCounts()
{
    Database &db = openDatabase();
    m_counts->load(db);
    // Reads the weights if they are still missing, so that forecast() has both of its inputs when
    // CountsReloaded arrives.
    m_papers->weights(&db);
    emit changed({SessionChange::Kind::CountsReloaded});
}

void StudySession::reloadQuestionRates(stats::QuestionRateOrder order)
{
    openDatabase();
    // Sends no signal and touches this one result. The order holds until RatesFollower::load runs
    // again, after a merge for example, and asks for the start-up order.
    m_qryQuestCRate->refresh(stats::questionRates(order));
}

} // namespace mirevo
