#include "core/session/studysession.h"

#include "core/merge/merge.h"
#include "core/review/reviewstate.h"
#include "core/stats/forecast.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratestatements.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "core/runlog/runlog.h"
#include "core/selection/statements.h"
#include "core/settings/displayscale.h"
#include "core/settings/settings.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"

namespace mirevo {

StudySession::StudySession(const QString &databasePath, const Clock &clock, QObject *parent)
    : QObject(parent), m_databasePath(databasePath), m_clock(clock), m_examDate(defaultExamDate())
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
}

void StudySession::showRatesAsRead()
{
    for (Dataset *rates : std::initializer_list<Dataset *>{m_qryQuestCRate, m_qryMcatCRate, m_qryExamCRate})
        rates->first();
    m_qryAnsDateCRate->last();
}

StudySession::~StudySession()
{
    try {
        shutDown();
    } catch (const DbError &) {
        // Nothing is left to tell at destruction; a window closes the session before it is destroyed.
    }
}

QList<Dataset *> StudySession::datasets() const
{
    return {m_tblAnsRecord,    m_tblProgSCount, m_qryQuestSelect, m_qryPointSelect, m_qryDateStudyTime,
            m_qryQuestCRate,   m_qryMcatCRate,  m_qryExamCRate,   m_qryAnsDateCRate};
}

stats::RateDatasets StudySession::rateDatasets() const
{
    return {*m_qryQuestCRate, *m_qryMcatCRate, *m_qryExamCRate, *m_qryAnsDateCRate};
}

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
    step([&] {
        m_tblAnsRecord->open();
        m_tblAnsRecord->last(); // the history shows the newest answer
    });
    step([&] { m_tblProgSCount->open(); });
    step([&] {
        if (!m_db->readOnly())
            m_runLog->start();
    });
    step([&] { m_qryQuestSelect->refresh(selection::allQuestions()); });
    step([&] { m_qryPointSelect->refresh(selection::allPoints()); });
    step([&] {
        m_examDate = mirevo::examDate(*m_db);
        m_examDateSet = mirevo::examDateSet(*m_db);
    });
    step([&] { m_counts = std::make_unique<stats::LastAnswerCounts>(stats::LastAnswerCounts::load(*m_db)); });
    step([&] { stats::loadRates(rateDatasets(), stats::QuestionRateOrder::StartUp); });
    step([&] {
        m_qryAnsDateCRate->last(); // the latest answer day
    });
    step([&] { m_qryDateStudyTime->refresh(studyMinutesPerDay()); });
    step([&] { m_papers = std::make_unique<stats::PaperWeights>(stats::PaperWeights::load(*m_db)); });
    emit changed({SessionChange::Kind::Opened, std::nullopt, false});
    return report;
}

void StudySession::adopt(std::unique_ptr<Database> db)
{
    m_db = std::move(db);
    for (Dataset *dataset : datasets())
        dataset->setDatabase(m_db.get());
}

void StudySession::startDailyBackup()
{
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
    m_shutDown = true;
    // The copy reads the file until it is through; the log is copied into the file after it.
    if (m_backup)
        m_backup->wait();
    m_runLog->finish();
    // Everything into the one database file, so a copy of it alone holds the whole history.
    m_db->checkpoint();
}

std::optional<stats::Forecast> StudySession::forecast() const
{
    if (!m_papers || !m_counts)
        return std::nullopt;
    return stats::computeForecast(m_papers->with(*m_counts));
}

int StudySession::daysUntilExam() const
{
    return mirevo::daysUntilExam(m_clock.today(), m_examDate);
}

void StudySession::setExamDate(const QDate &day)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    if (day.isValid() && day < m_clock.today())
        throw DbError(QStringLiteral("試験日に過ぎた日 (%1) は設定できません").arg(day.toString(QStringLiteral("yyyy/MM/dd"))));
    mirevo::setExamDate(*m_db, day);
    m_examDate = day;
    m_examDateSet = true;
    emit changed({SessionChange::Kind::ExamDateChanged, std::nullopt, false});
}

int StudySession::displayScale() const
{
    return m_db ? displayscale::stored(*m_db) : 0;
}

void StudySession::setDisplayScale(int percent)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    displayscale::store(*m_db, percent);
    emit changed({SessionChange::Kind::SettingChanged, std::nullopt, false});
}

void StudySession::applySelection(const Statement &statement)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    m_qryQuestSelect->refresh(statement);
    emit changed({SessionChange::Kind::SelectionApplied, std::nullopt, false});
}

void StudySession::jumpToQuestion(qint64 id)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    m_qryQuestSelect->refresh(selection::oneQuestion(id));
    emit changed({SessionChange::Kind::SelectionApplied, std::nullopt, true});
}

