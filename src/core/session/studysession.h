#pragma once

#include "core/bank/bank.h"
#include "core/bank/bankwriter.h"
#include "core/editor/draftstore.h"
#include "core/session/sessionchange.h"
#include "core/storage/database.h"
#include "core/study/setanswers.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirevo {

namespace forecast {
struct FitReport;
}

class Clock;
class Dataset;
class QueryDataset;
class RunLog;
namespace backup {
class DailyJob;
}
class TableDataset;
namespace merge {
struct Counts;
struct Merged;
} // namespace merge
namespace stats {
struct Forecast;
class LastAnswerCounts;
struct PaperWeights;
struct RateDatasets;
class StudyCalendar;
enum class QuestionRateOrder;
} // namespace stats
namespace review {
class DuePlan;
class ExamDayData;
} // namespace review
namespace mock {
class MockAttempt;
struct PaperQuestion;
struct MockResult;
} // namespace mock
class SessionFollower;
struct ExamEntry;
namespace editor {
struct BankRow;
struct BankFilter;
} // namespace editor
namespace sync {
struct Device;
} // namespace sync

// One learner's study session over one database file: owns the connection, the results that several
// pages show (one copy each), the run log, the exam day, the figures derived from the history (its
// followers: the menu panel's counts, the rate results, the exam-day data, the study calendar, the review
// plan) and the mock paper being sat, and offers every write the pages make. Every change goes out
// through changed(), exactly one of its own kind; the pages connect themselves to it, so a new view never
// needs the window to forward anything, and no page writes to the database itself.
class StudySession : public QObject
{
    Q_OBJECT

public:
    StudySession(const QString &databasePath, const Clock &clock, QObject *parent = nullptr);
    ~StudySession() override;

    const QString &databasePath() const { return m_databasePath; }
    const Clock &clock() const { return m_clock; }
    // Null until start-up has opened the database (and when it could not).
    Database *database() const { return m_db.get(); }
    bool isOpen() const { return m_db != nullptr; }
    bool readOnly() const { return !m_db || m_db->readOnly(); }

    // What start-up met on its way.
    struct StartUpReport
    {
        QList<DbError> faults; // steps that failed, in order
    };
    // The start-up sequence: opens the file (upgrading an older one, with progress; read-only when it or
    // its folder is write-protected or its disk has too little room left), reads the learner's settings,
    // loads every follower (the shared results, this run's row in the run log, the counts, the forecast's
    // figures, the calendar, the review plan) and the mock paper being sat. Opening the file is the one
    // step everything needs: when it fails, the error is thrown. Each later step fails on its own: its
    // error is reported and the steps after it still run, so whatever can be read is shown. Emits Opened
    // when the file is open, whatever failed after.
    StartUpReport startUp(const std::function<void(int done, int total)> &progress = {});
    // Takes a database opened elsewhere, without the start-up steps: for a tool or a benchmark that opens
    // only the results it needs.
    void adopt(std::unique_ptr<Database> db);
    // Makes the day's backup on a thread of its own (backup::DailyJob), once: the window starts it when it
    // is on screen, so that the first start of a day shows as fast as any other. Nothing on a read-only
    // database. Answers are stored as usual while it runs; a copy that cannot be made is told through
    // backupFailed().
    void startDailyBackup();
    bool backupRunning() const;
    // Suspends a running mock paper (its seconds left stored), completes this run's row and brings
    // everything into the one file, once a backup under way is through. Runs once; later calls do nothing.
    // Throws DbError when the paper's seconds could not be stored, after everything else was done.
    void shutDown();

    // The shared results.
    QueryDataset &qryQuestSelect() const { return *m_qryQuestSelect; }
    QueryDataset &qryPointSelect() const { return *m_qryPointSelect; }
    QueryDataset &qryDateStudyTime() const { return *m_qryDateStudyTime; }
    QueryDataset &qryQuestCRate() const { return *m_qryQuestCRate; }
    QueryDataset &qryMcatCRate() const { return *m_qryMcatCRate; }
    QueryDataset &qryExamCRate() const { return *m_qryExamCRate; }
    QueryDataset &qryAnsDateCRate() const { return *m_qryAnsDateCRate; }
    TableDataset &tblAnsRecord() const { return *m_tblAnsRecord; }
    TableDataset &tblProgSCount() const { return *m_tblProgSCount; }
    stats::RateDatasets rateDatasets() const;

