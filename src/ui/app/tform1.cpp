#include "ui/app/tform1.h"

#include "ui/app/examdatedialog.h"
#include "core/merge/merge.h"
#include "ui/app/helppage.h"
#include "ui/app/menupage.h"
#include "ui/app/runlogpage.h"
#include "ui/selection/selectionpanels.h"
#include "core/selection/statements.h"
#include "ui/stats/categorypanel.h"
#include "ui/stats/categoryratepage.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/stats/examdayratepage.h"
#include "ui/stats/forecastpage.h"
#include "ui/stats/historypage.h"
#include "ui/stats/pointspage.h"
#include "ui/stats/questionratepage.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "ui/study/questionlistpage.h"
#include "ui/study/studypage.h"
#include "ui/widgets/buttonenterfilter.h"
#include "ui/widgets/combowheelfilter.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScrollArea>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {
// The window's client area as the pages are laid out, for a 1280 x 1024 screen.
constexpr QSize kClientSize(1270, 960);
// Until the window manager has framed the window its frame is unknown: assume a title bar and thin
// borders of about this size.
constexpr QMargins kAssumedFrame(4, 32, 4, 4);
} // namespace

QRect fitWindow(const QSize &content, const QMargins &frame, const QRect &available)
{
    const QSize framed = content.grownBy(frame);
    if (framed.width() <= available.width() && framed.height() <= available.height()) {
        QRect outer(QPoint(), framed);
        outer.moveCenter(available.center());
        return outer.marginsRemoved(frame);
    }
    const QSize room = available.size().shrunkBy(frame).boundedTo(content);
    return QRect(available.topLeft() + QPoint(frame.left(), frame.top()), room);
}

