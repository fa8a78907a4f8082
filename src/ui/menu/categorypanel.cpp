/*
 * Builds a grid of read-only edits in code, on top of the form's own widgets, and fills it from
 * the last-answer counts. The constructor makes the edits once and keeps them in m_rows, and
 * showCounts() rewrites their texts in place. Rows are numbered from 1 in object names, positions
 * and counts, but from 0 in m_rows.
 */
#include "ui/menu/categorypanel.h"

#include "ui_categorypanel.h"

#include "core/bank/bankdomain.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratebands.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"

#include <QLineEdit>

namespace mirevo {

namespace {
// The rows' edits: 58 × 32 at these lefts, the first row at 36 and the total row at 848.
constexpr int kLefts[4] = {356, 423, 490, 558};
constexpr int kFirstTop = 36;
constexpr int kLastTop = 848;

// The step is a fraction, 812 / 23 or about 35.3, and each row is rounded by itself so that errors
// do not add up: row 2 lies at 71 and row 24 exactly at 848. A whole step of 35 would end at 841.
int rowTop(int n)
{
    return kFirstTop + qRound((n - 1) * double(kLastTop - kFirstTop) / (CategoryPanel::kRows - 1));
}
} // namespace

CategoryPanel::CategoryPanel(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::CategoryPanel>())
{
    ui->setupUi(this);
    setColour(ui->lblFromLastAnswer, QPalette::WindowText, kNoteColour);
    paintBandLegend(ui->Edit1, ui->Edit2, ui->Edit3);
    connect(ui->Button14, &QPushButton::clicked, this, &CategoryPanel::refreshWanted);

    Q_ASSERT(middleCategories().size() == kRows - 1);
    auto makeEdit = [this](const QString &name, int column, int n) {
        // The panel is the parent and deletes the edits; m_rows only points at them.
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(kLefts[column], rowTop(n), 58, 32);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    };
    for (int n = 1; n <= kRows; ++n) {
        m_rows[n - 1] = Row{makeEdit(QStringLiteral("edt%1all").arg(n), 0, n),
                            makeEdit(QStringLiteral("edt%1ans").arg(n), 1, n),
                            makeEdit(QStringLiteral("edt%1ok").arg(n), 2, n),
                            makeEdit(QStringLiteral("edtok%1rate").arg(n), 3, n)};
    }
    // Display only: the whole panel takes no input, yet it reads as an enabled one would.
    QPalette p = palette();
    // Must come before the panel is disabled, which also disables its children: they then draw
    // with these copied active colours instead of the greyed ones.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::Base, QPalette::Button,
                                           QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    setPalette(p);
    setEnabled(false);
}

// Defined here, where the form's class is complete; the header only declares it, and unique_ptr
// could not delete it there.
CategoryPanel::~CategoryPanel() = default;

void CategoryPanel::showCounts(const stats::LastAnswerCounts &counts)
{
    for (int n = 1; n <= kRows; ++n) {
        const stats::CategoryCounts &c = counts.row(n);
        const Row &row = m_rows[n - 1];
        row.all->setText(QString::number(c.all));
        row.answered->setText(QString::number(c.answered));
        row.correct->setText(QString::number(c.correct));
        // Leaves before the division by zero below.
        if (c.answered == 0) {
            row.rate->setText(QStringLiteral("0"));
            continue;
        }
        // 100.0 keeps the division in floating point: 2 correct of 3 answered is 66.67, shown as
        // 67.
        const int rate = roundHalfToEven(c.correct * 100.0 / c.answered);
        row.rate->setText(QString::number(rate));
        // A rate outside 0 to 100, as when more are correct than answered, is still written but
        // gets no band colour.
        if (rate >= 0 && rate <= 100) {
            const QColor colour = bandColour(rateBand(rate));
            if (row.rate->palette().color(QPalette::Base) != colour)
                setColour(row.rate, QPalette::Base, colour);
        }
    }
}

} // namespace mirevo
