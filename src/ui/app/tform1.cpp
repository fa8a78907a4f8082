#include "ui/app/tform1.h"

#include "core/session/studysession.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "ui/widgets/pagescroller.h"
#include "ui/menu/examdatedialog.h"
#include "ui/editor/bankeditpage.h"
#include "ui/help/helppage.h"
#include "ui/runlog/runlogpage.h"
#include "ui/menu/menupage.h"
#include "ui/pdfimport/pdfimportdialog.h"
#include "ui/mock/mockexampage.h"
#include "ui/stats/categoryratepage.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/stats/examdayratepage.h"
#include "ui/stats/forecastpage.h"
#include "ui/review/reviewpage.h"
#include "ui/stats/historypage.h"
#include "ui/stats/pointspage.h"
#include "ui/stats/questionratepage.h"
#include "ui/study/questionlistpage.h"
#include "ui/study/studypage.h"
#include "ui/widgets/readonlyguard.h"
#include "ui/widgets/buttonenterfilter.h"
#include "ui/widgets/combowheelfilter.h"
#include "ui/widgets/focusmarker.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/statusline.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QScrollArea>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace mirevo {

namespace {
// Runs work once, after the first paint of the widget it watches is through.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *watched, std::function<void()> work) : QObject(watched), m_work(std::move(work))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_work) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::exchange(m_work, {}));
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

// The window's client area as the pages are laid out, for a 1280 x 1024 screen.
constexpr QSize kClientSize(1290, 960);
// Until the window manager has framed the window its frame is unknown: assume a title bar and thin
// borders of about this size.
constexpr QMargins kAssumedFrame(4, 32, 4, 4);

TForm1::ExamDateAsker &examDateAsker()
{
    static TForm1::ExamDateAsker asker = [](QWidget *parent, StudySession &session, const QString &prompt) {
        return askExamDate(parent, session, prompt);
    };
    return asker;
}
} // namespace

void TForm1::setExamDateAsker(ExamDateAsker asker)
{
    examDateAsker() = std::move(asker);
}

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
    : QWidget(parent), m_session(new StudySession(databasePath, clock, this))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Mirevo 1.0"));
    setFont(uiFont(20));
    resize(kClientSize);
    m_saveDialog = new CsvSaveDialog(clock, this);
    // A change that was stored but could not be shown everywhere: said once, the study goes on.
    connect(m_session, &StudySession::failed, this, [this](const DbError &error) { messages::databaseError(this, error); });
    connect(m_session, &StudySession::backupFailed, this, [this](const DbError &error) {
        messages::warning(this, QStringLiteral("今日のバックアップを作れませんでした (%1)。学習はこのまま続けられます。")
                                        .arg(backup::folderFor(m_session->databasePath()))
                                    + u'\n' + messages::faultLine(error) + u'\n' + error.text());
    });

    buildPages();
    m_status = new StatusLine(this);
    connect(m_saveDialog, &CsvSaveDialog::saved, this, [this](const QString &path) {
        m_status->showMessage(QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(path)));
    });
    // An undo is said in words: the page alone would only blank the answer.
    connect(m_session, &StudySession::changed, this, [this](const SessionChange &change) {
        if (change.kind == SessionChange::Kind::AnswerUndone && change.answer)
            m_status->showMessage(QStringLiteral("問%1 の解答を取り消しました").arg(change.answer->answer.number));
    });
    FormCreate();
    // The day's backup once the window is painted: the first start of a day shows as fast as any other.
    new AfterFirstPaint(m_pages, [this] {
        if (!m_destroyed) {
            m_session->startDailyBackup();
            // The other computers' snapshots in the sync folder, off the window's thread.
            if (auto *help = page<HelpPage>())
                help->startSync(true);
        }
    });
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Thirteen captions in one row at the window's width, with no scroll arrows: a smaller face than
    // the pages' own.
    m_pages->tabBar()->setFont(uiFont(18));
    m_pages->tabBar()->setElideMode(Qt::ElideNone);
    m_pages->tabBar()->setExpanding(false);
    // Twelve captions fit the window's width side by side only with narrower tab margins than the
    // style's own; scroll arrows would hide the last tabs.
    m_pages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 6px 7px; }"));
    // The tab strip stays at the top of the window: each page scrolls its own content below its header.
    layout->addWidget(m_pages);

    StudySession &session = *m_session;
    auto addPage = [this](auto *page, const char *name, const QString &caption, int headerItems = 0,
                          int headerHeight = 0) {
        page->setObjectName(QString::fromLatin1(name));
        scrollBelowHeader(page, headerItems, headerHeight);
        m_pages->addTab(page, caption);
        return page;
    };
    // The menu's strip of counts and the countdown stays in view; a first start's three steps come below it.
    auto *menu = addPage(new MenuPage(session), "TabSheet1", QStringLiteral("メニュー"), 0, 36);
    if (auto *rows = qobject_cast<QBoxLayout *>(menu->layout()))
    {
        rows->insertWidget(1, menu->setWhat());
        rows->insertWidget(2, menu->firstSteps());
        rows->insertWidget(3, menu->openPaper());
    }
    // The study page's header (position, stopwatch, moves) and the mock paper's (time left, scoring) stay
    // in view above the question.
    auto *study = addPage(new StudyPage(session), "TabSheet2", QStringLiteral("問題と解答"), 1);
    auto *list = addPage(new QuestionListPage(session), "TabSheet3", QStringLiteral("選択問題一覧"));
    addPage(new HistoryPage(session, *m_saveDialog), "TabSheet4", QStringLiteral("全解答履歴"));
    addPage(new QuestionRatePage(session), "TabSheet7", QStringLiteral("問題別正解率"));
    addPage(new CategoryRatePage(session), "TabSheet9", QStringLiteral("中分類別正解率"));
    addPage(new ExamDayRatePage(session), "TabSheet8", QStringLiteral("試験別・解答日別正解率"));
    addPage(new PointsPage(session, *m_saveDialog), "TabSheet10", QStringLiteral("ポイント"));
    auto *runLog = addPage(new RunLogPage(session), "TabSheet5", QStringLiteral("起動履歴"));
    addPage(new HelpPage(session), "TabSheet6", QStringLiteral("学習方法"));
    auto *forecast = addPage(new ForecastPage(session), "TabSheet11", QStringLiteral("合格予測"));
    auto *review = addPage(new ReviewPage(session), "TabSheet12", QStringLiteral("復習"));
    auto *mock = addPage(new MockExamPage(session), "TabSheet13", QStringLiteral("模擬試験"), 1);
    auto *bankEdit = addPage(new BankEditPage(session), "TabSheet14", QStringLiteral("問題の編集"));
    m_pages->setCurrentIndex(0);

    // Any page change times a question that can still be answered; arriving on the study page puts the
    // keyboard on the answer list.
    connect(m_pages, &QTabWidget::currentChanged, this, [this, study](int index) {
        study->PageControl1Change();
        if (m_pages->widget(index) == study)
            study->focusAnswerList();
    });
    connect(list, &QuestionListPage::answerPanelClearingWanted, study, [study] { study->clearAnswerPanel(true); });
    connect(menu, &MenuPage::studyWanted, this, [this, study] { m_pages->setCurrentWidget(study); });
    connect(forecast, &ForecastPage::studyWanted, this, [this, study] { m_pages->setCurrentWidget(study); });
    connect(review, &ReviewPage::studyWanted, this, [this, study] { m_pages->setCurrentWidget(study); });
    connect(runLog, &RunLogPage::studyWanted, this, [this, study] { m_pages->setCurrentWidget(study); });
    connect(study, &StudyPage::editWanted, this, [this, bankEdit](qint64 id) {
        m_pages->setCurrentWidget(bankEdit);
        bankEdit->openQuestion(id);
    });
    connect(mock, &MockExamPage::studyWanted, this, [this, study] { m_pages->setCurrentWidget(study); });
    connect(bankEdit, &BankEditPage::pdfImportWanted, this, [this, study] {
        auto *dialog = new PdfImportDialog(*m_session, this);
        connect(dialog, &PdfImportDialog::studyWanted, this, [this, study] { m_pages->setCurrentWidget(study); });
        dialog->show();
    });

    // Keyboard and wheel habits of the whole window.
    qApp->installEventFilter(new ButtonEnterFilter(this));
    new FocusMarker(this);
    ComboWheelFilter::installOn(this);
}