TForm1::TForm1(const QString &databasePath, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_databasePath(databasePath)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Mirevo 1.0"));
    setFont(uiFont(20));
    setFixedSize(kClientSize);

    m_qryQuestSelect = new QueryDataset(QStringLiteral("qryQuestSelect"), this);
    m_qryPointSelect = new QueryDataset(QStringLiteral("qryPointSelect"), this);
    m_qryDateStudyTime = new QueryDataset(QStringLiteral("qryDateStudyTime"), this);
    m_qryQuestCRate = new QueryDataset(QStringLiteral("qryQuestCRate"), this);
    m_qryMcatCRate = new QueryDataset(QStringLiteral("qryMcatCRate"), this);
    m_qryExamCRate = new QueryDataset(QStringLiteral("qryExamCRate"), this);
    m_qryAnsDateCRate = new QueryDataset(QStringLiteral("qryAnsDateCRate"), this);
    m_tblAnsRecord = new TableDataset(schema::kAnswerTable, this);
    m_tblAnsRecord->setObjectName(QStringLiteral("tblAnsRecord"));
    m_tblProgSCount = new TableDataset(schema::kRunTable, this);
    m_tblProgSCount->setObjectName(QStringLiteral("tblProgSCount"));
    m_runLog = std::make_unique<RunLog>(*m_tblProgSCount, m_clock);
    m_saveDialog = new CsvSaveDialog(this);

    buildPages();
    m_help->showDatabaseFile(m_databasePath);
    FormCreate();
    if (m_db && !m_db->readOnly()) {
        m_help->setMergeFlow(MergeFlow{
            [this](const QString &path) { return merge::preview(*m_db, path); },
            [this](const QString &path, const merge::Progress &progress) {
                const merge::Merged merged = merge::mergeFrom(*m_db, path, m_clock.now(), progress);
                afterHistoryMerged();
                return merged;
            }});
    }
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("pageScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setWidgetResizable(true);
    layout->addWidget(m_scroller);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setMinimumSize(kClientSize);
    m_scroller->setWidget(m_pages);

    auto addPage = [this](QWidget *page, const char *name, const QString &caption) {
        page->setObjectName(QString::fromLatin1(name));
        m_pages->addTab(page, caption);
    };
    m_menu = new MenuPage;
    addPage(m_menu, "TabSheet1", QStringLiteral("メニュー"));
    m_menu->selectionPanels()->attach(
        [this](const std::optional<Statement> &statement) {
            if (statement)
                applySelection(*statement);
            else
                studyPanelReset(); // no item chosen: the same set, started over
        },
        m_clock);
    m_study = new StudyPage(*m_qryQuestSelect, *m_tblAnsRecord, m_clock);
    addPage(m_study, "TabSheet2", QStringLiteral("問題と解答"));
    m_list = new QuestionListPage(*m_qryQuestSelect);
    addPage(m_list, "TabSheet3", QStringLiteral("選択問題一覧"));
    m_history = new HistoryPage(*m_tblAnsRecord, *m_saveDialog);
    addPage(m_history, "TabSheet4", QStringLiteral("全解答履歴"));
    m_questionRates = new QuestionRatePage(*m_qryQuestCRate);
    addPage(m_questionRates, "TabSheet7", QStringLiteral("問題別正解率"));
    m_categoryRates = new CategoryRatePage(*m_qryMcatCRate);
    addPage(m_categoryRates, "TabSheet9", QStringLiteral("中分類別正解率"));
    m_examDayRates = new ExamDayRatePage(*m_qryExamCRate, *m_qryAnsDateCRate);
    addPage(m_examDayRates, "TabSheet8", QStringLiteral("試験別・解答日別正解率"));
    m_points = new PointsPage(*m_qryPointSelect, *m_saveDialog);
    addPage(m_points, "TabSheet10", QStringLiteral("ポイント"));
    m_runLogPage = new RunLogPage(*m_tblProgSCount, *m_qryDateStudyTime);
    addPage(m_runLogPage, "TabSheet5", QStringLiteral("起動履歴"));
    m_help = new HelpPage;
    addPage(m_help, "TabSheet6", QStringLiteral("学習方法"));
    m_forecast = new ForecastPage;
    addPage(m_forecast, "TabSheet11", QStringLiteral("合格予測"));
    m_pages->setCurrentIndex(0);

    connect(m_pages, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(m_list, &QuestionListPage::answerPanelClearingWanted, m_study, [this] { m_study->clearAnswerPanel(true); });
    connect(m_study, &StudyPage::answerStored, this, &TForm1::afterAnswerStored);
    connect(m_history, &HistoryPage::questionJumpWanted, this, &TForm1::jumpToQuestion);
    connect(m_points, &PointsPage::questionJumpWanted, this, &TForm1::jumpToQuestion);
    connect(m_menu->categoryPanel(), &CategoryPanel::refreshWanted, this,
            [this] { guarded(this, [this] { refreshCategoryStatistics(); }); });
    connect(m_questionRates, &QuestionRatePage::questionJumpWanted, this, &TForm1::jumpToQuestion);
    connect(m_menu, &MenuPage::examDateWanted, this, &TForm1::setExamDate);

    // Keyboard and wheel habits of the whole window.
    qApp->installEventFilter(new ButtonEnterFilter(this));
    ComboWheelFilter::installOn(this);
    connect(this, &TForm1::answerStored, m_forecast, &ForecastPage::apply);
    connect(m_forecast, &ForecastPage::selectionWanted, this, &TForm1::applyForecastSelection);
}

void TForm1::FormCreate()
{
    QStringList warnings; // shown once start-up is through, so that it goes on underneath them
    guarded(this, [&] {
        // The database beside the executable; the program never creates an empty one. A file from an
        // older version is brought up to date first, which takes a few seconds on a long history.
        std::unique_ptr<QProgressDialog> upgrading;
        m_db = Database::openExisting(m_databasePath, [&](int done, int total) {
            if (!upgrading) {
                upgrading = std::make_unique<QProgressDialog>(
                    QStringLiteral("解答履歴から正解率の集計を作成しています…"), QString(), 0, total, this);
                upgrading->setWindowTitle(windowTitle());
                upgrading->setWindowModality(Qt::ApplicationModal);
                upgrading->setMinimumDuration(500);
            }
            upgrading->setValue(done);
        });
        upgrading.reset();
        if (m_db->readOnly()) {
            warnings << QStringLiteral("データベースファイル「%1」(またはそのフォルダ) は読み取り専用です。この起動中は解答もチェックも保存できません。書き込めるようにしてから、Mirevo を起動し直してください。")
                            .arg(m_databasePath);
        } else {
            // After a crash the newest answers may be in the write-ahead log only: bring them into the
            // file, so that a copy of the one file holds everything.
            m_db->checkpoint();
            try {
                backup::makeDaily(*m_db, m_clock.today());
            } catch (const DbError &error) {
                warnings << QStringLiteral("今日のバックアップを作れませんでした (%1)。学習はこのまま続けられます。")
                                    .arg(backup::folderFor(m_databasePath))
                                + u'\n' + messages::faultLine(error) + u'\n' + error.text();
            }
        }
        for (Dataset *dataset : std::initializer_list<Dataset *>{
                 m_tblAnsRecord, m_tblProgSCount, m_qryQuestSelect, m_qryPointSelect, m_qryDateStudyTime,
                 m_qryQuestCRate, m_qryMcatCRate, m_qryExamCRate, m_qryAnsDateCRate})
            dataset->setDatabase(m_db.get());
        m_tblAnsRecord->open();
        m_tblProgSCount->open();
        m_qryQuestSelect->refresh(selection::allQuestions());
        m_qryPointSelect->refresh(selection::allPoints());

        if (!m_db->readOnly())
            m_runLog->start();
        m_runLogPage->showRunCount(m_tblProgSCount->recordCount());
        m_menu->showAllCount(m_qryQuestSelect->recordCount());
        m_points->showPointCount(m_qryPointSelect->recordCount());
        m_history->showAnswerCount(m_tblAnsRecord->recordCount());
        m_tblAnsRecord->last(); // the history shows the newest answer

        showDaysUntilExam();
        refreshCategoryStatistics();
        m_menu->showDateLine(dateLine(m_clock.today()));

        refreshRateQueries(stats::QuestionRateOrder::StartUp);
        m_qryDateStudyTime->refresh(studyMinutesPerDay());
        m_qryAnsDateCRate->last(); // the latest answer day
        resetStudyCounters();
        m_forecast->load(*m_db, *m_lastAnswerCounts);
    });
    for (const QString &warning : warnings)
        messages::warning(this, warning);
}

void TForm1::refreshCategoryStatistics()
{
    m_lastAnswerCounts.reset();
    m_lastAnswerCounts = stats::LastAnswerCounts::load(*m_db);
    m_menu->categoryPanel()->showCounts(*m_lastAnswerCounts);
}

stats::RateDatasets TForm1::rateDatasets() const
{
    return {*m_qryQuestCRate, *m_qryMcatCRate, *m_qryExamCRate, *m_qryAnsDateCRate};
}

void TForm1::refreshRateQueries(stats::QuestionRateOrder order)
{
    stats::loadRates(rateDatasets(), order);
}

void TForm1::resetStudyCounters()
{
    m_study->resetCounters();
}

void TForm1::showDaysUntilExam()
{
    const QDate exam = examDate(*m_db);
    const int days = daysUntilExam(m_clock.today(), exam);
    m_menu->showDaysUntilExam(days);
    m_forecast->showExamDay(exam, days);
}

void TForm1::setExamDate()
{
    if (!m_db)
        return;
    QDate current;
    if (!guarded(this, [&] { current = examDate(*m_db); }))
        return;
    ExamDateDialog dialog(current, this);
    if (dialog.exec() == QDialog::Accepted)
        applyExamDate(dialog.date());
}

void TForm1::applyExamDate(const QDate &day)
{
    if (!m_db)
        return;
    if (guarded(this, [&] { mirevo::setExamDate(*m_db, day); })) {
        showDaysUntilExam();
        emit examDateChanged(day);
    }
}

void TForm1::PageControl1Change(int index)
{
    m_study->PageControl1Change();
    if (m_pages->widget(index) == m_study)
        m_study->focusAnswerList();
}

void TForm1::afterAnswerStored(const study::RecordedAnswer &recorded)
{
    m_history->showAnswerCount(m_tblAnsRecord->recordCount());
    // The panel counts last answers: only the answered question's category and the total move. They move
    // before anything can fail, so the figures never miss an answer.
    if (m_lastAnswerCounts)
        m_lastAnswerCounts->apply(recorded);
    guarded(this, [&] {
        // Only the groups the answer changed move; each grid then stands where a fresh read leaves it.
        stats::applyAnswer(rateDatasets(), recorded.rowid);
        for (Dataset *rates : std::initializer_list<Dataset *>{m_qryQuestCRate, m_qryMcatCRate, m_qryExamCRate})
            rates->first();
        m_qryAnsDateCRate->last();
        if (m_lastAnswerCounts)
            m_menu->categoryPanel()->showCounts(*m_lastAnswerCounts);
        else
            refreshCategoryStatistics();
    });
    emit answerStored(recorded);
}

void TForm1::afterHistoryMerged()
{
    guarded(this, [&] {
        m_tblAnsRecord->open();
        m_tblAnsRecord->last(); // the history shows the newest answer
        m_history->showAnswerCount(m_tblAnsRecord->recordCount());
        m_tblProgSCount->open();
        m_runLogPage->showRunCount(m_tblProgSCount->recordCount());
        // The marks of the listed questions may have changed: the same selection, read again.
        m_qryQuestSelect->refresh(m_qryQuestSelect->statement());
        studyPanelReset();
        m_qryPointSelect->refresh(m_qryPointSelect->statement());
        m_points->showPointCount(m_qryPointSelect->recordCount());
        refreshCategoryStatistics();
        refreshRateQueries(stats::QuestionRateOrder::StartUp);
        m_qryDateStudyTime->refresh(studyMinutesPerDay());
        m_qryAnsDateCRate->last();
        m_forecast->load(*m_db, *m_lastAnswerCounts);
    });
    emit historyMerged();
}

void TForm1::studyPanelReset()
{
    m_menu->showSelectedCount(m_qryQuestSelect->recordCount());
    m_study->studyPanelReset();
}

void TForm1::applySelection(const Statement &statement)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    m_qryQuestSelect->refresh(statement);
    studyPanelReset();
}

void TForm1::jumpToQuestion(qint64 id)
{
    guarded(this, [&] {
        applySelection(selection::oneQuestion(id));
        // One question: there is no next one to go to ("次問題" disabled).
        m_study->clearAnswerPanel(false);
    });
}

void TForm1::applyForecastSelection(const Statement &statement)
{
    guarded(this, [&] {
        applySelection(statement);
        m_pages->setCurrentWidget(m_study);
    });
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_db)
        guarded(this, [this] {
            m_runLog->finish();
            // Everything into the one database file, so a copy of it alone holds the whole history.
            m_db->checkpoint();
        });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormDestroy();
    event->accept();
}

void TForm1::showEvent(QShowEvent *event)
{
    if (!m_centred) {
        m_centred = true;
        placeOnScreen();
    }
    QWidget::showEvent(event);
}

void TForm1::placeOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom());
    if (frame.isNull())
        frame = kAssumedFrame;
    const QRect client = fitWindow(kClientSize, frame, screen->availableGeometry());
    if (client.size() == kClientSize) {
        setFixedSize(kClientSize);
    } else {
        // Smaller than the pages: scroll bars around them; the learner may enlarge it up to full size.
        setMinimumSize(QSize(200, 150));
        setMaximumSize(kClientSize);
    }
    // A window's position is its frame's: the title bar lands on the screen whatever its real height.
    resize(client.size());
    move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace mirevo
