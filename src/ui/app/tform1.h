#pragma once

#include <QWidget>

#include <functional>

class QScrollArea;
class QTabWidget;

namespace mirevo {

class Clock;
class CsvSaveDialog;
class StatusLine;
class StudySession;

// Where a window whose client area wants `content` goes on a screen whose free area is `available`, the
// frame adding `frame` around the client area: centred at its full size when the whole frame fits, else
// as large as fits (never larger than `content`) with the frame's top-left corner, and so the title bar,
// at the free area's top-left. Returns the client area's geometry.
QRect fitWindow(const QSize &content, const QMargins &frame, const QRect &available);

// The main window: builds the study session and the pages on it, places the pages in tabs, wires the
// few things that go from one page to another, and runs the session's start-up when it is created and its
// shut-down when it closes. Each page follows the session by itself.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // databasePath: the learner's database file (beside the executable, or in the data folder).
    TForm1(const QString &databasePath, const Clock &clock, QWidget *parent = nullptr);
    ~TForm1() override;

    StudySession &session() const { return *m_session; }
    QTabWidget *PageControl1() const { return m_pages; }
    // The scroll area of the page in front: its content below its header, scroll bars when the window is
    // smaller than the page.
    QScrollArea *pageScroller() const;
    CsvSaveDialog *saveDialog() const { return m_saveDialog; }
    // The page of the given class (each page is there once).
    template<typename Page>
    Page *page() const
    {
        return findChild<Page *>(QString(), Qt::FindChildrenRecursively);
    }

    // How the start-up question for the exam day asks (askExamDate unless replaced): the parent, the
    // session and the prompt in, whether a day was stored out. For every window of the process; tests
    // answer it without a dialog.
    using ExamDateAsker = std::function<bool(QWidget *, StudySession &, const QString &)>;
    static void setExamDateAsker(ExamDateAsker asker);
    // Asks once per run, after the window shows, for the exam day when none was stored and the built-in
    // one has passed.
    void askExamDateAtStart();

    // The fading line at the bottom of the window.
    StatusLine *statusLine() const { return m_status; }

    // Completes this run's row in the run log. Runs once, when the window closes (or is destroyed).
    void FormDestroy();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPages();
    // The start-up sequence: the file is opened (with progress while an older one is upgraded), then each
    // step shows what it could read; every fault is shown once start-up is through.
    void FormCreate();
    // Fits the window into the free area of its screen (see fitWindow).
    void placeOnScreen();

    StudySession *m_session;
    CsvSaveDialog *m_saveDialog;
    QTabWidget *m_pages = nullptr;
    StatusLine *m_status = nullptr;
    bool m_centred = false;
    bool m_examDateAsked = false;
    bool m_destroyed = false;
};

} // namespace mirevo