    // The menu panel's counts of last-answer marks; null until they could be read. The forecast is
    // computed from this same copy.
    const stats::LastAnswerCounts *counts() const;
    // Every question's memory for the exam-day forecast; null until it could be read.
    const review::ExamDayData *examDayData() const;
    // The study calendar's days and streak (not loaded until it could be read).
    const stats::StudyCalendar &calendar() const;
    // Today's review plan: the questions due and how many fall due on each of the next days (not loaded
    // until it could be read).
    const review::DuePlan &duePlan() const;
    // A new day began while the program ran: the figures bound to today (calendar, review plan) are
    // read again and DayChanged goes out. Throws DbError (nothing goes out).
    void startNewDay();
    // The forecast over the panel's counts; nullopt until its figures could be read.
    std::optional<stats::Forecast> forecast() const;
    // The one model's forecast of a paper sat on a day (review::ExamDayData::forecastOn): what the 合格予測
    // page shows for today and what a mock paper keeps at its start; nullopt until it could be read.
    std::optional<stats::Forecast> modelForecast(const QDate &day) const;
    const RunLog &runLog() const { return *m_runLog; }

    // The learner's exam day (the default until they set one) and the days left to it.
    QDate examDate() const { return m_examDate; }
    bool examDateSet() const { return m_examDateSet; }
    int daysUntilExam() const;
    // Stores the learner's exam day; a day before today is refused. Throws DbError; on a failure nothing
    // changes.
    void setExamDate(const QDate &day);

    // The learner's display scale in percent (0 when never chosen), applied at the next start. Storing
    // one throws DbError (nothing changes) and sends SettingChanged.
    int displayScale() const;
    void setDisplayScale(int percent);
    // Whether a menu selection with questions opens the study page (see opensStudyAfterSelection); true
    // while no file is open. Storing throws DbError (nothing changes) and sends SettingChanged.
    bool opensStudyAfterSelection() const;
    void setOpensStudyAfterSelection(bool open);

    // The one way a new set reaches the study page: the selection query takes the statement, then
    // SelectionApplied goes out. Throws DbError when the statement fails (the selection is then closed and
    // empty, and nothing goes out).
    void applySelection(const Statement &statement);
    // A selection of the menu: applied as applySelection when it finds a question; when it finds none,
    // nothing changes (the set the learner had stays) and false is returned. Throws DbError.
    bool applySelectionIfAny(const Statement &statement);
    // A question picked in a list becomes the one question of the set.
    void jumpToQuestion(qint64 id);
    // The study page's set: the retry list and summary of what this run answered of it. Cleared with each
    // new set; each study answer and each undo move it.
    const study::SetAnswers &setAnswers() const { return m_setAnswers; }
    // The questions of the set answered wrong in this run become the set, in the set's order
    // (SelectionApplied). Nothing happens when there are none. Throws DbError.
    void retryWrong();

    // Marks a question for review or takes the mark off; the selection's rows of it show the new mark,
    // then QuestionMarked goes out. Throws DbError (nothing changed, nothing goes out).
    void setCheckMark(qint64 id, bool checked);

    // The learner's target retention as stored (the default until set or when it could not be read).
    double targetRetention() const { return m_retention; }
    // Stores a new target retention, which moves every question's due date, and RetentionChanged goes
    // out. Answers of this run stay exactly undoable: the memory an undo puts back gets its due date at
    // the new retention, as if the retention had been set before the answer. Throws DbError (nothing
    // changed, nothing goes out).
    void setTargetRetention(double retention);

    // Stores an answer (mark, answer date and history row in one transaction) and moves every figure kept
    // for this run (panel counts, forecast, the rate results) by it, then AnswerRecorded goes out. Throws
    // DbError when it could not be stored (nothing changed, nothing goes out). When the answer is stored
    // but a rate result could not be patched, AnswerRecorded still goes out and failed() tells the error.
    study::RecordedAnswer recordAnswer(const study::Answer &answer);

    // Stores a batch of answers (a scored mock paper) in one transaction together with sameTransaction's
    // own writes, each answer as recordAnswer stores one, moves the kept figures by each, and then
    // PaperScored goes out once. The batch is no study answer to take back, and an earlier study answer
    // can no longer be taken back past it. Throws DbError when it could not be stored (nothing changed,
    // nothing goes out); a figure that could not be moved is told through failed().
    void recordAnswers(const QList<study::Answer> &answers, const std::function<void()> &sameTransaction = {});

