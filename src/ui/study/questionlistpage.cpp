/*
 * Shows the session's current selection in a grid and signals when a revealed answer should be
 * cleared. The grid is bound to the dataset that the session hands out, so its current row is
 * shared with other users of that dataset. The signal has two sources: a row chosen in the grid
 * and the mouse moving over it, the latter caught by an event filter.
 */
#include "ui/study/questionlistpage.h"

#include "ui_questionlistpage.h"

#include "core/session/studysession.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/dbgrid.h"
#include "ui/widgets/fonts.h"

#include <QEvent>

namespace mirevo {

QuestionListPage::QuestionListPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::QuestionListPage>())
{
    QueryDataset &selection = session.qryQuestSelect();
    ui->setupUi(this);
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The check mark column passes an empty formatter to reach the colour and font size arguments
    // behind it.
    m_model = new DatasetModel(selection,
                               {
                                   {QStringLiteral("id"), QStringLiteral("ID"), -1, centre},
                                   {QStringLiteral("exam_name"), QStringLiteral("試験"), 221, left},
                                   {QStringLiteral("number"), QStringLiteral("問題"), 60, centre},
                                   {QStringLiteral("category"), QStringLiteral("中分類"), 213, left},
                                   {QStringLiteral("keyword"), QStringLiteral("キーワード"), 274, left},
                                   {QStringLiteral("hantei"), QStringLiteral("判定"), 68, centre},
                                   {QStringLiteral("ckmark"), QStringLiteral("チェック"), 67, centre, {},
                                    kListMarkColour, emPixels(15)},
                                   {QStringLiteral("study_date"), QStringLiteral("解答日"), 183, centre,
                                    timetext::showDate},
                               },
                               this);
    ui->dbgQuestSelect->bind(m_model);
    // Without tracking, Qt sends move events only while a mouse button is held down.
    ui->dbgQuestSelect->viewport()->setMouseTracking(true);
    // Mouse events of a scrolling view arrive at its viewport, so the filter sits there and not on
    // the grid.
    ui->dbgQuestSelect->viewport()->installEventFilter(this);
    // Whatever moves the current row here (a click, the arrow keys, Page Down) shows another question:
    // it must not come up with the last one's answer revealed.
    connect(ui->dbgQuestSelect, &DbGrid::rowChosen, this, &QuestionListPage::answerPanelClearingWanted);
}

QuestionListPage::~QuestionListPage() = default;

bool QuestionListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->dbgQuestSelect->viewport() && event->type() == QEvent::MouseMove)
        dbgQuestSelectMouseMove();
    // The base class returns false, so the grid still receives the move after the signal has gone
    // out.
    return QWidget::eventFilter(watched, event);
}

void QuestionListPage::dbgQuestSelectMouseMove()
{
    // Sent for each move event, so a receiver must cope with many in a row, also when there is
    // nothing left to clear.
    emit answerPanelClearingWanted();
}

} // namespace mirevo
