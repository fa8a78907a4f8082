#include "ui/stats/historypage.h"

#include "ui_historypage.h"

#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "ui/widgets/datasetmodel.h"

namespace mirevo {

HistoryPage::HistoryPage(TableDataset &answers, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::HistoryPage>())
{
    ui->setupUi(this);
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    m_model = new DatasetModel(answers,
                               {
                                   {QStringLiteral("id"), QStringLiteral("ID"), -1, centre},
                                   {QStringLiteral("exam_name"), QStringLiteral("試験"), 214, left},
                                   {QStringLiteral("number"), QStringLiteral("問題"), 52, centre},
                                   {QStringLiteral("category"), QStringLiteral("中分類"), 205, left},
                                   {QStringLiteral("keyword"), QStringLiteral("キーワード"), 238, left},
                                   {QStringLiteral("ans"), QStringLiteral("解答"), 49, centre},
                                   {QStringLiteral("hantei"), QStringLiteral("判定"), 48, centre},
                                   {QStringLiteral("ans_time"), QStringLiteral("解答時間"), 88, centre, timetext::showTime},
                                   {QStringLiteral("date_time"), QStringLiteral("解答日時"), 207, centre, timetext::showDateTime},
                               },
                               this);
    ui->dbgAnsRecord->bind(m_model);
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::showAnswerCount(int count)
{
    ui->edtAnsRC->setText(QString::number(count));
}

} // namespace mirevo