    // The mock paper being sat, read at start-up; null when none runs. Every write of it goes through the
    // session: starting and each choice or flag send MockPaperChanged, scoring sends PaperScored. The
    // countdown stands still while suspended, and shutDown() suspends it.
    const mock::MockAttempt *mockPaper() const;
    // Draws a paper as the recent papers spread theirs and starts it, with the forecast's figures of this
    // moment. Throws DbError (nothing runs then).
    void startMockPaper();
    // Starts a paper of one past exam (mock::pastPapers): its questions in use in number order, with the
    // same time and the forecast's figures of this moment. Throws DbError when the name is no 午前Ⅱ paper
    // or none of its questions is in use (nothing runs then).
    void startPastPaper(const QString &exam);
    // A choice (an empty letter takes it back) or a flag at a place of the running paper. Throws DbError.
    void chooseOnPaper(int position, const QString &letter);
    void flagOnPaper(int position, bool flagged);
    // The countdown: stored now and then while it runs, stopped while the paper is not on screen. No
    // change goes out. Throws DbError.
    void saveMockTimeLeft();
    void suspendMockPaper();
    void resumeMockPaper();
    // Judges the running paper and stores its answered questions into the history with its score, in one
    // transaction (see recordAnswers), then PaperScored goes out. Throws DbError; the paper then still runs.
    mock::MockResult scoreMockPaper();

    // Whether an answer of this run can be taken back.
    bool canUndo() const { return !m_undoable.isEmpty(); }
    // Takes back the newest answer of this run that is still stored, as if it had never been given (see
    // study::undoAnswer), moves every figure kept for the run back, and AnswerUndone goes out with it.
    // The selection's cursor is then on the undone question: on its row in the set, or, when the set does
    // not hold it, on a new set of that one question (the change says which, in `oneQuestion`).
    // Answers of earlier runs are history and are never taken back. Throws DbError when it cannot (nothing
    // changed, the answer can be taken back later).
    study::RecordedAnswer undoLastAnswer();

    // Another computer's learning data (a copy of its qbpm.db): what would come in, writing nothing (the
    // confirmation's figures). Throws merge::Refused or DbError.
    merge::Counts previewMerge(const QString &otherPath) const;
    // Brings it in (see merge::mergeFrom: a copy of this file first, one transaction, progress), then reads
    // every shared result, the panel's counts and the selection again and HistoryMerged goes out. Answers
    // given before the merge can no longer be taken back: the marks they would restore may have come from
    // the other computer. Throws merge::Refused or DbError when nothing came in (nothing changed, nothing
    // goes out); when it came in but a result could not be read again, HistoryMerged still goes out and
    // failed() tells the error.
    merge::Merged mergeFrom(const QString &otherPath,
                            const std::function<void(qint64 done, qint64 total)> &progress = {});
    // After another connection (a merge on a thread of its own) brought answers into this file: every
    // shared result, the panel's counts and the selection read again, as mergeFrom does, and
    // HistoryMerged goes out; a result that could not be read is told through failed().
    void reloadAfterMerge();

    // The learner's own questions (sessionedits.cpp). Each stores in one transaction through the bank's
    // checks, reads again what the change touched (the selection keeps its current question, the key
    // points, the panel's counts and the forecast's papers; the rate results and the history when a
    // category moved) and QuestionsEdited goes out with the IDs. A draft that fails a check stores
    // nothing: the result tells why and nothing goes out. Throw DbError (nothing changed, nothing goes out).
    editor::StoredDrafts storeDrafts(const QList<BankQuestion> &drafts, const ImageCheck &imageCheck);
    void deleteQuestion(qint64 id);
    void setQuestionUnused(qint64 id, bool unused);
    // Stores the learner's memo of a question (memo.h); MemoEdited goes out when it changed. Throws DbError.
    void storeMemo(qint64 id, const QString &text);
    // What the editor's list and form read of the bank: the exams it holds, the list's rows, a question as
    // a draft, a new question's and a copy's draft (numbered after its exam's last question, with a fresh
    // ID). Nothing is written and nothing goes out. Throw DbError, also while no file is open.
    QList<ExamEntry> exams() const;
    QList<editor::BankRow> bankRows(const editor::BankFilter &filter) const;
    std::optional<BankQuestion> loadDraft(qint64 id) const;
    BankQuestion newDraft(const QString &examName, int categoryNumber) const;
    BankQuestion copiedDraft(const BankQuestion &original) const;

