#pragma once

#include "core/runlog/runlog.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratestatements.h"
#include "core/study/answering.h"

#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QTabWidget;

namespace mirevo {

class Clock;
class Database;
class QueryDataset;
class TableDataset;
class MenuPage;
class HistoryPage;
class PointsPage;
class RunLogPage;
class HelpPage;
class QuestionRatePage;
class CategoryRatePage;
class ExamDayRatePage;
class ForecastPage;
class StudyPage;
class QuestionListPage;
class CsvSaveDialog;
struct Statement;

// Where a window whose client area wants `content` goes on a screen whose free area is `available`, the
// frame adding `frame` around the client area: centred at its full size when the whole frame fits, else
// as large as fits (never larger than `content`) with the frame's top-left corner, and so the title bar,
// at the free area's top-left. Returns the client area's geometry.
QRect fitWindow(const QSize &content, const QMargins &frame, const QRect &available);

// The main window: owns the database connection, the shared datasets and the pages, runs start-up
// when it is created and shut-down when it closes, and wires the pages together. The pages hold their
// own logic.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // databasePath: the learner's database file (beside the executable, or in the data folder).
    TForm1(const QString &databasePath, const Clock &clock, QWidget *parent = nullptr);
    ~TForm1() override;

    const Clock &clock() const { return m_clock; }
    // Null when start-up could not open the database.
    Database *database() const { return m_db.get(); }

    QueryDataset &qryQuestSelect() const { return *m_qryQuestSelect; }
    QueryDataset &qryPointSelect() const { return *m_qryPointSelect; }
    QueryDataset &qryDateStudyTime() const { return *m_qryDateStudyTime; }
    QueryDataset &qryQuestCRate() const { return *m_qryQuestCRate; }
    QueryDataset &qryMcatCRate() const { return *m_qryMcatCRate; }
    QueryDataset &qryExamCRate() const { return *m_qryExamCRate; }
    QueryDataset &qryAnsDateCRate() const { return *m_qryAnsDateCRate; }
    TableDataset &tblAnsRecord() const { return *m_tblAnsRecord; }
    TableDataset &tblProgSCount() const { return *m_tblProgSCount; }

    QTabWidget *PageControl1() const { return m_pages; }
    // Holds the pages at their laid-out size; scroll bars appear when the window is smaller.
    QScrollArea *pageScroller() const { return m_scroller; }
    MenuPage *menuPage() const { return m_menu; }
    StudyPage *studyPage() const { return m_study; }
    QuestionListPage *questionListPage() const { return m_list; }
    HistoryPage *historyPage() const { return m_history; }
    PointsPage *pointsPage() const { return m_points; }
    RunLogPage *runLogPage() const { return m_runLogPage; }
    HelpPage *helpPage() const { return m_help; }
    QuestionRatePage *questionRatePage() const { return m_questionRates; }
    CategoryRatePage *categoryRatePage() const { return m_categoryRates; }
    ExamDayRatePage *examDayRatePage() const { return m_examDayRates; }
    ForecastPage *forecastPage() const { return m_forecast; }

    // After every new selection and every jump to a question: shows the new set's size in the menu
    // header and prepares the study page for the set's first question.
    void studyPanelReset();

    // The one way a new set reaches the study page, from the menu's panels and from the jumps: the
    // selection query takes the statement, then the study panel starts over. Throws DbError when the
    // statement fails (the selection is then closed and empty, and no reset follows).
    void applySelection(const Statement &statement);
    // A question picked in a list becomes the one question of the study page, with "次問題" disabled;
    // the page in front stays. A failure is shown.
    void jumpToQuestion(qint64 id);
    CsvSaveDialog *saveDialog() const { return m_saveDialog; }
    // "試験日を設定…": asks for the learner's exam day, stores it and moves the countdown.
    void setExamDate();
    // Stores the learner's exam day and moves the countdown to it.
    void applyExamDate(const QDate &day);

    // Completes this run's row in the run log. Runs once, when the window closes (or is destroyed).
    void FormDestroy();

    // After an answer is stored: the answer count, then the rate views and the category statistics.
    void afterAnswerStored(const study::RecordedAnswer &recorded);

    // After another computer's answers and run log came in (the help page's merge): every dataset and
    // figure is read again, the selection included, so each page shows the merged history. A failure is
    // shown; what was merged stays merged.
    void afterHistoryMerged();

signals:
    // An answer was stored; views of the answer history and the statistics patch themselves from what it
    // changed.
    void answerStored(const mirevo::study::RecordedAnswer &recorded);
    // The learner set a new exam day.
    void examDateChanged(const QDate &day);
    // Another computer's learning data came in and every view was read again.
    void historyMerged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    // The start-up sequence; a failing step ends it, shows the error, and leaves the displays of the
    // steps after it empty.
    void FormCreate();
    void PageControl1Change(int index);
    void showDaysUntilExam();
    // Fits the window into the free area of its screen (see fitWindow).
    void placeOnScreen();
    // The forecast's "study this next": the new set goes to the study page at once.
    void applyForecastSelection(const Statement &statement);

    // The menu's category statistics panel, counted afresh from the last-answer marks.
    void refreshCategoryStatistics();
    // The four correct-rate results behind the grids and charts, read whole.
    void refreshRateQueries(stats::QuestionRateOrder order);
    stats::RateDatasets rateDatasets() const;
    void resetStudyCounters();        // the study page's position counter and set size

    const Clock &m_clock;
    QString m_databasePath;
    std::unique_ptr<Database> m_db;

    QueryDataset *m_qryQuestSelect;
    QueryDataset *m_qryPointSelect;
    QueryDataset *m_qryDateStudyTime;
    QueryDataset *m_qryQuestCRate;
    QueryDataset *m_qryMcatCRate;
    QueryDataset *m_qryExamCRate;
    QueryDataset *m_qryAnsDateCRate;
    // The panel's figures, moved by each answer from the question's previous mark to its new one.
    std::optional<stats::LastAnswerCounts> m_lastAnswerCounts;
    TableDataset *m_tblAnsRecord;
    TableDataset *m_tblProgSCount;
    CsvSaveDialog *m_saveDialog;
    std::unique_ptr<RunLog> m_runLog;

    QScrollArea *m_scroller = nullptr;
    QTabWidget *m_pages = nullptr;
    MenuPage *m_menu = nullptr;
    StudyPage *m_study = nullptr;
    QuestionListPage *m_list = nullptr;
    HistoryPage *m_history = nullptr;
    PointsPage *m_points = nullptr;
    RunLogPage *m_runLogPage = nullptr;
    HelpPage *m_help = nullptr;
    QuestionRatePage *m_questionRates = nullptr;
    CategoryRatePage *m_categoryRates = nullptr;
    ExamDayRatePage *m_examDayRates = nullptr;
    ForecastPage *m_forecast = nullptr;
    bool m_centred = false;
    bool m_destroyed = false;
};

} // namespace mirevo