void TForm1::FormCreate()
{
    QStringList warnings; // shown once start-up is through, so that it goes on underneath them
    guarded(this, [&] {
        std::unique_ptr<QProgressDialog> upgrading;
        const StudySession::StartUpReport report = m_session->startUp([&](int done, int total) {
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
        if (const QString readOnly = readOnlyStartWarning(*m_session); !readOnly.isEmpty())
            warnings << readOnly;
        // A file the engine cannot read fails every step alike: each fault is told once.
        QStringList told;
        for (const DbError &fault : report.faults) {
            if (told.contains(fault.text()))
                continue;
            told << fault.text();
            messages::databaseError(this, fault);
        }
    });
    for (const QString &warning : warnings)
        messages::warning(this, warning);
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The session suspends a running mock paper, so it keeps its seconds left for the next start. A
    // sync under way is through first.
    auto *help = page<HelpPage>();
    if (help)
        help->finishSync();
    guarded(this, [this] { m_session->shutDown(); });
    // This file as it closes, for the other computers' next start.
    if (help)
        help->snapshotAtClose();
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
        // Once the window is there, so that the question has the window behind it.
        QMetaObject::invokeMethod(this, &TForm1::askExamDateAtStart, Qt::QueuedConnection);
    }
    QWidget::showEvent(event);
}

QScrollArea *TForm1::pageScroller() const
{
    return m_pages->currentWidget() ? contentScrollerOf(m_pages->currentWidget()) : nullptr;
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_status)
        m_status->place();
}

void TForm1::askExamDateAtStart()
{
    if (m_examDateAsked)
        return;
    m_examDateAsked = true; // cancelled or not, asked once in a run
    const StudySession &session = *m_session;
    // The built-in day or the learner's own: once it has passed, the next exam day is offered.
    if (!session.isOpen() || session.readOnly() || session.examDate() >= session.clock().today())
        return;
    examDateAsker()(this, *m_session, QStringLiteral("試験日が過ぎています。受験する試験日を設定してください。"));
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
    // Smaller than the pages: scroll bars in each page below its header. Any size up to the whole screen
    // (maximised) can be chosen.
    setMinimumSize(QSize(200, 150));
    // A window's position is its frame's: the title bar lands on the screen whatever its real height.
    resize(client.size());
    move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace mirevo