    // The sync folder (sessionsync.cpp; see sync/syncfolder.h). The folder and the last sync's line as
    // stored (empty when none); storing a folder (empty: no syncing) sends SettingChanged; the device this
    // file is on, made once and kept with the host name. Throw DbError, also while no file is open.
    QString syncFolder() const;
    QString lastSyncLine() const;
    void setSyncFolder(const QString &folder);
    sync::Device syncDevice(const QString &hostName);
    // Keeps what a fit of the memory weights found and adopts its weights when they predict better
    // (forecast::adoptFit: one transaction that also replays every memory), then WeightsFitted goes out.
    // Throws DbError (nothing changed, nothing goes out).
    void adoptFit(const forecast::FitReport &report);

    // Questions of a past paper brought in from its PDFs: written with the bank writer in one transaction
    // (a question the learner edited keeps the learner's text), then the results that show questions are
    // read again as after an edit and QuestionsEdited goes out with their IDs (sessionimport.cpp). Throws
    // DbError when nothing was written.
    BankSummary importQuestions(const QList<BankQuestion> &questions);

    // The panel's counts counted afresh from the question table (its 更新 button).
    void reloadCounts();
    // The per-question rates read whole in the given order.
    void reloadQuestionRates(stats::QuestionRateOrder order);

signals:
    void changed(const mirevo::SessionChange &change);
    // A change was stored, but a figure shown for it could not be brought up to date.
    void failed(const mirevo::DbError &error);
    // Today's backup could not be made; the study goes on.
    void backupFailed(const mirevo::DbError &error);

private:
    QList<Dataset *> datasets() const;
    Database &openDatabase() const;
    // Starts the attempt on the paper with the forecast's figures of this moment.
    void startPaper(const QList<mock::PaperQuestion> &paper, const QString &exam);
    // Runs one follower step on every follower in order; returns the first error (each later follower still runs).
    using FollowerStep = std::function<void(SessionFollower &follower)>;
    QList<DbError> walkFollowers(const FollowerStep &step);
    void emitChange(SessionChange change, const QList<DbError> &faults = {});
    // A batch's writes and the followers moved by each answer, without a change: the faults met.
    QList<DbError> storeAnswers(const QList<study::Answer> &answers, const std::function<void()> &sameTransaction);
    // After stored edits: reads again what they touched, then QuestionsEdited goes out.
    void questionsEdited(const QList<qint64> &ids, bool categoryMoved);

    QString m_databasePath;
    const Clock &m_clock;
    std::unique_ptr<Database> m_db;

    QueryDataset *m_qryQuestSelect;
    QueryDataset *m_qryPointSelect;
    QueryDataset *m_qryDateStudyTime;
    QueryDataset *m_qryQuestCRate;
    QueryDataset *m_qryMcatCRate;
    QueryDataset *m_qryExamCRate;
    QueryDataset *m_qryAnsDateCRate;
    TableDataset *m_tblAnsRecord;
    TableDataset *m_tblProgSCount;
    std::unique_ptr<RunLog> m_runLog;
    backup::DailyJob *m_backup = nullptr;

    // The figures derived from the history, in the order they are walked. The panel's counts come first:
    // they move before anything can fail, so the figures never miss an answer.
    std::vector<std::unique_ptr<SessionFollower>> m_followers;
    class CountsFollower *m_counts = nullptr;
    class PaperWeightsFollower *m_papers = nullptr;
    class ExamDayFollower *m_examDay = nullptr;
    class CalendarFollower *m_calendar = nullptr;
    class DuePlanFollower *m_duePlan = nullptr;
    study::SetAnswers m_setAnswers;
    std::unique_ptr<mock::MockAttempt> m_mockPaper;
    double m_retention;
    // This run's answers, oldest first: what an undo can take back.
    QList<study::RecordedAnswer> m_undoable;
    QDate m_examDate;
    bool m_examDateSet = false;
    bool m_shutDown = false;
};

} // namespace mirevo