study::RecordedAnswer StudySession::recordAnswer(const study::Answer &answer)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    const study::RecordedAnswer recorded = study::recordAnswer(*m_db, *m_tblAnsRecord, answer);
    // The panel counts last answers: only the answered question's category and the total move. They
    // move before anything can fail, so the figures never miss an answer; the forecast reads them.
    if (m_counts)
        m_counts->apply(recorded);
    std::optional<DbError> fault;
    try {
        // Only the groups the answer changed move; each grid then stands where a fresh read leaves it.
        stats::applyAnswer(rateDatasets(), recorded.rowid);
        showRatesAsRead();
    } catch (const DbError &error) {
        fault = error;
    }
    if (!m_counts) {
        // Never read at start-up: a fresh count now holds this answer too.
        try {
            m_counts = std::make_unique<stats::LastAnswerCounts>(stats::LastAnswerCounts::load(*m_db));
        } catch (const DbError &error) {
            if (!fault)
                fault = error;
        }
    }
    m_undoable << recorded;
    emit changed({SessionChange::Kind::AnswerRecorded, recorded, false});
    if (fault)
        emit failed(*fault);
    return recorded;
}

QList<study::RecordedAnswer> StudySession::recordAnswers(const QList<study::Answer> &answers,
                                                        const std::function<void()> &sameTransaction)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    const QList<study::RecordedAnswer> recorded =
        study::recordAnswers(*m_db, *m_tblAnsRecord, answers, sameTransaction);
    m_undoable.clear();
    std::optional<DbError> fault;
    for (const study::RecordedAnswer &r : recorded) {
        if (m_counts)
            m_counts->apply(r);
        if (!fault) {
            try {
                stats::applyAnswer(rateDatasets(), r.rowid);
            } catch (const DbError &error) {
                fault = error;
            }
        }
    }
    try {
        showRatesAsRead();
        if (!m_counts)
            m_counts = std::make_unique<stats::LastAnswerCounts>(stats::LastAnswerCounts::load(*m_db));
    } catch (const DbError &error) {
        if (!fault)
            fault = error;
    }
    emit changed({SessionChange::Kind::HistoryMerged, std::nullopt, false});
    if (fault)
        emit failed(*fault);
    return recorded;
}

study::RecordedAnswer StudySession::undoLastAnswer()
{
    if (!m_db || m_undoable.isEmpty())
        throw DbError(QStringLiteral("取り消せる解答がありません"));
    const study::RecordedAnswer recorded = m_undoable.last();
    study::undoAnswer(*m_db, recorded);
    m_undoable.removeLast();
    if (m_counts)
        m_counts->undo(recorded);
    std::optional<DbError> fault;
    try {
        // The history lost its newest row: its cursor goes back to the newest one left.
        m_tblAnsRecord->forget(recorded.rowid);
        m_tblAnsRecord->last();
    } catch (const DbError &error) {
        fault = error;
    }
    try {
        stats::applyUndo(rateDatasets(), recorded.answer);
        showRatesAsRead();
    } catch (const DbError &error) {
        if (!fault)
            fault = error;
    }
    emit changed({SessionChange::Kind::AnswerUndone, recorded, false});
    if (fault)
        emit failed(*fault);
    return recorded;
}

merge::Counts StudySession::previewMerge(const QString &otherPath) const
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    return merge::preview(*m_db, otherPath);
}

merge::Merged StudySession::mergeFrom(const QString &otherPath,
                                      const std::function<void(qint64 done, qint64 total)> &progress)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    const merge::Merged merged = merge::mergeFrom(*m_db, otherPath, m_clock.now(), progress);
    m_undoable.clear();
    std::optional<DbError> fault;
    auto step = [&](const std::function<void()> &work) {
        try {
            work();
        } catch (const DbError &error) {
            if (!fault)
                fault = error;
        }
    };
    step([&] {
        m_tblAnsRecord->open();
        m_tblAnsRecord->last(); // the history shows the newest answer
    });
    step([&] { m_tblProgSCount->open(); });
    // The listed questions' marks may have come from the other computer: the same statements, read again.
    step([&] { m_qryQuestSelect->refresh(m_qryQuestSelect->statement()); });
    step([&] { m_qryPointSelect->refresh(m_qryPointSelect->statement()); });
    step([&] { m_counts = std::make_unique<stats::LastAnswerCounts>(stats::LastAnswerCounts::load(*m_db)); });
    step([&] { stats::loadRates(rateDatasets(), stats::QuestionRateOrder::StartUp); });
    step([&] { m_qryAnsDateCRate->last(); });
    step([&] { m_qryDateStudyTime->refresh(studyMinutesPerDay()); });
    emit changed({SessionChange::Kind::HistoryMerged, std::nullopt, false});
    if (fault)
        emit failed(*fault);
    return merged;
}

void StudySession::reloadCounts()
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    m_counts = std::make_unique<stats::LastAnswerCounts>(stats::LastAnswerCounts::load(*m_db));
    if (!m_papers)
        m_papers = std::make_unique<stats::PaperWeights>(stats::PaperWeights::load(*m_db));
    emit changed({SessionChange::Kind::CountsReloaded, std::nullopt, false});
}

void StudySession::reloadQuestionRates(stats::QuestionRateOrder order)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    m_qryQuestCRate->refresh(stats::questionRates(order));
}

} // namespace mirevo
