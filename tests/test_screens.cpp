// The window on the screen the test runs on (see CMakeLists.txt: 1280x720, 1366x768 and 1920x1080): the tab
// strip and each page's header stay in view with every caption whole; only a page's content scrolls.
#include "fixtures.h"

#include "ui/app/tform1.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {
// Whether the widget lies wholly inside the window.
bool inWindow(const QWidget *window, const QWidget *widget)
{
    return window->rect().contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

// Whether the widget's top left `part` (all of it when empty) is in what the window shows: the page's
// header, or the part of the page's content its scroll area shows.
bool shown(TForm1 &window, QWidget *widget, QSize part = {})
{
    const QRect at(widget->mapTo(&window, QPoint(0, 0)), part.isEmpty() ? widget->size() : part);
    QScrollArea *content = window.pageScroller();
    if (!content->isAncestorOf(widget))
        return window.rect().contains(at);
    return QRect(content->viewport()->mapTo(&window, QPoint(0, 0)), content->viewport()->size()).contains(at);
}
} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void tabsAndHeadersStayInView_data();
    void tabsAndHeadersStayInView();
    void answerKeepsTheQuestionAndItsResultInView();
    void rateGridTextsAreWhole_data();
    void rateGridTextsAreWhole();
};

void TestScreens::tabsAndHeadersStayInView_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("header");
    QTest::newRow("menu") << "TabSheet1" << QStringList{"edtAllRC", "edtRC", "edtRemainderday", "btnExamDate"};
    QTest::newRow("study") << "TabSheet2"
                           << QStringList{"dbeID", "edtSnow", "edtSall", "edtTimer", "Button11", "Button12",
                                          "Button4", "Button3", "btnNextQuestion", "Button5"};
    QTest::newRow("mock") << "TabSheet13" << QStringList{"btnMockStart", "btnMockFinish"};
    QTest::newRow("history") << "TabSheet4" << QStringList{};
    QTest::newRow("help") << "TabSheet6" << QStringList{};
}

void TestScreens::tabsAndHeadersStayInView()
{
    QFETCH(QString, page);
    QFETCH(QStringList, header);
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    TForm1 &window = *s.window;
    const QSize screen = window.screen()->size();
    QVERIFY2(window.screen()->availableGeometry().contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())));
    QTabWidget *pages = window.PageControl1();
    pages->setCurrentWidget(control(&window, page.toLatin1().constData()));
    QTRY_VERIFY(window.pageScroller()->isVisible());

    // Every tab whole on screen, no scroll arrows to find one.
    QTabBar *bar = pages->tabBar();
    QVERIFY(inWindow(&window, bar));
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        QVERIFY2(bar->rect().contains(tab) && tab.right() < window.width(), qPrintable(bar->tabText(i)));
        QVERIFY2(bar->fontMetrics().horizontalAdvance(bar->tabText(i)) <= tab.width(), qPrintable(bar->tabText(i)));
    }
    for (QToolButton *arrow : bar->findChildren<QToolButton *>())
        QVERIFY(!arrow->isVisible());

    // The page's header above its scroll area, in view however far the content is scrolled.
    QScrollArea *content = window.pageScroller();
    QVERIFY(inWindow(&window, content));
    content->verticalScrollBar()->setValue(content->verticalScrollBar()->maximum());
    for (const QString &name : header) {
        QWidget *w = control(&window, name.toLatin1().constData());
        QVERIFY2(!content->isAncestorOf(w) && inWindow(&window, w), qPrintable(name));
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 4,
                     qPrintable(button->text()));
    }
    QCOMPARE(s.log.texts, QStringList());
}

// After 解答 the learner reads, without scrolling, the question's first line, ○/×, the correct letter, the
// start of the explanation and 次問題, on every screen; the choices stay whole below the figure.
void TestScreens::answerKeepsTheQuestionAndItsResultInView()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    TForm1 &window = *s.window;
    window.PageControl1()->setCurrentWidget(control(&window, "TabSheet2"));
    QTRY_VERIFY(window.pageScroller()->isVisible());
    QWidget *w = s.w();
    for (int question = 1; question <= 2; ++question) {
        control<QComboBox>(w, "cbxAns")->setCurrentIndex(question - 1);
        click(w, "Button1");
        QCOMPARE(text(w, "edtHantei"), question == 1 ? QStringLiteral("○") : QStringLiteral("×"));
        for (const char *name : {"dbmQuest_state", "dbmExplain_state"}) {
            auto *box = control<QPlainTextEdit>(w, name);
            const int firstLine = box->frameWidth() + box->contentsMargins().top() + box->document()->documentMargin()
                                  + box->fontMetrics().lineSpacing();
            // The line's start: a text box as wide as the explanation may reach beyond a narrow window.
            QVERIFY2(shown(window, box, QSize(box->width() / 2, firstLine)), name);
        }
        for (const char *name : {"edtHantei", "Label7", "dbeCorrect", "Button2", "edtSnow", "edtTimer"})
            QVERIFY2(shown(window, control(w, name)), name);
        QWidget *figure = control(w, "dbiQuest_fig");
        QWidget *choices = control(w, "dbmAnswer");
        QVERIFY(figure->height() >= 120);
        QVERIFY(figure->geometry().bottom() < choices->geometry().top());
        QVERIFY(choices->geometry().bottom() <= choices->parentWidget()->height());
        click(w, "Button2");
    }
    QCOMPARE(s.log.texts, QStringList());
}

void TestScreens::rateGridTextsAreWhole_data()
{
    QTest::addColumn<QString>("grid");
    QTest::newRow("categories") << "dbgMcatCRate";
    QTest::newRow("exams") << "dbgExamCRate";
    QTest::newRow("days") << "dbgAnsDateCRate";
    QTest::newRow("questions") << "dbgQuestCRate";
}

// Every title and every cell of a rate grid reads whole in its column: the longest category names, an own
// exam's name and a long keyword included.
void TestScreens::rateGridTextsAreWhole()
{
    QFETCH(QString, grid);
    TempDb t;
    for (int category = 1; category <= 23; ++category) {
        const QString exam = category == 2 ? QStringLiteral("自作問題（第二章の復習と応用）") : QStringLiteral("2023年プロマネ1");
        const QString keyword = category == 2 ? QStringLiteral("クリティカルチェーン・プロジェクトマネジメントの緩衝")
                                              : QStringLiteral("WBS");
        t.addQuestion(category, exam, category, category, keyword);
        t.answer(category, category % 3 == 0 ? 1 : 0, QDate(2024, 4, 30));
    }
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    auto *view = control<QTableView>(s.window.get(), grid.toLatin1().constData());
    showPageOf(*s.window, view);
    QTRY_VERIFY(view->isVisible());
    QVERIFY(view->model()->rowCount() > 0);
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    const int headerMargin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->horizontalHeader());
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(view->horizontalHeader()->fontMetrics().horizontalAdvance(title) <= view->columnWidth(column) - headerMargin,
                 qPrintable(title));
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, column);
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            const QString shown = index.data().toString();
            QVERIFY2(metrics.horizontalAdvance(shown) <= view->columnWidth(column) - margin,
                     qPrintable(QStringLiteral("%1 needs %2 in %3").arg(shown)
                                    .arg(metrics.horizontalAdvance(shown)).arg(view->columnWidth(column))));
        }
    }
    QCOMPARE(s.log.texts, QStringList());
}

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
